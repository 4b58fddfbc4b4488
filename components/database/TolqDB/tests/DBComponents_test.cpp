// The components of the database library: the catalogue, the format names, and the
// error-info component, the field-value element and the navigator in a real engine in the
// test process (placed from their staged element files, wired to recorders), their state
// blocks saved, reloaded and damaged.
#include <windows.h>
#include <commctrl.h>
#include <oleauto.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DBConnection.h"
#include "DBErrorInfo.h"
#include "DBLibrary.h"
#include "FieldValue.h"
#include "HostWindow.h"
#include "InProcessEngine.h"
#include "Instance.h"
#include "LibraryServer.h"
#include "MessageBoxCapture.h"
#include "Module.h"
#include "NavButtons.h"
#include "RecorderWiring.h"
#include "SavedState.h"
#include "SheetDriver.h"
#include "TolqDBRes.h"
#include "TolqMessages.h"

namespace tolq::db {
namespace {

using tolq::engine::Instance;
using tolq::testing::MessageBoxCapture;
using tolq::testing::StateImage;

// ---- catalogue and format names --------------------------------------------------------
TEST(DBCatalogue, MakesTheClassesOfItsTypesAndRefusesOtherNumbers) {
  EXPECT_EQ(GetTolqObjectCount(), 6);
  struct Case {
    int type;
    bool made;
  };
  for (const Case c : {Case{0, false}, Case{1, false}, Case{2, false}, Case{3, false}, Case{4, true},
                       Case{5, false}, Case{6, true}, Case{7, true}, Case{8, false}, Case{-1, false}}) {
    SCOPED_TRACE(c.type);
    CElemObjectUnknown* element = nullptr;
    EXPECT_EQ(CreateTolqObject(c.type, &element), c.made ? S_OK : E_FAIL);
    EXPECT_EQ(element != nullptr, c.made);
    delete element;
  }
  CElemObjectUnknown* element = nullptr;
  ASSERT_EQ(CreateTolqObject(kTypeNavigator, &element), S_OK);
  EXPECT_NE(dynamic_cast<CNavButtons*>(element), nullptr);
  delete element;
}

std::string FormatName(const char* base, const std::vector<int32_t>& ids) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(ids.size()));
  for (LONG i = 0; i < static_cast<LONG>(ids.size()); ++i)
    SafeArrayPutElement(array, &i, const_cast<int32_t*>(&ids[i]));
  std::string copy(base);
  char* name = BuildFormatName(copy.data(), array);
  std::string result(name);
  if (name != copy.data())
    delete[] name;
  SafeArrayDestroy(array);
  return result;
}

TEST(DBFormatName, NamesTheColoursOfTheFormatsInOrder) {
  struct Case {
    std::vector<int32_t> ids;
    const char* name;
  };
  for (const Case& c : {Case{{3, 4, 2}, "Format zum Suchen (rot, gr\xFCn, blau)"},
                        Case{{1}, "Format zum Suchen (grau)"}, Case{{}, "Format zum Suchen ()"},
                        Case{{4, 9, 1}, "Format zum Suchen (gr\xFCn, grau)"}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatName("Format zum Suchen", c.ids), c.name);
  }
  char base[] = "Basis";
  EXPECT_EQ(BuildFormatName(base, nullptr), base) << "without an array the base name itself";
}

TEST(DBLibraryState, TheLastDisplayComponentClosesThePool) {
  ASSERT_EQ(DisplayComponentCount(), 0);
  AddDisplayComponent();
  AddDisplayComponent();
  EXPECT_EQ(DisplayComponentCount(), 2);
  RemoveDisplayComponent();
  EXPECT_EQ(DisplayComponentCount(), 1);
  RemoveDisplayComponent();
  EXPECT_EQ(DisplayComponentCount(), 0);
  EXPECT_EQ(LibraryPool().EntriesInUse(), 0);
}

// ---- in a real engine --------------------------------------------------------------------
// What a recorder on an output saw.
struct Seen {
  int sink = 0;
  int32_t number = 0;
  int32_t length = 0;
  std::string text;
  const void* data = nullptr;
  int editFormat = FORMAT_NONE;
};

