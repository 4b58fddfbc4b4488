// Range controls whose settings are all properties; their own stored record is one 16-byte
// version text "Version 01.0000" before the component block (any other first record is
// passed over, then the component block is read).
//   CProgressbar  "SORVAProgressbar": inputs 7 StepIt (pulse), 8 Value, 9 minimum,
//                 10 maximum. The range reaches the control as PBM_SETRANGE, whose limits
//                 are 16-bit: larger ones arrive cut to 16 bits. Value is stored.
//   CScrollbar    "SORVAScrollbar", horizontal or vertical (Kind, which makes the bar again
//                 with its visibility, enabling and range): input 7 SetScrollState {min,
//                 max, position, page}, input 8 asks for it (output 4). Output 3 sends the
//                 position the control holds after each user scroll; a page is 4 units.
#pragma once
#include <windows.h>

#include <cstdint>

#include "engine/include/TolqMessages.h"
#include "UIComponent.h"

namespace tolq::ui {

inline constexpr char kProgressbarClass[] = "SORVAProgressbar";
inline constexpr char kScrollbarClass[] = "SORVAScrollbar";
inline constexpr char kVersionOnly[] = "Version 01.0000";

enum RangePropertyId : int {
  kPropKind = 45,
  kPropAlign = 243,
  kPropRangeValue = 500,
  kPropMinimum = 501,
  kPropMaximum = 502,
  kPropPosition = 503,
  kPropStep = 504,
};

// The record of a class that stores only its version: written, or read and passed over.
void WriteVersionOnlyBlock(CElemObjectBase& element);
void ReadVersionOnlyBlock(CElemObjectBase& element);

// Host scroll codes of GUI message 42.
enum HostScrollCode : int {
  kScrollBottom = 0,
  kScrollEnd = 1,
  kScrollLineDown = 2,
  kScrollLineUp = 3,
  kScrollPageDown = 4,
  kScrollPageUp = 5,
  kScrollThumbPosition = 6,
  kScrollThumbTrack = 7,
  kScrollTop = 8,
};
inline constexpr int kScrollPage = 4;

// The position a scroll code moves `position` to within [minimum, maximum]; the thumb
// codes take `thumb`.
int ScrolledPosition(int code, int position, int minimum, int maximum, int thumb);

// Whether the progress page accepts the range and step.
bool ProgressRangeAccepted(int minimum, int maximum, int step);

// Data of the scroll bar's input 7 and output 4.
struct ScrollState {
  std::int32_t minimum;
  std::int32_t maximum;
  std::int32_t position;
  std::int32_t page;
};
static_assert(sizeof(ScrollState) == 16);

// The base of the range controls: the version-only record, the scroll notifications of the
// component's own control, and what their property code shares.
class CRangeComponent : public CUIComponent {
 public:
  HRESULT UnpackData() override;
  HRESULT PackData() override;

 protected:
  CRangeComponent(const RECT& rect, UINT caption, const PropertyDefault* table, int count);
  int OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override { return 0; }
  // The record of GUI message 42 when it comes from the component's own control, else null.
  const ScrollNotification* OwnScroll(const GUIMESSAGE* msg) const;
  // Visible and Enabled on the control; false for another id.
  static bool ApplyShowAndEnable(HWND control, int id, bool on);
  void SetIntProperty(int id, int value);
  // The integer of at most 9 characters of a page edit (0 when it holds none).
  static int PageNumber(HWND page, int control);
};

class CProgressbar : public CRangeComponent {
 public:
  CProgressbar();

  void OnCreateWindow() override;
  void ApplyProperty(int id, const VARIANT& value) override;

  virtual void StepIt();
  virtual void SetValue(int value);
  virtual void SetMinimum(int value);
  virtual void SetMaximum(int value);
  void IN_StepIt(void* data);
  void IN_Value(void* data);
  void IN_Minimum(void* data);
  void IN_Maximum(void* data);

 protected:
  void AddPropertyPages(PROPSHEETPAGE** pages, int* count) override;
  void InitPropertyPage(HWND page) override;
  int ApplyPropertyPage(HWND page) override;
};

class CScrollbar : public CRangeComponent {
 public:
  CScrollbar();

  void OnCreateWindow() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;
  void ApplyProperty(int id, const VARIANT& value) override;

  // A state with its minimum above its maximum is ignored.
  virtual void SetScrollState(const ScrollState& state);
  virtual void SendScrollState();
  void IN_SetScrollState(void* data);
  void IN_SendScrollState(void* data);

  static constexpr int kOutputPosition = 3;
  static constexpr int kOutputState = 4;

 protected:
  void AddPropertyPages(PROPSHEETPAGE** pages, int* count) override;
  void InitPropertyPage(HWND page) override;
  int ApplyPropertyPage(HWND page) override;

 private:
  void Recreate(DWORD style);
  void ApplyRange();
};

}  // namespace tolq::ui
