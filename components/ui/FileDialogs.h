// The common-dialog components: CLoadSave (type 54) asks for a file name with the open or
// save dialog and sends the chosen path (output 2); CColorChooser (type 53) asks for a colour
// with the colour dialog and sends it as decimal text (output 2), keeping the dialog's
// sixteen custom colours with the diagram.
//
// Stored records (before the framework's sections): CLoadSave its 1104-byte settings block,
// CColorChooser its 80-byte block. A block is taken only whole (exactly its size) and when
// it starts with its version; the text fields are terminated at their ends.
//
// Input 9 of CLoadSave hands its flags to the dialog as they are: a flag that asks for a hook
// or a template (OFN_ENABLEHOOK, OFN_ENABLETEMPLATE...) makes the dialog fail, and nothing is
// sent; with OFN_ALLOWMULTISELECT only the folder of the chosen files is sent.
#pragma once
#include <windows.h>
#include <commdlg.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "DialogSupport.h"
#include "framework/ElemObjectUI.h"
#include "framework/PropertySheet.h"

namespace tolq::ui {

inline constexpr int kFileBufferSize = MAX_PATH;

struct LoadSaveSettings {
  char version[16];
  std::int32_t openMode;  // 1 open dialog, 0 save dialog
  std::int32_t flags;     // OPENFILENAME flags
  char title[50];
  char fileName[256];
  char initialDirectory[260];
  char filter[256];        // description|pattern|description|pattern...
  char defaultExtension[256];
  char padding[2];
};
static_assert(sizeof(LoadSaveSettings) == 1104);
static_assert(offsetof(LoadSaveSettings, title) == 24 && offsetof(LoadSaveSettings, fileName) == 74 &&
              offsetof(LoadSaveSettings, initialDirectory) == 330 && offsetof(LoadSaveSettings, filter) == 590 &&
              offsetof(LoadSaveSettings, defaultExtension) == 846);

LoadSaveSettings DefaultLoadSaveSettings();

// OPENFILENAME as the dialog gets it (the 76-byte record) with the buffers it points to.
struct FileDialogRequest {
  OPENFILENAMEA dialog;
  char file[kFileBufferSize];
  char initialDirectory[sizeof LoadSaveSettings::initialDirectory];
  char filter[sizeof LoadSaveSettings::filter + 1];
  FileDialogRequest() = default;
  FileDialogRequest(const FileDialogRequest&) = delete;
  FileDialogRequest& operator=(const FileDialogRequest&) = delete;
};
inline constexpr DWORD kOpenFileNameSize = 76;
static_assert(offsetof(OPENFILENAMEA, lpstrDefExt) + sizeof(LPCSTR) + 3 * sizeof(void*) == kOpenFileNameSize);

// Fills the request from the settings: the file buffer with the title of the file name, the
// initial directory without a trailing backslash (a root keeps it), the filter with every
// '|' turned into a zero and one more zero at its end, no title when the title is empty.
void BuildFileDialogRequest(const LoadSaveSettings& settings, HWND owner, FileDialogRequest* request);

class CLoadSave : public CElemObjectUI, public tolq::CPropertySheets {
 public:
  CLoadSave();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;

  virtual void SetDialogTitle(int length, const char* text);
  virtual void SetInitialDirectory(int length, const char* text);
  virtual void SetFileName(int length, const char* text);
  virtual void SetFilter(int length, const char* text);
  virtual void SetDefaultExtension(int length, const char* text);
  virtual void ShowFileDialog();
  virtual void SetDialogFlags(int flags);
  virtual void SetOpenMode(int mode);

  const LoadSaveSettings& Settings() const { return settings_; }
  // The property sheet ("Eigenschaften", one page, no Apply button); its result.
  int ShowSheet(HWND parent);

  void IN_Title(void* data);
  void IN_InitialDirectory(void* data);
  void IN_FileName(void* data);
  void IN_Filter(void* data);
  void IN_DefaultExtension(void* data);
  void IN_Show(void* data);
  void IN_Flags(void* data);
  void IN_OpenMode(void* data);

  static constexpr int kInputTitle = 3, kInputInitialDirectory = 4, kInputFileName = 5, kInputFilter = 6,
                       kInputDefaultExtension = 7, kInputShow = 8, kInputFlags = 9, kInputOpenMode = 10;
  static constexpr int kOutputPath = 2;

 protected:
  void CopyProperties() override { backup_ = settings_; }
  void InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) override;

 public:
  void OnInitDialog(HWND page) override;
  int ProcessWindowMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int OnApplyDialog(HWND page) override;
  void RestoreProperties() override { settings_ = backup_; }

 private:
  void ShowModeOnPage(HWND page) const;

  LoadSaveSettings settings_;
  LoadSaveSettings backup_;
  ElementMenu menu_;
  std::string pageTitle_;
};

struct ColorChooserSettings {
  char version[16];
  COLORREF customColors[16];
};
static_assert(sizeof(ColorChooserSettings) == 80);

inline constexpr COLORREF kFreeCustomColor = 0xFFFFFF;

// Takes a colour into the custom colours: nothing when one of them holds it already, else
// into the first free (white) one, else into the first.
void TakeCustomColor(ColorChooserSettings* settings, COLORREF color);

class CColorChooser : public CElemObjectUI {
 public:
  CColorChooser();

  HRESULT UnpackData() override;
  HRESULT PackData() override;

  virtual void ShowColorDialog();
  virtual void SetColor(int length, const char* text);

  const ColorChooserSettings& Settings() const { return settings_; }
  // The current colour as text; empty when none was set or chosen.
  const std::string& CurrentColor() const { return current_; }

  void IN_Show(void* data);
  void IN_Color(void* data);

  static constexpr int kInputShow = 3, kInputColor = 4;
  static constexpr int kOutputColor = 2;

 private:
  ColorChooserSettings settings_;
  std::string current_;
  bool hasCurrent_ = false;
};

}  // namespace tolq::ui
