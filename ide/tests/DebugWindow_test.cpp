// The debug window and the watch trees, driven as the watch points of a running diagram
// drive them: watch messages with records built here, sent to the real "Debug-Info" window;
// the results read back through the tree control and the value column's texts.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "testing/framework/CostRatio.h"
#include "framework/EngineServices.h"
#include "testing/framework/FakeEngine.h"
#include "testing/framework/FakeSettings.h"
#include "testing/framework/MessageBoxCapture.h"
#include "framework/Module.h"
#include "ScopedAppState.h"
#include "testing/framework/TestDiagram.h"
#include "engine/include/TolqMessages.h"
#include "testing/framework/sample/TolqTestLib.h"
#include "components/watch/TolqWatch.h"
#include "ide/core/AppState.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/EngineCycles.h"
#include "ide/core/IdeRes.h"
#include "ide/run/DebugWindow.h"
#include "ide/run/WatchState.h"
#include "ide/run/WatchTree.h"
#include "ide/shell/Palette.h"
#include "ide/core/ServiceSettings.h"

namespace tolq::testing {
namespace {

// An instance id is how the debug window finds the document a watch message belongs to. Add, Set
// and Save pass this one unless a test names another; 99 in the tests stands for an id that no
// open document has.
constexpr int kWatchedInstanceId = 7;
constexpr int kOtherInstanceId = 8;
// The key goes in with HM_WATCHADD and comes back in GUIMSG_BREAKLOCATION when the watch is
// selected, so its value only has to differ from the 0 that the selection test starts from.
constexpr int kWatchKey = 41;
constexpr int kPairFormat = 256;       // {Float, Integer}
constexpr int kPairArrayFormat = 257;  // array of pairs
constexpr int kBrokenFormat = 258;     // a member of an unknown format
constexpr int kSelfFormat = 259;       // contains itself
// Describe has no case for this number and answers it with null. It serves both as the format of a
// whole watch and as the second member of kBrokenFormat.
constexpr int kUnknownFormat = 999;
constexpr char kChildClass[] = "TolqDebugTestView";
// A restored chain of expanded items costs at most this many times the same chain closed.
constexpr double kExpandedToClosed = 4.0;

// An MDI child must hand its messages to DefMDIChildProc instead of DefWindowProc; otherwise
// activation, sizing and the client's list of children do not work.
LRESULT CALLBACK ChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefMDIChildProcA(window, message, wParam, lParam);
}

// The value behind FORMAT_STRING and FORMAT_MEMBLOCK as the tests send it: a byte count and a
// pointer to the bytes. The count leaves out a terminating zero (301 for a string of 301 letters),
// and a memory block may hold zero bytes in its middle.
struct StringValue {
  int32_t length;
  const char* text;
};
// The value behind the array formats: `sizes` points to one count per dimension, and `elements` to
// the elements packed in row-major order. With sizes {2, 3}, the element shown as [2][1] is
// elements[3].
struct ArrayValue {
  int32_t dimensions;
  const int32_t* sizes;
  const void* elements;
};

// A frame with an MDI client and the debug window, and one running document whose engine
// instance describes the formats the tests use.
class DebugWindowTest : public ::testing::Test {
 protected:
  // The order matters: OpenDocument sends WM_MDICREATE to App().mdiClient, so frame and client
  // must exist before it, and the debug window can be told of the active document only once there
  // is a record. The format handlers come last because no watch is added before the test body
  // runs.
  void SetUp() override {
    WNDCLASSA child{};
    child.lpfnWndProc = ChildProc;
    child.hInstance = GetModuleHandleA(nullptr);
    child.lpszClassName = kChildClass;
    // The class stays registered for the life of the process, so from the second test on this call
    // fails because the class exists already. Its result is not looked at, and window creation
    // uses the earlier registration.
    RegisterClassA(&child);
    frame_ = CreateWindowExA(0, "STATIC", "frame", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 800, 600, nullptr,
                             nullptr, nullptr, nullptr);
    CLIENTCREATESTRUCT create{nullptr, 1000};
    App().frame = frame_;
    App().mdiClient = CreateWindowExA(0, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 800, 400, frame_,
                                      nullptr, nullptr, &create);
    ResetDocumentList();
    record_ = OpenDocument(engine_, "C:\\a.wvr");
    debug_ = CreateDebugWindow(frame_, GetModuleHandleA(nullptr));
    ASSERT_NE(debug_, nullptr);
    SendMessageA(debug_, HM_DOCACTIVATED, 0, reinterpret_cast<LPARAM>(record_));
    // The engine's answer is a pointer into this fixture, passed as an intptr_t as the fake's
    // handlers return it. The descriptions therefore stay valid until the fixture goes, after
    // TearDown has destroyed the trees.
    engine_.SetHandler(FakeEngineInstance::kGetFormatDescription, [this](const FakeCall& call) {
      return reinterpret_cast<intptr_t>(Describe(call.Arg<int>(0)));
    });
    other_.SetHandler(FakeEngineInstance::kGetFormatDescription, [this](const FakeCall& call) {
      return reinterpret_cast<intptr_t>(Describe(call.Arg<int>(0)));
    });
  }

  // Takes documents from the front of the list until it is empty, so a test may open as many as it
  // likes. Unlinking is what moves the loop on: without it FirstDocumentRecord would hand out the
  // same record again.
  void TearDown() override {
    while (DocumentRecord* record = FirstDocumentRecord()) {
      // The tree is looked up by its diagram view and holds a reference to the engine instance, so
      // it goes while record, view and instance are still there.
      DestroyWatchTree(record->views[kDiagramView]);
      UnlinkDocumentRecord(record);
      // The engines are members of the fixture and do not belong to the record. The pointer is
      // cleared before the record is freed so that freeing it finds no instance to act on.
      record->instance = nullptr;
      FreeDocumentRecord(record);
    }
    ResetDocumentList();
    DestroyWindow(frame_);
    tolq::ReleaseSystemService();
  }

