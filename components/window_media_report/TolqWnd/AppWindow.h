// The application window components: CWindow (type 1) and its later versions CWindow2,
// CWindow3 and CWindow4 (types 2-4), each adding pins to the one before.
//
// The element owns a top-level or nested window of the class "SORWindowClass" (its
// procedure, creation and placement: AppWindowProc.cpp) into which the components of the
// sub-diagram below it place their control windows. Its look comes from a property table
// (PropertyTable.h) that the property sheet (AppWindowSheet.cpp) and, from type 2 on, the
// inputs edit by id.
//
// Pins beyond the framework's:
//   input 3  Integer  1 close, 2 open, 3 redraw              (types 1-4)
//   input 4  PropertyAssignment  set a property by id   (types 2-4)
//   input 5  Integer id: the property's text on output 5
//   input 6  Integer  visible; input 7 Integer  enabled
//   input 8  AppWindowRectRecord  move                       (types 3-4)
//   input 9  Integer n: focus the n-th child                 (type 4)
//   output 2 pulse close requested, 3 pulse shown, 4 pulse closed, 5 String property text
//   (types 2-4), 6 AppWindowRectRecord client size (types 3-4).
//
// State (most derived class first): types 2-4 one 16-byte version record per added class,
// then CWindow's records: version "Version 01.0003", entry count, the entries (32 bytes
// each), per entry its name then its value (an empty value record for the font), and the
// colour table image; then the framework's sections.
#pragma once
#include <windows.h>

#include <string>

#include "framework/ColorTable.h"
#include "framework/ElemObjectUIWindow.h"
#include "base/Handles.h"
#include "PropertyTable.h"
#include "framework/StateBuffer.h"
#include "engine/include/TolqMessages.h"

namespace tolq::wnd {

inline constexpr int kInputOpen = 3;
inline constexpr int kInputSetProperty = 4;
inline constexpr int kInputGetProperty = 5;
inline constexpr int kInputVisible = 6;
inline constexpr int kInputEnabled = 7;
inline constexpr int kInputMoveTo = 8;
inline constexpr int kInputFocusChild = 9;
inline constexpr int kOutputCloseRequested = 2;
inline constexpr int kOutputShown = 3;
inline constexpr int kOutputClosed = 4;
inline constexpr int kOutputProperty = 5;
inline constexpr int kOutputClientSize = 6;

// Commands of input 3.
enum OpenCommand : int { kCommandClose = 1, kCommandOpen = 2, kCommandRedraw = 3 };

// Run modes as standard message 10 gives them.
inline constexpr int kEditMode = 1;
inline constexpr int kRunMode = 2;

inline constexpr char kCurrentVersion[] = "Version 01.0003";
inline constexpr char kClassVersion[] = "Version 01.0000";
inline constexpr int kColorEntryBackground = 0;
inline constexpr int kFontBytes = 60;
static_assert(sizeof(LOGFONTA) == kFontBytes);

// Host window classes the window reacts to.
inline constexpr const char* kRuntimeHostClass = "SorvaMdiChild-Runtime";

class CWindow : public CElemObjectUIWindow {
 public:
  CWindow();
  ~CWindow() override;

  virtual int TypeNumber() const { return 1; }

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;
  void OnDraw(int view, HDC hdc, RECT* drawRect) override;
  int OnRunMode(int runMode) override;
  int DestroyObjectWindow() override { return 0; }
  void OnBlock() override;
  void OnUnblock() override;

  // Operations.
  virtual void OpenWindow(int command);
  virtual void AfterOpenWindow();
  virtual void NotifyClosed() {}
  virtual void OnCloseRequest() { OpenWindow(kCommandClose); }
  virtual void NotifyShown() {}
  int OnQueryEndSession();
  // The answer of AWM_ENABLE: whether the window is to be enabled.
  int AdjustDisableCount(int flag, int instanceId);
  virtual void ReportClientSize(int width, int height) {}

