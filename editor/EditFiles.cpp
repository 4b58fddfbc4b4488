// The editing view's file choosers (symbol bitmap, replacing component, "save as"), the
// values it keeps per window, and the commands that replace components or save a
// sub-diagram.
#include <windows.h>

#include <cstring>
#include <string>

#include "dialogs/EditSettings.h"
#include "dialogs/EditDialogs.h"
#include "EditorRes.h"
#include "ElemObjectUIEdit.h"
#include "ElemObjectUIEditRun.h"
#include "framework/EngineServices.h"
#include "framework/Module.h"
#include "engine/include/TolqMessages.h"

using namespace tolq::editor;

namespace {

// Runs the file choosers, keeps values per window, and carries out the commands that replace a
// component from a file or save a sub-diagram to one. Each chooser starts in the folder of its own
// setting and writes the folder back only after a positive offset, the sign of a confirmed choice.
// The commands act on the front of the selection and stop when it is empty or no file was chosen.
// ReplaceSelectedComponent loads and swaps the component itself, while ReplaceSelectedType hands
// the node's identity and the path to the host.
constexpr const char* kBitmapPattern = "*.bmp";
constexpr const char* kBitmapExtension = "bmp";
constexpr const char* kBitmapFilterName = "Bitmap";
constexpr const char* kDiagramPattern = "*.wvr";
constexpr const char* kDiagramExtension = "wvr";

// Writes the folder of a confirmed choice back to its setting.
void RememberFolder(const char* setting, const std::string& path, int offset) {
  SystemService* system = tolq::GetSystemService();
  const std::string folder = FolderOfChoice(path, offset);
  // A folder that would not fit kFolderSize with its terminator is not stored. The size passed on
  // counts the terminator: 7 characters are written as 8 bytes.
  if (system && !folder.empty() && folder.size() < kFolderSize)
    system->WriteSetting("", setting, kSettingText, folder.c_str(), static_cast<int>(folder.size()) + 1);
}

std::string DiagramFilterName() {
  // Zeroed beforehand, so a string that cannot be loaded gives an empty filter name.
  char name[100] = {};
  LoadStringA(tolq::ModuleInstance(), IDS_ED_DIAGRAM_FILES, name, sizeof name);
  return name;
}

}  // namespace

bool CElemObjectUIEdit::AskSymbolBitmap(std::string* path) {
  SystemService* system = tolq::GetSystemService();
  if (!system || !path)
    return false;
  const std::string folder = ReadFolderSetting(system, kBitmapDirSetting);
  const int offset =
      OpenFileDialog(kBitmapFilterName, kBitmapPattern, folder, kBitmapExtension, path, true, IDS_ED_IMPORT_TITLE);
  if (offset <= 0)
    return false;
  RememberFolder(kBitmapDirSetting, *path, offset);
  return true;
}

// Returns the dialog's offset, and callers treat 0 or less as "no file". Without a system service
// it is 0 and no dialog opens.
int CElemObjectUIEdit::AskReplacementFile(std::string* path) {
  SystemService* system = tolq::GetSystemService();
  if (!system || !path)
    return 0;
  const std::string folder = ReadFolderSetting(system, kReplaceDirSetting);
  const int offset = OpenFileDialog(DiagramFilterName(), kDiagramPattern, folder, kDiagramExtension, path, true,
                                    IDS_ED_REPLACE_TITLE);
  if (offset > 0)
    RememberFolder(kReplaceDirSetting, *path, offset);
  return offset;
}

// Has a folder setting apart from the replacing chooser's, so saving somewhere does not move where
// replacing starts.
int CElemObjectUIEdit::AskSaveAsFile(std::string* path) {
  SystemService* system = tolq::GetSystemService();
  if (!system || !path)
    return 0;
  const std::string folder = ReadFolderSetting(system, kFilesDirSetting);
  const int offset =
      SaveFileDialog(DiagramFilterName(), kDiagramPattern, folder, kDiagramExtension, path, IDS_ED_SAVE_AS_TITLE);
  if (offset > 0)
    RememberFolder(kFilesDirSetting, *path, offset);
  return offset;
}

// The key combines the name with the window of view 0, which keeps the values of different editor
// windows apart. Null arguments, sizes below 1 and a missing service are passed over without a
// report.
void CElemObjectUIEdit::StoreViewValue(const char* name, const void* value, int size) {
  SystemService* system = tolq::GetSystemService();
  if (!system || !name || !value || size <= 0)
    return;
  system->SetNamedValue(ViewValueKey(name, GetHwnd(0)).c_str(), value, size);
}

// The counterpart of StoreViewValue: the same window goes into the key.
bool CElemObjectUIEdit::ReadViewValue(const char* name, void* value, int size) {
  return ReadViewValue(name, value, size, GetHwnd(0));
}