  // Opens a document in the state a running diagram has: display mode "run", running set, linked
  // into the list and made current. The last one opened is the current one, so a test that opens a
  // second and wants the first current has to set it again. The view's title and the record's name
  // are both `name`.
  DocumentRecord* OpenDocument(FakeEngineInstance& engine, const char* name) {
    MDICREATESTRUCTA create{kChildClass, name, GetModuleHandleA(nullptr), 0, 0, 300, 200, WS_VISIBLE, 0};
    HWND view = reinterpret_cast<HWND>(
        SendMessageA(App().mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
    DocumentRecord* record = NewDocumentRecord(view, nullptr, nullptr, name);
    record->instance = &engine;
    record->displayMode = DISPLAYMODE_RUN;
    record->running = 1;
    LinkDocumentRecord(record);
    SetCurrentDocument(record);
    return record;
  }

  // Built-in formats such as FORMAT_UINT32, FORMAT_VOIDPTR, FORMAT_MEMBLOCK and FORMAT_INT2 have
  // no case here and get null, yet the tests expect their values to be shown. A null description
  // must therefore make only formats that need one unreadable.
  const FormatDescA* Describe(int format) {
    switch (format) {
      case FORMAT_BOOL: return &bool_;
      case FORMAT_FLOAT: return &float_;
      case FORMAT_INTEGER: return &integer_;
      case FORMAT_STRING: return &string_;
      case FORMAT_IMPULS: return &pulse_;
      case kPairFormat: return &pair_;
      case kPairArrayFormat: return &pairArray_;
      case kBrokenFormat: return &broken_;
      case kSelfFormat: return &self_;
      default: return nullptr;
    }
  }

  // The window writes the new watch's index into the record before SendMessage returns, which is
  // why a record on the stack will do. The index starts as -1, so a refused add, for instance with
  // an unknown instance id, gives back -1.
  int Add(int format, const char* name, bool halt = false, int instanceId = kWatchedInstanceId) {
    WatchAddRecord add{instanceId, kWatchKey, static_cast<BYTE>(halt), name, -1};
    SendMessageA(debug_, HM_WATCHADD, static_cast<WPARAM>(format), reinterpret_cast<LPARAM>(&add));
    return add.index;
  }
  // Here the record travels in wParam and the instance id in lParam, the reverse of the stop-mark
  // and state-block messages. With `halt` set on a running document the call returns only after
  // something has cleared the document's halted mark.
  void Set(int index, const void* value, int format, bool halt = false, int instanceId = kWatchedInstanceId) {
    WatchValueRecord record{index, value, format, nullptr, static_cast<BYTE>(halt)};
    SendMessageA(debug_, HM_WATCHVALUE, reinterpret_cast<WPARAM>(&record), instanceId);
  }
  // Looked up on each call instead of kept, so the helpers built on it follow whatever tree the
  // record has at that moment.
  WatchTree* Tree() { return WatchTreeOf(record_); }
  HTREEITEM Top(int index) { return Tree()->WatchItem(index); }
  std::string Value(HTREEITEM item) { return Tree()->FormatWatchValue(item); }
  // The item's name as the tree control has it.
  std::string Name(HTREEITEM item) {
    char text[300] = {};
    TVITEMA entry{};
    entry.mask = TVIF_TEXT;
    entry.hItem = item;
    entry.pszText = text;
    entry.cchTextMax = sizeof text;
    TreeView_GetItem(Tree()->control(), &entry);
    return text;
  }
  // Gives the direct children in display order, and an empty vector for a leaf. The handles are
  // good only until the next value or restore changes the rows, so the tests fetch them again
  // after such a step.
  std::vector<HTREEITEM> Children(HTREEITEM item) {
    std::vector<HTREEITEM> children;
    for (HTREEITEM child = TreeView_GetChild(Tree()->control(), item); child;
         child = TreeView_GetNextSibling(Tree()->control(), child))
      children.push_back(child);
    return children;
  }
  // The expected text is loaded from the same resource the program uses, so a changed wording does
  // not break the tests.
  std::string Unreadable() { return LoadText(IDS_WATCH_UNREADABLE); }

 public:
  // These three are public because the timer callback, a free function, reaches them through the
  // `halting` pointer while the halt loop runs.
  int HaltedCycles() const { return engine_.CallCount(FakeEngineInstance::kProcessCycle); }
  int OtherCycles() const { return other_.CallCount(FakeEngineInstance::kProcessCycle); }
  void ContinueRun() { record_->halted = 0; }  // what command 194 does

 protected:
  // Calls the tree's command handler directly, so no menu opens and no mouse or keyboard input is
  // needed.
  void Command(int id) { Tree()->OnMenuCommand(id); }

  FakeEngineInstance engine_{kWatchedInstanceId};
  FakeEngineInstance other_{kOtherInstanceId};
  ScopedAppState appState_;
  HWND frame_ = nullptr;
  HWND debug_ = nullptr;
  DocumentRecord* record_ = nullptr;
  // The description of a structure points to such a list of member formats. The lists are declared
  // before the descriptions and live in the same object, so the pointers hold as long as the
  // descriptions do.
  const int pairMembers_[2] = {FORMAT_FLOAT, FORMAT_INTEGER};
  const int pairArrayMembers_[1] = {kPairFormat};
  // The readable member comes first so that a test can see it shown although the member after it
  // has no description.
  const int brokenMembers_[2] = {FORMAT_INTEGER, kUnknownFormat};
  const int selfMembers_[1] = {kSelfFormat};
  // The names end in two zero bytes, the written one and the literal's own.
  FormatDescA bool_{"bool\0", 0, 0, 0, nullptr};
  FormatDescA float_{"Float\0", 0, 0, 0, nullptr};
  FormatDescA integer_{"Integer\0", 0, 0, 0, nullptr};
  FormatDescA string_{"String\0", 0, 0, 0, nullptr};
  FormatDescA pulse_{"Impuls\0", 0, 0, 0, nullptr};
  // The last two entries are the number of members and their formats. The pair lists Float and
  // Integer; the array further down lists one entry, the format of its elements.
  FormatDescA pair_{"Paar\0", FORMATFLAG_STRUCT, 0, 2, pairMembers_};
  FormatDescA pairArray_{"Paare\0", FORMATFLAG_ARRAY, 1, 1, pairArrayMembers_};
  FormatDescA broken_{"Kaputt\0", FORMATFLAG_STRUCT, 0, 2, brokenMembers_};
  FormatDescA self_{"Selbst\0", FORMATFLAG_STRUCT, 0, 1, selfMembers_};
};

TEST_F(DebugWindowTest, TheWatchPointsFindTheWindowByItsTitleAmongTheFramesChildren) {
  // The search looks at the frame's direct children and matches class and title together; #32770
  // is the class Windows gives its dialogs. A change to the title, the class or the parent would
  // make the lookup fail.
  EXPECT_EQ(FindWindowExA(frame_, nullptr, "#32770", "Debug-Info"), debug_);
  EXPECT_EQ(App().debugWindow, debug_);
}

TEST_F(DebugWindowTest, ScalarValuesShowInTheirFormsAndIntegersInEachMode) {
  const int integer = Add(FORMAT_INTEGER, "Zahl");
  const int flag = Add(FORMAT_BOOL, "Schalter");
  const int real = Add(FORMAT_FLOAT, nullptr);
  const int unsignedValue = Add(FORMAT_UINT32, "Gross");
  const int pointer = Add(FORMAT_VOIDPTR, "Zeiger");
  EXPECT_EQ(Value(Top(integer)), Unreadable()) << "a new watch shows nothing until its first value";
  EXPECT_EQ(Name(Top(real)), "Float") << "a watch without a name takes its format's";
  // The 2 is meant for the bool: any number other than zero has to read as true, not just 1.
  const int32_t number = 255, two = 2;
  const double half = 1.5;
  // The highest 32-bit number, which as a signed value would read -1; the expected 4294967295
  // shows that it is formatted unsigned.
  const uint32_t big = 0xFFFFFFFFu;
  Set(integer, &number, FORMAT_INTEGER);
  Set(flag, &two, FORMAT_BOOL);
  Set(real, &half, FORMAT_FLOAT);
  Set(unsignedValue, &big, FORMAT_UINT32);
  // For this format the value argument is itself the number shown and is not followed: 0x1234ABCD
  // need not be a readable address, and it appears as 0x1234abcd.
  Set(pointer, reinterpret_cast<const void*>(0x1234ABCD), FORMAT_VOIDPTR);
  EXPECT_EQ(Name(Top(integer)), "Zahl");
  EXPECT_EQ(Value(Top(flag)), "true");
  EXPECT_EQ(Value(Top(real)), "1.500000");
  EXPECT_EQ(Value(Top(unsignedValue)), "4294967295");
  EXPECT_EQ(Value(Top(pointer)), "0x1234abcd");
  // The modes are switched without a new value, so each line also checks that the tree formats 255
  // again from what it kept. 255 is FF, filled up to eight digits in the hexadecimal forms.
  const struct {
    int command;
    const char* shown;
  } modes[] = {{IDC_WATCH_INT_HEX, "0x000000FF"},
               {IDC_WATCH_INT_BOTH, "0x000000FF = 255"},
               {IDC_WATCH_INT_DECIMAL, "255"}};
  for (const auto& mode : modes) {
    Command(mode.command);
    EXPECT_EQ(Value(Top(integer)), mode.shown) << mode.command;
    EXPECT_EQ(Value(Top(flag)), "true") << "a bool stays a bool in every integer mode";
  }
}

// A new value repaints the value of its own row; what the other rows show is not painted
// again.
TEST_F(DebugWindowTest, ANewValuePaintsOnlyItsOwnRow) {
  // A colour the tree is not expected to paint by itself, so that finding it later means nobody
  // painted over that pixel.
  constexpr COLORREF kMark = RGB(255, 0, 255);
  // The painting test needs a window that is really on the screen, unlike the other tests, which
  // leave the frame hidden. Showing it without activating leaves the focus where it was.
  ShowWindow(frame_, SW_SHOWNOACTIVATE);
  MoveWindow(debug_, 0, 0, 400, 200, TRUE);
  ShowWindow(debug_, SW_SHOWNOACTIVATE);
  Tree()->Relayout();
  const int first = Add(FORMAT_INTEGER, "Erste");
  const int second = Add(FORMAT_INTEGER, "Zweite");
  int32_t value = 1;
  Set(first, &value, FORMAT_INTEGER);
  Set(second, &value, FORMAT_INTEGER);
  HWND tree = Tree()->control();
  ASSERT_TRUE(IsWindowVisible(tree));
  // Carries out the painting still pending from the two values. If it were left over, it would run
  // after the mark is set and wipe it, although the next value had nothing to do with it.
  UpdateWindow(tree);

  // A mark in the second row's value column, right of its text and off the dotted middle.
  RECT row{};
  HTREEITEM secondItem = Top(second);
  // TVM_GETITEMRECT expects the item's handle in the first bytes of the rectangle it is about to
  // fill, so the handle is copied there first. The FALSE in the call asks for the whole row and
  // not just the text.
  std::memcpy(&row, &secondItem, sizeof secondItem);
  ASSERT_TRUE(SendMessageA(tree, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&row)));
  RECT client{};
  GetClientRect(tree, &client);
  const POINT marked{client.right - 4, row.top + 1};
  WindowDc dc(tree);
  ASSERT_NE(SetPixel(dc.get(), marked.x, marked.y, kMark), static_cast<COLORREF>(-1));
  // Reading the pixel back before the new value arrives makes sure that the mark took hold: a
  // clipped point or a colour the display rounds would otherwise look like a repaint.
  ASSERT_EQ(GetPixel(dc.get(), marked.x, marked.y), kMark);

  value = 2;
  Set(first, &value, FORMAT_INTEGER);
  // Forces the repaint caused by the new value to happen now. Had the second row been invalidated
  // too, its background would cover the mark.
  UpdateWindow(tree);
  EXPECT_EQ(Value(Top(first)), "2");
  EXPECT_EQ(GetPixel(dc.get(), marked.x, marked.y), kMark) << "the first row's new value painted the second row";
}

TEST_F(DebugWindowTest, PulsesAreCountedFromZeroAndCommand186StartsThemAgain) {
  // A pulse carries no data, so the value pointer is null in this test. In contrast to the other
  // formats, a new pulse watch reads as a count of 0 at once and not as unreadable.
  const int pulse = Add(FORMAT_IMPULS, "Takt");
  EXPECT_EQ(Value(Top(pulse)), "Anzahl: 0");
  Set(pulse, nullptr, FORMAT_IMPULS);
  EXPECT_EQ(Value(Top(pulse)), "Anzahl: 1");
  Set(pulse, nullptr, FORMAT_IMPULS);
  Command(IDC_WATCH_RESET_PULSES);
  EXPECT_EQ(Value(Top(pulse)), "Anzahl: 0");
  // Brings the count to 1 again, so that the second kind of reset has something to clear.
  Set(pulse, nullptr, FORMAT_IMPULS);
  Command(IDC_DEBUG_RESET_VALUES);
  EXPECT_EQ(Value(Top(pulse)), "Anzahl: 0") << "a reset keeps pulse watches, at 0";
}

TEST_F(DebugWindowTest, StringsShowAsTextOrAsAMemoryDump) {
  // With its two quotation marks the text would take 303 characters, more than kMaxValueText, so
  // this length reaches the cut.
  const std::string long301(301, 'a');
  const StringValue text{301, long301.c_str()};
  const int watch = Add(FORMAT_STRING, "Text");
  Set(watch, &text, FORMAT_STRING);
  EXPECT_EQ(Value(Top(watch)).size(), static_cast<size_t>(kMaxValueText)) << "value texts are cut at 260";
  EXPECT_EQ(Value(Top(watch)).substr(0, 4), "\"aaa");
  EXPECT_TRUE(Children(Top(watch)).empty());

  Command(IDC_WATCH_STRING_BYTES);
  Set(watch, &text, FORMAT_STRING);
  char expected[80];
  // The description gives the length and the addresses of the first and the last byte. For 301
  // bytes the last one lies at the start plus 300.
  std::snprintf(expected, sizeof expected, LoadText(IDS_WATCH_MEMORY).c_str(), 301,
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(long301.c_str())),
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(long301.c_str()) + 300));
  EXPECT_EQ(Value(Top(watch)), expected);
  EXPECT_EQ(Children(Top(watch)).size(), 26u);

