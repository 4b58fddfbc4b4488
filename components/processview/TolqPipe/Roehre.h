// The pipe graphic CRoehre (type 1 of TolqPipe): a pipe drawn through its window of view 1 as
// a chain of horizontal and vertical sections, its course a point list in percent that the
// user shapes in the editing mode with the mouse and the context menu (one-step undo), its
// look set on the property sheet.
//
// Pins beyond the framework's: inputs 3 (12 bytes) and 4-7 (4 bytes), outputs 2 (8 bytes) and
// 3-5 (4 bytes); they carry no behaviour.
//
// State: the 56-byte RoehreSettings, the points (count x 8 bytes) when there are any, the
// colour image without basic colours, then the framework's sections.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/ColorTable.h"
#include "framework/ElemObjectUIWindow.h"
#include "PipeDrawing.h"
#include "PipeGeometry.h"
#include "framework/PropertySheet.h"
#include "framework/StateBuffer.h"

namespace tolq::pipe {

inline constexpr char kRoehreVersion[] = "Version 01.0000";
inline constexpr char kRoehreWindowClass[] = "SORVALRoehre";

// Run modes as standard message 10 gives them.
inline constexpr int kEditMode = 1;
inline constexpr int kRunMode = 2;

// Colour table entries.
enum ColorEntryIndex : int { kColorFill = 0, kColorOuter = 1, kColorInner = 2, kColorCount = 3 };

// The settings a user edits, as they stand in the stored block and the undo snapshot.
struct PipeSettings {
  std::int32_t animation = 0;   // flow animation on (1) or off (0)
  std::int32_t gradient = 0;    // gradient fill (1) or plain fill (0)
  std::int32_t interval = 100;  // ms between animated repaints, 1..10000
  std::int32_t direction = 1;   // 1 forward (first point to last), 0 backward
  std::int32_t innerFrame = 2;  // 0..width / 2
  std::int32_t outerFrame = 5;  // 0..width / 2
  std::int32_t width = 50;      // 1..100
};
static_assert(sizeof(PipeSettings) == 28);

inline constexpr int kMinInterval = 1;
inline constexpr int kMaxInterval = 10000;
inline constexpr int kMinWidth = 1;
inline constexpr int kMaxWidth = 100;

// The stored block. Its two reference slots are written as 0 (window) and 1 (points follow)
// and never used when read.
struct RoehreSettings {
  char version[tolq::kVersionTextSize];
  std::uint32_t window;
  PipeSettings settings;
  std::uint32_t points;
  std::int32_t count;
};
static_assert(sizeof(RoehreSettings) == 56 && offsetof(RoehreSettings, window) == 16 &&
              offsetof(RoehreSettings, settings) == 20 && offsetof(RoehreSettings, points) == 48 &&
              offsetof(RoehreSettings, count) == 52);
static_assert(offsetof(RoehreSettings, settings) + offsetof(PipeSettings, width) == 44);

// Whether stored settings are within their ranges.
bool SettingsValid(const PipeSettings& s);

// The mouse editing's states.
enum class MouseState : int {
  kIdle = 0,
  kOverHorizontal = 1,
  kOverVertical = 2,
  kOverEndPoint = 3,
  kDragHorizontal = 4,
  kDragVertical = 5,
  kDragEndPoint = 6,
};

// The key states of a mouse message.
inline constexpr int kKeyCtrl = 1;
inline constexpr int kKeyCtrlShift = 3;

// The logical rectangle of the pipe window in view 1: 300 x 150.
inline constexpr RECT kLogicalRect{0, 0, 300, 150};

// Where the warning beeps go (MessageBeep unless a test records them).
using WarningBeepFunction = void (*)();
void SetWarningBeep(WarningBeepFunction beep);

class CRoehre : public CElemObjectUIWindow, public tolq::CPropertySheets {
 public:
  CRoehre();
  ~CRoehre() override;

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnStandardMessage(BSTMESSAGE* msg) override;
  void OnMouseMessage(MOUSEMESSAGE* msg) override;
  void OnGUIMessage(GUIMESSAGE* msg) override;
  void OnCreateWindow() override;

  // Inputs 3 to 7: no behaviour.
  virtual void OnInput3(void* data) {}
  virtual void OnInput4(void* data) {}
  virtual void OnInput5(void* data) {}
  virtual void OnInput6(void* data) {}
  virtual void OnInput7(void* data) {}

  // Property sheet.
  void OnInitDialog(HWND page) override;
  int OnApplyDialog(HWND page) override;
  void RestoreProperties() override;
  int ProcessWindowMessage(HWND, UINT, WPARAM, LPARAM) override { return 0; }
  void OpenPropertySheet();

  // The context menu's commands (GUI message 30).
  void OnMenuCommand(int command);

  // Normalises the points and lays the sections out for the window's client size (the
  // logical size while there is no window).
  void Layout();
  // Redraws the window (with erasing).
  void Redraw();

  const PipeSettings& Settings() const { return settings_; }
  PipeSettings& MutableSettings() { return settings_; }
  const std::vector<PipePoint>& Points() const { return points_; }
  std::vector<PipePoint>& MutablePoints() { return points_; }
  const std::vector<PipeSection>& Sections() const { return sections_; }
  int SelectedSection() const { return selected_; }
  void SelectSection(int section) { selected_ = KeepSectionInRange(section, points_.size()); }
  MouseState State() const { return state_; }
  CColorTable& Colors() { return colors_; }
  const CColorTable& Colors() const { return colors_; }
  HWND Window() const { return GetObjectWindow(SHELL_VIEW); }
  bool Animated() const { return settings_.animation && settings_.gradient; }
  bool Editing() const { return GetRunMode() == kEditMode; }
  // The look for the drawing: settings, colours and the gradient table.
  PipeLook Look() const;
  void RebuildGradient();

 protected:
  // The undo snapshot: taken when the sheet opens, before an editing command, at the press
  // that starts an edit.
  void CopyProperties() override;
  void FreeCopiedProperties() override {}
  void InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) override;

 private:
  struct Snapshot {
    PipeSettings settings;
    std::vector<PipePoint> points;
  };
  void In_3(void* data) { OnInput3(data); }
  void In_4(void* data) { OnInput4(data); }
  void In_5(void* data) { OnInput5(data); }
  void In_6(void* data) { OnInput6(data); }
  void In_7(void* data) { OnInput7(data); }

  void Restore(const Snapshot& snapshot);
  void AddBend(Bend bend);
  void SetState(MouseState state);
  // The pointer relative to the element's mapped rectangle; false outside it (by `inset`).
  bool PointerInside(const MOUSEMESSAGE& msg, int inset, POINT* relative) const;
  void OnMouseMove(POINT p);
  void OnMousePress(int keys);
  void OnMouseRelease();
  void DragTo(POINT p);
  void InsertJogs();
  SIZE ClientSize() const;
  void InvalidateWithParent();

  PipeSettings settings_;
  std::vector<PipePoint> points_;
  std::vector<PipeSection> sections_;
  CColorTable colors_;
  GradientTable gradient_{};
  Snapshot undo_;
  int selected_ = 0;
  MouseState state_ = MouseState::kIdle;
  bool tookSelection_ = false;
  std::vector<std::string> pageTitles_;
};

}  // namespace tolq::pipe
