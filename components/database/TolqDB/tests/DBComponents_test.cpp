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
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "DBConnection.h"
#include "DBErrorInfo.h"
#include "DbFixture.h"
#include "DBLibrary.h"
#include "DBPages.h"
#include "DisplayEngine.h"
#include "testing/framework/FileContents.h"
#include "FieldValue.h"
#include "testing/framework/HostWindow.h"
#include "testing/framework/InProcessEngine.h"
#include "engine/src/Instance.h"
#include "framework/LibraryServer.h"
#include "testing/framework/MessageBoxCapture.h"
#include "framework/Module.h"
#include "NavButtons.h"
#include "RecordDisplay.h"
#include "RecordMaintenance.h"
#include "testing/framework/recording/RecorderWiring.h"
#include "testing/framework/SavedState.h"
#include "testing/framework/SheetDriver.h"
#include "TableDisplay.h"
#include "TolqDBRes.h"
#include "engine/include/TolqMessages.h"

namespace tolq::db {
namespace {

using tolq::db::testing::DBEngine;
using tolq::db::testing::DeliverElementData;
using tolq::db::testing::ExpectSavedStateReloads;
using tolq::db::testing::ExpectTableName;
using tolq::db::testing::LoadWithOwnRecord;
using tolq::db::testing::OwnRecord;
using tolq::db::testing::Seen;
using tolq::engine::Instance;
using tolq::testing::MessageBoxCapture;
using tolq::testing::StateImage;

// ---- catalogue and format names --------------------------------------------------------
TEST(DBCatalogue, MakesTheClassesOfItsTypesAndRefusesOtherNumbers) {
  // The count agrees with the cases below: 1, 3, 4, 5, 6 and 7 are made, while 2 is a gap inside
  // the range. A new type has to change both.
  EXPECT_EQ(GetTolqObjectCount(), 6);
  struct Case {
    int type;
    bool made;
  };
  for (const Case c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{3, true}, Case{4, true},
                       Case{5, true}, Case{6, true}, Case{7, true}, Case{8, false}, Case{-1, false}}) {
    SCOPED_TRACE(c.type);
    // Starts as null, so a refused number must leave it null, and the delete below then does
    // nothing.
    CElemObjectUnknown* element = nullptr;
    EXPECT_EQ(CreateTolqObject(c.type, &element), c.made ? S_OK : E_FAIL);
    EXPECT_EQ(element != nullptr, c.made);
    delete element;
  }
  // The loop shows only that something is made. These casts tie each type constant to its class,
  // so two swapped entries in the catalogue would fail here.
  CElemObjectUnknown* element = nullptr;
  ASSERT_EQ(CreateTolqObject(kTypeNavigator, &element), S_OK);
  EXPECT_NE(dynamic_cast<CNavButtons*>(element), nullptr);
  delete element;
  ASSERT_EQ(CreateTolqObject(kTypeTableDisplay, &element), S_OK);
  EXPECT_NE(dynamic_cast<CDBAnzeigeTabelle*>(element), nullptr);
  delete element;
  ASSERT_EQ(CreateTolqObject(kTypeRecordDisplay, &element), S_OK);
  EXPECT_NE(dynamic_cast<CDBAnzeigeDatensatz*>(element), nullptr);
  delete element;
  ASSERT_EQ(CreateTolqObject(kTypeRecordMaintenance, &element), S_OK);
  EXPECT_NE(dynamic_cast<CDBPflegeDatensatz*>(element), nullptr);
  delete element;
}

// Builds the array from the ids and returns the name as a string, so the cases can be plain
// literals. An empty list gives an array of no elements, which is not the same as the null array
// tested separately.
std::string FormatName(const char* base, const std::vector<int32_t>& ids) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(ids.size()));
  for (LONG i = 0; i < static_cast<LONG>(ids.size()); ++i)
    SafeArrayPutElement(array, &i, const_cast<int32_t*>(&ids[i]));
  std::string copy(base);
  char* name = BuildFormatName(copy.data(), array);
  std::string result(name);
  // BuildFormatName may hand back its own argument or a new array; only the latter may be deleted,
  // as the former belongs to `copy`.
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
  // The colours follow the order of the ids and not their size: 3, 4, 2 gives rot, grün, blau. The
  // unknown id 9 is left out without leaving a second comma, and no ids at all still give the
  // brackets.
  for (const Case& c : {Case{{3, 4, 2}, "Format zum Suchen (rot, gr\xFCn, blau)"},
                        Case{{1}, "Format zum Suchen (grau)"}, Case{{}, "Format zum Suchen ()"},
                        Case{{4, 9, 1}, "Format zum Suchen (gr\xFCn, grau)"}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatName("Format zum Suchen", c.ids), c.name);
  }
  char base[] = "Basis";
  // Compares pointers, not texts: the caller gets the same buffer back and must not delete it.
  EXPECT_EQ(BuildFormatName(base, nullptr), base) << "without an array the base name itself";
}

TEST(DBLibraryState, TheLastDisplayComponentClosesThePool) {
  // The count is kept outside this test, so a display component left over from elsewhere would
  // make the numbers below wrong; the assertion stops the test in that case.
  ASSERT_EQ(DisplayComponentCount(), 0);
  AddDisplayComponent();
  AddDisplayComponent();
  EXPECT_EQ(DisplayComponentCount(), 2);
  // The first removal must not bring the count to zero, since a second component is still
  // registered.
  RemoveDisplayComponent();
  EXPECT_EQ(DisplayComponentCount(), 1);
  RemoveDisplayComponent();
  EXPECT_EQ(DisplayComponentCount(), 0);
  EXPECT_EQ(LibraryPool().EntriesInUse(), 0);
}

// The result points into `text` without copying it, so the string must outlive the record and must
// not be changed while the record is in use.
tolq::StringValue Text(std::string& text) { return {static_cast<int32_t>(text.size()), text.data()}; }