  // Property sheet pages (AppWindowSheet.cpp).
  virtual void InitPropertyPage(HWND page);
  int OnPropertyPageCommand(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
  virtual int ApplyPropertyPage(HWND page);
  // The sheet, owned by the window of the view its menu was chosen in (activation goes back
  // there when it closes).
  void OpenPropertySheet(int view = 0);

  // Properties.
  PropertyTable& Properties() { return properties_; }
  const PropertyTable& Properties() const { return properties_; }
  CColorTable& Colors() { return colors_; }
  bool SetPropertyText(int id, const char* text, int length) { return properties_.SetText(id, text, length); }
  // Stores the text, applies it and redraws what it changed.
  void SetPropertyById(int id, const char* text, int length);
  // Sends the property's text on output 5 (nothing for an unknown id).
  void GetPropertyById(int id);
  void SetVisible(int value);
  void SetEnabled(int value);
  // BackColor from the colour table's entry (a system colour or a value).
  void TakeBackColorFromTable();

  // The window (AppWindowProc.cpp).
  DWORD ComputeWindowStyle() const;
  DWORD ComputeWindowExStyle() const;
  void ApplyProperties(int show);
  HBRUSH GetControlBrush(HDC dc);
  HBRUSH Brush() const { return brush_.get(); }
  HWND Window() const { return GetObjectWindow(SHELL_VIEW); }
  HWND HostWindow() const { return hostCopy_ ? hostCopy_ : GetHostWindow(); }
  LRESULT OnControlCommand(int code, HWND control, int id, const NMHDR* notify);
  void TrackFocus(WPARAM state);
  void OnShowMessage();
  // WM_CLOSE: the closed flag is cleared and the close is requested.
  int RequestCloseFromWindow();

  int DisableCount() const { return disableCount_; }
  int InstanceId() const { return instanceId_; }
  bool IsClosed() const { return closed_; }
  bool WasShown() const { return shown_; }
  const LOGFONTA& Font() const { return font_; }

 protected:
  bool IsRunning() const { return GetRunMode() == kRunMode; }
  bool IsEditing() const { return GetRunMode() == kEditMode; }
  bool HasChildStyle() const;
  bool HostIsRuntimeView() const;
  // Sends output `output` after switching to the window route.
  void SendPulse(int output, bool& reentry);
  // GUI message 31: the window is created (level 1 in the view-1 host, deeper levels as a
  // modeless dialog owned by the active window).
  void CreateOnDisplay();
  // GUI message 55: a child-style window inside the enclosing application window.
  void CreateNested(const LevelWindowRecord& record);
  // GUI messages 32 and 37: the window (and a run-mode carrier) is destroyed.
  void CloseWindowObject(bool forgetSize);
  void OnEnterRunMode();
  void OnLeaveRunMode();
  void Adopt(HWND window);
  void PlaceThroughFramework();
  void MoveToRemembered(bool repaint);
  void CentreOnWorkArea();

  bool inShown_ = false;       // output 3 is being sent
  bool inClosed_ = false;      // output 4 is being sent
  bool shown_ = false;
  RECT moveTo_{};
  bool moved_ = false;
  int lastWidth_ = -1;
  int lastHeight_ = -1;

 private:
  void In_Open(void* data);
  void ReadTable(int storedCount, const void* entries, int entriesLength, bool storedIds);

  char version_[kVersionTextSize];
  PropertyTable properties_;
  CColorTable colors_;
  UniqueBrush brush_;
  LOGFONTA font_{};
  bool closed_ = false;
  HWND owner_ = nullptr;
  HWND hostCopy_ = nullptr;
  int instanceId_ = -1;
  int disableCount_ = 0;
  HWND lastFocus_ = nullptr;
  int wasEnabled_ = 0;
};

class CWindow2 : public CWindow {
 public:
  CWindow2();
  int TypeNumber() const override { return 2; }
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  int OnRunMode(int runMode) override;
  void AfterOpenWindow() override;
  void NotifyClosed() override;
  void OnCloseRequest() override;
  void NotifyShown() override;
  void InitPropertyPage(HWND page) override;
  int ApplyPropertyPage(HWND page) override;

 private:
  void In_SetProperty(void* data);
  void In_GetProperty(void* data);
  void In_Visible(void* data);
  void In_Enabled(void* data);
  char version_[kVersionTextSize];
};

class CWindow3 : public CWindow2 {
 public:
  CWindow3();
  int TypeNumber() const override { return 3; }
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void NotifyShown() override;
  void ReportClientSize(int width, int height) override;
  void MoveTo(int x, int y, int width, int height);

 private:
  void In_MoveTo(void* data);
  char version_[kVersionTextSize];
};

class CWindow4 : public CWindow3 {
 public:
  CWindow4();
  int TypeNumber() const override { return 4; }
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void FocusChild(int n);

 private:
  void In_FocusChild(void* data);
  char version_[kVersionTextSize];
};

// The element that owns a window of the class, or null.
CWindow* WindowElementOf(HWND window);

}  // namespace tolq::wnd
