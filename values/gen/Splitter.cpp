#include "Splitter.h"

#include <commctrl.h>
#include <prsht.h>

#include <cstdio>
#include <string>

#include "Formats.h"
#include "InternalElements.h"
#include "Module.h"
#include "TolqMessages.h"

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
// Format flags of what the page does not offer: arrays, and a bare union bit.
constexpr int32_t kNotAStructure = 0x1000 | 0x2000;
constexpr int32_t kOnlyUnionBit = 0x8000;

}  // namespace

CGeneratorSplitter::CGeneratorSplitter() {
  UESet(nullptr, 0);
  InitVersion(version_, kSplitterVersion);
}

void CGeneratorSplitter::FillDataRecord() {
  count_ = static_cast<int32_t>(slots_.size());
  record_ = {count_, slots_.data(), seconds_.data(), formats_.data(), generated_, splitter_};
}

HRESULT CGeneratorSplitter::PackData() {
  WriteData(version_, sizeof version_);
  const int32_t n = static_cast<int32_t>(slots_.size());
  if (n > 0) {
    WriteData(&n, 4);
    for (const int32_t& slot : slots_)
      WriteData(&slot, 4);
    WriteData(&splitter_, 4);
  } else {
    WriteData(nullptr, 0);
  }
  WriteData(&pulses_, 4);
  return CGenerator::PackData();
}

// The slot ids are taken only when every one of them and the splitter id follow the count,
// each a record of one word. The option follows them in the current version only; after
// records that do not add up it is not looked for.
HRESULT CGeneratorSplitter::UnpackData() {
  const bool current = ReadVersionRecord(*this, kSplitterVersion, version_);
  auto oneWord = [](const Record& r) { return r.data && r.length == 4; };
  bool consistent = false;
  const Record count = NextRecord(*this);
  if (count.data && count.length == 0) {
    consistent = true;  // no members
  } else if (oneWord(count) && count.Word() > 0 && count.Word() <= kMaxCollectorSlots) {
    std::vector<int32_t> slots;
    Record r;
    for (int32_t k = 0; k < count.Word() && oneWord(r = NextRecord(*this)); ++k)
      slots.push_back(r.Word());
    const Record splitter = slots.size() == static_cast<std::size_t>(count.Word()) ? NextRecord(*this) : Record{};
    if (oneWord(splitter)) {
      slots_ = std::move(slots);
      splitter_ = splitter.Word();
      consistent = true;
    }
  }
  if (current && consistent) {
    const Record option = NextRecord(*this);
    if (oneWord(option))
      pulses_ = option.Word() != 0 ? 1 : 0;
  }
  formatsSent_ = false;
  return CGenerator::UnpackData();
}

void CGeneratorSplitter::OnStandardMessage(BSTMESSAGE* msg) {
  if (msg && msg->Message == STDMSG_ELEMENTDATA && msg->vpParam) {
    const auto* data = static_cast<const SplitterDataRecord*>(msg->vpParam);
    if (data != &record_ && data->count >= 0 && data->count <= kMaxCollectorSlots && (data->slots || !data->count)) {
      slots_.assign(data->slots, data->slots + data->count);
      splitter_ = data->collector;
    }
  }
  CGenerator::OnStandardMessage(msg);
}

void CGeneratorSplitter::OnGUIMessage(GUIMESSAGE* msg) {
  CGenerator::OnGUIMessage(msg);
  OfferMenu(msg, kMenu);
  if (IsCommand(msg, ID_GEN_PROPERTIES_40005))
    ShowProperties();
  if (msg && msg->Message == GUIMSG_NODERECORD && !formatsSent_ && splitter_ >= 0)
    SendFormats();
}

void CGeneratorSplitter::ShowProperties() {
  const std::string title = LoadText(IDS_GEN_SPLIT_TITLE);
  const SheetPage pages[] = {{IDD_GEN_SPLITTER, title.c_str()}};
  if (ShowSheet(LoadText(IDS_GEN_SPLIT_CAPTION).c_str(), pages, 1) && Confirmed() && structure_ != -1)
    Generate();
}

void CGeneratorSplitter::FillStructures(HWND page, int format) {
  FillFormats(GetDlgItem(page, IDC_GEN_SPLIT_FORMAT), format, false, [this](int id) {
    FormatDescriptionRecord description{};
    if (id < kFirstUserFormat || GetFormat(InstanceId(), id, &description) != 1)
      return false;
    return (description.flags & kNotAStructure) == 0 && description.flags != kOnlyUnionBit;
  });
}

void CGeneratorSplitter::OnPageInit(HWND page, int) {
  NewFormatCreator(page);
  CheckDlgButton(page, IDC_GEN_SPLIT_PULSES, pulses_ ? BST_CHECKED : BST_UNCHECKED);
  FillStructures(page, BoundaryInputFormat(kStructureInput));
}

LRESULT CGeneratorSplitter::OnPageNotify(HWND page, int, NMHDR* notice, bool*) {
  if (notice->code == static_cast<UINT>(PSN_SETACTIVE))
    FillStructures(page, BoundaryInputFormat(kStructureInput));
  return 0;
}

void CGeneratorSplitter::OnNewFormat(HWND page, int, int format) { FillStructures(page, format); }

