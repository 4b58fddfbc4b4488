#include "Collector.h"

#include <cstdio>
#include <string>

#include "Formats.h"
#include "InternalElements.h"
#include "Module.h"
#include "TolqMessages.h"

namespace tolq::gen {

namespace {

using tolq::LoadText;

constexpr char kSlotFile[] = "elemColl.gec";
constexpr char kCollectorFile[] = "collector.gec";
// Own pins of the slot and the collector elements.
enum : int { kSlotValueIn = 1, kSlotFormatIn = 2, kSlotIndexIn = 3, kSlotOut = 1 };
enum : int { kCollectorCountIn = 1, kCollectorMemberIn = 2, kCollectorOut = 1 };
constexpr int kContainingElement = 1;
// Format flags of what the page does not offer: arrays, and a bare union bit.
constexpr int32_t kNotAStructure = 0x1000 | 0x2000;
constexpr int32_t kOnlyUnionBit = 0x8000;

}  // namespace

CGeneratorCollector::CGeneratorCollector() {
  UESet(nullptr, 0);
  InitVersion(version_, kGenVersion);
}

void CGeneratorCollector::FillDataRecord() {
  count_ = static_cast<int32_t>(slots_.size());
  record_ = {count_, slots_.data(), seconds_.data(), formats_.data(), generated_, collector_};
}

HRESULT CGeneratorCollector::PackData() {
  WriteData(version_, sizeof version_);
  const int32_t n = static_cast<int32_t>(slots_.size());
  if (n > 0) {
    WriteData(&n, 4);
    for (const int32_t& slot : slots_)
      WriteData(&slot, 4);
    WriteData(&collector_, 4);
  } else {
    WriteData(nullptr, 0);
  }
  return CGenerator::PackData();
}

// The slot ids are taken only when every one of them and the collector id follow the count,
// each a record of one word (the records after them are longer).
HRESULT CGeneratorCollector::UnpackData() {
  ReadVersionRecord(*this, kGenVersion, version_);
  auto oneWord = [](const Record& r) { return r.data && r.length == 4; };
  const Record count = NextRecord(*this);
  if (oneWord(count) && count.Word() > 0 && count.Word() <= kMaxCollectorSlots) {
    std::vector<int32_t> slots;
    Record r;
    for (int32_t k = 0; k < count.Word() && oneWord(r = NextRecord(*this)); ++k)
      slots.push_back(r.Word());
    const Record collector = slots.size() == static_cast<std::size_t>(count.Word()) ? NextRecord(*this) : Record{};
    if (oneWord(collector)) {
      slots_ = std::move(slots);
      collector_ = collector.Word();
    }
  }
  formatsSent_ = false;
  return CGenerator::UnpackData();
}

void CGeneratorCollector::OnStandardMessage(BSTMESSAGE* msg) {
  if (msg && msg->Message == STDMSG_ELEMENTDATA && msg->vpParam) {
    const auto* data = static_cast<const CollectorDataRecord*>(msg->vpParam);
    if (data != &record_ && data->count >= 0 && data->count <= kMaxCollectorSlots && (data->slots || !data->count)) {
      slots_.assign(data->slots, data->slots + data->count);
      collector_ = data->collector;
    }
  }
  CGenerator::OnStandardMessage(msg);
}

void CGeneratorCollector::OnGUIMessage(GUIMESSAGE* msg) {
  CGenerator::OnGUIMessage(msg);
  OfferMenu(msg, kMenu);
  if (IsCommand(msg, ID_GEN_PROPERTIES_40001))
    ShowProperties();
  if (msg && msg->Message == GUIMSG_NODERECORD && !formatsSent_)
    SendFormats();
}

void CGeneratorCollector::ShowProperties() {
  const SheetPage pages[] = {{IDD_GEN_COLLECTOR, nullptr}};
  if (ShowSheet(LoadText(IDS_GEN_COLL_CAPTION).c_str(), pages, 1) && Confirmed() && structure_ != -1) {
    UpdateHostWindow();
    Generate();
  }
}

void CGeneratorCollector::FillStructures(HWND page, int format) {
  FillFormats(GetDlgItem(page, IDC_GEN_COLL_FORMAT), format, false, [this](int id) {
    FormatDescriptionRecord description{};
    if (id < kFirstUserFormat || GetFormat(InstanceId(), id, &description) != 1)
      return false;
    return (description.flags & kNotAStructure) == 0 && description.flags != kOnlyUnionBit;
  });
}

void CGeneratorCollector::OnPageInit(HWND page, int) {
  NewFormatCreator(page);
  FillStructures(page, BoundaryOutputFormat(1));
}

void CGeneratorCollector::OnNewFormat(HWND page, int, int format) { FillStructures(page, format); }

void CGeneratorCollector::OnPageCommand(HWND page, int, int control, int code) {
  if (control == IDC_GEN_COLL_CREATE && code == BN_CLICKED)
    OpenFormatCreator(page);
}

void CGeneratorCollector::OnPageApply(HWND page, int) {
  const int format = SelectedFormat(GetDlgItem(page, IDC_GEN_COLL_FORMAT));
  SetConfirmed(format != -1);
  if (format != -1)
    structure_ = format;
}

void CGeneratorCollector::SendFormats() {
  const int instance = InstanceId();
  const int own = OwnDiagram();
  diagramFormats_.assign(slots_.size(), 0);
  for (std::size_t k = 0; k < slots_.size(); ++k) {
    GetInputPinFormat(instance, own, static_cast<int>(k) + 1, &diagramFormats_[k]);
    PresetElementInput(instance, own, slots_[k], kSlotFormatIn, &diagramFormats_[k]);
  }
  if (!slots_.empty() && own != 0) {
    container_ = own;
    SetElementData(instance, collector_, &container_);
  }
  formatsSent_ = true;
}

int CGeneratorCollector::Generate() {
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
  LoadElement(kCollectorFile, &collector_, &collectorSecond_);

  DeleteInputsAbove(0);
  DeleteOutputsAbove(0);
  SetPinLayout(n, 0, 1, 0);
  const std::string pattern = LoadText(IDS_GEN_COLL_MEMBER);
  int pin = 0;
  for (int k = 0; k < n; ++k) {
    char name[64] = {};
    std::snprintf(name, sizeof name, pattern.c_str(), k + 1);
    AddInputPin(formats_[k], PINSIDE_LEFT, &pin, name);
  }
  AddOutputPin(generated_, PINSIDE_RIGHT, &pin, LoadText(IDS_GEN_COLL_STRUCTURE).c_str());

  for (int k = 0; k < n; ++k)
    Connect(slots_[k], kSlotOut, collector_, kCollectorMemberIn);
  Connect(collector_, kCollectorOut, 0, 1);
  for (int k = 0; k < n; ++k)
    Connect(0, k + 1, slots_[k], kSlotValueIn);

  FillDataRecord();
  const int handle = GetGenerationHandle();
  PresetElementInput(handle, kContainingElement, collector_, kCollectorCountIn, &record_.count);
  indices_.resize(n);
  diagramFormats_.assign(n, 0);
  for (int k = 0; k < n; ++k) {
    indices_[k] = k;
    PresetElementInput(handle, kContainingElement, slots_[k], kSlotIndexIn, &indices_[k]);
    ImportFormat(handle, formats_[k], InstanceId(), &diagramFormats_[k]);
    PresetElementInput(handle, kContainingElement, slots_[k], kSlotFormatIn, &diagramFormats_[k]);
  }
  SetElementData(handle, GetElementId(), &record_);
  DrawFace();
  Commit();
  return 1;
}

void CGeneratorCollector::DrawFace() {
  const int n = static_cast<int>(slots_.size());
  const int width = 20, height = n * 8 + 8;
  std::vector<COLORREF> wires;
  for (const int32_t format : formats_)
    wires.push_back(WireColour(format));
  HandOverFace(width, height, [&](FaceCanvas& face) {
    face.Bevel();
    face.Plus(15, 3, 14, 17);
    for (int k = 1; k <= n; ++k) {
      const int y = static_cast<int>(static_cast<double>(k) / (n + 1) * height);
      face.Line(wires[k - 1], {{0, y}, {width, height / 2}});
    }
  });
}

}  // namespace tolq::gen
