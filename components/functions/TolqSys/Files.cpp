// The file and directory components.
#include <shlobj.h>

#include <cstring>

#include "framework/Module.h"
#include "SysElements.h"
#include "SysRes.h"

namespace tolq::sys {

namespace {
// Carries out file operations, directory operations, lookups of system folders and file searches
// for four components. Inputs first store names in fields; an action input then passes these to
// Windows and sends a result, a path or a list of matches. PackData and UnpackData keep the fields
// in one fixed order, and the property pages edit the same fields, storing them in ApplyPage. The
// current directory belongs to the whole process: CDirectory changes it on request, while
// CFileSearch moves through it during a search and then goes back.
const OBJ_PROC kFileInputs[] = {ToObjProc(&CFile::InCopy), ToObjProc(&CFile::InSource), ToObjProc(&CFile::InTarget),
                                ToObjProc(&CFile::InDelete), ToObjProc(&CFile::InMove)};
const OBJ_PROC kDirectoryInputs[] = {ToObjProc(&CDirectory::InName), ToObjProc(&CDirectory::InCreate),
                                     ToObjProc(&CDirectory::InRemove), ToObjProc(&CDirectory::InReadCurrent),
                                     ToObjProc(&CDirectory::InMakeCurrent)};
const OBJ_PROC kDirectoryNamesInputs[] = {ToObjProc(&CDirectoryNames::InWindows), ToObjProc(&CDirectoryNames::InSystem),
                                          ToObjProc(&CDirectoryNames::InSpecial)};
const OBJ_PROC kFileSearchInputs[] = {ToObjProc(&CFileSearch::InDirectory), ToObjProc(&CFileSearch::InMask),
                                      ToObjProc(&CFileSearch::InSearch), ToObjProc(&CFileSearch::InSubdirectories)};

// The shell folder ids of the selections 1 to 17.
constexpr int kSpecialFolders[] = {
    CSIDL_APPDATA,        CSIDL_STARTUP,  CSIDL_COMMON_STARTUP,  CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY,
    CSIDL_PRINTHOOD,      CSIDL_PERSONAL, CSIDL_FAVORITES,       CSIDL_FONTS,            CSIDL_NETHOOD,
    CSIDL_PROGRAMS,       CSIDL_COMMON_PROGRAMS, CSIDL_RECENT,   CSIDL_SENDTO,           CSIDL_STARTMENU,
    CSIDL_COMMON_STARTMENU, CSIDL_TEMPLATES};
constexpr int kSpecialFolderCount = static_cast<int>(std::size(kSpecialFolders));
// Selections are saved as positions in this table, and the page fills its list with the same
// number of consecutive texts. Reordering the entries would give saved selections another meaning.
static_assert(kSpecialFolderCount == 17);

// The process's current directory, or false when it cannot be read into 260 characters.
bool CurrentDirectory(std::string* directory) {
  char buffer[kPathBuffer] = {};
  const DWORD length = GetCurrentDirectoryA(kPathBuffer, buffer);
  // When the buffer is too small the call returns the size it needs, not a text length, so a value
  // of kPathBuffer or more is a failure just like 0.
  if (length == 0 || length >= kPathBuffer)
    return false;
  directory->assign(buffer, length);
  return true;
}

// The names of a directory's entries that match `pattern` (in the current directory).
template <class Visit>
void ForEachMatch(const std::string& pattern, Visit visit) {
  // Hands every match to visit unfiltered: directories arrive too, and a pattern such as "*" also
  // brings "." and "..". If nothing matches, visit is not called.
  WIN32_FIND_DATAA found{};
  UniqueFind search(FindFirstFileA(pattern.c_str(), &found));
  if (!search)
    return;
  // FindFirstFileA has already delivered the first match, so it is visited before the next one is
  // fetched into the same structure. A visitor has to copy what it wants to keep.
  do {
    visit(found);
  } while (FindNextFileA(search.get(), &found));
}

std::string FoundName(const WIN32_FIND_DATAA& found) {
  return std::string(found.cFileName, strnlen(found.cFileName, sizeof found.cFileName));
}
}  // namespace

// ---- CFile -------------------------------------------------------------------------------
CFile::CFile() { UESet(kFileInputs, 5); }

// The target comes before the source, as PackData writes them; swapping the two reads would
// exchange the paths of saved components. Without a usable version the fields keep their values.
HRESULT CFile::UnpackData() {
  StateReader reader(*this);
  if (reader.Version()) {
    reader.Text(&target_, kPathField);
    reader.Text(&source_, kPathField);
    reader.Int32(&keepExisting_);
  }
  return CSysElement::UnpackData();
}

HRESULT CFile::PackData() {
  WriteVersion(*this);
  WriteText(*this, target_);
  WriteText(*this, source_);
  WriteInt32(*this, keepExisting_);
  return CSysElement::PackData();
}

void CFile::InSource(void* data) { Guarded([&] { TakeFieldText(data, kPathField, &source_); }); }
void CFile::InTarget(void* data) { Guarded([&] { TakeFieldText(data, kPathField, &target_); }); }

void CFile::InCopy(void*) {
  Guarded([&] {
    // The third argument tells CopyFileA to fail if the target exists, so any keepExisting_ other
    // than 0 protects an existing file and makes the result false.
    SendBool(kResultOutput, !source_.empty() && !target_.empty() &&
                                CopyFileA(source_.c_str(), target_.c_str(), keepExisting_ != 0));
  });
}

void CFile::InDelete(void*) {
  // Deletes the file named as source; the target plays no part.
  Guarded([&] { SendBool(kResultOutput, !source_.empty() && DeleteFileA(source_.c_str())); });
}

void CFile::InMove(void*) {
  Guarded([&] {
    // MoveFileA does not replace an existing file. keepExisting_ is not consulted here, so a
    // target that exists makes the move fail even when overwriting is chosen for copies.
    SendBool(kResultOutput, !source_.empty() && !target_.empty() && MoveFileA(source_.c_str(), target_.c_str()));
  });
}

const CSysElement::PageInfo* CFile::Page() const {
  static const PageInfo info{IDD_SYS_FILE, IDS_SYS_CAPTION_FILE, IDS_SYS_TITLE_PROPERTIES};
  return &info;
}

void CFile::InitPage(HWND page) {
  SetControlText(page, IDC_SYS_EDIT1, source_);
  SetControlText(page, IDC_SYS_EDIT2, target_);
  SetChecked(page, keepExisting_ == 1 ? IDC_SYS_KEEP : IDC_SYS_OVERWRITE, true);
}

void CFile::PageCommand(HWND page, int control, int notification) {
  if (notification != BN_CLICKED || (control != IDC_SYS_BROWSE1 && control != IDC_SYS_BROWSE2))
    return;
  std::string path;
  // Both browse buttons share one dialog, and the button that was clicked decides which edit field
  // receives the path. The fields of the object change only in ApplyPage.
  if (SysCalls().chooseOpenFile(tolq::LoadText(IDS_SYS_FILTER_ALL).c_str(), "*.*", "c:\\", "txt", &path, true))
    SetControlText(page, control == IDC_SYS_BROWSE1 ? IDC_SYS_EDIT1 : IDC_SYS_EDIT2, path);
}

void CFile::ApplyPage(HWND page) {
  source_ = ControlText(page, IDC_SYS_EDIT1, kPathField);
  target_ = ControlText(page, IDC_SYS_EDIT2, kPathField);
  // If neither button is checked, keepExisting_ keeps its value.
  if (IsChecked(page, IDC_SYS_OVERWRITE))
    keepExisting_ = 0;
  else if (IsChecked(page, IDC_SYS_KEEP))
    keepExisting_ = 1;
}

// ---- CDirectory --------------------------------------------------------------------------
CDirectory::CDirectory() { UESet(kDirectoryInputs, 5); }

HRESULT CDirectory::UnpackData() {
  StateReader reader(*this);
  if (reader.Version())
    reader.Text(&name_, kDirectoryField);
  return CSysElement::UnpackData();
}

HRESULT CDirectory::PackData() {
  WriteVersion(*this);
  WriteText(*this, name_);
  return CSysElement::PackData();
}

void CDirectory::InName(void* data) {
  Guarded([&] {
    // A refused name also clears the former one, so a create or remove that follows reports false
    // instead of acting on an older directory.
    if (!TakeFieldText(data, kDirectoryField, &name_)) {
      name_.clear();
      SendBool(kResultOutput, false);
    }
  });
}

void CDirectory::InCreate(void*) {
  Guarded([&] { SendBool(kResultOutput, !name_.empty() && CreateDirectoryA(name_.c_str(), nullptr)); });
}

void CDirectory::InRemove(void*) {
  // RemoveDirectoryA removes only empty directories; one that still has entries gives false.
  Guarded([&] { SendBool(kResultOutput, !name_.empty() && RemoveDirectoryA(name_.c_str())); });
}

void CDirectory::InReadCurrent(void*) {
  Guarded([&] {
    std::string current;
    if (!CurrentDirectory(&current)) {
      SendBool(kResultOutput, false);
      return;
    }
    SendText(kDirectoryOutput, current);
    SendBool(kResultOutput, true);
  });
}

// Reads the directory back after changing it, so the output carries the full path even if name_ is
// relative: from "C:\data\sub", the name ".." sends "C:\data".
void CDirectory::InMakeCurrent(void*) {
  Guarded([&] {
    std::string current;
    if (name_.empty() || !SetCurrentDirectoryA(name_.c_str()) || !CurrentDirectory(&current)) {
      SendBool(kResultOutput, false);
      return;
    }
    SendText(kDirectoryOutput, current);
    SendBool(kResultOutput, true);
  });
}

const CSysElement::PageInfo* CDirectory::Page() const {
  static const PageInfo info{IDD_SYS_DIRECTORY, IDS_SYS_CAPTION_DIRECTORY, IDS_SYS_TITLE_PROPERTIES};
  return &info;
}

void CDirectory::InitPage(HWND page) { SetControlText(page, IDC_SYS_EDIT1, name_); }

void CDirectory::PageCommand(HWND page, int control, int notification) {
  std::string path;
  if (notification == BN_CLICKED && control == IDC_SYS_BROWSE_FOLDER && SysCalls().chooseFolder(&path))
    SetControlText(page, IDC_SYS_EDIT1, path);
}

void CDirectory::ApplyPage(HWND page) { name_ = ControlText(page, IDC_SYS_EDIT1, kDirectoryField); }

// ---- CDirectoryNames ---------------------------------------------------------------------
int SpecialFolderId(int32_t selection) {
  // Selections count from 1 and the table from 0: selection 1 gives CSIDL_APPDATA and 17 gives
  // CSIDL_TEMPLATES. Others, such as 0 or 18 from a saved state, fall back to the desktop instead
  // of reading outside the table.
  return selection >= 1 && selection <= kSpecialFolderCount ? kSpecialFolders[selection - 1] : CSIDL_DESKTOP;
}

CDirectoryNames::CDirectoryNames() { UESet(kDirectoryNamesInputs, 3); }

HRESULT CDirectoryNames::UnpackData() {
  StateReader reader(*this);
  if (reader.Version())
    reader.Int32(&selection_);
  return CSysElement::UnpackData();
}

HRESULT CDirectoryNames::PackData() {
  WriteVersion(*this);
  WriteInt32(*this, selection_);
  return CSysElement::PackData();
}

void CDirectoryNames::InWindows(void*) {
  Guarded([&] {
    char buffer[kPathBuffer] = {};
    const UINT length = GetWindowsDirectoryA(buffer, kPathBuffer);
    // A return value of kPathBuffer or more is the size needed, with no usable path in the buffer,
    // so it is sent as an empty text like a failure.
    SendText(kPathOutput, length > 0 && length < kPathBuffer ? std::string(buffer, length) : std::string());
  });
}

void CDirectoryNames::InSystem(void*) {
  Guarded([&] {
    char buffer[kPathBuffer] = {};
    const UINT length = GetSystemDirectoryA(buffer, kPathBuffer);
    SendText(kPathOutput, length > 0 && length < kPathBuffer ? std::string(buffer, length) : std::string());
  });
}

void CDirectoryNames::InSpecial(void*) {
  Guarded([&] {
    // A folder the shell does not know: an empty text.
    std::string path;
    LPITEMIDLIST raw = nullptr;
    if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, SpecialFolderId(selection_), &raw)) && raw) {
      // The shell allocates the item list and leaves it to the caller to free, so it gets an owner
      // before anything else is done with it.
      UniqueCoTaskMem<ITEMIDLIST> list(raw);
      char buffer[MAX_PATH] = {};
      // Folders that are not part of the file system have no path; the conversion then fails and
      // path stays empty. The call takes no size and expects a buffer of MAX_PATH characters.
      if (SHGetPathFromIDListA(list.get(), buffer))
        path.assign(buffer, strnlen(buffer, sizeof buffer));
    }
    SendText(kPathOutput, path);
  });
}

