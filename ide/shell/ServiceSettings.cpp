/*
 * Reads and writes the program's settings through the system service and gives that service its
 * start values. Typed helpers for text, numbers and bytes wrap the service's read and write calls,
 * whose success is the low byte of the result. With no service, reads give their fallback or an
 * empty result and writes return false, so callers need no check of their own. InitServiceSettings
 * sets the settings root before it chooses the editors, because that choice already reads and
 * writes settings.
 */
#include "ide/shell/ServiceSettings.h"

#include "EngineServices.h"
#include "Handles.h"
#include "ide/core/AppState.h"

namespace {

constexpr int kPathCapacity = 260;
// Sections are small; the limit only guards against a service that never stops.
constexpr int kMaxEnumeratedSettings = 4096;

// The default value of a key under HKEY_CLASSES_ROOT, or "".
std::string ReadClassesRootDefault(const char* subkey) {
  // A null value name in the query below asks for the key's default value.
  tolq::UniqueRegKey key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, subkey, 0, KEY_READ, key.put()) != ERROR_SUCCESS)
    return {};
  char buffer[kPathCapacity] = {};
  // One byte less than the buffer is offered, so the zeroed last byte ends the string even when
  // the registry data has no terminator. A value of more than 259 bytes makes the query fail and
  // gives "".
  DWORD size = sizeof buffer - 1;
  DWORD type = 0;
  if (RegQueryValueExA(key.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
          ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return {};
  return buffer;
}

// A registered command line without its argument part (cut at the last blank).
std::string ProgramOfCommand(std::string command) {
  // For example, notepad.exe %1 becomes notepad.exe; a command without a blank is returned whole.
  if (auto blank = command.rfind(' '); blank != std::string::npos)
    command.erase(blank);
  return command;
}

// The editor of `setting`; when it is not set, the registered command of the first of
// `commandKeys` that has one, else `fallback`. The result is written back.
std::string ChooseEditor(const char* setting, std::initializer_list<const char*> commandKeys,
                         const char* fallback) {
  // An editor already set wins, and the registry is then not looked at.
  std::string editor = ReadTextSetting(setting);
  if (editor.empty()) {
    for (const char* key : commandKeys) {
      editor = ProgramOfCommand(ReadClassesRootDefault(key));
      if (!editor.empty())
        break;
    }
    if (editor.empty())
      editor = fallback;
    // Storing the choice makes later starts take the branch above; the result is returned even if
    // this write fails.
    WriteTextSetting(setting, editor);
  }
  return editor;
}

// Shared by the number and byte writers; size counts bytes, and data must hold that many.
bool WriteSectionBytesOfType(const char* section, const char* name, int type, const void* data, int size) {
  SystemService* service = tolq::GetSystemService();
  if (!service)
    return false;
  return service->WriteSetting(section, name, type, data, size) & 0xFF;
}

}  // namespace

// The version text is part of the path, so each version text has its own set of settings.
std::string SettingsRoot() {
  return "Software\\Brantwick\\" + LoadProgramKey() + "\\" + LoadVersionText();
}

std::string ModuleFolder(HINSTANCE instance) {
  char path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameA(instance, path, MAX_PATH);
  // GetModuleFileNameA returns 0 on failure and MAX_PATH when the path was cut; both give an empty
  // string instead of a partial path.
  std::string folder(path, length < MAX_PATH ? length : 0);
  // Keeps the trailing backslash, so callers can append names directly. Without a separator, npos
  // + 1 wraps to 0 and the whole string is erased.
  folder.erase(folder.find_last_of("\\/") + 1);
  return folder;
}

std::string ModuleBaseName(HINSTANCE instance) {
  char path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameA(instance, path, MAX_PATH);
  std::string name(path, length < MAX_PATH ? length : 0);
  // Without a separator npos + 1 is 0, so nothing is erased and the name stays whole.
  name.erase(0, name.find_last_of("\\/") + 1);
  if (auto dot = name.rfind('.'); dot != std::string::npos)
    name.erase(dot);
  return name;
}

