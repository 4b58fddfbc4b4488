// Message-box components: CMessageBox (type 35) shows a Windows message box with its text,
// title, buttons and icon on a pulse and sends "closed" (output 2) and the pressed button
// (output 3); CMessageBox2 (type 46) adds input 6, which opens the property sheet while the
// diagram runs; CMessageBoxHelp (type 36) turns a button code into a pulse on one of six
// outputs. Every box goes through tolq::ShowMessageBox.
//
// Settings: five properties {name, type, value text, id}: 0 "Buttons" "1", 1 "Type" "64",
// 2 "Text", 3 "Title", 4 "InForeground" "0".
//
// Stored records (before the framework's sections):
//   [CMessageBox2: "Version 01.0000"] "Version 01.0000" | 216-byte table image: 6 entries of
//   9 words {name size, 0, type, value size, 0, flags 1, id, 0, 0}, the last all zero |
//   per entry a name record and a value record (text and zero).
// Reading takes the values from the text records of the entries whose stored id is one of
// the five; the image's pointer and size words are never used, at most five entries are read,
// and an empty value record keeps the value.
#pragma once
#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

#include "DialogSupport.h"
#include "framework/ElemObjectUI.h"
#include "framework/PropertySheet.h"

namespace tolq::ui {

enum MessageBoxProperty : int {
  kMsgButtons = 0,
  kMsgType = 1,
  kMsgText = 2,
  kMsgTitle = 3,
  kMsgInForeground = 4,
};
inline constexpr int kMessageBoxPropertyCount = 5;

// One stored entry of the table image.
struct MessageBoxEntryImage {
  std::int32_t nameSize;
  std::uint32_t namePointer;
  std::int32_t type;
  std::int32_t valueSize;
  std::uint32_t valuePointer;
  std::int32_t flags;
  std::int32_t id;
  std::int32_t reserved[2];
};
static_assert(sizeof(MessageBoxEntryImage) == 36 && offsetof(MessageBoxEntryImage, id) == 24);
inline constexpr int kMessageBoxTableEntries = kMessageBoxPropertyCount + 1;
inline constexpr int kMessageBoxTableImageSize = kMessageBoxTableEntries * sizeof(MessageBoxEntryImage);
static_assert(kMessageBoxTableImageSize == 216);

struct MessageBoxSettings {
  std::array<std::string, kMessageBoxPropertyCount> values;
};

// The MessageBox style of the settings: the button set and the icon (each kept to its own
// bits of the style), MB_SETFOREGROUND when "InForeground" is nonzero.
UINT MessageBoxStyle(const MessageBoxSettings& settings);

class CMessageBox : public CElemObjectUI, public tolq::CPropertySheets {
 public:
  CMessageBox();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;

  virtual void ShowMessageBox();
  virtual void SetMessageText(int length, const char* text);
  virtual void SetMessageTitle(int length, const char* text);

  const MessageBoxSettings& Settings() const { return settings_; }
  const std::string& Value(MessageBoxProperty id) const { return settings_.values[id]; }
  // The property sheet ("Eigenschaften - Messagebox"); its result.
  int ShowSheet(HWND parent);

  void IN_Show(void* data);
  void IN_Text(void* data);
  void IN_Title(void* data);

  static constexpr int kInputShow = 3, kInputText = 4, kInputTitle = 5;
  static constexpr int kOutputClosed = 2, kOutputButton = 3;

 protected:
  void CopyProperties() override;
  void FreeCopiedProperties() override;
  void InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) override;

 public:
  void OnInitDialog(HWND hwnd) override;
  int ProcessWindowMessage(HWND, UINT, WPARAM, LPARAM) override { return 0; }
  int OnApplyDialog(HWND hwnd) override;
  void RestoreProperties() override;

 private:
  MessageBoxSettings settings_;
  MessageBoxSettings backup_;
  ElementMenu menu_;
  std::string pageTitle_;
};

class CMessageBox2 : public CMessageBox {
 public:
  CMessageBox2();
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  virtual void OpenPropertySheet();
  void IN_OpenSheet(void* data);
  static constexpr int kInputOpenSheet = 6;
};

class CMessageBoxHelp : public CElemObject {
 public:
  CMessageBoxHelp();
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  virtual void OnMessageBoxResult(int code);
  void IN_Result(void* data);
  static constexpr int kInputResult = 2;
};

// The output of CMessageBoxHelp for a button code (1 to 6), 0 for a code that sends nothing.
int MessageBoxHelpOutput(int code);

}  // namespace tolq::ui