class DBEngine : public ::testing::Test {
 protected:
  enum SinkKind { kNumber, kText, kPointer };

  void SetUp() override {
    tolq::testing::StartEngineInProcess(CLSID_TolqDB);
    instance = Instance::Create("datenbank.wvr");
    ASSERT_NE(instance, nullptr);
  }
  void TearDown() override {
    if (instance)
      instance->Release();
  }

  int Place(const char* file) { return tolq::testlib::PlaceElementFile(*instance, file); }
  template <class C>
  C* Object(int component) {
    return tolq::testlib::LibraryObject<C>(*instance, component, CLSID_TolqDB);
  }
  int Source(int component, int k) { return tolq::testlib::Source(*instance, component, k); }
  void Sink(int component, int k, SinkKind kind) {
    const int number = sinks++;
    const int id = tolq::testlib::AddRecorder(
        *instance, [this, number, kind](tolq::testlib::RecordingElement&, SCPU*, int input, void* data, int) {
          if (input != 3 || !data)
            return;
          Seen s;
          s.sink = number;
          s.data = data;
          if (kind == kNumber) {
            std::memcpy(&s.number, data, 4);
          } else if (kind == kText) {
            const auto* v = static_cast<const tolq::StringValue*>(data);
            s.length = v->length;
            if (v->text)
              s.text.assign(v->text, v->length);
          } else {
            s.editFormat = EditRecordFormat(static_cast<const EditRecord*>(data));
          }
          seen.push_back(s);
        });
    tolq::testlib::WireToRecorder(*instance, component, k, id);
  }
  void Put(int source, void* value) { tolq::testlib::Feed(*instance, source, value, 4); }
  void PutNumber(int source, int32_t number) { Put(source, &number); }

  Instance* instance = nullptr;
  int sinks = 0;
  std::vector<Seen> seen;
};

tolq::StringValue Text(std::string& text) { return {static_cast<int32_t>(text.size()), text.data()}; }

TEST_F(DBEngine, ErrorInfoSendsTheSourceAndTheCodesTextAndShowsThem) {
  const int info = Place("Fehlerinformationen.gec");
  ASSERT_NE(Object<CDBErrorInfo>(info), nullptr) << "the element file names the library's type 6";
  const int show = Source(info, 1), error = Source(info, 2);
  Sink(info, 1, kText);
  Sink(info, 2, kText);

  MessageBoxCapture boxes;
  std::string source = "Tabelle anzeigen (TolqTestPg)", empty;
  DBErrorRecord record{DBE_NO_TABLE, Text(source), Text(empty)};
  Put(error, &record);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].sink, 0);
  EXPECT_EQ(seen[0].text, source);
  EXPECT_EQ(seen[1].text, "Es ist keine Tabelle ausgew\xE4hlt");
  EXPECT_EQ(seen[1].length, 31);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Sorvstein Tabelle anzeigen (TolqTestPg)\nEs ist keine Tabelle ausgew\xE4hlt");
  EXPECT_EQ(boxes.Boxes()[0].caption, "Fehler");
  EXPECT_EQ(boxes.Boxes()[0].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));

  // Boxes off: the outputs still come, no box; the choice survives saving and reopening.
  PutNumber(show, 0);
  Put(error, &record);
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(boxes.Boxes().size(), 1u);
  tolq::testlib::SaveAndReopen(&instance, "fehlerinfo.wvr");
  ASSERT_NE(instance, nullptr);
  ASSERT_NE(Object<CDBErrorInfo>(info), nullptr);
  EXPECT_FALSE(Object<CDBErrorInfo>(info)->ShowsMessages());
}

