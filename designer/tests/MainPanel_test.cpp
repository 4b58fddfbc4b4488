// The main panel and the class dialog: the rows' texts, the context menus' entries, the names
// check, the frame's thirds as tables; then the panel in the designer's frame made in the
// test, driven through its real window procedures: the trees of a new document, a class
// derived, edited and deleted through dialog 144, the tabs.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DesignerFrameFixture.h"
#include "MemorySettings.h"
#include "DllDescFile.h"
#include "testing/framework/CostRatio.h"
#include "testing/framework/MessageBoxCapture.h"
#include "testing/framework/TempFolder.h"
#include "testing/framework/TreeTexts.h"
#include "designer/DesignerRes.h"
#include "designer/program/ClassDialog.h"
#include "designer/program/DesignerFrame.h"
#include "designer/program/FileCommands.h"
#include "designer/program/MainPanel.h"
#include "designer/program/PanelMenus.h"
#include "designer/program/PanelRows.h"
#include "testing/framework/DialogDriver.h"

namespace {

using namespace tolq::designer;
using tolq::testing::DialogDriver;
using tolq::testing::MessageBoxCapture;
using tolq::testing::RelatedTreeItem;
using tolq::testing::TreeItemText;
using tolq::testing::TreeRowTexts;

constexpr std::int32_t kUserStructId = 300;
constexpr std::int32_t kStandardFormatId = 3;

// A type can carry several flags but its row shows one mark. The cases fix the precedence:
// enumeration before union, array before tensor, so an array that is also a tensor reads [Array].
// The structure mark depends on the id as well: with the same flag kFormatMemberType, 300 gets it
// and the standard format 3 does not.
TEST(PanelRows, TypeRowTextNamesTheFirstKindThatApplies) {
  const struct {
    std::int32_t id;
    std::uint32_t flags;
    const char* expected;
  } cases[] = {
      {kStandardFormatId, kFormatMemberType, "T (c)"},
      {kUserStructId, kFormatMemberType, "T (c) [Struktur]"},
      {kUserStructId, kFormatEnum, "T (c) [Enumeration]"},
      {kUserStructId, kFormatArray, "T (c) [Array]"},
      {kStandardFormatId, kFormatArray | kFormatTensor, "T (c) [Array]"},
      {kStandardFormatId, kFormatTensor, "T (c) [Tensor]"},
      {kUserStructId, kFormatUnion, "T (c) [Union]"},
      {kUserStructId, kFormatEnum | kFormatUnion, "T (c) [Enumeration]"},
  };
  for (const auto& c : cases) {
    CTypDesc type(c.id);
    type.typeName = "T";
    type.comment = "c";
    type.formatFlags = c.flags;
    EXPECT_EQ(TypeRowText(type), c.expected) << c.id << " " << std::hex << c.flags;
  }
  CTypDesc tensor(kStandardFormatId);
  tensor.typeName = "INTx";
  tensor.comment = "Integertensor";
  tensor.formatFlags = kFormatArray | kFormatTensor;
  EXPECT_EQ(TypeRowText(tensor), "INTx (Integertensor) [Array]");
}

TEST(PanelRows, AClassRowNamesItsControlWithTheBracketOfTheMoment) {
  CElemDesc cls(kClassElemObjectUIOcx, 1);
  cls.className = "CRegler";
  EXPECT_EQ(ClassRowText(cls, ControlBracket::kAfterEdit), "CRegler");
  cls.ocxControl = std::make_unique<COcxTypeInfo>();
  cls.ocxControl->name = "TolqTestCtl";
  // The two moments differ by one space before the closing bracket. Code that finds a row by its
  // whole text, as RowByText does here, has to use the form that was last written.
  EXPECT_EQ(ClassRowText(cls, ControlBracket::kAfterEdit), "CRegler [TolqTestCtl ]");
  EXPECT_EQ(ClassRowText(cls, ControlBracket::kRebuilt), "CRegler [TolqTestCtl]");
}

// A new document with the user class "CZaehler" (files "Zaehler") and the type "CWert".
struct NamedDocument {
  // `settings` has to stay above `doc`: members are constructed in the order of declaration and
  // destroyed in reverse, and the document is given the address of the settings.
  MemorySettings settings;
  CDllDesc doc{&settings};
  CElemDesc* zaehler = nullptr;
  NamedDocument() {
    // An ASSERT macro returns from the function it stands in and does not compile in a
    // constructor, so this check is an EXPECT and the set-up goes on after a failure.
    EXPECT_TRUE(doc.Init("Lib", "C:\\Lib_SRC"));
    zaehler = doc.NewClass(doc.FindClass(kClassElemObjectUI), doc.NextClassId());
    zaehler->className = "CZaehler";
    zaehler->componentFileName = "Zaehler";
    // The code file name differs from the component file name so that a clash with one can be told
    // from a clash with the other by its message.
    zaehler->codeFileName = "ZaehlerCode";
    CTypDesc* type = doc.NewType(doc.NextTypeId());
    type->typeName = "CWert";
  }
};

TEST(ClassNames, TheFirstBrokenRuleGivesItsMessage) {
  NamedDocument named;
  // Several rows break more than one rule, which fixes the order of the checks: CZaehler with the
  // file Zaehler is reported as an existing class, not as a taken file name. The identifier rule
  // applies to the class name, so 1abc passes because C1abc is valid. Editing exempts the edited
  // record, but not a type of the same name. A message of 0 means the names are accepted.
  const struct {
    const char* file;
    const char* className;
    bool editZaehler;
    UINT message;
  } cases[] = {
      {"", "C", false, IDS_DSG_NO_FILE_NAME},
      {"", "a b", false, IDS_DSG_NO_FILE_NAME},  // empty before the identifier rule
      {"1abc", "C1abc", false, 0},
      {"a b", "Ca b", false, IDS_DSG_CLASS_NOT_IDENTIFIER},
      {"Zähler", "CZähler", false, IDS_DSG_CLASS_NOT_IDENTIFIER},
      {"Zaehler", "CZaehler", false, IDS_DSG_CLASS_EXISTS},
      {"Zaehler", "CZaehler", true, 0},  // its own record is skipped
      {"Zaehler", "CAnders", false, IDS_DSG_FILE_NAME_TAKEN},
      {"ZaehlerCode", "CAnders", false, IDS_DSG_CODE_FILE_TAKEN},
      {"Wert", "CWert", false, IDS_DSG_CLASS_NAME_IS_TYPE},
      {"Wert", "CWert", true, IDS_DSG_CLASS_NAME_IS_TYPE},
      {"Elem", "CElemObjectUI", false, IDS_DSG_CLASS_EXISTS},
      {"zaehler", "Czaehler", false, 0},  // names compare case-sensitively
  };
  for (const auto& c : cases)
    EXPECT_EQ(ValidateClassNames(named.doc, c.file, c.className, c.editZaehler ? named.zaehler : nullptr), c.message)
        << c.file << " / " << c.className;
}

TEST(ClassRaster, TheResultCarriesTheStepAndWhetherTheRasterIsOn) {
  // The low word is 1 for an accepted step and 0 for a refused one; the high word is the signed
  // step, negative while the raster is off. Step 5 on gives 0x00050001; 7 off gives -7, so
  // 0xFFF90001. While off, the out-of-range steps 0 and 99 are not refused but become -1, so
  // 0xFFFF0001.
  const struct {
    bool on;
    int step;
    std::uint32_t result;
    UINT message;
  } cases[] = {
      {true, 5, 0x00050001u, 0},        {true, 1, 0x00010001u, 0},       {true, 50, 0x00320001u, 0},
      {true, 0, 0, IDS_DSG_RASTER_RANGE}, {true, 51, 0, IDS_DSG_RASTER_RANGE}, {true, -3, 0, IDS_DSG_RASTER_RANGE},
      {false, 7, 0xFFF90001u, 0},       {false, 0, 0xFFFF0001u, 0},      {false, 99, 0xFFFF0001u, 0},
  };
  for (const auto& c : cases) {
    UINT message = 0;
    EXPECT_EQ(RasterResult(c.on, c.step, &message), c.result) << c.on << " " << c.step;
    EXPECT_EQ(message, c.message) << c.on << " " << c.step;
  }
}

std::vector<unsigned> Commands(const std::vector<PanelMenuEntry>& entries) {
  std::vector<unsigned> commands;
  for (const PanelMenuEntry& entry : entries)
    commands.push_back(entry.command);
  return commands;
}

TEST(PanelMenus, EntriesFollowTheRecordAndTheMode) {
  NamedDocument named;
  const CElemDesc* standard = named.doc.FindClass(kClassElemObjectUI);
  using Entries = std::vector<unsigned>;
  EXPECT_EQ(Commands(ClassMenuEntries(nullptr, true)), Entries{});
  // A standard class can be derived from but not edited, copied or deleted, even in the mode that
  // offers a user class the copy entry between edit and delete.
  EXPECT_EQ(Commands(ClassMenuEntries(standard, true)), Entries{IDC_DSG_CLASS_DERIVE});
  EXPECT_EQ(Commands(ClassMenuEntries(named.zaehler, false)),
            (Entries{IDC_DSG_CLASS_DERIVE, IDC_DSG_CLASS_EDIT, IDC_DSG_CLASS_DELETE}));
  EXPECT_EQ(Commands(ClassMenuEntries(named.zaehler, true)),
            (Entries{IDC_DSG_CLASS_DERIVE, IDC_DSG_CLASS_EDIT, IDC_DSG_CLASS_COPY, IDC_DSG_CLASS_DELETE}));
  const std::vector<PanelMenuEntry> user = ClassMenuEntries(named.zaehler, true);
  EXPECT_EQ(user[0].text, "Klasse ableiten ...");
  EXPECT_EQ(user[1].text, "CZaehler editieren...");
  EXPECT_EQ(user[2].text, "CZaehler kopieren");
  // The umlaut is written as its single byte. A hex escape takes in all hex digits that follow it;
  // it ends here because `s` is none, but a letter from a to f would have to start a new string
  // literal.
  EXPECT_EQ(user[3].text, "CZaehler l\xF6schen");

  const CTypDesc* format = named.doc.FindType(kStandardFormatId);
  const CTypDesc* wert = named.doc.FindTypeByName("CWert");
  ASSERT_NE(format, nullptr);
  ASSERT_NE(wert, nullptr);
  EXPECT_EQ(Commands(TypeMenuEntries(nullptr, false)), Entries{});
  EXPECT_EQ(Commands(TypeMenuEntries(format, true)), Entries{IDC_DSG_TYPE_NEW});
  EXPECT_EQ(Commands(TypeMenuEntries(wert, true)), (Entries{IDC_DSG_TYPE_NEW, IDC_DSG_TYPE_EDIT, IDC_DSG_TYPE_DELETE}));
  const std::vector<PanelMenuEntry> typeEntries = TypeMenuEntries(wert, true);
  EXPECT_EQ(typeEntries[0].text, "Neuen Datentyp ...");
  EXPECT_EQ(typeEntries[1].text, "CWert editieren...");
  EXPECT_EQ(typeEntries[2].text, "CWert l\xF6schen...");
}

TEST(PanelLayout, ThePanelTakesTheLeftThirdAndTheStatusBarThreeParts) {
  // Integer division decides the edges. At width 601 the panel gets 601 / 3 = 200 and the MDI
  // client the other 401; the status parts end at 300, 450 (1803 / 4 rounded down) and 601. At
  // width 2 the panel shrinks to nothing and the first two parts both end at 1.
  const struct {
    int width, height, top, statusHeight;
    RECT panel, mdi;
  } cases[] = {
      {1000, 700, 30, 20, {0, 30, 333, 680}, {333, 30, 1000, 680}},
      {601, 420, 0, 0, {0, 0, 200, 420}, {200, 0, 601, 420}},
      {2, 10, 4, 2, {0, 4, 0, 8}, {0, 4, 2, 8}},
  };
  for (const auto& c : cases) {
    const FrameLayout layout = ComputeFrameLayout(c.width, c.height, c.top, c.statusHeight, c.width);
    EXPECT_TRUE(EqualRect(&layout.panel, &c.panel)) << c.width;
    EXPECT_TRUE(EqualRect(&layout.mdiClient, &c.mdi)) << c.width;
    EXPECT_EQ(layout.statusParts[0], c.width / 2);
    EXPECT_EQ(layout.statusParts[1], c.width * 3 / 4);
    EXPECT_EQ(layout.statusParts[2], c.width);
  }
}

// Searches a single level, the children of `parent` or, with a null parent, the roots, and returns
// the first row whose whole text matches. Because null has that meaning, a failed search passed on
// as `parent` continues among the roots instead of failing.
HTREEITEM RowByText(HWND tree, HTREEITEM parent, const std::string& text) {
  for (HTREEITEM row = parent ? RelatedTreeItem(tree, TVGN_CHILD, parent) : RelatedTreeItem(tree, TVGN_ROOT); row;
       row = RelatedTreeItem(tree, TVGN_NEXT, row))
    if (TreeItemText(tree, row) == text)
      return row;
  return nullptr;
}

// Shown by its own style: the frame made in the test is not on the screen.
bool Shown(HWND window) { return (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) != 0; }

// The zeroed buffer makes a missing control read as an empty text, and a text longer than the
// buffer comes back cut to kNameField - 1 characters.
std::string FieldText(HWND dialog, int control) {
  char text[kNameField] = {};
  GetDlgItemTextA(dialog, control, text, sizeof text);
  return text;
}

class MainPanelTest : public DesignerFrameFixture {
 protected:
  void SetUp() override {
    DesignerFrameFixture::SetUp();
    // An ASSERT that fails in the base SetUp returns from that function alone, so the frame is
    // checked again before the panel is looked up.
    ASSERT_NE(frame_, nullptr);
    panel_ = GetMainPanel();
    ASSERT_NE(panel_, nullptr) << "the start request made no main panel";
    classTree_ = GetDlgItem(panel_, IDC_DSG_CLASS_TREE);
    typeTree_ = GetDlgItem(panel_, IDC_DSG_TYPE_TREE);
    tabs_ = GetDlgItem(panel_, IDC_DSG_PANEL_TABS);
    ASSERT_TRUE(classTree_ && typeTree_ && tabs_);
  }

