#include "ide/core/FileBoxes.h"

#include <commdlg.h>

#include "framework/Module.h"
#include "ide/core/MessageBoxes.h"

std::string FileFilter(std::initializer_list<FilterEntry> entries) {
  std::string filter;
  for (const FilterEntry& entry : entries) {
    filter += tolq::LoadText(entry.description) + " " + entry.pattern;
    filter.push_back('\0');
    filter += entry.pattern;
    filter.push_back('\0');
  }
  filter.push_back('\0');
  return filter;
}

namespace {

// The extension of the filter entry (1 for the first), or null.
const char* ExtensionOfEntry(const std::vector<const char*>& extensions, DWORD entry) {
  return entry >= 1 && entry <= extensions.size() ? extensions[entry - 1] : nullptr;
}

// The box's hook: when the user picks another filter entry, that entry's extension becomes
// the one the box adds, so that the overwrite question sees the name that will be written.
UINT_PTR CALLBACK KeepExtensionInStep(HWND hook, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_NOTIFY)
    return 0;
  const auto* notify = reinterpret_cast<const OFNOTIFYA*>(lParam);
  if (notify->hdr.code != CDN_TYPECHANGE || !notify->lpOFN)
    return 0;
  const auto* extensions = reinterpret_cast<const std::vector<const char*>*>(notify->lpOFN->lCustData);
  const char* extension = extensions ? ExtensionOfEntry(*extensions, notify->lpOFN->nFilterIndex) : nullptr;
  SendMessageA(GetParent(hook), CDM_SETDEFEXT, 0, reinterpret_cast<LPARAM>(extension ? extension : ""));
  return 0;
}

}  // namespace

ChosenFile ShowFileBox(const FileBoxRequest& request) {
  const std::string title = request.title ? tolq::LoadText(request.title) : std::string();
  char path[MAX_PATH] = {};
  if (request.proposedFrom)
    GetFileTitleA(request.proposedFrom, path, MAX_PATH);
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = ActiveBoxOwner();
  dialog.lpstrFilter = request.filter.c_str();
  dialog.lpstrFile = path;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrInitialDir = request.folder.empty() ? nullptr : request.folder.c_str();
  dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
  dialog.lpstrDefExt = request.extension;
  if (request.extensionByFilter) {
    dialog.nFilterIndex = 1;
    dialog.lpstrDefExt = ExtensionOfEntry(*request.extensionByFilter, 1);
    dialog.lCustData = reinterpret_cast<LPARAM>(request.extensionByFilter);
    dialog.lpfnHook = KeepExtensionInStep;
    dialog.Flags |= OFN_ENABLEHOOK;
  }
  // OFN_NOCHANGEDIR: the current directory stays where the program started, never a folder of
  // the user's files (a program planted there would otherwise be found by name).
  if (request.kind == FileBox::Open) {
    dialog.Flags |= OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameA(&dialog))
      return {};
  } else {
    dialog.Flags |= OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameA(&dialog))
      return {};
  }
  return {path, std::string(path, dialog.nFileOffset), static_cast<int>(dialog.nFilterIndex)};
}

