/*
 * Builds a container that joins one input per structure member into a single value of the
 * structure. Generate replaces the container's pins, has one slot element per member and one
 * collector element loaded, and then wires and presets them. Slots, member formats, indices and
 * diagram formats are parallel lists: entry k belongs to input pin k + 1. The settings sheet picks
 * the structure and leads to Generate, while a generator that was loaded from storage passes its
 * formats on again through SendFormats.
 */
#include "Collector.h"

#include <cstdio>
#include <string>

#include "Formats.h"
#include "InternalElements.h"
#include "framework/Module.h"
#include "engine/include/TolqMessages.h"

namespace tolq::gen {

namespace {

using tolq::LoadText;

constexpr char kSlotFile[] = "elemColl.gec";
constexpr char kCollectorFile[] = "collector.gec";
// Own pins of the slot and the collector elements.
enum : int { kSlotValueIn = 1, kSlotFormatIn = 2, kSlotIndexIn = 3, kSlotOut = 1 };
enum : int { kCollectorCountIn = 1, kCollectorMemberIn = 2, kCollectorOut = 1 };
constexpr int kContainingElement = 1;

}  // namespace

CGeneratorCollector::CGeneratorCollector() {
  UESet(nullptr, 0);
  InitVersion(version_, kGenVersion);
}

HRESULT CGeneratorCollector::PackData() {
  // Version, members, base data: UnpackData reads the records in this same order, so a change here
  // needs the same change there.
  WriteData(version_, sizeof version_);
  PackMembers();
  return CGenerator::PackData();
}

HRESULT CGeneratorCollector::UnpackData() {
  ReadVersionRecord(*this, kGenVersion, version_);
  UnpackMembers();
  formatsSent_ = false;
  return CGenerator::UnpackData();
}

void CGeneratorCollector::OnGUIMessage(GUIMESSAGE* msg) {
  CGenerator::OnGUIMessage(msg);
  OfferMenu(msg, kMenu);
  if (IsCommand(msg, ID_GEN_PROPERTIES_40001))
    ShowProperties();
  // UnpackData clears the flag and SendFormats sets it, so later node records do not repeat the
  // work.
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

void CGeneratorCollector::OnPageInit(HWND page, int) {
  NewFormatCreator(page);
  FillStructures(GetDlgItem(page, IDC_GEN_COLL_FORMAT), BoundaryOutputFormat(1));
}

void CGeneratorCollector::OnNewFormat(HWND page, int, int format) {
  FillStructures(GetDlgItem(page, IDC_GEN_COLL_FORMAT), format);
}

void CGeneratorCollector::OnPageCommand(HWND page, int, int control, int code) {
  if (control == IDC_GEN_COLL_CREATE && code == BN_CLICKED)
    OpenFormatCreator(page);
}

void CGeneratorCollector::OnPageApply(HWND page, int) {
  const int format = SelectedFormat(GetDlgItem(page, IDC_GEN_COLL_FORMAT));
  SetConfirmed(format != -1);
  // Without a selection the earlier structure stays, and the cleared confirmation keeps
  // ShowProperties from generating.
  if (format != -1)
    structure_ = format;
}

void CGeneratorCollector::SendFormats() {
  const int instance = InstanceId();
  const int own = OwnDiagram();
  // Sized before the loop because addresses of its entries are passed on; growing it inside the
  // loop could move them.
  diagramFormats_.assign(slots_.size(), 0);
  for (std::size_t k = 0; k < slots_.size(); ++k) {
    GetInputPinFormat(instance, own, static_cast<int>(k) + 1, &diagramFormats_[k]);
    if (IsLoaded(slots_[k]))
      PresetElementInput(instance, own, slots_[k], kSlotFormatIn, &diagramFormats_[k]);
  }
  if (!slots_.empty() && own != 0 && IsLoaded(join_)) {
    container_ = own;
    SetElementData(instance, join_, &container_);
  }
  formatsSent_ = true;
}

int CGeneratorCollector::Generate() {
  // Tested before anything is deleted, so a refused structure leaves the existing pins as they
  // are.
  if (structure_ < kFirstUserFormat || !BeginOnContainer())
    return 0;
  const int n = LoadMembers(kSlotFile, kCollectorFile);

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

  // An element that did not load takes no wires and no presets.
  for (int k = 0; k < n; ++k)
    if (IsLoaded(slots_[k]) && IsLoaded(join_))
      Connect(slots_[k], kSlotOut, join_, kCollectorMemberIn);
  // Element 0 in Connect is the container itself: here its output pin 1, in the next loop its
  // input pins 1 to n.
  if (IsLoaded(join_))
    Connect(join_, kCollectorOut, 0, 1);
  for (int k = 0; k < n; ++k)
    if (IsLoaded(slots_[k]))
      Connect(0, k + 1, slots_[k], kSlotValueIn);

  // Must come before the preset below, which hands over the count held in the record.
  FillDataRecord();
  const int handle = GetGenerationHandle();
  if (IsLoaded(join_))
    PresetElementInput(handle, kContainingElement, join_, kCollectorCountIn, &record_.count);
  // Both lists get their full size first, since the loop passes on addresses of their entries.
  indices_.resize(n);
  diagramFormats_.assign(n, 0);
  for (int k = 0; k < n; ++k) {
    indices_[k] = k;
    const bool loaded = IsLoaded(slots_[k]);
    if (loaded)
      PresetElementInput(handle, kContainingElement, slots_[k], kSlotIndexIn, &indices_[k]);
    // Runs for a slot that did not load as well, so the list keeps one entry per member.
    ImportFormat(handle, formats_[k], InstanceId(), &diagramFormats_[k]);
    if (loaded)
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
      // Spreads the wire starts evenly over the left edge. With two members the height is 24, so
      // they start at 8 and 16 and meet at (20, 12).
      const int y = static_cast<int>(static_cast<double>(k) / (n + 1) * height);
      face.Line(wires[k - 1], {{0, y}, {width, height / 2}});
    }
  });
}

}  // namespace tolq::gen
