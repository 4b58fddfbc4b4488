/*
 * Keeps one value as a block of bytes in stored_, saves it with the element and sends it when a
 * read arrives. StoreValue replaces the block; ReadValue first tries to fix up a loaded one and
 * builds an empty value when there is none. restorePending_ marks bytes that came from a saved
 * state, and busy_ shuts both inputs while a value is being sent. Generate drops the value and
 * rebuilds the container, leaving pins and wires to the derived class.
 */
#include "Memory.h"

#include "MemoryBlock.h"
#include "framework/Module.h"
#include "engine/include/TolqMessages.h"

namespace tolq::gen {

namespace {

using tolq::LoadText;

// The order gives the own input numbers: kOwnRead is 1 and kOwnStore is 2. ReadValue2, registered
// afterwards by the derived constructor, follows as kOwnRead2 = 3.
const OBJ_PROC kMemoryInputs[] = {ToObjProc(&CGeneratorMemory::ReadValue), ToObjProc(&CGeneratorMemory::StoreValue)};
const OBJ_PROC kMemory2Inputs[] = {ToObjProc(&CGeneratorMemory2::ReadValue2)};

constexpr int kContentOutput = 2;
// Own inputs of the element in generation calls.
enum : int { kOwnRead = 1, kOwnStore = 2, kOwnRead2 = 3 };

}  // namespace

CGeneratorMemory::CGeneratorMemory() {
  UESet(kMemoryInputs, 2);
  InitVersion(version_, kGenVersion);
}

CGeneratorMemory::~CGeneratorMemory() = default;

HRESULT CGeneratorMemory::PackData() {
  WriteData(version_, sizeof version_);
  const int32_t size = static_cast<int32_t>(stored_.size());
  WriteData(&size, sizeof size);
  WriteData(stored_.data(), size);
  return CGenerator::PackData();
}

HRESULT CGeneratorMemory::UnpackData() {
  ReadVersionRecord(*this, kGenVersion, version_);
  NextRecord(*this);  // the size: the data record's own length is what counts
  const Record data = NextRecord(*this);
  if (data.data && data.length > 0) {
    const auto* bytes = static_cast<const BYTE*>(data.data);
    stored_.assign(bytes, bytes + data.length);
    restorePending_ = true;
  }
  return CGenerator::UnpackData();
}

void CGeneratorMemory::StoreValue(void* data) {
  if (busy_ || !data || OwnDiagram() == 0)
    return;
  CMemoryBlock block(data, InstanceId(), 1);
  int size = 0;
  if (!block.Build(StoredFormat(), nullptr) || block.Size(size, block.GetRoot()) <= 0)
    return;
  // The value is copied into a local buffer first, so a failing CopyTo leaves the previous value
  // in place.
  std::vector<BYTE> copy(size);
  if (block.CopyTo(copy.data()) == 0)
    return;
  stored_ = std::move(copy);
  // These bytes come from a live value, so a fix-up still owed to a loaded copy no longer applies.
  restorePending_ = false;
}

void CGeneratorMemory::StoreEmptyValue() {
  CMemoryBlockInit block(nullptr, InstanceId());
  int size = 0;
  if (!block.Build(StoredFormat(), nullptr) || block.Size(size, block.GetRoot()) <= 0)
    return;
  std::vector<BYTE> copy(size);
  if (block.CopyTo(copy.data()) != 0)
    stored_ = std::move(copy);
}

void CGeneratorMemory::ReadValue(void*) {
  if (busy_)
    return;
  if (restorePending_)
    RestoreLoadedCopy();
  // This is also reached when RestoreLoadedCopy has just dropped a copy that does not fit; the
  // read then sends the empty value.
  if (stored_.empty() && OwnDiagram() != 0)
    StoreEmptyValue();
  if (stored_.empty())
    return;
  // A wire from the output may lead back to one of the inputs. With busy_ set, such a call returns
  // at once and stored_ is not replaced while its bytes are being sent.
  busy_ = true;
  SendValue(*this, kContentOutput, stored_.data());
  busy_ = false;
}

void CGeneratorMemory::RestoreLoadedCopy() {
  if (OwnDiagram() == 0)
    return;  // the format is not known yet
  // Cleared before the attempt, so a copy that fails is dropped once and not tried again.
  restorePending_ = false;
  const int format = StoredFormat();
  CMemoryBlock block(stored_.data(), InstanceId(), 0, stored_.size());
  if (!block.FixUp(format) || !block.Build(format, nullptr) || !block.Attach(block.GetRoot()))
    stored_.clear();
}

void CGeneratorMemory::OnGUIMessage(GUIMESSAGE* msg) {
  CGenerator::OnGUIMessage(msg);
  if (msg && msg->Message == GUIMSG_ATTACHHOST && restorePending_)
    RestoreLoadedCopy();
  OfferMenu(msg, kMenu);
  if (IsCommand(msg, ID_GEN_PROPERTIES))
    ShowProperties();
}

void CGeneratorMemory::ShowProperties() {
  static const SheetPage kPages[] = {{IDD_GEN_MEMORY, nullptr}};
  if (ShowSheet(LoadText(IDS_GEN_MEMORY_CAPTION).c_str(), kPages, 1) && Confirmed() && valueFormat_ != -1) {
    UpdateHostWindow();
    Generate();
  }
}

void CGeneratorMemory::OnPageInit(HWND page, int) {
  NewFormatCreator(page);
  FillFormats(GetDlgItem(page, IDC_GEN_MEMORY_FORMAT), StoredFormat(), false,
              [](int format) { return format != FORMAT_IMPULS; });
}

void CGeneratorMemory::OnNewFormat(HWND page, int, int format) {
  FillFormats(GetDlgItem(page, IDC_GEN_MEMORY_FORMAT), format, false,
              [](int f) { return f != FORMAT_IMPULS; });
}

void CGeneratorMemory::OnPageCommand(HWND page, int, int control, int code) {
  if (control == IDC_GEN_MEMORY_CREATE && code == BN_CLICKED)
    OpenFormatCreator(page);
}

void CGeneratorMemory::OnPageApply(HWND page, int) {
  const int format = SelectedFormat(GetDlgItem(page, IDC_GEN_MEMORY_FORMAT));
  SetConfirmed(format != -1);
  if (format != -1)
    valueFormat_ = format;
}

// The kept bytes are laid out for the old format, so they go before anything else, even when there
// is no container and the result is 0.
int CGeneratorMemory::Generate() {
  stored_.clear();
  restorePending_ = false;
  if (!BeginOnContainer())
    return 0;
  BuildPins();
  ConnectPins();
  DrawFace();
  Commit();
  return 1;
}

void CGeneratorMemory::DrawFace() {
  const COLORREF fill = WireColour(valueFormat_);
  HandOverFace(kFaceWidth, kFaceHeight, [&](FaceCanvas& face) {
    face.Bevel();
    face.Fill({3, 3, 34, 14}, fill);
    face.Plus(31, 4, 30, 33);
  });
}

// CGeneratorMemory2
// ---------------------------------------------------------------------------------------
CGeneratorMemory2::CGeneratorMemory2() {
  UESet(kMemory2Inputs, 1);
  InitVersion(version_, kGenVersion);
}

// The derived version record precedes the base class's version, size and bytes; UnpackData has to
// read in the same order.
HRESULT CGeneratorMemory2::PackData() {
  WriteData(version_, sizeof version_);
  return CGeneratorMemory::PackData();
}

HRESULT CGeneratorMemory2::UnpackData() {
  ReadVersionRecord(*this, kGenVersion, version_);
  return CGeneratorMemory::UnpackData();
}

void CGeneratorMemory2::ReadValue2(void* data) { ReadValue(data); }

void CGeneratorMemory2::BuildPins() {
  DeleteInputsAbove(1);  // the first read input stays with its wiring
  DeleteOutputsAbove(0);
  SetPinLayout(2, 1, 1, 0);
  // The id that Import returns replaces the chosen one, because the pins and later the wire colour
  // in DrawFace use it.
  const int format = Import(ValueFormat());
  SetValueFormat(format);
  int pin = 0;
  AddInputPin(format, PINSIDE_TOP, &pin, LoadText(IDS_GEN_MEMORY_STORE).c_str());
  AddInputPin(FORMAT_IMPULS, PINSIDE_LEFT, &pin, LoadText(IDS_GEN_MEMORY_READ).c_str());
  AddOutputPin(format, PINSIDE_RIGHT, &pin, LoadText(IDS_GEN_MEMORY_CONTENT).c_str());
}

// Input 1 survived BuildPins with its wire, so just the new inputs 2 (store) and 3 (second read)
// are connected here, and the output that was deleted and made again.
void CGeneratorMemory2::ConnectPins() {
  const int self = GetElementId();
  Connect(0, 2, self, kOwnStore);
  Connect(0, 3, self, kOwnRead2);
  Connect(self, 1, 0, 1);
}

}  // namespace tolq::gen
