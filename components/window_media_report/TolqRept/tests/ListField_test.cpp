// The list fields as the user-interface view shows them and the diagram feeds them: drawn
// into bitmaps at the identity transform, filled through their inputs, their separators
// dragged with GUI mouse records as the editor sends them, changed through their two-page
// sheet, and stored, read back and refused when damaged.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "testing/framework/GuardedBuffer.h"
#include "ListField.h"
#include "ListValues.h"
#include "ReportFixture.h"
#include "testing/framework/SavedState.h"

namespace {

using namespace tolq::rept;
using namespace tolq::rept::testing;
using tolq::testing::SavedState;
using tolq::testing::StateImage;

// The first two inputs take whole arrays and the third one row. The fourth carries no data and is
// driven by a pulse. Append and clear are sent to CListenfeld2 here, never to CListenfeld.
constexpr int kInputStrings = 3, kInputNumbers = 4, kInputAppend = 5, kInputClear = 6;
constexpr COLORREF kFrameGray = RGB(192, 192, 192);
// With even edges at 0.25, 0.5 and 0.75 this width puts the separators at x 112, 225 and 337, as
// 112.5 and 337.5 are truncated. The pixel positions in the tests depend on it.
constexpr int kFieldWidth = 450, kFieldHeight = 100;
// A level raised this many times before saving has to come back after loading, which shows that
// the sections outside the field's own records were read too.
constexpr short kSavedLevel = 2;

// Whether the bitmap has a dark pixel inside the rectangle.
bool HasInk(const Dib& dib, const RECT& r) {
  // Right and bottom are exclusive, so an empty rectangle has no ink. One colour channel is
  // enough: the frame's gray has 192 there and stays above the limit of 128, so a frame line does
  // not count as text.
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (GetRValue(dib.Pixel(x, y)) < 128)
        return true;
  return false;
}

// Fixture that plays the editor's part: mouse records go straight to the field, and control
// notifications go straight to the sheet page by SendMessage. Each step is therefore finished when
// its helper returns, and a test can check the field on the next line.
class ListField : public ReportFixture {
 protected:
  bool ShowViews() const override { return false; }
  // The heights of the report fonts as the view's device context gives them.
  static int FontHeight(HWND window, int height) {
    // The negative height asks for a character height, while the rows are spaced by tmHeight,
    // which also contains the internal leading. It depends on the fonts installed, so the tests
    // measure it instead of fixing a number. The font is declared before the device context and
    // the selection, so it is destroyed last, when it is no longer selected.
    const LOGFONTA logFont = DefaultReportFont(height);
    const tolq::UniqueFont font(CreateFontIndirectA(&logFont));
    const tolq::WindowDc dc(window);
    tolq::SelectedObject selected(dc.get(), font.get());
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc.get(), &metrics);
    return metrics.tmHeight;
  }
  void Mouse(CListenfeld* field, int kind, POINT point, int view = SHELL_VIEW) {
    // The record points at the by-value parameter, which lives until Mouse returns and so covers
    // the whole Gui call. The view goes in twice, in the record and as the message's argument.
    MOUSEMESSAGE record{kind, &point, view, nullptr};
    Gui(field, GUIMSG_MOUSE, view, &record);
  }
  // Drags a separator from its edge to x and releases it at (x, y).
  void Drag(CListenfeld* field, LONG from, LONG x, LONG y = 10) {
    // Both moves and the press stay at y 10, inside the field. The release alone uses y, so a drag
    // can run over valid positions and still end outside.
    Mouse(field, GUIMOUSE_MOVE, {from, 10});
    Mouse(field, GUIMOUSE_LEFTDOWN, {from, 10});
    Mouse(field, GUIMOUSE_MOVE, {x, 10});
    Mouse(field, GUIMOUSE_LEFTUP, {x, y});
  }
  std::vector<BYTE> Drawn(CListenfeld* field) {
    // Ten spare pixels on each side keep the right and bottom frame lines inside the bitmap. The
    // raw bytes let two drawings be compared as a whole.
    Dib dib(kFieldWidth + 10, kFieldHeight + 10);
    DrawInto(field, dib);
    return dib.Bytes();
  }
  void CheckButton(HWND page, int id, bool on) {
    // CheckDlgButton sets the state without telling the parent, so the click notification follows
    // by hand. The state has to be set first, as a handler that reads the button during the
    // notification would otherwise see the old one.
    CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED);
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
  }
  void Click(HWND page, int id) {
    // Sends the notification alone; the button is not pressed and its check state does not change
    // by this message.
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
  }
  // The up-down's change as the control reports it; the page's answer (1 refuses).
  LRESULT UpDown(HWND page, int position, int delta) {
    // iPos is the present position and iDelta the step asked for, so the target is their sum:
    // position 2 with delta 4 asks for column 6.
    NMUPDOWN change{};
    change.hdr.hwndFrom = GetDlgItem(page, IDC_REPT_LIST_UPDOWN);
    change.hdr.idFrom = IDC_REPT_LIST_UPDOWN;
    change.hdr.code = UDN_DELTAPOS;
    change.iPos = position;
    change.iDelta = delta;
    // A dialog procedure hands back its answer through this window value. It is cleared first so
    // that a 1 left by an earlier refusal is not read as the answer to this notification.
    SetWindowLongPtrA(page, DWLP_MSGRESULT, 0);
    SendMessageA(page, WM_NOTIFY, IDC_REPT_LIST_UPDOWN, reinterpret_cast<LPARAM>(&change));
    return GetWindowLongPtrA(page, DWLP_MSGRESULT);
  }
  void SetTitle(HWND page, const std::string& title) {
    // Setting the text does not move the focus, so the loss of focus at which the page takes over
    // the title is sent separately, after the text is in place.
    HWND edit = GetDlgItem(page, IDC_REPT_LIST_TITLE);
    SetWindowTextA(edit, title.c_str());
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_REPT_LIST_TITLE, EN_KILLFOCUS), reinterpret_cast<LPARAM>(edit));
  }
  void TurnSeparatorsOn(CListenfeld* field) {
    // The last argument picks the second page of the sheet, where the flags are; the columns page
    // is the one opened without it.
    Sheet(field, [&](HWND page) { CheckButton(page, IDC_REPT_LIST_SEPARATORS, true); }, Close::kOk, 1);
    // A failed ASSERT leaves this helper only and the calling test goes on.
    ASSERT_TRUE(field->Flags() & kListSeparators);
  }
};

