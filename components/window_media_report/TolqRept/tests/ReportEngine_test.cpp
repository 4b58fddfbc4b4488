// TolqRept in a real engine, as the palette places its components: every element file with
// its pins, the library registered in the prefix, a text fed through the text field's pin and
// a print started through the page's pin; and a page printing the label beside it in a
// diagram shown by the real editor.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "testing/editor/EngineEditorFixture.h"
#include "framework/EngineServices.h"
#include "testing/framework/FilePrinter.h"
#include "Frame.h"
#include "engine/src/Generation.h"
#include "testing/framework/InProcessEngine.h"
#include "engine/src/Instance.h"
#include "LabelField.h"
#include "ListField.h"
#include "PrintPage.h"
#include "testing/framework/recording/LibraryInEngine.h"
#include "testing/framework/recording/RecorderWiring.h"
#include "ReptLibrary.h"
#include "ReptRes.h"
#include "testing/framework/SheetDriver.h"

namespace {

using namespace tolq::rept;
using tolq::engine::Instance;
using tolq::testlib::LibraryObject;

// Runs the report library inside an engine, feeds values and impulses to the pins of its
// components, and checks the objects behind them or the print job that results. Printing tests
// share one output file: they install the test printer, delete the old job, trigger the page's
// print pin and poll until the new job is whole. The later fixtures place components in an editor,
// and their jobs are copied out for a check that runs afterwards.
constexpr DWORD kJobTimeoutMs = 60000;

// Waits until the path printer's port holds a whole job.
bool WaitForJob() {
  // Polls every 50 ms. The unsigned difference of the tick counts stays right even if the counter
  // wraps during the wait.
  for (const DWORD start = GetTickCount(); GetTickCount() - start < kJobTimeoutMs; Sleep(50)) {
    // The file is opened anew in each turn to see what has been written since. While it does not
    // exist the text stays empty and the wait goes on.
    std::ifstream in(tolq::testing::kPathPrinterPort, std::ios::binary);
    std::stringstream job;
    job << in.rdbuf();
    // A PostScript job closes with this comment, so a file still being written is not taken for a
    // finished one.
    if (job.str().find("%%EOF") != std::string::npos)
      return true;
  }
  return false;
}

// Copies the job at the path printer's port into the build tree's job folder, where the
// check after this program reads it.
void CopyJob(const std::string& name) {
  std::string folder = std::string("Z:") + TOLQ_REPT_JOB_FOLDER;
  // The folder is given with forward slashes, which are turned into the separators of a Windows
  // path.
  for (char& c : folder)
    if (c == '/')
      c = '\\';
  // The result is not looked at, because the call also fails when the folder already exists. A
  // folder that is really missing shows in the copy below.
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string copy = folder + "\\" + name + ".ps";
  // FALSE lets the copy replace a job left by an earlier run.
  EXPECT_TRUE(CopyFileA(tolq::testing::kPathPrinterPort, copy.c_str(), FALSE)) << copy;
}

class ReportEngine : public tolq::testlib::LibraryInEngine {
 protected:
  ReportEngine() : LibraryInEngine(CLSID_TolqRept, "bericht.wvr") {}
  // Counts the pins the component itself declares, from the descriptor of its inner boundary:
  // tableB holds the inputs and tableA the outputs.
  int OwnPins(int component, bool inputs) {
    const auto* descriptor = instance->top().Find(component)->inner->boundaryRecords.descriptor();
    return tolq::engine::OwnPinCount(inputs ? descriptor->tableB : descriptor->tableA);
  }
};

TEST_F(ReportEngine, EveryElementFilePlacesItsComponentWithItsPins) {
  // Each element file is paired with the class its object must have and its number of inputs and
  // outputs. A pin added to an element has to be entered here too.
  const struct {
    const char* file;
    std::function<bool(Instance&, int)> isOfItsClass;
    int inputs, outputs;
  } cases[] = {
      {"Bezeichnungsfeld.gec",
       [](Instance& i, int c) { return LibraryObject<CBezeichnungsfeld>(i, c, CLSID_TolqRept) != nullptr; }, 0, 0},
      {"Textfeld.gec", [](Instance& i, int c) { return LibraryObject<CTextfeld>(i, c, CLSID_TolqRept) != nullptr; }, 1,
       0},
      {"Druckseite.gec", [](Instance& i, int c) { return LibraryObject<CDruckseite>(i, c, CLSID_TolqRept) != nullptr; },
       3, 1},
      {"Berichtsrahmen.gec", [](Instance& i, int c) { return LibraryObject<CRahmen>(i, c, CLSID_TolqRept) != nullptr; },
       0, 0},
      {"Listenfeld.gec",
       [](Instance& i, int c) { return LibraryObject<CListenfeld>(i, c, CLSID_TolqRept) != nullptr; }, 2, 0},
      {"Listenfeld2.gec",
       [](Instance& i, int c) { return LibraryObject<CListenfeld2>(i, c, CLSID_TolqRept) != nullptr; }, 4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // All the files are placed into the same instance, so the components also have to get along
    // side by side.
    const int component = tolq::testlib::PlaceElementFile(*instance, c.file);
    EXPECT_TRUE(c.isOfItsClass(*instance, component));
    EXPECT_EQ(OwnPins(component, true), c.inputs);
    EXPECT_EQ(OwnPins(component, false), c.outputs);
  }
}

TEST_F(ReportEngine, TheLibraryIsRegisteredAsItsServer) {
  char value[MAX_PATH] = {};
  LONG size = sizeof value;
  // The path of an in-process server is the unnamed value of this key, which is what
  // RegQueryValueA reads.
  ASSERT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, "CLSID\\{FDA7CD18-1CAF-4DFC-A880-20C32F6C9598}\\InprocServer32", value,
                           &size),
            ERROR_SUCCESS);
  const std::string server(value);
  // Only the end of the path is compared, so the folder the library is installed under does not
  // matter.
  EXPECT_NE(server.find("TolqRept\\TolqRept.dll"), std::string::npos) << server;
}