// Records as senders make them, also damaged ones: the text is taken up to the smaller of its
// length and its zero.
TEST_F(DBEngine, ErrorInfoTakesARecordsTextOnlyAsFarAsItGoes) {
  const int info = Place("Fehlerinformationen.gec");
  const int error = Source(info, 2);
  Sink(info, 2, kText);
  struct Case {
    const char* name;
    int32_t code;
    const char* text;
    int32_t length;
    const char* output;
    const char* box;
  };
  const Case cases[] = {
      {"length beyond the text", DBE_NO_COMMAND, "abc", 1000, "Es wurde kein Kommando angegebenabc",
       "Sorvstein Q\nEs wurde kein Kommando angegebenabc"},
      {"negative length", DBE_NO_COMMAND, "abc", -5, "Es wurde kein Kommando angegeben",
       "Sorvstein Q\nEs wurde kein Kommando angegeben"},
      {"null text", DBE_NO_COMMAND, nullptr, 12, "Es wurde kein Kommando angegeben",
       "Sorvstein Q\nEs wurde kein Kommando angegeben"},
      {"shorter length", DBE_NO_COMMAND, "abcdef", 2, "Es wurde kein Kommando angegebenab",
       "Sorvstein Q\nEs wurde kein Kommando angegebenab"},
      {"unknown code", 4711, "", 0, "", "Sorvstein Q\n"},
      {"data layer description", DBE_DATA_LAYER, "Treiber: nein", 13,
       "Ein Fehler in der Datenbankschicht ist aufgetreten.\nFehlertext:\nTreiber: nein",
       "Sorvstein Q\nEin Fehler in der Datenbankschicht ist aufgetreten.\nFehlertext:\nTreiber: nein"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen.clear();
    MessageBoxCapture boxes;
    std::string source = "Q";
    std::string text = c.text ? c.text : "";
    DBErrorRecord record{c.code, Text(source), {c.length, c.text ? text.data() : nullptr}};
    Put(error, &record);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, c.output);
    EXPECT_EQ(seen[0].length, static_cast<int32_t>(std::strlen(c.output)));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, c.box);
  }
}

TEST_F(DBEngine, FieldValueForwardsOnlyItsFieldInItsFormatAndWrapsEditedValues) {
  const int element = Place("FieldValueInternal.gec");
  CFieldValueInternal* field = Object<CFieldValueInternal>(element);
  ASSERT_NE(field, nullptr) << "the element file names the library's type 4";
  const int source = Source(element, 1);
  Sink(element, 1, kPointer);

  struct FieldRecord {
    FieldRecordHead head;
    int32_t value;
  };
  FieldValueData show{kFieldValueShow, 2, FORMAT_INTEGER};
  BSTMESSAGE configure{STDMSG_ELEMENTDATA, nullptr, 0, &show};
  field->OnStandardMessage(&configure);
  struct Case {
    const char* name;
    FieldRecord record;
    bool forwarded;
  };
  for (const Case& c : {Case{"its field and format", {{2, FORMAT_INTEGER}, 17}, true},
                        Case{"another field", {{1, FORMAT_INTEGER}, 17}, false},
                        Case{"another value format", {{2, FORMAT_STRING}, 17}, false},
                        Case{"format 5", {{2, FORMAT_IMPULS}, 17}, false}}) {
    SCOPED_TRACE(c.name);
    seen.clear();
    FieldRecord record = c.record;
    Put(source, &record);
    ASSERT_EQ(seen.size(), c.forwarded ? 1u : 0u);
    if (c.forwarded) {
      EXPECT_EQ(seen[0].data, &record.value);
    }
  }
  // A format outside bool to String is refused even as the element's own.
  FieldValueData pulse{kFieldValueShow, 2, FORMAT_IMPULS};
  BSTMESSAGE configurePulse{STDMSG_ELEMENTDATA, nullptr, 0, &pulse};
  field->OnStandardMessage(&configurePulse);
  seen.clear();
  FieldRecord record{{2, FORMAT_IMPULS}, 1};
  Put(source, &record);
  EXPECT_TRUE(seen.empty());

  // Mode 0: {field, pointer} with the element's format while it is sent; mode 7: nothing.
  FieldValueData edit{kFieldValueEdit, 5, FORMAT_STRING};
  BSTMESSAGE configureEdit{STDMSG_ELEMENTDATA, nullptr, 0, &edit};
  field->OnStandardMessage(&configureEdit);
  seen.clear();
  int32_t value = 99;
  Put(source, &value);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].editFormat, FORMAT_STRING);
  EditRecord sent{};
  std::memcpy(&sent, seen[0].data, sizeof sent);  // still on the sender's stack: read at once
  EXPECT_EQ(EditRecordFormat(static_cast<const EditRecord*>(seen[0].data)), FORMAT_NONE)
      << "no longer in flight once sent";
  FieldValueData seven{7, 5, FORMAT_STRING};
  BSTMESSAGE configureSeven{STDMSG_ELEMENTDATA, nullptr, 0, &seven};
  field->OnStandardMessage(&configureSeven);
  seen.clear();
  Put(source, &value);
  EXPECT_TRUE(seen.empty());
}