  // No value is sent after this command. The tree has to make the text from its own copy and
  // remove the 26 dump lines.
  Command(IDC_WATCH_STRING_TEXT);
  EXPECT_EQ(Value(Top(watch)).substr(0, 4), "\"aaa") << "the kept copy is shown as text again";
  EXPECT_TRUE(Children(Top(watch)).empty());
}

TEST_F(DebugWindowTest, MemoryBlocksDumpTwelveBytesALineAndDropSurplusLines) {
  // Thirteen bytes, 'A' to 'M', fill one line of twelve and start a second. The zero put at index
  // 1 checks that the dump goes by the length, does not stop at a zero, and prints a point in the
  // text column.
  unsigned char bytes[13];
  for (int i = 0; i < 13; ++i)
    bytes[i] = static_cast<unsigned char>('A' + i);
  bytes[1] = 0;
  const StringValue block{13, reinterpret_cast<const char*>(bytes)};
  const int watch = Add(FORMAT_MEMBLOCK, "Block");
  Set(watch, &block, FORMAT_MEMBLOCK);
  std::vector<HTREEITEM> lines = Children(Top(watch));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(Value(lines[0]), "41 00 43 44 45 46 47 48 49 4a 4b 4c   A.CDEFGHIJKL");
  // The text column stays aligned on a short line: each of the eleven missing bytes leaves three
  // blanks, which makes 33, followed by the two blanks that separate the columns.
  EXPECT_EQ(Value(lines[1]), "4d " + std::string(33, ' ') + "  M");
  char address[16];
  // A dump line is named by the address its first byte had at the sender, so the second line
  // carries the block's address plus 12.
  std::snprintf(address, sizeof address, "0x%08x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(bytes + 12)));
  EXPECT_EQ(Name(lines[1]), address);

  // Five bytes need one line, so the second line of the earlier, longer value has to be removed.
  const StringValue shorter{5, reinterpret_cast<const char*>(bytes)};
  Set(watch, &shorter, FORMAT_MEMBLOCK);
  EXPECT_EQ(Children(Top(watch)).size(), 1u);

  // A length of 0 is a valid value and not a damaged one: it shows the "empty" text with the
  // address and has no lines beneath it.
  const StringValue empty{0, reinterpret_cast<const char*>(bytes)};
  Set(watch, &empty, FORMAT_MEMBLOCK);
  char emptyText[64];
  std::snprintf(emptyText, sizeof emptyText, LoadText(IDS_WATCH_EMPTY).c_str(),
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(bytes)));
  EXPECT_EQ(Value(Top(watch)), emptyText);
  EXPECT_TRUE(Children(Top(watch)).empty());
}

TEST_F(DebugWindowTest, ArraysOpenLevelByLevelInRowMajorOrder) {
  // Two rows of three. The first digit of each element gives its row and the second its column, so
  // an exchange of rows and columns would show up in the values. The names count from 1.
  const int32_t sizes[2] = {2, 3};
  const int32_t elements[6] = {11, 12, 13, 21, 22, 23};
  const ArrayValue array{2, sizes, elements};
  const int watch = Add(FORMAT_INT2, "Matrix");
  Set(watch, &array, FORMAT_INT2);
  const std::string size = LoadText(IDS_WATCH_SIZE);
  EXPECT_EQ(Value(Top(watch)), size + "[2][3]");
  const std::vector<HTREEITEM> rows = Children(Top(watch));
  ASSERT_EQ(rows.size(), 2u);
  std::vector<std::string> names, values;
  for (size_t row = 0; row < rows.size(); ++row) {
    // A row is named with its own index fixed and the remaining dimension as x, and its value
    // gives the sizes still open: "[1][x]" with the size "[3]".
    EXPECT_EQ(Name(rows[row]), "[" + std::to_string(row + 1) + "][x]");
    EXPECT_EQ(Value(rows[row]), size + "[3]");
    for (HTREEITEM element : Children(rows[row])) {
      names.push_back(Name(element));
      values.push_back(Value(element));
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"[1][1]", "[1][2]", "[1][3]", "[2][1]", "[2][2]", "[2][3]"}));
  EXPECT_EQ(values, (std::vector<std::string>{"11", "12", "13", "21", "22", "23"}));
}

TEST_F(DebugWindowTest, StructuresReadEachMemberAfterThePreviousOne) {
  struct Pair {
    double real;
    int32_t number;
  } pair{2.5, 77};
  // The tree reads the members one after the other without padding, so it expects the Integer
  // right after the 8 bytes of the Float. The assertion makes sure that the compiler's layout of
  // this struct agrees.
  static_assert(offsetof(Pair, number) == 8);
  const int watch = Add(kPairFormat, "Paar");
  Set(watch, &pair, kPairFormat);
  char members[64];
  std::snprintf(members, sizeof members, LoadText(IDS_WATCH_MEMBERS).c_str(), 2);
  EXPECT_EQ(Value(Top(watch)), members);
  const std::vector<HTREEITEM> parts = Children(Top(watch));
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(Name(parts[0]), "Float");
  EXPECT_EQ(Value(parts[0]), "2.500000");
  EXPECT_EQ(Name(parts[1]), "Integer");
  EXPECT_EQ(Value(parts[1]), "77");

  // An array of a user format names its elements by the element format's name.
  // Elements follow each other without padding: 12 bytes for {Float, Integer}.
  unsigned char pairs[24];
  // The two pairs are packed by hand because the compiler may pad a struct of double and int32_t
  // to 16 bytes. The second pair starts at byte 12, its Integer at byte 20, and 24 bytes hold
  // both.
  for (int i = 0; i < 2; ++i) {
    const double real = i + 1.0;
    const int32_t number = i + 1;
    std::memcpy(pairs + 12 * i, &real, sizeof real);
    std::memcpy(pairs + 12 * i + 8, &number, sizeof number);
  }
  const int32_t count[1] = {2};
  const ArrayValue array{1, count, pairs};
  const int arrayWatch = Add(kPairArrayFormat, "Liste");
  Set(arrayWatch, &array, kPairArrayFormat);
  const std::vector<HTREEITEM> elements = Children(Top(arrayWatch));
  ASSERT_EQ(elements.size(), 2u);
  // The name comes from the element's format, "Paar", and not from the watch, which is called
  // "Liste"; the index counts from 1.
  EXPECT_EQ(Name(elements[1]), "Paar [2]");
  EXPECT_EQ(Value(Children(elements[1])[0]), "2.000000");
  EXPECT_EQ(Value(Children(elements[1])[1]), "2");
}

