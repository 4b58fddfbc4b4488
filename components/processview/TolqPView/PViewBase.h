// What the four graphic components of the process-visualisation library share: a property
// block with saved copies for Cancel, named colours, the properties by id every one of
// them answers (1 background colour, 20 visible, 30 client edge, 31 static edge, 32 modal
// frame, 610 frame-only pick), the refresh after every set, the child window in view 1,
// the context menu and property sheet, double-buffered painting and the state records.
//
// State records of every component: its block, its variable records, the colour table's
// image without basic colours, then the framework's sections. A block with another version
// text or length is ignored with the defaults kept; every other record is checked before
// any is taken (UnpackData answers E_FAIL and nothing changes when one fails).
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "framework/ColorTable.h"
#include "framework/ElemObjectUIWindow.h"
#include "base/Handles.h"
#include "framework/PropertySheet.h"
#include "engine/include/TolqMessages.h"
#include "framework/WindowMap.h"

namespace tolq::pview {

inline constexpr char kBlockVersion[] = "Version 01.0000";
inline constexpr int kVersionSize = 16;

// Property ids every component of the library handles.
enum SharedPropertyId : int {
  kPropBackground = 1,
  kPropVisible = 20,
  kPropClientEdge = 30,
  kPropStaticEdge = 31,
  kPropModalFrame = 32,
  kPropFramePick = 610,
};

// The extended style bits the protocol and the pages switch.
inline constexpr std::int32_t kClientEdge = WS_EX_CLIENTEDGE;   // 0x200
inline constexpr std::int32_t kStaticEdge = WS_EX_STATICEDGE;   // 0x20000
inline constexpr std::int32_t kModalFrame = WS_EX_DLGMODALFRAME;  // 0x1

// The output of every component's answers.
inline constexpr int kAnswerOutput = 2;
// Width of the pick strips along the edges when only the frame is pickable.
inline constexpr int kPickStrip = 5;

// One edited field of a property block and its saved copy: byte offsets and width.
struct SavedField {
  std::uint16_t value;
  std::uint16_t copy;
  std::uint16_t width;
};
// Copies every field into its copy (toCopies) or every copy back.
template <class Block, std::size_t N>
void CopySavedFields(Block& block, const SavedField (&fields)[N], bool toCopies) {
  auto* bytes = reinterpret_cast<unsigned char*>(&block);
  for (const SavedField& field : fields) {
    if (toCopies)
      std::memcpy(bytes + field.copy, bytes + field.value, field.width);
    else
      std::memcpy(bytes + field.value, bytes + field.copy, field.width);
  }
}

// The double an input delivers (the datum may be unaligned).
inline double DoubleAt(const void* data) {
  double value = 0;
  std::memcpy(&value, data, sizeof value);
  return value;
}

// Whether a stored block may replace the component's: its length and version text.
bool IsCurrentBlock(const void* data, int length, int blockSize);

class CPViewComponent : public CElemObjectUIWindow, public tolq::CPropertySheets {
 public:
  ~CPViewComponent() override = default;

  void OnGUIMessage(GUIMESSAGE* msg) override;

  tolq::CColorTable& Colors() { return colors_; }
  const tolq::CColorTable& Colors() const { return colors_; }
  // The colour values of the named colours, in entry order.
  std::vector<COLORREF> ColorValues() const;
  // The table's colours into `colors`, each entry the table lacks from `defaults`.
  void ColorsOrDefaults(COLORREF* colors, const COLORREF* defaults, int count) const;
  // The view-1 child window (null before OnCreateWindow and after it was destroyed).
  HWND Window() const { return GetObjectWindow(SHELL_VIEW); }
  const RECT& LogicalRect() const { return logical_; }
  // Paints of the child window so far.
  int PaintCount() const { return paints_; }
  void CountPaint() { ++paints_; }

  // Opens the property sheet as the context menu's "Eigenschaften" does.
  int ShowSheet();