TEST_F(ReportEngine, PinsReachTheTextFieldAndThePage) {
  ASSERT_TRUE(tolq::testing::InstallTestPrinters(tolq::testing::kPathPrinterName));
  const int field = tolq::testlib::PlaceElementFile(*instance, "Textfeld.gec");
  const int page = tolq::testlib::PlaceElementFile(*instance, "Druckseite.gec");
  // The literal is split before the e because that letter is a hexadecimal digit and would
  // otherwise be read as part of the escape. The text has five bytes, two of them outside ASCII.
  std::string text = "Gr\xF6\xDF" "e";
  // The datum only points into the string, so the string has to live until the feed is done.
  StringDatum datum{static_cast<std::int32_t>(text.size()), text.c_str()};
  tolq::testlib::Feed(*instance, tolq::testlib::Source(*instance, field, 1), &datum, sizeof datum);
  EXPECT_EQ(LibraryObject<CTextfeld>(*instance, field, CLSID_TolqRept)->Text(), text);

  // A job left from before already holds the end mark and would end the wait at once.
  DeleteFileA(tolq::testing::kPathPrinterPort);
  // The page's third input starts the print.
  const int print = tolq::testlib::Source(*instance, page, 3);
  tolq::testlib::Feed(*instance, print, ImpulsData(), IMPULS_SIZE);
  EXPECT_TRUE(WaitForJob()) << "no whole job at " << tolq::testing::kPathPrinterPort;
}

TEST_F(ReportEngine, ArraysReachTheListFields) {
  const int list = tolq::testlib::PlaceElementFile(*instance, "Listenfeld2.gec");
  CListenfeld2* field = LibraryObject<CListenfeld2>(*instance, list, CLSID_TolqRept);
  ASSERT_NE(field, nullptr);
  // Sizes are given by dimension: one row of two columns.
  const std::int32_t oneByTwo[] = {1, 2};
  StringDatum texts[] = {{1, "a"}, {1, "b"}};
  ArrayDatum table{2, oneByTwo, texts};
  tolq::testlib::Feed(*instance, tolq::testlib::Source(*instance, list, 1), &table, sizeof table);
  // Rows and columns of the table count from 1, so this is the second text of the only row.
  EXPECT_STREQ(field->Table().CellText(1, 2), "b");
  const double numbers[] = {2.5, -1};
  ArrayDatum floats{2, oneByTwo, numbers};
  // The second input takes numbers and replaces the texts; 2.5 is shown with six decimals.
  tolq::testlib::Feed(*instance, tolq::testlib::Source(*instance, list, 2), &floats, sizeof floats);
  EXPECT_STREQ(field->Table().CellText(1, 1), "2.500000");
  const std::int32_t one[] = {1};
  // The array has one dimension of size 1, so only "a" belongs to it although the storage holds
  // two texts.
  ArrayDatum row{1, one, texts};
  tolq::testlib::Feed(*instance, tolq::testlib::Source(*instance, list, 3), &row, sizeof row);
  // The third input appends: the row of numbers stays and the new one becomes row 2. It has a
  // single text, so its second column has no cell text.
  EXPECT_EQ(field->Table().Rows(), 2);
  EXPECT_STREQ(field->Table().CellText(2, 1), "a");
  EXPECT_EQ(field->Table().CellText(2, 2), nullptr);
  // An impulse at the fourth input empties the table.
  tolq::testlib::Feed(*instance, tolq::testlib::Source(*instance, list, 4), ImpulsData(), IMPULS_SIZE);
  EXPECT_EQ(field->Table().Rows(), 0);
}

