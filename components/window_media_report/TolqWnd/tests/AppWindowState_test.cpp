/*
 * Checks the state of window elements: properties reached by id through the inputs, the counter by
 * which modal windows disable others, halts and the end of a session, and saved states. The live
 * tests make an element, display it, send it messages and compare its outputs and the real
 * window's enabled state. The saved state tests go a round trip through a second element, or build
 * byte images by hand with StateImage to combine version, counts and record lengths freely.
 * Several loops make a new element for each case so that nothing carries over.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "AppWindow.h"
#include "testing/framework/SavedState.h"
#include "WindowFixture.h"

namespace tolq::wnd::testing {
namespace {

// The window fixture under a suite name of its own: these tests run in a process of their own,
// selected by suite name.
class WindowStateTest : public WindowTest {};

// ---------------------------------------------------------------------------------------
// Properties by id through the pins
// ---------------------------------------------------------------------------------------
TEST_F(WindowStateTest, PropertiesAreSetAndReadByIdThroughTheInputs) {
  Make(2);
  SetProperty(kIdRequestClose, "1");
  // Looks at the table by position: the id is found at index 21, the first of two entries that
  // carry it.
  EXPECT_EQ(element_->Properties().Entry(21).value, "1");
  const struct {
    const char* text;
    // A number other than 0 and the word TRUE in either case count as true; "yes" is neither and
    // reads as false. The answer is a word, whatever text was set.
    const char* answer;
  } booleans[] = {{"TRUE", "TRUE"}, {"true", "TRUE"}, {"5", "TRUE"},   {"-1", "TRUE"},
                  {"0", "FALSE"},   {"FALSE", "FALSE"}, {"yes", "FALSE"}};
  for (const auto& c : booleans) {
    SCOPED_TRACE(c.text);
    SetProperty(kIdVisible, c.text);
    InputInt(kInputGetProperty, kIdVisible);
    // Stops here if nothing was sent, because the next line follows the pointer.
    ASSERT_NE(Last(kOutputProperty), nullptr);
    EXPECT_EQ(Last(kOutputProperty)->text, c.answer);
  }
  InputInt(kInputGetProperty, kIdCaption);
  EXPECT_EQ(Last(kOutputProperty)->text, "Anwendungs-Fenster");
  // "Anwendungs-Fenster" has 18 characters, so the answer does not count a terminating zero.
  EXPECT_EQ(Last(kOutputProperty)->text.size(), 18u);
  const int answers = Count(kOutputProperty);
  InputInt(kInputGetProperty, 999);
  SetProperty(999, "1");
  EXPECT_EQ(Count(kOutputProperty), answers) << "an unknown id sends nothing";
}

// The inputs store a truth value and not the number received: 7 and -3 both end up as "1".
TEST_F(WindowStateTest, VisibleAndEnabledInputsStoreTheirProperty) {
  Make(2);
  const struct {
    int input;
    int id;
    int value;
    const char* stored;
  } cases[] = {{kInputVisible, kIdVisible, 0, "0"},
               {kInputVisible, kIdVisible, 7, "1"},
               {kInputEnabled, kIdEnabled, 0, "0"},
               {kInputEnabled, kIdEnabled, -3, "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    InputInt(c.input, c.value);
    EXPECT_EQ(*element_->Properties().GetText(c.id), c.stored);
  }
}

// ---------------------------------------------------------------------------------------
// Modal disabling and the end of the session
// ---------------------------------------------------------------------------------------
TEST_F(WindowStateTest, DisableCountFollowsItsOwnInstanceOnly) {
  Make(2);
  Gui(GUIMSG_DISPLAYON);
  const HWND window = element_->Window();
  ASSERT_TRUE(window);
  // One call and its result: flag 1 raises the counter and flag 0 lowers it, if the instance is
  // the element's own. The answer is 1 when the window may be enabled.
  struct Step {
    int flag;
    int instance;
    int counter;
    int answer;
  };
  // The counter goes 1, 2, 1, 0. A further decrease stays at 0 instead of going negative, and the
  // raise from another instance leaves it at 0 with answer 1.
  const Step steps[] = {{1, kInstanceId, 1, 0}, {1, kInstanceId, 2, 0}, {0, kInstanceId, 1, 0},
                        {0, kInstanceId, 0, 1}, {0, kInstanceId, 0, 1}, {1, kInstanceId + 1, 0, 1}};
  // Sets a known starting point, since the answer for another instance follows the window's
  // present state.
  EnableWindow(window, TRUE);
  for (const Step& step : steps) {
    SCOPED_TRACE(::testing::Message() << step.flag << " " << step.instance << " -> " << step.counter);
    EXPECT_EQ(element_->AdjustDisableCount(step.flag, step.instance), step.answer);
    EXPECT_EQ(element_->DisableCount(), step.counter);
  }
  EnableWindow(window, FALSE);
  EXPECT_EQ(element_->AdjustDisableCount(1, kInstanceId + 1), 0) << "another instance keeps the window's state";
  // With the counter at 0 the property still decides, so the answer remains 0.
  SetProperty(kIdEnabled, "0");
  EXPECT_EQ(element_->AdjustDisableCount(0, kInstanceId), 0) << "a disabled window stays disabled";
}

// Two modal windows of one diagram over its main window, beside a window of another
// diagram: each modal window that opens disables every other window of its diagram, and
// closing it gives back one step.
TEST_F(WindowStateTest, ModalWindowsDisableTheOtherWindowsOfTheirDiagramOnly) {
  Make(2);
  Gui(GUIMSG_DISPLAYON);
  RunMode(kRunMode);
  Pump();
  CWindow& main = *element_;
  // Instance + 1 puts this window into another diagram; the two modal ones below share the
  // instance of the main window.
  std::unique_ptr<CWindow> other = MakeAnother(2, 2, kInstanceId + 1);
  std::unique_ptr<CWindow> first = MakeAnother(2, 2, kInstanceId);
  std::unique_ptr<CWindow> second = MakeAnother(2, 2, kInstanceId);
  // Style 3 makes these two modal and has to be set before they are displayed.
  for (CWindow* modal : {first.get(), second.get()})
    SetPropertyOf(*modal, kIdStyle, "3");
  short sublevel = 1;
  // RunMode above reached the main window only, so the further elements are told the mode one by
  // one.
  for (CWindow* nested : {other.get(), first.get(), second.get()})
    StandardTo(*nested, STDMSG_DISPLAYMODE, kRunMode, diagramView_->hwnd());
  struct Expected {
    int main, first, second, other;
  };
  // Pumps waiting messages first, then compares each open window's counter and checks that it is
  // enabled exactly when the counter is 0. Closed windows are skipped, so their expected numbers
  // have no effect.
  const auto expect = [&](const char* step, Expected counters) {
    SCOPED_TRACE(step);
    Pump();
    const struct {
      CWindow* element;
      int counter;
    } windows[] = {{&main, counters.main}, {first.get(), counters.first}, {second.get(), counters.second},
                   {other.get(), counters.other}};
    for (const auto& w : windows) {
      if (!w.element->Window())
        continue;
      EXPECT_EQ(w.element->DisableCount(), w.counter);
      EXPECT_EQ(IsWindowEnabled(w.element->Window()) != 0, w.counter == 0);
    }
  };
  GuiTo(*other, GUIMSG_DISPLAYON, &sublevel);
  ASSERT_TRUE(other->Window());
  GuiTo(*first, GUIMSG_DISPLAYON, &sublevel);
  ASSERT_TRUE(first->Window());
  expect("first open", {1, 0, 0, 0});
  GuiTo(*second, GUIMSG_DISPLAYON, &sublevel);
  ASSERT_TRUE(second->Window());
  // The main window lies under both modal windows and counts 2, the first under one and counts 1;
  // the window of the other diagram stays at 0.
  expect("second open", {2, 1, 0, 0});
  SetForegroundWindow(second->Window());
  int close = kCommandClose;
  InputTo(*second, kInputOpen, &close);
  expect("second closed", {1, 0, 0, 0});
  SetForegroundWindow(first->Window());
  InputTo(*first, kInputOpen, &close);
  expect("first closed", {0, 0, 0, 0});
  second.reset();
  first.reset();
  other.reset();
}

// A halt at a watch point (standard message 23) disables a running top-level window; the
// end of the halt (24) enables it again only when it was enabled and the diagram still runs.
TEST_F(WindowStateTest, AHaltDisablesTheWindowAndItsEndGivesBackTheFormerState) {
  // The third case leaves the run mode during the halt: the window was enabled before, but must
  // stay disabled after the end of the halt.
  const struct {
    const char* name;
    bool enabledBefore;
    int modeAtEnd;
    bool enabledAfter;
  } cases[] = {
      {"enabled, still running", true, kRunMode, true},
      {"disabled before", false, kRunMode, false},
      {"back in the editing view", true, kEditMode, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Make(2);
    Gui(GUIMSG_DISPLAYON);
    RunMode(kRunMode);
    Pump();
    const HWND window = element_->Window();
    ASSERT_TRUE(window);
    // Sets the window's state directly and not through the property, as this is the state the halt
    // has to remember.
    EnableWindow(window, c.enabledBefore);
    Standard(STDMSG_BLOCK);
    EXPECT_FALSE(IsWindowEnabled(window));
    if (c.modeAtEnd != kRunMode)
      RunMode(c.modeAtEnd);
    Standard(STDMSG_UNBLOCK);
    EXPECT_EQ(IsWindowEnabled(window) != 0, c.enabledAfter);
    // A second end without a halt changes nothing.
    EnableWindow(window, FALSE);
    Standard(STDMSG_UNBLOCK);
    EXPECT_FALSE(IsWindowEnabled(window));
    element_.reset();
  }
}

// Windows asks with WM_QUERYENDSESSION, and 0 refuses the end of the session. With RequestClose
// "1" the element only sends a close request and stays open, so it must refuse; with "0" it closes
// at once and agrees.
TEST_F(WindowStateTest, EndOfSessionIsAllowedOnlyWhenTheWindowClosedAtOnce) {
  const struct {
    const char* requestClose;
    int answer;
    int closeRequests;
    int closed;
  } cases[] = {{"0", 1, 0, 1}, {"1", 0, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.requestClose);
    Make(2);
    SetProperty(kIdRequestClose, c.requestClose);
    Gui(GUIMSG_DISPLAYON);
    // Drops the outputs from opening the window, so the counts below belong to the session
    // message.
    outputs_.clear();
    EXPECT_EQ(SendMessageA(element_->Window(), WM_QUERYENDSESSION, 0, 0), c.answer);
    EXPECT_EQ(Count(kOutputCloseRequested), c.closeRequests);
    EXPECT_EQ(Count(kOutputClosed), c.closed);
    element_.reset();
  }
}

// ---------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------
using ::tolq::testing::SavedState;

// Saves a type 2 element and loads the bytes into a fresh one, then compares entry by entry.
TEST_F(WindowStateTest, SavedStateKeepsEveryEntryOfALaterType) {
  Make(2);
  SetProperty(kIdRequestClose, "0");
  SetProperty(kIdCaption, "Hauptfenster");
  SetProperty(kIdStyle, "3");
  SetProperty(kIdCloseOnEsc, "1");
  element_->Colors().SetEntryColor(kColorEntryBackground, RGB(10, 20, 30));
  // Copies the table's colour into the BackColor property, which is compared below: RGB(10, 20,
  // 30) is 10 + 20 * 256 + 30 * 65536 = 1971210.
  element_->TakeBackColorFromTable();
  const std::vector<BYTE> state = SavedState(*element_);
  CWindow2 loaded;
  ASSERT_EQ(loaded.LoadState(state.data(), static_cast<int>(state.size())), 0);
  ASSERT_EQ(loaded.Properties().Count(), kExtendedCount);
  for (int i = 0; i < kExtendedCount; ++i) {
    SCOPED_TRACE(i);
    const PropertyEntry& a = element_->Properties().Entry(i);
    const PropertyEntry& b = loaded.Properties().Entry(i);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.valueType, b.valueType);
    if (a.valueType != kTypeFont) {
      EXPECT_EQ(a.value, b.value);
    }
  }
  // Setting RequestClose to "0" changed entry 21 only; its duplicate at 23 kept "1". Both come
  // back with their own values, which shows that entries are restored by position and not by id.
  EXPECT_EQ(loaded.Properties().Entry(23).value, "1");
  EXPECT_EQ(loaded.Properties().GetInt(kIdBackColor), int(RGB(10, 20, 30)));
  EXPECT_EQ(loaded.GetLevel(), 1);
}

// A hand-made state of a window: class version records, the window's records and the
// framework's sections taken from a real saved state.
class StateImage {
 public:
  // A state begins with a marker word of -1, which cannot be mistaken for a record's length.
  StateImage() { Word(-1); }
  // Writes a length word and then the bytes. The length is written as given, so a text can be
  // stored with or without its terminating zero.
  void Record(const void* data, int length) {
    Word(length);
    const auto* bytes = static_cast<const BYTE*>(data);
    bytes_.insert(bytes_.end(), bytes, bytes + length);
  }
  // The record has a fixed 16 bytes: "Version 01.0003" has 15 characters and one zero follows. A
  // longer text does not fit.
  void Version(const char* text) {
    char version[16] = {};
    std::memcpy(version, text, std::strlen(text));
    Record(version, sizeof version);
  }
  // A number is a record too and takes 8 bytes: the length 4 and the value.
  void Int(int value) { Record(&value, sizeof value); }
  // The sections of a saved state: everything from its first section marker on.
  void FrameworkSectionsOf(const std::vector<BYTE>& saved) {
    // Steps over the marker at the very beginning, so the search stops at the next -1, where the
    // sections start.
    size_t at = 4;
    while (at + 4 <= saved.size()) {
      int length = 0;
      std::memcpy(&length, &saved[at], 4);
      if (length == -1)
        break;
      // Moves on to the next length word; a version record of 16 bytes takes 20. The input has to
      // be a complete saved state, as each step relies on the stored length.
      at += 4 + length;
    }
    bytes_.insert(bytes_.end(), saved.begin() + at, saved.end());
  }
  const std::vector<BYTE>& bytes() const { return bytes_; }

 private:
  void Word(int value) {
    const auto* b = reinterpret_cast<const BYTE*>(&value);
    bytes_.insert(bytes_.end(), b, b + 4);
  }
  std::vector<BYTE> bytes_;
};

// Packs a colour table with one entry of RGB(1, 2, 3), a value the loaded BackColor can be
// recognised by. A negative length keeps the whole record; 120 cuts it to 120 bytes.
std::vector<BYTE> ColourImage(int length) {
  CColorTable table;
  const char* names[] = {"Hintergrundfarbe"};
  table.InitEntries(1, names);
  table.SetEntryColor(0, RGB(1, 2, 3));
  // The first Pack has no buffer and returns the size needed; the second fills the buffer.
  std::vector<BYTE> image(table.Pack(0, nullptr));
  table.Pack(0, image.data());
  image.resize(length < 0 ? image.size() : length);
  return image;
}

// Each case builds an image in the order the loader reads it: version records, entry count,
// entries record, a name and a value for each entry, colour record, framework sections. Loading
// has to return 0 even for damaged images; what differs is how much is taken over.
TEST_F(WindowStateTest, StoredStatesOfEveryVersionAndDamageLoadWithinBounds) {
  struct Case {
    const char* name;
    int type;
    const char* version;
    int countField;      // the stored entry count
    int describedEntries;// entries in the entries record
    bool terminated;     // names and values end with a zero
    int colourBytes;     // -1 a whole colour record
    int restored;        // entries whose name and value come from the state
    bool storedIds;      // entry 0 takes the stored id
    bool colourRead;     // BackColor comes from the stored colour table
  };
  // For a known version the restored number is the smallest of stored count, described entries and
  // table size, and 0 for a negative count: 1000 stored with 4 described gives 4, and 30 stored
  // into a table of 26 gives 26.
  const Case cases[] = {
      {"version 1 keeps the current ids", 1, "Version 01.0001", 23, 23, true, -1, 23, false, false},
      {"version 2 takes the stored ids", 1, "Version 01.0002", 23, 23, true, -1, 23, true, false},
      {"version 3 with its colour table", 1, "Version 01.0003", 23, 23, true, -1, 23, true, true},
      {"version 0 restores nothing", 1, "Version 01.0000", 23, 23, true, -1, 0, false, false},
      {"an unknown version restores nothing", 1, "Version 09.0009", 23, 23, true, -1, 0, false, false},
      {"30 stored entries into 26", 2, "Version 01.0003", 30, 30, true, -1, 26, true, true},
      {"fewer stored entries", 2, "Version 01.0003", 5, 5, true, -1, 5, true, true},
      {"a count beyond the entries record", 1, "Version 01.0003", 1000, 4, true, -1, 4, true, true},
      {"a negative count", 1, "Version 01.0003", -5, 23, true, -1, 0, false, false},
      {"texts without terminators", 1, "Version 01.0003", 23, 23, false, -1, 23, true, true},
      {"a short colour record", 1, "Version 01.0003", 23, 23, true, 120, 23, true, false},
  };
  // The framework's sections of a type-1 window at level 1.
  Make(1);
  const std::vector<BYTE> sections = SavedState(*element_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(c.type);
    // A copy, because LoadState changes the element's own table and entries that are not restored
    // must still equal these values.
    const PropertyTable defaults = element_->Properties();
    StateImage image;
    // Each type above 1 puts a version record of its own before that of the base: one for type 2,
    // none for type 1.
    for (int k = c.type; k >= 2; --k)
      image.Version("Version 01.0000");
    image.Version(c.version);
    image.Int(c.countField);
    std::vector<PropertyDescriptor> entries(c.describedEntries);
    for (int i = 0; i < c.describedEntries; ++i) {
      // With 30 described entries the index runs past the table of 26, so the surplus ones borrow
      // type and id from entry 0.
      const PropertyEntry& current = defaults.Entry(i < defaults.Count() ? i : 0);
      // Entry 0 gets the id 77 in place of the caption's, which shows whether stored ids were
      // taken over. The name and value pointers stay null; the texts follow as records.
      entries[i] = {2, nullptr, current.valueType, 2, nullptr, 1, i == 0 ? 77 : current.id, 0};
    }
    image.Record(entries.data(), static_cast<int>(entries.size() * sizeof(PropertyDescriptor)));
    for (int i = 0; i < c.describedEntries; ++i) {
      const std::string name = "N" + std::to_string(i), value = "V" + std::to_string(i);
      // The extra byte is the zero behind the text: "N0" is stored with 3 bytes, or with 2 when
      // the case has no terminators.
      image.Record(name.c_str(), static_cast<int>(name.size()) + (c.terminated ? 1 : 0));
      image.Record(value.c_str(), static_cast<int>(value.size()) + (c.terminated ? 1 : 0));
    }
    const std::vector<BYTE> colours = ColourImage(c.colourBytes);
    image.Record(colours.data(), static_cast<int>(colours.size()));
    image.FrameworkSectionsOf(sections);
    auto loaded = element_.get();
    ASSERT_EQ(loaded->LoadState(image.bytes().data(), static_cast<int>(image.bytes().size())), 0);
    const PropertyTable& table = loaded->Properties();
    ASSERT_EQ(table.Count(), defaults.Count());
    for (int i = 0; i < table.Count(); ++i) {
      SCOPED_TRACE(i);
      const bool restored = i < c.restored;
      EXPECT_EQ(table.Entry(i).name, restored ? "N" + std::to_string(i) : defaults.Entry(i).name);
      // BackColor is left out because the colour table may replace its text; it is checked by its
      // number below.
      if (table.Entry(i).valueType != kTypeFont && table.Entry(i).id != kIdBackColor) {
        EXPECT_EQ(table.Entry(i).value, restored ? "V" + std::to_string(i) : defaults.Entry(i).value);
      }
    }
    EXPECT_EQ(table.Entry(0).id, c.storedIds ? 77 : kIdCaption);
    if (c.colourRead) {
      EXPECT_EQ(table.GetInt(kIdBackColor), int(RGB(1, 2, 3)));
    } else {
      EXPECT_NE(table.GetInt(kIdBackColor), int(RGB(1, 2, 3)));
    }
    EXPECT_EQ(loaded->GetLevel(), 1) << "the framework's sections are still found";
  }
}

}  // namespace
}  // namespace tolq::wnd::testing