// Checks the geometry by CellRect first and then the drawing against the same rectangles, so a
// failure tells whether the layout or the painting is off.
TEST_F(ListField, ANewFieldShowsFourTitlesOverFourRowsAndAGrayFrame) {
  CListenfeld* field = Place<CListenfeld>();
  // Titles use the larger font and data rows the smaller one, so the two heights have to be kept
  // apart in the sums below.
  const int ht = FontHeight(view1_, -16), hd = FontHeight(view1_, -11);
  RECT cell{};
  ASSERT_TRUE(field->CellRect(SHELL_VIEW, 0, 2, &cell));
  EXPECT_EQ(cell.left, 112);
  EXPECT_EQ(cell.right, 225);
  EXPECT_EQ(cell.top, 0);
  EXPECT_EQ(cell.bottom, ht);
  // Row 0 holds the titles. Data row r starts at ht + (r - 1) * hd: with heights of 19 and 13, row
  // 3 would run from 45 to 58.
  for (int r = 1; r <= 4; ++r) {
    ASSERT_TRUE(field->CellRect(SHELL_VIEW, r, 3, &cell));
    EXPECT_EQ(cell.top, ht + (r - 1) * hd) << "row " << r;
    EXPECT_EQ(cell.bottom, ht + r * hd) << "row " << r;
  }
  EXPECT_FALSE(field->CellRect(SHELL_VIEW, 5, 1, &cell));

  Dib dib(kFieldWidth + 10, kFieldHeight + 10);
  DrawInto(field, dib);
  for (int c = 1; c <= 4; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(Shown(*field, 0, c), "Titel " + std::to_string(c));
    ASSERT_TRUE(field->CellRect(SHELL_VIEW, 0, c, &cell));
    // The rectangle is drawn in by a pixel so that lines on the cell's borders do not pass for
    // text.
    EXPECT_TRUE(HasInk(dib, {cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom}));
    ASSERT_TRUE(field->CellRect(SHELL_VIEW, 4, c, &cell));
    EXPECT_TRUE(HasInk(dib, {cell.left + 1, cell.top, cell.right - 1, cell.bottom}));
  }
  // The area starts where row 4 ends and stops short of the frame. With heights of 19 and 13 it
  // would be y 71 to 98.
  EXPECT_FALSE(HasInk(dib, {1, ht + 4 * hd, kFieldWidth - 1, kFieldHeight - 1})) << "nothing below the rows";
  // The frame lies on the field's outermost pixels: x 0 on the left and y 99 at the bottom. It is
  // one pixel wide, as x 1 is white again.
  EXPECT_EQ(dib.Pixel(0, 80), kFrameGray);
  EXPECT_EQ(dib.Pixel(200, kFieldHeight - 1), kFrameGray);
  EXPECT_EQ(dib.Pixel(1, 80), kWhite);
  EXPECT_EQ(dib.Pixel(225, 90), kWhite) << "no separators unless chosen";
}