// ---- state blocks ----------------------------------------------------------------------------
template <class C>
std::vector<BYTE> OwnRecord(C& element) {
  return StateImage::Of(tolq::testing::SavedState(element), 1).own.at(0);
}

// Loads `state` with its own record replaced by `own`.
template <class C>
void LoadWithOwnRecord(C& element, const std::vector<BYTE>& state, const std::vector<BYTE>& own) {
  StateImage image = StateImage::Of(state, 1);
  image.own[0] = own;
  const std::vector<BYTE> bytes = image.Bytes();
  element.LoadState(bytes.data(), static_cast<int>(bytes.size()));
}

// Damaged copies of a block: one byte short, another version, a version without its zero.
std::vector<std::pair<const char*, std::vector<BYTE>>> DamagedBlocks(const std::vector<BYTE>& block) {
  std::vector<BYTE> shorter(block.begin(), block.end() - 1), other = block, unterminated = block;
  other[9] = '2';
  unterminated[15] = 'X';
  return {{"one byte short", shorter}, {"another version", other}, {"version without zero", unterminated}};
}

TEST(DBState, BlocksRoundTripAndDamagedOnesLeaveTheDefaults) {
  {
    CDBErrorInfo changed;
    changed.SetShowMessages(0);
    const std::vector<BYTE> state = tolq::testing::SavedState(changed);
    EXPECT_EQ(OwnRecord(changed).size(), 17u);
    CDBErrorInfo loaded;
    ASSERT_EQ(loaded.LoadState(state.data(), static_cast<int>(state.size())), 0);
    EXPECT_FALSE(loaded.ShowsMessages());
    EXPECT_EQ(tolq::testing::SavedState(loaded), state);
    for (const auto& [name, own] : DamagedBlocks(OwnRecord(changed))) {
      SCOPED_TRACE(name);
      CDBErrorInfo damaged;
      LoadWithOwnRecord(damaged, state, own);
      EXPECT_TRUE(damaged.ShowsMessages());
    }
  }
  {
    CNavButtons changed;
    changed.SetShown(kNavPrevious, false);
    changed.SetShown(kNavSave, false);
    const std::vector<BYTE> state = tolq::testing::SavedState(changed);
    EXPECT_EQ(OwnRecord(changed).size(), 25u);
    CNavButtons loaded;
    ASSERT_EQ(loaded.LoadState(state.data(), static_cast<int>(state.size())), 0);
    EXPECT_FALSE(loaded.Shown(kNavPrevious));
    EXPECT_TRUE(loaded.Shown(kNavNext));
    EXPECT_EQ(tolq::testing::SavedState(loaded), state);
    for (const auto& [name, own] : DamagedBlocks(OwnRecord(changed))) {
      SCOPED_TRACE(name);
      CNavButtons damaged;
      LoadWithOwnRecord(damaged, state, own);
      EXPECT_TRUE(damaged.Shown(kNavPrevious));
      EXPECT_TRUE(damaged.Shown(kNavSave));
    }
  }
  {
    CFieldValueInternal changed;
    FieldValueData data{kFieldValueShow, 3, FORMAT_FLOAT};
    BSTMESSAGE configure{STDMSG_ELEMENTDATA, nullptr, 0, &data};
    changed.OnStandardMessage(&configure);
    const std::vector<BYTE> state = tolq::testing::SavedState(changed);
    EXPECT_EQ(OwnRecord(changed).size(), 28u);
    CFieldValueInternal loaded;
    ASSERT_EQ(loaded.LoadState(state.data(), static_cast<int>(state.size())), 0);
    EXPECT_EQ(loaded.Data().field, 3);
    EXPECT_EQ(loaded.Data().format, FORMAT_FLOAT);
    EXPECT_EQ(tolq::testing::SavedState(loaded), state);
    for (const auto& [name, own] : DamagedBlocks(OwnRecord(changed))) {
      SCOPED_TRACE(name);
      CFieldValueInternal damaged;
      LoadWithOwnRecord(damaged, state, own);
      EXPECT_EQ(damaged.Data().mode, kFieldValueEdit);
      EXPECT_EQ(damaged.Data().field, 0);
    }
  }
}

