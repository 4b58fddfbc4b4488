/*
 * Routes each incoming value by the last condition received, and rebuilds the container around the
 * element when a value format is chosen. At run time SetCondition only stores a word, and OnValue
 * reads it to pick the output, so a condition must arrive before the value it is meant to steer.
 * At edit time the menu opens the sheet, applying its page stores the format in valueFormat_, and
 * Generate then replaces the pins, wires and face.
 */
#include "IfElse.h"

#include "framework/Module.h"
#include "engine/include/TolqMessages.h"

namespace tolq::gen {

namespace {

using tolq::LoadText;

// The order fixes the pins: the value handler is second, which is the own input 2 that Generate
// wires up.
const OBJ_PROC kIfElseInputs[] = {ToObjProc(&CGeneratorIfElse::SetCondition), ToObjProc(&CGeneratorIfElse::OnValue)};

// Own pins of the element.
enum : int { kOwnValueInput = 2, kOwnTrueOutput = 1, kOwnFalseOutput = 2 };
// Framework outputs.
enum : int { kTrueOutput = 2, kFalseOutput = 3 };

}  // namespace

CGeneratorIfElse::CGeneratorIfElse() {
  UESet(kIfElseInputs, 2);
  InitVersion(version_, kGenVersion);
}

HRESULT CGeneratorIfElse::PackData() {
  // Only the condition is stored here, not valueFormat_. UnpackData must read the same records in
  // the same order before the base class reads its own.
  WriteVersionAndWords(*this, version_, &condition_);
  return CGenerator::PackData();
}

HRESULT CGeneratorIfElse::UnpackData() {
  ReadVersionAndWords(*this, version_, kGenVersion, &condition_);
  return CGenerator::UnpackData();
}

void CGeneratorIfElse::SetCondition(void* data) { condition_ = FirstWord(data); }

// A message without data is no value: nothing is passed on.
void CGeneratorIfElse::OnValue(void* data) {
  if (data)
    SendValue(*this, condition_ != 0 ? kTrueOutput : kFalseOutput, data);
}

void CGeneratorIfElse::OnGUIMessage(GUIMESSAGE* msg) {
  CGenerator::OnGUIMessage(msg);
  OfferMenu(msg, kMenu);
  if (IsCommand(msg, ID_GEN_PROPERTIES))
    ShowProperties();
}

void CGeneratorIfElse::ShowProperties() {
  static const SheetPage kPages[] = {{IDD_GEN_IF_ELSE, nullptr}};
  // A nonzero result alone is not enough, since PropertySheetA returns -1 on failure. Confirmed()
  // shows that a page was applied with a format selected.
  if (ShowSheet(LoadText(IDS_GEN_IF_ELSE_CAPTION).c_str(), kPages, 1) && Confirmed() && valueFormat_ != -1) {
    UpdateHostWindow();
    Generate();
  }
}

void CGeneratorIfElse::OnPageInit(HWND page, int) {
  NewFormatCreator(page);
  // Boundary input 2 is the value pin, so the list opens on the format the container has now.
  FillFormats(GetDlgItem(page, IDC_GEN_IF_ELSE_FORMAT), BoundaryInputFormat(2), false, [](int) { return true; });
}

void CGeneratorIfElse::OnNewFormat(HWND page, int, int format) {
  FillFormats(GetDlgItem(page, IDC_GEN_IF_ELSE_FORMAT), format, false, [](int) { return true; });
}

void CGeneratorIfElse::OnPageCommand(HWND page, int, int control, int code) {
  if (control == IDC_GEN_IF_ELSE_CREATE && code == BN_CLICKED)
    OpenFormatCreator(page);
}

void CGeneratorIfElse::OnPageApply(HWND page, int) {
  const int format = SelectedFormat(GetDlgItem(page, IDC_GEN_IF_ELSE_FORMAT));
  // Without a selection the flag is cleared and the former valueFormat_ stays.
  SetConfirmed(format != -1);
  if (format != -1)
    valueFormat_ = format;
}

int CGeneratorIfElse::Generate() {
  if (!BeginOnContainer())
    return 0;
  DeleteInputsAbove(1);  // the condition stays with its wiring
  DeleteOutputsAbove(0);
  SetPinLayout(1, 0, 2, 0);
  // The pins need the format's id inside the generation, so the import comes before them and its
  // result replaces the chosen id.
  valueFormat_ = Import(valueFormat_);
  int pin = 0;
  AddInputPin(valueFormat_, PINSIDE_LEFT, &pin, LoadText(IDS_GEN_IF_ELSE_VALUE).c_str());
  AddOutputPin(valueFormat_, PINSIDE_RIGHT, &pin, LoadText(IDS_GEN_IF_ELSE_TRUE).c_str());
  AddOutputPin(valueFormat_, PINSIDE_RIGHT, &pin, LoadText(IDS_GEN_IF_ELSE_FALSE).c_str());
  const int self = GetElementId();
  // Element 0 is the container. The condition kept input 1, so the new value pin is input 2.
  Connect(0, 2, self, kOwnValueInput);
  Connect(self, kOwnTrueOutput, 0, 1);
  Connect(self, kOwnFalseOutput, 0, 2);
  DrawFace();
  Commit();
  return 1;
}

void CGeneratorIfElse::DrawFace() {
  const COLORREF wire = WireColour(valueFormat_);
  HandOverFace(kFaceWidth, kFaceHeight, [&](FaceCanvas& face) {
    face.Bevel();
    face.Text(8, 2, "T", 8);
    face.Text(8, 8, "F", 8);
    // The input stub at y 8 forks to y 5 for true and y 11 for false, and both branches run to the
    // right edge at x 16.
    for (const auto& [from, to] : {std::pair<POINT, POINT>{{2, 8}, {8, 5}},
                                   {{2, 8}, {8, 11}},
                                   {{13, 5}, {16, 5}},
                                   {{13, 11}, {16, 11}},
                                   {{0, 8}, {2, 8}}})
      face.Line(wire, {from, to});
    face.Plus(4, 3, 5, 2);
  });
}

}  // namespace tolq::gen