void InitServiceSettings(const std::string& baseName, HINSTANCE instance) {
  SystemService* service = tolq::GetSystemService();
  if (!service)
    return;
  std::string folder = ModuleFolder(instance);
  service->SetProgramDirectory(folder.c_str());
  service->SetSystemDirectory((folder + "system\\").c_str());
  service->SetSettingsRoot(SettingsRoot().c_str());
  // The edit command is tried before the open command.
  std::string iconEditor = ChooseEditor(
      "IconEditor", {"Paint.Picture\\shell\\edit\\command", "Paint.Picture\\shell\\open\\command"},
      "mspaint.exe");
  service->SetIconEditor(iconEditor.c_str());
  std::string textEditor =
      ChooseEditor("TextEditor", {"Wordpad.Document.1\\shell\\open\\command"}, "wordpad.exe");
  service->SetTextEditor(textEditor.c_str());
}

int ReadNumberSetting(const char* name, int fallback) { return ReadSectionNumber("", name, fallback); }

std::string ReadTextSetting(const char* name) { return ReadSectionText("", name); }

bool WriteTextSetting(const char* name, const std::string& value) { return WriteSectionText("", name, value); }

bool WriteSectionText(const char* section, const char* name, const std::string& value) {
  SystemService* service = tolq::GetSystemService();
  if (!service)
    return false;
  // The size includes the terminating zero: "abc" is written as 4 bytes.
  return service->WriteSetting(section, name, kSettingText, value.c_str(), static_cast<int>(value.size() + 1)) &
         0xFF;
}

bool WriteSectionNumber(const char* section, const char* name, int value) {
  return WriteSectionBytesOfType(section, name, kSettingNumber, &value, sizeof value);
}

bool WriteSectionBytes(const char* section, const char* name, const void* data, int size) {
  return WriteSectionBytesOfType(section, name, kSettingBytes, data, size);
}

int ReadSectionNumber(const char* section, const char* name, int fallback) {
  SystemService* service = tolq::GetSystemService();
  if (!service)
    return fallback;
  int type = kSettingNumber;
  int value = 0;
  int size = sizeof value;
  // Type and size must both match, so a text or a value of another length gives the fallback,
  // while a stored 0 is returned as 0.
  if (!(service->ReadSetting(section, name, &type, &value, &size) & 0xFF) || type != kSettingNumber ||
      size != sizeof value)
    return fallback;
  return value;
}

std::string ReadSectionText(const char* section, const char* name) {
  SystemService* service = tolq::GetSystemService();
  if (!service)
    return {};
  // The service is told of one byte less than there is, which leaves a zero at the end of the
  // text.
  char buffer[kPathCapacity + 1] = {};
  int type = kSettingText;
  int size = kPathCapacity;
  if (!(service->ReadSetting(section, name, &type, buffer, &size) & 0xFF) || type != kSettingText)
    return {};
  return buffer;
}

// Succeeds when exactly size bytes of the byte type were read; the service is handed the caller's
// buffer itself, so use its content after true alone.
bool ReadSectionBytes(const char* section, const char* name, void* buffer, int size) {
  SystemService* service = tolq::GetSystemService();
  if (!service)
    return false;
  int type = kSettingBytes;
  int read = size;
  return (service->ReadSetting(section, name, &type, buffer, &read) & 0xFF) && type == kSettingBytes &&
         read == size;
}

void DeleteSetting(const char* section, const char* name) {
  if (SystemService* service = tolq::GetSystemService())
    service->DeleteSetting(section, name);
}

std::vector<std::string> SettingNames(const char* section) {
  std::vector<std::string> names;
  SystemService* service = tolq::GetSystemService();
  if (!service)
    return names;
  // The service's first failure marks the end of the section; an empty or unknown section thus
  // gives an empty list.
  for (int index = 0; index < kMaxEnumeratedSettings; ++index) {
    char name[kPathCapacity + 1] = {};
    int type = 0;
    if (!(service->EnumSettings(section, index, name, kPathCapacity, &type) & 0xFF))
      break;
    names.emplace_back(name);
  }
  return names;
}

std::string ComputerSettingsSection() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = sizeof name;
  // On success size is the length without the terminator, so 1 to 15 is valid; otherwise the
  // section without a computer name is used.
  if (!GetComputerNameA(name, &size) || size == 0 || size >= sizeof name)
    return kDesktopSection;
  return std::string(name, size) + "\\" + kDesktopSection;
}