// Sends one error record and follows it to both outputs and to the message box, then switches the
// boxes off and checks that this choice is saved with the diagram.
TEST_F(DBEngine, ErrorInfoSendsTheSourceAndTheCodesTextAndShowsThem) {
  const int info = Place("Fehlerinformationen.gec");
  ASSERT_NE(Object<CDBErrorInfo>(info), nullptr) << "the element file names the library's type 6";
  const int show = Source(info, 1), error = Source(info, 2);
  // The order of the Sink calls gives the sink numbers: output 1 becomes sink 0 and output 2
  // becomes sink 1.
  Sink(info, 1, kText);
  Sink(info, 2, kText);

  MessageBoxCapture boxes;
  std::string source = "Tabelle anzeigen (TolqTestPg)", empty;
  DBErrorRecord record{DBE_NO_TABLE, Text(source), Text(empty)};
  Put(error, &record);
  ASSERT_EQ(seen.size(), 2u);
  // The source must come out before the text, so a receiver of the text already knows where the
  // error came from.
  EXPECT_EQ(seen[0].sink, 0);
  EXPECT_EQ(seen[0].text, source);
  EXPECT_EQ(seen[1].text, "Es ist keine Tabelle ausgew\xE4hlt");
  // The length counts the characters without the closing zero; the ä is a single byte in the ANSI
  // code page.
  EXPECT_EQ(seen[1].length, 31);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Sorvstein Tabelle anzeigen (TolqTestPg)\nEs ist keine Tabelle ausgew\xE4hlt");
  EXPECT_EQ(boxes.Boxes()[0].caption, "Fehler");
  EXPECT_EQ(boxes.Boxes()[0].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));

  // Boxes off: the outputs still come, no box; the choice survives saving and reopening.
  PutNumber(show, 0);
  Put(error, &record);
  // The second record adds two outputs to the first two, while the number of boxes stays at one.
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(boxes.Boxes().size(), 1u);
  // The instance is replaced here, so pointers into the old one are no longer valid; the component
  // is looked up again by its number.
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
  // Only output 2 has a sink, so each record gives exactly one entry in `seen`.
  Sink(info, 2, kText);
  struct Case {
    const char* name;
    int32_t code;
    const char* text;
    int32_t length;
    const char* output;
    const char* box;
  };
  // With "abc" a length of 1000 takes three characters and -5 takes none; with "abcdef" a length
  // of 2 takes "ab". The unknown code 4711 has no text, yet the output is still sent and the box
  // still shows the source.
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
    // std::string cannot be built from a null pointer, so an empty one takes its place here and
    // the record below gets the null itself.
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

// Puts the element through its modes one after the other. In show mode it passes on a record's
// value only when field, format and sender all fit; in edit mode it wraps an incoming value; in
// mode 7 it sends nothing.
TEST_F(DBEngine, FieldValueForwardsOnlyItsFieldInItsFormatAndWrapsEditedValues) {
  const int element = Place("FieldValueInternal.gec");
  CFieldValueInternal* field = Object<CFieldValueInternal>(element);
  ASSERT_NE(field, nullptr) << "the element file names the library's type 4";
  const int source = Source(element, 1);
  Sink(element, 1, kPointer);

  // A head followed directly by the value, so that the test can compare the forwarded pointer with
  // the address of `value`.
  struct FieldRecord {
    FieldRecordHead head;
    int32_t value;
  };
  FieldValueData show{kFieldValueShow, 2, FORMAT_INTEGER};
  // The element is set up by message, without opening its sheet: show mode, field 2, integer.
  BSTMESSAGE configure{STDMSG_ELEMENTDATA, nullptr, 0, &show};
  field->OnStandardMessage(&configure);
  struct Case {
    const char* name;
    FieldRecord record;
    bool inFlight;  // sent by a record component of the library
    bool forwarded;
  };
  // Each refused case differs from the first in one thing only: the field, the format, or the
  // missing registration as a record in flight.
  for (const Case& c : {Case{"its field and format", {{2, FORMAT_INTEGER}, 17}, true, true},
                        Case{"another field", {{1, FORMAT_INTEGER}, 17}, true, false},
                        Case{"another value format", {{2, FORMAT_STRING}, 17}, true, false},
                        Case{"format 5", {{2, FORMAT_IMPULS}, 17}, true, false},
                        Case{"its field and format from elsewhere", {{2, FORMAT_INTEGER}, 17}, false, false}}) {
    SCOPED_TRACE(c.name);
    seen.clear();
    // The registration and the Put must use the same address, so the copy is made once and both
    // take its pointer.
    FieldRecord record = c.record;
    // Registered only for the cases that need it. The optional lives to the end of the round and
    // so covers the Put.
    std::optional<RecordInFlight> sending;
    if (c.inFlight)
      sending.emplace(&record, record.head.format);
    Put(source, &record);
    ASSERT_EQ(seen.size(), c.forwarded ? 1u : 0u);
    if (c.forwarded) {
      // The sink must get the address inside the sender's record, which shows that the value is
      // passed on without a copy.
      EXPECT_EQ(seen[0].data, &record.value);
    }
  }
  // A format outside bool to String is refused even as the element's own.
  FieldValueData pulse{kFieldValueShow, 2, FORMAT_IMPULS};
  BSTMESSAGE configurePulse{STDMSG_ELEMENTDATA, nullptr, 0, &pulse};
  field->OnStandardMessage(&configurePulse);
  seen.clear();
  FieldRecord record{{2, FORMAT_IMPULS}, 1};
  {
    // Field, format and registration all agree here, so nothing but the format itself can be the
    // cause of the refusal.
    const RecordInFlight sending(&record, FORMAT_IMPULS);
    Put(source, &record);
  }
  EXPECT_TRUE(seen.empty());

  // Mode 0: {field, pointer} with the element's format while it is sent; mode 7: nothing.
  FieldValueData edit{kFieldValueEdit, 5, FORMAT_STRING};
  BSTMESSAGE configureEdit{STDMSG_ELEMENTDATA, nullptr, 0, &edit};
  field->OnStandardMessage(&configureEdit);
  seen.clear();
  int32_t value = 99;
  Put(source, &value);
  ASSERT_EQ(seen.size(), 1u);
  // This was noted while the output was being delivered, the time in which the record counts as in
  // flight.
  EXPECT_EQ(seen[0].editFormat, FORMAT_STRING);
  EditRecord sent{};
  std::memcpy(&sent, seen[0].data, sizeof sent);  // still on the sender's stack: read at once
  EXPECT_EQ(EditRecordFormat(static_cast<const EditRecord*>(seen[0].data)), FORMAT_NONE)
      << "no longer in flight once sent";
  // Only the mode differs from the edit setup before it, so the silence below comes from the mode
  // alone.
  FieldValueData seven{7, 5, FORMAT_STRING};
  BSTMESSAGE configureSeven{STDMSG_ELEMENTDATA, nullptr, 0, &seven};
  field->OnStandardMessage(&configureSeven);
  seen.clear();
  Put(source, &value);
  EXPECT_TRUE(seen.empty());
}

// ---- state blocks ----------------------------------------------------------------------------
// Damaged copies of a block: one byte short, another version, a version without its zero.
std::vector<std::pair<const char*, std::vector<BYTE>>> DamagedBlocks(const std::vector<BYTE>& block) {
  std::vector<BYTE> shorter(block.begin(), block.end() - 1), other = block, unterminated = block;
  other[9] = '2';
  unterminated[15] = 'X';
  return {{"one byte short", shorter}, {"another version", other}, {"version without zero", unterminated}};
}