void CGeneratorSplitter::OnPageCommand(HWND page, int, int control, int code) {
  if (control == IDC_GEN_SPLIT_CREATE && code == BN_CLICKED)
    OpenFormatCreator(page);
  // The option is taken at once: a later Cancel keeps it.
  if (control == IDC_GEN_SPLIT_PULSES && code == BN_CLICKED)
    pulses_ = IsDlgButtonChecked(page, IDC_GEN_SPLIT_PULSES) == BST_CHECKED ? 1 : 0;
}

void CGeneratorSplitter::OnPageApply(HWND page, int) {
  const int format = SelectedFormat(GetDlgItem(page, IDC_GEN_SPLIT_FORMAT));
  SetConfirmed(format != -1);
  if (format != -1)
    structure_ = format;
}

// The member outputs follow the start pulse output when the option is on.
void CGeneratorSplitter::SendFormats() {
  const int instance = InstanceId();
  const int own = OwnDiagram();
  structureInDiagram_ = BoundaryInputFormat(kStructureInput);
  PresetElementInput(instance, own, splitter_, kSplitterFormatIn, &structureInDiagram_);
  const int first = pulses_ ? 2 : 1;
  slotPresets_.assign(slots_.size(), ThreeWords{});
  for (std::size_t k = 0; k < slots_.size(); ++k) {
    slotPresets_[k] = {BoundaryOutputFormat(first + static_cast<int>(k)), static_cast<int32_t>(k), 0};
    PresetElementInput(instance, own, slots_[k], kSlotIn, &slotPresets_[k]);
  }
  formatsSent_ = true;
}

int CGeneratorSplitter::Generate() {
  if (structure_ < kFirstUserFormat || !BeginOnContainer())
    return 0;
  generated_ = Import(structure_);
  FormatDescriptionRecord description{};
  GetFormat(GetGenerationHandle(), generated_, &description);
  const int n = description.members && description.memberCount > 0 && description.memberCount <= kMaxCollectorSlots
                    ? description.memberCount
                    : 0;
  formats_.assign(description.members, description.members + n);
  slots_.assign(n, -1);
  seconds_.assign(n, 0);
  for (int k = 0; k < n; ++k)
    LoadElement(kSlotFile, &slots_[k], &seconds_[k]);
  LoadElement(kSplitterFile, &splitter_, &splitterSecond_);
  LoadElement(kPulseFile, &startPulse_, &pulseSecond_);
  LoadElement(kPulseFile, &endPulse_, &pulseSecond_);

  DeleteInputsAbove(0);
  DeleteOutputsAbove(0);
  const bool pulses = pulses_ != 0;
  SetPinLayout(1, 0, pulses ? n + 2 : n, 0);
  int pin = 0;
  if (pulses)
    AddOutputPin(FORMAT_IMPULS, PINSIDE_RIGHT, &pin, LoadText(IDS_GEN_SPLIT_START).c_str());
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
  // the engine delivers in the order the wires were made. An element whose file could not be
  // loaded has id 0, the container's own: its wires are left out instead of landing on the
  // container's pins.
  const auto loaded = [](int element) { return element != 0; };
  const int first = pulses ? 2 : 1;
  if (pulses && loaded(startPulse_)) {
    Connect(0, kStructureInput, startPulse_, kPulseIn);
    Connect(startPulse_, kPulseOut, 0, 1);
  }
  for (int k = 0; k < n; ++k)
    if (loaded(splitter_) && loaded(slots_[k]))
      Connect(splitter_, kSplitterOut, slots_[k], kSlotIn);
  if (loaded(splitter_))
    Connect(0, kStructureInput, splitter_, kSplitterStructureIn);
  for (int k = 0; k < n; ++k)
    if (loaded(slots_[k]))
      Connect(slots_[k], kSlotOut, 0, first + k);
  if (loaded(splitter_))
    Connect(GetElementId(), kOwnOutput, splitter_, kSplitterRecordIn);
  if (pulses && loaded(endPulse_)) {
    Connect(0, kStructureInput, endPulse_, kPulseIn);
    Connect(endPulse_, kPulseOut, 0, n + 2);
  }

  FillDataRecord();
  const int handle = GetGenerationHandle();
  if (loaded(splitter_))
    PresetElementInput(handle, kContainingElement, splitter_, kSplitterCountIn, &record_.count);
  slotPresets_.assign(n, ThreeWords{});
  for (int k = 0; k < n; ++k) {
    ImportFormat(handle, formats_[k], InstanceId(), &slotPresets_[k].a);
    slotPresets_[k].b = k;
    if (loaded(slots_[k]))
      PresetElementInput(handle, kContainingElement, slots_[k], kSlotIn, &slotPresets_[k]);
  }
  ImportFormat(handle, generated_, InstanceId(), &structureInDiagram_);
  if (loaded(splitter_))
    PresetElementInput(handle, kContainingElement, splitter_, kSplitterFormatIn, &structureInDiagram_);
  SetElementData(handle, GetElementId(), &record_);
  DrawFace();
  Commit();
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
      const double share = pulses ? static_cast<double>(k + 1) / (n + 3) : static_cast<double>(k) / (n + 1);
      face.Line(wires[k - 1], {{0, height / 2}, {kFaceWidth, static_cast<int>(share * height)}});
    }
  });
}

}  // namespace tolq::gen
