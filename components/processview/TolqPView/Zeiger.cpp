/*
 * Runs the gauge component: its inputs, properties by id, property sheet, painting and stored
 * state all work on one settings block, props_, with the optional text and the colour table beside
 * it. Three tables tie most fields to a dialog control and a property id, and the same tables
 * drive setting, answering, filling a page and applying it, so such a field needs one row rather
 * than code in each place. Shape, pointer form, text and colours are handled by hand. Every
 * setting has a twin in the block that holds its value from before the property sheet;
 * CopyProperties must have filled the twins before RestoreProperties uses them.
 */
#include "Zeiger.h"

#include <commdlg.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "framework/Module.h"
#include "PageFields.h"
#include "PropertyText.h"
#include "TolqPViewRes.h"

namespace tolq::pview {

// Indexed like the colour table: entry i belongs to the name IDS_ZEIGER_COLOR_FIRST + i. The
// constructor, RestoreDefaults and Draw all use this order.
const COLORREF kZeigerDefaultColors[kZgColorCount] = {
    RGB(192, 192, 192), RGB(128, 128, 192), RGB(128, 0, 0),     RGB(255, 128, 0),   RGB(0, 0, 0),
    RGB(192, 192, 192), RGB(0, 0, 0),       RGB(255, 255, 0),   RGB(255, 255, 0),   RGB(255, 255, 0),
    RGB(192, 192, 192), RGB(0, 188, 188),   RGB(255, 188, 255)};

namespace {

LOGFONTA DefaultFont() {
  LOGFONTA font{};
  // A negative height asks GDI for the character height, not the cell height with its internal
  // leading.
  font.lfHeight = -16;
  font.lfWeight = 700;
  font.lfOutPrecision = 3;
  font.lfClipPrecision = 1;
  font.lfQuality = 1;
  font.lfPitchAndFamily = 0x22;
  std::strcpy(font.lfFaceName, "Arial");
  return font;
}

// Works only for a field that has a twin named with "Copy" behind it, since both offsets are built
// from the one name.
#define PV_SAVED(field) \
  SavedField { offsetof(ZeigerProps, field), offsetof(ZeigerProps, field##Copy), sizeof(ZeigerProps::field) }
// A new field with a twin has to be listed here; otherwise cancelling the sheet does not bring its
// old value back, and restoring the defaults wipes its snapshot.
const SavedField kSavedFields[] = {
    PV_SAVED(minValue),    PV_SAVED(maxValue),      PV_SAVED(value),        PV_SAVED(hubLine),
    PV_SAVED(scaleLine),   PV_SAVED(pointerLine),   PV_SAVED(dialLine),     PV_SAVED(zero),
    PV_SAVED(sweep),       PV_SAVED(rangeLow),      PV_SAVED(rangeHigh),    PV_SAVED(pointerLength),
    PV_SAVED(pointerWidth), PV_SAVED(pointerForm),  PV_SAVED(interval),     PV_SAVED(tailStub),
    PV_SAVED(hub),         PV_SAVED(framePick),     PV_SAVED(longTicks),    PV_SAVED(exStyle),
    PV_SAVED(visible),     PV_SAVED(labelFont),     PV_SAVED(textFont),     PV_SAVED(scaleInner),
    PV_SAVED(scaleOuter),  PV_SAVED(rangeInner),    PV_SAVED(rangeOuter),   PV_SAVED(labelInner),
    PV_SAVED(labelOuter),  PV_SAVED(labelCount),    PV_SAVED(textX),        PV_SAVED(textY),
    PV_SAVED(shape),       PV_SAVED(gap),           PV_SAVED(hint),         PV_SAVED(arc),
    PV_SAVED(fitFont),     PV_SAVED(autoText),      PV_SAVED(textAsLabels)};
#undef PV_SAVED

// What restoring the defaults leaves as it is, besides every copy.
#define PV_KEPT(field) \
  SavedField { offsetof(ZeigerProps, field), offsetof(ZeigerProps, field), sizeof(ZeigerProps::field) }
// The value and copy offsets are the same here because these rows only name bytes to carry over;
// RestoreZeigerDefaults reads just the value offset.
const SavedField kKeptByDefaults[] = {PV_KEPT(minValue),  PV_KEPT(maxValue),   PV_KEPT(value),
                                      PV_KEPT(rangeLow),  PV_KEPT(rangeHigh),  PV_KEPT(labelCount),
                                      PV_KEPT(textSlot),  PV_KEPT(textCopySlot), PV_KEPT(windowSlot)};
#undef PV_KEPT

const OBJ_PROC kInputs[] = {ToObjProc(&CZeiger::IN_Min), ToObjProc(&CZeiger::IN_Max), ToObjProc(&CZeiger::IN_Value),
                            ToObjProc(&CZeiger::IN_SetProperty), ToObjProc(&CZeiger::IN_GetProperty)};

// The gauge's logical rectangle (larger than the library's other windows).
constexpr RECT kLogicalRect{0, 0, 200, 200};

constexpr int kMaxLineWidth = 10;

// The integer fields of the pages and of the properties: control, property id, field, the
// limits of the page and of a set by id.
struct IntegerField {
  // The limits differ between the two ways in: for the line widths a page accepts 0, while setting
  // by id raises 0 to 1. The gap is the other way round, as a page starts at 0 and an id also
  // takes negative numbers.
  int control;
  int id;
  std::int32_t ZeigerProps::*field;
  int pageLow, pageHigh;
  int setLow, setHigh;
};
const IntegerField kIntegers[] = {
    {IDC_ZG_ZERO, kZgPropZero, &ZeigerProps::zero, INT_MIN, INT_MAX, INT_MIN, INT_MAX},
    {IDC_ZG_SWEEP, kZgPropSweep, &ZeigerProps::sweep, INT_MIN, INT_MAX, INT_MIN, INT_MAX},
    {IDC_ZG_SCALE_LINE, kZgPropScaleLine, &ZeigerProps::scaleLine, 0, kMaxLineWidth, 1, kMaxLineWidth},
    {IDC_ZG_LONG_TICKS, kZgPropLongTicks, &ZeigerProps::longTicks, 0, INT_MAX, 0, INT_MAX},
    {IDC_ZG_SCALE_INNER, kZgPropScaleInner, &ZeigerProps::scaleInner, 0, 100, 0, 100},
    {IDC_ZG_SCALE_OUTER, kZgPropScaleOuter, &ZeigerProps::scaleOuter, 0, 100, 0, 100},
    {IDC_ZG_RANGE_INNER, kZgPropRangeInner, &ZeigerProps::rangeInner, 0, 100, 0, 100},
    {IDC_ZG_RANGE_OUTER, kZgPropRangeOuter, &ZeigerProps::rangeOuter, 0, 100, 0, 100},
    {IDC_ZG_POINTER_LINE, kZgPropPointerLine, &ZeigerProps::pointerLine, 0, kMaxLineWidth, 1, kMaxLineWidth},
    {IDC_ZG_POINTER_LENGTH, kZgPropPointerLength, &ZeigerProps::pointerLength, 0, 100, 0, 100},
    {IDC_ZG_POINTER_WIDTH, kZgPropPointerWidth, &ZeigerProps::pointerWidth, 0, 100, 0, 100},
    {IDC_ZG_HUB_LINE, kZgPropHubLine, &ZeigerProps::hubLine, 0, kMaxLineWidth, 1, kMaxLineWidth},
    {IDC_ZG_LABEL_INNER, kZgPropLabelInner, &ZeigerProps::labelInner, 0, 100, 0, 100},
    {IDC_ZG_LABEL_OUTER, kZgPropLabelOuter, &ZeigerProps::labelOuter, 0, 100, 0, 100},
    {IDC_ZG_LABEL_COUNT, kZgPropLabelCount, &ZeigerProps::labelCount, 0, INT_MAX, 0, INT_MAX},
    {IDC_ZG_TEXT_X, kZgPropTextX, &ZeigerProps::textX, 0, 100, 0, 100},
    {IDC_ZG_TEXT_Y, kZgPropTextY, &ZeigerProps::textY, 0, 100, 0, 100},
    {IDC_ZG_GAP, kZgPropGap, &ZeigerProps::gap, 0, INT_MAX, INT_MIN, INT_MAX},
    {IDC_ZG_DIAL_LINE, kZgPropDialLine, &ZeigerProps::dialLine, 0, kMaxLineWidth, 1, kMaxLineWidth},
};

// The flags: check box (0: none) and property id.
struct FlagField {
  // Rows with id 0 can be reached from a page only; the loops over this table skip them, so that a
  // request for id 0 does not hit such a field.
  int control;
  int id;
  std::int32_t ZeigerProps::*field;
};
const FlagField kFlags[] = {
    {IDC_ZG_ARC, kZgPropArc, &ZeigerProps::arc},
    {IDC_ZG_HINT, kZgPropHint, &ZeigerProps::hint},
    {IDC_ZG_TAIL, kZgPropTailStub, &ZeigerProps::tailStub},
    {IDC_ZG_HUB, kZgPropHub, &ZeigerProps::hub},
    {IDC_ZG_AUTO_TEXT, kZgPropAutoText, &ZeigerProps::autoText},
    {IDC_ZG_FIT, kZgPropFitFont, &ZeigerProps::fitFont},
    {IDC_ZG_TEXT_AS_LABELS, kZgPropTextAsLabels, &ZeigerProps::textAsLabels},
    {IDC_FRAME_PICK, 0, &ZeigerProps::framePick},
};

// The numbers: control, property id and the field.
struct NumberField {
  int control;
  int id;
  // A function instead of a member pointer, because a member pointer cannot name a single element
  // of rangeLow or rangeHigh.
  double* (*field)(ZeigerProps&);
};
const NumberField kNumbers[] = {
    {IDC_ZG_MIN, kZgPropMin, [](ZeigerProps& p) { return &p.minValue; }},
    {IDC_ZG_MAX, kZgPropMax, [](ZeigerProps& p) { return &p.maxValue; }},
    {IDC_ZG_VALUE, kZgPropValue, [](ZeigerProps& p) { return &p.value; }},
    {IDC_ZG_INTERVAL, kZgPropInterval, [](ZeigerProps& p) { return &p.interval; }},
    {IDC_ZG_RANGE1_LOW, kZgPropFirstRangeLow, [](ZeigerProps& p) { return &p.rangeLow[0]; }},
    {IDC_ZG_RANGE2_LOW, kZgPropFirstRangeLow + 1, [](ZeigerProps& p) { return &p.rangeLow[1]; }},
    {IDC_ZG_RANGE3_LOW, kZgPropFirstRangeLow + 2, [](ZeigerProps& p) { return &p.rangeLow[2]; }},
    {IDC_ZG_RANGE1_HIGH, kZgPropFirstRangeHigh, [](ZeigerProps& p) { return &p.rangeHigh[0]; }},
    {IDC_ZG_RANGE2_HIGH, kZgPropFirstRangeHigh + 1, [](ZeigerProps& p) { return &p.rangeHigh[1]; }},
    {IDC_ZG_RANGE3_HIGH, kZgPropFirstRangeHigh + 2, [](ZeigerProps& p) { return &p.rangeHigh[2]; }},
};

}  // namespace

ZeigerProps DefaultZeigerProps() {
  // Zeroes everything first, so the snapshot twins start as 0 and hold nothing usable until
  // CopyProperties has run.
  ZeigerProps p{};
  std::memcpy(p.version, kBlockVersion, sizeof kBlockVersion);
  p.minValue = 0.0;
  p.maxValue = 20.0;
  p.value = 0.0;
  p.hubLine = 1;
  p.scaleLine = 2;
  p.pointerLine = 1;
  p.dialLine = 3;
  p.zero = 45;
  p.sweep = 270;
  p.rangeLow[0] = 1.0, p.rangeLow[1] = 8.0, p.rangeLow[2] = 15.0;
  p.rangeHigh[0] = 5.0, p.rangeHigh[1] = 12.0, p.rangeHigh[2] = 19.0;
  p.pointerLength = 85;
  p.pointerWidth = 25;
  p.pointerForm = static_cast<std::int32_t>(PointerForm::kPentagon);
  p.interval = 1.0;
  p.tailStub = 1;
  p.hub = 1;
  p.framePick = 0;
  p.longTicks = 5;
  p.exStyle = kClientEdge;
  p.visible = 1;
  p.labelFont = DefaultFont();
  p.textFont = DefaultFont();
  p.scaleInner = 80, p.scaleOuter = 95;
  p.rangeInner = 85, p.rangeOuter = 90;
  p.labelInner = 60, p.labelOuter = 74;
  p.labelCount = 5;
  // Only a starting value: PackData and UnpackData set the slot from whether there is a text.
  p.textSlot = 1;
  p.shape = static_cast<std::int32_t>(DialShape::kRound);
  p.gap = 3;
  p.hint = 1;
  p.arc = 1;
  p.fitFont = 1;
  p.autoText = 1;
  p.textAsLabels = 1;
  return p;
}

// Builds a fresh block and carries over what must survive. The twins are taken from the old block,
// so Cancel still returns to the settings from before the sheet even after the defaults were
// restored. The measured values, limits, ranges and label count stay as they are.
void RestoreZeigerDefaults(ZeigerProps* props) {
  ZeigerProps restored = DefaultZeigerProps();
  // These two differ from a new gauge, which starts with 5 and 1.0.
  restored.longTicks = 2;
  restored.interval = 2.0;
  auto* to = reinterpret_cast<unsigned char*>(&restored);
  const auto* from = reinterpret_cast<const unsigned char*>(props);
  for (const SavedField& field : kSavedFields)
    std::memcpy(to + field.copy, from + field.copy, field.width);
  for (const SavedField& field : kKeptByDefaults)
    std::memcpy(to + field.value, from + field.value, field.width);
  *props = restored;
}

CZeiger::CZeiger() : CPViewComponent(kLogicalRect, IDS_CAPTION_ZEIGER), props_(DefaultZeigerProps()) {
  UESet(kInputs, static_cast<int>(std::size(kInputs)));
  // The strings are held in an array of their own because pointers[] refers to their buffers,
  // which have to live until InitColors has returned.
  std::string names[kZgColorCount];
  const char* pointers[kZgColorCount];
  for (int i = 0; i < kZgColorCount; ++i) {
    names[i] = tolq::LoadText(IDS_ZEIGER_COLOR_FIRST + i);
    pointers[i] = names[i].c_str();
  }
  InitColors(kZgColorCount, pointers, kZeigerDefaultColors);
}

// ---- Inputs ---------------------------------------------------------------------------
void CZeiger::IN_Min(void* data) {
  if (data)
    SetMinValue(DoubleAt(data));
}
void CZeiger::IN_Max(void* data) {
  if (data)
    SetMaxValue(DoubleAt(data));
}
void CZeiger::IN_Value(void* data) {
  if (data)
    SetCurrentValue(DoubleAt(data));
}
void CZeiger::IN_SetProperty(void* data) {
  // A null pointer is ignored; the record is copied out, so the incoming data needs no particular
  // alignment.
  if (!data)
    return;
  PropertyAssignment record;
  std::memcpy(&record, data, sizeof record);
  SetPropertyById(record.id, record.value.length, record.value.text);
}
void CZeiger::IN_GetProperty(void* data) {
  if (!data)
    return;
  std::int32_t id = 0;
  std::memcpy(&id, data, sizeof id);
  GetPropertyById(id);
}

void CZeiger::SetMinValue(double value) { SetValueField(&props_.minValue, value); }
void CZeiger::SetMaxValue(double value) { SetValueField(&props_.maxValue, value); }
void CZeiger::SetCurrentValue(double value) { SetValueField(&props_.value, value); }

// Null and the empty string differ: null removes the text, so Draw passes no text and PackData
// marks none, while "" is kept as a text of length 0. Asked by id, both give an empty answer.
void CZeiger::SetText(const char* text) {
  if (text)
    text_ = std::string(text);
  else
    text_.reset();
}

// Leaves the text alone and does not repaint; both callers refresh the view afterwards.
void CZeiger::RestoreDefaults() {
  RestoreZeigerDefaults(&props_);
  for (int i = 0; i < kZgColorCount; ++i)
    Colors().SetEntryColor(i, kZeigerDefaultColors[i]);
}

// ---- Properties by id -----------------------------------------------------------------
void CZeiger::SetPropertyById(int id, int length, const char* text) {
  SetChanged();
  if (text && !SetSharedProperty(id, length, text)) {
    ZeigerProps& p = props_;
    const int integer = ReadInteger(text);
    bool known = false;
    for (const IntegerField& f : kIntegers)
      if (f.id == id) {
        // Out of range numbers are pulled to the nearest limit: "25" for a line width stores 10
        // and "0" stores 1.
        p.*f.field = std::clamp(integer, f.setLow, f.setHigh);
        known = true;
      }
    for (const FlagField& f : kFlags)
      if (f.id != 0 && f.id == id) {
        SetFlag(&(p.*f.field), text);
        known = true;
      }
    for (const NumberField& f : kNumbers)
      if (f.id == id) {
        *f.field(p) = ReadSingle(text);
        known = true;
      }
    if (!known) {
      switch (id) {
        // Unlike the table fields, a shape or pointer form that does not exist is ignored and the
        // old one stays.
        case kZgPropShape:
          if (IsDrawnShape(integer))
            p.shape = integer;
          break;
        case kZgPropPointerForm:
          if (integer == 0 || integer == 1)
            p.pointerForm = integer;
          break;
        case kZgPropText: SetText(text); break;
        case kZgPropRestoreDefaults:
          if (ReadFlag(text) == FlagText::kTrue)
            RestoreDefaults();
          break;
        default:
          // The first colour id stands for entry 1 of the table, so entry 0 is not reached through
          // this range.
          if (id >= kZgPropFirstColor && id <= kZgPropLastColor)
            SetColorFromText(id - kZgPropFirstColor + 1, length, text);
          break;
      }
    }
  }
  RefreshAfterSet(true);
}

// Mirrors the order of SetPropertyById: shared properties, tables, then the switch. An id that
// nothing matches returns before SendAnswer, so the asker gets no answer at all, not an empty one.
void CZeiger::GetPropertyById(int id) {
  SetChanged();
  std::string answer;
  if (!SharedAnswer(id, &answer)) {
    ZeigerProps& p = props_;
    bool known = false;
    for (const IntegerField& f : kIntegers)
      if (f.id == id)
        answer = IntegerAnswer(p.*f.field), known = true;
    for (const FlagField& f : kFlags)
      if (f.id != 0 && f.id == id)
        answer = FlagAnswer(p.*f.field != 0), known = true;
    for (const NumberField& f : kNumbers)
      if (f.id == id)
        answer = NumberAnswer(*f.field(p)), known = true;
    if (!known) {
      switch (id) {
        case kZgPropShape: answer = IntegerAnswer(p.shape); break;
        case kZgPropPointerForm: answer = IntegerAnswer(p.pointerForm); break;
        case kZgPropText: answer = text_ ? *text_ : std::string(); break;
        default:
          if (id < kZgPropFirstColor || id > kZgPropLastColor)
            return;  // 620 and unknown ids answer nothing
          answer = ColorText(id - kZgPropFirstColor + 1);
          break;
      }
    }
  }
  SendAnswer(answer);
}

// ---- Window and drawing ---------------------------------------------------------------
void CZeiger::OnCreateWindow() { CreateChildWindow(kZeigerClass, nullptr); }

void CZeiger::Draw(HDC dc, int width, int height) {
  COLORREF colors[kZgColorCount];
  ColorsOrDefaults(colors, kZeigerDefaultColors, kZgColorCount);
  // A missing text goes on as a null pointer, which keeps it distinct from an empty one. The
  // caches are a member and so last from one painting to the next.
  DrawZeiger(dc, width, height, &props_, text_ ? &*text_ : nullptr, colors, caches_);
}

LRESULT CALLBACK ZeigerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Without a gauge behind the window, or with a shape that is not drawn, painting is left to the
  // default procedure. For WM_PAINT that also validates the window; otherwise Windows would go on
  // sending the message. ApplyOtherPage stores the shape without this test, so it is made here.
  if (message == WM_PAINT || message == WM_PRINTCLIENT) {
    auto* component = dynamic_cast<CZeiger*>(HwndMapLookup(window));
    if (!component || !IsDrawnShape(component->Props().shape))
      return CallWindowProcA(DefWindowProcA, window, message, wParam, lParam);
  }
  return PaintingWindowProc<CZeiger>(window, message, wParam, lParam,
                                     [](CZeiger& component, HDC dc, int width, int height) {
                                       component.Draw(dc, width, height);
                                     });
}

// ---- Property sheet -------------------------------------------------------------------
void CZeiger::InsertPropertySheets(PROPSHEETPAGE** pages, int* count) {
  ClearPageTitles();
  AddPage(pages, count, IDD_ZEIGER_GENERAL, IDS_ZEIGER_PAGE_GENERAL);
  AddPage(pages, count, IDD_ZEIGER_SCALE, IDS_ZEIGER_PAGE_SCALE);
  AddPage(pages, count, IDD_ZEIGER_RANGES, IDS_ZEIGER_PAGE_RANGES);
  AddPage(pages, count, IDD_ZEIGER_POINTER, IDS_ZEIGER_PAGE_POINTER);
  AddPage(pages, count, IDD_ZEIGER_FONT, IDS_ZEIGER_PAGE_FONT);
  AddPage(pages, count, IDD_ZEIGER_OTHER, IDS_ZEIGER_PAGE_OTHER);
  AddColorPage(pages, count, IDS_ZEIGER_PAGE_COLORS);
}

// The text is copied by hand because it lives outside the block and the offset table cannot reach
// it.
void CZeiger::CopyProperties() {
  CopySavedFields(props_, kSavedFields, true);
  textCopy_ = text_;
}

void CZeiger::RestoreProperties() {
  CopySavedFields(props_, kSavedFields, false);
  text_ = textCopy_;
  // Has to follow the copying, as it acts on the visible flag that was just put back.
  ShowByVisibleFlag();
  RefreshAfterSet(true);
}

void CZeiger::SetDependentStates(HWND page) {
  // The check box IDC_ZG_FIT marks the font page; on the other pages there is nothing to switch.
  // The label radii are open only while the font is fitted, the text position only while it is not
  // automatic, and the text font only while the text does not share the font of the labels.
  if (GetDlgItem(page, IDC_ZG_FIT)) {
    const bool fit = IsChecked(page, IDC_ZG_FIT);
    EnableControl(page, IDC_ZG_LABEL_INNER, fit);
    EnableControl(page, IDC_ZG_LABEL_OUTER, fit);
    const bool manual = !IsChecked(page, IDC_ZG_AUTO_TEXT);
    EnableControl(page, IDC_ZG_TEXT_X, manual);
    EnableControl(page, IDC_ZG_TEXT_Y, manual);
    EnableControl(page, IDC_ZG_TEXT_FONT, !IsChecked(page, IDC_ZG_TEXT_AS_LABELS));
  }
}

// Serves every page: a control that the page does not hold is passed over by the GetDlgItem tests,
// so each page picks its own rows out of the tables.
void CZeiger::OnInitDialog(HWND page) {
  ZeigerProps& p = props_;
  SetChecked(page, IDC_VISIBLE, p.visible);
  SetChecked(page, IDC_CLIENT_EDGE, p.exStyle & kClientEdge);
  SetChecked(page, IDC_STATIC_EDGE, p.exStyle & kStaticEdge);
  SetChecked(page, IDC_MODAL_FRAME, p.exStyle & kModalFrame);
  for (const FlagField& f : kFlags)
    if (GetDlgItem(page, f.control))
      SetChecked(page, f.control, p.*f.field != 0);
  for (const IntegerField& f : kIntegers)
    if (GetDlgItem(page, f.control))
      SetControlText(page, f.control, IntegerAnswer(p.*f.field));
  for (const NumberField& f : kNumbers)
    if (GetDlgItem(page, f.control))
      SetControlText(page, f.control, NumberAnswer(*f.field(p)));
  if (GetDlgItem(page, IDC_ZG_TRIANGLE))
    CheckRadioButton(page, IDC_ZG_TRIANGLE, IDC_ZG_PENTAGON,
                     p.pointerForm == static_cast<int>(PointerForm::kTriangle) ? IDC_ZG_TRIANGLE : IDC_ZG_PENTAGON);
  if (GetDlgItem(page, IDC_ZG_SHAPE_ROUND)) {
    // The radio buttons must have consecutive ids in the order of the shapes: shape 3 selects
    // IDC_ZG_SHAPE_ROUND + 3. A value outside 1 to 4 shows the first button.
    const int shape = p.shape >= 1 && p.shape <= 4 ? p.shape : 0;
    CheckRadioButton(page, IDC_ZG_SHAPE_ROUND, IDC_ZG_SHAPE_LAST, IDC_ZG_SHAPE_ROUND + shape);
  }
  if (GetDlgItem(page, IDC_ZG_TEXT))
    SetControlText(page, IDC_ZG_TEXT, text_ ? *text_ : std::string());
  // Comes last because it reads the check boxes that were filled above.
  SetDependentStates(page);
}

int CZeiger::ProcessWindowMessage(HWND page, UINT msg, WPARAM wParam, LPARAM) {
  if (msg != WM_COMMAND)
    return 0;
  switch (LOWORD(wParam)) {
    case IDC_ZG_FIT:
    case IDC_ZG_AUTO_TEXT:
    case IDC_ZG_TEXT_AS_LABELS:
      SetDependentStates(page);
      break;
    // The font dialogs work on the live settings before the page is applied. Cancel still undoes
    // the choice, since both fonts are in kSavedFields.
    case IDC_ZG_LABEL_FONT: PickScreenFont(page, &props_.labelFont); break;
    case IDC_ZG_TEXT_FONT: PickScreenFont(page, &props_.textFont); break;
    case IDC_ZG_DEFAULTS:
      // The pages already shown keep what they show; confirming stores that.
      RestoreDefaults();
      InvalidateView(SHELL_VIEW, nullptr, 0);
      break;
    default:
      break;
  }
  return 0;
}

namespace {

// Every integer, flag and number field of the table whose control the page holds.
void ApplyTableFields(HWND page, ZeigerProps& p) {
  // The limits of the page apply here, not those for setting by id.
  for (const IntegerField& f : kIntegers)
    if (GetDlgItem(page, f.control))
      p.*f.field = ClampedField(page, f.control, f.pageLow, f.pageHigh);
  for (const FlagField& f : kFlags)
    if (GetDlgItem(page, f.control))
      p.*f.field = IsChecked(page, f.control);
  PageNumbers numbers(page);
  for (const NumberField& f : kNumbers)
    if (GetDlgItem(page, f.control))
      numbers.Read(f.control, f.field(p));
}

}  // namespace

// One handler for all pages, told apart by a control that stands for each. A page that matches
// none, such as one without these controls, only marks the component as changed.
int CZeiger::OnApplyDialog(HWND page) {
  if (GetDlgItem(page, IDC_VISIBLE))
    ApplyGeneralPage(page);
  else if (GetDlgItem(page, IDC_ZG_INTERVAL))
    ApplyScalePage(page);
  else if (GetDlgItem(page, IDC_ZG_RANGE1_LOW))
    ApplyRangesPage(page);
  else if (GetDlgItem(page, IDC_ZG_TRIANGLE))
    ApplyPointerPage(page);
  else if (GetDlgItem(page, IDC_ZG_FIT))
    ApplyFontPage(page);
  else if (GetDlgItem(page, IDC_ZG_SHAPE_ROUND))
    ApplyOtherPage(page);
  SetChanged();
  return 1;
}

void CZeiger::ApplyGeneralPage(HWND page) {
  ZeigerProps& p = props_;
  // The flag is stored first, because ShowByVisibleFlag takes no argument and works from the
  // settings.
  p.visible = IsChecked(page, IDC_VISIBLE);
  ShowByVisibleFlag();
  SetStyleBit(&p.exStyle, kClientEdge, IsChecked(page, IDC_CLIENT_EDGE));
  SetStyleBit(&p.exStyle, kStaticEdge, IsChecked(page, IDC_STATIC_EDGE));
  SetStyleBit(&p.exStyle, kModalFrame, IsChecked(page, IDC_MODAL_FRAME));
  ApplyTableFields(page, p);
  RefreshAfterSet(true);
}

void CZeiger::ApplyScalePage(HWND page) {
  ApplyTableFields(page, props_);
  Repaint();
}

void CZeiger::ApplyRangesPage(HWND page) {
  ApplyTableFields(page, props_);
  Repaint();
}

void CZeiger::ApplyPointerPage(HWND page) {
  ApplyTableFields(page, props_);
  // If neither button is checked the pointer becomes a pentagon, the same fallback that
  // OnInitDialog shows.
  props_.pointerForm = static_cast<std::int32_t>(IsChecked(page, IDC_ZG_TRIANGLE) ? PointerForm::kTriangle
                                                                                    : PointerForm::kPentagon);
  Repaint();
}

void CZeiger::ApplyFontPage(HWND page) {
  ApplyTableFields(page, props_);
  HWND field = GetDlgItem(page, IDC_ZG_TEXT);
  const int length = GetWindowTextLengthA(field);
  // One character more than the length, for the terminating zero. Windows may report a length
  // greater than the real one, so the string is cut at the zero afterwards: "bar" needs 4 bytes
  // and ends up with 3.
  std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
  GetWindowTextA(field, text.data(), length + 1);
  text.resize(std::strlen(text.c_str()));
  // After this page has been applied there is a text, even if the field was empty: a missing text
  // becomes "" and is stored as such.
  if (!text_ || *text_ != text)
    text_ = text;
  if (GetRunMode() == 1) {
    // While editing the gauge is painted at once.
    if (HWND window = Window()) {
      InvalidateRect(window, nullptr, TRUE);
      // Sends WM_PAINT straight away instead of waiting until the message queue is empty.
      UpdateWindow(window);
    }
  } else {
    Repaint();
  }
}

void CZeiger::ApplyOtherPage(HWND page) {
  // Stays 0, the first shape, when no button is checked. The offset from the first button is the
  // stored number, the reverse of what OnInitDialog does.
  int shape = 0;
  for (int control = IDC_ZG_SHAPE_ROUND; control <= IDC_ZG_SHAPE_LAST; ++control)
    if (IsChecked(page, control)) {
      shape = control - IDC_ZG_SHAPE_ROUND;
      break;
    }
  props_.shape = shape;
  ApplyTableFields(page, props_);
  Repaint();
}

// ---- State ----------------------------------------------------------------------------
HRESULT CZeiger::PackData() {
  // Works on a copy, so the slots can be set for storing without touching the live block.
  ZeigerProps stored = props_;
  stored.textSlot = text_ ? 1 : 0;
  stored.textCopySlot = 0;
  stored.windowSlot = 0;
  WriteData(&stored, sizeof stored);
  // The records follow the block in the order in which UnpackData reads them; textSlot tells the
  // reader whether to expect a text.
  WriteTextAndColorRecords(text_);
  return CElemObjectUIWindow::PackData();
}

// Reads everything into locals and takes it over only when all of it was read, so a failure leaves
// settings, text and colours as they were. A block that is not current is passed over without an
// error and the gauge keeps what it has.
HRESULT CZeiger::UnpackData() {
  const void* block = nullptr;
  int blockLength = 0;
  GetDataPtr(&block, &blockLength);
  if (IsCurrentBlock(block, blockLength, sizeof(ZeigerProps))) {
    ZeigerProps read;
    std::memcpy(&read, block, sizeof read);
    // The face names are used as C strings; one without a zero inside its array would be read past
    // the end, so such a block is refused.
    const auto terminated = [](const LOGFONTA& font) {
      return std::memchr(font.lfFaceName, 0, sizeof font.lfFaceName) != nullptr;
    };
    if (!terminated(read.labelFont) || !terminated(read.textFont))
      return E_FAIL;
    std::optional<std::string> text;
    std::optional<tolq::CColorTable> colors;
    if (!ReadTextAndColorRecords(read.textSlot != 0, &text, &colors))
      return E_FAIL;
    // The slots are set anew from what was really read, so no stored slot value gets into the live
    // block.
    read.textSlot = text ? 1 : 0;
    read.textCopySlot = 0;
    read.windowSlot = 0;
    props_ = read;
    text_ = std::move(text);
    // Without a colour record the present colour table stays.
    if (colors)
      Colors() = *colors;
  }
  return CElemObjectUIWindow::UnpackData();
}

}  // namespace tolq::pview
