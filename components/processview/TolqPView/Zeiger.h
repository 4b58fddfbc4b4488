// CZeiger, the pointer gauge ("Zeigerinstrument"): a value shown by a pointer on a scale
// with three coloured ranges, labels and a free text, on a round or half-round dial, in its
// window of class "SORVALZeiger".
//
//   input 3  Float               lowest value
//   input 4  Float               highest value
//   input 5  Float               current value
//   input 6  PropertyAssignment  set a property by id
//   input 7  Integer             get a property by id (answered on output 2)
//
// Pages: 160 "Allg.", 162 "Skala", 165 "Farbmark.", 161 "Zeiger", 163 "Schrift",
// 164 "Sonstiges", then the colour page.
//
// Stored: the 688-byte block, the text (with its zero) when one is held, the colour table.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

#include "PViewBase.h"
#include "ZeigerBlock.h"
#include "ZeigerDraw.h"

namespace tolq::pview {

inline constexpr char kZeigerClass[] = "SORVALZeiger";

enum ZeigerInput : int {
  kZgInMin = 3,
  kZgInMax = 4,
  kZgInValue = 5,
  kZgInSetProperty = 6,
  kZgInGetProperty = 7,
};

enum ZeigerPropertyId : int {
  kZgPropShape = 45,
  kZgPropPointerForm = 48,
  kZgPropValue = 500,
  kZgPropMin = 501,
  kZgPropMax = 502,
  kZgPropInterval = 504,
  kZgPropArc = 511,
  kZgPropHint = 512,
  kZgPropGap = 518,
  kZgPropDialLine = 521,
  kZgPropScaleLine = 522,
  kZgPropHubLine = 523,
  kZgPropPointerLine = 524,
  kZgPropPointerLength = 535,
  kZgPropPointerWidth = 536,
  kZgPropFirstColor = 541,  // 541..552: colour entries 1..12
  kZgPropLastColor = 552,
  kZgPropZero = 560,
  kZgPropFirstRangeLow = 561,  // 561..563
  kZgPropSweep = 570,
  kZgPropFirstRangeHigh = 571,  // 571..573
  kZgPropTailStub = 580,
  kZgPropHub = 581,
  kZgPropText = 590,
  kZgPropRestoreDefaults = 620,
  kZgPropAutoText = 625,
  kZgPropTextX = 630,
  kZgPropTextY = 631,
  kZgPropLongTicks = 645,
  kZgPropLabelCount = 646,
  kZgPropFitFont = 655,
  kZgPropTextAsLabels = 656,
  kZgPropScaleInner = 660,
  kZgPropScaleOuter = 661,
  kZgPropRangeInner = 662,
  kZgPropRangeOuter = 663,
  kZgPropLabelInner = 664,
  kZgPropLabelOuter = 665,
};

class CZeiger final : public CPViewComponent {
 public:
  CZeiger();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnCreateWindow() override;

  // Input adapters (the datum as it arrives) and handlers.
  void IN_Min(void* data);
  void IN_Max(void* data);
  void IN_Value(void* data);
  void IN_SetProperty(void* data);
  void IN_GetProperty(void* data);
  void SetMinValue(double value);
  void SetMaxValue(double value);
  void SetCurrentValue(double value);
  void SetPropertyById(int id, int length, const char* text);
  void GetPropertyById(int id);

  const ZeigerProps& Props() const { return props_; }
  ZeigerProps& MutableProps() { return props_; }
  const std::optional<std::string>& Text() const { return text_; }
  void SetText(const char* text);
  // Paints the picture (the fitted font heights are kept in the block).
  void Draw(HDC dc, int width, int height);
  // What the label font was last fitted to, per shape.
  const FitCache& Cache(int shape) const { return caches_[shape]; }

  // Property sheet.
  void OnInitDialog(HWND page) override;
  int ProcessWindowMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int OnApplyDialog(HWND page) override;
  void RestoreProperties() override;

 protected:
  void CopyProperties() override;
  void FreeCopiedProperties() override { textCopy_.reset(); }
  void InsertPropertySheets(PROPSHEETPAGE** pages, int* count) override;
  SharedFields Shared() override { return {&props_.exStyle, &props_.visible, &props_.framePick}; }

 private:
  void RestoreDefaults();
  void SetDependentStates(HWND page);

  void ApplyGeneralPage(HWND page);
  void ApplyScalePage(HWND page);
  void ApplyRangesPage(HWND page);
  void ApplyPointerPage(HWND page);
  void ApplyFontPage(HWND page);
  void ApplyOtherPage(HWND page);

  ZeigerProps props_;
  std::optional<std::string> text_ = std::string(kZeigerDefaultText);
  std::optional<std::string> textCopy_;
  FitCache caches_[kShapeCount];
};

LRESULT CALLBACK ZeigerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tolq::pview
