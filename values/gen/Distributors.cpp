/*
 * Builds a container in which one input is wired to n outputs of the same format, and supplies a
 * reduced variant with a single output. The property page fills settings_ and direction_ through
 * ApplyPage and Set; once the sheet is confirmed, Generate makes the pins and wires from them,
 * stores the settings with the element and draws the face. Direction travels separately, as a
 * named text property in PackData and UnpackData. The simple class puts a version record of its
 * own ahead of the base class's records.
 */
#include "Distributors.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "framework/Module.h"
#include "base/NumberText.h"
#include "engine/include/TolqMessages.h"

namespace tolq::gen {

namespace {

using tolq::LoadText;

const OBJ_PROC kDistributorInputs[] = {ToObjProc(&CGeneratorDistributor::OnInput)};
constexpr int kOutput = 2;
constexpr int32_t kBooleanType = 11;
// Property entries read from a stored table: the one this class writes. A table that names
// more would have the reader take records that are not its own.
constexpr int kMaxStoredEntries = 1;

std::string TextOfRecord(const Record& r) {
  if (!r.data || r.length <= 0)
    return {};
  const char* text = static_cast<const char*>(r.data);
  // strnlen stops at the record's end, so a text stored without a terminator is not read past its
  // length.
  return std::string(text, strnlen(text, static_cast<std::size_t>(r.length)));
}

}  // namespace

CGeneratorDistributor::CGeneratorDistributor() {
  UESet(kDistributorInputs, 1);
  InitVersion(version_, kVersion);
}

void CGeneratorDistributor::Set(int format, int count, bool bottomToTop) {
  settings_.format = format;
  // A count of 0 or less becomes 1, so there is at least one output.
  settings_.count = std::clamp(count, 1, kMaxOutputs);
  direction_ = bottomToTop ? "1" : "0";
}

HRESULT CGeneratorDistributor::PackData() {
  WriteData(version_, sizeof version_);
  const std::string name = kDirectionProperty;
  // The second entry stays all zero and ends the table. Lengths in the table leave out the
  // terminator, while the records below include it: the direction "1" has length 1 and a record of
  // 2 bytes.
  PropertyEntry table[2] = {};
  table[0].nameLength = static_cast<int32_t>(name.size());
  table[0].type = kBooleanType;
  table[0].valueLength = static_cast<int32_t>(direction_.size());
  table[0].flag = 1;
  WriteData(table, sizeof table);
  WriteData(name.c_str(), static_cast<int>(name.size()) + 1);
  WriteData(direction_.c_str(), static_cast<int>(direction_.size()) + 1);
  return CGenerator::PackData();
}

// A table record shorter than one entry and its terminator holds no entry; every entry
// must be followed by its name and value records.
HRESULT CGeneratorDistributor::UnpackData() {
  char version[16] = {};
  const Record first = NextRecord(*this);
  if (ReadVersionRecord(first.data, first.length, kVersion, version)) {
    std::memcpy(version_, version, sizeof version);
    const Record table = NextRecord(*this);
    if (table.data && table.length >= static_cast<int>(2 * sizeof(PropertyEntry))) {
      // The terminator is taken off: a table of two entries holds 2 - 1 = 1 property.
      const int entries = std::min(table.length / static_cast<int>(sizeof(PropertyEntry)) - 1, kMaxStoredEntries);
      for (int i = 0; i < entries; ++i) {
        const Record name = NextRecord(*this);
        const Record value = NextRecord(*this);
        if (!name.data || !value.data)
          break;
        if (TextOfRecord(name) == kDirectionProperty)
          direction_ = TextOfRecord(value);
      }
    }
  }
  return CGenerator::UnpackData();
}

void CGeneratorDistributor::OnInput(void* data) { SendValue(*this, kOutput, data); }

void CGeneratorDistributor::OnGUIMessage(GUIMESSAGE* msg) {
  CGenerator::OnGUIMessage(msg);
  OfferMenu(msg, kMenu, SHELL_VIEW);
  if (IsCommand(msg, ID_GEN_PROPERTIES))
    ShowProperties();
}

void CGeneratorDistributor::ShowProperties() {
  const SheetPage pages[] = {{Dialog(), nullptr}};
  // Without a selected format the page leaves Confirmed() false, and the container stays as it
  // was.
  if (ShowSheet(LoadText(CaptionId()).c_str(), pages, 1) && Confirmed() && settings_.format != -1) {
    UpdateHostWindow();
    Generate();
  }
}

void CGeneratorDistributor::OnPageInit(HWND page, int) {
  NewFormatCreator(page);
  CheckDlgButton(page, IDC_GEN_DIST_UPWARDS, BottomToTop() ? BST_CHECKED : BST_UNCHECKED);
  FillFormatList(page, BoundaryInputFormat(1));
}

void CGeneratorDistributor::OnNewFormat(HWND page, int, int format) { FillFormatList(page, format); }

// The output count comes from a transaction that is cancelled, never committed.
void CGeneratorDistributor::FillFormatList(HWND page, int format) {
  FillFormats(GetDlgItem(page, FormatControl()), format, false, [](int) { return true; });
  int count = 0;
  const int container = GetContainerId();
  // Without a container no transaction is opened and the page shows 0, which Set turns into 1 if
  // it is applied unchanged.
  if (container != -1) {
    BeginGeneration(InstanceId(), container);
    CountOutputPins(&count);
    CancelGeneration();
  }
  SetDlgItemTextA(page, IDC_GEN_DIST_COUNT, tolq::FormatInteger(count).c_str());
}

void CGeneratorDistributor::OnPageCommand(HWND page, int, int control, int code) {
  if (control == CreateControl() && code == BN_CLICKED)
    OpenFormatCreator(page);
}

void CGeneratorDistributor::OnPageApply(HWND page, int) { ApplyPage(page); }

void CGeneratorDistributor::ApplyPage(HWND page) {
  const int format = SelectedFormat(GetDlgItem(page, FormatControl()));
  SetConfirmed(format != -1);
  // Room for nine digits, so the number atoi sees always fits an int; empty text counts as 0 and
  // ends up as 1 in Set.
  char count[10] = {};
  GetDlgItemTextA(page, IDC_GEN_DIST_COUNT, count, sizeof count);
  Set(format != -1 ? format : settings_.format, std::atoi(count),
      IsDlgButtonChecked(page, IDC_GEN_DIST_UPWARDS) == BST_CHECKED);
}

int CGeneratorDistributor::Generate() {
  if (!BeginOnContainer())
    return 0;
  const int n = settings_.count = std::clamp(settings_.count, 1, kMaxOutputs);
  DeleteInputsAbove(0);
  DeleteOutputsAbove(0);
  SetPinLayout(1, 0, n, 0);
  // The imported format is written back before the pins, SetElementData and DrawFace use it, so
  // all of them work with the same one.
  settings_.format = Import(settings_.format);
  int pin = 0;
  AddInputPin(settings_.format, PINSIDE_LEFT, &pin, LoadText(IDS_GEN_DIST_INPUT).c_str());
  const std::string pattern = LoadText(IDS_GEN_DIST_OUTPUT);
  for (int k = 1; k <= n; ++k) {
    char name[64] = {};
    std::snprintf(name, sizeof name, pattern.c_str(), k);
    AddOutputPin(settings_.format, PINSIDE_RIGHT, &pin, name);
  }
  // Each output gets its wire either way; the direction changes the order in which the wires are
  // made. With n = 4, bottom to top gives 4, 3, 2, 1.
  for (int i = 1; i <= n; ++i)
    Connect(0, 1, 0, BottomToTop() ? n + 1 - i : i);
  SetElementData(GetGenerationHandle(), GetElementId(), &settings_);
  DrawFace();
  Commit();
  return 1;
}

void CGeneratorDistributor::DrawFace() {
  const int n = settings_.count;
  const int width = 20, height = n * 8 + 8;
  const COLORREF wire = WireColour(settings_.format);
  HandOverFace(width, height, [&](FaceCanvas& face) {
    face.Bevel();
    face.Plus(4, 3, 5, 2);
    for (int k = 1; k <= n; ++k) {
      // As the height is 8 * (n + 1), this comes to 8 * k: three outputs give a height of 32 and
      // wire ends at 8, 16 and 24, all starting from the middle at 16.
      const int y = k * height / (n + 1);
      face.Line(wire, {{0, height / 2}, {12, y}});
      face.Text(13, y - 4, tolq::FormatInteger(k).c_str(), -7);
    }
  });
}

// CGeneratorDistributorSimple
// ---------------------------------------------------------------------------------------
CGeneratorDistributorSimple::CGeneratorDistributorSimple() { InitVersion(version_, kGenVersion); }

HRESULT CGeneratorDistributorSimple::PackData() {
  WriteData(version_, sizeof version_);
  return CGeneratorDistributor::PackData();
}

HRESULT CGeneratorDistributorSimple::UnpackData() {
  // The result is not used: the base class reads its own version record next in either case.
  ReadVersionRecord(*this, kGenVersion, version_);
  return CGeneratorDistributor::UnpackData();
}

// Fills the formats alone; unlike the base class it shows no output count and so needs no
// transaction.
void CGeneratorDistributorSimple::FillFormatList(HWND page, int format) {
  FillFormats(GetDlgItem(page, FormatControl()), format, false, [](int) { return true; });
}

void CGeneratorDistributorSimple::ApplyPage(HWND page) {
  const int format = SelectedFormat(GetDlgItem(page, FormatControl()));
  SetConfirmed(format != -1);
  // The count is fixed at 1, where both directions give the same wire (1 + 1 - 1 = 1); the stored
  // direction is passed on unchanged.
  Set(format != -1 ? format : ValueFormat(), 1, BottomToTop());
}

void CGeneratorDistributorSimple::DrawFace() {
  // The height equals the base class's 8 * n + 8 for one output, which puts the single wire at 8,
  // halfway down.
  const int width = 10, height = 2 * 8;
  const COLORREF wire = WireColour(ValueFormat());
  HandOverFace(width, height, [&](FaceCanvas& face) {
    face.Bevel();
    face.Plus(5, 3, 4, 7);
    face.Line(wire, {{2, height / 2}, {8, height / 2}});
  });
}

}  // namespace tolq::gen