// A page and a label placed and attached as the development environment attaches a diagram:
// the editor hands the page's GUI message 63 to the label, which draws on the paper.
class ReportInEditor : public tolq::editor::testing::EngineEditor {
 protected:
  // The order matters, as the tests find their components by position: the page is number 0.
  std::vector<Placement> Placements() const override {
    return {{"Druckseite.gec", {200, 150}, {80, 32}}, {"Bezeichnungsfeld.gec", {100, 60}, {80, 24}}};
  }
  // The engine has to run in this process with the library known before the base class sets up the
  // editor and places the components.
  void SetUp() override {
    tolq::testing::StartEngineInProcess(CLSID_TolqRept);
    EngineEditor::SetUp();
  }
  // The base class takes the editor down first, and the system service is released only after
  // that.
  void TearDown() override {
    EngineEditor::TearDown();
    tolq::ReleaseSystemService();
  }
  Instance& Engine() const { return *static_cast<Instance*>(instance_.get()); }
};

TEST_F(ReportInEditor, ThePagePrintsTheLabelBesideIt) {
  ASSERT_TRUE(tolq::testing::InstallTestPrinters(tolq::testing::kPathPrinterName));
  DeleteFileA(tolq::testing::kPathPrinterPort);
  // placed_ follows the order of Placements(), so index 0 is the page, and 3 is its print input.
  const int print = tolq::testlib::Source(Engine(), placed_[0]->elementId, 3);
  tolq::testlib::Feed(Engine(), print, ImpulsData(), IMPULS_SIZE);
  ASSERT_TRUE(WaitForJob()) << "no whole job at " << tolq::testing::kPathPrinterPort;
  CopyJob("Engine.label");
}

// A paged report as the diagram prints it: a page, a label with the page placeholders, a
// text field with the report's heading, a list field of records and a frame, laid out in
// view 1. The diagram prints R records a page: clear the list, append the page's records, set
// the heading, print. The check after this program reads each page's text with ghostscript.
class PagedReport : public ReportInEditor {
 protected:
  // The values are indexes into placed_, so they must keep the order of Placements() below and of
  // the positions in SetUp().
  enum Part { kPage, kLabel, kHeading, kList, kFrame };
  std::vector<Placement> Placements() const override {
    return {{"Druckseite.gec", {200, 150}, {80, 32}},
            {"Bezeichnungsfeld.gec", {100, 60}, {80, 24}},
            {"Textfeld.gec", {100, 100}, {80, 24}},
            {"Listenfeld2.gec", {300, 60}, {80, 40}},
            {"Berichtsrahmen.gec", {300, 120}, {80, 24}}};
  }
  void SetUp() override {
    ReportInEditor::SetUp();
    // A fatal failure in the base class leaves only its own function, so without this check the
    // loop would run on a diagram that was not fully set up.
    if (HasFatalFailure())
      return;
    // Where each part lies on the paper (view 1), in quarter millimetres.
    const POINT onPaper[] = {{0, 0}, {100, 100}, {100, 140}, {100, 200}, {80, 80}};
    for (std::size_t i = 0; i < placed_.size(); ++i) {
      ViewTransform to{};
      // Each part is only moved, not scaled. The heading at 100, 140 thus lies 25 mm from the left
      // and 35 mm from the top of the paper.
      tolq::SetTranslateTransform(&to, onPaper[i].x, onPaper[i].y);
      Engine().SetElementTransform(placed_[i]->elementId, SHELL_VIEW, &to);
    }
  }
  template <class C>
  C* Object(Part part) {
    return LibraryObject<C>(Engine(), placed_[part]->elementId, CLSID_TolqRept);
  }
  // Own inputs are counted from 1, as in the calls with 3 and 4 below.
  int Pin(Part part, int ownInput) { return tolq::testlib::Source(Engine(), placed_[part]->elementId, ownInput); }
};

