// The data sheets, the debug log, the file boxes and the raster dialog of a real engine
// diagram: the sheet of a placed component with what the engine and the registry know of it,
// the diagram's own sheet whose vendor data reach the engine and the settings, the debug-log
// window following the engine's log while values run through the diagram, the folders the
// file boxes keep in the settings store, and the rasters with the value kept per window.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <functional>
#include <string>
#include <vector>

#include "testing/framework/FileBoxDriver.h"
#include "base/BmpImage.h"
#include "dialogs/EditDebugLog.h"
#include "dialogs/EditSettings.h"
#include "EditorRes.h"
#include "framework/EngineServices.h"
#include "base/Handles.h"
#include "ElemObjectUIEdit.h"
#include "EditorTestSupport.h"
#include "testing/editor/EngineEditorFixture.h"
#include "testing/framework/recording/RecordersInDiagram.h"
#include "testing/framework/Registration.h"
#include "testing/framework/SheetDriver.h"
#include "testing/framework/sample/TolqTestLib.h"
#include "testing/editor/TwoAdders.h"

namespace {

using tolq::editor::testing::DrawnConnections;
using tolq::editor::testing::ListViewColumn;
using tolq::editor::testing::PinCode;

class RealDiagramSheets : public DrawnConnections {
 protected:
  static constexpr char kSettingsRoot[] = "Software\\TolqTests\\EditorSheets";
  void SetUp() override {
    DrawnConnections::SetUp();
    if (service_)
      service_->SetSettingsRoot(kSettingsRoot);
  }
  void TearDown() override {
    if (service_)
      service_->SetSettingsRoot("");
    RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsRoot);
    DrawnConnections::TearDown();
    tolq::ReleaseSystemService();   // the editor took the real one in this process
  }
  void Command(int id) {
    tolq::editor::CommandRecord command{0, nullptr, 0, id};
    GUIMESSAGE gui{GUIMSG_COMMAND, nullptr, 0, &command};
    instance_->SendGuiMessage(&gui);
  }
  static HWND Sheet() { return FindWindowA(nullptr, "Modan-Daten"); }
  static HWND Page() { return reinterpret_cast<HWND>(SendMessageA(Sheet(), PSM_GETCURRENTPAGEHWND, 0, 0)); }
  static std::string Field(HWND page, int id) {
    char text[512] = {};
    GetDlgItemTextA(page, id, text, sizeof text);
    return text;
  }
  static void CancelSheet() {
    if (HWND sheet = Sheet())
      PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
  }
  std::string Setting(const char* section, const char* name) const {
    char text[260] = {};
    int type = 0, size = sizeof text;
    return service_->ReadSetting(section, name, &type, text, &size) ? std::string(text) : std::string("<none>");
  }
};

// The sheet of an adder: an element of the test library, its file from the registry of the
// prefix, its size from the engine, and the box of any type flag checked; its vendor page
// cannot be edited.
TEST_F(RealDiagramSheets, AComponentsSheetShowsItsLibraryFileSizesAndFlags) {
  ComponentNode* adder = placed_[0];
  Click(POINT{100, 100});
  struct Shown {
    std::string library, kind, disk, memory, number;
    bool noOpening = false, onePerLevel = true, oneFromLibrary = true, oneInHierarchy = true;
    bool vendorEnabled = true;
  } shown;
  tolq::testing::SheetDriver driver(
      {[&] {
         HWND page = Page();
         ASSERT_NE(page, nullptr);
         shown.library = Field(page, IDC_ED_DATA_DLL);
         shown.kind = Field(page, IDC_ED_DATA_KIND);
         shown.disk = Field(page, IDC_ED_DATA_DISK);
         shown.memory = Field(page, IDC_ED_DATA_MEMORY);
         shown.number = Field(page, IDC_ED_DATA_NUMBER);
         shown.noOpening = IsDlgButtonChecked(page, IDC_ED_DATA_NO_OPENING) == BST_CHECKED;
         shown.onePerLevel = IsDlgButtonChecked(page, IDC_ED_DATA_ONE_PER_LEVEL) == BST_CHECKED;
         shown.oneFromLibrary = IsDlgButtonChecked(page, IDC_ED_DATA_ONE_FROM_LIBRARY) == BST_CHECKED;
         shown.oneInHierarchy = IsDlgButtonChecked(page, IDC_ED_DATA_ONE_IN_HIERARCHY) == BST_CHECKED;
         SendMessageA(Sheet(), PSM_SETCURSEL, 1, 0);
       },
       [&] {
         shown.vendorEnabled = IsWindowEnabled(Page()) != FALSE;
         CancelSheet();
       }},
      &RealDiagramSheets::CancelSheet);
  Command(IDC_ED_COMPONENT_DATA);
  const std::string registered =
      tolq::testing::ReadClassesRootText(tolq::testing::ClassKey(CLSID_TolqTestLib) + "\\InprocServer32", nullptr);
  ASSERT_NE(registered, "<missing>");
  EXPECT_EQ(shown.library, registered);
  EXPECT_EQ(shown.kind, "elementar");
  EXPECT_EQ(shown.disk, "nicht verfügbar");
  EXPECT_EQ(shown.memory, std::to_string(instance_->GetElementMemorySize(adder->elementId)) + " Bytes");
  EXPECT_NE(shown.memory, "0 Bytes");
  EXPECT_EQ(shown.number, std::to_string(TESTLIB_PLAIN));
  EXPECT_TRUE(shown.noOpening) << "the element file's type flag";
  EXPECT_FALSE(shown.onePerLevel);
  EXPECT_FALSE(shown.oneFromLibrary);
  EXPECT_FALSE(shown.oneInHierarchy);
  EXPECT_FALSE(shown.vendorEnabled);
}

