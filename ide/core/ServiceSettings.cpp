/*
 * Reads, writes, lists and deletes settings through the engine's system service, and works out the
 * folders and helper programs handed to that service at start. The section functions talk to the
 * service; the root-section ones call them with an empty section name. The service is fetched anew
 * for each operation, and without it an operation gives its failure value or does nothing.
 * InitServiceSettings sets the settings root before it chooses the editors, because that choice
 * itself reads and writes settings.
 */
#include "ide/core/ServiceSettings.h"

#include "framework/EngineServices.h"
#include "base/Handles.h"
#include "base/ProgramStart.h"
#include "ide/core/AppState.h"

namespace {

// Bounds registered commands, setting texts and setting names alike.
constexpr int kPathCapacity = 260;
// Sections are small; the limit only guards against a service that never stops.
constexpr int kMaxEnumeratedSettings = 4096;

// The program a command names, by its full path ("" when it names none): the registered
// commands of HKEY_CLASSES_ROOT, and the settings, whose text may be a bare name.
std::string ProgramOfCommand(const std::string& command, bool expand) {
  const std::optional<tolq::ProgramStart> start =
      tolq::ProgramStartOf(command, "", tolq::SystemProgramLookup(), expand);
  return start ? start->application : std::string();
}

// The program of the registered command under HKEY_CLASSES_ROOT, or "".
std::string RegisteredProgram(const char* subkey) {
  tolq::UniqueRegKey key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, subkey, 0, KEY_READ, key.put()) != ERROR_SUCCESS)
    return {};
  char buffer[kPathCapacity] = {};
  // One byte is held back: registry text may be stored without its terminator, and the zeroed last
  // byte then ends it. A command of up to 259 bytes fits; a longer one makes the query fail and
  // gives "".
  DWORD size = sizeof buffer - 1;
  DWORD type = 0;
  if (RegQueryValueExA(key.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
          ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return {};
  // The query returns REG_EXPAND_SZ text with variables such as %SystemRoot% still in it, so only
  // that type asks for expansion.
  return ProgramOfCommand(buffer, type == REG_EXPAND_SZ);
}

// The program of the system folder with that name.
std::string SystemProgram(const char* name) {
  char folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
  // With too small a buffer the call returns the size it needs, so MAX_PATH or more means that no
  // folder was written; 0 means failure.
  return length > 0 && length < MAX_PATH ? std::string(folder) + "\\" + name : std::string();
}

// The editor of `setting`, by its full path when it names a program (a user's text that names
// none is kept: starting it fails); when it is not set, the program of the registered command
// of the first of `commandKeys` that has one, else the system folder's `fallback`. A changed
// choice is written back.
std::string ChooseEditor(const char* setting, std::initializer_list<const char*> commandKeys,
                         const char* fallback) {
  const std::string stored = ReadTextSetting(setting);
  std::string editor = stored;
  if (!stored.empty()) {
    if (std::string program = ProgramOfCommand(stored, false); !program.empty())
      editor = program;
  } else {
    for (const char* key : commandKeys) {
      editor = RegisteredProgram(key);
      if (!editor.empty())
        break;
    }
    if (editor.empty())
      editor = SystemProgram(fallback);
  }
  // A bare name that was resolved differs from the stored text and is saved as a full path. An
  // unchanged choice, or none found for an unset setting, causes no write.
  if (editor != stored)
    WriteTextSetting(setting, editor);
  return editor;
}

bool WriteSectionBytesOfType(const char* section, const char* name, int type, const void* data, int size) {
  SystemService* service = tolq::GetSystemService();
  if (!service)
    return false;
  // Only the low byte of the service's answer counts: 0x100 gives false, 0x101 gives true.
  return service->WriteSetting(section, name, type, data, size) & 0xFF;
}

}  // namespace

std::string SettingsRoot() {
  return "Software\\Brantwick\\" + LoadProgramKey() + "\\" + LoadVersionText();
}

std::string ModuleFolder(HINSTANCE instance) {
  char path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameA(instance, path, MAX_PATH);
  // A length of MAX_PATH means that the path was cut off; it is treated like a failure, and the
  // folder becomes "".
  std::string folder(path, length < MAX_PATH ? length : 0);
  // In "C:\App\ide.exe" the last separator is at index 6, so erasing from 7 leaves "C:\App\".
  // Without a separator npos + 1 wraps to 0 and the whole text goes.
  folder.erase(folder.find_last_of("\\/") + 1);
  return folder;
}

std::string ModuleBaseName(HINSTANCE instance) {
  char path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameA(instance, path, MAX_PATH);
  std::string name(path, length < MAX_PATH ? length : 0);
  // Without a separator npos + 1 is 0, so nothing is cut and the text stays whole.
  name.erase(0, name.find_last_of("\\/") + 1);
  // Only the last dot starts the extension: "ide.v2.exe" becomes "ide.v2".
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
  // The size includes the terminating zero, so a text of 5 characters is passed as 6 bytes.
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
  // Type and size go in as the expected values and are checked again afterwards, so a text, or a
  // number of another width, gives the fallback.
  if (!(service->ReadSetting(section, name, &type, &value, &size) & 0xFF) || type != kSettingNumber ||
      size != sizeof value)
    return fallback;
  return value;
}

std::string ReadSectionText(const char* section, const char* name) {
  SystemService* service = tolq::GetSystemService();
  if (!service)
    return {};
  // One byte more than the service is told of, so a text that fills all 260 bytes still ends in a
  // zero.
  char buffer[kPathCapacity + 1] = {};
  int type = kSettingText;
  int size = kPathCapacity;
  if (!(service->ReadSetting(section, name, &type, buffer, &size) & 0xFF) || type != kSettingText)
    return {};
  return buffer;
}

bool ReadSectionBytes(const char* section, const char* name, void* buffer, int size) {
  SystemService* service = tolq::GetSystemService();
  if (!service)
    return false;
  int type = kSettingBytes;
  int read = size;
  // The checks follow the call that fills the buffer, so after false the buffer's contents must
  // not be used.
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
  // The names are copied out before the caller sees them, so it may delete or write settings while
  // it walks the list. The first index that the service refuses ends the section.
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
  // On success `size` changes from the buffer's size to the name's length without the terminator,
  // which is why the name is built from it below.
  if (!GetComputerNameA(name, &size) || size == 0 || size >= sizeof name)
    return kDesktopSection;
  return std::string(name, size) + "\\" + kDesktopSection;
}
