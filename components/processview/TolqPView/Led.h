// CLED, the seven-segment display ("LED - Anzeige"): an integer, a floating-point number or
// a text, whichever arrived last, as a row of LED digits in its window of class
// "SORVAL_LED".
//
//   input 3  Integer             integer value
//   input 4  Float               floating-point value
//   input 5  String              text value (read to its terminating zero)
//   input 6  Integer             get a property by id (answered on output 2)
//   input 7  PropertyAssignment  set a property by id
//
// Stored: the 120-byte block, the text (with its zero) when one is held, the colour table.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "LedDraw.h"
#include "PViewBase.h"

namespace tolq::pview {

inline constexpr char kLedClass[] = "SORVAL_LED";

// A field followed by "Copy" is its snapshot while the sheet is open.
struct LedSettings {
  char version[16];
  std::int32_t intValue;
  std::int32_t intValueCopy;
  double floatValue;
  double floatValueCopy;
  std::uint32_t textSlot;      // stored: nonzero when a text record follows the block
  std::uint32_t textCopySlot;  // written as 0
  std::int32_t kind;           // LedKind
  std::int32_t kindCopy;
  std::int32_t positions;
  std::int32_t positionsCopy;
  std::int32_t decimals;
  std::int32_t decimalsCopy;
  std::int16_t floatFormat;    // FloatFormat
  std::int16_t floatFormatCopy;
  std::int32_t exStyle;
  std::int32_t exStyleCopy;
  std::uint32_t windowSlot;    // written as 0; a stored value is never used
  std::int32_t framePick;
  std::int32_t framePickCopy;
  std::int32_t visible;
  std::int32_t visibleCopy;
  std::int32_t rightAligned;
  std::int32_t rightAlignedCopy;
  std::int32_t minDistance;
  std::int32_t minDistanceCopy;
};
static_assert(sizeof(LedSettings) == 120);
static_assert(offsetof(LedSettings, intValue) == 16 && offsetof(LedSettings, floatValue) == 24 &&
              offsetof(LedSettings, textSlot) == 40 && offsetof(LedSettings, kind) == 48 &&
              offsetof(LedSettings, positions) == 56 && offsetof(LedSettings, decimals) == 64 &&
              offsetof(LedSettings, floatFormat) == 72 && offsetof(LedSettings, floatFormatCopy) == 74 &&
              offsetof(LedSettings, exStyle) == 76 && offsetof(LedSettings, windowSlot) == 84 &&
              offsetof(LedSettings, framePick) == 88 && offsetof(LedSettings, visible) == 96 &&
              offsetof(LedSettings, rightAligned) == 104 && offsetof(LedSettings, minDistance) == 112 &&
              offsetof(LedSettings, minDistanceCopy) == 116);

LedSettings DefaultLedSettings();

enum LedColor : int { kLedBackground, kLedLit, kLedUnlit, kLedColorCount };
extern const COLORREF kLedDefaultColors[kLedColorCount];

inline constexpr int kMaxDecimals = 10;

enum LedInput : int {
  kLedInInteger = 3,
  kLedInFloat = 4,
  kLedInText = 5,
  kLedInGetProperty = 6,
  kLedInSetProperty = 7,
};

enum LedPropertyId : int {
  kLedPropRightAligned = 241,
  kLedPropPositions = 278,
  kLedPropInteger = 490,
  kLedPropFloat = 491,
  kLedPropText = 492,
  kLedPropDistance = 517,
  kLedPropLit = 541,
  kLedPropUnlit = 542,
  kLedPropFormat = 640,
  kLedPropDecimals = 645,
};

class CLED final : public CPViewComponent {
 public:
  CLED();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnCreateWindow() override;

  // Input adapters (the datum as it arrives) and handlers.
  void IN_Integer(void* data);
  void IN_Float(void* data);
  void IN_Text(void* data);
  void IN_GetProperty(void* data);
  void IN_SetProperty(void* data);
  void SetIntValue(std::int32_t value);
  void SetFloatValue(double value);
  void SetTextValue(const char* text);
  void GetPropertyById(int id);
  void SetPropertyById(int id, int length, const char* text);

  const LedSettings& Settings() const { return settings_; }
  LedSettings& MutableSettings() { return settings_; }
  const std::optional<std::string>& Text() const { return text_; }
  // The text the display shows now.
  std::string DisplayText() const;
  void Draw(HDC dc, int width, int height);

  void OnInitDialog(HWND page) override;
  int ProcessWindowMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int OnApplyDialog(HWND page) override;
  void RestoreProperties() override;

 protected:
  void CopyProperties() override;
  void FreeCopiedProperties() override;
  void InsertPropertySheets(PROPSHEETPAGE** pages, int* count) override;
  SharedFields Shared() override { return {&settings_.exStyle, &settings_.visible, &settings_.framePick}; }

 private:

  LedSettings settings_;
  std::optional<std::string> text_ = std::string("0");
  std::optional<std::string> textCopy_;
};

LRESULT CALLBACK LedWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tolq::pview