TEST_F(ListField, SeparatorsShowInTheEditingViewOnly) {
  CListenfeld* field = Place<CListenfeld>();
  TurnSeparatorsOn(field);
  {
    // y 90 is meant to lie below the rows, so a black pixel there belongs to a separator and not
    // to a letter.
    Dib dib(kFieldWidth + 10, kFieldHeight + 10);
    DrawInto(field, dib);
    for (LONG x : {112, 225, 337})
      EXPECT_EQ(dib.Pixel(x, 90), kBlack) << x;
  }
  Standard(field, STDMSG_DISPLAYMODE, 0, view1_);  // running
  // A new bitmap is used, since the lines drawn while editing would still stand in the first one.
  Dib dib(kFieldWidth + 10, kFieldHeight + 10);
  DrawInto(field, dib);
  EXPECT_EQ(dib.Pixel(225, 90), kWhite);
}

TEST_F(ListField, ArraysOnTheInputsBecomeTheCells) {
  CListenfeld* field = Place<CListenfeld>();
  // Elements are stored row after row. Cell (2, 3) is element (2 - 1) * 3 + (3 - 1) = 5 counted
  // from 0, which is "b3".
  Strings twoByThree({2, 3}, {"a1", "a2", "a3", "b1", "b2", "b3"});
  Input(field, kInputStrings, &twoByThree.datum);
  EXPECT_EQ(field->Table().Rows(), 2);
  EXPECT_EQ(Shown(*field, 2, 3), "b3");
  // The field still draws four columns while the data has three. A drawn column beyond the data
  // shows this placeholder in each data row.
  EXPECT_EQ(Shown(*field, 1, 4), "Datentext");
  {
    const int ht = FontHeight(view1_, -16), hd = FontHeight(view1_, -11);
    Dib dib(kFieldWidth + 10, kFieldHeight + 10);
    DrawInto(field, dib);
    RECT cell{};
    ASSERT_TRUE(field->CellRect(SHELL_VIEW, 2, 4, &cell));
    EXPECT_TRUE(HasInk(dib, {cell.left + 1, cell.top, cell.right - 1, cell.bottom})) << "Datentext in column 4";
    EXPECT_FALSE(HasInk(dib, {1, ht + 2 * hd, kFieldWidth - 1, kFieldHeight - 1})) << "two rows only";
  }

  // Comparing the whole drawing catches a partial takeover that a look at single cells could miss.
  const std::vector<BYTE> before = Drawn(field);
  Strings threeDimensions({1, 2, 1}, {"x", "y"});
  Input(field, kInputStrings, &threeDimensions.datum);
  // The elements are strings, yet they go to the number input as well: the three sizes have to be
  // enough for a refusal. The null datum after it must also leave the drawing alone.
  Input(field, kInputNumbers, &threeDimensions.datum);
  Input(field, kInputStrings, nullptr);
  EXPECT_EQ(Drawn(field), before) << "a three-dimensional array changes nothing";

  // The datum holds pointers to these two local arrays, so they must outlive the Input call. The
  // numbers become text with six decimals.
  const std::int32_t oneByTwo[] = {1, 2};
  const double numbers[] = {1.5, 1e6};
  ArrayDatum floats{2, oneByTwo, numbers};
  Input(field, kInputNumbers, &floats);
  EXPECT_EQ(Shown(*field, 1, 1), "1.500000");
  EXPECT_EQ(Shown(*field, 1, 2), "1000000.000000");
  EXPECT_TRUE(SentOn(1).empty()) << "no repaint asked for";
}

TEST_F(ListField, TheSecondVersionAppendsRowsAndClears) {
  CListenfeld2* field = Place<CListenfeld2>();
  // A new field comes with four rows of four data columns. Clearing them first lets the first
  // appended row set the data width, here 3.
  Pulse(field, kInputClear);
  EXPECT_EQ(field->Table().Rows(), 0);
  EXPECT_EQ(field->Table().ColumnCount(), 4);
  Strings abc({3}, {"a", "b", "c"});
  Strings xy({2}, {"x", "y"});
  Strings twoDimensions({1, 2}, {"p", "q"});
  Input(field, kInputAppend, &abc.datum);
  Input(field, kInputAppend, &xy.datum);
  // The two-dimensional array and the null after it are ignored, so four sends give two rows.
  Input(field, kInputAppend, &twoDimensions.datum);
  Input(field, kInputAppend, nullptr);
  EXPECT_EQ(field->Table().Rows(), 2);
  EXPECT_EQ(field->Table().DataColumns(), 3);
  EXPECT_EQ(Shown(*field, 2, 2), "y");
  // The second row brought two cells for a width of three. Its third cell lies inside the data and
  // is empty, which reads differently from a column beyond the data.
  EXPECT_EQ(Shown(*field, 2, 3), "<nichts>");
  Pulse(field, kInputClear);
  EXPECT_EQ(field->Table().Rows(), 0);
  EXPECT_EQ(Shown(*field, 0, 1), "Titel 1") << "the columns stay";
}