const CSysElement::PageInfo* CDirectoryNames::Page() const {
  static const PageInfo info{IDD_SYS_DIRECTORY_NAMES, IDS_SYS_CAPTION_DIRECTORY_NAMES, IDS_SYS_TITLE_PROPERTIES};
  return &info;
}

void CDirectoryNames::InitPage(HWND page) {
  // The list counts from 0, hence selection_ - 1 here and index + 1 in ApplyPage.
  FillList(page, IDC_SYS_LIST, IDS_SYS_FOLDER_FIRST, kSpecialFolderCount, selection_ - 1);
}

void CDirectoryNames::ApplyPage(HWND page) {
  const int index = SelectedIndex(page, IDC_SYS_LIST);
  // A negative index means that nothing is selected, and the stored selection stays.
  if (index >= 0)
    selection_ = index + 1;
}

// ---- CFileSearch -------------------------------------------------------------------------
CFileSearch::CFileSearch() { UESet(kFileSearchInputs, 4); }

HRESULT CFileSearch::UnpackData() {
  StateReader reader(*this);
  if (reader.Version()) {
    reader.Text(&directory_, kPathField);
    reader.Text(&mask_, kPathField);
    reader.Int32(&subdirectories_);
  }
  return CSysElement::UnpackData();
}

HRESULT CFileSearch::PackData() {
  WriteVersion(*this);
  WriteText(*this, directory_);
  WriteText(*this, mask_);
  WriteInt32(*this, subdirectories_);
  return CSysElement::PackData();
}