// ---- the navigator's windows ------------------------------------------------------------------
// A view-1 host that notes the outputs that come by the window route.
class RouteHost {
 public:
  RouteHost() {
    static const ATOM atom = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = Proc;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.lpszClassName = "DBTestRouteHost";
      return RegisterClassA(&wc);
    }();
    (void)atom;
    window_ = CreateWindowExA(0, "DBTestRouteHost", "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 200, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~RouteHost() { DestroyWindow(window_); }
  HWND hwnd() const { return window_; }
  // {output, first data word} of every deferred output.
  std::vector<std::pair<int, int32_t>> outputs;
  // The changes of the component's data reported to the host.
  int changes = 0;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == HM_CHANGED)
      if (auto* host = reinterpret_cast<RouteHost*>(GetWindowLongPtrA(window, GWLP_USERDATA)))
        ++host->changes;
    if (msg == HM_DEFERREDOUTPUT)
      if (auto* host = reinterpret_cast<RouteHost*>(GetWindowLongPtrA(window, GWLP_USERDATA))) {
        const auto* message = reinterpret_cast<const BSTMESSAGE*>(wParam);
        const auto* deferred = static_cast<const DeferredOutput*>(message->vpParam);
        int32_t word = 0;
        if (deferred->data)
          std::memcpy(&word, deferred->data, 4);
        host->outputs.emplace_back(deferred->output, word);
        return 0;
      }
    return DefWindowProcA(window, msg, wParam, lParam);
  }
  HWND window_;
};

class NavigatorWindows : public ::testing::Test {
 protected:
  // The library registers the class when it is loaded; here its classes are linked in.
  static void SetUpTestSuite() { RegisterNavigatorClass(tolq::ModuleInstance()); }
  static void TearDownTestSuite() { UnregisterNavigatorClass(tolq::ModuleInstance()); }

  void Make(std::initializer_list<int> hidden = {}) {
    navigator_ = std::make_unique<CNavButtons>();
    for (int button : hidden)
      navigator_->SetShown(button, false);
    HWND views[] = {host_.hwnd(), host_.hwnd()};
    GUIMESSAGE diagram{GUIMSG_HOSTWINDOW, nullptr, 0, &views[0]};
    navigator_->MessageToElObj(nullptr, 1, 2, &diagram);
    GUIMESSAGE view{GUIMSG_HOSTWINDOW, nullptr, SHELL_VIEW, &views[1]};
    navigator_->MessageToElObj(nullptr, 1, 2, &view);
    navigator_->OnCreateWindow();
    ASSERT_NE(navigator_->Window(0), nullptr) << "the navigator made no window";
    host_.outputs.clear();  // the framework's own GUI messages of the adoption
  }
  static RECT ClientOf(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return r;
  }
  // The shown buttons from left to right.
  std::vector<int> Order() const {
    std::vector<std::pair<int, int>> placed;
    for (int button = 1; button <= kNavButtonCount; ++button)
      if (HWND window = navigator_->Window(button)) {
        RECT r{};
        GetWindowRect(window, &r);
        placed.emplace_back(r.left, button);
      }
    std::sort(placed.begin(), placed.end());
    std::vector<int> order;
    for (const auto& [x, button] : placed)
      order.push_back(button);
    return order;
  }
  bool Enabled(int button) const { return IsWindowEnabled(navigator_->Window(button)) != 0; }

