// SettingsStore: the program's persistent settings, kept in the registry under
// HKEY_CURRENT_USER\<root>\<section>.
//
//   SettingsStore settings;
//   settings.SetRoot("Software\\Tolq\\Tolqide");
//   int zoom = 100;
//   settings.Write("Desktop\\Window3", "Zoom", SETTING_INT32, &zoom, sizeof zoom);
//   int type = 0, size = sizeof zoom;
//   if (settings.Read("Desktop\\Window3", "Zoom", &type, &zoom, &size)) ...
//
// Value types: SETTING_TEXT (1, REG_SZ; sizes count the terminating zero), SETTING_BYTES
// (3, REG_BINARY) and SETTING_INT32 (4, REG_DWORD, exactly 4 bytes). A null or empty section
// is the root key itself; a section may name nested keys ("Desktop\\Window3").
// Every operation answers false, and changes nothing it was handed, when there is no root,
// an argument is unusable, or the registry refuses.
#pragma once

#include <string>

namespace tolq::engine {

class SettingsStore {
 public:
  // Root key below HKEY_CURRENT_USER for every later call; null or empty = no store.
  void SetRoot(const char* root);
  const std::string& Root() const { return root_; }

  // *size in: the buffer's size; out: the value's size. Absent value: false, nothing written.
  // Buffer too small: false, the buffer untouched, *type and *size report the value.
  bool Read(const char* section, const char* name, int* type, void* buffer, int* size) const;
  // A text is stored up to its first zero within size (a zero is added when it has none).
  bool Write(const char* section, const char* name, int type, const void* data, int size) const;
  bool Delete(const char* section, const char* name) const;
  // The index-th value of the section: its name (zero-terminated, must fit in nameSize bytes)
  // and its type (0 for a registry type the store does not write). False past the last value.
  bool Enum(const char* section, int index, char* nameBuffer, int nameSize, int* type) const;

  static constexpr int kMaxValueSize = 1 << 20;

 private:
  std::string KeyPath(const char* section) const;

  std::string root_;
};

}  // namespace tolq::engine
