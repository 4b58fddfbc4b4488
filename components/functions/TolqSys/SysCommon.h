// What every component of TolqSys shares: the version record of its state block, bounded
// reading of wire texts and state records, the outputs it sends, the property-sheet
// pattern (menu 101, one modal page) and the browse functions of the pages.
//
// System calls that a test cannot let run for real (a modal dialog, the help viewer, a
// started program) go through the replaceable pointers of SysCalls().
#pragma once
#include <windows.h>
#include <commdlg.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/ElemObjectUI.h"

namespace tolq::sys {

inline constexpr char kSysVersion[] = "Version 01.0000";
inline constexpr int kVersionSize = 16;
static_assert(sizeof kSysVersion == kVersionSize);

// Field limits of the components' texts.
inline constexpr int kPathField = 255;
inline constexpr int kDirectoryField = 259;
inline constexpr int kPathBuffer = 260;

// ---- Wire values -------------------------------------------------------------------------
// The inline part of a String as it arrives: the length member and the text pointer.
struct WireString {
  int32_t length;
  const char* text;
};
static_assert(sizeof(WireString) == 8);

// The length member of an incoming String (0 without data).
int32_t WireLength(const void* data);
// The text of an incoming String: its characters up to the smaller of the length member and
// the terminating zero; empty for a null pointer or a length member below 1.
std::string WireText(const void* data);
// The 32-bit value of an Integer or bool input (0 without data).
int32_t WireInteger(const void* data);
// A text for a field of `limit` characters: taken into *field when the length member is 1 to
// `limit` and there is a text; false (the field unchanged) otherwise.
bool TakeFieldText(const void* data, int limit, std::string* field);

// Sends a one-dimensional array {1, &count, elements} of `count` records.
void SendArray(CElemObjectBase& element, int output, const void* elements, int32_t count);

// ---- State records -----------------------------------------------------------------------
// Reads the element's own records in order; every reader leaves its field unchanged when the
// record is missing or too short.
class StateReader {
 public:
  explicit StateReader(CElemObjectBase& element) : element_(element) {}
  // The first record: whether it is the version text.
  bool Version();
  // A text record: the bytes up to the first zero, at most `limit` of them; a record of
  // length 0 leaves the text.
  void Text(std::string* text, int limit = 0x7fffffff);
  void Int32(int32_t* value);
  void Int16(int16_t* value);

 private:
  CElemObjectBase& element_;
};

// Appends the version record.
void WriteVersion(CElemObjectBase& element);
// A text with its terminating zero, or a record of length 0 when it is empty.
void WriteText(CElemObjectBase& element, const std::string& text);
// A text with its zero even when it is empty.
void WriteTextWithZero(CElemObjectBase& element, const std::string& text);
// A 32-bit value; with zeroAsEmpty a 0 is written as a record of length 0.
void WriteInt32(CElemObjectBase& element, int32_t value, bool zeroAsEmpty = false);

// ---- Replaceable system calls ------------------------------------------------------------
struct SystemCalls {
  decltype(&::CreateProcessA) createProcess = &::CreateProcessA;
  decltype(&::SetFileAttributesA) setFileAttributes = &::SetFileAttributesA;
  decltype(&::WinHelpA) winHelp = &::WinHelpA;
  decltype(&::GetDiskFreeSpaceA) getDiskFreeSpace = &::GetDiskFreeSpaceA;
  decltype(&::GetOpenFileNameA) getOpenFileName = &::GetOpenFileNameA;
  // The browse functions the pages call: ChooseOpenFile and ChooseFolder below.
  int (*chooseOpenFile)(const char* description, const char* pattern, const char* initialDirectory,
                        const char* defaultExtension, std::string* path, bool mustExist);
  int (*chooseFolder)(std::string* path);
};
SystemCalls& SysCalls();

// ---- Browse functions --------------------------------------------------------------------
// The common open-file dialog owned by the active window: non-zero and the chosen path, or 0
// and an empty path when the user cancels.
int ChooseOpenFile(const char* description, const char* pattern, const char* initialDirectory,
                   const char* defaultExtension, std::string* path, bool mustExist);
// The shell's folder browser: whether a folder was chosen, and its path.
int ChooseFolder(std::string* path);

// The dialog record of ChooseOpenFile; `filter` and `file` are the buffers it points to.
struct OpenFileRequest {
  OPENFILENAMEA record{};
  std::string filter;
  std::string initialDirectory;
  char file[kPathBuffer] = {};
};
void PrepareOpenFile(OpenFileRequest* request, HWND owner, const char* description, const char* pattern,
                     const char* initialDirectory, const char* defaultExtension, bool mustExist);

// ---- Dialog controls ---------------------------------------------------------------------
std::string ControlText(HWND page, int id, int limit = 0x7fffffff);
void SetControlText(HWND page, int id, const std::string& text);
bool IsChecked(HWND page, int id);
void SetChecked(HWND page, int id, bool on);
// Fills a drop-down list with the texts first .. first + count - 1 and selects `selected`.
void FillList(HWND page, int id, UINT firstText, int count, int selected);
int SelectedIndex(HWND page, int id);

// ---- The component base ------------------------------------------------------------------
// A component with views: its outputs, and the property sheet of one page.
class CSysElement : public CElemObjectUI {
 public:
  void OnGUIMessage(GUIMESSAGE* msg) override;

  // The property sheet, modal over the host window of view 0: PropertySheetA's result (0
  // when the component has no page).
  INT_PTR ShowProperties();

  // Page procedure hooks.
  virtual void InitPage(HWND page) {}
  virtual void PageCommand(HWND page, int control, int notification) {}
  virtual void ApplyPage(HWND page) {}

 protected:
  struct PageInfo {
    int dialog;
    UINT caption;
    UINT title;
  };
  // The component's page, or null.
  virtual const PageInfo* Page() const { return nullptr; }
  // Around the modal sheet.
  virtual void BeforeSheet() {}
  virtual void AfterSheet(INT_PTR result) {}

  void SendImpuls(int output);
  void SendBool(int output, bool value);
  void SendInteger(int output, int32_t value);
  // The bytes of `text` (zeros included) with that length member, in a buffer the shared
  // text rule of the function libraries makes: never shorter than the length member says.
  void SendText(int output, const std::string& text, int32_t lengthMember);
  void SendText(int output, const std::string& text) {
    SendText(output, text, static_cast<int32_t>(text.size()));
  }
  // A String without text (length 0, null pointer).
  void SendNoText(int output);
  // A one-dimensional String array of the texts with these length members.
  void SendTexts(int output, const std::vector<std::string>& texts, const std::vector<int32_t>& lengths);
};

// Runs an input handler, page or timer body so that no exception leaves it.
template <class Body>
void Guarded(Body body) noexcept {
  try {
    body();
  } catch (...) {
  }
}

}  // namespace tolq::sys