  RouteHost host_;
  std::unique_ptr<CNavButtons> navigator_;
};

TEST_F(NavigatorWindows, EightButtonsOfFortyPixelsSendTheirNumberByTheWindowRoute) {
  Make();
  EXPECT_EQ(ClientOf(navigator_->Window(0)).right, 320);
  EXPECT_EQ(ClientOf(navigator_->Window(0)).bottom, 50);
  EXPECT_EQ(Order(), (std::vector<int>{kNavFirst, kNavPrevious, kNavNext, kNavLast, kNavDiscard, kNavSave,
                                       kNavDelete, kNavNew}));
  for (int button = 1; button <= kNavButtonCount; ++button) {
    EXPECT_EQ(ClientOf(navigator_->Window(button)).right, 40) << button;
    EXPECT_FALSE(Enabled(button)) << button << " starts disabled";
  }
  navigator_->EnableAll();
  SendMessageA(navigator_->Window(kNavDelete), BM_CLICK, 0, 0);
  SendMessageA(navigator_->Window(kNavSave), BM_CLICK, 0, 0);
  EXPECT_EQ(host_.outputs, (std::vector<std::pair<int, int32_t>>{{CNavButtons::kOutputClicked, kNavDelete},
                                                                 {CNavButtons::kOutputClicked, kNavSave}}));
}

TEST_F(NavigatorWindows, InputsEnableAndDisableTheirGroupsOfShownButtons) {
  Make({kNavPrevious});
  navigator_->EnableAll();
  int32_t one = 1, zero = 0;
  navigator_->InEditing(&one);
  EXPECT_FALSE(Enabled(kNavDelete));
  EXPECT_FALSE(Enabled(kNavNew));
  EXPECT_FALSE(Enabled(kNavSave));
  EXPECT_TRUE(Enabled(kNavDiscard)) << "discard is not an editing button";
  navigator_->InFirstPrevious(&one);
  EXPECT_FALSE(Enabled(kNavFirst));
  navigator_->InFirstPrevious(&zero);
  EXPECT_TRUE(Enabled(kNavFirst));
  EXPECT_EQ(navigator_->Window(kNavPrevious), nullptr) << "a hidden button has no window to enable";
  navigator_->InNextLast(&one);
  EXPECT_FALSE(Enabled(kNavNext));
  EXPECT_FALSE(Enabled(kNavLast));
  navigator_->InDisableAll(nullptr);
  EXPECT_FALSE(IsWindowEnabled(navigator_->Window(0)));
  navigator_->InEnableAll(nullptr);
  EXPECT_TRUE(Enabled(kNavNext));
}

