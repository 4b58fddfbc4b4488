// CFStand, the fill-level indicator ("Füllstandsanzeiger"): a column between a lowest and a
// highest value, filled up to the current value, in its window of class "SORVALFStand".
//
//   input 3  Float               lowest value
//   input 4  Float               highest value
//   input 5  Float               current value
//   input 6  PropertyAssignment  set a property by id
//   input 7  Integer             get a property by id (answered on output 2)
//
// Pages: 102 "Allgemein", 107 "Typ && Linien", 109 "Beschriftung", then the colour page.
#pragma once
#include <windows.h>

#include "FStandBlock.h"
#include "PViewBase.h"

namespace tolq::pview {

inline constexpr char kFStandClass[] = "SORVALFStand";

// Own inputs, numbered as the framework counts them.
enum FStandInput : int {
  kFsInMin = 3,
  kFsInMax = 4,
  kFsInValue = 5,
  kFsInSetProperty = 6,
  kFsInGetProperty = 7,
};

// The fill-level indicator's own property ids.
enum FStandPropertyId : int {
  kFsPropEmptyMode = 45,
  kFsPropColumnType = 48,
  kFsPropValue = 500,
  kFsPropMin = 501,
  kFsPropMax = 502,
  kFsPropScaleInterval = 504,
  kFsPropLowerTop = 506,
  kFsPropUpperBottom = 507,
  kFsPropHint = 512,
  kFsPropDepth = 515,
  kFsPropMarginX = 516,
  kFsPropMarginY = 517,
  kFsPropFilledLine = 521,
  kFsPropEmptyLine = 522,
  kFsPropScaleLine = 523,
  kFsPropScaleSide = 534,
  kFsPropFirstColor = 541,  // 541..552: colour entries 1..12
  kFsPropLastColor = 552,
  kFsPropLowerLine = 580,
  kFsPropLowerRange = 581,
  kFsPropUpperLine = 582,
  kFsPropUpperRange = 583,
  kFsPropLabels = 584,
  kFsPropScale = 585,
  kFsPropLabelInterval = 646,
  kFsPropShading = 670,
  kFsPropIntensity = 671,
  kFsPropTickLength = 683,
  kFsPropAutoTick = 693,
};

// Set by id keeps the depth to 1..20 (the pages and stored states take up to 100).
inline constexpr int kMaxDepthById = 20;

class CFStand final : public CPViewComponent {
 public:
  CFStand();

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

  const FStandProps& Props() const { return props_; }
  FStandProps& MutableProps() { return props_; }
  // Paints the picture (the automatic tick length is kept in the block).
  void Draw(HDC dc, int width, int height);

  // Property sheet.
  void OnInitDialog(HWND page) override;
  int ProcessWindowMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int OnApplyDialog(HWND page) override;
  void RestoreProperties() override;

 protected:
  void CopyProperties() override;
  void FreeCopiedProperties() override {}
  void InsertPropertySheets(PROPSHEETPAGE** pages, int* count) override;
  SharedFields Shared() override { return {&props_.exStyle, &props_.visible, &props_.framePick}; }

 private:
  int ApplyGeneralPage(HWND page);
  void ApplyTypePage(HWND page);
  void ApplyLabelsPage(HWND page);

  FStandProps props_;
};

LRESULT CALLBACK FStandWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tolq::pview