void CFileSearch::InDirectory(void* data) { Guarded([&] { TakeFieldText(data, kPathField, &directory_); }); }
void CFileSearch::InMask(void* data) { Guarded([&] { TakeFieldText(data, kPathField, &mask_); }); }
void CFileSearch::InSubdirectories(void* data) { subdirectories_ = WireInteger(data); }

void CFileSearch::Walk(std::vector<std::string>* paths, std::vector<int32_t>* lengths) {
  std::string current;
  if (!CurrentDirectory(&current))
    return;
  // A drive root such as "C:\" already ends in a separator, while "C:\data" does not; the test
  // avoids a doubled backslash in the path.
  const bool endsInSeparator = !current.empty() && current.back() == '\\';
  ForEachMatch(mask_, [&](const WIN32_FIND_DATAA& found) {
    const std::string name = FoundName(found);
    paths->push_back(current + (endsInSeparator ? "" : "\\") + name);
    lengths->push_back(static_cast<int32_t>(current.size() + name.size() + 1));
  });
  // Subdirectories as "*." lists them on Windows: names without a dot. The names are
  // filtered here, since not every file system treats the pattern so.
  std::vector<std::string> subdirectories;
  ForEachMatch("*.", [&](const WIN32_FIND_DATAA& found) {
    const std::string name = FoundName(found);
    // The dot test also drops "." and "..", without which the walk would enter the same directory
    // again or climb out of the tree.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name.find('.') == std::string::npos)
      subdirectories.push_back(name);
  });
  // The names are gathered first, so the search handle is closed before the walk descends and no
  // handle stays open for each level.
  for (const std::string& name : subdirectories) {
    // A loop of links ends where the path no longer fits and the directory cannot be entered.
    if (!SetCurrentDirectoryA(name.c_str()))
      continue;
    Walk(paths, lengths);
    // The next name is relative to this level, so the walk must come back here before trying it.
    // The full path is used because ".." need not lead back through a link.
    SetCurrentDirectoryA(current.c_str());
  }
}