TEST_F(PagedReport, EachPagePrintsItsRecordsUnderTheHeading) {
  ASSERT_TRUE(tolq::testing::InstallTestPrinters(tolq::testing::kPathPrinterName));
  // The label's text and the list's separators through their sheets, as a user sets them.
  {
    // An ASSERT inside the callback leaves only the callback, so this flag tells the test itself
    // whether the sheet was really filled in.
    bool filled = false;
    // The driver must exist before OpenSheet() is called, since that call returns only when the
    // callback has closed the sheet.
    tolq::testing::SheetDriver driver({[&] {
      HWND sheet = tolq::testing::FindThreadSheet();
      ASSERT_NE(sheet, nullptr) << "the label's sheet did not open";
      HWND page = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      HWND combo = GetDlgItem(page, IDC_REPT_TEXT);
      SetWindowTextA(combo, "Seite [PAGE] von [PAGES]");
      // Setting the text moves no focus, so the notification is sent by hand before OK is pressed.
      SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_REPT_TEXT, CBN_KILLFOCUS), reinterpret_cast<LPARAM>(combo));
      filled = true;
      SendMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    }});
    Object<CBezeichnungsfeld>(kLabel)->OpenSheet(nullptr);
    ASSERT_TRUE(filled);
  }
  ASSERT_EQ(Object<CBezeichnungsfeld>(kLabel)->Text(), "Seite [PAGE] von [PAGES]");
  {
    tolq::testing::SheetDriver driver({[&] {
      HWND sheet = tolq::testing::FindThreadSheet();
      ASSERT_NE(sheet, nullptr) << "the list's sheet did not open";
      // The separators are on the second page of the sheet. It has to be turned to first, because
      // the next call asks for the page that is current.
      SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
      HWND page = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      CheckDlgButton(page, IDC_REPT_LIST_SEPARATORS, BST_CHECKED);
      // CheckDlgButton changes the mark without telling the page, so the click is reported
      // separately.
      SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_REPT_LIST_SEPARATORS, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_REPT_LIST_SEPARATORS)));
      SendMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    }});
    Object<CListenfeld2>(kList)->OpenSheet(nullptr);
  }
  // The separators are asserted here because the text of the printed job would not show whether
  // they are on.
  ASSERT_TRUE(Object<CListenfeld2>(kList)->Flags() & kListSeparators);

  constexpr int kRowsPerPage = 5;
  // The counts lie around the limits of a page: a partly filled one, a full one, one record too
  // many, and two full pages with one left over.
  const struct {
    int records;
  } cases[] = {{1}, {5}, {6}, {11}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.records << " records");
    int pages = 0;
    // Every turn prints one page as a job of its own. With 11 records the pages start at 1, 6 and
    // 11.
    for (int first = 1; first <= c.records; first += kRowsPerPage) {
      const int page = ++pages;
      // The list is emptied first, or the records of the page before would be printed again.
      tolq::testlib::Feed(Engine(), Pin(kList, 4), ImpulsData(), IMPULS_SIZE);
      for (int record = first; record < first + kRowsPerPage && record <= c.records; ++record) {
        char key[16], value[16];
        std::snprintf(key, sizeof key, "Satz %02d", record);
        // The value is seven times the record number, so record 11 reads "Satz 11" and "Wert 77"
        // and a value in the wrong row can be told.
        std::snprintf(value, sizeof value, "Wert %02d", record * 7);
        const std::int32_t size[] = {2};
        StringDatum texts[] = {{static_cast<std::int32_t>(std::strlen(key)), key},
                               {static_cast<std::int32_t>(std::strlen(value)), value}};
        // One dimension of two texts appends one row with two columns. The buffers end with this
        // turn of the loop, so nothing may read them through the datum later.
        ArrayDatum row{1, size, texts};
        tolq::testlib::Feed(Engine(), Pin(kList, 3), &row, sizeof row);
      }
      const std::string heading = "Bericht " + std::to_string(page);
      StringDatum text{static_cast<std::int32_t>(heading.size()), heading.c_str()};
      tolq::testlib::Feed(Engine(), Pin(kHeading, 1), &text, sizeof text);

      // The old job goes before the print starts; otherwise the wait would find the previous page
      // and copy it under the new name.
      DeleteFileA(tolq::testing::kPathPrinterPort);
      tolq::testlib::Feed(Engine(), Pin(kPage, 3), ImpulsData(), IMPULS_SIZE);
      ASSERT_TRUE(WaitForJob()) << "no whole job for page " << page;
      char name[64];
      // The name carries the number of records and the page, for example Paged.N11.page3, so no
      // job overwrites that of another case.
      std::snprintf(name, sizeof name, "Paged.N%d.page%d", c.records, page);
      CopyJob(name);
    }
    // The division rounds up: 5 records give 9 / 5 = 1 page, 6 give 10 / 5 = 2 and 11 give 15 / 5
    // = 3.
    EXPECT_EQ(pages, (c.records + kRowsPerPage - 1) / kRowsPerPage);
  }
}

}  // namespace
