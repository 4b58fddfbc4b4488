/*
 * Builds a component that takes a structure value apart. Generate loads the slots, the splitter
 * and the pulse converters, lays out the pins, makes the wires in the order the outputs are to
 * fire, presets the formats and hands over the data record. The sheet sets structure_ and pulses_
 * and leads to Generate once confirmed. After a saved state is loaded the ids come from UnpackData
 * instead, and SendFormats presets the formats on a node record message; formatsSent_ keeps that
 * from being repeated.
 */
#include "Splitter.h"

#include <commctrl.h>
#include <prsht.h>

#include <cstdio>
#include <string>

#include "Formats.h"
#include "InternalElements.h"
#include "framework/Module.h"
#include "engine/include/TolqMessages.h"

namespace tolq::gen {

namespace {

using tolq::LoadText;

constexpr char kSplitterVersion[] = "Version 01.0001";
constexpr char kSlotFile[] = "elemSplit.gec";
constexpr char kSplitterFile[] = "splitter.gec";
constexpr char kPulseFile[] = "GeneratorConvToImpuls.gec";
// Own pins of the splitter, its slots and the pulse converters.
enum : int { kSplitterStructureIn = 1, kSplitterFormatIn = 2, kSplitterCountIn = 3, kSplitterRecordIn = 4 };
enum : int { kSplitterOut = 1 };
enum : int { kSlotIn = 1, kSlotOut = 1 };
enum : int { kPulseIn = 1, kPulseOut = 1 };
constexpr int kOwnOutput = 1;
constexpr int kStructureInput = 1;  // the container's only input
constexpr int kContainingElement = 1;

}  // namespace

CGeneratorSplitter::CGeneratorSplitter() {
  UESet(nullptr, 0);
  InitVersion(version_, kSplitterVersion);
}

HRESULT CGeneratorSplitter::PackData() {
  WriteData(version_, sizeof version_);
  PackMembers();
  WriteData(&pulses_, 4);
  return CGenerator::PackData();
}

// The option follows the slot list in the current version only; after records that do not
// add up it is not looked for.
HRESULT CGeneratorSplitter::UnpackData() {
  const bool current = ReadVersionRecord(*this, kSplitterVersion, version_);
  const bool consistent = UnpackMembers();
  if (current && consistent) {
    const Record option = NextRecord(*this);
    if (option.data && option.length == 4)
      pulses_ = option.Word() != 0 ? 1 : 0;
  }
  // The loaded elements have not been given their formats yet; clearing the flag lets the next
  // GUIMSG_NODERECORD do it.
  formatsSent_ = false;
  return CGenerator::UnpackData();
}

void CGeneratorSplitter::OnGUIMessage(GUIMESSAGE* msg) {
  CGenerator::OnGUIMessage(msg);
  OfferMenu(msg, kMenu);
  if (IsCommand(msg, ID_GEN_PROPERTIES_40005))
    ShowProperties();
  // Without a joining element the flag stays false, so a later node record tries again.
  if (msg && msg->Message == GUIMSG_NODERECORD && !formatsSent_ && join_ >= 0)
    SendFormats();
}

void CGeneratorSplitter::ShowProperties() {
  // Needs a name of its own: pages holds its c_str() pointer until ShowSheet has returned.
  const std::string title = LoadText(IDS_GEN_SPLIT_TITLE);
  const SheetPage pages[] = {{IDD_GEN_SPLITTER, title.c_str()}};
  if (ShowSheet(LoadText(IDS_GEN_SPLIT_CAPTION).c_str(), pages, 1) && Confirmed() && structure_ != -1)
    Generate();
}

void CGeneratorSplitter::OnPageInit(HWND page, int) {
  NewFormatCreator(page);
  CheckDlgButton(page, IDC_GEN_SPLIT_PULSES, pulses_ ? BST_CHECKED : BST_UNCHECKED);
  FillStructures(GetDlgItem(page, IDC_GEN_SPLIT_FORMAT), BoundaryInputFormat(kStructureInput));
}

LRESULT CGeneratorSplitter::OnPageNotify(HWND page, int, NMHDR* notice, bool*) {
  if (notice->code == static_cast<UINT>(PSN_SETACTIVE))
    FillStructures(GetDlgItem(page, IDC_GEN_SPLIT_FORMAT), BoundaryInputFormat(kStructureInput));
  return 0;
}

void CGeneratorSplitter::OnNewFormat(HWND page, int, int format) {
  FillStructures(GetDlgItem(page, IDC_GEN_SPLIT_FORMAT), format);
}

void CGeneratorSplitter::OnPageCommand(HWND page, int, int control, int code) {
  if (control == IDC_GEN_SPLIT_CREATE && code == BN_CLICKED)
    OpenFormatCreator(page);
  // The option is taken at once: a later Cancel keeps it.
  if (control == IDC_GEN_SPLIT_PULSES && code == BN_CLICKED)
    pulses_ = IsDlgButtonChecked(page, IDC_GEN_SPLIT_PULSES) == BST_CHECKED ? 1 : 0;
}

void CGeneratorSplitter::OnPageApply(HWND page, int) {
  const int format = SelectedFormat(GetDlgItem(page, IDC_GEN_SPLIT_FORMAT));
  // Without a selection the sheet counts as not confirmed and structure_ keeps its former value,
  // so ShowProperties does not generate.
  SetConfirmed(format != -1);
  if (format != -1)
    structure_ = format;
}

// The member outputs follow the start pulse output when the option is on.
void CGeneratorSplitter::SendFormats() {
  const int instance = InstanceId();
  const int own = OwnDiagram();
  structureInDiagram_ = BoundaryInputFormat(kStructureInput);
  if (IsLoaded(join_))
    PresetElementInput(instance, own, join_, kSplitterFormatIn, &structureInDiagram_);
  // With pulses on, output 1 is the start pulse and member k (from 0) sits on output k + 2;
  // without them it sits on k + 1.
  const int first = pulses_ ? 2 : 1;
  // Sized before the loop, since pointers to its entries are handed out and growth would move
  // them.
  slotPresets_.assign(slots_.size(), ThreeWords{});
  for (std::size_t k = 0; k < slots_.size(); ++k) {
    slotPresets_[k] = {BoundaryOutputFormat(first + static_cast<int>(k)), static_cast<int32_t>(k), 0};
    if (IsLoaded(slots_[k]))
      PresetElementInput(instance, own, slots_[k], kSlotIn, &slotPresets_[k]);
  }
  formatsSent_ = true;
}

int CGeneratorSplitter::Generate() {
  // Formats below 256 are refused before the container is touched.
  if (structure_ < kFirstUserFormat || !BeginOnContainer())
    return 0;
  // Sets generated_, formats_, slots_ and join_, on which everything below relies. n is 0 when the
  // format has no usable member list; the pins for the structure and the pulses are still made.
  const int n = LoadMembers(kSlotFile, kSplitterFile);
  LoadElement(kPulseFile, &startPulse_, &pulseSecond_);
  LoadElement(kPulseFile, &endPulse_, &pulseSecond_);

  DeleteInputsAbove(0);
  DeleteOutputsAbove(0);
  const bool pulses = pulses_ != 0;
  SetPinLayout(1, 0, pulses ? n + 2 : n, 0);
  int pin = 0;
  if (pulses)
    AddOutputPin(FORMAT_IMPULS, PINSIDE_RIGHT, &pin, LoadText(IDS_GEN_SPLIT_START).c_str());
  // The resource text is itself the format string, so it must hold exactly one integer conversion.
  // Names longer than 63 characters are cut off.
  const std::string pattern = LoadText(IDS_GEN_DIST_OUTPUT);
  for (int k = 0; k < n; ++k) {
    char name[64] = {};
    std::snprintf(name, sizeof name, pattern.c_str(), k + 1);
    AddOutputPin(formats_[k], PINSIDE_RIGHT, &pin, name);
  }
  if (pulses)
    AddOutputPin(FORMAT_IMPULS, PINSIDE_RIGHT, &pin, LoadText(IDS_GEN_SPLIT_END).c_str());
  AddInputPin(generated_, PINSIDE_LEFT, &pin, LoadText(IDS_GEN_COLL_STRUCTURE).c_str());

  // The structure reaches the start pulse first, the splitter second and the end pulse last:
  // the engine delivers in the order the wires were made. An element that did not load takes
  // no wires.
  const int first = pulses ? 2 : 1;
  if (pulses && IsLoaded(startPulse_)) {
    Connect(0, kStructureInput, startPulse_, kPulseIn);
    Connect(startPulse_, kPulseOut, 0, 1);
  }
  // The slots hang on the same splitter output; what tells them apart is the index k that each
  // gets with its preset below.
  for (int k = 0; k < n; ++k)
    if (IsLoaded(join_) && IsLoaded(slots_[k]))
      Connect(join_, kSplitterOut, slots_[k], kSlotIn);
  if (IsLoaded(join_))
    Connect(0, kStructureInput, join_, kSplitterStructureIn);
  for (int k = 0; k < n; ++k)
    if (IsLoaded(slots_[k]))
      Connect(slots_[k], kSlotOut, 0, first + k);
  if (IsLoaded(join_))
    Connect(GetElementId(), kOwnOutput, join_, kSplitterRecordIn);
  if (pulses && IsLoaded(endPulse_)) {
    Connect(0, kStructureInput, endPulse_, kPulseIn);
    // The end pulse is the last output: with three members the start is 1, the members are 2 to 4
    // and the end is 5.
    Connect(endPulse_, kPulseOut, 0, n + 2);
  }

  // Has to come after LoadMembers, which resizes the vectors the record points into, and before
  // the count is preset from record_.
  FillDataRecord();
  const int handle = GetGenerationHandle();
  if (IsLoaded(join_))
    PresetElementInput(handle, kContainingElement, join_, kSplitterCountIn, &record_.count);
  slotPresets_.assign(n, ThreeWords{});
  for (int k = 0; k < n; ++k) {
    // What the slots receive is the id that ImportFormat writes for InstanceId(), not the
    // container's own formats_[k]. SendFormats reads the corresponding ids from the boundary pins.
    ImportFormat(handle, formats_[k], InstanceId(), &slotPresets_[k].a);
    slotPresets_[k].b = k;
    if (IsLoaded(slots_[k]))
      PresetElementInput(handle, kContainingElement, slots_[k], kSlotIn, &slotPresets_[k]);
  }
  ImportFormat(handle, generated_, InstanceId(), &structureInDiagram_);
  if (IsLoaded(join_))
    PresetElementInput(handle, kContainingElement, join_, kSplitterFormatIn, &structureInDiagram_);
  SetElementData(handle, GetElementId(), &record_);
  DrawFace();
  Commit();
  // The presets have just been made, so the next node record need not send them again.
  formatsSent_ = true;
  return 1;
}

void CGeneratorSplitter::DrawFace() {
  const int n = static_cast<int>(slots_.size());
  const bool pulses = pulses_ != 0;
  const int height = FaceHeight(n, pulses);
  std::vector<COLORREF> wires;
  for (const int32_t format : formats_)
    wires.push_back(WireColour(format));
  HandOverFace(kFaceWidth, height, [&](FaceCanvas& face) {
    face.Bevel();
    face.Plus(15, 3, 14, 17);
    for (int k = 1; k <= n; ++k) {
      // The fractions follow evenly spread outputs. With three members and pulses the height is 48
      // and member 2 is the third of five outputs, so its line ends at 3/6 of 48 = 24. Without
      // pulses the height is 32 and it ends at 2/4 of that, 16.
      const double share = pulses ? static_cast<double>(k + 1) / (n + 3) : static_cast<double>(k) / (n + 1);
      face.Line(wires[k - 1], {{0, height / 2}, {kFaceWidth, static_cast<int>(share * height)}});
    }
  });
}

}  // namespace tolq::gen