void CFileSearch::InSearch(void*) {
  Guarded([&] {
    std::string remembered;
    // The directory has to be noted before it is changed, since the search patterns work relative
    // to the current one.
    const bool haveRemembered = CurrentDirectory(&remembered);
    if (directory_.empty() || !SetCurrentDirectoryA(directory_.c_str()))
      return;
    std::vector<std::string> paths;
    std::vector<int32_t> lengths;
    // The two forms of search send different texts: with subdirectories full paths, without them
    // bare file names such as "a.txt".
    if (subdirectories_) {
      Walk(&paths, &lengths);
    } else {
      ForEachMatch(mask_, [&](const WIN32_FIND_DATAA& found) {
        paths.push_back(FoundName(found));
        lengths.push_back(static_cast<int32_t>(paths.back().size()));
      });
    }
    // Goes back before anything is sent, so components that receive the matches run with the
    // directory that was current before the search.
    if (haveRemembered)
      SetCurrentDirectoryA(remembered.c_str());
    // No matches means that nothing is sent at all, just as when the directory is empty or cannot
    // be entered; the receiver gets no empty list.
    if (!paths.empty())
      SendTexts(kMatchesOutput, paths, lengths);
  });
}

const CSysElement::PageInfo* CFileSearch::Page() const {
  static const PageInfo info{IDD_SYS_FILE_SEARCH, IDS_SYS_CAPTION_FILE_SEARCH, IDS_SYS_TITLE_STANDARD};
  return &info;
}

void CFileSearch::InitPage(HWND page) {
  SetControlText(page, IDC_SYS_SEARCH_DIRECTORY, directory_);
  SetControlText(page, IDC_SYS_SEARCH_MASK, mask_);
  SetChecked(page, IDC_SYS_SEARCH_SUBDIRECTORIES, subdirectories_ != 0);
}

void CFileSearch::PageCommand(HWND page, int control, int notification) {
  std::string path;
  if (notification == BN_CLICKED && control == IDC_SYS_BROWSE_FOLDER && SysCalls().chooseFolder(&path))
    SetControlText(page, IDC_SYS_SEARCH_DIRECTORY, path);
}

void CFileSearch::ApplyPage(HWND page) {
  directory_ = ControlText(page, IDC_SYS_SEARCH_DIRECTORY, kPathField);
  mask_ = ControlText(page, IDC_SYS_SEARCH_MASK, kPathField);
  subdirectories_ = IsChecked(page, IDC_SYS_SEARCH_SUBDIRECTORIES) ? 1 : 0;
}

}  // namespace tolq::sys
