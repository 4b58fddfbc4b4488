// TolqRept, the report library: its identifier, its catalogue by type number and what its
// components share (the report font, the context menu, the pick areas, the sheet pages).
//
// A report component owns no window: it draws itself into the device context its view hands
// to OnDraw, through the view's transform, in views 1 (user interface) and 2 (print view).
// On paper the print page maps one logical unit to a quarter millimetre.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <cstdint>

#include "framework/ElemObjectUI.h"
#include "base/Handles.h"
#include "framework/PropertySheet.h"

// {FDA7CD18-1CAF-4DFC-A880-20C32F6C9598}
inline constexpr CLSID CLSID_TolqRept = {0xFDA7CD18, 0x1CAF, 0x4DFC, {0xA8, 0x80, 0x20, 0xC3, 0x2F, 0x6C, 0x95, 0x98}};

namespace tolq::rept {

enum ReportType {
  kTypeLabel = 1,
  kTypeTextField = 2,
  kTypeList = 3,
  kTypePrintPage = 4,
  kTypeFrame = 5,
  kTypeList2 = 6,
};
inline constexpr int kReportClassCount = 6;

// The element of a catalogue type: S_OK (null when memory ran out), E_FAIL for another number.
HRESULT CreateReportElement(int type, CElemObjectUnknown** element);

// The report font with the given height: Arial, normal weight, variable pitch, Swiss family.
LOGFONTA DefaultReportFont(int height);
static_assert(sizeof(LOGFONTA) == 60);

// Alignments as stored (the numbers of TA_LEFT, TA_RIGHT and TA_CENTER).
enum Alignment : std::int32_t { kAlignLeft = 0, kAlignRight = 2, kAlignCentre = 6 };

// The font a LOGFONT stands for: created from it, or the stock GUI font for height 0 or when
// creation fails (then not owned).
class ReportFont {
 public:
  explicit ReportFont(const LOGFONTA& font) {
    if (font.lfHeight != 0)
      owned_.reset(CreateFontIndirectA(&font));
  }
  HFONT get() const { return owned_ ? owned_.get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

 private:
  tolq::UniqueFont owned_;
};

// A String datum: {32-bit length, zero-terminated text}.
struct StringDatum {
  std::int32_t length;
  const char* text;
};
static_assert(sizeof(StringDatum) == 8);

// The characters of a String datum that may be read: its length, but no further than the
// terminator; 0 for a null text or a negative length.
int UsableLength(const StringDatum& datum);

// How a component is picked in view 1.
enum class PickShape {
  kWholeRect,    // the whole rectangle, pick id 0
  kBorderBands,  // four bands 3 units wide along the edges, pick id 1: a click inside misses
};

// What the report components share: GUI messages 12 (pick area, mark rectangle, object
// flags), 21 (the context menu) and 30 (the sheet from its command), and the page records.
class CReportComponent : public CElemObjectUI, public tolq::CPropertySheets {
 public:
  void OnGUIMessage(GUIMESSAGE* msg) override;

  // The logical rectangle that the view's transform maps.
  const RECT& LogicalRect() const { return rect_; }
  // Opens the component's sheet over `parent`, captioned from the string table.
  void OpenSheet(HWND parent);

 protected:
  CReportComponent(RECT rect, PickShape pick, int objectFlags, int captionId, bool changesAfterSheet)
      : rect_(rect), pick_(pick), objectFlags_(objectFlags), captionId_(captionId),
        changesAfterSheet_(changesAfterSheet) {}

  // Sets pick area and mark rectangle of view 1 to the logical rectangle.
  void SetPickAndMark();
  void SetLogicalRect(const RECT& rect) { rect_ = rect; }
  // The logical rectangle mapped into the view, normalised.
  RECT MappedRect(int view) const;
  void InvalidateOwnArea(int view);
  // Appends one page: the dialog and its title from the string table, the framework's page
  // procedure.
  static void AppendPage(PROPSHEETPAGE** pages, int* count, int dialog, int titleId);

 private:
  RECT rect_;
  PickShape pick_;
  int objectFlags_;
  int captionId_;
  bool changesAfterSheet_;
};

// Object flags reported on attachment: every field, and the print page.
inline constexpr int kReportObjectFlags = 4;
inline constexpr int kPrintPageObjectFlags = 23;

// Width of the border bands that pick a frame.
inline constexpr int kPickBandWidth = 3;

// Reports drawn into a view or onto paper: a view 1 or 2, never view 0.
inline bool IsReportView(int view) { return view == 1 || view == 2; }

}  // namespace tolq::rept