// Each part sets values other than the defaults, saves, loads into a new object and expects the
// same bytes from saving that again. Then it swaps in damaged copies of the component's own block
// and expects the defaults.
TEST(DBState, BlocksRoundTripAndDamagedOnesLeaveTheDefaults) {
  {
    CDBErrorInfo changed;
    // The default is to show messages, so a damaged block that was wrongly taken over would be
    // noticed by the value it brings.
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
      // Only the component's own block is replaced; the rest of the saved state stays as it was,
      // so the damage is limited to what this class reads.
      LoadWithOwnRecord(damaged, state, own);
      EXPECT_TRUE(damaged.ShowsMessages());
    }
  }
  {
    CNavButtons changed;
    // Two of the eight buttons are hidden, so the checks can tell a hidden button from one that
    // stayed shown, such as kNavNext.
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
    // Mode and field both differ from the defaults of edit and 0 that the damaged copies must fall
    // back to.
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
    // The static is set on first use, so the window class is registered once for the process,
    // however many hosts the tests create.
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
    // Set only after the window exists, so messages sent during its creation find no host yet; the
    // procedure tests the pointer for that reason.
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  // Messages sent during the destruction still reach the procedure. The members it writes to are
  // alive then, because they are destroyed only after this body.
  ~RouteHost() { DestroyWindow(window_); }
  HWND hwnd() const { return window_; }
  // {output, first data word} of every deferred output.
  std::vector<std::pair<int, int32_t>> outputs;
  // The changes of the component's data reported to the host.
  int changes = 0;

 private:
  // Counts reported changes and notes deferred outputs. A change goes on to the default handling,
  // while a noted output is answered here with 0.
  static LRESULT CALLBACK Proc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == HM_CHANGED)
      if (auto* host = reinterpret_cast<RouteHost*>(GetWindowLongPtrA(window, GWLP_USERDATA)))
        ++host->changes;
    if (msg == HM_DEFERREDOUTPUT)
      if (auto* host = reinterpret_cast<RouteHost*>(GetWindowLongPtrA(window, GWLP_USERDATA))) {
        const auto* message = reinterpret_cast<const BSTMESSAGE*>(wParam);
        const auto* deferred = static_cast<const DeferredOutput*>(message->vpParam);
        // An output without data is noted with the word 0. Otherwise the first four bytes are
        // copied at once, as the data belongs to the sender.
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

// Gives each test a navigator inside a plain host window. Make has to run first, because it
// creates the navigator and its windows; the buttons are then found through Window.
class NavigatorWindows : public ::testing::Test {
 protected:
  // The library registers the class when it is loaded; here its classes are linked in.
  static void SetUpTestSuite() { RegisterNavigatorClass(tolq::ModuleInstance()); }
  // Windows refuses to unregister a class that still has windows. Each test's fixture, and with it
  // the navigator, is gone by the time this runs.
  static void TearDownTestSuite() { UnregisterNavigatorClass(tolq::ModuleInstance()); }

  // Builds a navigator without the given buttons, which are hidden before its windows are made. It
  // may be called again within a test and then replaces the earlier navigator.
  void Make(std::initializer_list<int> hidden = {}) {
    navigator_ = std::make_unique<CNavButtons>();
    for (int button : hidden)
      navigator_->SetShown(button, false);
    // One window serves as host for both the diagram and the shell view, which the two messages
    // tell apart by their third member.
    HWND views[] = {host_.hwnd(), host_.hwnd()};
    GUIMESSAGE diagram{GUIMSG_HOSTWINDOW, nullptr, 0, &views[0]};
    navigator_->MessageToElObj(nullptr, 1, 2, &diagram);
    GUIMESSAGE view{GUIMSG_HOSTWINDOW, nullptr, SHELL_VIEW, &views[1]};
    navigator_->MessageToElObj(nullptr, 1, 2, &view);
    navigator_->OnCreateWindow();
    // ASSERT_NE returns from Make only, so a test goes on after a failure here; the message names
    // the cause.
    ASSERT_NE(navigator_->Window(0), nullptr) << "the navigator made no window";
    host_.outputs.clear();  // the framework's own GUI messages of the adoption
  }
  // A client area starts at 0, 0, so `right` is the width and `bottom` the height.
  static RECT ClientOf(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return r;
  }
  // The shown buttons from left to right.
  std::vector<int> Order() const {
    // Sorts by the left edge on the screen, so the result shows where the buttons really stand and
    // not how they are numbered. Hidden buttons have no window and are left out.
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

  // Declared before the navigator and therefore destroyed after it, so the host window outlives
  // the windows placed in it.
  RouteHost host_;
  std::unique_ptr<CNavButtons> navigator_;
};

TEST_F(NavigatorWindows, EightButtonsOfFortyPixelsSendTheirNumberByTheWindowRoute) {
  Make();
  // Eight buttons of 40 pixels each give the width of 320.
  EXPECT_EQ(ClientOf(navigator_->Window(0)).right, 320);
  EXPECT_EQ(ClientOf(navigator_->Window(0)).bottom, 50);
  EXPECT_EQ(Order(), (std::vector<int>{kNavFirst, kNavPrevious, kNavNext, kNavLast, kNavDiscard, kNavSave,
                                       kNavDelete, kNavNew}));
  for (int button = 1; button <= kNavButtonCount; ++button) {
    EXPECT_EQ(ClientOf(navigator_->Window(button)).right, 40) << button;
    EXPECT_FALSE(Enabled(button)) << button << " starts disabled";
  }
  // The buttons start disabled, so they are enabled before they are clicked.
  navigator_->EnableAll();
  SendMessageA(navigator_->Window(kNavDelete), BM_CLICK, 0, 0);
  SendMessageA(navigator_->Window(kNavSave), BM_CLICK, 0, 0);
  // The outputs are compared as a whole, which also checks that they come in the order of the
  // clicks and that there are no others.
  EXPECT_EQ(host_.outputs, (std::vector<std::pair<int, int32_t>>{{CNavButtons::kOutputClicked, kNavDelete},
                                                                 {CNavButtons::kOutputClicked, kNavSave}}));
}

TEST_F(NavigatorWindows, InputsEnableAndDisableTheirGroupsOfShownButtons) {
  // One button of the first pair is hidden, so the group calls also have to cope with a button
  // that has no window.
  Make({kNavPrevious});
  navigator_->EnableAll();
  int32_t one = 1, zero = 0;
  // A 1 on this input disables delete, new and save. Discard stays enabled because it does not
  // belong to that group.
  navigator_->InEditing(&one);
  EXPECT_FALSE(Enabled(kNavDelete));
  EXPECT_FALSE(Enabled(kNavNew));
  EXPECT_FALSE(Enabled(kNavSave));
  EXPECT_TRUE(Enabled(kNavDiscard)) << "discard is not an editing button";
  // A 1 disables the pair and a 0 enables it again, so the input says that the cursor can go no
  // further in that direction.
  navigator_->InFirstPrevious(&one);
  EXPECT_FALSE(Enabled(kNavFirst));
  navigator_->InFirstPrevious(&zero);
  EXPECT_TRUE(Enabled(kNavFirst));
  EXPECT_EQ(navigator_->Window(kNavPrevious), nullptr) << "a hidden button has no window to enable";
  navigator_->InNextLast(&one);
  EXPECT_FALSE(Enabled(kNavNext));
  EXPECT_FALSE(Enabled(kNavLast));
  // Disables the navigator's own window, and with it the input to every button inside.
  navigator_->InDisableAll(nullptr);
  EXPECT_FALSE(IsWindowEnabled(navigator_->Window(0)));
  navigator_->InEnableAll(nullptr);
  // This button was disabled on its own through the next and last input before, so enabling all
  // also undoes the group's state.
  EXPECT_TRUE(Enabled(kNavNext));
}

TEST_F(NavigatorWindows, HiddenButtonsCloseUpAndNoneShownGivesWidthZero) {
  Make({kNavPrevious, kNavNext, kNavSave});
  EXPECT_EQ(Order(), (std::vector<int>{kNavFirst, kNavLast, kNavDiscard, kNavDelete, kNavNew}));
  // Five of the eight buttons are left, and 5 times 40 pixels is 200: the window is made for the
  // shown buttons only.
  EXPECT_EQ(ClientOf(navigator_->Window(0)).right, 200);
  RECT first{};
  GetWindowRect(navigator_->Window(kNavFirst), &first);
  RECT navigator{};
  GetWindowRect(navigator_->Window(0), &navigator);
  EXPECT_EQ(first.left, navigator.left) << "the first shown button at the left edge";

  // The second Make puts a new navigator in place of the first; with every button hidden there is
  // nothing to lay out.
  Make({1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_EQ(ClientOf(navigator_->Window(0)).right, 0);
  EXPECT_TRUE(Order().empty());
}

TEST_F(NavigatorWindows, ResizingLaysTheButtonsOutAgain) {
  Make();
  // Only the size changes: the flags keep place and order. 160 pixels over eight buttons leave 20
  // for each, and the height of 30 is passed on to them.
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
    // Both start with the opposite of what is expected, so a step that never ran makes the checks
    // below fail.
    bool applyAtStart = true, applyAfterClick = false;
  } seen;
  // The driver has to exist before the menu command is sent, because its step acts on the sheet
  // that this command opens. The results are read once the call has returned.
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
        // Inside the lambda this leaves only the step, not the test; the checks after openSheet
        // then fail as well.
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
        // All eight boxes are checked at first, so one click on each of these three clears it and
        // hides its button on OK.
        for (int button : {kNavPrevious, kNavNext, kNavSave})
          SendDlgItemMessageA(page, NavCheckBoxOf(button), BM_CLICK, 0, 0);
        seen.applyAfterClick = IsWindowEnabled(GetDlgItem(sheet, kApplyButton));
        // Posted and not sent, so the step can return before the sheet handles the press and
        // closes.
        PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
      },
  });
  EXPECT_EQ(seen.caption, "Eigenschaften der Navigationsbuttons");
  EXPECT_EQ(seen.title, "Standardeigenschaften");
  EXPECT_EQ(seen.checked, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_FALSE(seen.applyAtStart);
  EXPECT_TRUE(seen.applyAfterClick) << "a check box click changes the sheet";
  EXPECT_EQ(Order(), (std::vector<int>{kNavFirst, kNavLast, kNavDiscard, kNavDelete, kNavNew}));
  // Unlike a navigator made with hidden buttons, an existing one keeps its 320 pixels, and the
  // five that are left share them at 64 each.
  EXPECT_EQ(ClientOf(navigator_->Window(0)).right, width) << "the navigator window keeps its size";
  for (int button : Order()) {
    // The buttons were enabled before the sheet opened, so finding them disabled shows that their
    // windows were made anew.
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
        // Clears a box that was checked, so keeping the button shown can only come from the
        // cancel.
        SendDlgItemMessageA(page, NavCheckBoxOf(kNavFirst), BM_CLICK, 0, 0);
        PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
      },
  });
  EXPECT_TRUE(navigator_->Shown(kNavFirst));
  // Still hidden from the OK before: cancelling goes back to the last confirmed state and not to
  // the defaults.
  EXPECT_FALSE(navigator_->Shown(kNavNext));
}


