/*
 * Holds two converter elements that sit between the one input and the output of their container.
 * The first turns a Bool, Integer, Float or String into another of these formats or into a pulse;
 * the second answers an input of the chosen format with a pulse. At run time OnInput does the
 * work, steered by the formats that the settings sheet stored earlier. After the sheet is
 * confirmed, Generate renews the pins, wires them to the element and redraws the face. Both share
 * the drawing of the two-coloured face.
 */
#include "Converters.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "framework/Module.h"
#include "base/NumberText.h"
#include "engine/include/TolqMessages.h"

namespace tolq::gen {

namespace {

using tolq::LoadText;

const OBJ_PROC kConvertInputs[] = {ToObjProc(&CGeneratorConvert::OnInput)};
const OBJ_PROC kConvToImpulsInputs[] = {ToObjProc(&CGeneratorConvToImpuls::OnInput)};

// Used for sending only; Generate names the element's output as pin 1 when it wires it.
constexpr int kOutput = 2;  // framework output of both converters

// Relies on the basic formats having consecutive numbers from Bool to String.
bool IsBasicFormat(int format) { return format >= FORMAT_BOOL && format <= FORMAT_STRING; }

// The text of a String value: empty for a null pointer. The length field is not used.
std::string_view TextOf(const void* data) {
  StringValue value{};
  std::memcpy(&value, data, sizeof value);
  return value.text ? std::string_view(value.text) : std::string_view();
}

// Accepts exactly four letters in either case: "True" and "TRUE" match, while "true " with a
// trailing blank does not. The cast to unsigned char is needed because tolower is undefined for
// negative character values.
bool WordTrue(std::string_view text) {
  static constexpr char kTrue[] = "true";
  if (text.size() != 4)
    return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != kTrue[i])
      return false;
  return true;
}

// Float to Integer truncated towards 0; not-a-number gives 0 and values beyond the range
// stop at its ends.
int32_t Truncated(double x) {
  // Has to come first: not-a-number fails both comparisons below and would reach the cast, which
  // is undefined for it. The limits guard the same cast, so 3e9 gives 2147483647, while -2.7
  // passes through and gives -2.
  if (std::isnan(x))
    return 0;
  if (x >= 2147483647.0)
    return std::numeric_limits<int32_t>::max();
  if (x <= -2147483648.0)
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(x);
}

}  // namespace

// CGeneratorConvert
// ---------------------------------------------------------------------------------------
CGeneratorConvert::CGeneratorConvert() {
  UESet(kConvertInputs, 1);
  InitVersion(record_.version, kGenVersion);
}

HRESULT CGeneratorConvert::PackData() {
  WriteData(&record_, sizeof record_);
  WriteData(&inputFormat_, 4);
  WriteData(&outputFormat_, 4);
  return CGenerator::PackData();
}

HRESULT CGeneratorConvert::UnpackData() {
  const Record first = NextRecord(*this);
  char version[16] = {};
  // A record that is too short or whose version is not accepted leaves the constructor's settings
  // in place. The two format words are read in either case, so the sequence of records stays in
  // step with PackData.
  if (first.length >= static_cast<int>(sizeof record_) &&
      ReadVersionRecord(first.data, first.length, kGenVersion, version))
    std::memcpy(&record_, first.data, sizeof record_);
  for (int32_t* format : {&inputFormat_, &outputFormat_}) {
    const Record r = NextRecord(*this);
    if (r.HasWord())
      *format = r.Word();
  }
  return CGenerator::UnpackData();
}

