// The editing view's commands that open its dialogs and choosers: replacing, "save as",
// the tooltips of the diagram and its pins, the rasters, the debug window, comment formats
// and the data sheets.
#include <windows.h>

#include <string>

#include "ComponentNodes.h"
#include "EditorRes.h"
#include "framework/Module.h"
#include "ElemObjectUIEdit.h"
#include "framework/EngineServices.h"
#include "engine/include/TolqMessages.h"
#include "dialogs/DataSheet.h"
#include "dialogs/EditDebugLog.h"
#include "dialogs/EditDialogs.h"
#include "dialogs/EditSettings.h"

using namespace tolq::editor;

namespace {

// wParam of HM_CHANGED after a pin's tooltip or the symbol's tooltip changed.
constexpr WPARAM kChangedPinName = 2, kChangedSymbolName = 7;
// Bounds the whole title, prefix and view caption together, with the terminating zero included.
constexpr int kDebugTitleSize = 1024;

}  // namespace

// The result tells whether the id belongs here, not whether the command did anything: a cancelled
// dialog or an empty selection still gives true, because the results of the called methods are
// dropped. False is left for ids that no case knows.
bool CElemObjectUIEdit::ExtraCommand(const CommandRecord& command) {
  switch (command.commandId) {
    case IDC_ED_REPLACE:
      ReplaceSelectedComponent();
      return true;
    case IDC_ED_REPLACE_SUB:
    case IDC_ED_REPLACE_MAIN:
      ReplaceSelectedType(command.commandId == IDC_ED_REPLACE_MAIN);
      return true;
    case IDC_ED_SAVE_AS:
      SaveSelectedSubDiagram();
      return true;
    case IDC_ED_PIN_TOOLTIP:
      EditPinTooltip();
      return true;
    case IDC_ED_SYMBOL_TOOLTIP:
      EditSymbolTooltip();
      return true;
    case IDC_ED_DEBUG_INFO:
      ShowDebugWindow();
      return true;
    case IDC_ED_RASTER:
      RasterDialog(command.view, true);
      return true;
    case IDC_ED_COMPONENT_DATA:
      // Only the front of the selection is shown, and an empty selection is passed over quietly.
      if (!selection_.empty() && selection_.front().node)
        ShowDataSheet(Instance(), selection_.front().node);
      return true;
    case IDC_ED_DIAGRAM_DATA:
      if (ComponentNode* own = DiagramRecord())
        ShowDataSheet(Instance(), own);
      return true;
    // FormatComment switches over these same ids. A new format command needs a case in both
    // places, or it ends in one of the two defaults.
    case IDC_ED_ALIGN_LEFT:
    case IDC_ED_ALIGN_RIGHT:
    case IDC_ED_ALIGN_CENTRE:
    case IDC_ED_BOLD:
    case IDC_ED_ITALIC:
    case IDC_ED_CAPITALS:
    case IDC_ED_SIZE_6:
    case IDC_ED_SIZE_8:
    case IDC_ED_SIZE_12:
    case IDC_ED_SIZE_16:
    case IDC_ED_SIZE_20:
    case IDC_ED_FONT_SIZE:
    case IDC_ED_FONT:
      FormatComment(command.commandId);
      return true;
    default:
      return false;
  }
}

// Both rasters travel through AskRasters in one LONG, the symbol's x in the low word and the
// connection's x in the high word. Symbol 8 and connection 4 go in as 0x00040008 and come out the
// same way. False means that nothing was set.
bool CElemObjectUIEdit::RasterDialog(int view, bool store) {
  const Raster symbol = Rasters().StoredSymbol(), connection = Rasters().StoredConnection();
  // A view number out of range falls back to the window of view 0.
  HWND owner = GetHwnd(view >= 0 && view < kViewCount ? view : 0);
  const LONG packed = MAKELONG(static_cast<WORD>(static_cast<int16_t>(symbol.x)),
                               static_cast<WORD>(static_cast<int16_t>(connection.x)));
  const LONG chosen = AskRasters(owner, packed);
  // Zero is the "no choice" answer, so a pair with both halves 0 cannot be told apart from it.
  if (chosen == 0)
    return false;
  // The int16_t casts bring the sign back: a half of 0xFFFF becomes -1, not 65535.
  const int s = static_cast<int16_t>(LOWORD(chosen)), c = static_cast<int16_t>(HIWORD(chosen));
  // One number serves both axes, so a confirmed choice makes each raster square.
  Rasters().SetStored(Raster{s, s}, Raster{c, c});
  if (store) {
    // Read back after SetStored, so that the kept value is the one Rasters() now holds.
    const Raster stored = Rasters().StoredSymbol();
    // The value is x then y, 8 bytes in all. A reader that asks ReadViewValue for more gets
    // nothing.
    const int32_t data[2] = {stored.x, stored.y};
    StoreViewValue(kSymbolRasterValue, data, sizeof data);
  }
  return true;
}