// ---- the table display ---------------------------------------------------------------------------
using tolq::db::testing::DataSource;
using tolq::db::testing::kGeliefert;
using tolq::db::testing::kName;
using tolq::db::testing::PrepareTables;
using tolq::engine::Diagram;
using tolq::engine::Dispatcher;

// A table display placed from its component file, its settings set and its sheet confirmed.
class TableDisplayEngine : public tolq::db::testing::DisplayEngine {
 protected:
  int PlaceTable() { return PlaceDisplay("TabelleAnzeigen.gec"); }
  CDBAnzeigeTabelle& Table(int component) { return Display<CDBAnzeigeTabelle>(component); }
  void Configure(int component, const std::function<void(CProperties&)>& set) {
    ConfigureDisplay<CDBAnzeigeTabelle>(component, set);
  }
};

TEST_F(TableDisplayEngine, PlacedFromItsFileItHasThePinsOfItsHeader) {
  const int component = PlaceTable();
  // The file as delivered has the database path as its first input; this mark in the header says
  // so.
  EXPECT_EQ(Table(component).Header().pathInput, 1);
  EXPECT_EQ(std::string(Table(component).Header().version), "Version 01.0000");
  const std::vector<Pin> inputs = Pins(component, true);
  // The literals with umlauts are split after the escape, because the f or e that follows would
  // otherwise be read as a further hex digit.
  const std::vector<std::pair<std::string, int>> expectedInputs = {
      {"Pfad zur Datenbank", FORMAT_STRING}, {"Benutzername", FORMAT_STRING}, {"Passwort", FORMAT_STRING},
      {"Filter", FORMAT_STRING1},            {"\xD6" "ffnen", FORMAT_IMPULS}, {"Schlie\xDF" "en", FORMAT_IMPULS},
      {"Daten ausgeben", FORMAT_IMPULS}};
  ASSERT_EQ(inputs.size(), expectedInputs.size());
  for (size_t k = 0; k < inputs.size(); ++k) {
    EXPECT_EQ(inputs[k].name, expectedInputs[k].first) << k;
    EXPECT_EQ(inputs[k].format, expectedInputs[k].second) << k;
  }
  const std::vector<Pin> outputs = Pins(component, false);
  // Before the first regeneration the error output has the plain pointer format. Confirming the
  // sheet gives it a structure format, which the next test checks.
  const std::vector<std::pair<std::string, int>> expectedOutputs = {
      {"Fehlerinformationen", FORMAT_VOIDPTR}, {"Feldnamen", FORMAT_STRING1}, {"Anzahl Zeilen", FORMAT_INTEGER},
      {"Daten", FORMAT_STRING1}, {"Tabelle leer", FORMAT_BOOL}};
  ASSERT_EQ(outputs.size(), expectedOutputs.size());
  for (size_t k = 0; k < outputs.size(); ++k) {
    EXPECT_EQ(outputs[k].name, expectedOutputs[k].first) << k;
    EXPECT_EQ(outputs[k].format, expectedOutputs[k].second) << k;
  }
  // The texts reach the handlers the regeneration wires them to.
  ExpectRuntimeTextsTaken(component, true, Table(component).Settings());
}