// The diagram's own sheet: the vendor data typed on its second page reach the engine's
// record, and with the default box the settings under their names.
TEST_F(RealDiagramSheets, TheDiagramsVendorDataReachTheEngineAndTheSettingsByName) {
  struct Typed {
    int control;
    const char* text;
  };
  const Typed typed[] = {{IDC_ED_VENDOR_NAME, "Tolq GmbH"}, {IDC_ED_VENDOR_STREET, "Weg 1"},
                         {IDC_ED_VENDOR_ZIP, "12345"},      {IDC_ED_VENDOR_CITY, "Ort"},
                         {IDC_ED_VENDOR_EMAIL, "a@b"},      {IDC_ED_VENDOR_REMARKS, "Notiz"}};
  for (bool asDefault : {false, true}) {
    SCOPED_TRACE(asDefault);
    tolq::testing::SheetDriver driver(
        {[&] { SendMessageA(Sheet(), PSM_SETCURSEL, 1, 0); },
         [&] {
           HWND page = Page();
           for (const Typed& t : typed)
             SetDlgItemTextA(page, t.control, t.text);
           CheckDlgButton(page, IDC_ED_VENDOR_DEFAULT, asDefault ? BST_CHECKED : BST_UNCHECKED);
           PostMessageA(Sheet(), PSM_PRESSBUTTON, PSBTN_OK, 0);
         }},
        &RealDiagramSheets::CancelSheet);
    Command(IDC_ED_DIAGRAM_DATA);
    const VendorRecord* vendor = root_->boundary->descriptor->vendor;
    ASSERT_NE(vendor, nullptr);
    EXPECT_STREQ(vendor->texts[VENDOR_COMPANY], "Tolq GmbH");
    EXPECT_STREQ(vendor->texts[VENDOR_STREET], "Weg 1");
    EXPECT_STREQ(vendor->texts[VENDOR_POSTCODE], "12345");
    EXPECT_STREQ(vendor->texts[VENDOR_REMARKS], "Notiz");
    if (!asDefault) {
      EXPECT_EQ(Setting("Vendor", "Name"), "<none>") << "kept for this diagram only";
      continue;
    }
    const std::pair<const char*, const char*> settings[] = {
        {"Name", "Tolq GmbH"}, {"Street", "Weg 1"}, {"Zip", "12345"}, {"City", "Ort"},
        {"Email", "a@b"},      {"Country", ""},     {"Internet", ""}};
    for (const auto& [name, text] : settings)
      EXPECT_EQ(Setting("Vendor", name), text) << name;
  }
}