void CGeneratorConvert::OnInput(void* data) {
  if (!data)
    return;
  const int from = inputFormat_, to = outputFormat_;
  if (!IsBasicFormat(from) || !(IsBasicFormat(to) || to == FORMAT_IMPULS))
    return;  // not set up
  // The value itself is not looked at, so a Bool FALSE or an empty String also gives a pulse. A
  // null pointer has already returned above and gives none.
  if (to == FORMAT_IMPULS) {
    SendPulse(*this, kOutput);
    return;
  }
  // Equal formats pass through unchanged. String is left out because its text is measured and
  // copied further down.
  if (from == to && to != FORMAT_STRING) {
    SendValue(*this, kOutput, data);
    return;
  }
  // Read the input.
  int32_t word = 0;
  double number = 0;
  std::string_view text;
  if (from == FORMAT_FLOAT)
    std::memcpy(&number, data, sizeof number);
  else if (from == FORMAT_STRING)
    text = TextOf(data);
  else
    word = FirstWord(data);

  // Equal formats other than String have left by now, so the last else of each case stands for the
  // one input format that remains. Results go into members, except for the String copy, which
  // lives only until SendValue returns.
  switch (to) {
    case FORMAT_BOOL:
      // Both comparisons are false for not-a-number, so it becomes FALSE just as 0 does; a plain
      // test against 0 would make it TRUE.
      if (from == FORMAT_FLOAT)
        word_ = (number < 0 || number > 0) ? 1 : 0;
      else if (from == FORMAT_INTEGER)
        word_ = word != 0 ? 1 : 0;
      else
        word_ = record_.mode == kTrueWhenNotEmpty ? !text.empty() : WordTrue(text);
      SendValue(*this, kOutput, &word_);
      return;
    case FORMAT_FLOAT:
      // Only the word 1 counts as TRUE for a Bool input, here and in the Integer and String cases.
      if (from == FORMAT_BOOL)
        number_ = word == 1 ? 1.0 : 0.0;
      else if (from == FORMAT_INTEGER)
        number_ = word;
      else
        tolq::ParseNumber(text, &number_);
      SendValue(*this, kOutput, &number_);
      return;
    case FORMAT_INTEGER:
      // For text, strtol skips leading blanks and stops at the first character that does not fit:
      // "12abc" gives 12 and "abc" gives 0. The view is copied into a string because strtol needs
      // a terminating zero.
      if (from == FORMAT_BOOL)
        word_ = word == 1 ? 1 : 0;
      else if (from == FORMAT_FLOAT)
        word_ = Truncated(number);
      else
        word_ = static_cast<int32_t>(std::strtol(std::string(text).c_str(), nullptr, 10));
      SendValue(*this, kOutput, &word_);
      return;
    case FORMAT_STRING: {
      if (from == FORMAT_STRING) {
        // The text ends at its first zero character, and the length sent is counted anew from
        // there instead of taken from the input.
        std::vector<char> copy(text.begin(), text.end());
        copy.push_back('\0');
        StringValue value{static_cast<int32_t>(text.size()), copy.data()};
        SendValue(*this, kOutput, &value);
        return;
      }
      std::string made;
      if (from == FORMAT_BOOL)
        made = word == 1 ? "TRUE" : "FALSE";
      else if (from == FORMAT_FLOAT)
        made = tolq::FormatFixed(number, 6);
      else
        made = tolq::FormatInteger(word);
      // Limits the copy below to kMaxNumberText characters. Clearing the buffer first removes what
      // a longer earlier text left behind: after "12345", the text "7" is not followed by old
      // digits.
      made.resize(std::min<std::size_t>(made.size(), kMaxNumberText));
      std::memset(numberText_, 0, sizeof numberText_);
      std::memcpy(numberText_, made.data(), made.size());
      text_ = StringValue{static_cast<int32_t>(made.size()), numberText_};
      SendValue(*this, kOutput, &text_);
      return;
    }
    default:
      return;
  }
}

void CGeneratorConvert::OnGUIMessage(GUIMESSAGE* msg) {
  CGenerator::OnGUIMessage(msg);
  OfferMenu(msg, kMenu);
  if (IsCommand(msg, ID_GEN_PROPERTIES))
    ShowProperties();
}

void CGeneratorConvert::ShowProperties() {
  static const SheetPage kPages[] = {{IDD_GEN_CONVERT, nullptr}};
  if (ShowSheet(LoadText(IDS_GEN_CONVERT_CAPTION).c_str(), kPages, 1)) {
    UpdateHostWindow();
    Generate();
  }
}

