// The status bar component CStatusleiste (type 27): a Windows status bar in the user-interface
// view showing one simple text ("Simple" 0) or a row of parts ("Simple" 1), each with a width
// and a text. Input 7 sets the part widths (an integer array), input 8 a part's text
// {part from 1, String}, input 9 asks a part's text (answered on output 3).
//
// Stored records before the component block: "Version 01.0000" | part count (2) | per part
// its width (2) and its text with the zero (at most 255 characters are read). Another
// version keeps the parts as they are.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "UIComponent.h"

namespace tolq::ui {

inline constexpr int kPropSimpleText = kPropCaption;  // 90
inline constexpr int kStatusTextSize = 256;
inline constexpr int kMaxStatusParts = 255;

struct StatusPart {
  std::string text;  // at most 255 characters
  std::int16_t width;
};

// Data of an integer-array input: dimension count, the dimension sizes, the elements.
struct IntArrayInput {
  std::int32_t dimensions;
  const std::int32_t* sizes;
  const std::int32_t* elements;
};
static_assert(sizeof(IntArrayInput) == 12);

// Data of input 8.
struct PartTextInput {
  std::int32_t part;
  std::int32_t length;
  const char* text;
};
static_assert(sizeof(PartTextInput) == 12);

// The right edges of the parts: running sums of their widths.
std::vector<int> PartRightEdges(const std::vector<StatusPart>& parts);

class CStatusleiste : public CUIComponent {
 public:
  CStatusleiste();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnCreateWindow() override;
  void ApplyProperty(int id, const VARIANT& value) override;

  virtual void SetParts(int dimensions, const std::int32_t* sizes, const std::int32_t* elements);
  virtual void SetPartText(int part, int length, const char* text);
  virtual void GetPartText(int part);

  const std::vector<StatusPart>& Parts() const { return parts_; }
  int CurrentPart() const { return current_; }

  void IN_SetParts(void* data);
  void IN_SetPartText(void* data);
  void IN_GetPartText(void* data);

  static constexpr int kInputSetParts = 7, kInputSetPartText = 8, kInputGetPartText = 9;
  static constexpr int kOutputPartText = 3;

 protected:
  void AddPropertyPages(PROPSHEETPAGE** pages, int* count) override;
  void InitPropertyPage(HWND page) override;
  int OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int ApplyPropertyPage(HWND page) override;
  void SavePropertyBackup() override;
  void RestorePropertyBackup() override;
  void ReleasePropertyBackup() override;

 private:
  void ShowParts();
  void ShowCurrentPart(HWND page);
  void SetUpDown(HWND page) const;

  std::vector<StatusPart> parts_;
  int current_ = 0;
  std::vector<StatusPart> backupParts_;
  int backupCurrent_ = 0;
  std::string standardTitle_;
  std::string specialTitle_;
  bool showing_ = false;
};

}  // namespace tolq::ui
