/*
 * Follows registry keys from a class id to a type library and numbers the type informations its
 * callers use. The lookup goes from the class key to the library id, then to the highest version
 * key and to LoadRegTypeLib; a step that finds nothing ends it with an error code. RegisteredTypes
 * keeps the loaded library beside a vector whose positions give the handles. HandleAt therefore
 * needs a successful Load first, and each Load empties the vector, after which old numbers may
 * name other objects.
 */
#include "RegisteredTypes.h"

#include <oleauto.h>

#include <cstdlib>
#include <string>

#include "activex/serverbase/ServerRegistration.h"

namespace tolq::typeinfo {
namespace {

constexpr DWORD kKeyTextLimit = ax::kClassesRootTextLimit;

struct LibraryVersion {
  WORD major = 0;
  WORD minor = 0;
  bool found = false;
};

// A version key of a registered library: "major.minor" in hexadecimal.
bool ParseVersion(const char* text, LibraryVersion* version) {
  char* end = nullptr;
  // Both parts are read as hexadecimal and must fit a WORD: "1.a" gives major 1 and minor 10,
  // while "1" without a dot is refused.
  const unsigned long major = std::strtoul(text, &end, 16);
  if (end == text || *end != '.' || major > 0xFFFF)
    return false;
  const char* minorText = end + 1;
  const unsigned long minor = std::strtoul(minorText, &end, 16);
  if (end == minorText || *end != '\0' || minor > 0xFFFF)
    return false;
  version->major = static_cast<WORD>(major);
  version->minor = static_cast<WORD>(minor);
  return true;
}

// The highest version registered for the library.
LibraryVersion HighestVersion(const std::string& libraryText) {
  LibraryVersion best;
  UniqueRegKey key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, ("TypeLib\\" + libraryText).c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
    return best;
  char name[kKeyTextLimit];
  for (DWORD index = 0;; ++index) {
    // RegEnumKeyExA overwrites size with the length of the name found, so the full buffer size is
    // set again for each key.
    DWORD size = sizeof name;
    if (RegEnumKeyExA(key.get(), index, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    LibraryVersion version;
    if (!ParseVersion(name, &version))
      continue;
    // Compared as numbers, major before minor: "10.0" (16) beats "9.0", which a text comparison
    // would put first.
    if (!best.found || version.major > best.major || (version.major == best.major && version.minor > best.minor)) {
      best = version;
      best.found = true;
    }
  }
  return best;
}

}  // namespace

HRESULT LoadClassTypeLibrary(REFCLSID clsid, ITypeLib** out) {
  *out = nullptr;
  const std::string classKey = "CLSID\\" + ax::GuidText(clsid);
  if (!ax::ClassesRootKeyExists(classKey))
    return REGDB_E_CLASSNOTREG;
  std::string libraryText;
  if (!ax::ReadClassesRootDefault(classKey + "\\TypeLib", &libraryText))
    return TYPE_E_LIBNOTREGISTERED;
  std::wstring wide(libraryText.begin(), libraryText.end());
  GUID library;
  if (FAILED(CLSIDFromString(wide.data(), &library)))
    return TYPE_E_LIBNOTREGISTERED;
  // The key name is built from the parsed id, not from the text read in the registry.
  const LibraryVersion version = HighestVersion(ax::GuidText(library));
  if (!version.found)
    return TYPE_E_LIBNOTREGISTERED;
  return LoadRegTypeLib(library, version.major, version.minor, LOCALE_NEUTRAL, out);
}

HRESULT RegisteredTypes::Load(REFCLSID clsid) {
  handles_.clear();
  library_.reset();
  // Set before the lookup, so Clsid() names the requested class even when loading fails.
  clsid_ = clsid;
  return LoadClassTypeLibrary(clsid, library_.put());
}

int RegisteredTypes::HandleOf(ITypeInfo* info) {
  if (!info)
    return 0;
  // A linear search by interface pointer; a new object is appended, so with two entries stored it
  // gets handle 3.
  for (std::size_t i = 0; i < handles_.size(); ++i)
    if (handles_[i].get() == info)
      return static_cast<int>(i + 1);
  handles_.emplace_back(info);
  return static_cast<int>(handles_.size());
}

int RegisteredTypes::HandleAt(int index) {
  // The negative check comes before the cast, which would turn -1 into a huge unsigned index.
  if (!library_ || index < 0 || static_cast<UINT>(index) >= library_->GetTypeInfoCount())
    return 0;
  ComPtr<ITypeInfo> info;
  if (FAILED(library_->GetTypeInfo(static_cast<UINT>(index), info.put())))
    return 0;
  return HandleOf(info.get());
}

ITypeInfo* RegisteredTypes::InfoOf(int handle) const {
  // Handles count from 1 and the vector from 0: with two entries, 1 and 2 are valid and 3 gives
  // null.
  if (handle < 1 || static_cast<std::size_t>(handle) > handles_.size())
    return nullptr;
  return handles_[handle - 1].get();
}

}  // namespace tolq::typeinfo