void CGeneratorConvert::OnPageInit(HWND page, int) {
  FillFormats(GetDlgItem(page, IDC_GEN_CONV_INPUT), BoundaryInputFormat(1), true, IsBasicFormat);
  FillFormats(GetDlgItem(page, IDC_GEN_CONV_OUTPUT), BoundaryOutputFormat(1), true,
              [](int format) { return IsBasicFormat(format) || format == FORMAT_IMPULS; });
  // Comes after both lists are filled, because it reads their selections.
  ShowModeChoice(page);
}

// The mode matters only from String to Bool, so its controls are enabled for that pair alone. It
// runs again on each change of either list, and the radio buttons then show the stored mode.
void CGeneratorConvert::ShowModeChoice(HWND page) {
  const bool stringToBool = SelectedFormat(GetDlgItem(page, IDC_GEN_CONV_INPUT)) == FORMAT_STRING &&
                            SelectedFormat(GetDlgItem(page, IDC_GEN_CONV_OUTPUT)) == FORMAT_BOOL;
  for (int control : {IDC_GEN_CONV_GROUP, IDC_GEN_CONV_MODE_WORD, IDC_GEN_CONV_MODE_TEXT})
    EnableWindow(GetDlgItem(page, control), stringToBool);
  if (stringToBool)
    CheckRadioButton(page, IDC_GEN_CONV_MODE_WORD, IDC_GEN_CONV_MODE_TEXT,
                     record_.mode == kTrueWhenNotEmpty ? IDC_GEN_CONV_MODE_TEXT : IDC_GEN_CONV_MODE_WORD);
}

void CGeneratorConvert::OnPageCommand(HWND page, int, int control, int code) {
  if ((control == IDC_GEN_CONV_INPUT || control == IDC_GEN_CONV_OUTPUT) && code == CBN_SELCHANGE)
    ShowModeChoice(page);
  else if ((control == IDC_GEN_CONV_MODE_WORD || control == IDC_GEN_CONV_MODE_TEXT) && code == BN_CLICKED)
    record_.mode = IsDlgButtonChecked(page, IDC_GEN_CONV_MODE_TEXT) == BST_CHECKED ? kTrueWhenNotEmpty
                                                                                    : kTrueWhenWordTrue;
}

void CGeneratorConvert::OnPageApply(HWND page, int) {
  const int input = SelectedFormat(GetDlgItem(page, IDC_GEN_CONV_INPUT));
  const int output = SelectedFormat(GetDlgItem(page, IDC_GEN_CONV_OUTPUT));
  // Formats change only as a pair; if one list has no selection, both keep their earlier values.
  if (input != -1 && output != -1)
    SetFormats(input, output);
}

int CGeneratorConvert::Generate() {
  if (!BeginOnContainer())
    return 0;
  DeleteInputPin(1);
  DeleteOutputPin(1);
  SetPinLayout(1, 0, 1, 0);
  int pin = 0;
  // The imported number replaces the stored one before the pin is added, so the pin, the face and
  // later OnInput calls use the same format number.
  inputFormat_ = Import(inputFormat_);
  AddInputPin(inputFormat_, PINSIDE_LEFT, &pin, LoadText(IDS_GEN_CONVERT_INPUT).c_str());
  outputFormat_ = Import(outputFormat_);
  AddOutputPin(outputFormat_, PINSIDE_RIGHT, &pin, LoadText(IDS_GEN_CONVERT_OUTPUT).c_str());
  const int self = GetElementId();
  Connect(0, 1, self, 1);
  Connect(self, 1, 0, 1);
  DrawFace();
  Commit();
  return 1;
}

void CGeneratorConvert::DrawFace() {
  const COLORREF output = FormatColour(outputFormat_);
  const COLORREF input = FormatColour(inputFormat_);
  const COLORREF inputPen = WireColour(inputFormat_);
  HandOverFace(kFaceSide, kFaceSide, [&](FaceCanvas& face) { DrawConverterFace(face, output, input, inputPen); });
}