// Bad records and values: shown as unreadable or ignored, never read past a value.
TEST_F(DebugWindowTest, DamagedValuesShowAsUnreadable) {
  // An address in the lowest part of the address space, which Windows does not map for a process.
  // Reading through it raises an access violation, so the tree must guard each place where it
  // follows a sender's pointer.
  const auto* unmapped = reinterpret_cast<const char*>(0x10);
  const int32_t zero[1] = {0};
  const int32_t negative[1] = {-3};
  // Each size is plausible by itself, but the product is 2 to the power of 48. In 32-bit
  // arithmetic two of them already multiply to 0, so a check made after the multiplication would
  // let the array through.
  const int32_t huge[3] = {0x10000, 0x10000, 0x10000};
  const int32_t element = 5;
  const StringValue negativeLength{-5, unmapped};
  const StringValue hugeLength{0x7FFFFFFF, unmapped};
  const StringValue badText{4, unmapped};
  const ArrayValue noDimensions{0, zero, &element};
  const ArrayValue negativeDimensions{-2, zero, &element};
  const ArrayValue negativeSize{1, negative, &element};
  const ArrayValue overflowing{3, huge, &element};
  const ArrayValue badSizes{2, reinterpret_cast<const int32_t*>(unmapped), &element};
  const struct {
    const char* what;
    int format;
    const void* value;
  } cases[] = {
      {"null Integer", FORMAT_INTEGER, nullptr},
      {"unmapped Float", FORMAT_FLOAT, unmapped},
      {"String of negative length", FORMAT_STRING, &negativeLength},
      {"String beyond 2 GB", FORMAT_STRING, &hugeLength},
      {"String text unmapped", FORMAT_STRING, &badText},
      {"memory block unmapped", FORMAT_MEMBLOCK, &badText},
      {"array of 0 dimensions", FORMAT_INT1, &noDimensions},
      {"array of negative dimensions", FORMAT_INT1, &negativeDimensions},
      {"array of negative size", FORMAT_INT1, &negativeSize},
      {"array whose sizes overflow", FORMAT_INT3, &overflowing},
      {"array sizes unmapped", FORMAT_INT2, &badSizes},
      {"unknown user format", kUnknownFormat, &element},
  };
  // Each case gets a watch of its own. A fresh watch already reads as unreadable, so the bad value
  // has to leave it like that, and the process has to survive it.
  for (const auto& bad : cases) {
    const int watch = Add(bad.format, bad.what);
    Set(watch, bad.value, bad.format);
    EXPECT_EQ(Value(Top(watch)), Unreadable()) << bad.what;
  }
  // A structure keeps its readable members; a member of an unknown format shows unreadable.
  const int32_t members[2] = {9, 9};
  const int broken = Add(kBrokenFormat, "Kaputt");
  Set(broken, members, kBrokenFormat);
  ASSERT_EQ(Children(Top(broken)).size(), 2u);
  EXPECT_EQ(Value(Children(Top(broken))[0]), "9");
  EXPECT_EQ(Value(Children(Top(broken))[1]), Unreadable());
  // A format that contains itself ends after a few levels.
  const int self = Add(kSelfFormat, "Selbst");
  Set(self, members, kSelfFormat);
  EXPECT_NE(Top(self), nullptr);
  // Formats that are not shown store nothing.
  const int hidden = Add(21, "Versteckt");
  Set(hidden, &element, 21);
  EXPECT_EQ(Value(Top(hidden)), Unreadable());
}

TEST_F(DebugWindowTest, MessagesForUnknownWatchesOrDocumentsChangeNothing) {
  const int watch = Add(FORMAT_INTEGER, "Zahl");
  const int32_t one = 1, two = 2;
  Set(watch, &one, FORMAT_INTEGER);
  // The index below the range, the first one behind the last watch and one far beyond it. None may
  // touch the watch, which has to keep its 1.
  for (int index : {-1, watch + 1, 1000})
    Set(index, &two, FORMAT_INTEGER);
  // The index is valid here, but 99 is no document's id, so the value must not end up in the tree
  // of the active document.
  Set(watch, &two, FORMAT_INTEGER, false, 99);
  SendMessageA(debug_, HM_WATCHVALUE, 0, kWatchedInstanceId);  // no record
  SendMessageA(debug_, HM_WATCHADD, FORMAT_INTEGER, 0);
  SendMessageA(debug_, HM_WATCHADD, FORMAT_INTEGER, 0x10);
  SendMessageA(debug_, HM_WATCHSTOPMARK, kWatchedInstanceId, 0);
  // Index 5 was never given out, as the test has one watch; removing it must leave that watch in
  // place.
  SendMessageA(debug_, HM_WATCHREMOVE, 5, kWatchedInstanceId);
  EXPECT_EQ(Value(Top(watch)), "1");
  EXPECT_EQ(Add(FORMAT_INTEGER, "Fremd", false, 99), -1) << "no document has the instance id";
}

TEST_F(DebugWindowTest, ARemovedWatchLeavesItsIndexToTheNextOne) {
  EXPECT_EQ(Add(FORMAT_INTEGER, "a"), 0);
  EXPECT_EQ(Add(FORMAT_INTEGER, "b"), 1);
  SendMessageA(debug_, HM_WATCHREMOVE, 0, kWatchedInstanceId);
  EXPECT_EQ(Top(0), nullptr);
  // The lowest free index is given out first: after "a" left index 0, "c" takes it, while "b"
  // keeps 1 and "d" goes on at 2. Senders hold on to their index, so removing a watch must not
  // shift the others.
  EXPECT_EQ(Add(FORMAT_INTEGER, "c"), 0);
  EXPECT_EQ(Add(FORMAT_INTEGER, "d"), 2);
  EXPECT_EQ(engine_.RefBalance(), 1) << "the tree holds one reference of the instance";
}

TEST_F(DebugWindowTest, AStopMarkSwitchesTheWatchsImage) {
  const int watch = Add(FORMAT_INTEGER, "Zahl");
  // Asks the control anew at each call, so the same lambda shows the image before and after the
  // mark.
  const auto image = [&] {
    TVITEMA item{};
    item.mask = TVIF_IMAGE;
    item.hItem = Top(watch);
    TreeView_GetItem(Tree()->control(), &item);
    return item.iImage;
  };
  EXPECT_EQ(image(), kWatchImageWatch);
  WatchStopMark mark{watch, 1};
  SendMessageA(debug_, HM_WATCHSTOPMARK, kWatchedInstanceId, reinterpret_cast<LPARAM>(&mark));
  EXPECT_EQ(image(), kWatchImageHalting);
}

TEST_F(DebugWindowTest, SelectingAWatchTellsTheDiagramWhereItIs) {
  const int watch = Add(FORMAT_INTEGER, "Zahl");
  const int32_t one = 1;
  Set(watch, &one, FORMAT_INTEGER);
  int sentKey = 0;
  // Selecting the item makes the tree send a message to element 0. The handler picks out the one
  // kind of message that matters here, and its intParam must be the key given when the watch was
  // added.
  engine_.SetHandler(FakeEngineInstance::kSendGuiToNode, [&](const FakeCall& call) {
    const auto* message = call.Arg<GUIMESSAGE*>(1);
    if (call.Arg<int>(0) == 0 && message->Message == GUIMSG_BREAKLOCATION)
      sentKey = message->intParam;
    return intptr_t{0};
  });
  TreeView_SelectItem(Tree()->control(), Top(watch));
  EXPECT_EQ(sentKey, kWatchKey);
}

// What the halt test's timer saw inside the halt loop.
DebugWindowTest* halting = nullptr;
// A timer procedure gets no pointer of the caller's, so the test hands its objects over through
// these variables. The callback does nothing while either pointer is null.
std::vector<int>* seenStandard = nullptr;
int cyclesOfHalted = -1;
int cyclesOfOther = -1;

// Runs inside the halt loop: one engine tick, then the continue command's work.
void CALLBACK ContinueFromTimer(HWND, UINT, UINT_PTR timer, DWORD) {
  // A timer fires again until it is killed; this one is needed once.
  KillTimer(nullptr, timer);
  if (!halting || !seenStandard)
    return;
  // The -1 goes into the list the engine handler fills, so its place shows that the callback ran
  // after the block message and before the unblock message.
  seenStandard->push_back(-1);
  ProcessRunningDiagrams();
  // The counts are taken right after the one tick and before the run goes on, so that cycles run
  // later cannot blur them.
  cyclesOfHalted = halting->HaltedCycles();
  cyclesOfOther = halting->OtherCycles();
  // Clearing the halted mark is what ends the loop. Without it the Set call of the test would not
  // return.
  halting->ContinueRun();
}