// Runs every kind of output and both kinds of source through the sheet, each on a newly placed
// component, and compares caption, header and all pins with what the settings call for.
TEST_F(TableDisplayEngine, ConfirmingTheSheetRebuildsCaptionPinsAndWiring) {
  struct Case {
    const char* what;
    int32_t type;
    const char* source;
    int32_t outputKind;
    const char* caption;
    int rowsFormat;
  };
  // The format of the rows follows the output kind: a stream gives one-dimensional texts, a field
  // two-dimensional ones and a table an integer. Without a data source the caption ends without
  // brackets.
  const Case cases[] = {
      {"ODBC, rows as a stream", kOdbcSource, "TolqTestSqlite", kOutputStream,
       "Anzeigen der Daten in einer Tabelle (TolqTestSqlite)", FORMAT_STRING1},
      {"ODBC, rows as a field", kOdbcSource, "TolqTestPg", kOutputField,
       "Anzeigen der Daten in einer Tabelle (TolqTestPg)", FORMAT_STRING2},
      {"no data source, rows as a table", kOdbcSource, nullptr, kOutputTable, "Anzeigen der Daten in einer Tabelle",
       FORMAT_INTEGER},
      {"MS Access file", kAccessFile, "kunden.mdb", kOutputStream, "Anzeigen der Daten in einer Tabelle (kunden.mdb)",
       FORMAT_STRING1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int component = PlaceTable();
    Configure(component, [&c](CProperties& p) {
      p.SetDatabaseType(c.type);
      p.SetDataSource(c.source);
      p.SetOutputKind(c.outputKind);
    });
    EXPECT_EQ(Caption(component), c.caption);
    // Only a file source needs a path, so ODBC has six inputs and an MS Access file seven, with
    // the path in front.
    const bool path = c.type == kAccessFile;
    EXPECT_EQ(Table(component).Header().pathInput, path ? 1 : 0);
    std::vector<Pin> inputs;
    if (path)
      inputs.push_back({"Pfad zur Datenbank", FORMAT_STRING, PINSIDE_TOP});
    inputs.insert(inputs.end(), {{"Benutzername", FORMAT_STRING, PINSIDE_TOP},
                                 {"Passwort", FORMAT_STRING, PINSIDE_TOP},
                                 {"Filter", FORMAT_STRING1, PINSIDE_TOP},
                                 {"\xD6" "ffnen", FORMAT_IMPULS, PINSIDE_LEFT},
                                 {"Schlie\xDF" "en", FORMAT_IMPULS, PINSIDE_LEFT},
                                 {"Daten ausgeben", FORMAT_IMPULS, PINSIDE_LEFT}});
    EXPECT_EQ(Pins(component, true), inputs);
    const std::vector<Pin> outputs = Pins(component, false);
    ASSERT_EQ(outputs.size(), 5u);
    EXPECT_EQ(outputs[0].name, "Fehlerinformationen");
    // Each round places another component and still expects the first number, so the components
    // share one format for error records and do not add one each.
    EXPECT_EQ(outputs[0].format, FORMAT_USER_FIRST) << "the diagram's first structure format";
    EXPECT_STREQ(instance->GetFormatName(outputs[0].format), "Format f\xFCr Fehlerinformationen");
    EXPECT_EQ((std::vector<Pin>(outputs.begin() + 1, outputs.end())),
              (std::vector<Pin>{{"Feldnamen", FORMAT_STRING1, PINSIDE_RIGHT},
                                {"Anzahl Zeilen", FORMAT_INTEGER, PINSIDE_RIGHT},
                                {"Daten", c.rowsFormat, PINSIDE_RIGHT},
                                {"Tabelle leer", FORMAT_BOOL, PINSIDE_RIGHT}}));
    // Wiring: the user, password and path inputs reach their handlers.
    ExpectRuntimeTextsTaken(component, path, Table(component).Settings());
  }
}

TEST_F(TableDisplayEngine, CancelKeepsTheSettingsAndThePins) {
  // The first confirmation sets values other than those of the component file, so that the cancel
  // has something to keep.
  const int component = PlaceTable();
  Configure(component, [](CProperties& p) {
    p.SetDatabaseType(kOdbcSource);
    p.SetDataSource("TolqTestSqlite");
  });
  const std::vector<Pin> before = Pins(component, true);
  RunSheet(component, kCancel);
  EXPECT_EQ(Pins(component, true), before);
  EXPECT_STREQ(Table(component).Settings().DataSource(), "TolqTestSqlite");
  EXPECT_EQ(Caption(component), "Anzeigen der Daten in einer Tabelle (TolqTestSqlite)");
}

// A generation the service refuses (here: its container is not there) is cancelled.
TEST_F(TableDisplayEngine, AFailedGenerationKeepsThePreviousInsideAndShowsCodeHundred) {
  // Names a container that does not exist, so the settings are confirmed normally but making the
  // new inside fails. Pins and header must then still fit each other.
  const int component = PlaceTable();
  const std::vector<Pin> before = Pins(component, true);
  int unknownContainer[1] = {4711};
  GUIMESSAGE record{GUIMSG_DIAGRAMRECORD, nullptr, 0, unknownContainer};
  Gui(component, record);
  MessageBoxCapture boxes;
  Configure(component, [](CProperties& p) {
    p.SetDatabaseType(kOdbcSource);
    p.SetDataSource("TolqTestSqlite");
  });
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  // The text is taken from the library's own table with an empty description, so this test does
  // not fix its wording.
  EXPECT_EQ(boxes.Boxes()[0].text, DatabaseErrorMessage(DBE_DATA_LAYER, ""));
  EXPECT_EQ(Pins(component, true), before);
  // ODBC would have set this to 0; the 1 belongs to the pins that stayed.
  EXPECT_EQ(Table(component).Header().pathInput, 1) << "the header of the inside that stays";
  EXPECT_STREQ(Table(component).Settings().DataSource(), "TolqTestSqlite") << "the confirmed settings stay";
}

// The rows as the data layer reads them: each shown field's text, or nullopt.
std::vector<std::vector<std::optional<std::string>>> RowsOfTheLayer(const CProperties& settings) {
  // Uses a pool and a connection of its own, so the expected rows are read independently of the
  // component under test and of its cursor.
  CConnectionPool pool;
  DBConnection connection(pool);
  GiveSettings(settings, connection);
  std::vector<std::vector<std::optional<std::string>>> rows;
  // An EXPECT, because the ASSERT forms return without a value and cannot be used in a function
  // that returns one.
  EXPECT_TRUE(connection.Connect());
  DBTableInterface* table = connection.OpenTable();
  if (!table)
    return rows;
  // The count is asked first, so an empty table gives no rows and the loop may read before it
  // moves.
  if (table->GetRecordCount() > 0 && table->MoveFirst()) {
    do {
      auto& row = rows.emplace_back();
      for (int32_t field = 0; field < table->GetFieldCount(); ++field) {
        char* text = nullptr;
        // The text is allocated for the caller and freed after it is copied. A field without a
        // text becomes nullopt, which keeps null apart from an empty text.
        if (table->GetFieldText(field, &text) && text) {
          row.emplace_back(text);
          std::free(text);
        } else {
          row.emplace_back(std::nullopt);
        }
      }
    } while (table->MoveNext());
  }
  connection.Disconnect();
  return rows;
}

// Runs the table display against each data source of the test list. SetUp prepares the tables
// again before every test, so no test depends on what another one left.
class TableDisplayOnSource : public TableDisplayEngine, public ::testing::WithParamInterface<DataSource> {
 protected:
  void SetUp() override {
    TableDisplayEngine::SetUp();
    PrepareTables(GetParam());
  }
  // A table display on the data source, regenerated, with sources on its inputs and sinks on
  // its outputs: sink 0 error records, 1 field names, 2 row count, 3 rows, 4 empty flag.
  int Ready(const std::function<void(CProperties&)>& set) {
    const int component = PlaceTable();
    // The caller's settings come last, so a test may replace the table name or even the data
    // source set here.
    Configure(component, [&](CProperties& p) {
      tolq::db::testing::SetSource(p, GetParam());
      p.SetTableName("artikel");
      set(p);
    });
    // Inputs count from 1 on the regenerated pins. An ODBC source has no path input, so the filter
    // is number 3 and open number 4.
    filter = Source(component, 3);
    open = Source(component, 4);
    close = Source(component, 5);
    output = Source(component, 6);
    // Noted before the sinks are added, so the numbers of TableSink count from this component's
    // first sink, even when a test calls Ready twice.
    firstSink = sinks;
    Sink(component, 1, kError);
    Sink(component, 2, kTexts);
    Sink(component, 3, kNumber);
    Sink(component, 4, kTexts);
    Sink(component, 5, kNumber);
    return component;
  }
  // The values must stay in the order of the Sink calls in Ready, since they are used as offsets
  // from the first sink.
  enum TableSink { kErrors = 0, kNames, kCount, kRows, kEmpty };
  int filter = 0, open = 0, close = 0, output = 0;
};

// Opens the table once and sends its rows as a stream, as a field and as a table, switching the
// kind in the settings while the connection stays open.
TEST_P(TableDisplayOnSource, OpenSendsTheFieldNamesAndOutputSendsTheRowsOfEachKind) {
  const int component = Ready([](CProperties&) {});
  Pulse(open);
  ASSERT_EQ(Of(kNames).size(), 1u);
  EXPECT_EQ(Of(kNames)[0].texts, (std::vector<std::optional<std::string>>{"nr", "name", "preis", "menge", "geliefert",
                                                                          "aktiv", "notiz"}));
  Pulse(open);
  EXPECT_EQ(Of(kNames).size(), 1u) << "a second Open while open does nothing";

  const auto rows = RowsOfTheLayer(Table(component).Settings());
  // Guards the indexing below and shows that the reference rows are really there; comparing two
  // empty results would prove nothing.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][kName], "Meier");
  EXPECT_EQ(rows[1][kGeliefert], std::nullopt);
  Pulse(output);
  EXPECT_EQ(Of(kCount).size(), 1u);
  EXPECT_EQ(Of(kCount)[0].number, 3);
  EXPECT_EQ(Of(kEmpty)[0].number, 0);
  const std::vector<Seen> streamed = Of(kRows);
  ASSERT_EQ(streamed.size(), 3u) << "one message per row";
  for (size_t r = 0; r < 3; ++r) {
    // Each row is an array of its own with one dimension of seven fields.
    EXPECT_EQ(streamed[r].sizes, std::vector<int32_t>{7});
    EXPECT_EQ(streamed[r].texts, rows[r]) << r;
  }

  seen.clear();
  Table(component).Settings().SetOutputKind(kOutputField);
  Pulse(output);
  ASSERT_EQ(Of(kRows).size(), 1u) << "all rows in one message";
  // One array of three rows by seven fields, with the elements stored row after row, as the
  // flattened list below expects.
  EXPECT_EQ(Of(kRows)[0].sizes, (std::vector<int32_t>{3, 7}));
  std::vector<std::optional<std::string>> all;
  for (const auto& row : rows)
    all.insert(all.end(), row.begin(), row.end());
  EXPECT_EQ(Of(kRows)[0].texts, all);

  seen.clear();
  // In this kind the rows are not sent as an array, but the row count still comes.
  Table(component).Settings().SetOutputKind(kOutputTable);
  Pulse(output);
  EXPECT_TRUE(Of(kRows).empty());
  EXPECT_EQ(Of(kCount).size(), 1u);

  // Closed: nothing more.
  seen.clear();
  Pulse(close);
  // The output pulse after closing must send neither rows nor an error.
  Pulse(output);
  EXPECT_TRUE(seen.empty());
}

// Gives three filter texts to a table of seven fields, then seven, then two forms that clear the
// filter, and counts the rows after each.
TEST_P(TableDisplayOnSource, TooFewFiltersSendErrorTwoThousandThenAllRows) {
  Ready([](CProperties&) {});
  Pulse(open);
  std::string texts[3] = {"", "\"M*\"", ""};
  // The length 4 covers M, the star and both quotation marks. The other two stand for no filter,
  // once as an empty text and once as a null pointer.
  tolq::StringValue elements[3] = {{0, texts[0].data()}, {4, texts[1].data()}, {0, nullptr}};
  int32_t size = 3;
  tolq::ArrayValue filters{1, &size, elements};
  Put(filter, &filters);
  Pulse(output);
  ASSERT_EQ(Of(kErrors).size(), 1u);
  EXPECT_EQ(Of(kErrors)[0].number, DBE_TOO_FEW_FILTERS);
  EXPECT_EQ(Of(kErrors)[0].source, std::string("Tabelle anzeigen (") + GetParam().name + ")");
  EXPECT_EQ(Of(kErrors)[0].text, "");
  // Too few texts are reported and then ignored as a whole: all three rows come, although the
  // second text alone would have left two.
  EXPECT_EQ(Of(kCount)[0].number, 3);
  EXPECT_EQ(Of(kRows).size(), 3u);

  // Seven texts filter; a null element pointer or a size of -1 clears them.
  seen.clear();
  std::string seven[7] = {"", "\"M*\"", "", "", "", "", ""};
  tolq::StringValue all[7];
  for (int i = 0; i < 7; ++i)
    all[i] = {static_cast<int32_t>(seven[i].size()), seven[i].empty() ? nullptr : seven[i].data()};
  size = 7;
  filters.elements = all;
  Put(filter, &filters);
  Pulse(output);
  EXPECT_TRUE(Of(kErrors).empty());
  // Of Meier, Müller and O'Brien only the first two begin with M.
  EXPECT_EQ(Of(kCount)[0].number, 2);
  ASSERT_EQ(Of(kRows).size(), 2u);
  EXPECT_EQ(Of(kRows)[0].texts[kName], "Meier");
  // `filters` points to `size`, so setting `size` changes the array's dimension without building
  // it again. Three rows after the filtered two show that the filter is gone.
  for (const auto& [what, sizeValue, pointer] : {std::tuple{"null elements", 7, false}, std::tuple{"size -1", -1, true}}) {
    SCOPED_TRACE(what);
    seen.clear();
    size = sizeValue;
    filters.elements = pointer ? static_cast<void*>(all) : nullptr;
    Put(filter, &filters);
    Pulse(output);
    EXPECT_EQ(Of(kCount)[0].number, 3);
  }
}

TEST_P(TableDisplayOnSource, EmptyTablesAndCommandsSendWhatTheyHold) {
  const int empty = Ready([](CProperties& p) { p.SetTableName("leer"); });
  Pulse(open);
  Pulse(output);
  EXPECT_EQ(Of(kCount)[0].number, 0);
  EXPECT_EQ(Of(kEmpty)[0].number, 1);
  ASSERT_EQ(Of(kRows).size(), 1u) << "a stream sends one row of empty texts for an empty table";
  // The table has two fields, so the one row holds two entries without a text.
  EXPECT_EQ(Of(kRows)[0].texts, (std::vector<std::optional<std::string>>{std::nullopt, std::nullopt}));
  seen.clear();
  Table(empty).Settings().SetOutputKind(kOutputField);
  Pulse(output);
  EXPECT_TRUE(Of(kRows).empty()) << "a field of no rows is not sent";

  seen.clear();
  // Places a second component and points `open` and `output` at it, so the pulses below no longer
  // reach the first one.
  Ready([](CProperties& p) {
    p.SetSourceMode(kCommandMode);
    p.SetCommandText("SELECT name FROM artikel WHERE nr > 1");
  });
  Pulse(open);
  Pulse(output);
  EXPECT_EQ(Of(kNames).back().texts, (std::vector<std::optional<std::string>>{"name"}));
  // The condition leaves out the row with number 1, so two of the three articles are left, each
  // with the single field the command names.
  ASSERT_EQ(Of(kRows).size(), 2u);
  EXPECT_EQ(Of(kRows)[0].texts, (std::vector<std::optional<std::string>>{"M\xFCller"}));
  EXPECT_EQ(Of(kRows)[1].texts, (std::vector<std::optional<std::string>>{"O'Brien"}));
}

// Failures reach the error-info component on the wire a user draws from "Fehlerinformationen".
TEST_P(TableDisplayOnSource, FailuresReachTheErrorInfoComponentAsTheLibrarysTexts) {
  const bool pg = std::string(GetParam().name) == "TolqTestPg";
  struct Case {
    const char* what;
    std::function<void(CProperties&)> set;
    const char* detail;  // a stable part of the driver's text
    bool filterFails;
  };
  std::vector<Case> cases = {
      {"unknown data source", [](CProperties& p) { p.SetDataSource("TolqFehlt"); }, "Data source name not found",
       false},
      {"missing table", [](CProperties& p) { p.SetTableName("fehlt"); },
       pg ? "relation \"fehlt\" does not exist" : "no such table: fehlt", false},
      {"bad command",
       [](CProperties& p) {
         p.SetSourceMode(kCommandMode);
         p.SetCommandText("SELEC nr FROM artikel");
       },
       "syntax error", false},
      {"filter that cannot be read", [](CProperties&) {}, nullptr, true},
  };
  // Only this source is tested with a wrong password.
  if (pg)
    cases.push_back({"wrong password", [](CProperties& p) { p.SetPassword("falsch-und-lang"); },
                     "password authentication failed", false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seen.clear();
    const int component = Ready(c.set);
    const int info = Place("Fehlerinformationen.gec");
    const auto& table = Inner(component).boundaryRecords.descriptor()->tableA;
    // OwnPinIndex turns a component's own pin number into the index within its table, which is
    // what AddWire takes.
    const int errorPin = tolq::engine::OwnPinIndex(table, 1);
    const auto& infoInputs = Inner(info).boundaryRecords.descriptor()->tableB;
    const int infoPin = tolq::engine::OwnPinIndex(infoInputs, 2);
    EXPECT_EQ(table.pins[errorPin].format, infoInputs.pins[infoPin].format) << "a wire the editor draws";
    instance->AddWire(instance->top(), component, errorPin, info, infoPin, nullptr);
    // Sinks added from here on belong to the error component, so its outputs can be picked out of
    // `seen` by their number.
    const int infoSource = sinks;
    Sink(info, 1, kText);
    Sink(info, 2, kText);
    MessageBoxCapture boxes;
    Pulse(open);
    // The filter is used only when rows are sent, so opening must succeed first and the error
    // comes with the output pulse.
    if (c.filterFails) {
      std::string texts[7] = {"1-2-3", "", "", "", "", "", ""};
      // Only the first element is given; the other six are zeroed and so count as no filter.
      tolq::StringValue elements[7] = {{5, texts[0].data()}};
      int32_t size = 7;
      tolq::ArrayValue filters{1, &size, elements};
      Put(filter, &filters);
      Pulse(output);
    }
    std::vector<Seen> shown;
    for (const Seen& s : seen)
      if (s.sink >= infoSource)
        shown.push_back(s);
    ASSERT_EQ(shown.size(), 2u);
    // The source names the data source that was set, even when no such source exists.
    EXPECT_EQ(shown[0].text, std::string("Tabelle anzeigen (") +
                                 (std::string(c.what) == "unknown data source" ? "TolqFehlt" : GetParam().name) + ")");
    if (c.detail) {
      // A match of rfind at position 0 means that the text begins with the library's own sentence;
      // the driver's part follows it.
      EXPECT_EQ(shown[1].text.rfind(GetErrorText(DBE_DATA_LAYER), 0), 0u) << shown[1].text;
      EXPECT_NE(shown[1].text.find(c.detail), std::string::npos) << shown[1].text;
    } else {
      EXPECT_EQ(shown[1].text, "Der eingegebene Ausdruck kann nicht verarbeitet werden.");
    }
    // An empty password has to be left out, because an empty text is found at position 0 of any
    // string.
    if (!GetParam().password.empty()) {
      EXPECT_EQ(shown[1].text.find(GetParam().password), std::string::npos) << "the password is in no output";
    }
    EXPECT_EQ(boxes.Boxes().size(), 1u);
  }
}

// The data source's name becomes the end of the test's name, so a failure shows at once which
// driver it concerns. The test framework allows only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Sources, TableDisplayOnSource,
                         ::testing::ValuesIn(tolq::db::testing::TestDataSources()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the table display's state -------------------------------------------------------------------
TEST(TableDisplayState, RecordsRoundTripAndDamagedOnesKeepWhatTheyCannotHold) {
  CDBAnzeigeTabelle changed;
  changed.Settings().SetDatabaseType(kOdbcSource);
  changed.Settings().SetDataSource("TolqTestPg");
  changed.Settings().SetTableName("artikel");
  changed.Settings().SetFieldSelection(std::vector<int32_t>{0, 2});
  changed.Settings().SetOutputKind(kOutputField);
  const std::vector<BYTE> state = tolq::testing::SavedState(changed);
  const std::vector<BYTE> own = OwnRecord(changed);
  // The component's own record is the header followed directly by the settings, so the offsets
  // used for the damage count from the start of the header.
  ASSERT_EQ(own.size(), sizeof(TableHeader) + static_cast<size_t>(changed.Settings().GetRecordSize()));
  {
    CDBAnzeigeTabelle loaded;
    ASSERT_EQ(loaded.LoadState(state.data(), static_cast<int>(state.size())), 0);
    EXPECT_EQ(tolq::testing::SavedState(loaded), state);
    EXPECT_STREQ(loaded.Settings().TableName(), "artikel");
  }
  struct Case {
    const char* what;
    std::vector<BYTE> record;
    int pathInput;
    const char* table;
  };
  // Sixteen bytes are one short of the header, whose flag lies at offset 16. Forty bytes hold the
  // whole header but only the first 23 bytes of the settings.
  std::vector<BYTE> shortHeader(own.begin(), own.begin() + 16), other = own, flagTwo = own, flag255 = own,
      cutSettings(own.begin(), own.begin() + 40), flagZero = own;
  other[9] = '2';
  flagTwo[16] = 2;
  flag255[16] = 255;
  flagZero[16] = 0;
  // A header that is refused takes the settings with it, so the table name is null as well. A flag
  // of 2 or 255 is read as 1 and costs nothing else, and cut settings leave the header as it was
  // read.
  const Case cases[] = {
      {"header one byte short", shortHeader, 1, nullptr},
      {"another version", other, 1, nullptr},
      {"flag 2", flagTwo, 1, "artikel"},
      {"flag 255", flag255, 1, "artikel"},
      {"flag 0", flagZero, 0, "artikel"},
      {"settings cut", cutSettings, 1, nullptr},
      {"empty record", {}, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDBAnzeigeTabelle damaged;
    LoadWithOwnRecord(damaged, state, c.record);
    EXPECT_EQ(damaged.Header().pathInput, c.pathInput);
    ExpectTableName(damaged.Settings(), c.table);
    // Whatever a damaged record left behind must itself be a state that can be saved and loaded
    // again.
    ExpectSavedStateReloads(damaged);
  }
}

// The data arrive as two pointers. They are taken over only when both belong to one live display
// component and the delivery is marked as a commit; otherwise the target keeps its own settings.
TEST(TableDisplayState, ElementDataIsTakenOnlyFromALiveDisplayComponent) {
  CDBAnzeigeTabelle target, other;
  other.Settings().SetDataSource("TolqTestSqlite");
  other.Settings().SetRuntimeUserName("laufzeit");
  target.Settings().SetRuntimeUserName("eigener");
  TableHeader foreignHeader{};
  CProperties foreignSettings;
  foreignSettings.SetDataSource("Fremd");
  struct Case {
    const char* what;
    std::optional<DisplayElementData> record;
    bool committed;
    const char* source;
  };
  // The accepted case has to stay last: all cases share one target, and those before it expect
  // that its data source is still null.
  const Case cases[] = {
      {"null record", std::nullopt, true, nullptr},
      {"pointing elsewhere", DisplayElementData{&foreignHeader, &foreignSettings}, true, nullptr},
      {"another component's header with these settings", DisplayElementData{&foreignHeader, &other.Settings()},
       true, nullptr},
      {"its own", DisplayElementData{&target.Header(), &target.Settings()}, true, nullptr},
      {"another live display component, not delivered by a commit",
       DisplayElementData{&other.Header(), &other.Settings()}, false, nullptr},
      {"another live display component", DisplayElementData{&other.Header(), &other.Settings()}, true,
       "TolqTestSqlite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DisplayElementData data = c.record.value_or(DisplayElementData{});
    DeliverElementData(target, c.record ? &data : nullptr, c.committed);
    if (c.source)
      EXPECT_STREQ(target.Settings().DataSource(), c.source);
    else
      EXPECT_EQ(target.Settings().DataSource(), nullptr);
    // Holds after the accepted case too, so what is copied is the page's settings and not what the
    // other component was given in its run.
    EXPECT_STREQ(target.Settings().RuntimeUserName(), "eigener") << "the run-time user is not taken over";
  }
}

// A user name and password given to the running component are the running program's: the
// saved diagram holds the page's user name and password, never those of the run.
TEST_F(TableDisplayEngine, AUserAndPasswordGivenInARunAreNotSavedWithTheDiagram) {
  // Sets one user and password on the page and gives others at run time, then searches the saved
  // file for all of them.
  const int component = PlaceTable();
  Configure(component, [](CProperties& p) {
    tolq::db::testing::SqliteArticleNameAndPrice(p);
    p.SetUserName("planer");
    p.SetPassword("entwurf");
  });
  ExpectRuntimeTextsTaken(component, false, Table(component).Settings());
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string path = std::string(temp) + "laufzeit.wvr";
  std::string saved;
  // The callback reads the file within SaveAndReopen, and the path built above must name the same
  // file in the temporary folder.
  tolq::testlib::SaveAndReopen(&instance, "laufzeit.wvr", [&] { saved = tolq::testing::ReadText(path); });
  ASSERT_NE(instance, nullptr);
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(saved.find("geheim"), std::string::npos) << "the run's password is in the saved diagram";
  EXPECT_EQ(saved.find("anna"), std::string::npos) << "the run's user name is in the saved diagram";
  // The counterpart to the two searches above: a text that is stored is found this way, so not
  // finding the others means something.
  EXPECT_NE(saved.find("entwurf"), std::string::npos) << "the page's password is stored with the diagram";
  const CProperties& reopened = Table(component).Settings();
  // Null and not empty: the reopened component has been given no run-time texts yet.
  EXPECT_EQ(reopened.RuntimeUserName(), nullptr);
  EXPECT_EQ(reopened.RuntimePassword(), nullptr);
  EXPECT_STREQ(reopened.UserName(), "planer");
  EXPECT_STREQ(reopened.Password(), "entwurf");
}

// Saved by the engine, reopened: the state loaded is the state packed, and it runs the same.
TEST_F(TableDisplayEngine, TheReopenedDiagramHoldsTheSameStateAndRuns) {
  const int component = PlaceTable();
  Configure(component, tolq::db::testing::SqliteArticleNameAndPrice);
  ReopenWithTheSameState(component, "tabelle.wvr");
  EXPECT_EQ(Caption(component), "Anzeigen der Daten in einer Tabelle (TolqTestSqlite)");
  // The number fits the ODBC source set above, which has no path input in front.
  const int open = Source(component, 4);
  Sink(component, 2, kTexts);
  Pulse(open);
  ASSERT_EQ(seen.size(), 1u);
  // Only the two selected fields are named, so the field selection was saved with the diagram and
  // is used when it runs again.
  EXPECT_EQ(seen[0].texts, (std::vector<std::optional<std::string>>{"name", "preis"}));
}

}  // namespace
}  // namespace tolq::db
