#include "Case.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Module.h"
#include "NumberText.h"
#include "TolqMessages.h"

namespace tolq::gen {

namespace {

using tolq::LoadText;

const OBJ_PROC kCaseInputs[] = {ToObjProc(&CGeneratorCase::OnSelector)};

constexpr char kCaseFile[] = "caseInternal.gec";
constexpr char kConstantFile[] = "constant.gec";
constexpr int kFirstUserFormat = 256;
constexpr int kCaseView = 1;
constexpr int kFaceFontHeight = -7;
constexpr COLORREF kConstantInk = RGB(0, 0, 255);

// Own pins of the case element and of the constant element.
enum : int { kCaseSelectorIn = 1, kCaseValueIn = 2, kCaseDefaultOut = CCaseInternal::kDefaultOutput };
enum : int { kConstantTriggerIn = 1, kConstantOut = 1 };

CaseEntry EntryOf(const CaseChoice& choice, int output) {
  CaseEntry entry{};
  const std::size_t n = std::min(choice.text.size(), sizeof entry.text - 1);
  std::memcpy(entry.text, choice.text.data(), n);
  entry.value = choice.value;
  entry.output = output;
  return entry;
}

std::string Numbered(int number, const std::string& name) {
  char text[300] = {};
  std::snprintf(text, sizeof text, LoadText(IDS_GEN_NUMBERED_PIN).c_str(), number, name.c_str());
  return text;
}

// An array record of `count` entries of T when the record holds them all; every entry's
// text is ended inside it. False (and `out` untouched) otherwise.
template <class T>
bool ReadArray(const Record& record, int count, std::vector<T>* out) {
  if (count < 0 || (count > 0 && !record.data) || record.length < 0 ||
      static_cast<std::size_t>(count) > static_cast<std::size_t>(record.length) / sizeof(T))
    return false;
  std::vector<T> items(static_cast<std::size_t>(count));
  if (count > 0)
    std::memcpy(items.data(), record.data, items.size() * sizeof(T));
  *out = std::move(items);
  return true;
}

void EndTexts(std::vector<CaseEntry>& entries) {
  for (CaseEntry& e : entries)
    e.text[sizeof e.text - 1] = '\0';
}

struct FaceLabel {
  int x, y;
  std::string text;
};

// The label of a group of pins: its top from the vertical fractions of the group's first
// and last pin.
int LabelTop(double first, double last, int height, int lift) {
  const double y1 = first * height, y2 = last * height;
  return static_cast<int>(y1 + (y2 - y1) * 0.5) - lift;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// CGeneratorCase
// ---------------------------------------------------------------------------------------
CGeneratorCase::CGeneratorCase() {
  UESet(kCaseInputs, 1);
  InitVersion(version_, kGenVersion);
}

bool CGeneratorCase::Set(const std::vector<CaseChoice>& cases, const std::vector<int>& formats) {
  if (cases.size() > static_cast<std::size_t>(kMaxCases))
    return false;
  cases_.clear();
  for (std::size_t i = 0; i < cases.size(); ++i)
    cases_.push_back(EntryOf(cases[i], static_cast<int>(i) + 1));
  formats_.assign(formats.begin(), formats.end());
  return true;
}

HRESULT CGeneratorCase::PackData() {
  const int32_t caseCount = static_cast<int32_t>(cases_.size());
  const int32_t formatCount = static_cast<int32_t>(formats_.size());
  WriteVersionAndWords(*this, version_, &reserved_, &caseCount, &formatCount);
  WriteData(formats_.data(), 4 * formatCount);
  WriteData(cases_.data(), static_cast<int>(sizeof(CaseEntry)) * caseCount);
  return CGenerator::PackData();
}

// The counts are taken only with the array records that hold them; a case count above the
// limit, or records shorter than the counts, leave the lists empty.
HRESULT CGeneratorCase::UnpackData() {
  int32_t caseCount = 0, formatCount = 0;
  ReadVersionAndWords(*this, version_, kGenVersion, &reserved_, &caseCount, &formatCount);
  const Record formats = NextRecord(*this);
  const Record cases = NextRecord(*this);
  std::vector<int32_t> readFormats;
  std::vector<CaseEntry> readCases;
  if (caseCount <= kMaxCases && ReadArray(formats, formatCount, &readFormats) &&
      ReadArray(cases, caseCount, &readCases)) {
    EndTexts(readCases);
    formats_ = std::move(readFormats);
    cases_ = std::move(readCases);
  }
  return CGenerator::UnpackData();
}

void CGeneratorCase::OnGUIMessage(GUIMESSAGE* msg) {
  CGenerator::OnGUIMessage(msg);
  OfferMenu(msg, kMenu, kCaseView);
}

int CGeneratorCase::Generate() {
  if (!BeginOnContainer())
    return 0;
  caseElements_.assign(formats_.size(), -1);
  for (int& element : caseElements_) {
    int second = 0;
    LoadElement(kCaseFile, &element, &second);
  }
  BuildPins();
  ConnectPins();
  DrawFace();
  table_.count = static_cast<int32_t>(cases_.size());
  table_.unused[0] = static_cast<int32_t>(formats_.size());
  table_.unused[1] = 0;
  table_.entries = cases_.data();
  for (const int element : caseElements_)
    SetElementData(GetGenerationHandle(), element, &table_);
  Commit();
  return 1;
}

void CGeneratorCase::BuildPins() {
  const int caseCount = static_cast<int>(cases_.size());
  const int formatCount = static_cast<int>(formats_.size());
  DeleteInputsAbove(1);  // the selector stays with its wiring
  DeleteOutputsAbove(0);
  const int places = caseCount + (caseCount + 1) * formatCount;
  SetPinLayout(places, 0, places, 1);
  const std::string input = LoadText(IDS_GEN_CASE_INPUT);
  int pin = 0;
  for (int j = 0; j < formatCount; ++j) {
    if (formats_[j] >= kFirstUserFormat)
      formats_[j] = Import(formats_[j]);
    AddInputPin(formats_[j], PINSIDE_LEFT, &pin, Numbered(j + 1, input).c_str());
  }
  const std::string fallback = LoadText(IDS_GEN_CASE_DEFAULT);
  for (int g = 0; g <= caseCount; ++g) {
    const char* name = g < caseCount ? cases_[g].text : fallback.c_str();
    for (int j = 0; j < formatCount; ++j)
      AddOutputPin(formats_[j], PINSIDE_RIGHT, &pin, name);
    AddPinGap(PINSIDE_RIGHT);
  }
  AddOutputPin(FORMAT_INTEGER, PINSIDE_BOTTOM, &pin, LoadText(IDS_GEN_CASE_SELECTOR).c_str());
}

void CGeneratorCase::ConnectPins() {
  const int caseCount = static_cast<int>(cases_.size());
  const int formatCount = static_cast<int>(formats_.size());
  for (int j = 0; j < formatCount; ++j)
    Connect(0, j + 2, caseElements_[j], kCaseValueIn);
  for (int j = 0; j < formatCount; ++j)
    for (int g = 0; g < caseCount; ++g)
      Connect(caseElements_[j], g + 1, 0, g * formatCount + j + 1);
  for (int j = 0; j < formatCount; ++j)
    Connect(caseElements_[j], kCaseDefaultOut, 0, caseCount * formatCount + j + 1);
  for (int j = 0; j < formatCount; ++j)
    Connect(0, 1, caseElements_[j], kCaseSelectorIn);
  Connect(0, 1, 0, (caseCount + 1) * formatCount + 1);
}

void CGeneratorCase::DrawFace() {
  const int caseCount = static_cast<int>(cases_.size());
  const int formatCount = static_cast<int>(formats_.size());
  const int height = ((caseCount + 1) * formatCount + 1) * 10;
  std::vector<FaceLabel> labels;
  for (int g = 0; g <= caseCount; ++g) {
    PinPosition first{}, last{};
    GetOutputPinPosition(g * formatCount + 1, &first);
    GetOutputPinPosition((g + 1) * formatCount, &last);
    const int top = LabelTop(first.y, last.y, height, 5);
    if (g < caseCount) {
      const std::string text = tolq::FormatInteger(cases_[g].value);
      labels.push_back({19 - 2 * static_cast<int>(text.size()), top, text});
    } else {
      const std::string text = LoadText(IDS_GEN_CASE_DEFAULT);
      labels.push_back({11 - static_cast<int>(text.size()) / 2, top, text});
    }
  }
  HandOverFace(kFaceWidth, height, [&](FaceCanvas& face) {
    face.Bevel();
    face.Plus(33, 3, 32, 35);
    for (const FaceLabel& label : labels)
      face.Text(label.x, label.y, label.text.c_str(), kFaceFontHeight);
  });
}

// ---------------------------------------------------------------------------------------
// CGeneratorCaseControl
// ---------------------------------------------------------------------------------------
CGeneratorCaseControl::CGeneratorCaseControl() {
  UESet(nullptr, 0);
  InitVersion(version_, kGenVersion);
}

void CGeneratorCaseControl::Set(const std::vector<CaseChoice>& constants, const std::vector<int>& formats) {
  constants_.clear();
  for (const CaseChoice& c : constants)
    constants_.push_back(EntryOf(c, 0));
  formats_.assign(formats.begin(), formats.end());
}

HRESULT CGeneratorCaseControl::PackData() {
  const int32_t formatCount = static_cast<int32_t>(formats_.size());
  const int32_t constantCount = static_cast<int32_t>(constants_.size());
  WriteVersionAndWords(*this, version_, &formatCount, &constantCount);
  for (const int32_t& format : formats_)
    WriteData(&format, 4);
  for (const CaseEntry& constant : constants_)
    WriteData(&constant, sizeof constant);
  return CGenerator::PackData();
}

// One record per format and per constant: the lists grow only with records that are
// present and whole, and are taken only when they reach the counts.
HRESULT CGeneratorCaseControl::UnpackData() {
  ReadVersionRecord(*this, kGenVersion, version_);
  const Record formatCount = NextRecord(*this);
  if (formatCount.HasWord()) {
    const Record constantCount = NextRecord(*this);
    const int32_t formatsWanted = formatCount.Word();
    const int32_t constantsWanted = constantCount.HasWord() ? constantCount.Word() : 0;
    std::vector<int32_t> formats;
    std::vector<CaseEntry> constants;
    bool whole = formatsWanted >= 0 && constantsWanted >= 0;
    for (int32_t i = 0; whole && i < formatsWanted; ++i) {
      const Record r = NextRecord(*this);
      std::vector<int32_t> one;
      whole = ReadArray(r, 1, &one);
      if (whole)
        formats.push_back(one[0]);
    }
    for (int32_t i = 0; whole && i < constantsWanted; ++i) {
      const Record r = NextRecord(*this);
      std::vector<CaseEntry> one;
      whole = ReadArray(r, 1, &one);
      if (whole)
        constants.push_back(one[0]);
    }
    if (whole) {
      EndTexts(constants);
      formats_ = std::move(formats);
      constants_ = std::move(constants);
    }
  }
  return CGenerator::UnpackData();
}

void CGeneratorCaseControl::OnGUIMessage(GUIMESSAGE* msg) {
  CGenerator::OnGUIMessage(msg);
  OfferMenu(msg, kMenu);
}

int CGeneratorCaseControl::Generate() {
  if (!BeginOnContainer())
    return 0;
  constantElements_.assign(constants_.size(), -1);
  for (int& element : constantElements_) {
    int second = 0;
    LoadElement(kConstantFile, &element, &second);
  }
  BuildPins();
  ConnectPins();
  DrawFace();
  for (std::size_t k = 0; k < constants_.size(); ++k)
    SetElementData(GetGenerationHandle(), constantElements_[k], &constants_[k].value);
  Commit();
  return 1;
}

void CGeneratorCaseControl::BuildPins() {
  const int constantCount = static_cast<int>(constants_.size());
  const int formatCount = static_cast<int>(formats_.size());
  DeleteInputsAbove(0);
  DeleteOutputsAbove(0);
  const int places = (formatCount + 1) * constantCount - 1;
  SetPinLayout(places, 1, places, 0);
  int pin = 0;
  AddOutputPin(FORMAT_INTEGER, PINSIDE_TOP, &pin, LoadText(IDS_GEN_CTRL_CONSTANT).c_str());
  const std::string output = LoadText(IDS_GEN_CTRL_OUTPUT);
  for (int j = 0; j < formatCount; ++j) {
    if (formats_[j] >= kFirstUserFormat)
      formats_[j] = Import(formats_[j]);
    AddOutputPin(formats_[j], PINSIDE_RIGHT, &pin, Numbered(j + 1, output).c_str());
  }
  for (int k = 0; k < constantCount; ++k) {
    for (int j = 0; j < formatCount; ++j)
      AddInputPin(formats_[j], PINSIDE_LEFT, &pin, constants_[k].text);
    AddPinGap(PINSIDE_LEFT);
  }
}

void CGeneratorCaseControl::ConnectPins() {
  const int constantCount = static_cast<int>(constants_.size());
  const int formatCount = static_cast<int>(formats_.size());
  for (int k = 0; k < constantCount; ++k)
    for (int j = 0; j < formatCount; ++j)
      Connect(0, k * formatCount + j + 1, constantElements_[k], kConstantTriggerIn);
  for (int k = 0; k < constantCount; ++k)
    Connect(constantElements_[k], kConstantOut, 0, 1);
  for (int k = 0; k < constantCount; ++k)
    for (int j = 0; j < formatCount; ++j)
      Connect(0, k * formatCount + j + 1, 0, j + 2);
}

void CGeneratorCaseControl::DrawFace() {
  const int constantCount = static_cast<int>(constants_.size());
  const int formatCount = static_cast<int>(formats_.size());
  const int height = (constantCount * formatCount + 1) * 10;
  std::vector<FaceLabel> labels;
  for (int k = 0; k < constantCount; ++k) {
    PinPosition first{}, last{};
    GetInputPinPosition(k * formatCount + 1, &first);
    GetInputPinPosition((k + 1) * formatCount, &last);
    const std::string text = tolq::FormatInteger(constants_[k].value);
    labels.push_back({19 - 2 * static_cast<int>(text.size()), LabelTop(first.y, last.y, height, 4), text});
  }
  HandOverFace(kFaceWidth, height, [&](FaceCanvas& face) {
    face.Bevel();
    face.Plus(34, 3, 33, 36);
    for (const FaceLabel& label : labels)
      face.Text(label.x, label.y, label.text.c_str(), kFaceFontHeight, kConstantInk);
  });
}

}  // namespace tolq::gen