// ---------------------------------------------------------------------------------------
// The debug log of a diagram through which values run
// ---------------------------------------------------------------------------------------
class RealDiagramLog : public RealDiagramSheets {
 protected:
  void TearDown() override {
    if (window_ && IsWindow(window_))
      DestroyWindow(window_);
    RealDiagramSheets::TearDown();
  }
  std::vector<std::string> Column(int column) const {
    return ListViewColumn(GetDlgItem(window_, IDC_ED_LOG_LIST), column);
  }
  // The numbers the engine's log holds now, as the list shows them.
  std::vector<std::string> EngineNumbers() const {
    std::vector<std::string> numbers;
    const LogRecord* log = instance_->GetLog();
    for (int i = 0; log && i < log->count; ++i)
      numbers.push_back(std::to_string(log->entries[i].sequence + 1));
    return numbers;
  }
  // Lets the window's own timer poll until the list holds `count` lines (bounded).
  void PollUntil(size_t count) {
    for (int round = 0; round < 400 && Column(0).size() != count; ++round) {
      tolq::testing::HostWindow::PumpPending();
      Sleep(25);
    }
  }
  void Box(int id, bool on) {
    CheckDlgButton(window_, id, on ? BST_CHECKED : BST_UNCHECKED);
    SendMessageA(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
  }

  HWND window_ = nullptr;
};

TEST_F(RealDiagramLog, FollowsTheEnginesLogAndClearsItWithTheList) {
  DrawWireBetweenAdders();
  tolq::testlib::RegisterRecordingLibrary();
  const int source = tolq::testlib::SourceInto(instance_.get(), placed_[0]->elementId,
                                               PinCode(placed_[0], "Wert") - tolq::editor::kCodeInputFirst);
  tolq::testlib::Heard heard;
  tolq::testlib::SinkFrom(instance_.get(), placed_[1]->elementId, SumOutput(), &heard);
  SetWindowTextA(host_.hwnd(), "Wevra1");
  Command(IDC_ED_DEBUG_INFO);
  window_ = FindWindowA(nullptr, "Debug-Info: Wevra1");
  ASSERT_NE(window_, nullptr);

  // Inputs and outputs logged from now on; the list starts empty with the log.
  Box(IDC_ED_LOG_INPUTS, true);
  Box(IDC_ED_LOG_OUTPUTS, true);
  EXPECT_EQ(instance_->GetLogOptions() & (LOGOPT_INPUTS | LOGOPT_OUTPUTS), LOGOPT_INPUTS | LOGOPT_OUTPUTS);
  SendMessageA(window_, WM_COMMAND, MAKEWPARAM(IDC_ED_LOG_CLEAR, BN_CLICKED), 0);
  EXPECT_EQ(instance_->GetLog()->count, 0);
  EXPECT_TRUE(Column(0).empty());

  const int first = 1;
  tolq::testlib::SendNow(instance_.get(), source, &first, sizeof first);
  const std::vector<std::string> afterOne = EngineNumbers();
  ASSERT_FALSE(afterOne.empty());
  PollUntil(afterOne.size());
  EXPECT_EQ(Column(0), afterOne);

  // Ten more deliveries: exactly the new entries are appended, numbered on from the last.
  for (int value = 10; value < 20; ++value)
    tolq::testlib::SendNow(instance_.get(), source, &value, sizeof value);
  ASSERT_EQ(heard.integers.size(), 11u);
  const std::vector<std::string> afterTen = EngineNumbers();
  ASSERT_GT(afterTen.size(), afterOne.size());
  PollUntil(afterTen.size());
  const std::vector<std::string> shown = Column(0);
  EXPECT_EQ(shown, afterTen);
  for (size_t i = 1; i < shown.size(); ++i)
    EXPECT_EQ(std::stoi(shown[i]), std::stoi(shown[i - 1]) + 1) << "line " << i;
  const std::vector<std::string> events = Column(1);
  const LogRecord* log = instance_->GetLog();
  for (int i = 0; i < log->count && i < static_cast<int>(events.size()); ++i)
    EXPECT_EQ(events[i], log->entries[i].kind == LOGKIND_INPUT ? "Nachricht an Eingang" : "Nachricht von Ausgang")
        << "line " << i;

  // "Löschen" empties the engine's log and the list; what comes after starts the list again.
  SendMessageA(window_, WM_COMMAND, MAKEWPARAM(IDC_ED_LOG_CLEAR, BN_CLICKED), 0);
  EXPECT_EQ(instance_->GetLog()->count, 0);
  EXPECT_TRUE(Column(0).empty());
  tolq::testlib::SendNow(instance_.get(), source, &first, sizeof first);
  const std::vector<std::string> again = EngineNumbers();
  PollUntil(again.size());
  EXPECT_EQ(Column(0), again);
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(std::stoi(again.front()), std::stoi(afterTen.back()) + 1);
}

// ---------------------------------------------------------------------------------------
// The file boxes' folders and the rasters, kept by the real settings store and named values
// ---------------------------------------------------------------------------------------
class RealDiagramFolders : public RealDiagramSheets {
 protected:
  void SetUp() override {
    RealDiagramSheets::SetUp();
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    chosen_ = std::string(temp) + "tolq-editor-ordner\\";
    elsewhere_ = std::string(temp) + "tolq-editor-anderswo\\";
    CreateDirectoryA(chosen_.c_str(), nullptr);
    CreateDirectoryA(elsewhere_.c_str(), nullptr);
    GetCurrentDirectoryA(MAX_PATH, previousDirectory_);
    // A box without a remembered folder opens in the current one, which holds none of the files.
    SetCurrentDirectoryA(elsewhere_.c_str());
  }
  void TearDown() override {
    SetCurrentDirectoryA(previousDirectory_);
    for (const char* name : {kBitmap, kEmptyDiagram, kSaved})
      DeleteFileA((chosen_ + name).c_str());
    RemoveDirectoryA(chosen_.c_str());
    RemoveDirectoryA(elsewhere_.c_str());
    RealDiagramSheets::TearDown();
  }
  void WriteFile(const char* name, const std::vector<BYTE>& bytes) const {
    tolq::UniqueFile out(CreateFileA((chosen_ + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(out.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  }
  static std::string Lower(std::string text) {
    CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
    return text;
  }

  static constexpr const char* kBitmap = "bild.bmp";
  static constexpr const char* kEmptyDiagram = "leer.wvr";   // loads as nothing: the replacement ends
  static constexpr const char* kSaved = "teil.wvr";
  std::string chosen_, elsewhere_;
  char previousDirectory_[MAX_PATH] = {};
};

// A file chosen in a folder writes that folder to the chooser's setting; the next box of the
// same chooser opens there, so that a bare name typed into it is found in that folder.
TEST_F(RealDiagramFolders, EachFileBoxOpensWhereItsLastChoiceWas) {
  BITMAPINFOHEADER header{sizeof header, 8, 8, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  const std::vector<BYTE> bits(static_cast<std::size_t>(24 * 8), 0x40);
  WriteFile(kBitmap, tolq::BuildBmpImage(&header, sizeof header, bits.data(), bits.size()));
  WriteFile(kEmptyDiagram, {});
  Click(POINT{100, 100});   // the adder: the component the commands work on
  struct Case {
    const char* what;
    const char* setting;
    const char* file;
    std::function<void()> run;
    bool writes;   // the choice is a file that the command writes
  };
  const Case cases[] = {
      {"symbol import", tolq::editor::kBitmapDirSetting, kBitmap,
       [&] { Request(EDMSG_VIEWCOMMAND, 0, EDVIEW_IMPORTSYMBOL, nullptr); }, false},
      {"replacement", tolq::editor::kReplaceDirSetting, kEmptyDiagram, [&] { Command(IDC_ED_REPLACE); }, false},
      {"save as", tolq::editor::kFilesDirSetting, kSaved, [&] { Command(IDC_ED_SAVE_AS); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Setting("", c.setting), "<none>");
    const std::string full = chosen_ + c.file;
    {
      tolq::testing::FileBoxDriver files(full.c_str());
      c.run();
      ASSERT_TRUE(files.Answered());
      EXPECT_EQ(files.OtherBoxes(), 0);
    }
    EXPECT_EQ(Lower(Setting("", c.setting)), Lower(chosen_));
    if (c.writes) {
      ASSERT_TRUE(DeleteFileA(full.c_str())) << "written where it was chosen";
    }
    // The bare name: found (or written) only when the box opened in the remembered folder.
    {
      tolq::testing::FileBoxDriver files(c.file);
      c.run();
      ASSERT_TRUE(files.Answered());
      EXPECT_EQ(files.OtherBoxes(), 0) << "the box did not find the file where it opened";
    }
    EXPECT_EQ(Lower(Setting("", c.setting)), Lower(chosen_));
    if (c.writes) {
      EXPECT_NE(GetFileAttributesA(full.c_str()), INVALID_FILE_ATTRIBUTES);
    }
    EXPECT_EQ(GetFileAttributesA((elsewhere_ + c.file).c_str()), INVALID_FILE_ATTRIBUTES);
  }
}

// The raster dialog of the command keeps the symbol raster for the window ("SorvsteinRaster"
// followed by the window handle, 8 bytes); the view operation's dialog sets the rasters as
// well but keeps nothing; each dialog starts with the rasters the last one set.
TEST_F(RealDiagramFolders, TheRasterCommandKeepsTheSymbolRasterForTheWindowTheViewOperationDoesNot) {
  const std::string key = tolq::editor::ViewValueKey(tolq::editor::kSymbolRasterValue, host_.hwnd());
  static const auto dialog = [] { return FindWindowA(nullptr, "Rastereinstellung"); };
  static const auto press = [](int id) {
    if (HWND d = dialog())
      PostMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
  };
  static const auto set = [](int box, bool on, int edit, const char* value) {
    HWND d = dialog();
    CheckDlgButton(d, box, on ? BST_CHECKED : BST_UNCHECKED);
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(box, BN_CLICKED), 0);
    SetDlgItemTextA(d, edit, value);
  };
  struct Shown {
    bool symbolOn = false, connectionOn = true;
    int symbol = 0, connection = 0;
  };
  static const auto read = [](Shown* shown) {
    HWND d = dialog();
    shown->symbolOn = IsDlgButtonChecked(d, IDC_ED_RASTER_SYMBOL_ON) == BST_CHECKED;
    shown->symbol = static_cast<int>(GetDlgItemInt(d, IDC_ED_RASTER_SYMBOL_VALUE, nullptr, TRUE));
    shown->connectionOn = IsDlgButtonChecked(d, IDC_ED_RASTER_CONNECTION_ON) == BST_CHECKED;
    shown->connection = static_cast<int>(GetDlgItemInt(d, IDC_ED_RASTER_CONNECTION_VALUE, nullptr, TRUE));
  };
  auto kept = [&] {
    int size = 0;
    const auto* value = static_cast<const int32_t*>(service_->GetNamedValue(key.c_str(), &size));
    return value && size == 2 * static_cast<int>(sizeof(int32_t)) ? std::vector<int32_t>{value[0], value[1]}
                                                                   : std::vector<int32_t>{};
  };

  // "&Raster ...": symbol raster 4 on, connection raster off.
  {
    tolq::testing::SheetDriver driver({[&] {
                                         ASSERT_NE(dialog(), nullptr);
                                         set(IDC_ED_RASTER_SYMBOL_ON, true, IDC_ED_RASTER_SYMBOL_VALUE, "4");
                                         set(IDC_ED_RASTER_CONNECTION_ON, false, IDC_ED_RASTER_CONNECTION_VALUE, "0");
                                         press(IDOK);
                                       }},
                                      [] { press(IDCANCEL); });
    Command(IDC_ED_RASTER);
  }
  EXPECT_EQ(kept(), (std::vector<int32_t>{4, 4}));

  // The view operation: it starts with 4 on and the connection raster off (1), sets 7, and
  // the kept value stays.
  Shown second;
  {
    tolq::testing::SheetDriver driver({[&] {
                                         ASSERT_NE(dialog(), nullptr);
                                         read(&second);
                                         set(IDC_ED_RASTER_SYMBOL_ON, true, IDC_ED_RASTER_SYMBOL_VALUE, "7");
                                         press(IDOK);
                                       }},
                                      [] { press(IDCANCEL); });
    Request(EDMSG_VIEWCOMMAND, 0, EDVIEW_RASTERDIALOG, nullptr);
  }
  EXPECT_TRUE(second.symbolOn);
  EXPECT_EQ(second.symbol, 4);
  EXPECT_FALSE(second.connectionOn);
  EXPECT_EQ(second.connection, 1);
  EXPECT_EQ(kept(), (std::vector<int32_t>{4, 4})) << "the view operation keeps nothing";

  // The command's dialog again starts with 7; cancelled, it keeps nothing either.
  Shown third;
  {
    tolq::testing::SheetDriver driver({[&] {
                                         ASSERT_NE(dialog(), nullptr);
                                         read(&third);
                                         press(IDCANCEL);
                                       }},
                                      [] { press(IDCANCEL); });
    Command(IDC_ED_RASTER);
  }
  EXPECT_TRUE(third.symbolOn);
  EXPECT_EQ(third.symbol, 7);
  EXPECT_EQ(kept(), (std::vector<int32_t>{4, 4}));
}

}  // namespace