  void NewDocument() {
    SendMessageA(frame_, WM_COMMAND, MAKEWPARAM(IDC_DSG_NEW, 0), 0);
    ASSERT_NE(Designer().document, nullptr);
  }
  void Select(HWND tree, HTREEITEM row) {
    // Setting the caret makes the tree notify its parent of the new selection as a user's click
    // would, and through that the panel's selected class or type follows.
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(row));
  }
  void Command(UINT command) { SendMessageA(panel_, WM_COMMAND, MAKEWPARAM(command, 0), 0); }
  // TCM_SETCURSEL moves the tab without telling the parent, so the TCN_SELCHANGE notice that a
  // click would cause is sent by hand; without it the trees would not be switched.
  void SwitchTab(int index) {
    SendMessageA(tabs_, TCM_SETCURSEL, index, 0);
    NMHDR notice{tabs_, static_cast<UINT_PTR>(IDC_DSG_PANEL_TABS), static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageA(panel_, WM_NOTIFY, IDC_DSG_PANEL_TABS, reinterpret_cast<LPARAM>(&notice));
  }
  // Derives from the row's class through dialog 144, typing the file name; the dialog's
  // proposals are read back before OK.
  void Derive(HTREEITEM baseRow, const char* fileName, std::string* proposedClass = nullptr,
              std::string* proposedTooltip = nullptr) {
    Select(classTree_, baseRow);
    // The driver has to exist before the command is sent: the dialog is modal, so Command does not
    // return until the callback has pressed OK. The proposals are read after the file name is
    // typed because they follow from it.
    DialogDriver driver([&](HWND dialog, int) {
      DialogDriver::Type(dialog, IDC_DSG_CLASS_FILE, fileName);
      if (proposedClass)
        *proposedClass = FieldText(dialog, IDC_DSG_CLASS_NAME);
      if (proposedTooltip)
        *proposedTooltip = FieldText(dialog, IDC_DSG_CLASS_COMPONENT);
      DialogDriver::Press(dialog, IDOK);
      return true;
    });
    Command(IDC_DSG_CLASS_DERIVE);
    EXPECT_TRUE(driver.Found()) << "dialog 144 did not show";
  }

  HWND panel_ = nullptr;
  HWND classTree_ = nullptr;
  HWND typeTree_ = nullptr;
  HWND tabs_ = nullptr;
};

TEST_F(MainPanelTest, ANewDocumentShowsTheStandardBasesAndEnablesTheTabs) {
  char text[32] = {};
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  const char* tabTexts[] = {"Klassen", "Datentypen"};
  ASSERT_EQ(SendMessageA(tabs_, TCM_GETITEMCOUNT, 0, 0), 2);
  for (int index = 0; index < 2; ++index) {
    SendMessageA(tabs_, TCM_GETITEMA, index, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(text, tabTexts[index]);
  }
  // SetUp opens no document, so this is the state the panel must also return to after the close at
  // the end of the test.
  EXPECT_FALSE(IsWindowEnabled(tabs_)) << "without a document the tabs are disabled";
  EXPECT_TRUE(TreeRowTexts(classTree_, nullptr).empty());

  NewDocument();
  EXPECT_TRUE(IsWindowEnabled(tabs_));
  EXPECT_EQ(TreeRowTexts(classTree_, nullptr),
            (std::vector<std::string>{"CElemObject", "CElemObjectUI", "CElemObjectUIOcx", "CElemObjectUIWindow"}));
  // The panel stands in the frame's left third, the MDI client beside it.
  RECT frameClient{}, panel{}, mdi{};
  GetClientRect(frame_, &frameClient);
  GetWindowRect(panel_, &panel);
  GetWindowRect(Designer().mdiClient, &mdi);
  // The panel's width is rounded down and the MDI client takes the rest, so that no pixel column
  // is left between them: a client width of 1000 gives 333 and 667.
  EXPECT_EQ(panel.right - panel.left, frameClient.right / 3);
  EXPECT_EQ(mdi.right - mdi.left, frameClient.right - frameClient.right / 3);
  EXPECT_EQ(mdi.left, panel.right);

  SendMessageA(frame_, WM_COMMAND, MAKEWPARAM(IDC_DSG_CLOSE, 0), 0);
  EXPECT_FALSE(IsWindowEnabled(tabs_));
  EXPECT_TRUE(TreeRowTexts(classTree_, nullptr).empty()) << "the closed document's rows stay";
}

// Opening a document whose classes all derive from one base costs about ten times as much
// for ten times the classes (a search of the tree for each class's base row, or the tree's
// own search for each row's sorted place among its siblings, would make it a hundred times);
// the rows stand in the tree's alphabetical order all the same.
TEST_F(MainPanelTest, OpeningADocumentOfManyClassesTakesLinearTime) {
  tolq::testing::TempFolder folder;
  // Settings and document live just for the call; what the caller gets is the path of a written
  // file, so the timed part covers opening and not the building of the document.
  auto flatDocument = [&](int classes, const std::string& name) {
    MemorySettings settings;
    CDllDesc doc(&settings);
    EXPECT_TRUE(doc.Init(name, folder.Path(name + "_SRC")));
    CElemDesc* base = doc.FindClass(kClassElemObjectUI);
    for (int i = 0; i < classes; ++i) {
      // Names out of list order, some alike but for their case.
      const int number = static_cast<int>((i * 7919L) % classes);
      // 7919 is prime and divides neither 300 nor 3000, so `number` takes each value below
      // `classes` once, in scattered order. Ten numbers share one numeral: 0 gives CKLASSE0 and 1
      // to 9 give CKlasse0, so names repeat and the ids alone are unique.
      doc.NewClass(base, kFirstUserClassId + i)->className =
          (number % 10 == 0 ? "CKLASSE" : "CKlasse") + std::to_string(number / 10);
    }
    const std::string path = folder.Path(name + ".mdd");
    EXPECT_EQ(WriteDocumentFile(doc, path), 0);
    return path;
  };
  const std::string few = flatDocument(300, "Wenige");
  const std::string many = flatDocument(3000, "Viele");
  auto open = [&](const std::string& path) { EXPECT_TRUE(OpenDocumentPath(path)) << path; };
  // Ten times the classes cost about 10 in linear time and about 100 in quadratic time; the limit
  // lies between them with room for measuring noise.
  constexpr double kMostRatio = 25.0;
  const double ratio = tolq::testing::CostRatio(kMostRatio, [&] { open(few); }, [&] { open(many); });
  RecordProperty("cost_ratio", std::to_string(ratio));
  EXPECT_LT(ratio, kMostRatio);

  const std::vector<std::string> rows = TreeRowTexts(classTree_, RowByText(classTree_, nullptr, "CElemObjectUI"));
  ASSERT_EQ(rows.size(), 3000u);
  // The comparison ignores case, so CKLASSE0 and CKlasse0 count as equal and may stand in either
  // order; the loop starts at 1 because it looks back one row.
  for (std::size_t i = 1; i < rows.size(); ++i)
    ASSERT_LE(lstrcmpiA(rows[i - 1].c_str(), rows[i].c_str()), 0) << i;
}

TEST_F(MainPanelTest, ADerivedClassStandsUnderItsBaseAndTheDialogProposesItsNames) {
  NewDocument();
  HTREEITEM ui = RowByText(classTree_, nullptr, "CElemObjectUI");
  ASSERT_NE(ui, nullptr);
  std::string proposedClass, proposedTooltip;
  Derive(ui, "Zaehler", &proposedClass, &proposedTooltip);
  EXPECT_EQ(proposedClass, "CZaehler");
  EXPECT_EQ(proposedTooltip, "Zaehler");

  const CElemDesc* zaehler = nullptr;
  for (const CElemDesc* cls : Designer().document->classes.As<CElemDesc>())
    if (cls->className == "CZaehler")
      zaehler = cls;
  ASSERT_NE(zaehler, nullptr);
  EXPECT_EQ(zaehler->baseId, kClassElemObjectUI);
  EXPECT_GE(zaehler->id, kFirstUserClassId);
  EXPECT_EQ(zaehler->componentFileName, "Zaehler");
  EXPECT_EQ(zaehler->codeFileName, "Zaehler");
  EXPECT_EQ(zaehler->componentName, "Zaehler");
  EXPECT_TRUE(Designer().document->state & kDocChanged);
  EXPECT_EQ(TreeRowTexts(classTree_, ui), std::vector<std::string>{"CZaehler"});
  EXPECT_EQ(Panel().selectedClass, zaehler) << "the new row is selected";
  EXPECT_EQ(Panel().currentClass, zaehler);

  // A class under the user class; a rebuilt tree keeps both levels.
  Derive(RowByText(classTree_, ui, "CZaehler"), "Doppelzaehler");
  EXPECT_EQ(TreeRowTexts(classTree_, RowByText(classTree_, ui, "CZaehler")), std::vector<std::string>{"CDoppelzaehler"});
  // Filling the tree again makes new rows, so the handles taken before are no longer valid; `ui`
  // is therefore looked up anew.
  FillClassTree();
  ui = RowByText(classTree_, nullptr, "CElemObjectUI");
  EXPECT_EQ(TreeRowTexts(classTree_, RowByText(classTree_, ui, "CZaehler")), std::vector<std::string>{"CDoppelzaehler"});
}

TEST_F(MainPanelTest, AFailingNameKeepsTheDialogOpenWithItsMessage) {
  NewDocument();
  HTREEITEM ui = RowByText(classTree_, nullptr, "CElemObjectUI");
  Select(classTree_, ui);
  MessageBoxCapture boxes;
  std::vector<std::string> stillOpen;
  // `step` counts the callback's runs; returning false asks for another run, true ends the
  // driving. The first three runs each break a different rule: no file name, a blank in the class
  // name, and a class that exists already. The field read after OK shows the typed text kept with
  // the C put in front.
  DialogDriver driver([&](HWND dialog, int step) {
    const char* typed[] = {"", "a b", "ElemObjectUI"};
    if (step < 3) {
      DialogDriver::Type(dialog, IDC_DSG_CLASS_FILE, typed[step]);
      DialogDriver::Press(dialog, IDOK);
      stillOpen.push_back(IsWindow(dialog) ? FieldText(dialog, IDC_DSG_CLASS_NAME) : "closed");
      return false;
    }
    DialogDriver::Press(dialog, IDCANCEL);
    return true;
  });
  const int classes = Designer().document->classes.Count();
  Command(IDC_DSG_CLASS_DERIVE);
  ASSERT_TRUE(driver.Found());
  EXPECT_EQ(stillOpen, (std::vector<std::string>{"C", "Ca b", "CElemObjectUI"}));
  ASSERT_EQ(boxes.Boxes().size(), 3u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Name der Modan-Datei mu\xDF eingegeben werden");
  EXPECT_EQ(boxes.Boxes()[1].text, "Der Klassenname mu\xDF ein g\xFCtliger C++-Bezeichner sein!");
  EXPECT_EQ(boxes.Boxes()[2].text, "Klasse existiert bereits");
  EXPECT_EQ(boxes.Boxes()[0].caption, "Modan Designer");
  EXPECT_EQ(Designer().document->classes.Count(), classes) << "a cancelled dialog makes no class";
}

TEST_F(MainPanelTest, EditingRenamesTheRowAndDeletingABaseTakesItsDerivedClasses) {
  NewDocument();
  HTREEITEM ui = RowByText(classTree_, nullptr, "CElemObjectUI");
  Derive(ui, "Basis");
  HTREEITEM basis = RowByText(classTree_, ui, "CBasis");
  ASSERT_NE(basis, nullptr);
  Derive(basis, "Links");
  Derive(RowByText(classTree_, ui, "CBasis"), "Rechts");
  EXPECT_EQ(TreeRowTexts(classTree_, RowByText(classTree_, ui, "CBasis")),
            (std::vector<std::string>{"CLinks", "CRechts"}));

  // Edit: the typed file name gives both file names and the class name; the tooltip stays.
  Select(classTree_, RowByText(classTree_, ui, "CBasis"));
  std::string shownFile;
  DialogDriver driver([&](HWND dialog, int) {
    shownFile = FieldText(dialog, IDC_DSG_CLASS_FILE);
    DialogDriver::Type(dialog, IDC_DSG_CLASS_FILE, "Grund");
    DialogDriver::Press(dialog, IDOK);
    return true;
  });
  Command(IDC_DSG_CLASS_EDIT);
  ASSERT_TRUE(driver.Found());
  EXPECT_EQ(shownFile, "Basis");
  const CElemDesc* grund = Panel().selectedClass;
  ASSERT_NE(grund, nullptr);
  EXPECT_EQ(grund->className, "CGrund");
  EXPECT_EQ(grund->componentFileName, "Grund");
  EXPECT_EQ(grund->codeFileName, "Grund");
  EXPECT_EQ(grund->componentName, "Basis");
  HTREEITEM grundRow = RowByText(classTree_, ui, "CGrund");
  ASSERT_NE(grundRow, nullptr);

  // The standard base offers no delete; the user's base goes with both derived classes.
  const int before = Designer().document->classes.Count();
  Select(classTree_, ui);
  // The command is sent directly, past the context menu that would not offer it, so the handler
  // itself has to refuse the standard class.
  Command(IDC_DSG_CLASS_DELETE);
  EXPECT_EQ(Designer().document->classes.Count(), before);
  Select(classTree_, grundRow);
  {
    // The capture lives in its own block so that it has ended before the one that answers yes is
    // created.
    MessageBoxCapture boxes(IDNO);
    Command(IDC_DSG_CLASS_DELETE);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Wollen Sie die Klasse wirklich l\xF6schen ?");
    EXPECT_EQ(Designer().document->classes.Count(), before);
  }
  MessageBoxCapture boxes(IDYES);
  Command(IDC_DSG_CLASS_DELETE);
  // Three classes go: CGrund and its two derived classes CLinks and CRechts.
  EXPECT_EQ(Designer().document->classes.Count(), before - 3);
  EXPECT_TRUE(TreeRowTexts(classTree_, ui).empty());
  EXPECT_EQ(Panel().selectedClass, Designer().document->FindClass(kClassElemObjectUI)) << "the parent row is selected";
}

TEST_F(MainPanelTest, TheTypeTabShowsTheTypesAndTheClassTabItsClassAgain) {
  NewDocument();
  CDllDesc& doc = *Designer().document;
  CTypDesc* punkt = doc.NewType(doc.NextTypeId());
  punkt->typeName = "Punkt";
  punkt->comment = "Ort";
  punkt->formatFlags = kNewUserTypeFormat;
  // Its flags differ from those of Punkt by kFormatInternal alone, so that flag is what keeps the
  // row out of the tree.
  CTypDesc* hidden = doc.NewType(doc.NextTypeId());
  hidden->typeName = "Intern";
  hidden->formatFlags = kNewUserTypeFormat | kFormatInternal;
  // The types were put straight into the document, past the panel's commands, so the trees have to
  // be filled by hand to show them.
  FillTypeTree();
  FillClassTree();

  HTREEITEM ui = RowByText(classTree_, nullptr, "CElemObjectUI");
  Derive(ui, "Zaehler");
  const CElemDesc* zaehler = Panel().currentClass;
  ASSERT_NE(zaehler, nullptr);

  SwitchTab(1);
  EXPECT_TRUE(Shown(typeTree_));
  EXPECT_FALSE(Shown(classTree_));
  // Leaving the class tab clears the current class, so the panel has to remember it elsewhere to
  // select it again on the way back.
  EXPECT_EQ(Panel().currentClass, nullptr);
  const std::vector<std::string> types = TreeRowTexts(typeTree_, nullptr);
  EXPECT_NE(std::find(types.begin(), types.end(), "Punkt (Ort) [Struktur]"), types.end());
  for (const std::string& text : types)
    EXPECT_EQ(text.find("Intern"), std::string::npos) << "an internal format outside the internal mode";
  Select(typeTree_, RowByText(typeTree_, nullptr, "Punkt (Ort) [Struktur]"));
  EXPECT_EQ(Panel().selectedType, punkt);
  EXPECT_TRUE(TreeRowTexts(typeTree_, RowByText(typeTree_, nullptr, "Punkt (Ort) [Struktur]")).empty())
      << "member rows only in the internal mode";

  SwitchTab(0);
  EXPECT_TRUE(Shown(classTree_));
  EXPECT_FALSE(Shown(typeTree_));
  EXPECT_EQ(Panel().currentClass, zaehler) << "the remembered class is selected again";
}

// Dialog 155 for a new type: name and kind; the member editor that follows is driven by
// `members` (each identified by its controls, whichever shows).
void FillTypeDialog(HWND dialog, const char* name, int kindRadio) {
  DialogDriver::Type(dialog, IDC_DSG_TYPE_NAME, name);
  DialogDriver::Press(dialog, kindRadio);
  // CheckRadioButton sets the chosen button and clears the others whose ids lie from
  // IDC_DSG_TYPE_STRUCT to IDC_DSG_TYPE_UNION, so the ids of the kinds must stay within that
  // range. It sends the dialog no notification.
  CheckRadioButton(dialog, IDC_DSG_TYPE_STRUCT, IDC_DSG_TYPE_UNION, kindRadio);
  DialogDriver::Press(dialog, IDOK);
}

// The same driver callback meets the type dialog first and the member editor after it; the
// structure button, which is tested for here, tells them apart.
bool IsTypeDialog(HWND dialog) { return GetDlgItem(dialog, IDC_DSG_TYPE_STRUCT) != nullptr; }

std::vector<std::string> ListEntries(HWND dialog) {
  std::vector<std::string> entries;
  // In a dialog without the list the message is not delivered and the count is 0. LB_GETTEXT below
  // copies without being told the buffer's size, so an entry has to fit into kNameField
  // characters.
  const int count = static_cast<int>(SendDlgItemMessageA(dialog, IDC_DSG_MEMBER_LIST, LB_GETCOUNT, 0, 0));
  for (int index = 0; index < count; ++index) {
    char text[kNameField] = {};
    SendDlgItemMessageA(dialog, IDC_DSG_MEMBER_LIST, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text));
    entries.push_back(text);
  }
  return entries;
}

void AddMember(HWND dialog, const char* typeName, const char* name) {
  // Index -1 starts the search at the top of the list. CB_SELECTSTRING matches the beginning of an
  // entry without regard to case, so `int32_t` also finds an entry with more text after it, such
  // as `int32_t (Integer)`.
  SendDlgItemMessageA(dialog, IDC_DSG_MEMBER_TYPE, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                      reinterpret_cast<LPARAM>(typeName));
  DialogDriver::Type(dialog, IDC_DSG_MEMBER_NAME, name);
  DialogDriver::Press(dialog, IDC_DSG_MEMBER_TAKE);
}

TEST_F(MainPanelTest, AStructureAndAnEnumerationMadeThroughTheirDialogs) {
  NewDocument();
  std::vector<std::string> structEntries, enumEntries;
  {
    DialogDriver driver([&](HWND dialog, int) {
      if (IsTypeDialog(dialog)) {
        FillTypeDialog(dialog, "Punkt", IDC_DSG_TYPE_STRUCT);
        return false;
      }
      AddMember(dialog, "int32_t", "x");
      AddMember(dialog, "int32_t", "y");
      // The list has to be read before OK, which closes the editor.
      structEntries = ListEntries(dialog);
      DialogDriver::Press(dialog, IDOK);
      return true;
    });
    Command(IDC_DSG_TYPE_NEW);
    ASSERT_TRUE(driver.Found());
  }
  EXPECT_EQ(structEntries, (std::vector<std::string>{"int32_t x; //", "int32_t y; //"}));
  const CTypDesc* punkt = Designer().document->FindTypeByName("Punkt");
  ASSERT_NE(punkt, nullptr);
  EXPECT_GE(punkt->id, kFirstUserTypeId);
  EXPECT_EQ(punkt->formatFlags, kNewUserTypeFormat);
  std::vector<std::string> names;
  // Number, type id and name: members count from 1, and int32_t has the id 3, so the first one
  // reads `1 3 x`.
  for (const CTypMemberDesc* member : punkt->members.As<CTypMemberDesc>())
    names.push_back(std::to_string(member->number) + " " + std::to_string(member->typeOrValue) + " " + member->name);
  EXPECT_EQ(names, (std::vector<std::string>{"1 3 x", "2 3 y"}));

  {
    DialogDriver driver([&](HWND dialog, int) {
      if (IsTypeDialog(dialog)) {
        FillTypeDialog(dialog, "Farbe", IDC_DSG_TYPE_ENUM);
        return false;
      }
      // No value is entered, so the editor numbers the constants itself from 0 in the order they
      // are taken.
      for (const char* name : {"rot", "gruen", "blau"}) {
        DialogDriver::Type(dialog, IDC_DSG_ENUM_NAME, name);
        DialogDriver::Press(dialog, IDC_DSG_ENUM_TAKE);
      }
      enumEntries = ListEntries(dialog);
      DialogDriver::Press(dialog, IDOK);
      return true;
    });
    Command(IDC_DSG_TYPE_NEW);
    ASSERT_TRUE(driver.Found());
  }
  EXPECT_EQ(enumEntries, (std::vector<std::string>{"rot=0,  //", "gruen=1,  //", "blau=2,  //"}));
  const CTypDesc* farbe = Designer().document->FindTypeByName("Farbe");
  ASSERT_NE(farbe, nullptr);
  EXPECT_TRUE(farbe->IsEnum());
  EXPECT_EQ(farbe->members.Count(), 3);

  const std::vector<std::string> rows = TreeRowTexts(typeTree_, nullptr);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Punkt () [Struktur]"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Farbe () [Enumeration]"), rows.end());
}