// Taking the window as a parameter lets a caller read values kept under another window. On false
// `value` is untouched, so a default put there beforehand survives.
bool CElemObjectUIEdit::ReadViewValue(const char* name, void* value, int size, HWND window) {
  SystemService* system = tolq::GetSystemService();
  if (!system || !name || !value || size <= 0)
    return false;
  int stored = 0;
  const void* data = system->GetNamedValue(ViewValueKey(name, window).c_str(), &stored);
  // A value shorter than asked for is not taken.
  if (!data || stored < size)
    return false;
  // Only the first `size` bytes are taken. Of an 8-byte raster, a reader asking for 4 gets x
  // alone.
  std::memcpy(value, data, size);
  return true;
}

// ---------------------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------------------
bool CElemObjectUIEdit::ReplaceSelectedComponent() {
  EngineInstance* instance = Instance();
  ComponentNode* target = selection_.empty() ? nullptr : selection_.front().node;
  if (!instance || !target)
    return false;
  std::string path;
  if (AskReplacementFile(&path) <= 0)
    return false;
  WaitCursor();
  instance->BeginModification();
  std::optional<LoadedComponent> loaded = LoadComponentFile(path.c_str());
  if (!loaded) {
    ArrowCursor();
    return false;   // a file that cannot be loaded ends it without a word
  }
  // The check needs the loaded instance and its component 1, so it can only follow the loading. It
  // comes before the swap, so a refused file leaves the target where it is.
  if (!MayInsert(loaded->instance.get(), loaded->instance->GetComponent(1), target)) {
    // The loaded component is dropped and the cursor restored first, as the message box waits for
    // the user.
    loaded.reset();
    ArrowCursor();
    ShowStringMessage(IDS_ED_NOT_REPLACEABLE, IDS_ED_INFO_CAPTION, MB_OK | MB_ICONINFORMATION);
    return false;
  }
  // The target is named by its element id. Forget follows whatever Replace returns, so nothing
  // stays armed for a later call.
  replacement_.Arm(target->elementId, loaded->instance);
  const bool replaced = replacement_.Replace(false);
  replacement_.Forget();
  ArrowCursor();
  // The host hears of a change only if one took place.
  if (replaced)
    NotifyHost(HM_CHANGED, kChangedGeneral, 0);
  return replaced;
}

// True means that the request was passed to the host, not that the replacement succeeded. The
// whole hierarchy goes by a posted message, a single sub-diagram by a direct notification.
bool CElemObjectUIEdit::ReplaceSelectedType(bool wholeHierarchy) {
  ComponentNode* node = selection_.empty() ? nullptr : selection_.front().node;
  if (!node)
    return false;
  if (wholeHierarchy) {
    // The request is posted: the path must outlive this call, until the host has read it.
    std::string path;
    if (AskReplacementFile(&path) <= 0)
      return false;
    postedPath_ = path;
    WaitCursor();
    if (HWND host = GetHwnd(0))
      PostMessageA(host, HM_SELECTSUB, static_cast<WPARAM>(node->identity),
                   reinterpret_cast<LPARAM>(postedPath_.c_str()));
    ArrowCursor();
    return true;
  }
  std::string path;
  if (AskReplacementFile(&path) <= 0)
    return false;
  // This buffer ends with the method, so the host must be finished with the path when NotifyHost
  // returns. A path of kFolderSize or more characters is cut.
  char local[kFolderSize] = {};
  lstrcpynA(local, path.c_str(), sizeof local);
  WaitCursor();
  NotifyHost(HM_OPENSUB, static_cast<WPARAM>(node->identity), reinterpret_cast<LPARAM>(local));
  ArrowCursor();
  return true;
}

// Opens the selected node as an instance of its own under the chosen path, prepares it with two
// messages and saves it there.
bool CElemObjectUIEdit::SaveSelectedSubDiagram() {
  EngineInstance* instance = Instance();
  ComponentNode* node = selection_.empty() ? nullptr : selection_.front().node;
  if (!instance || !node)
    return false;
  std::string path;
  if (AskSaveAsFile(&path) <= 0)
    return false;
  // Starts as null because the result of OpenSubInstance is not looked at: a pointer still null is
  // what tells of failure.
  EngineInstance* opened = nullptr;
  instance->OpenSubInstance(node->elementId, path.c_str(), &opened);
  // Takes over the reference just received, so each return below releases the instance.
  const auto sub = tolq::ComPtr<EngineInstance>::Adopt(opened);
  if (!sub)
    return false;
  const InfoRecord* info = sub->GetInfo();
  // The receiver is the first node of the instance's info; kEditorElementId stands in when there
  // is no info or no node.
  const int editor = info && info->firstNode ? info->firstNode->elementId : kEditorElementId;
  // Both messages go out before Save, so that what they change in the instance is in place when
  // the file is written.
  GUIMESSAGE identity{GUIMSG_RESETTRANSFORM, nullptr, 0, nullptr};
  sub->SendGuiToNode(editor, &identity);
  BSTMESSAGE down{STDMSG_LEVELDOWN, nullptr, 0, nullptr};
  sub->SendToRoot(&down);
  // Save reports success as 0, turned into true here.
  return sub->Save(path.c_str()) == 0;
}
