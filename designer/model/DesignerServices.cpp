/*
 * Gives the designer its small helpers: settings lookups that treat a missing settings object as
 * nothing set, an identifier check, directory creation, text copying and the log. A log call runs
 * from Message through MessageV, which asks the settings whether the log is on and where it goes,
 * has FormatLogText build the text and appends one stamped line. DesignerLog keeps no setting's
 * value between calls, so a change takes effect with the next message.
 */
#include "DesignerServices.h"

#include <windows.h>

#include <cstring>

namespace tolq::designer {
namespace {

bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

bool IsInternalUse(SettingsPort* settings) {
  int value = 0;
  return settings && settings->ReadNumber(kRootSection, kInternalUseSetting, &value) && value != 0;
}

std::vector<std::string> TextValueNames(SettingsPort* settings, const char* section, std::size_t limit) {
  std::vector<std::string> names;
  if (!settings)
    return names;
  SettingEntry entry;
  // An entry that fails the test below is skipped without ending the enumeration, which stops at
  // the first index EnumValue refuses or at kMaxEnumeratedValues.
  for (int index = 0; index < kMaxEnumeratedValues && settings->EnumValue(section, index, limit, &entry); ++index) {
    if (entry.fits && entry.text && !entry.name.empty())
      names.push_back(entry.name);
    // A fresh entry for the next index, so that nothing of this one is left over if EnumValue
    // fills in less.
    entry = SettingEntry{};
  }
  return names;
}

bool IsCppIdentifier(const char* text) {
  if (!text || !*text)
    return false;
  const auto first = static_cast<unsigned char>(*text);
  if (!IsAsciiLetter(first) && first != '_')
    return false;
  for (const char* at = text + 1; *at; ++at) {
    const auto c = static_cast<unsigned char>(*at);
    if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '_')
      return false;
  }
  return true;
}

bool CreateDirectoryPath(const std::string& path) {
  if (path.empty() || Exists(path))
    return true;
  char drive[_MAX_DRIVE], dir[_MAX_DIR];
  _splitpath_s(path.c_str(), drive, sizeof drive, dir, sizeof dir, nullptr, 0, nullptr, 0);
  std::string prefix = drive;
  // Each backslash ends a parent: for "C:\a\b" the loop tests "C:" and creates "C:\a", and the
  // last line creates "C:\a\b". With a trailing backslash the loop has already made the whole
  // path.
  for (const char* at = dir; *at; ++at) {
    if (*at == '\\' && !Exists(prefix) && !CreateDirectoryA(prefix.c_str(), nullptr))
      return false;
    prefix += *at;
  }
  return Exists(path) || CreateDirectoryA(path.c_str(), nullptr);
}

int CopyTextLines(std::FILE* to, std::FILE* from) {
  char piece[256];
  // A line longer than the buffer takes several passes; fputs adds no line end, so the pieces join
  // up again.
  while (std::fgets(piece, sizeof piece, from)) {
    if (std::fputs(piece, to) < 0)
      return -5;
  }
  return 0;
}

std::string FormatLogText(const char* format, std::va_list args) {
  std::string text;
  auto append = [&](const char* part) {
    // Cannot wrap below zero: the loop only goes on while the text is shorter than kLogTextBytes -
    // 1.
    const std::size_t room = kLogTextBytes - 1 - text.size();
    text.append(part, strnlen(part, room));
  };
  char number[16];
  for (const char* at = format; *at && text.size() < kLogTextBytes - 1; ++at) {
    if (*at != '%' || !at[1]) {
      text += *at;
      continue;
    }
    switch (at[1]) {
      case 's': {
        const char* part = va_arg(args, const char*);
        append(part ? part : "(null)");
        break;
      }
      case 'd':
        std::snprintf(number, sizeof number, "%d", va_arg(args, int));
        append(number);
        break;
      case 'b':
        // Only the low byte counts here: 0x101 gives "true", while %B compares the whole value and
        // gives "FALSE".
        append((va_arg(args, int) & 0xff) == 1 ? "true" : "false");
        break;
      case 'B':
        append(va_arg(args, int) == 1 ? "TRUE" : "FALSE");
        break;
      case 'E':
        append("** ERROR **");
        break;
      case 'W':
        append("** WARNING **");
        break;
      case 'I':
        append("** INFORMATION **");
        break;
      default:  // not a placeholder: both characters are plain text
        text += '%';
        text += at[1];
        break;
    }
    ++at;
  }
  // The default case adds two characters at once, so a text of 16378 bytes can reach 16380 and has
  // to lose one.
  if (text.size() > kLogTextBytes - 1)
    text.resize(kLogTextBytes - 1);
  return text;
}

bool DesignerLog::IsOn() const {
  int value = 0;
  return settings_ && settings_->ReadNumber(kRootSection, kLoggingSetting, &value) && value > 0;
}

std::string DesignerLog::FileName() const {
  std::string name;
  if (settings_ && settings_->ReadText(kRootSection, kLogFileSetting, 256, &name) && !name.empty())
    return name;
  return workDir_ + "\\Log.txt";
}

int DesignerLog::Message(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const int result = MessageV(format, args);
  va_end(args);
  return result;
}

int DesignerLog::MessageV(const char* format, std::va_list args) {
  if (!IsOn())
    return 0;
  std::FILE* file = std::fopen(FileName().c_str(), "a+");
  if (!file)
    return 0;
  SYSTEMTIME now;
  GetLocalTime(&now);
  const std::string text = FormatLogText(format, args);
  std::fprintf(file, "%2d.%2d.%4d %2d:%2d:%2d  %s\n", now.wDay, now.wMonth, now.wYear, now.wHour, now.wMinute,
               now.wSecond, text.c_str());
  return std::fclose(file);
}

}  // namespace tolq::designer