// A value with a halt request stops the run: standard 23, a loop of its own until the
// continue command clears the mark, standard 24; the halted diagram runs no cycle meanwhile
// while another one does.
TEST_F(DebugWindowTest, AHaltRunsALoopUntilTheRunContinues) {
  DocumentRecord* second = OpenDocument(other_, "C:\\b.wvr");
  // Opening the second document made it the current one; the halt is to take place with the first
  // one current.
  SetCurrentDocument(record_);
  const int watch = Add(FORMAT_INTEGER, "Halt");
  std::vector<int> standard;
  engine_.SetHandler(FakeEngineInstance::kSendToRoot, [&](const FakeCall& call) {
    standard.push_back(call.Arg<BSTMESSAGE*>(0)->Message);
    return intptr_t{0};
  });
  halting = this;
  seenStandard = &standard;
  // A timer without a window fires only when somebody fetches and dispatches messages. The test
  // itself does not do so, hence the callback can run only inside the halt loop that Set enters.
  SetTimer(nullptr, 0, 10, ContinueFromTimer);
  const int32_t value = 3;
  Set(watch, &value, FORMAT_INTEGER, true);
  EXPECT_EQ(standard, (std::vector<int>{STDMSG_BLOCK, -1, STDMSG_UNBLOCK}));
  EXPECT_EQ(cyclesOfHalted, 0);
  EXPECT_EQ(cyclesOfOther, 1);
  // The vector is local to the test, so the pointer is taken back before it goes.
  seenStandard = nullptr;
  EXPECT_EQ(record_->halted, 0);
  EXPECT_EQ(TreeView_GetSelection(Tree()->control()), Top(watch));

  // Not running: the value is shown, nothing halts.
  record_->displayMode = DISPLAYMODE_EDIT;
  standard.clear();
  // No timer is set this time. If the value did halt a document that is not in run mode, nothing
  // would end the loop and the call would hang.
  Set(watch, &value, FORMAT_INTEGER, true);
  EXPECT_TRUE(standard.empty());
  (void)second;
}

TEST_F(DebugWindowTest, EachDocumentHasItsOwnTreeShownWhileItIsActive) {
  DocumentRecord* second = OpenDocument(other_, "C:\\b.wvr");
  Add(FORMAT_INTEGER, "a");
  Add(FORMAT_INTEGER, "b", false, kOtherInstanceId);
  WatchTree* first = WatchTreeOf(record_);
  WatchTree* other = WatchTreeOf(second);
  ASSERT_NE(first, other);
  // The window was showing the first document's tree since SetUp; this message has to hide that
  // tree and show the other one.
  SendMessageA(debug_, HM_DOCACTIVATED, 0, reinterpret_cast<LPARAM>(second));
  // Looks at the window's own style bit because the frame is not shown in this test, and
  // IsWindowVisible would answer false for both trees.
  EXPECT_FALSE(GetWindowLongA(first->control(), GWL_STYLE) & WS_VISIBLE);
  EXPECT_TRUE(GetWindowLongA(other->control(), GWL_STYLE) & WS_VISIBLE);
  EXPECT_EQ(Name(first->WatchItem(0)), "a");
}

// ---------------------------------------------------------------------------------------
// The watch state block (HM_WATCHSAVE, HM_WATCHRESTORE, HM_WATCHFREE)
// ---------------------------------------------------------------------------------------

class WatchStateTest : public DebugWindowTest {
 protected:
  // Asks for the watch's block, copies its bytes and hands the block back with HM_WATCHFREE, since
  // it belongs to the debug window. A refused request leaves no block: the result is then empty
  // and there is nothing to free. The size starts at -1, so a test can tell whether the window
  // wrote one.
  std::vector<unsigned char> Save(int index, int* size = nullptr) {
    WatchBlock block{-1, nullptr};
    WatchBlockRequest request{index, &block};
    SendMessageA(debug_, HM_WATCHSAVE, kWatchedInstanceId, reinterpret_cast<LPARAM>(&request));
    if (size)
      *size = block.size;
    std::vector<unsigned char> bytes;
    if (block.block) {
      const auto* begin = static_cast<const unsigned char*>(block.block);
      bytes.assign(begin, begin + block.size);
      WatchBlockRequest release{0, &block};
      SendMessageA(debug_, HM_WATCHFREE, kWatchedInstanceId, reinterpret_cast<LPARAM>(&release));
    }
    return bytes;
  }
  // The size is given apart from the vector so that a test can claim more or fewer bytes than the
  // block really has. The bytes stay the caller's, and the cast is there only because the struct's
  // pointer is not const.
  void Restore(int index, const std::vector<unsigned char>& bytes, int size) {
    WatchBlock block{size, const_cast<unsigned char*>(bytes.data())};
    WatchBlockRequest request{index, &block};
    SendMessageA(debug_, HM_WATCHRESTORE, kWatchedInstanceId, reinterpret_cast<LPARAM>(&request));
  }
  static WatchStateHeader HeaderOf(const std::vector<unsigned char>& bytes) {
    WatchStateHeader header{};
    std::memcpy(&header, bytes.data(), sizeof header);
    return header;
  }
  // Every item of the watch in pre-order: name, value text and expanded state.
  std::vector<std::string> Snapshot(int index) {
    std::vector<std::string> lines;
    Collect(Top(index), &lines);
    return lines;
  }
  // Goes down through collapsed items as well, so two snapshots differ as soon as a name, a value,
  // an expanded state or the order of the rows differs anywhere below the watch.
  void Collect(HTREEITEM item, std::vector<std::string>* lines) {
    const bool expanded = TreeView_GetItemState(Tree()->control(), item, TVIS_EXPANDED) & TVIS_EXPANDED;
    lines->push_back(Name(item) + " | " + Value(item) + (expanded ? " +" : ""));
    for (HTREEITEM child : Children(item))
      Collect(child, lines);
  }
  // A saved watch that is one chain of `count` items, each but the last in `state`.
  static std::vector<unsigned char> Chain(int count, uint32_t state) {
    // A chain of three, for example, has the child counts 1, 1, 0.
    std::vector<int32_t> children(static_cast<size_t>(count), 1);
    children.back() = 0;
    return BlockOf(children, state);
  }
  // A saved watch of nodes without values, given by their child counts in pre-order; each
  // node with children in `state`.
  static std::vector<unsigned char> BlockOf(const std::vector<int32_t>& children, uint32_t state) {
    // Writes the streams in the order the block needs them: header, child counts, kinds, item
    // states, names. A node takes 12 bytes for its three numbers and 2 for its name "n", so three
    // nodes need 42 bytes after the header. WatchStateSize must arrive at the same sum, or the
    // writes would not match the buffer.
    const int count = static_cast<int>(children.size());
    WatchStateHeader header{};
    header.nodes = count;
    header.stringMode = 1;
    // -1 says that none of this watch's items was the first visible one; otherwise the field holds
    // the item's place in pre-order.
    header.firstVisible = -1;
    header.nameBytes = 2 * count;
    header.splitRatio = 0.5;
    std::vector<unsigned char> bytes(static_cast<size_t>(WatchStateSize(header)));
    unsigned char* at = bytes.data();
    // Writes one 32-bit number and moves `at` on, which it holds by reference, so the order of the
    // calls is the order in the block.
    auto put = [&at](uint32_t value) {
      std::memcpy(at, &value, sizeof value);
      at += sizeof value;
    };
    std::memcpy(at, &header, sizeof header);
    at += sizeof header;
    for (int32_t n : children)
      put(static_cast<uint32_t>(n));
    for (int i = 0; i < count; ++i)
      put(static_cast<uint32_t>(WatchKind::kNone));
    for (int32_t n : children)
      put(n > 0 ? state : 0);
    for (int i = 0; i < count; ++i)
      *at++ = 'n', *at++ = '\0';
    return bytes;
  }
  // A watch with a structure of two members: Integer 5 at byte 8.
  int StructureWatch() {
    const int watch = Add(kPairFormat, "Paar");
    // This value is gone once the function returns, so what later snapshots show comes from what
    // the tree kept.
    struct {
      double real;
      int32_t number;
    } pair{0.25, 5};
    Set(watch, &pair, kPairFormat);
    return watch;
  }
};

TEST_F(WatchStateTest, AnIntegerWatchAloneMakesTheSmallestBlock) {
  const int watch = Add(FORMAT_INTEGER, "Zahl");
  const int32_t number = 255;
  Set(watch, &number, FORMAT_INTEGER);
  const std::vector<unsigned char> bytes = Save(watch);
  // 56 bytes of header, 12 for the node's child count, kind and state, 4 for the Integer and 5 for
  // "Zahl" with its terminator: 77 bytes.
  ASSERT_EQ(bytes.size(), 56u + 12 + 4 + std::strlen("Zahl") + 1);
  const WatchStateHeader header = HeaderOf(bytes);
  EXPECT_EQ(header.nodes, 1);
  EXPECT_EQ(header.integers, 1);
  EXPECT_EQ(header.firstVisible, 0);
  int size = 0;
  EXPECT_TRUE(Save(watch + 1, &size).empty());
  EXPECT_EQ(size, 4) << "a refused index hands back the size 4 and no block";
}