// The two triangles share the diagonal from (2, 8) to (8, 2), with the output at the lower right
// and the input at the upper left. The input is drawn second, so its pen colours the shared edge.
void DrawConverterFace(FaceCanvas& face, COLORREF output, COLORREF input, COLORREF inputPen) {
  face.Bevel();
  face.Polygon(output, kFaceInk, {{2, 8}, {8, 8}, {8, 2}});
  face.Polygon(input, inputPen, {{2, 8}, {8, 2}, {2, 2}});
  face.Plus(4, 2, 5, 2);
}

// CGeneratorConvToImpuls
// ---------------------------------------------------------------------------------------
CGeneratorConvToImpuls::CGeneratorConvToImpuls() {
  UESet(kConvToImpulsInputs, 1);
  InitVersion(version_, kGenVersion);
}

HRESULT CGeneratorConvToImpuls::PackData() {
  // The input format is not written here; OnPageInit takes the selection from the container's
  // input pin.
  WriteData(version_, sizeof version_);
  return CGenerator::PackData();
}

HRESULT CGeneratorConvToImpuls::UnpackData() {
  ReadVersionRecord(*this, kGenVersion, version_);
  return CGenerator::UnpackData();
}

// Any arrival counts, even one with a null pointer, unlike the pulse case of the other converter.
void CGeneratorConvToImpuls::OnInput(void*) { SendPulse(*this, kOutput); }

void CGeneratorConvToImpuls::OnGUIMessage(GUIMESSAGE* msg) {
  CGenerator::OnGUIMessage(msg);
  OfferMenu(msg, kMenu, SHELL_VIEW);
  if (IsCommand(msg, ID_GEN_PROPERTIES))
    ShowProperties();
}

void CGeneratorConvToImpuls::ShowProperties() {
  static const SheetPage kPages[] = {{IDD_GEN_CONV_TO_IMPULS, nullptr}};
  if (ShowSheet(LoadText(IDS_GEN_CTI_CAPTION).c_str(), kPages, 1)) {
    UpdateHostWindow();
    Generate();
  }
}

void CGeneratorConvToImpuls::OnPageInit(HWND page, int) {
  NewFormatCreator(page);
  FillFormats(GetDlgItem(page, IDC_GEN_CTI_FORMAT), BoundaryInputFormat(1), true, [](int) { return true; });
}

void CGeneratorConvToImpuls::OnNewFormat(HWND page, int, int format) {
  FillFormats(GetDlgItem(page, IDC_GEN_CTI_FORMAT), format, true, [](int) { return true; });
}

void CGeneratorConvToImpuls::OnPageCommand(HWND page, int, int control, int code) {
  if (control == IDC_GEN_CTI_CREATE && code == BN_CLICKED)
    OpenFormatCreator(page);
}

void CGeneratorConvToImpuls::OnPageApply(HWND page, int) {
  const int format = SelectedFormat(GetDlgItem(page, IDC_GEN_CTI_FORMAT));
  // With nothing selected the earlier format stays and is used by the next Generate.
  if (format != -1)
    inputFormat_ = format;
}

int CGeneratorConvToImpuls::Generate() {
  if (!BeginOnContainer())
    return 0;
  // Because the output pin is kept, only the input wire is made anew below, whereas the other
  // converter renews both.
  DeleteInputPin(1);  // the pulse output stays
  SetPinLayout(1, 0, 0, 0);
  inputFormat_ = Import(inputFormat_);
  int pin = 0;
  AddInputPin(inputFormat_, PINSIDE_LEFT, &pin, LoadText(IDS_GEN_CONVERT_INPUT).c_str());
  const int self = GetElementId();
  Connect(0, 1, self, 1);
  // Passes the format to the element after the import, so it receives the same number as the input
  // pin.
  SetElementData(GetGenerationHandle(), self, &inputFormat_);
  DrawFace();
  Commit();
  return 1;
}

void CGeneratorConvToImpuls::DrawFace() {
  const COLORREF input = FormatColour(inputFormat_);
  const COLORREF inputPen = WireColour(inputFormat_);
  HandOverFace(kFaceSide, kFaceSide, [&](FaceCanvas& face) { DrawConverterFace(face, kFaceInk, input, inputPen); });
}

}  // namespace tolq::gen