 protected:
  // The fields of the shared ids in the component's block.
  struct SharedFields {
    std::int32_t* exStyle;
    std::int32_t* visible;
    std::int32_t* framePick;
  };

  CPViewComponent(const RECT& logical, int captionId);
  virtual SharedFields Shared() = 0;

  // Names the colours and sets their values (bound to no system colour).
  void InitColors(int count, const char* const* names, const COLORREF* values);
  // Sets or answers the shared ids; false for any other id.
  bool SetSharedProperty(int id, int length, const char* text);
  bool SharedAnswer(int id, std::string* answer);
  // Colour entry `entry` from a colour text, by value.
  void SetColorFromText(int entry, int length, const char* text);
  std::string ColorText(int entry) const;
  // Sends the answer text on the answer output.
  void SendAnswer(const std::string& text);

  // A value input: a value that differs (bit for bit) is stored, reported as a change and
  // painted; an equal one does nothing.
  void SetValueField(double* field, double value);

  // View 1 and the child window painted anew (the view alone leaves a child window of a
  // view without container, or of a host that clips its children, as it was).
  void Repaint();
  // The window updates after every set: extended style, pick segment, pick area, the frame
  // change made visible, view 1 invalidated. Nothing without a child window.
  void RefreshAfterSet(bool frameChange);
  void ApplyExtendedStyle();
  void ApplyPickArea();
  void ShowByVisibleFlag();
  void MakeFrameChangeVisible();
  // Creates the view-1 child window of the class under `parent` (the view-1 host window when
  // null), adopts it and shows it.
  HWND CreateChildWindow(const char* windowClass, HWND parent);

  // Property sheet pages: one of the component's own dialogs, and the colour page. A sheet
  // begins with ClearPageTitles (the titles live until the next sheet).
  void ClearPageTitles() { titles_.clear(); }
  void AddPage(PROPSHEETPAGE** pages, int* count, int dialog, int titleId);
  void AddColorPage(PROPSHEETPAGE** pages, int* count, int titleId);

  // State: the colour record as the table stores it without basic colours; and a check of
  // a stored image against a copy of the table (true: *checked holds the table it gives).
  void WriteColorRecord();
  bool CheckColorRecord(const void* data, int length, tolq::CColorTable* checked) const;
  // The records after a block that may hold a text: the text (a record ending in its zero,
  // read only when `hasText`) and the colour image (when stored). False when either is
  // damaged; nothing is taken either way.
  // Their counterpart: the text record (when there is a text) and the colour record.
  void WriteTextAndColorRecords(const std::optional<std::string>& text);
  bool ReadTextAndColorRecords(bool hasText, std::optional<std::string>* text,
                               std::optional<tolq::CColorTable>* colors);

  RECT logical_;

 private:
  int captionId_;
  std::string caption_;
  std::deque<std::string> titles_;  // page titles of the open sheet
  tolq::CColorTable colors_;
  int paints_ = 0;
};

// The window procedure's paint: finds the component of the window, draws it with
// draw(component, dc, width, height) into a memory canvas and copies it with one BitBlt;
// WM_PRINTCLIENT draws straight into the given device context. Everything else, and a window
// without a component, goes to the default window procedure.
template <class Component, class Draw>
LRESULT PaintingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, Draw draw) {
  if (message == WM_PAINT || message == WM_PRINTCLIENT) {
    if (auto* component = dynamic_cast<Component*>(HwndMapLookup(window))) {
      RECT client{};
      GetClientRect(window, &client);
      if (message == WM_PRINTCLIENT) {
        draw(*component, reinterpret_cast<HDC>(wParam), client.right, client.bottom);
        return 0;
      }
      tolq::PaintDc paint(window);
      tolq::MemoryCanvas canvas(paint.get(), client.right, client.bottom);
      if (canvas) {
        draw(*component, canvas.dc(), client.right, client.bottom);
        canvas.CopyTo(paint.get());
      }
      component->CountPaint();
      return 0;
    }
  }
  return CallWindowProcA(DefWindowProcA, window, message, wParam, lParam);
}

}  // namespace tolq::pview