TEST_F(WatchStateTest, AStringShownAsBytesKeepsItsStringAndItsDump) {
  // The mode is switched before the value arrives, so the string is laid out as a dump at once.
  // Thirty bytes fill lines of 12, 12 and 6, which with the top item makes the four nodes expected
  // further down.
  Command(IDC_WATCH_STRING_BYTES);
  const std::string text(30, 'x');
  const StringValue value{30, text.c_str()};
  const int watch = Add(FORMAT_STRING, "Text");
  Set(watch, &value, FORMAT_STRING);
  const std::vector<unsigned char> bytes = Save(watch);
  const WatchStateHeader header = HeaderOf(bytes);
  EXPECT_EQ(header.nodes, 4);
  EXPECT_EQ(header.strings, 1);
  EXPECT_EQ(header.texts, 4) << "the top item's description and three dump lines";
  EXPECT_EQ(header.stringBytes, 30);
  EXPECT_EQ(header.stringMode, 0);
  int32_t topKind = 0;
  // The kinds follow the header and the child counts. With four nodes the first kind, that of the
  // top item, is at byte 56 + 16 = 72.
  std::memcpy(&topKind, bytes.data() + 56 + 4 * header.nodes, sizeof topKind);
  EXPECT_EQ(topKind, kWatchKindStringDescription);
}

TEST_F(WatchStateTest, SavedAndRestoredTheTreeIsAsItWas) {
  const int structure = StructureWatch();
  // 1024 bytes give 86 lines of twelve, enough to scroll in, so that the first visible line is one
  // far from the top.
  std::vector<unsigned char> memory(1024);
  for (size_t i = 0; i < memory.size(); ++i)
    memory[i] = static_cast<unsigned char>('a' + i % 26);
  const StringValue block{1024, reinterpret_cast<const char*>(memory.data())};
  const int dump = Add(FORMAT_MEMBLOCK, "Speicher");
  Set(dump, &block, FORMAT_MEMBLOCK);
  HWND control = Tree()->control();
  TreeView_Expand(control, Top(structure), TVE_EXPAND);
  TreeView_Expand(control, Top(dump), TVE_EXPAND);
  const HTREEITEM fortieth = Children(Top(dump))[40];
  TreeView_SelectItem(control, Children(Top(dump))[42]);
  // Comes after the selection, because selecting an item can scroll the tree and would move the
  // first visible line again.
  TreeView_Select(control, fortieth, TVGN_FIRSTVISIBLE);
  Command(IDC_WATCH_INT_HEX);
  // The snapshots are taken after the switch to hexadecimal, since the mode is part of what a
  // block brings back.
  const std::vector<std::string> before = Snapshot(dump);
  const std::vector<std::string> structureBefore = Snapshot(structure);
  const std::vector<unsigned char> dumpBytes = Save(dump);
  const std::vector<unsigned char> structureBytes = Save(structure);
  ASSERT_FALSE(dumpBytes.empty());
  EXPECT_EQ(HeaderOf(dumpBytes).firstVisible, 41) << "ordinal 0 is the top item";

  // Everything changes, then both watches are restored.
  Command(IDC_WATCH_INT_DECIMAL);
  // Three bytes leave a single dump line, so the restore has to build the other lines again from
  // the block alone.
  const StringValue other{3, "xyz"};
  Set(dump, &other, FORMAT_MEMBLOCK);
  TreeView_Expand(control, Top(structure), TVE_COLLAPSE);
  TreeView_SelectItem(control, Top(structure));
  // The dump is restored first. The checks below therefore also require that restoring the
  // structure afterwards leaves the selected line and the first visible one alone.
  Restore(dump, dumpBytes, static_cast<int>(dumpBytes.size()));
  Restore(structure, structureBytes, static_cast<int>(structureBytes.size()));
  EXPECT_EQ(Snapshot(dump), before);
  EXPECT_EQ(Snapshot(structure), structureBefore);
  EXPECT_EQ(Tree()->integerMode(), IntegerMode::kHex);
  const HTREEITEM selected = TreeView_GetSelection(control);
  // Dump lines are named by their addresses, so equal names mean the same line even though the
  // items were made anew.
  EXPECT_EQ(Name(selected), Name(Children(Top(dump))[42]));
  EXPECT_EQ(TreeView_GetFirstVisible(control), Children(Top(dump))[40]);
}

TEST_F(WatchStateTest, ExpandedItemsCostTheirRestoreLittleMoreThanClosedOnes) {
  // A chain of items is the deepest tree a block can describe; opening each item on it must
  // not walk the chain again. (The tree control itself finds each item it is handed by a
  // search through all of its items on some systems, so the chain's length is kept small and
  // the cost compared with that of the same chain closed.)
  constexpr int kChain = kMaxWatchLevels;
  const int watch = Add(FORMAT_INTEGER, "Kette");
  const std::vector<unsigned char> expanded = Chain(kChain, TVIS_EXPANDED);
  const std::vector<unsigned char> closed = Chain(kChain, 0);
  const std::vector<unsigned char> single = Chain(1, 0);
  // Each restore is timed with the restore of one item that clears it again.
  auto restoreAndClear = [&](const std::vector<unsigned char>& chain) {
    // The lambda holds the chain by reference. That works because the vectors passed in belong to
    // the test and outlive the measurement.
    return [&] {
      Restore(watch, chain, static_cast<int>(chain.size()));
      Restore(watch, single, static_cast<int>(single.size()));
    };
  };
  // The closed chain comes first as the measure and the expanded one second; the result says how
  // many times the first cost the second one takes.
  const double ratio =
      tolq::testing::CostRatio(kExpandedToClosed, restoreAndClear(closed), restoreAndClear(expanded));

  // Restored, the chain is there to its end, every item but the last expanded.
  Restore(watch, expanded, static_cast<int>(expanded.size()));
  HWND control = Tree()->control();
  int depth = 0, collapsed = 0;
  // Steps from each item to its first child until there is none. It counts steps and not items, so
  // a chain of kChain items gives kChain - 1.
  for (HTREEITEM item = Top(watch), child; (child = TreeView_GetChild(control, item)) != nullptr; item = child) {
    collapsed += (TreeView_GetItemState(control, item, TVIS_EXPANDED) & TVIS_EXPANDED) ? 0 : 1;
    ++depth;
  }
  EXPECT_EQ(depth, kChain - 1);
  EXPECT_EQ(collapsed, 0);
  Restore(watch, single, static_cast<int>(single.size()));
  RecordProperty("cost_ratio", std::to_string(ratio));
  EXPECT_LT(ratio, kExpandedToClosed);
}

TEST_F(WatchStateTest, ABlockOfMoreNodesThanAWatchHoldsIsRefused) {
  const int watch = StructureWatch();
  const std::vector<std::string> before = Snapshot(watch);
  // One node more than twice kMaxArrayElements, the most this test takes a watch to hold. The
  // block is well formed otherwise, so the count alone has to be reason enough to refuse it.
  const std::vector<unsigned char> huge = Chain(static_cast<int>(2 * kMaxArrayElements) + 1, 0);
  Restore(watch, huge, static_cast<int>(huge.size()));
  EXPECT_EQ(Snapshot(watch), before);
}

// A block deeper than any watch builds is refused before the tree is touched; one as deep as
// allowed is restored, and its watch is removed and its tree destroyed with the diagram
// without harm (removing a chain of 30,000 items ended the process).
TEST_F(WatchStateTest, ABlockDeeperThanAWatchBuildsIsRefused) {
  const struct {
    const char* what;
    int levels;
    bool restored;
  } cases[] = {
      {"thirty thousand levels", 30000, false},
      {"one level too many", kMaxWatchLevels + 1, false},
      {"as many levels as allowed", kMaxWatchLevels, true},
  };
  HWND control = Tree()->control();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int watch = StructureWatch();
    const std::vector<std::string> before = Snapshot(watch);
    const std::vector<unsigned char> chain = Chain(c.levels, TVIS_EXPANDED);
    Restore(watch, chain, static_cast<int>(chain.size()));
    if (c.restored) {
      // Counts items here, starting with the top one, so the result compares directly with the
      // number of levels asked for.
      int levels = 1;
      for (HTREEITEM item = Top(watch); (item = TreeView_GetChild(control, item)) != nullptr;)
        ++levels;
      EXPECT_EQ(levels, c.levels);
    } else {
      EXPECT_EQ(Snapshot(watch), before);
    }
    // The watch point goes (its component closed).
    SendMessageA(debug_, HM_WATCHREMOVE, static_cast<WPARAM>(watch), kWatchedInstanceId);
    // The top item must be gone and the control empty, which shows that the items beneath it went
    // too. It also gives the next case a clean tree.
    EXPECT_EQ(Top(watch), nullptr);
    EXPECT_EQ(TreeView_GetCount(control), 0u);
  }
  // The deepest allowed tree stays for the diagram's close (the fixture's end).
  const int watch = Add(FORMAT_INTEGER, "Kette");
  const std::vector<unsigned char> chain = Chain(kMaxWatchLevels, TVIS_EXPANDED);
  Restore(watch, chain, static_cast<int>(chain.size()));
  EXPECT_EQ(TreeView_GetCount(control), static_cast<UINT>(kMaxWatchLevels));
}

