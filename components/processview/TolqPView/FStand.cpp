/*
 * Runs a fill-level display whose whole configuration sits in one property block, props_. Inputs,
 * property ids, dialog pages and loaded states write to that block, and Draw paints from a copy of
 * it. Each dialog page is filled by OnInitDialog and written back by OnApplyDialog, while
 * CopyProperties and RestoreProperties keep an undo copy inside the same block. PackData writes
 * the block, then the colour record, then the base class state, and UnpackData has to read them in
 * that order.
 */
#include "FStand.h"

#include <commdlg.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "FStandDraw.h"
#include "base/MessageBox.h"
#include "framework/Module.h"
#include "PageFields.h"
#include "PropertyText.h"
#include "TolqPViewRes.h"

namespace tolq::pview {

// The order is fixed by the property ids: 541..552 address entries 1..12, and entry 0 is outside
// that range. The names loaded in the constructor follow the same index.
const COLORREF kFStandDefaultColors[kFsColorCount] = {
    RGB(192, 192, 192), RGB(64, 128, 128), RGB(0, 0, 0),     RGB(128, 128, 192), RGB(0, 0, 0),
    RGB(255, 128, 128), RGB(0, 0, 0),      RGB(0, 0, 255),   RGB(255, 0, 0),     RGB(128, 128, 128),
    RGB(0, 0, 0),       RGB(64, 128, 128), RGB(64, 128, 128)};

FStandProps DefaultFStandProps() {
  FStandProps p{};
  std::memcpy(p.version, kBlockVersion, sizeof kBlockVersion);
  p.minValue = -1.0;
  p.maxValue = 1.0;
  p.value = 0.0;
  p.filledLine = 1;
  p.emptyLine = 1;
  p.emptyMode = static_cast<std::int32_t>(EmptyMode::kSolid);
  p.marginX = 4;
  p.marginY = 10;
  // Above the limit for setting by id: sending 35 through SetPropertyById would give 20.
  p.depth = 35;
  p.exStyle = kClientEdge;
  p.labels = 1;
  p.framePick = 0;
  p.visible = 1;
  p.columnType = static_cast<std::int32_t>(ColumnType::kFlat);
  p.lowerRange = 1;
  p.upperRange = 1;
  // With the limits -1 and 1 this gives -1 <= -0.5 <= 0.5 <= 1, the order that ApplyGeneralPage
  // insists on.
  p.lowerTop = -0.5;
  p.upperBottom = 0.5;
  p.upperLine = 1;
  p.lowerLine = 1;
  p.scale = 1;
  p.scaleLine = 2;
  // A negative lfHeight asks GDI for a character height of 14 units rather than a cell height.
  p.labelFont.lfHeight = -14;
  p.labelFont.lfWeight = 700;
  p.labelFont.lfOutPrecision = 3;
  p.labelFont.lfClipPrecision = 1;
  p.labelFont.lfQuality = 1;
  p.labelFont.lfPitchAndFamily = 0x22;
  std::strcpy(p.labelFont.lfFaceName, "Courier");
  p.scaleInterval = 0.25;
  p.labelInterval = 4;
  p.autoTick = 1;
  p.tickLength = 10;
  p.scaleSide = static_cast<std::int32_t>(ScaleSide::kRight);
  p.hint = 1;
  p.shading = 1;
  p.intensity = 50;
  return p;
}

// Decides whether a loaded block may replace the current one. The numeric limits are those the
// type and labels pages clamp to, and the face name must hold a zero within its array, since a
// string read would otherwise run on into the following fields.
bool FStandBlockIsSafe(const FStandProps& p) {
  auto within = [](int value, int low, int high) { return value >= low && value <= high; };
  return within(p.intensity, kMinIntensity, kMaxIntensity) && within(p.depth, kMinDepth, kMaxDepth) &&
         within(p.filledLine, 0, kMaxLineWidth) && within(p.emptyLine, 0, kMaxLineWidth) &&
         within(p.scaleLine, 0, kMaxLineWidth) &&
         std::memchr(p.labelFont.lfFaceName, 0, sizeof p.labelFont.lfFaceName) != nullptr;
}

namespace {

// Pairs a field with its twin of the same name plus "Copy" and takes the size from the field, so
// both must have the same type.
#define PV_SAVED(field) \
  SavedField { offsetof(FStandProps, field), offsetof(FStandProps, field##Copy), sizeof(FStandProps::field) }
// The one list behind both CopyProperties and RestoreProperties. A property added to the block
// needs a twin and an entry here, otherwise cancelling the dialog leaves its edited value in
// place.
const SavedField kSavedFields[] = {
    PV_SAVED(minValue),   PV_SAVED(maxValue),    PV_SAVED(value),         PV_SAVED(filledLine),
    PV_SAVED(emptyLine),  PV_SAVED(emptyMode),   PV_SAVED(marginX),       PV_SAVED(marginY),
    PV_SAVED(depth),      PV_SAVED(exStyle),     PV_SAVED(labels),        PV_SAVED(framePick),
    PV_SAVED(visible),    PV_SAVED(columnType),  PV_SAVED(lowerRange),    PV_SAVED(upperRange),
    PV_SAVED(lowerTop),   PV_SAVED(upperBottom), PV_SAVED(upperLine),     PV_SAVED(lowerLine),
    PV_SAVED(scale),      PV_SAVED(scaleLine),   PV_SAVED(labelFont),     PV_SAVED(scaleInterval),
    PV_SAVED(labelInterval), PV_SAVED(autoTick), PV_SAVED(tickLength),    PV_SAVED(scaleSide),
    PV_SAVED(hint),       PV_SAVED(shading),     PV_SAVED(intensity)};
#undef PV_SAVED

// The position decides the input number: the first entry is input 3, the last input 7. Inserting
// or reordering entries would renumber the inputs, out of step with FStandInput.
const OBJ_PROC kInputs[] = {ToObjProc(&CFStand::IN_Min), ToObjProc(&CFStand::IN_Max), ToObjProc(&CFStand::IN_Value),
                            ToObjProc(&CFStand::IN_SetProperty), ToObjProc(&CFStand::IN_GetProperty)};

constexpr RECT kLogicalRect{0, 0, 120, 100};

}  // namespace

CFStand::CFStand() : CPViewComponent(kLogicalRect, IDS_CAPTION_FSTAND), props_(DefaultFStandProps()) {
  UESet(kInputs, static_cast<int>(std::size(kInputs)));
  // names owns the loaded texts, so the pointers into them stay valid through the InitColors call.
  std::string names[kFsColorCount];
  const char* pointers[kFsColorCount];
  for (int i = 0; i < kFsColorCount; ++i) {
    names[i] = tolq::LoadText(IDS_FSTAND_COLOR_FIRST + i);
    pointers[i] = names[i].c_str();
  }
  InitColors(kFsColorCount, pointers, kFStandDefaultColors);
}

// ---- Inputs ---------------------------------------------------------------------------
void CFStand::IN_Min(void* data) {
  if (data)
    SetMinValue(DoubleAt(data));
}
void CFStand::IN_Max(void* data) {
  if (data)
    SetMaxValue(DoubleAt(data));
}
void CFStand::IN_Value(void* data) {
  if (data)
    SetCurrentValue(DoubleAt(data));
}
void CFStand::IN_SetProperty(void* data) {
  if (!data)
    return;
  PropertyAssignment record;
  // The record is copied out, but its text pointer still leads to the sender's memory and is used
  // during this call.
  std::memcpy(&record, data, sizeof record);
  SetPropertyById(record.id, record.value.length, record.value.text);
}
void CFStand::IN_GetProperty(void* data) {
  if (!data)
    return;
  std::int32_t id = 0;
  std::memcpy(&id, data, sizeof id);
  GetPropertyById(id);
}

// The three values are stored one by one, so they can arrive in any order; lowest and highest are
// compared in ApplyGeneralPage, not here.
void CFStand::SetMinValue(double value) { SetValueField(&props_.minValue, value); }
void CFStand::SetMaxValue(double value) { SetValueField(&props_.maxValue, value); }
void CFStand::SetCurrentValue(double value) { SetValueField(&props_.value, value); }

// ---- Properties by id -----------------------------------------------------------------
void CFStand::SetPropertyById(int id, int length, const char* text) {
  // Marking and the refresh at the end happen for every call, even with a null text or an id that
  // matches nothing.
  SetChanged();
  // The properties shared by the components get the first look; the ids below count only when
  // SetSharedProperty declines.
  if (text && !SetSharedProperty(id, length, text)) {
    FStandProps& p = props_;
    const int integer = ReadInteger(text);
    switch (id) {
      case kFsPropEmptyMode:
        // A choice outside its list is ignored and the old one stays, unlike the sizes below,
        // which are pulled to the nearest limit.
        if (integer >= 0 && integer <= 2)
          p.emptyMode = integer;
        break;
      case kFsPropColumnType:
        if (integer == 0 || integer == 1)
          p.columnType = integer;
        break;
      case kFsPropValue: p.value = ReadSingle(text); break;
      case kFsPropMin: p.minValue = ReadSingle(text); break;
      case kFsPropMax: p.maxValue = ReadSingle(text); break;
      case kFsPropScaleInterval: p.scaleInterval = ReadSingle(text); break;
      case kFsPropLowerTop: p.lowerTop = ReadSingle(text); break;
      case kFsPropUpperBottom: p.upperBottom = ReadSingle(text); break;
      case kFsPropHint: SetFlag(&p.hint, text); break;
      case kFsPropDepth: p.depth = std::clamp(integer, kMinDepth, kMaxDepthById); break;
      case kFsPropMarginX: p.marginX = std::max(integer, 0); break;
      case kFsPropMarginY: p.marginY = std::max(integer, 0); break;
      // The smallest width by id is 1, so "0" gives 1, while the type page and stored states also
      // take 0. The scale line may be 0 here too.
      case kFsPropFilledLine: p.filledLine = std::clamp(integer, 1, kMaxLineWidth); break;
      case kFsPropEmptyLine: p.emptyLine = std::clamp(integer, 1, kMaxLineWidth); break;
      case kFsPropScaleLine: p.scaleLine = std::clamp(integer, 0, kMaxLineWidth); break;
      case kFsPropScaleSide:
        if (integer == 0 || integer == 1)
          p.scaleSide = integer;
        break;
      case kFsPropLowerLine: SetFlag(&p.lowerLine, text); break;
      case kFsPropLowerRange: SetFlag(&p.lowerRange, text); break;
      case kFsPropUpperLine: SetFlag(&p.upperLine, text); break;
      case kFsPropUpperRange: SetFlag(&p.upperRange, text); break;
      case kFsPropLabels: SetFlag(&p.labels, text); break;
      case kFsPropScale: SetFlag(&p.scale, text); break;
      case kFsPropLabelInterval: p.labelInterval = integer; break;
      case kFsPropShading: SetFlag(&p.shading, text); break;
      case kFsPropIntensity: p.intensity = std::clamp(integer, kMinIntensity, kMaxIntensity); break;
      case kFsPropTickLength: p.tickLength = std::max(integer, 0); break;
      case kFsPropAutoTick: SetFlag(&p.autoTick, text); break;
      default:
        // Id 541 becomes entry 1 and id 552 entry 12; other ids change nothing.
        if (id >= kFsPropFirstColor && id <= kFsPropLastColor)
          SetColorFromText(id - kFsPropFirstColor + 1, length, text);
        break;
    }
  }
  RefreshAfterSet(true);
}

void CFStand::GetPropertyById(int id) {
  SetChanged();
  std::string answer;
  // Mirrors SetPropertyById: shared ids first, then the component's own. An id added to one switch
  // belongs in the other as well.
  if (!SharedAnswer(id, &answer)) {
    const FStandProps& p = props_;
    switch (id) {
      case kFsPropEmptyMode: answer = IntegerAnswer(p.emptyMode); break;
      case kFsPropColumnType: answer = IntegerAnswer(p.columnType); break;
      case kFsPropValue: answer = NumberAnswer(p.value); break;
      case kFsPropMin: answer = NumberAnswer(p.minValue); break;
      case kFsPropMax: answer = NumberAnswer(p.maxValue); break;
      case kFsPropScaleInterval: answer = NumberAnswer(p.scaleInterval); break;
      case kFsPropLowerTop: answer = NumberAnswer(p.lowerTop); break;
      case kFsPropUpperBottom: answer = NumberAnswer(p.upperBottom); break;
      case kFsPropHint: answer = FlagAnswer(p.hint != 0); break;
      case kFsPropDepth: answer = IntegerAnswer(p.depth); break;
      case kFsPropMarginX: answer = IntegerAnswer(p.marginX); break;
      case kFsPropMarginY: answer = IntegerAnswer(p.marginY); break;
      case kFsPropFilledLine: answer = IntegerAnswer(p.filledLine); break;
      case kFsPropEmptyLine: answer = IntegerAnswer(p.emptyLine); break;
      case kFsPropScaleLine: answer = IntegerAnswer(p.scaleLine); break;
      case kFsPropScaleSide: answer = IntegerAnswer(p.scaleSide); break;
      case kFsPropLowerLine: answer = FlagAnswer(p.lowerLine != 0); break;
      case kFsPropLowerRange: answer = FlagAnswer(p.lowerRange != 0); break;
      case kFsPropUpperLine: answer = FlagAnswer(p.upperLine != 0); break;
      case kFsPropUpperRange: answer = FlagAnswer(p.upperRange != 0); break;
      case kFsPropLabels: answer = FlagAnswer(p.labels != 0); break;
      case kFsPropScale: answer = FlagAnswer(p.scale != 0); break;
      case kFsPropLabelInterval: answer = IntegerAnswer(p.labelInterval); break;
      case kFsPropShading: answer = FlagAnswer(p.shading != 0); break;
      case kFsPropIntensity: answer = IntegerAnswer(p.intensity); break;
      case kFsPropTickLength: answer = IntegerAnswer(p.tickLength); break;
      case kFsPropAutoTick: answer = FlagAnswer(p.autoTick != 0); break;
      default:
        // An unknown id leaves without SendAnswer, so the output stays silent instead of carrying
        // an empty text.
        if (id < kFsPropFirstColor || id > kFsPropLastColor)
          return;
        answer = ColorText(id - kFsPropFirstColor + 1);
        break;
    }
  }
  SendAnswer(answer);
}

// ---- Window and drawing ---------------------------------------------------------------
void CFStand::OnCreateWindow() { CreateChildWindow(kFStandClass, nullptr); }

void CFStand::Draw(HDC dc, int width, int height) {
  COLORREF colors[kFsColorCount];
  ColorsOrDefaults(colors, kFStandDefaultColors, kFsColorCount);
  // The drawing routine gets a copy, so props_ changes only through the tick length taken over
  // below.
  const FStandProps snapshot = props_;
  const int tick = DrawFStand(dc, width, height, snapshot, colors);
  // The computed tick length is kept so that property 683 and the labels page show what was drawn.
  // With the automatic off, the entered length is left alone.
  if (props_.scale && props_.autoTick)
    props_.tickLength = tick;
}

LRESULT CALLBACK FStandWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The message handling is shared; the lambda only ties the paint step to CFStand::Draw.
  return PaintingWindowProc<CFStand>(window, message, wParam, lParam,
                                     [](CFStand& component, HDC dc, int width, int height) {
                                       component.Draw(dc, width, height);
                                     });
}

// ---- Property sheet -------------------------------------------------------------------
void CFStand::InsertPropertySheets(PROPSHEETPAGE** pages, int* count) {
  ClearPageTitles();
  AddPage(pages, count, IDD_FSTAND_GENERAL, IDS_FSTAND_PAGE_GENERAL);
  AddPage(pages, count, IDD_FSTAND_TYPE, IDS_FSTAND_PAGE_TYPE);
  AddPage(pages, count, IDD_FSTAND_LABELS, IDS_FSTAND_PAGE_LABELS);
  AddColorPage(pages, count, IDS_FSTAND_PAGE_COLORS);
}

// The copies are twin fields inside props_, so nothing is allocated and FreeCopiedProperties has
// nothing to do. A second call overwrites the earlier copy.
void CFStand::CopyProperties() { CopySavedFields(props_, kSavedFields, true); }

void CFStand::RestoreProperties() {
  CopySavedFields(props_, kSavedFields, false);
  // An applied general page may already have shown or hidden the window, so the restored flag has
  // to be put into effect again.
  ShowByVisibleFlag();
  RefreshAfterSet(true);
}

void CFStand::OnInitDialog(HWND page) {
  // The same routine serves every page. A page holds only some of these controls, hence the
  // GetDlgItem tests before lists, texts and radio buttons are filled.
  const FStandProps& p = props_;
  SetChecked(page, IDC_VISIBLE, p.visible);
  SetChecked(page, IDC_CLIENT_EDGE, p.exStyle & kClientEdge);
  SetChecked(page, IDC_STATIC_EDGE, p.exStyle & kStaticEdge);
  SetChecked(page, IDC_MODAL_FRAME, p.exStyle & kModalFrame);
  SetChecked(page, IDC_FRAME_PICK, p.framePick);
  SetChecked(page, IDC_FS_HINT, p.hint);
  SetChecked(page, IDC_FS_LOWER_LINE, p.lowerLine);
  SetChecked(page, IDC_FS_LOWER_RANGE, p.lowerRange);
  SetChecked(page, IDC_FS_UPPER_LINE, p.upperLine);
  SetChecked(page, IDC_FS_UPPER_RANGE, p.upperRange);
  SetChecked(page, IDC_FS_SHADING, p.shading);
  SetChecked(page, IDC_FS_LABELS, p.labels);
  SetChecked(page, IDC_FS_SCALE, p.scale);
  SetChecked(page, IDC_FS_AUTO_TICK, p.autoTick);
  if (HWND type = GetDlgItem(page, IDC_FS_TYPE)) {
    SendMessageA(type, CB_RESETCONTENT, 0, 0);
    // The order matters because the list index is used directly as columnType: 0 is flat, 1 is
    // cylinder. The loaded text is a temporary that lives until SendMessageA returns, by which
    // time the list has its own copy.
    for (int text : {IDS_FSTAND_FLAT, IDS_FSTAND_CYLINDER})
      SendMessageA(type, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(tolq::LoadText(text).c_str()));
    SendMessageA(type, CB_SETCURSEL, p.columnType, 0);
  }
  const struct {
    int control;
    double value;
  } numbers[] = {{IDC_FS_MIN, p.minValue},         {IDC_FS_MAX, p.maxValue},
                 {IDC_FS_VALUE, p.value},          {IDC_FS_LOWER_TOP, p.lowerTop},
                 {IDC_FS_UPPER_BOTTOM, p.upperBottom}, {IDC_FS_SCALE_INTERVAL, p.scaleInterval}};
  for (const auto& number : numbers)
    if (GetDlgItem(page, number.control))
      SetControlText(page, number.control, NumberAnswer(number.value));
  const struct {
    int control;
    int value;
  } integers[] = {{IDC_FS_FILLED_LINE, p.filledLine}, {IDC_FS_EMPTY_LINE, p.emptyLine}, {IDC_FS_MARGIN_X, p.marginX},
                  {IDC_FS_MARGIN_Y, p.marginY},       {IDC_FS_DEPTH, p.depth},         {IDC_FS_INTENSITY, p.intensity},
                  {IDC_FS_LABEL_INTERVAL, p.labelInterval}, {IDC_FS_SCALE_LINE, p.scaleLine},
                  {IDC_FS_TICK_LENGTH, p.tickLength}};
  for (const auto& integer : integers)
    if (GetDlgItem(page, integer.control))
      SetControlText(page, integer.control, IntegerAnswer(integer.value));
  if (GetDlgItem(page, IDC_FS_EMPTY_SOLID)) {
    // Every value other than 0 and 1 is shown as "none".
    const int radio = p.emptyMode == 0 ? IDC_FS_EMPTY_SOLID : p.emptyMode == 1 ? IDC_FS_EMPTY_TRANSLUCENT : IDC_FS_EMPTY_NONE;
    // CheckRadioButton clears all buttons in the id range, so the ids of this group have to lie
    // together, from solid to none.
    CheckRadioButton(page, IDC_FS_EMPTY_SOLID, IDC_FS_EMPTY_NONE, radio);
  }
  if (GetDlgItem(page, IDC_FS_SCALE_LEFT))
    CheckRadioButton(page, IDC_FS_SCALE_LEFT, IDC_FS_SCALE_RIGHT, p.scaleSide == 0 ? IDC_FS_SCALE_LEFT : IDC_FS_SCALE_RIGHT);
  // Sets the starting state of the two dependent fields; ProcessWindowMessage keeps them in step
  // while the boxes are clicked.
  EnableControl(page, IDC_FS_TICK_LENGTH, p.autoTick == 0);
  EnableControl(page, IDC_FS_INTENSITY, p.shading == 1);
}

int CFStand::ProcessWindowMessage(HWND page, UINT msg, WPARAM wParam, LPARAM) {
  if (msg != WM_COMMAND)
    return 0;
  // The notification code is not looked at. The enabling cases read the control's present state
  // each time, so repeated notifications give the same result.
  switch (LOWORD(wParam)) {
    case IDC_FS_TYPE:
      // The depth can be edited only for list entry 1, the cylinder.
      EnableControl(page, IDC_FS_DEPTH, SendDlgItemMessageA(page, IDC_FS_TYPE, CB_GETCURSEL, 0, 0) == 1);
      break;
    case IDC_FS_FONT:
      // The font goes straight into the block without waiting for OnApplyDialog; RestoreProperties
      // can take it back because labelFont is in kSavedFields.
      PickScreenFont(page, &props_.labelFont);
      break;
    case IDC_FS_AUTO_TICK:
      EnableControl(page, IDC_FS_TICK_LENGTH, !IsChecked(page, IDC_FS_AUTO_TICK));
      break;
    case IDC_FS_SHADING:
      EnableControl(page, IDC_FS_INTENSITY, IsChecked(page, IDC_FS_SHADING));
      break;
    default:
      break;
  }
  return 0;
}

int CFStand::OnApplyDialog(HWND page) {
  // The page is recognised by a control that only it is expected to hold, so these three controls
  // must not be placed on another page. A page without any of them, such as the colour page, is
  // just marked as changed.
  if (GetDlgItem(page, IDC_VISIBLE)) {
    if (!ApplyGeneralPage(page))
      return 0;
  } else if (GetDlgItem(page, IDC_FS_TYPE)) {
    ApplyTypePage(page);
  } else if (GetDlgItem(page, IDC_FS_LABELS)) {
    ApplyLabelsPage(page);
  }
  SetChanged();
  return 1;
}

// Writes the entries into the block first and checks them afterwards. After a refusal (0) they are
// still in props_, until the user corrects them or RestoreProperties brings back the copies.
int CFStand::ApplyGeneralPage(HWND page) {
  FStandProps& p = props_;
  p.visible = IsChecked(page, IDC_VISIBLE);
  ShowByVisibleFlag();
  SetStyleBit(&p.exStyle, kClientEdge, IsChecked(page, IDC_CLIENT_EDGE));
  SetStyleBit(&p.exStyle, kStaticEdge, IsChecked(page, IDC_STATIC_EDGE));
  SetStyleBit(&p.exStyle, kModalFrame, IsChecked(page, IDC_MODAL_FRAME));
  p.framePick = IsChecked(page, IDC_FRAME_PICK);
  PageNumbers numbers(page);
  numbers.Read(IDC_FS_MIN, &p.minValue);
  numbers.Read(IDC_FS_MAX, &p.maxValue);
  numbers.Read(IDC_FS_VALUE, &p.value);
  p.hint = IsChecked(page, IDC_FS_HINT);
  p.lowerLine = IsChecked(page, IDC_FS_LOWER_LINE);
  p.lowerRange = IsChecked(page, IDC_FS_LOWER_RANGE);
  numbers.Read(IDC_FS_LOWER_TOP, &p.lowerTop);
  p.upperLine = IsChecked(page, IDC_FS_UPPER_LINE);
  p.upperRange = IsChecked(page, IDC_FS_UPPER_RANGE);
  numbers.Read(IDC_FS_UPPER_BOTTOM, &p.upperBottom);
  // Without a window there is nothing to refresh, and the order checks below are left out as well.
  if (!Window())
    return 1;
  RefreshAfterSet(false);
  const std::string caption = tolq::LoadText(IDS_CAPTION_ERROR);
  // Equal limits are refused too: 1 and 1 would leave a column without any span.
  if (p.minValue >= p.maxValue) {
    tolq::ShowMessageBox(page, tolq::LoadText(IDS_FSTAND_MIN_NOT_BELOW_MAX).c_str(), caption.c_str(),
                         MB_OK | MB_ICONERROR);
    return 0;
  }
  // Amounts to minValue <= lowerTop <= upperBottom <= maxValue. Limits -1 and 1 with 0.5 and 0.5
  // pass; with 0.5 and -0.5 they fail because the lower range would reach above the upper one. The
  // test applies even when both ranges are switched off.
  const bool ordered = p.minValue <= p.lowerTop && p.minValue <= p.upperBottom && p.lowerTop <= p.upperBottom &&
                       p.lowerTop <= p.maxValue && p.upperBottom <= p.maxValue;
  if (!ordered) {
    tolq::ShowMessageBox(page, tolq::LoadText(IDS_FSTAND_ORDER).c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
    return 0;
  }
  // The edge styles changed above belong to the window frame, which a repaint of the contents
  // alone would not renew.
  MakeFrameChangeVisible();
  Repaint();
  return 1;
}

void CFStand::ApplyTypePage(HWND page) {
  FStandProps& p = props_;
  const LRESULT type = SendDlgItemMessageA(page, IDC_FS_TYPE, CB_GETCURSEL, 0, 0);
  // Without a selection the list returns CB_ERR (-1), and the former type stays.
  if (type == 0 || type == 1)
    p.columnType = static_cast<std::int32_t>(type);
  // The limits for line widths, depth and intensity match FStandBlockIsSafe, so a state saved from
  // this page passes that check when it is loaded. Narrowing one there means narrowing it here.
  p.filledLine = ClampedField(page, IDC_FS_FILLED_LINE, 0, kMaxLineWidth);
  p.emptyLine = ClampedField(page, IDC_FS_EMPTY_LINE, 0, kMaxLineWidth);
  p.marginX = ControlInteger(page, IDC_FS_MARGIN_X);
  p.marginY = ControlInteger(page, IDC_FS_MARGIN_Y);
  p.depth = ClampedField(page, IDC_FS_DEPTH, kMinDepth, kMaxDepth);
  // The numbers are the ones OnInitDialog turns back into buttons: 0 solid, 1 translucent, 2 none.
  // With no button checked, solid is taken.
  if (IsChecked(page, IDC_FS_EMPTY_SOLID))
    p.emptyMode = 0;
  else if (IsChecked(page, IDC_FS_EMPTY_TRANSLUCENT))
    p.emptyMode = 1;
  else if (IsChecked(page, IDC_FS_EMPTY_NONE))
    p.emptyMode = 2;
  else
    p.emptyMode = 0;
  p.shading = IsChecked(page, IDC_FS_SHADING);
  p.intensity = ClampedField(page, IDC_FS_INTENSITY, kMinIntensity, kMaxIntensity);
}

void CFStand::ApplyLabelsPage(HWND page) {
  FStandProps& p = props_;
  // Only the left button is asked; anything else counts as right (1).
  p.scaleSide = IsChecked(page, IDC_FS_SCALE_LEFT) ? 0 : 1;
  p.labels = IsChecked(page, IDC_FS_LABELS);
  p.labelInterval = ClampedField(page, IDC_FS_LABEL_INTERVAL, 0, INT_MAX);
  p.scale = IsChecked(page, IDC_FS_SCALE);
  p.scaleLine = ClampedField(page, IDC_FS_SCALE_LINE, 0, kMaxLineWidth);
  PageNumbers numbers(page);
  // Written as a negated comparison so that a NaN is caught along with negative numbers. An entry
  // of -0.5 is stored as 0, and the field is rewritten to show it.
  if (numbers.Read(IDC_FS_SCALE_INTERVAL, &p.scaleInterval) && !(p.scaleInterval >= 0)) {
    p.scaleInterval = 0;
    SetControlText(page, IDC_FS_SCALE_INTERVAL, "0");
  }
  p.autoTick = IsChecked(page, IDC_FS_AUTO_TICK);
  // Read even while the field is disabled. With scale and automatic both on, the next Draw
  // replaces the value by the computed one.
  p.tickLength = ClampedField(page, IDC_FS_TICK_LENGTH, 0, INT_MAX);
  Repaint();
}

// ---- State ----------------------------------------------------------------------------
HRESULT CFStand::PackData() {
  // The window slot has meaning only while this instance runs, so it is cleared in a copy and the
  // live block keeps its own.
  FStandProps stored = props_;
  stored.windowSlot = 0;
  WriteData(&stored, sizeof stored);
  // The record order is part of the stored format: block, colours, then whatever the base class
  // appends.
  WriteColorRecord();
  return CElemObjectUIWindow::PackData();
}

HRESULT CFStand::UnpackData() {
  const void* block = nullptr;
  const void* image = nullptr;
  int blockLength = 0, imageLength = 0;
  // Both records are fetched before either is judged, so the base class finds its own data next
  // even when the block is not taken over.
  GetDataPtr(&block, &blockLength);
  GetDataPtr(&image, &imageLength);
  const bool takeBlock = IsCurrentBlock(block, blockLength, sizeof(FStandProps));
  // Starts from the current properties: if the block is not accepted as current, the assignment at
  // the end puts back the same values and loading goes on.
  FStandProps read = props_;
  if (takeBlock) {
    std::memcpy(&read, block, sizeof read);
    read.windowSlot = 0;
    if (!FStandBlockIsSafe(read))
      return E_FAIL;
  }
  // The colours are first read into a local table, so a bad record cannot leave the live one half
  // changed. A null record keeps the present colours.
  tolq::CColorTable colors;
  const bool takeColors = image != nullptr;
  if (takeColors && !CheckColorRecord(image, imageLength, &colors))
    return E_FAIL;
  // Nothing is taken over before both records have passed, so the E_FAIL exits above leave block
  // and colours as they were.
  props_ = read;
  if (takeColors)
    Colors() = colors;
  return CElemObjectUIWindow::UnpackData();
}

}  // namespace tolq::pview