TEST_F(MainPanelTest, TheMemberEditorsRefuseWhatTheirRulesForbidAndStayOpen) {
  NewDocument();
  MessageBoxCapture boxes;
  std::vector<std::string> unionEntries;
  bool arrayStayedOpen = false;
  {
    DialogDriver driver([&](HWND dialog, int) {
      if (IsTypeDialog(dialog)) {
        FillTypeDialog(dialog, "Wahl", IDC_DSG_TYPE_UNION);
        return false;
      }
      AddMember(dialog, "int32_t", "a");
      AddMember(dialog, "int32_t", "b");  // a union's second Integer
      unionEntries = ListEntries(dialog);
      DialogDriver::Press(dialog, IDOK);
      return true;
    });
    Command(IDC_DSG_TYPE_NEW);
    ASSERT_TRUE(driver.Found());
  }
  EXPECT_EQ(unionEntries, std::vector<std::string>{"int32_t a; //"});
  {
    DialogDriver driver([&](HWND dialog, int) {
      if (IsTypeDialog(dialog)) {
        FillTypeDialog(dialog, "Feld", IDC_DSG_TYPE_ARRAY);
        return false;
      }
      DialogDriver::Press(dialog, IDOK);  // 0 dimensions without "ohne Dimension"
      arrayStayedOpen = IsWindowVisible(dialog) != FALSE;
      // CheckDlgButton sets the mark without notifying the dialog; the press that follows is what
      // lets the dialog react. With the tensor option on, the number of dimensions is no longer
      // demanded and OK succeeds.
      CheckDlgButton(dialog, IDC_DSG_ARRAY_TENSOR, BST_CHECKED);
      DialogDriver::Press(dialog, IDC_DSG_ARRAY_TENSOR);
      SendDlgItemMessageA(dialog, IDC_DSG_ARRAY_ELEMENT_TYPE, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                          reinterpret_cast<LPARAM>("double_t"));
      DialogDriver::Press(dialog, IDOK);
      return true;
    });
    Command(IDC_DSG_TYPE_NEW);
    ASSERT_TRUE(driver.Found());
  }
  EXPECT_TRUE(arrayStayedOpen);
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Kein eindeutiger Typ innerhalb der Union");
  EXPECT_EQ(boxes.Boxes()[1].text, "Die Dimensionszahl mu\xDF eingegeben werden");
  const CTypDesc* feld = Designer().document->FindTypeByName("Feld");
  ASSERT_NE(feld, nullptr);
  EXPECT_TRUE(feld->formatFlags & kFormatTensor);
  std::vector<std::string> names;
  for (const CTypMemberDesc* member : feld->members.As<CTypMemberDesc>())
    names.push_back(std::to_string(member->number) + " " + std::to_string(member->typeOrValue) + " " + member->name);
  // A tensor gets three generated members, all numbered 0: the count and the dimension as int32_t
  // with type id 3, and pArray with type id 2 after double_t was chosen as the element type.
  EXPECT_EQ(names, (std::vector<std::string>{"0 3 dimcount", "0 3 dim", "0 2 pArray"}));
}

