/*
 * Measures incoming values and sends their byte count to the container's output. The property page
 * supplies a format, OnPageApply stores it in format_, and Generate rebuilds the input pin with
 * it. Measuring does not use format_: OnValue asks the boundary pin for its format each time.
 */
#include "FormatSize.h"

#include "MemoryBlock.h"
#include "framework/Module.h"
#include "engine/include/TolqMessages.h"

namespace tolq::gen {

namespace {

using tolq::LoadText;

const OBJ_PROC kFormatSizeInputs[] = {ToObjProc(&CGeneratorFormatSize::OnValue)};
constexpr int kSizeOutput = 2;

}  // namespace

CGeneratorFormatSize::CGeneratorFormatSize() {
  UESet(kFormatSizeInputs, 1);
  InitVersion(version_, kGenVersion);
}

HRESULT CGeneratorFormatSize::PackData() {
  WriteData(version_, sizeof version_);
  return CGenerator::PackData();
}

HRESULT CGeneratorFormatSize::UnpackData() {
  // A missing or different record leaves version_ untouched, and unpacking continues either way.
  ReadVersionRecord(*this, kGenVersion, version_);
  return CGenerator::UnpackData();
}

// The value on a wire is measured with its pointers followed: its parts need not lie behind
// each other.
void CGeneratorFormatSize::OnValue(void* data) {
  if (!data)
    return;
  const int format = BoundaryInputFormat(1);
  int size = 0;
  if (format != FORMAT_IMPULS) {  // a pulse carries no value to measure
    CMemoryBlock block(data, InstanceId(), 1);
    // When the block cannot be built, no answer is sent at all.
    if (!block.Build(format, nullptr))
      return;
    block.Size(size, block.GetRoot());
  }
  // A pulse arrives here with 0, and that 0 is sent like any other size.
  size_ = size;
  SendValue(*this, kSizeOutput, &size_);
}

void CGeneratorFormatSize::OnGUIMessage(GUIMESSAGE* msg) {
  CGenerator::OnGUIMessage(msg);
  OfferMenu(msg, kMenu);
  if (IsCommand(msg, ID_GEN_PROPERTIES))
    ShowProperties();
}

void CGeneratorFormatSize::ShowProperties() {
  static const SheetPage kPages[] = {{IDD_GEN_FORMAT_SIZE, nullptr}};
  // ShowSheet clears the confirmation before it opens, so a sheet closed without an apply
  // generates nothing, even if its result is non-zero.
  if (ShowSheet(LoadText(IDS_GEN_SIZE_CAPTION).c_str(), kPages, 1) && Confirmed() && format_ != -1) {
    UpdateHostWindow();
    Generate();
  }
}

void CGeneratorFormatSize::OnPageInit(HWND page, int) {
  NewFormatCreator(page);
  FillFormats(GetDlgItem(page, IDC_GEN_SIZE_FORMAT), BoundaryInputFormat(1), true, [](int) { return true; });
}

void CGeneratorFormatSize::OnNewFormat(HWND page, int, int format) {
  // An id of 0 stands for no new format and falls back to the one on the pin.
  FillFormats(GetDlgItem(page, IDC_GEN_SIZE_FORMAT), format != 0 ? format : BoundaryInputFormat(1), true,
              [](int) { return true; });
}

void CGeneratorFormatSize::OnPageCommand(HWND page, int, int control, int code) {
  if (control == IDC_GEN_SIZE_CREATE && code == BN_CLICKED)
    OpenFormatCreator(page);
}

void CGeneratorFormatSize::OnPageApply(HWND page, int) {
  const int format = SelectedFormat(GetDlgItem(page, IDC_GEN_SIZE_FORMAT));
  SetConfirmed(format != -1);
  if (format != -1)
    format_ = format;
}

int CGeneratorFormatSize::Generate() {
  if (!BeginOnContainer())
    return 0;
  DeleteInputPin(1);  // the outputs stay
  SetPinLayout(1, 0, 0, 0);
  // The pin has to be created with the imported id, so the import comes first; format_ keeps that
  // id from then on.
  format_ = Import(format_);
  int pin = 0;
  AddInputPin(format_, PINSIDE_LEFT, &pin, LoadText(IDS_GEN_SIZE_VALUE).c_str());
  Connect(0, 1, GetElementId(), 1);
  Commit();
  return 1;
}

}  // namespace tolq::gen