// A block ten times as large costs about ten times as much to look at, whatever its shape:
// a chain deeper than a watch builds is refused by its child counts alone. (Restoring a chain
// of a hundred thousand items took some forty times as long as one of ten thousand.)
TEST_F(WatchStateTest, AChainTenTimesAsLongCostsAboutTenTimesAsMuch) {
  // Linear work gives a ratio of about 10 and quadratic work about 100, so 15 leaves room for
  // uneven timing and still tells them apart.
  constexpr double kMostGrowth = 15.0;   // linear: 10
  const int watch = StructureWatch();
  const std::vector<std::string> before = Snapshot(watch);
  const std::vector<unsigned char> shorter = Chain(10000, TVIS_EXPANDED);
  const std::vector<unsigned char> longer = Chain(100000, TVIS_EXPANDED);
  const double ratio = tolq::testing::CostRatio(
      kMostGrowth, [&] { Restore(watch, shorter, static_cast<int>(shorter.size())); },
      [&] { Restore(watch, longer, static_cast<int>(longer.size())); });
  // Both chains have to be refused for the two costs to be comparable. If kMaxWatchLevels rose to
  // 10000, the shorter one would be restored and this check would fail.
  EXPECT_EQ(Snapshot(watch), before);
  RecordProperty("cost_ratio", std::to_string(ratio));
  EXPECT_LT(ratio, kMostGrowth);
}