TEST_F(MainPanelTest, AnUnusedTypeIsDeletedAfterTheQuestion) {
  NewDocument();
  CDllDesc& doc = *Designer().document;
  CTypDesc* punkt = doc.NewType(doc.NextTypeId());
  punkt->typeName = "Punkt";
  punkt->formatFlags = kNewUserTypeFormat;
  FillTypeTree();
  SwitchTab(1);
  Select(typeTree_, RowByText(typeTree_, nullptr, "Punkt () [Struktur]"));
  ASSERT_EQ(Panel().selectedType, punkt);
  {
    MessageBoxCapture boxes(IDNO);
    Command(IDC_DSG_TYPE_DELETE);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(doc.FindTypeByName("Punkt"), nullptr);
  }
  // The Delete key reaches the frame as its accelerator's command.
  MessageBoxCapture boxes(IDYES);
  // The 1 in the high word of wParam marks a command that comes from an accelerator. It goes to
  // the frame, not to the panel, and still has to end in the same deletion as the panel's own
  // command.
  SendMessageA(frame_, WM_COMMAND, MAKEWPARAM(IDC_DSG_DELETE_KEY, 1), 0);
  EXPECT_EQ(doc.FindTypeByName("Punkt"), nullptr);
  EXPECT_EQ(RowByText(typeTree_, nullptr, "Punkt () [Struktur]"), nullptr);
  // The record is gone, so a selection that still pointed to it would dangle.
  EXPECT_EQ(Panel().selectedType, nullptr);
}

