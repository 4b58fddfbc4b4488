// The program's settings and folders, kept by the engine's system service.
//
// Every operation is skipped (reads and writes give false) when the system service cannot
// be created.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Hands the program and system folders, the settings root and the helper editors to the
// system service. `baseName` is the program file's name without folder and extension.
void InitServiceSettings(const std::string& baseName, HINSTANCE instance);

// "Software\Brantwick\<program key>\<version text>".
std::string SettingsRoot();
// Folder of the instance's module file, with a trailing backslash.
std::string ModuleFolder(HINSTANCE instance);
// Module file name without folder and extension.
std::string ModuleBaseName(HINSTANCE instance);

// Setting types of the system service.
inline constexpr int kSettingText = 1;
inline constexpr int kSettingBytes = 3;
inline constexpr int kSettingNumber = 4;

// A 32-bit number of the root section, or `fallback` when it is missing.
int ReadNumberSetting(const char* name, int fallback);
// A text of the root section, or "" when it is missing.
std::string ReadTextSetting(const char* name);
bool WriteTextSetting(const char* name, const std::string& value);

// The same for a named section ("" is the root section).
int ReadSectionNumber(const char* section, const char* name, int fallback);
std::string ReadSectionText(const char* section, const char* name);
// A value of exactly `size` bytes; false when it is missing or of another size.
bool ReadSectionBytes(const char* section, const char* name, void* buffer, int size);
bool WriteSectionText(const char* section, const char* name, const std::string& value);
bool WriteSectionNumber(const char* section, const char* name, int value);
bool WriteSectionBytes(const char* section, const char* name, const void* data, int size);
void DeleteSetting(const char* section, const char* name);
// The value names of a section, in the service's order.
std::vector<std::string> SettingNames(const char* section);

// The desktop settings' section that every computer shares.
inline constexpr const char* kDesktopSection = "Desktop";
// The settings section of this computer's palette and tree: "<computer name>\Desktop", or
// "Desktop" when the computer has no name.
std::string ComputerSettingsSection();