bool CElemObjectUIEdit::EditSymbolTooltip() {
  SystemService* system = tolq::GetSystemService();
  const ComponentRecord* root = RootRecord();
  // A missing link anywhere in this chain ends the method before a dialog opens.
  NameRecord* names = root && root->boundary && root->boundary->descriptor ? root->boundary->descriptor->names : nullptr;
  if (!system || !names)
    return false;
  std::string text = names->name ? names->name : "";
  if (!AskTooltip(GetActiveWindow(), IDD_ED_SYMBOL_TOOLTIP, &text))
    return false;
  // The name is set before the host is notified, so that a host that reads it in response finds
  // the new text.
  system->SetSymbolName(names, text.c_str());
  NotifyHost(HM_CHANGED, kChangedSymbolName, 0);
  return true;
}

bool CElemObjectUIEdit::EditPinTooltip() {
  SystemService* system = tolq::GetSystemService();
  const ComponentRecord* root = RootRecord();
  ComponentNode* boundary = root ? root->boundary : nullptr;
  NameRecord* names = boundary && boundary->descriptor ? boundary->descriptor->names : nullptr;
  // Taken from the hit once, so that a hit changing while the dialog is open cannot move the text
  // to another pin.
  const int code = hit_.pinCode;
  // A code within the range is not enough: the boundary must also have that pin.
  if (!system || !names || code < kCodeInputFirst || code > kCodeOutputLast || !PinOf(boundary, code))
    return false;
  const char* name = PinNameOf(boundary, code);
  std::string text = name ? name : "";
  const bool input = code < kCodeOutputFirst;
  if (!AskTooltip(GetActiveWindow(), input ? IDD_ED_OUTPUT_TOOLTIP : IDD_ED_INPUT_TOOLTIP, &text))
    return false;
  // The tables count from 0, so the first code of the group is subtracted: kCodeOutputFirst + 2 is
  // entry 2 of table B.
  if (input)
    system->SetTableAPinName(names, code - kCodeInputFirst, text.c_str());
  else
    system->SetTableBPinName(names, code - kCodeOutputFirst, text.c_str());
  NotifyHost(HM_CHANGED, kChangedPinName, 0);
  return true;
}

// Keeps one debug window per object in debugWindow_ and returns it, or null when it could not be
// opened.
HWND CElemObjectUIEdit::ShowDebugWindow() {
  EngineInstance* instance = Instance();
  HWND view = GetHwnd(0);
  if (!instance || !view)
    return nullptr;
  // The handle outlives a window that has been closed, hence IsWindow besides the null test.
  if (!debugWindow_ || !IsWindow(debugWindow_)) {
    debugWindow_ = OpenDebugLog(view, instance->GetId());
    if (!debugWindow_)
      return nullptr;
    ShowWindow(debugWindow_, SW_SHOW);
  } else {
    BringWindowToTop(debugWindow_);
  }
  char title[kDebugTitleSize] = {};
  lstrcpynA(title, tolq::LoadText(IDS_ED_DEBUG_TITLE).c_str(), sizeof title);
  const int used = lstrlenA(title);
  // The view's caption goes behind the prefix. The count includes the terminator: after a prefix
  // of 10 characters 1014 bytes are left, room for 1013 characters.
  GetWindowTextA(view, title + used, kDebugTitleSize - used);
  SetWindowTextA(debugWindow_, title);
  return debugWindow_;
}