TEST_F(NavigatorWindows, HiddenButtonsCloseUpAndNoneShownGivesWidthZero) {
  Make({kNavPrevious, kNavNext, kNavSave});
  EXPECT_EQ(Order(), (std::vector<int>{kNavFirst, kNavLast, kNavDiscard, kNavDelete, kNavNew}));
  EXPECT_EQ(ClientOf(navigator_->Window(0)).right, 200);
  RECT first{};
  GetWindowRect(navigator_->Window(kNavFirst), &first);
  RECT navigator{};
  GetWindowRect(navigator_->Window(0), &navigator);
  EXPECT_EQ(first.left, navigator.left) << "the first shown button at the left edge";

  Make({1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_EQ(ClientOf(navigator_->Window(0)).right, 0);
  EXPECT_TRUE(Order().empty());
}

TEST_F(NavigatorWindows, ResizingLaysTheButtonsOutAgain) {
  Make();
  SetWindowPos(navigator_->Window(0), nullptr, 0, 0, 160, 30, SWP_NOMOVE | SWP_NOZORDER);
  for (int button = 1; button <= kNavButtonCount; ++button) {
    EXPECT_EQ(ClientOf(navigator_->Window(button)).right, 20) << button;
    EXPECT_EQ(ClientOf(navigator_->Window(button)).bottom, 30) << button;
  }
}

// The navigator's own sheet, opened by its menu command and driven by messages.
TEST_F(NavigatorWindows, SheetHidesButtonsWhichCloseUpDisabled) {
  Make();
  navigator_->EnableAll();
  // The host window that hears of changes, as the host announces it with the display mode.
  BSTMESSAGE mode{STDMSG_DISPLAYMODE, nullptr, 1, host_.hwnd()};
  navigator_->MessageToElObj(nullptr, 1, 1, &mode);
  const int width = ClientOf(navigator_->Window(0)).right;
  struct Seen {
    std::string caption, title;
    std::vector<int> checked;
    bool applyAtStart = true, applyAfterClick = false;
  } seen;
  const auto openSheet = [&](std::deque<tolq::testing::SheetDriver::Step> steps) {
    tolq::testing::SheetDriver driver(std::move(steps));
    int32_t command = IDC_DB_PROPERTIES;
    GUIMESSAGE menu{GUIMSG_MENUSELECT, navigator_->Self(), 0, &command};
    navigator_->MessageToElObj(nullptr, 1, 2, &menu);
  };
  constexpr int kApplyButton = 0x3021;
  openSheet({
      [&] {
        HWND sheet = tolq::testing::FindThreadSheet();
        ASSERT_NE(sheet, nullptr) << "the navigator's sheet did not open";
        HWND page = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        char text[128] = {};
        GetWindowTextA(sheet, text, sizeof text);
        seen.caption = text;
        TCITEMA tab{};
        tab.mask = TCIF_TEXT;
        tab.pszText = text;
        tab.cchTextMax = sizeof text;
        SendMessageA(reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0)), TCM_GETITEMA, 0,
                     reinterpret_cast<LPARAM>(&tab));
        seen.title = text;
        for (int button = 1; button <= kNavButtonCount; ++button)
          if (IsDlgButtonChecked(page, NavCheckBoxOf(button)) == BST_CHECKED)
            seen.checked.push_back(button);
        seen.applyAtStart = IsWindowEnabled(GetDlgItem(sheet, kApplyButton));
        for (int button : {kNavPrevious, kNavNext, kNavSave})
          SendDlgItemMessageA(page, NavCheckBoxOf(button), BM_CLICK, 0, 0);
        seen.applyAfterClick = IsWindowEnabled(GetDlgItem(sheet, kApplyButton));
        PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
      },
  });
  EXPECT_EQ(seen.caption, "Eigenschaften der Navigationsbuttons");
  EXPECT_EQ(seen.title, "Standardeigenschaften");
  EXPECT_EQ(seen.checked, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_FALSE(seen.applyAtStart);
  EXPECT_TRUE(seen.applyAfterClick) << "a check box click changes the sheet";
  EXPECT_EQ(Order(), (std::vector<int>{kNavFirst, kNavLast, kNavDiscard, kNavDelete, kNavNew}));
  EXPECT_EQ(ClientOf(navigator_->Window(0)).right, width) << "the navigator window keeps its size";
  for (int button : Order()) {
    EXPECT_FALSE(Enabled(button)) << button << " is made again disabled";
    EXPECT_EQ(ClientOf(navigator_->Window(button)).right, width / 5) << button;
  }
  EXPECT_GE(host_.changes, 1) << "the host hears of the change";

  // Cancel keeps what was shown.
  openSheet({
      [&] {
        HWND sheet = tolq::testing::FindThreadSheet();
        ASSERT_NE(sheet, nullptr);
        HWND page = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        SendDlgItemMessageA(page, NavCheckBoxOf(kNavFirst), BM_CLICK, 0, 0);
        PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
      },
  });
  EXPECT_TRUE(navigator_->Shown(kNavFirst));
  EXPECT_FALSE(navigator_->Shown(kNavNext));
}

}  // namespace
}  // namespace tolq::db