TEST_F(ListField, DraggedSeparatorsMoveWithinTheirNeighbours) {
  CListenfeld* field = Place<CListenfeld>();
  TurnSeparatorsOn(field);
  // Taken after the separators were switched on, so that a change reported by that sheet is not
  // counted with the drags.
  const int changedBefore = changedReports_;
  // The steps share one field, so their order matters: each one starts from the edges the former
  // left. The new edge is x / 450, so 360 gives 0.8, past the neighbour at 0.75, while 270 gives
  // 0.6. x 50 would be a valid 0.11, so the last step is refused for its release at y 120 alone.
  const struct {
    const char* what;
    LONG from, to, releasedAtY;
    std::vector<double> edges;
    int changes;
  } steps[] = {
      {"separator 2 to 0.8: refused", 225, 360, 10, {0.25, 0.5, 0.75, 1.0}, 0},
      {"separator 2 to 0.6", 225, 270, 10, {0.25, 0.6, 0.75, 1.0}, 1},
      {"separator 3 to 1.0", 337, 450, 10, {0.25, 0.6, 1.0, 1.0}, 1},
      {"separator 1 to 0.0: refused", 112, 0, 10, {0.25, 0.6, 1.0, 1.0}, 0},
      {"released outside the field", 112, 50, kFieldHeight + 20, {0.25, 0.6, 1.0, 1.0}, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    const int before = changedReports_;
    Drag(field, step.from, step.to, step.releasedAtY);
    // Ends the test on a size mismatch, before the loop indexes the edges.
    ASSERT_EQ(field->Table().Edges().size(), step.edges.size());
    for (std::size_t i = 0; i < step.edges.size(); ++i)
      EXPECT_DOUBLE_EQ(field->Table().Edges()[i], step.edges[i]) << "edge " << i + 1;
    // A refused drag must not report a change, or the editor would take the diagram as modified.
    EXPECT_EQ(changedReports_ - before, step.changes);
  }
  EXPECT_EQ(changedReports_ - changedBefore, 2);
}

TEST_F(ListField, MouseRecordsThatStartNoDragChangeNothing) {
  CListenfeld* field = Place<CListenfeld>();
  TurnSeparatorsOn(field);
  // The cases run on one field without a reset, so a drag that one of them left pending would show
  // in the next.
  const struct {
    const char* what;
    std::function<void(CListenfeld*)> send;
  } cases[] = {
      {"a release without a press", [&](CListenfeld* f) { Mouse(f, GUIMOUSE_LEFTUP, {300, 10}); }},
      {"a press on no separator",
       [&](CListenfeld* f) {
         // x 60 is far from the nearest separator at 112, so the press takes hold of nothing and
         // the release has nothing to move.
         Mouse(f, GUIMOUSE_MOVE, {60, 10});
         Mouse(f, GUIMOUSE_LEFTDOWN, {60, 10});
         Mouse(f, GUIMOUSE_LEFTUP, {150, 10});
       }},
      {"records for the print view",
       [&](CListenfeld* f) {
         // The position is right on separator 2, so the view alone decides that no drag begins.
         Mouse(f, GUIMOUSE_MOVE, {225, 10}, kPrintView);
         Mouse(f, GUIMOUSE_LEFTDOWN, {225, 10}, kPrintView);
         Mouse(f, GUIMOUSE_LEFTUP, {270, 10}, kPrintView);
       }},
      {"a release in the print view ends the drag",
       [&](CListenfeld* f) {
         // The drag begins in the editing view. If the print view's release did not end it, the
         // second release at 270 would move the edge to 0.6.
         Mouse(f, GUIMOUSE_MOVE, {225, 10});
         Mouse(f, GUIMOUSE_LEFTDOWN, {225, 10});
         Mouse(f, GUIMOUSE_LEFTUP, {270, 10}, kPrintView);
         Mouse(f, GUIMOUSE_LEFTUP, {270, 10});
       }},
      {"a record without a point",
       [&](CListenfeld* f) {
         // First a release whose point is null, then a message with no record at all; both have to
         // be turned away before anything is read through the pointers.
         MOUSEMESSAGE record{GUIMOUSE_LEFTUP, nullptr, SHELL_VIEW, nullptr};
         Gui(f, GUIMSG_MOUSE, SHELL_VIEW, &record);
         Gui(f, GUIMSG_MOUSE, SHELL_VIEW, nullptr);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = changedReports_;
    c.send(field);
    const std::vector<double> edges = field->Table().Edges();
    EXPECT_EQ(edges, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
    EXPECT_EQ(changedReports_, before);
  }
  // (200, 99) and (200, 50) differ in height alone: the field is picked near its border and not in
  // its interior, although it covers both points.
  EXPECT_TRUE(Picks(1, {1, 50}));
  EXPECT_TRUE(Picks(1, {200, kFieldHeight - 1}));
  EXPECT_FALSE(Picks(1, {200, 50})) << "a click inside does not pick the field";
  EXPECT_FALSE(Picks(0, {200, 50}));
}

TEST_F(ListField, TheColumnsPageInsertsDeletesAndEditsColumns) {
  CListenfeld* field = Place<CListenfeld>();
  Sheet(field, [&](HWND page) {
    EXPECT_EQ(GetDlgItemInt(page, IDC_REPT_LIST_INDEX, nullptr, FALSE), 1u);
    // An accepted step answers 0 and moves the page to column 2, on which the edits that follow
    // work.
    EXPECT_EQ(UpDown(page, 1, 1), 0);
    EXPECT_EQ(GetDlgItemInt(page, IDC_REPT_LIST_INDEX, nullptr, FALSE), 2u);
    // The edit acts on the field at once, while the sheet is still open. The new column takes
    // place 2 and five columns share the width evenly, 0.2 each.
    Click(page, IDC_REPT_LIST_INSERT);
    EXPECT_EQ(field->Table().Edges(), (std::vector<double>{0.2, 0.4, 0.6, 0.8, 1.0}));
    // The title and both alignments go to the new column 2; the former column 2 has moved to 3 and
    // must keep its own.
    SetTitle(page, "Menge");
    Click(page, IDC_REPT_LIST_DATA_RIGHT);
    Click(page, IDC_REPT_LIST_TITLE_CENTRE);
    // With five columns, 2 + 4 = 6 and 2 - 2 = 0 are refused and the page stays at column 2. 2 + 3
    // = 5 is the last target allowed.
    EXPECT_EQ(UpDown(page, 2, 4), 1) << "beyond n";
    EXPECT_EQ(UpDown(page, 2, -2), 1) << "below 1";
    EXPECT_EQ(UpDown(page, 2, 3), 0);
    // Longer than common fixed text buffers, to show that the title is stored without being cut.
    const std::string longTitle(400, 'L');
    SetTitle(page, longTitle);
    EXPECT_EQ(field->Table().Columns()[4].title, longTitle);
  });
  EXPECT_EQ(Shown(*field, 0, 2), "Menge");
  EXPECT_EQ(Shown(*field, 0, 3), "Titel 2");
  EXPECT_EQ(field->Table().Columns()[1].dataAlignment, kAlignRight);
  EXPECT_EQ(field->Table().Columns()[1].titleAlignment, kAlignCentre);
  // The insertion, the titles and the alignments of one sheet make one report.
  EXPECT_EQ(changedReports_, 1);

  // Deleting down to one column; the last one stays.
  Sheet(field, [&](HWND page) {
    // Five clicks meet five columns: four delete, the fifth finds a single column and does
    // nothing. Its edge must then be 1.0, so that it fills the field.
    for (int i = 0; i < 5; ++i)
      Click(page, IDC_REPT_LIST_DELETE);
    EXPECT_EQ(field->Table().ColumnCount(), 1);
    EXPECT_EQ(field->Table().Edges(), std::vector<double>{1.0});
  });
  EXPECT_EQ(field->Table().ColumnCount(), 1);
}

TEST_F(ListField, CancelGivesTheColumnsAndFlagsBack) {
  CListenfeld* field = Place<CListenfeld>();
  // Edits reach the field while the sheet is open, so Cancel has to put the former state back.
  // Each page gets its own sheet here: columns first, then flags.
  Sheet(field, [&](HWND page) {
    Click(page, IDC_REPT_LIST_INSERT);
    SetTitle(page, "Weg");
  }, Close::kCancel);
  Sheet(field, [&](HWND page) {
    CheckButton(page, IDC_REPT_LIST_FRAME, false);
    CheckButton(page, IDC_REPT_LIST_SEPARATORS, true);
  }, Close::kCancel, 1);
  EXPECT_EQ(field->Table().ColumnCount(), 4);
  EXPECT_EQ(Shown(*field, 0, 1), "Titel 1");
  EXPECT_EQ(field->Flags(), kDefaultListFlags);
}

TEST_F(ListField, TitlesTurnedOffLeaveTheRowsAtTheTop) {
  CListenfeld* field = Place<CListenfeld>();
  Sheet(field, [&](HWND page) {
    CheckButton(page, IDC_REPT_LIST_TITLES, false);
    CheckButton(page, IDC_REPT_LIST_FRAME, false);
  }, Close::kOk, 1);
  // Titles and frame are the flags a new field has set; with both off nothing remains.
  EXPECT_EQ(field->Flags(), 0);
  const int hd = FontHeight(view1_, -11);
  RECT cell{};
  // Without the title row, data row 1 takes the top of the field instead of starting below the
  // title height.
  ASSERT_TRUE(field->CellRect(SHELL_VIEW, 1, 1, &cell));
  EXPECT_EQ(cell.top, 0);
  EXPECT_EQ(cell.bottom, hd);
  Dib dib(kFieldWidth + 10, kFieldHeight + 10);
  DrawInto(field, dib);
  EXPECT_EQ(dib.Pixel(0, 80), kWhite) << "no frame";
}

// ---- State ----------------------------------------------------------------------------

template <class T>
std::vector<BYTE> BytesOf(const T& value) {
  // Copies the object's memory as it stands, so it suits plain values such as numbers and
  // LOGFONTA, not types that own memory.
  const auto* p = reinterpret_cast<const BYTE*>(&value);
  return std::vector<BYTE>(p, p + sizeof value);
}
std::vector<BYTE> TextRecord(const std::string& text) {
  // The terminator belongs to the record. An empty text is therefore one zero byte and not an
  // empty record.
  return std::vector<BYTE>(text.c_str(), text.c_str() + text.size() + 1);
}

// The list field's own records, as the tests build them.
struct ListState {
  LOGFONTA dataFont = DefaultReportFont(-11);
  LOGFONTA titleFont = DefaultReportFont(-16);
  std::int32_t flags = kDefaultListFlags;
  std::vector<ListColumn> columns;
  // The cells are listed row after row and should number rows times dataColumns. Records writes
  // what it finds without checking, which lets a test disagree with the counts.
  std::int32_t rows = 0, dataColumns = 0;
  std::vector<std::string> cells;

  std::vector<std::vector<BYTE>> Records() const {
    // The order is fixed: version, data font, title font, flags and column count, then four
    // records for each column, then the two table sizes and the cells. The indexes used in the
    // tests below are counted from it.
    std::vector<std::vector<BYTE>> records = {TextRecord("Version 01.0000") , BytesOf(dataFont), BytesOf(titleFont),
                                              BytesOf(flags), BytesOf(static_cast<std::int32_t>(columns.size()))};
    // The text has 15 characters and a terminator, so the record is 16 bytes long.
    records[0].resize(16);
    for (const ListColumn& c : columns) {
      records.push_back(BytesOf(c.edge));
      records.push_back(BytesOf(c.titleAlignment));
      records.push_back(BytesOf(c.dataAlignment));
      records.push_back(TextRecord(c.title));
    }
    records.push_back(BytesOf(rows));
    records.push_back(BytesOf(dataColumns));
    for (const std::string& cell : cells)
      records.push_back(TextRecord(cell));
    return records;
  }
};

// Five edited columns over a 3 × 3 table, other fonts and flags.
ListState EditedState() {
  ListState s;
  s.dataFont.lfWeight = FW_BOLD;
  s.dataFont.lfHeight = -13;
  // Eleven characters and the terminator fit the 32 bytes of lfFaceName.
  std::strcpy(s.titleFont.lfFaceName, "Courier New");
  s.flags = kListTitles | kListSeparators;
  // The edges are uneven and the alignments mixed, so that swapped records show. The sharp s and
  // the e after it stand in separate literals because a hex escape would take the e as a further
  // digit.
  s.columns = {{0.1, kAlignRight, kAlignLeft, "Nummer"},
               {0.3, kAlignCentre, kAlignRight, "Name"},
               {0.55, kAlignLeft, kAlignCentre, "Gr\xF6\xDF" "e"},
               {0.8, kAlignRight, kAlignRight, ""},
               {1.0, kAlignLeft, kAlignLeft, "Summe"}};
  s.rows = 3;
  s.dataColumns = 3;
  // Cell (2, 2) is empty on purpose, and columns 4 and 5 have no data at all.
  s.cells = {"1", "Apfel", "gro\xDF", "2", "", "klein", "3", "Birne", "mittel"};
  return s;
}

// Builds stored states by exchanging the own records inside a really saved one, then loads them.
// The templates let both field classes run through the same checks.
class ListState_ : public ListField {
 protected:
  // The state of a new component of class C, taken apart: the framework's sections kept.
  template <class C>
  StateImage Image(const ListState& state) {
    C component;
    // Raises the level so that the value saved differs from that of an untouched component.
    for (short i = 0; i < kSavedLevel; ++i)
      Standard(&component, STDMSG_LEVELUP);
    // The number tells how many records are the field's own. A new field has 5 + 4 * 4 for its
    // columns, 2 table sizes and 16 cells, which makes 39. The second version puts one more
    // version record in front, hence 40.
    StateImage image = StateImage::Of(SavedState(component), std::is_same_v<C, CListenfeld2> ? 40 : 39);
    image.own = state.Records();
    if (std::is_same_v<C, CListenfeld2>)
      image.own.insert(image.own.begin(), TextRecord("Version 01.0000"));
    return image;
  }
  template <class C>
  std::unique_ptr<C> Loaded(const std::vector<BYTE>& bytes, std::unique_ptr<C> component = std::make_unique<C>()) {
    GuardedBuffer guarded(bytes);
    // Loading returns 0 for refused records as well, so the result does not tell whether they were
    // taken; callers look at the table for that.
    EXPECT_EQ(component->LoadState(guarded.data(), static_cast<int>(bytes.size())), 0);
    return component;
  }
  template <class C>
  std::vector<BYTE> DrawnAlone(C& component) {
    Dib dib(kFieldWidth + 10, kFieldHeight + 10);
    DrawInto(&component, dib);
    return dib.Bytes();
  }
  template <class C>
  void ExpectRoundTrip() {
    // The built bytes are loaded and saved, and must come out unchanged. The saved bytes are
    // loaded once more into a second field, which must also draw like the first.
    const std::vector<BYTE> bytes = Image<C>(EditedState()).Bytes();
    auto first = Loaded<C>(bytes);
    const std::vector<BYTE> saved = SavedState(*first);
    EXPECT_EQ(saved, bytes);
    auto second = Loaded<C>(saved);
    EXPECT_EQ(SavedState(*second), saved);
    EXPECT_EQ(DrawnAlone(*second), DrawnAlone(*first));
    // Equal bytes do not prove that each value reached its proper place, so some are read through
    // the field. Cell (3, 2) is element 7, "Birne".
    EXPECT_EQ(Shown(*second, 0, 3), "Gr\xF6\xDF" "e");
    EXPECT_EQ(Shown(*second, 3, 2), "Birne");
    EXPECT_EQ(Shown(*second, 2, 2), "<nichts>");
    EXPECT_EQ(second->Table().Columns()[1].dataAlignment, kAlignRight);
    EXPECT_EQ(second->DataFont().lfWeight, FW_BOLD);
    EXPECT_STREQ(second->TitleFont().lfFaceName, "Courier New");
    EXPECT_EQ(second->Flags(), kListTitles | kListSeparators);
  }
};

TEST_F(ListState_, EditedFieldsSurviveSaveAndLoad) {
  {
    SCOPED_TRACE("list field");
    ExpectRoundTrip<CListenfeld>();
  }
  {
    SCOPED_TRACE("second version");
    ExpectRoundTrip<CListenfeld2>();
  }
  // A new field's own state has the records of the table above.
  CListenfeld fresh;
  const StateImage image = StateImage::Of(SavedState(fresh));
  ASSERT_GE(image.own.size(), 39u);
  // Record 4 is the column count and 5 to 8 are the first column. Four columns end at record 20,
  // the table sizes are 21 and 22, and the first cell is 23.
  EXPECT_EQ(image.own[4], BytesOf(std::int32_t{4}));
  EXPECT_EQ(image.own[5], BytesOf(0.25));
  EXPECT_EQ(image.own[8], TextRecord("Titel 1"));
  EXPECT_EQ(image.own[23], TextRecord("Datentext (1, 1)"));
}

// Damaged states: refused whole (the element keeps the columns it had) or, for the edges,
// repaired; the framework's sections after them are still found.
TEST_F(ListState_, DamagedStatesKeepTheFormerColumns) {
  // Indexes into the list field's own records, valid after the second version's leading version
  // record has been taken off.
  enum Record { kVersion = 0, kDataFont, kTitleFont, kFlags, kCount, kFirstColumn };
  constexpr std::size_t kPerColumn = 4;
  const ListState good = EditedState();
  // 5 + 4 * 5 = 25 for the edited state. The data column count follows at 26 and the cells from 27
  // on.
  const std::size_t rowsRecord = kFirstColumn + kPerColumn * good.columns.size();
  // The inner lambda keeps its own copy of the edges, as it is called long after this one has
  // returned.
  auto edgesOf = [](std::vector<double> edges) {
    return [edges](ListState& s) {
      for (std::size_t i = 0; i < edges.size(); ++i)
        s.columns[i].edge = edges[i];
    };
  };
  // A damaged length, count or terminator has the whole state refused. Bad edges and alignments
  // are taken: a NaN as edge 2 of 5 becomes 2 / 5 = 0.4, and 3.0 becomes 1.0, which lifts the 0.8
  // behind it to 1.0 too.
  const struct {
    const char* what;
    // A case sets one of the two functions and leaves the other null: wrong values go in before
    // the records are built, wrong sizes and counts after.
    std::function<void(ListState&)> change;               // on the records' values
    std::function<void(std::vector<std::vector<BYTE>>&)> spoil;  // on the records themselves
    bool taken;
    std::vector<double> edges;  // when taken
  } cases[] = {
      {"another version", nullptr, [](auto& r) { r[kVersion] = TextRecord("Version 01.0001"); r[kVersion].resize(16); }, false, {}},
      {"a version of 3 bytes", nullptr, [](auto& r) { r[kVersion].resize(3); }, false, {}},
      {"a data font of 59 bytes", nullptr, [](auto& r) { r[kDataFont].resize(59); }, false, {}},
      {"a title font of 10 bytes", nullptr, [](auto& r) { r[kTitleFont].resize(10); }, false, {}},
      {"flags of 3 bytes", nullptr, [](auto& r) { r[kFlags].resize(3); }, false, {}},
      {"a count of 2 bytes", nullptr, [](auto& r) { r[kCount].resize(2); }, false, {}},
      {"a count of 0", nullptr, [](auto& r) { r[kCount] = BytesOf(std::int32_t{0}); }, false, {}},
      {"a count of 2^31-1", nullptr, [](auto& r) { r[kCount] = BytesOf(std::int32_t{0x7FFFFFFF}); }, false, {}},
      {"a count beyond the records", nullptr, [](auto& r) { r[kCount] = BytesOf(std::int32_t{40}); }, false, {}},
      {"a title without terminator", nullptr,
       [](auto& r) { r[kFirstColumn + 3] = std::vector<BYTE>{'N', 'r'}; }, false, {}},
      {"an edge of 4 bytes", nullptr, [](auto& r) { r[kFirstColumn].resize(4); }, false, {}},
      {"rows times columns beyond 32 bits", nullptr,
       [&](auto& r) {
         // The product is 2^32, which is 0 in 32 bits. A check on the wrapped product would find
         // no cells to read and let the sizes pass.
         r[rowsRecord] = BytesOf(std::int32_t{65536});
         r[rowsRecord + 1] = BytesOf(std::int32_t{65536});
       },
       false, {}},
      {"more cells than records", nullptr, [&](auto& r) { r[rowsRecord] = BytesOf(std::int32_t{4}); }, false, {}},
      {"a negative row count", nullptr, [&](auto& r) { r[rowsRecord] = BytesOf(std::int32_t{-3}); }, false, {}},
      {"a cell without terminator", nullptr, [&](auto& r) { r.back() = std::vector<BYTE>{'x', 'y'}; }, false, {}},
      {"a cell record missing", nullptr, [&](auto& r) { r.pop_back(); }, false, {}},
      {"an edge not a number", edgesOf({0.1, kNaN, 0.55, 0.8, 1.0}), nullptr, true, {0.1, 0.4, 0.55, 0.8, 1.0}},
      {"a negative edge", edgesOf({-2.0, 0.3, 0.55, 0.8, 1.0}), nullptr, true, {0.0, 0.3, 0.55, 0.8, 1.0}},
      {"an edge above 1", edgesOf({0.1, 0.3, 3.0, 0.8, 1.0}), nullptr, true, {0.1, 0.3, 1.0, 1.0, 1.0}},
      {"descending edges", edgesOf({0.5, 0.3, 0.2, 0.8, 1.0}), nullptr, true, {0.5, 0.5, 0.5, 0.8, 1.0}},
      {"alignments outside the list",
       [](ListState& s) {
         s.columns[0].titleAlignment = 7;
         s.columns[0].dataAlignment = -1;
       },
       nullptr, true, {0.1, 0.3, 0.55, 0.8, 1.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ListState state = good;
    if (c.change)
      c.change(state);
    StateImage image = Image<CListenfeld2>(state);
    // Takes off the second version's own version record, so that the Record indexes fit.
    std::vector<std::vector<BYTE>> own(image.own.begin() + 1, image.own.end());
    if (c.spoil)
      c.spoil(own);
    // The leading record stays and the rest is put back, which also works when a case has removed
    // a record.
    image.own.resize(1);
    image.own.insert(image.own.end(), own.begin(), own.end());

    // Into a field that already holds three columns of its own.
    auto former = std::make_unique<CListenfeld2>();
    // Three columns differ from the four of a new field and the five stored, so the count shows
    // whether the old table was kept, reset or replaced.
    ASSERT_TRUE(former->MutableTable().DeleteColumn(4));
    auto field = Loaded<CListenfeld2>(image.Bytes(), std::move(former));
    EXPECT_EQ(field->GetLevel(), kSavedLevel) << "the framework's sections are still found";
    if (!c.taken) {
      // Columns, cells and flags all have to be the former ones, even where the damage comes late,
      // such as in the last cell.
      EXPECT_EQ(field->Table().ColumnCount(), 3);
      EXPECT_EQ(Shown(*field, 0, 1), "Titel 1");
      EXPECT_EQ(Shown(*field, 1, 1), "Datentext (1, 1)");
      EXPECT_EQ(field->Flags(), kDefaultListFlags);
      continue;
    }
    ASSERT_EQ(field->Table().ColumnCount(), 5);
    for (std::size_t i = 0; i < c.edges.size(); ++i)
      EXPECT_DOUBLE_EQ(field->Table().Edges()[i], c.edges[i]) << "edge " << i + 1;
    DrawnAlone(*field);  // draws with the repaired edges and any alignment
  }
}

}  // namespace
