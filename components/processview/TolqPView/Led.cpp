/*
 * Runs the digital display component: it takes values and property changes, holds them in one
 * settings block plus an optional text, and paints and stores them. A value can come from an
 * input, a property id or the General page, and storing a new one also sets settings_.kind, so
 * DisplayText shows it while the other values stay held. A paint goes from LedWndProc to Draw,
 * which hands text, layout settings and colours to DrawLed. CopyProperties has to run before the
 * sheet edits anything, because RestoreProperties puts back what it saved. UnpackData expects the
 * block and records as PackData writes them.
 */
#include "Led.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/MessageBox.h"
#include "framework/Module.h"
#include "PageFields.h"
#include "PropertyText.h"
#include "TolqPViewRes.h"

namespace tolq::pview {

// Indexed by LedColor, so the order is background, lit, unlit. Draw also falls back on these
// entries when the colour table is too short.
const COLORREF kLedDefaultColors[kLedColorCount] = {RGB(128, 128, 64), RGB(0, 0, 0), RGB(128, 128, 0)};

// The empty braces zero the block first, so the values, copies and slots not set here start at 0.
// textSlot is 1 because text_ starts as "0"; PackData derives it afresh anyway. decimals does not
// affect the display until floatFormat becomes kFixed.
LedSettings DefaultLedSettings() {
  LedSettings s{};
  std::memcpy(s.version, kBlockVersion, sizeof kBlockVersion);
  s.textSlot = 1;
  s.kind = static_cast<std::int32_t>(LedKind::kInteger);
  s.positions = 8;
  s.decimals = 2;
  s.floatFormat = static_cast<std::int16_t>(FloatFormat::kVariable);
  s.exStyle = kClientEdge;
  s.visible = 1;
  s.rightAligned = 1;
  s.minDistance = 5;
  return s;
}

namespace {

// Pairs a field with its snapshot by offset and size. The token pasting works only while the
// snapshot member is named exactly like the field plus "Copy".
#define PV_SAVED(field) \
  SavedField { offsetof(LedSettings, field), offsetof(LedSettings, field##Copy), sizeof(LedSettings::field) }
// CopyProperties and RestoreProperties both use this table, so a new setting must be listed here
// to be undone with the rest. The text is absent because a std::string cannot live in the byte
// block; textCopy_ holds its snapshot.
const SavedField kSavedFields[] = {PV_SAVED(intValue),  PV_SAVED(floatValue),   PV_SAVED(kind),
                                   PV_SAVED(positions), PV_SAVED(decimals),     PV_SAVED(floatFormat),
                                   PV_SAVED(exStyle),   PV_SAVED(framePick),    PV_SAVED(visible),
                                   PV_SAVED(rightAligned), PV_SAVED(minDistance)};
#undef PV_SAVED

// Kept in the order of the LedInput numbers, from the integer (3) to set-property (7); moving an
// entry would break that match.
const OBJ_PROC kInputs[] = {ToObjProc(&CLED::IN_Integer), ToObjProc(&CLED::IN_Float), ToObjProc(&CLED::IN_Text),
                            ToObjProc(&CLED::IN_GetProperty), ToObjProc(&CLED::IN_SetProperty)};

constexpr RECT kLogicalRect{0, 0, 120, 30};

// The longest text the float field of the page is read from.
constexpr int kFloatFieldLimit = 254;

}  // namespace

CLED::CLED() : CPViewComponent(kLogicalRect, IDS_CAPTION_LED), settings_(DefaultLedSettings()) {
  UESet(kInputs, static_cast<int>(std::size(kInputs)));
  // The strings own the characters the pointers refer to, so both arrays have to stay alive
  // through the InitColors call. Entry i takes resource id first + i, which ties the order of the
  // name resources to LedColor.
  std::string names[kLedColorCount];
  const char* pointers[kLedColorCount];
  for (int i = 0; i < kLedColorCount; ++i) {
    names[i] = tolq::LoadText(IDS_LED_COLOR_FIRST + i);
    pointers[i] = names[i].c_str();
  }
  InitColors(kLedColorCount, pointers, kLedDefaultColors);
}

// ---- Inputs ---------------------------------------------------------------------------
void CLED::IN_Integer(void* data) {
  // A null datum leaves the display as it is. The value is copied out bytewise, so the datum needs
  // no particular alignment, but it must be at least as large as the type read. The other adapters
  // work the same way.
  if (!data)
    return;
  std::int32_t value = 0;
  std::memcpy(&value, data, sizeof value);
  SetIntValue(value);
}
void CLED::IN_Float(void* data) {
  if (!data)
    return;
  double value = 0;
  std::memcpy(&value, data, sizeof value);
  SetFloatValue(value);
}
void CLED::IN_Text(void* data) {
  if (!data)
    return;
  // The whole PinString is copied, so the sender has to supply its full size even when the text is
  // short.
  PinString value;
  std::memcpy(&value, data, sizeof value);
  SetTextValue(value.text);
}
void CLED::IN_GetProperty(void* data) {
  if (!data)
    return;
  std::int32_t id = 0;
  std::memcpy(&id, data, sizeof id);
  GetPropertyById(id);
}
void CLED::IN_SetProperty(void* data) {
  if (!data)
    return;
  PropertyAssignment record;
  std::memcpy(&record, data, sizeof record);
  SetPropertyById(record.id, record.value.length, record.value.text);
}

// The latest arrival decides the kind; floatValue and text_ keep their contents and can still be
// asked for by property id.
void CLED::SetIntValue(std::int32_t value) {
  SetChanged();
  settings_.intValue = value;
  settings_.kind = static_cast<std::int32_t>(LedKind::kInteger);
  Repaint();
}

void CLED::SetFloatValue(double value) {
  SetChanged();
  settings_.floatValue = value;
  settings_.kind = static_cast<std::int32_t>(LedKind::kFloat);
  Repaint();
}

// Example: a new component holds "0" and shows its integer, so a first text of "0" returns early
// and the integer stays on display, while "1" is stored and switches the kind to text.
void CLED::SetTextValue(const char* text) {
  // An equal text changes nothing (the kind stays); a component without a text takes one.
  if (text ? (text_ && *text_ == text) : !text_)
    return;
  SetChanged();
  if (text)
    text_ = std::string(text);
  else
    text_.reset();
  settings_.kind = static_cast<std::int32_t>(LedKind::kText);
  Repaint();
}

// A null pointer tells LedText that no text is held; the text kind then shows nothing.
std::string CLED::DisplayText() const {
  const std::string* text = text_ ? &*text_ : nullptr;
  return LedText(static_cast<LedKind>(settings_.kind), settings_.intValue, settings_.floatValue,
                 static_cast<FloatFormat>(settings_.floatFormat), settings_.decimals, text);
}

// ---- Properties by id -----------------------------------------------------------------
void CLED::GetPropertyById(int id) {
  SetChanged();
  std::string answer;
  // The shared properties are tried first, and only an id they do not answer reaches the switch.
  // An id unknown to both returns without sending an answer.
  if (!SharedAnswer(id, &answer)) {
    const LedSettings& s = settings_;
    switch (id) {
      case kLedPropRightAligned: answer = FlagAnswer(s.rightAligned != 0); break;
      case kLedPropPositions: answer = IntegerAnswer(s.positions); break;
      case kLedPropInteger: answer = IntegerAnswer(s.intValue); break;
      // Formatted as the display shows it, so in fixed format the answer carries only the set
      // number of decimals, not the full stored double.
      case kLedPropFloat:
        answer = LedText(LedKind::kFloat, 0, s.floatValue, static_cast<FloatFormat>(s.floatFormat), s.decimals, nullptr);
        break;
      // No text and an empty text give the same answer.
      case kLedPropText: answer = text_ ? *text_ : std::string(); break;
      case kLedPropDistance: answer = IntegerAnswer(s.minDistance); break;
      case kLedPropLit: answer = ColorText(kLedLit); break;
      case kLedPropUnlit: answer = ColorText(kLedUnlit); break;
      case kLedPropFormat: answer = IntegerAnswer(s.floatFormat); break;
      case kLedPropDecimals: answer = IntegerAnswer(s.decimals); break;
      default: return;
    }
  }
  SendAnswer(answer);
}

void CLED::SetPropertyById(int id, int length, const char* text) {
  SetChanged();
  // A null text, or an id that no case handles, changes no setting here, yet RefreshAfterSet still
  // runs at the end.
  if (text && !SetSharedProperty(id, length, text)) {
    LedSettings& s = settings_;
    const int integer = ReadInteger(text);
    switch (id) {
      case kLedPropRightAligned:
        if (const FlagText flag = ReadFlag(text); flag != FlagText::kOther)
          s.rightAligned = flag == FlagText::kTrue ? 1 : 0;
        break;
      // Stored without a range check; ComputeLedLayout copes with a count below 1 by drawing no
      // digits.
      case kLedPropPositions: s.positions = integer; break;
      case kLedPropInteger:
        s.intValue = integer;
        s.kind = static_cast<std::int32_t>(LedKind::kInteger);
        break;
      case kLedPropFloat:
        s.floatValue = ReadSingle(text);
        s.kind = static_cast<std::int32_t>(LedKind::kFloat);
        break;
      // Unlike SetTextValue, this switches to the text kind even when the text is equal to the one
      // held.
      case kLedPropText:
        text_ = std::string(text);
        s.kind = static_cast<std::int32_t>(LedKind::kText);
        break;
      case kLedPropDistance: s.minDistance = std::max(integer, 0); break;
      case kLedPropLit: SetColorFromText(kLedLit, length, text); break;
      case kLedPropUnlit: SetColorFromText(kLedUnlit, length, text); break;
      // A number other than 0 or 1 is ignored and the format stays, whereas decimals are pulled
      // into range: 12 becomes 10.
      case kLedPropFormat:
        if (integer == 0 || integer == 1)
          s.floatFormat = static_cast<std::int16_t>(integer);
        break;
      case kLedPropDecimals: s.decimals = std::clamp(integer, 0, kMaxDecimals); break;
      default: break;
    }
  }
  RefreshAfterSet(false);
}

// ---- Window and drawing ---------------------------------------------------------------
void CLED::OnCreateWindow() {
  // The handle may be null or belong to a window already destroyed; in both cases null is passed
  // on as the parent.
  HWND container = GetContainerWindow();
  CreateChildWindow(kLedClass, container && IsWindow(container) ? container : nullptr);
}

void CLED::Draw(HDC dc, int width, int height) {
  // The loaded colour table can have fewer entries than LedColor, so each lookup checks the size.
  // With two entries, background and lit come from the table and unlit from the defaults.
  const std::vector<COLORREF> values = ColorValues();
  auto color = [&](int entry) { return entry < static_cast<int>(values.size()) ? values[entry] : kLedDefaultColors[entry]; };
  DrawLed(dc, width, height, DisplayText(), settings_.positions, settings_.minDistance, settings_.rightAligned != 0,
          {color(kLedBackground), color(kLedLit), color(kLedUnlit)});
}

LRESULT CALLBACK LedWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return PaintingWindowProc<CLED>(window, message, wParam, lParam,
                                  [](CLED& component, HDC dc, int width, int height) {
                                    component.Draw(dc, width, height);
                                  });
}

// ---- Property sheet -------------------------------------------------------------------
void CLED::InsertPropertySheets(PROPSHEETPAGE** pages, int* count) {
  ClearPageTitles();
  AddPage(pages, count, IDD_LED_GENERAL, IDS_LED_PAGE_GENERAL);
  AddColorPage(pages, count, IDS_LED_PAGE_COLORS);
}

void CLED::CopyProperties() {
  CopySavedFields(settings_, kSavedFields, true);
  textCopy_ = text_;
}

// Has to run before FreeCopiedProperties: that call empties textCopy_, and restoring afterwards
// would leave the component without a text.
void CLED::RestoreProperties() {
  CopySavedFields(settings_, kSavedFields, false);
  text_ = textCopy_;
  // What Apply did to the window goes back with the values: shown, edged and picked as the
  // restored settings say.
  ShowByVisibleFlag();
  RefreshAfterSet(false);
}

// Only the text snapshot is dropped. The Copy fields are part of the block and are stored with it
// by PackData.
void CLED::FreeCopiedProperties() { textCopy_.reset(); }

void CLED::OnInitDialog(HWND page) {
  const LedSettings& s = settings_;
  SetChecked(page, IDC_VISIBLE, s.visible);
  SetChecked(page, IDC_CLIENT_EDGE, s.exStyle & kClientEdge);
  SetChecked(page, IDC_STATIC_EDGE, s.exStyle & kStaticEdge);
  SetChecked(page, IDC_MODAL_FRAME, s.exStyle & kModalFrame);
  SetChecked(page, IDC_FRAME_PICK, s.framePick);
  SetControlText(page, IDC_LED_INT, IntegerAnswer(s.intValue));
  // The field gets the formatted number, so reading it back can lose digits: 1.234 in fixed format
  // with 2 decimals comes back as 1.23.
  SetControlText(page, IDC_LED_FLOAT,
                 LedText(LedKind::kFloat, 0, s.floatValue, static_cast<FloatFormat>(s.floatFormat), s.decimals, nullptr));
  SetControlText(page, IDC_LED_TEXT, text_ ? *text_ : std::string());
  SetControlText(page, IDC_LED_POSITIONS, IntegerAnswer(s.positions));
  SetControlText(page, IDC_LED_DISTANCE, IntegerAnswer(s.minDistance));
  SetControlText(page, IDC_LED_DECIMALS, IntegerAnswer(s.decimals));
  SetChecked(page, IDC_LED_RIGHT, s.rightAligned);
  const bool variable = s.floatFormat == static_cast<std::int16_t>(FloatFormat::kVariable);
  CheckRadioButton(page, IDC_LED_VARIABLE, IDC_LED_FIXED, variable ? IDC_LED_VARIABLE : IDC_LED_FIXED);
  // LedText looks at decimals only in fixed format, so the field is enabled only for that choice.
  EnableControl(page, IDC_LED_DECIMALS, !variable);
}

int CLED::ProcessWindowMessage(HWND page, UINT msg, WPARAM wParam, LPARAM) {
  if (msg != WM_COMMAND)
    return 0;
  const int control = LOWORD(wParam), code = HIWORD(wParam);
  switch (control) {
    case IDC_LED_INT:
    case IDC_LED_FLOAT:
    case IDC_LED_TEXT:
      // Typing raises these two codes at each keystroke; skipping them keeps half-typed values out
      // of the settings. The value is taken on the field's other notifications, such as a change
      // of focus.
      if (code == EN_CHANGE || code == EN_UPDATE)
        return 0;
      // These three fields act on the live settings at once, without waiting for Apply; the
      // snapshot is what can undo them.
      if (control == IDC_LED_INT) {
        settings_.intValue = ControlInteger(page, IDC_LED_INT);
        settings_.kind = static_cast<std::int32_t>(LedKind::kInteger);
      } else if (control == IDC_LED_FLOAT) {
        settings_.floatValue = ReadSingle(ControlText(page, IDC_LED_FLOAT, kFloatFieldLimit).c_str());
        settings_.kind = static_cast<std::int32_t>(LedKind::kFloat);
      } else {
        settings_.kind = static_cast<std::int32_t>(LedKind::kText);
        const std::string text = ControlText(page, IDC_LED_TEXT);
        if (!text_ || *text_ != text)
          text_ = text;
      }
      Repaint();
      break;
    case IDC_LED_VARIABLE:
    case IDC_LED_FIXED:
      EnableControl(page, IDC_LED_DECIMALS, !IsChecked(page, IDC_LED_VARIABLE));
      break;
    default:
      break;
  }
  return 0;
}

int CLED::OnApplyDialog(HWND page) {
  // A page without this control is not the General page; it has nothing to read here and is
  // accepted with 1.
  if (!GetDlgItem(page, IDC_VISIBLE))
    return 1;
  SetChanged();
  LedSettings& s = settings_;
  s.visible = IsChecked(page, IDC_VISIBLE);
  ShowByVisibleFlag();
  // Changes one style bit and leaves the other bits of exStyle as they are.
  auto setBit = [&](std::int32_t bit, bool on) { s.exStyle = on ? (s.exStyle | bit) : (s.exStyle & ~bit); };
  setBit(kClientEdge, IsChecked(page, IDC_CLIENT_EDGE));
  setBit(kStaticEdge, IsChecked(page, IDC_STATIC_EDGE));
  setBit(kModalFrame, IsChecked(page, IDC_MODAL_FRAME));
  s.framePick = IsChecked(page, IDC_FRAME_PICK);
  s.positions = ControlInteger(page, IDC_LED_POSITIONS);
  const int decimals = ControlInteger(page, IDC_LED_DECIMALS);
  s.decimals = std::clamp(decimals, 0, kMaxDecimals);
  // Writes a corrected number back, so that the page shows what was stored.
  if (s.decimals != decimals)
    SetControlText(page, IDC_LED_DECIMALS, IntegerAnswer(s.decimals));
  // Compares the clamped number, whichever format is chosen: 12 decimals have become 10, so 8
  // positions are refused with the hint and a return of 0. Equal numbers pass.
  if (s.positions < s.decimals) {
    tolq::ShowMessageBox(page, tolq::LoadText(IDS_LED_DECIMALS).c_str(), tolq::LoadText(IDS_CAPTION_HINT).c_str(),
                         MB_OK | MB_ICONWARNING);
    return 0;
  }
  s.floatFormat = static_cast<std::int16_t>(IsChecked(page, IDC_LED_VARIABLE) ? FloatFormat::kVariable : FloatFormat::kFixed);
  const int distance = ControlInteger(page, IDC_LED_DISTANCE);
  s.minDistance = std::max(distance, 0);
  if (s.minDistance != distance)
    SetControlText(page, IDC_LED_DISTANCE, IntegerAnswer(s.minDistance));
  s.rightAligned = IsChecked(page, IDC_LED_RIGHT);
  RefreshAfterSet(false);
  return 1;
}

// ---- State ----------------------------------------------------------------------------
HRESULT CLED::PackData() {
  // The slots are set in a copy, leaving the live block untouched. textSlot must agree with
  // whether a text record follows, because UnpackData relies on it to read the records.
  LedSettings stored = settings_;
  stored.textSlot = text_ ? 1 : 0;
  stored.textCopySlot = 0;
  stored.windowSlot = 0;
  WriteData(&stored, sizeof stored);
  WriteTextAndColorRecords(text_);
  return CElemObjectUIWindow::PackData();
}

HRESULT CLED::UnpackData() {
  const void* block = nullptr;
  int blockLength = 0;
  GetDataPtr(&block, &blockLength);
  // A block that does not pass this test is skipped without an error: the present settings stay
  // and the base class still unpacks.
  if (IsCurrentBlock(block, blockLength, sizeof(LedSettings))) {
    // Everything is read into locals and taken over only after the last check, so a return of
    // E_FAIL leaves settings, text and colours as they were.
    LedSettings read;
    std::memcpy(&read, block, sizeof read);
    if (read.decimals < 0 || read.decimals > kMaxDecimals)
      return E_FAIL;
    std::optional<std::string> text;
    std::optional<tolq::CColorTable> colors;
    if (!ReadTextAndColorRecords(read.textSlot != 0, &text, &colors))
      return E_FAIL;
    read.textSlot = text ? 1 : 0;
    read.textCopySlot = 0;
    read.windowSlot = 0;
    settings_ = read;
    text_ = std::move(text);
    // Without a colour record the present table stays in use.
    if (colors)
      Colors() = *colors;
  }
  return CElemObjectUIWindow::UnpackData();
}

}  // namespace tolq::pview