// Dialog 169 for a new function of the current class: name and pin name typed, the proposed
// format kept; what the dialog proposed is read back first.
void AddFunction(UINT command, const char* name, const char* pin, std::string* proposed,
                 std::string* format) {
  // Both `proposed` and `format` are written without a check, so a caller has to pass real
  // strings. The format field is read but not typed into, and the function is created with the
  // format that the dialog proposed.
  DialogDriver driver([&](HWND dialog, int) {
    *proposed = FieldText(dialog, IDC_DSG_FUNCTION_NAME);
    *format = FieldText(dialog, IDC_DSG_FUNCTION_FORMAT);
    DialogDriver::Type(dialog, IDC_DSG_FUNCTION_NAME, name);
    DialogDriver::Type(dialog, IDC_DSG_FUNCTION_PIN, pin);
    DialogDriver::Press(dialog, IDOK);
    return true;
  });
  SendMessageA(GetMainPanel(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
  EXPECT_TRUE(driver.Found()) << "dialog 169 did not show";
}

TEST_F(MainPanelTest, InputAndOutputFunctionsOfTheCurrentClass) {
  NewDocument();
  Derive(RowByText(classTree_, nullptr, "CElemObjectUI"), "Zaehler");
  CElemDesc* zaehler = Panel().currentClass;
  ASSERT_NE(zaehler, nullptr);
  std::string proposed, format;
  AddFunction(kCmdAddInput, "IN_Wert", "Wert", &proposed, &format);
  EXPECT_EQ(proposed, "IN_");
  EXPECT_EQ(format, "int32_t (Integer)");
  AddFunction(kCmdAddOutput, "OUT_Summe", "Summe", &proposed, &format);
  EXPECT_EQ(proposed, "OUT_");

  std::vector<std::string> functions;
  // One line per function joins what is stored in two places: the pin name stands both in the
  // function and in the class's reference to it. IN_Wert 1 3 Wert/Wert 1 reads as kind 1, format
  // 3, both pin names, and one parameter made without being asked for.
  for (const CIODesc* function : zaehler->ioDescs.As<CIODesc>()) {
    const bool input = function->kind == kIoInput;
    const CFuncRef* ref = zaehler->FindFuncRef(function->functionId, zaehler->id);
    ASSERT_NE(ref, nullptr) << function->functionName;
    functions.push_back(function->functionName + " " + std::to_string(function->kind) + " " +
                        std::to_string(input ? function->inputFormat : function->outputFormat) + " " +
                        (input ? function->legacyInputName + "/" + ref->inputName
                               : function->legacyOutputName + "/" + ref->outputName) +
                        " " + std::to_string((input ? function->inputParams : function->outputParams).Count()));
  }
  EXPECT_EQ(functions, (std::vector<std::string>{"IN_Wert 1 3 Wert/Wert 1", "OUT_Summe 2 3 Summe/Summe 1"}));

  // The same name again is refused with the dialog open; Cancel adds nothing.
  MessageBoxCapture boxes;
  bool stayedOpen = false;
  DialogDriver driver([&](HWND dialog, int) {
    DialogDriver::Type(dialog, IDC_DSG_FUNCTION_NAME, "IN_Wert");
    DialogDriver::Press(dialog, IDOK);
    stayedOpen = IsWindowVisible(dialog) != FALSE;
    DialogDriver::Press(dialog, IDCANCEL);
    return true;
  });
  Command(kCmdAddInput);
  ASSERT_TRUE(driver.Found());
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Dieser Funktionsname existiert bereits\nin der Ableitungshierarchie");
  EXPECT_EQ(zaehler->ioDescs.Count(), 2);

  // The view reports the output's reference; it is deleted without a question.
  const CIODesc* summe = nullptr;
  for (const CIODesc* function : zaehler->ioDescs.As<CIODesc>())
    if (function->kind == kIoOutput)
      summe = function;
  ASSERT_NE(summe, nullptr);
  CFuncRef* ref = zaehler->FindFuncRef(summe->functionId, zaehler->id);
  // The cast to IFuncRef* comes before the pointer is turned into a number. The message carries no
  // type, so the receiver has to cast back to the exact type that was put in, and a base class
  // pointer may differ in value from the derived one.
  SendMessageA(panel_, WM_COMMAND, MAKEWPARAM(kCmdFunctionPicked, 0),
               reinterpret_cast<LPARAM>(static_cast<IFuncRef*>(ref)));
  EXPECT_EQ(Panel().currentRef, ref);
  Command(kCmdDeleteFunction);
  EXPECT_EQ(zaehler->ioDescs.Count(), 1);
  // Still the single box from the refused name: the delete command asked nothing.
  EXPECT_EQ(boxes.Boxes().size(), 1u);
}

TEST_F(MainPanelTest, TheRasterDialogRefusesAStepOutsideItsRangeWhileOn) {
  NewDocument();
  Derive(RowByText(classTree_, nullptr, "CElemObjectUI"), "Zaehler");
  CElemDesc* zaehler = Panel().currentClass;
  ASSERT_NE(zaehler, nullptr);
  zaehler->pinRaster = 5;
  MessageBoxCapture boxes;
  std::string shown;
  bool checked = false, stayedOpen = false;
  DialogDriver driver([&](HWND dialog, int) {
    shown = FieldText(dialog, IDC_DSG_RASTER_STEP);
    checked = IsDlgButtonChecked(dialog, IDC_DSG_RASTER_ON) == BST_CHECKED;
    DialogDriver::Type(dialog, IDC_DSG_RASTER_STEP, "0");
    DialogDriver::Press(dialog, IDOK);
    stayedOpen = IsWindowVisible(dialog) != FALSE;
    // Switching the raster off lifts the range rule, so the step 0 still standing in the field is
    // now accepted.
    CheckDlgButton(dialog, IDC_DSG_RASTER_ON, BST_UNCHECKED);
    DialogDriver::Press(dialog, IDC_DSG_RASTER_ON);
    DialogDriver::Press(dialog, IDOK);
    return true;
  });
  Command(kCmdPinRaster);
  ASSERT_TRUE(driver.Found());
  EXPECT_EQ(shown, "5");
  EXPECT_TRUE(checked);
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Der Rasterwert mu\xDF zwischen 1 und 50 liegen.");
  // This agrees with RasterResult, which gives 0xFFFF0001 for off with step 0: the high word read
  // as a signed number is -1. The sign says that the raster is off, and the amount is the step
  // that is kept.
  EXPECT_EQ(zaehler->pinRaster, -1) << "off with step 0 keeps the step 1";
}

TEST_F(MainPanelTest, AServerFunctionNeedsANameAndParametersOfTwoNames) {
  NewDocument();
  Derive(RowByText(classTree_, nullptr, "CElemObjectUI"), "Rechner");
  CElemDesc* rechner = Panel().currentClass;
  ASSERT_NE(rechner, nullptr);
  MessageBoxCapture boxes;
  std::string proposed, inputParam, outputParam;
  // A refused OK leaves the dialog open, so all three tries fit into one run of the callback; the
  // second and third correct what the try before was refused for.
  DialogDriver driver([&](HWND dialog, int) {
    proposed = FieldText(dialog, IDC_DSG_FUNCTION_NAME);
    inputParam = FieldText(dialog, IDC_DSG_CALL_INPUT_NAME);
    outputParam = FieldText(dialog, IDC_DSG_CALL_OUTPUT_NAME);
    DialogDriver::Press(dialog, IDOK);  // no name
    DialogDriver::Type(dialog, IDC_DSG_FUNCTION_NAME, "Rechnen");
    // The input's proposed name is used as read, so the clash is certain whatever the dialog
    // proposes.
    DialogDriver::Type(dialog, IDC_DSG_CALL_OUTPUT_NAME, inputParam.c_str());
    DialogDriver::Press(dialog, IDOK);  // an output parameter named like the input's
    DialogDriver::Type(dialog, IDC_DSG_CALL_OUTPUT_NAME, "ergebnis");
    DialogDriver::Press(dialog, IDOK);
    return true;
  });
  Command(kCmdAddServer);
  ASSERT_TRUE(driver.Found());
  EXPECT_EQ(proposed, "");
  EXPECT_FALSE(inputParam.empty());
  // The proposals must differ, or a user who accepts them as they stand would be refused.
  EXPECT_NE(inputParam, outputParam);
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Funktionsname mu\xDF eingegeben werden");
  EXPECT_EQ(boxes.Boxes()[1].text, "Dieser Variablenname existiert bereits.");
  // One function after three tries: the two refused ones left nothing behind in the class.
  ASSERT_EQ(rechner->ioDescs.Count(), 1);
  const CIODesc* rechnen = static_cast<const CIODesc*>(rechner->ioDescs.First());
  EXPECT_EQ(rechnen->functionName, "Rechnen");
  EXPECT_EQ(rechnen->kind, kIoServer);
  EXPECT_EQ(rechnen->inputFormat, 3);
  EXPECT_EQ(rechnen->outputFormat, 3);
  EXPECT_EQ(rechnen->inputParams.Count(), 1);
  ASSERT_EQ(rechnen->outputParams.Count(), 1);
  EXPECT_EQ(static_cast<const CTypMemberDesc*>(rechnen->outputParams.First())->name, "ergebnis");
}

}  // namespace
