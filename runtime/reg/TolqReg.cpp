// The registration library: registers the component libraries of an installation as COM
// servers. The program loads it at each start and calls RegisterNewCOMDlls, which registers a
// library only when it is newer than the file registered for its class id. What a library's
// load told is kept (RegistrationCache), so that a start with no new or changed library loads
// none of them.
//
// It loads and runs every "*.dll" of the folders it scans: those folders must be writable by
// administrators only.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "base/Handles.h"
#include "StubInfo.h"
#include "reg/FileVersion.h"
#include "reg/RegistrationCache.h"

namespace {

using tolq::registration::ReadFileVersion;
using tolq::registration::VersionByApi;
using tolq::registration::RegistrationCache;

constexpr DWORD kKeyNameSize = 260;
constexpr HRESULT kRegisterFailed = E_UNEXPECTED;

HMODULE g_module = nullptr;
// Set by RegisterNewCOMDlls and kept while the library stays loaded, so that a later
// RegisterCOMDlls of the same load also compares versions.
bool g_newOnly = false;

using RegistrationExport = HRESULT(STDAPICALLTYPE*)();
using GetInfoExport = int(STDAPICALLTYPE*)(GUID*);

template <class Export>
Export FindExport(HMODULE module, const char* name) {
  return reinterpret_cast<Export>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

tolq::UniqueModule LoadComponentLibrary(const std::string& path) {
  return tolq::UniqueModule(LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

bool EndsWithNoCase(const std::string& text, const char* ending) {
  const size_t length = strlen(ending);
  return text.size() >= length && lstrcmpiA(text.c_str() + text.size() - length, ending) == 0;
}

tolq::UniqueFile OpenForReading(const std::string& path) {
  return tolq::UniqueFile(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
}

// Version, last-write time and size, read without loading the library; time and size 0 when
// the file cannot be opened for reading. The version comes from the file's own version
// resource where it has the plain layout, else from the version API.
RegistrationStamp StampOf(const std::string& path) {
  RegistrationStamp stamp{};
  tolq::UniqueFile file = OpenForReading(path);
  FILETIME written{};
  LARGE_INTEGER size{};
  if (file && GetFileTime(file.get(), nullptr, nullptr, &written)) {
    stamp.writtenLow = written.dwLowDateTime;
    stamp.writtenHigh = written.dwHighDateTime;
  }
  const bool sized = file && GetFileSizeEx(file.get(), &size);
  if (sized)
    stamp.fileSize = static_cast<uint64_t>(size.QuadPart);
  const std::optional<uint64_t> read = sized ? ReadFileVersion(file.get(), stamp.fileSize) : std::nullopt;
  stamp.version = read ? *read : VersionByApi(path);
  return stamp;
}

// Both exports: unregister, then register; only the register export: register; else nothing.
void RegisterPlain(const std::string& path) {
  tolq::UniqueModule library = LoadComponentLibrary(path);
  if (!library)
    return;
  auto registerServer = FindExport<RegistrationExport>(library.get(), "DllRegisterServer");
  auto unregisterServer = FindExport<RegistrationExport>(library.get(), "DllUnregisterServer");
  if (!registerServer)
    return;
  if (unregisterServer)
    unregisterServer();
  registerServer();
}

// The registry form of the class id's InprocServer32 key.
std::string ServerKeyName(const GUID& clsid) {
  wchar_t wide[40] = {};
  if (!StringFromGUID2(clsid, wide, 40))
    return {};
  char narrow[40] = {};
  WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, sizeof narrow, nullptr, nullptr);
  return std::string("CLSID\\") + narrow + "\\InprocServer32";
}

// The path registered under the key, with its environment strings expanded when it is stored
// as an expandable text; empty when there is none or it is not a text.
std::string RegisteredPath(const std::string& keyName) {
  char path[MAX_PATH] = {};
  DWORD size = sizeof path;
  DWORD type = REG_NONE;
  if (RegGetValueA(HKEY_CLASSES_ROOT, keyName.c_str(), nullptr, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                   &type, path, &size) != ERROR_SUCCESS)
    return {};
  if (type != REG_EXPAND_SZ)
    return path;
  char expanded[MAX_PATH] = {};
  const DWORD length = ExpandEnvironmentStringsA(path, expanded, MAX_PATH);
  if (length == 0 || length > MAX_PATH)
    return {};
  return expanded;
}

// Whether the library at `path` with the stamp is newer than the file registered under the
// key: none registered, a higher version, or the same version written later. The registered
// file itself is never newer than itself.
bool NewerThanRegistered(const std::string& keyName, const std::string& path, const RegistrationStamp& stamp) {
  const std::string registered = RegisteredPath(keyName);
  if (registered.empty())
    return true;
  if (lstrcmpiA(registered.c_str(), path.c_str()) == 0)
    return false;
  const RegistrationStamp other = StampOf(registered);
  if (other.version != stamp.version)
    return other.version < stamp.version;
  const FILETIME registeredWritten{other.writtenLow, other.writtenHigh};
  const FILETIME written{stamp.writtenLow, stamp.writtenHigh};
  return CompareFileTime(&registeredWritten, &written) == -1;
}

// Registers the library when it is newer than the file registered for its class id. A library
// the records know unchanged is not loaded to ask for its class id: when it is not newer,
// nothing is loaded at all; when it is, it is asked again as a new one. The key is created
// only to register.
HRESULT RegisterComponentDll(const std::string& path, RegistrationCache& cache) {
  const RegistrationStamp stamp = StampOf(path);
  if (const std::optional<RegistrationRecord> known = cache.Known(path, stamp)) {
    if (known->kind == kRegistrationNoGetInfo)
      return kRegisterFailed;
    const std::string keyName = ServerKeyName(known->classId);
    if (!keyName.empty() && !NewerThanRegistered(keyName, path, stamp))
      return S_OK;
  }
  GUID clsid{};
  {
    tolq::UniqueModule library = LoadComponentLibrary(path);
    if (!library)
      return kRegisterFailed;
    auto getInfo = FindExport<GetInfoExport>(library.get(), "DllGetInfo");
    if (!getInfo) {
      cache.Remember(path, stamp, kRegistrationNoGetInfo, GUID{});
      return kRegisterFailed;
    }
    getInfo(&clsid);
    cache.Remember(path, stamp, kRegistrationClassId, clsid);
  }
  const std::string keyName = ServerKeyName(clsid);
  if (keyName.empty())
    return kRegisterFailed;
  if (!NewerThanRegistered(keyName, path, stamp))
    return S_OK;
  HKEY created = nullptr;
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, keyName.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &created,
                      nullptr) != ERROR_SUCCESS)
    return kRegisterFailed;
  tolq::UniqueRegKey key(created);
  RegisterPlain(path);
  return S_OK;
}

// `newOnly`: the records of a pass that registers only libraries newer than their registered
// file; null when every library is registered.
void RegisterFound(const std::string& path, RegistrationCache* newOnly) {
  if (path.size() >= MAX_PATH)
    return;
  if (newOnly)
    RegisterComponentDll(path, *newOnly);
  else
    RegisterPlain(path);
}

// Calls `visit` with the name of every entry matching the pattern; whether the search could
// be closed (false when nothing was found).
template <class Visit>
bool ForEachEntry(const std::string& pattern, Visit visit) {
  if (pattern.size() >= MAX_PATH)
    return false;
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE)
    return false;
  do {
    visit(found);
  } while (FindNextFileA(search, &found));
  return FindClose(search) != FALSE;
}

// A run time's "ModanDir" as the stub reads it: at most 260 bytes of any type, the text ending
// at its own terminator or at the stored size; nothing when there is no such value.
std::optional<std::string> RuntimeFolder(HKEY runtimes, const char* version) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(runtimes, version, 0, KEY_READ, &opened) != ERROR_SUCCESS)
    return std::nullopt;
  tolq::UniqueRegKey key(opened);
  char value[MAX_PATH + 1] = {};
  DWORD size = MAX_PATH;
  if (RegQueryValueExA(key.get(), kRuntimeFolderValue, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return std::string(value, strnlen(value, size < MAX_PATH ? size : MAX_PATH));
}

bool IsFolder(const WIN32_FIND_DATAA& entry) { return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// Every "*.dll" file directly in the folder (which ends with a backslash).
bool RegisterFolder(const std::string& folder, RegistrationCache* newOnly) {
  return ForEachEntry(folder + "*.dll", [&](const WIN32_FIND_DATAA& entry) {
    if (!IsFolder(entry) && EndsWithNoCase(entry.cFileName, ".dll"))
      RegisterFound(folder + entry.cFileName, newOnly);
  });
}

// Place 1: each folder under "system\" beside this library, except those beginning with ".".
bool RegisterOwnSystemFolders(RegistrationCache* newOnly) {
  char own[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(g_module, own, MAX_PATH);
  if (length == 0 || length >= MAX_PATH)
    return false;
  std::string system(own);
  system = system.substr(0, system.find_last_of('\\') + 1) + "system\\";
  bool closed = ForEachEntry(system + "*.*", [&](const WIN32_FIND_DATAA& entry) {
    if (IsFolder(entry) && entry.cFileName[0] != '.')
      RegisterFolder(system + entry.cFileName + "\\", newOnly);
  });
  return closed;
}

// The folder a run time's "ModanDir" value names, as an absolute path ending in a backslash,
// when it may be scanned: an existing folder on a local drive. An empty value (the root of
// the current drive), a relative one (below the current directory) and a network path are
// never scanned: the libraries found there would be loaded.
std::optional<std::string> ScannableRuntimeFolder(const std::string& value) {
  const bool drivePath = value.size() >= 3 && value[1] == ':' && (value[2] == '\\' || value[2] == '/') &&
                         ((value[0] >= 'A' && value[0] <= 'Z') || (value[0] >= 'a' && value[0] <= 'z'));
  if (!drivePath)
    return std::nullopt;
  char full[MAX_PATH] = {};
  const DWORD length = GetFullPathNameA(value.c_str(), MAX_PATH, full, nullptr);
  if (length == 0 || length >= MAX_PATH - 1)
    return std::nullopt;
  std::string folder(full, length);
  if (folder.back() != '\\')
    folder.push_back('\\');
  const char root[] = {folder[0], ':', '\\', '\0'};
  if (GetDriveTypeA(root) == DRIVE_REMOTE)
    return std::nullopt;
  const DWORD attributes = GetFileAttributesA(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    return std::nullopt;
  return folder;
}

// Place 2: for each installed run time, its folder itself (through ".") and each folder in it.
// The run-time key is only read here: it is opened, never created.
bool RegisterRuntimeFolders(RegistrationCache* newOnly) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRuntimeKey, 0, KEY_READ, &opened) != ERROR_SUCCESS)
    return false;
  tolq::UniqueRegKey runtimes(opened);
  bool closed = false;
  for (DWORD index = 0;; ++index) {
    char name[kKeyNameSize] = {};
    DWORD nameSize = kKeyNameSize;
    if (RegEnumKeyExA(runtimes.get(), index, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    const std::optional<std::string> folder = RuntimeFolder(runtimes.get(), name);
    if (!folder)
      continue;
    const std::optional<std::string> scanned = ScannableRuntimeFolder(*folder);
    if (!scanned)
      continue;
    const std::string& base = *scanned;
    closed = ForEachEntry(base + "*.*", [&](const WIN32_FIND_DATAA& entry) {
      if (!IsFolder(entry) || strcmp(entry.cFileName, "..") == 0)
        return;
      // "." is the run time's folder itself, registered by its plain path.
      RegisterFolder(strcmp(entry.cFileName, ".") == 0 ? base : base + entry.cFileName + "\\", newOnly);
    });
  }
  return closed;
}

// Place 3: "tolq*.dll" of the system directory, always registered again.
bool RegisterSystemDirectoryLibraries() {
  char directory[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryA(directory, MAX_PATH);
  if (length == 0 || length >= MAX_PATH)
    return false;
  const std::string base = std::string(directory) + "\\";
  return ForEachEntry(base + "tolq*.dll", [&](const WIN32_FIND_DATAA& entry) {
    if (!IsFolder(entry) && EndsWithNoCase(entry.cFileName, ".dll"))
      RegisterFound(base + entry.cFileName, nullptr);
  });
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

// Registers every library found; nonzero when the last search could be closed.
BOOL WINAPI RegisterCOMDlls() {
  std::optional<RegistrationCache> records;
  if (g_newOnly)
    records = RegistrationCache::Open();
  RegistrationCache* newOnly = records ? &*records : nullptr;
  RegisterOwnSystemFolders(newOnly);
  RegisterRuntimeFolders(newOnly);
  if (newOnly)
    newOnly->ForgetUnseen();
  return RegisterSystemDirectoryLibraries();
}

BOOL WINAPI RegisterNewCOMDlls() {
  g_newOnly = true;
  return RegisterCOMDlls();
}

}  // extern "C"