// A block saved collapsed restored over the same watch expanded: the expanded state is the
// saved one, both ways.
TEST_F(WatchStateTest, ABlockSavedCollapsedCollapsesAnExpandedWatch) {
  const int watch = StructureWatch();
  HWND control = Tree()->control();
  // Collapses the watch explicitly, so the test does not rest on how a new structure watch first
  // appears.
  TreeView_Expand(control, Top(watch), TVE_COLLAPSE);
  const std::vector<std::string> collapsed = Snapshot(watch);
  const std::vector<unsigned char> bytes = Save(watch);
  ASSERT_FALSE(bytes.empty());

  TreeView_Expand(control, Top(watch), TVE_EXPAND);
  // Makes sure that expanding shows up in the snapshot; otherwise the comparison after the restore
  // would prove nothing.
  ASSERT_NE(Snapshot(watch), collapsed);
  Restore(watch, bytes, static_cast<int>(bytes.size()));
  EXPECT_EQ(Snapshot(watch), collapsed);
  EXPECT_EQ(TreeView_GetItemState(control, Top(watch), TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
}

TEST_F(WatchStateTest, DamagedBlocksAreRefusedAndTheTreeStaysAsItIs) {
  const int watch = StructureWatch();
  const std::vector<unsigned char> good = Save(watch);
  const WatchStateHeader header = HeaderOf(good);
  ASSERT_EQ(header.nodes, 3);
  // The offsets rest on the three nodes asserted above: the kinds start after the header and three
  // child counts, at 56 + 12 = 68, and the text lengths after the kinds, the integers and the
  // string lengths.
  const size_t kinds = 56 + 4 * 3;
  const size_t names = good.size() - header.nameBytes - header.stringBytes - header.textBytes;
  const size_t textLengths = 56 + 24 + 4 * (header.integers + header.strings);
  // Numbers chosen to upset careless checks: 5 children in a block of three nodes, and two values
  // close to the highest int32_t, to which nothing much can be added or multiplied without
  // overflow.
  const int32_t unknownKind = 7, tooMany = 5, tooLong = 0x7FFFFFF0, overflowing = 0x7FFFFFFF;
  const struct {
    const char* what;
    size_t offset;  // where the damage goes; SIZE_MAX: none
    const void* bytes;
    size_t length;
    int sizeChange;
  } damages[] = {
      {"one byte short", SIZE_MAX, nullptr, 0, -1},
      {"one byte long", SIZE_MAX, nullptr, 0, +1},
      {"node count overflowing", 0, &overflowing, 4, 0},
      {"kind unknown", kinds, &unknownKind, 4, 0},
      {"child counts beyond the nodes", 56, &tooMany, 4, 0},
      {"description longer than its stream", textLengths, &tooLong, 4, 0},
      {"names without terminator", good.size() - header.textBytes - header.stringBytes - 1, "x", 1, 0},
  };
  ASSERT_LT(names, good.size());
  // Mode and expansion are changed after the block was saved, so that a damaged block taken over
  // even in part can be noticed.
  Command(IDC_WATCH_INT_HEX);
  TreeView_Expand(Tree()->control(), Top(watch), TVE_EXPAND);
  const std::vector<std::string> before = Snapshot(watch);
  for (const auto& damage : damages) {
    std::vector<unsigned char> bytes = good;
    if (damage.offset != SIZE_MAX)
      std::memcpy(bytes.data() + damage.offset, damage.bytes, damage.length);
    // The buffer gets eight spare bytes, so a claimed size one byte too long still lies within
    // memory that exists. The refusal has to come from the size not matching the header.
    bytes.resize(good.size() + 8, 0);
    Restore(watch, bytes, static_cast<int>(good.size()) + damage.sizeChange);
    EXPECT_EQ(Snapshot(watch), before) << damage.what;
    EXPECT_EQ(Tree()->integerMode(), IntegerMode::kHex) << damage.what;
  }
}

// ---------------------------------------------------------------------------------------
// The real watch component: the registered engine and TolqWatch.dll, with the sample
// library's plain element as the value source, report to the real debug window.
// ---------------------------------------------------------------------------------------

constexpr int kPlainValueOutput = 1;

// Here the engine and the watch component send the messages themselves. The views are plain child
// windows, without an MDI client, since the tests go through the records and the watch trees and
// open no menus or further views.
class RealWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_.reset(CreateWindowExA(0, "STATIC", "Tolqide", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr));
    App().frame = frame_.get();
    ResetDocumentList();
    debug_ = CreateDebugWindow(frame_.get(), GetModuleHandleA(nullptr));
    ASSERT_NE(debug_, nullptr);
  }
  // A test that runs to its end has closed its documents already; the loop is for one that an
  // ASSERT ended early.
  void TearDown() override {
    while (DocumentRecord* record = FirstDocumentRecord())
      Close(record);
    ResetDocumentList();
    App().frame = nullptr;
    tolq::ReleaseSystemService();
  }

  // A document for the diagram, shown in its own view window, running, with the watch
  // point configured on an Integer; the watch point's element id.
  DocumentRecord* Open(EngineInstance* instance) {
    HWND view = CreateWindowExA(0, "STATIC", "view", WS_CHILD, 0, 0, 300, 200, frame_.get(), nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    DocumentRecord* record = NewDocumentRecord(view, nullptr, nullptr, "watch.wvr");
    // The record gets a reference of its own, because the caller drops or ends its own
    // independently: the test releases a loaded diagram right after this function returns.
    instance->AddRef();
    record->instance = instance;
    record->displayMode = DISPLAYMODE_RUN;
    record->running = 1;
    LinkDocumentRecord(record);
    SetCurrentDocument(record);
    int instanceId = instance->GetId();
    Standard(instance, 0, STDMSG_LEVELUP);
    // Tells the elements the id that their watch messages carry. It must match the record linked
    // above, or the debug window would find no document for them. A local variable will do because
    // the message is handled before the call returns.
    Standard(instance, 0, STDMSG_INSTANCEID, 0, &instanceId);
    Standard(instance, 0, STDMSG_DISPLAYMODE, DISPLAYMODE_RUN, view);
    return record;
  }
  // The elements are told first, while the tree and the record still exist. The window goes last,
  // as the tree is looked up by its handle, which is read from the record before the record is
  // freed.
  void Close(DocumentRecord* record) {
    Standard(record->instance, 0, STDMSG_CLOSE);
    HWND view = record->views[kDiagramView];
    DestroyWatchTree(view);
    UnlinkDocumentRecord(record);
    FreeDocumentRecord(record);
    DestroyWindow(view);
  }
  // The id 0 stands for the whole diagram and goes to the root; any other id is an element's.
  static void Standard(EngineInstance* instance, int id, int message, int intParam = 0, void* vpParam = nullptr) {
    BSTMESSAGE m{message, nullptr, intParam, vpParam};
    if (id == 0)
      instance->SendToRoot(&m);
    else
      instance->SendToNode(id, &m);
  }
  // The plain element's own input takes n − 1 and sends n on to the watch point.
  static void Feed(EngineInstance* instance, int source, int n) {
    // The number travels in the message field itself. To show 255 at the watch point, 254 is sent.
    GUIMESSAGE value{n - 1, nullptr, 0, nullptr};
    instance->SendGuiToNode(source, &value);
  }

  // Declared first and so destroyed last: boxes that appear while the other members go are still
  // caught. A box nobody answers would stop the test.
  MessageBoxCapture boxes_;
  ScopedAppState appState_;
  tolq::UniqueWindow frame_;
  HWND debug_ = nullptr;
};

// Set by the timer that ends the halt of the real watch point.
DocumentRecord* haltedRecord = nullptr;
bool haltLoopRan = false;

void CALLBACK ContinueRealRun(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  // Notes whether the document was really halted when the timer fired, so the test can tell a halt
  // from a value that simply passed through.
  haltLoopRan = haltedRecord && haltedRecord->halted == 1;
  if (haltedRecord)
    haltedRecord->halted = 0;
}

TEST_F(RealWatchTest, ValuesHaltsAndTheTreeBlockTravelThroughTheWatchComponent) {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  const std::string path = std::string(folder) + "tolq_debug_window.wvr";
  {
    TestDiagram diagram("watch.wvr");
    ASSERT_TRUE(diagram.ok());
    const int source = diagram.Add(CLSID_TolqTestLib, TESTLIB_PLAIN);
    const int watch = diagram.Add(CLSID_TolqWatch, TOLQWATCH_WATCHPOINT);
    diagram.LabelGuiPins(source);
    diagram.LabelGuiPins(watch);
    ASSERT_EQ(diagram->Connect(source, kPlainValueOutput, watch, TOLQWATCH_VALUE_INPUT), ENGINE_OK);
    DocumentRecord* record = Open(diagram.get());
    // An array and not a literal, because the message carries it as a pointer to non-const data.
    char name[] = "Zähler";
    Standard(diagram.get(), watch, STDMSG_WATCHCONFIG, FORMAT_INTEGER, name);
    // The watch point is configured before the start because it adds its watch as the run begins,
    // and it needs the name and the format by then.
    Standard(diagram.get(), 0, STDMSG_START);
    WatchTree* tree = WatchTreeOf(record);
    ASSERT_NE(tree, nullptr);
    const HTREEITEM item = tree->WatchItem(0);
    ASSERT_NE(item, nullptr) << "the watch point added its watch";
    EXPECT_EQ(tree->ItemName(item), name);
    Feed(diagram.get(), source, 255);
    EXPECT_EQ(tree->FormatWatchValue(item), "255");
    tree->OnMenuCommand(IDC_WATCH_INT_HEX);
    EXPECT_EQ(tree->FormatWatchValue(item), "0x000000FF");

    // A breakpoint: the value halts the run until the continue command's work is done.
    Standard(diagram.get(), watch, STDMSG_WATCHACTIVE, 1);
    haltedRecord = record;
    haltLoopRan = false;
    // As in the halt test above, this timer can fire only while messages are being dispatched, so
    // it reaches the run from within the halt loop. Feed returns after the callback has cleared
    // the mark.
    SetTimer(nullptr, 0, 10, ContinueRealRun);
    Feed(diagram.get(), source, 7);
    EXPECT_TRUE(haltLoopRan);
    EXPECT_EQ(record->halted, 0);
    EXPECT_EQ(tree->FormatWatchValue(item), "0x00000007");
    haltedRecord = nullptr;
    Standard(diagram.get(), watch, STDMSG_WATCHACTIVE, 0);

    // Saving the diagram takes the tree's block into the watch point's state.
    ASSERT_EQ(diagram->Save(path.c_str()), ENGINE_OK);
    // Closing destroys the tree, so it has to come after the save, which still asks for the tree's
    // block.
    Close(record);
  }
  {
    // This diagram stays empty; it is there for its engine service, which loads the saved file.
    TestDiagram diagram("other.wvr");
    ASSERT_TRUE(diagram.ok());
    EngineInstance* loaded = nullptr;
    ASSERT_EQ(diagram.service()->LoadDiagram(path.c_str(), &loaded), ENGINE_OK);
    DocumentRecord* record = Open(loaded);
    // The record took a reference of its own in Open, so the one that came from LoadDiagram is
    // given back here.
    loaded->Release();
    Standard(record->instance, 0, STDMSG_START);
    WatchTree* tree = WatchTreeOf(record);
    ASSERT_NE(tree, nullptr);
    const HTREEITEM item = tree->WatchItem(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(tree->integerMode(), IntegerMode::kHex) << "the tree came back as it was saved";
    // No value is fed in this part, so the 7 and its hexadecimal form can only have come from the
    // saved file.
    EXPECT_EQ(tree->FormatWatchValue(item), "0x00000007");
    Close(record);
  }
  DeleteFileA(path.c_str());
  EXPECT_TRUE(boxes_.Boxes().empty());
}

// The debug window's height and visibility come from the computer's settings and go back
// there when it closes; values of the wrong type count as missing.
TEST(DebugWindowSettings, HeightAndVisibilityAreKeptPerComputer) {
  tolq::ReleaseSystemService();  // the settings go to the recording service below
  ScopedAppState appState;
  FakeSystemService service;
  // While this registration lives, a request for the system service gets the recording one. It has
  // to be in place before the first setting is read or written.
  ScopedClassRegistration registration{CLSID_SystemService, &service};
  FakeSettings settings{service};
  const std::string section = ComputerSettingsSection();
  enum class Stored { kNumber, kText, kMissing };
  const struct {
    const char* what;
    Stored size;
    Stored show;
    int showValue;
    int height;  // the frame's window is 600 high: a fifth less 4 without a usable value
    bool shown;
  } cases[] = {
      {"both stored", Stored::kNumber, Stored::kNumber, 0, 100, false},
      {"text values", Stored::kText, Stored::kText, 0, 116, true},
      {"nothing stored", Stored::kMissing, Stored::kMissing, 0, 116, true},
      {"shown", Stored::kNumber, Stored::kNumber, 1, 100, true},
  };
  for (const auto& c : cases) {
    // The window of the previous case wrote both settings when it was destroyed, so they are
    // removed before each case sets up its own.
    DeleteSetting(section.c_str(), kDebugSizeSetting);
    DeleteSetting(section.c_str(), kShowDebugSetting);
    if (c.size == Stored::kNumber)
      WriteSectionNumber(section.c_str(), kDebugSizeSetting, 100);
    // The text would be 100 if it were converted. The expected height of 116, which is 600 / 5 -
    // 4, shows that a value of the wrong type is passed over; the text "0" for the visibility
    // works the same way.
    if (c.size == Stored::kText)
      settings.SetText(section.c_str(), kDebugSizeSetting, "100");
    if (c.show == Stored::kNumber)
      WriteSectionNumber(section.c_str(), kShowDebugSetting, c.showValue);
    if (c.show == Stored::kText)
      settings.SetText(section.c_str(), kShowDebugSetting, "0");
    tolq::UniqueWindow frame(CreateWindowExA(0, "STATIC", "Tolqide", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr,
                                             nullptr, GetModuleHandleA(nullptr), nullptr));
    App().frame = frame.get();
    HWND debug = CreateDebugWindow(frame.get(), GetModuleHandleA(nullptr));
    ASSERT_NE(debug, nullptr) << c.what;
    RECT rect{};
    GetWindowRect(debug, &rect);
    EXPECT_EQ(rect.bottom - rect.top, c.height) << c.what;
    EXPECT_EQ((GetWindowLongA(debug, GWL_STYLE) & WS_VISIBLE) != 0, c.shown) << c.what;
    // A hidden window takes up no room in the frame, so its height counts as 0 although the window
    // itself keeps its size.
    EXPECT_EQ(GetDebugWindowHeight(), c.shown ? c.height : 0) << c.what;
    // Turns the visibility round before closing, so that the value found afterwards must have been
    // written by the close and cannot be left over from the setup.
    ShowDebugWindow(!c.shown);
    DestroyWindow(debug);
    EXPECT_EQ(settings.Number(section.c_str(), kShowDebugSetting), c.shown ? 0 : 1)
        << c.what << " [" << settings.Text(section.c_str(), kShowDebugSetting) << "]";
    // The height is kept even when the window is hidden at its close, so it comes back at its old
    // size when shown again.
    EXPECT_EQ(settings.Number(section.c_str(), kDebugSizeSetting), c.height)
        << c.what << " [" << settings.Text(section.c_str(), kDebugSizeSetting) << "] " << section;
    App().frame = nullptr;
  }
  // Lets go of the recording service before it is destroyed with this function, so that the next
  // test does not reach it.
  tolq::ReleaseSystemService();
}

TEST(DebugWindowLayout, SplitAndHeightFollowTheirBounds) {
  // The numbers agree with a split held between 26 and the width less 25: at 400, the ratio 0.01
  // asks for 4 and gets 26, and 0.99 asks for 396 and gets 375. At width 40 the bounds cross, 26
  // against 15, and the upper one wins.
  const struct {
    int width;
    double ratio;
    int split;
  } splits[] = {{40, 0.5, 15}, {400, 0.5, 200}, {400, 0.01, 26}, {400, 0.99, 375}};
  for (const auto& split : splits) {
    // The function takes the ratio by pointer, so it works on a copy and the table stays as it is.
    double ratio = split.ratio;
    EXPECT_EQ(ClampSplitPosition(split.width, &ratio), split.split) << split.width << " " << split.ratio;
  }
  // For a frame of 600 the stored height is held between 0 and half the frame less 4, which is
  // 296: 500 and the highest int both give 296, and -50 gives 0. Without a stored value it is a
  // fifth less 4, which is 116.
  const struct {
    bool present;
    int stored;
    int frame;
    int height;
  } heights[] = {{true, 500, 600, 296}, {true, 100, 600, 100}, {false, 0, 600, 116}, {true, -50, 600, 0},
                 {true, 0x7FFFFFFF, 600, 296}};
  for (const auto& height : heights)
    EXPECT_EQ(InitialDebugHeight(height.present, height.stored, height.frame), height.height) << height.stored;
}

}  // namespace
}  // namespace tolq::testing
