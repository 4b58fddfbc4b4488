/*
 * Exercises the UI components from three sides: property inputs and the outputs they cause, the
 * Win32 controls behind them, and the byte blocks they save and load. TableComponent stands in for
 * a component without a window and logs what it is told to apply, while the fixture-based tests
 * place button and static objects, send them inputs or window messages, and read the collected
 * outputs. Blocks come from SavedState or are built record by record with BlockWriter and given a
 * valid surrounding by Framed. The hot key table and the run-time mode live outside the
 * components, so tests that change them also check or restore them. Many case tables run against
 * one object, which makes the order of their rows significant.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "Buttons.h"
#include "base/BmpImage.h"
#include "Catalogue.h"
#include "framework/LibraryState.h"
#include "Checks.h"
#include "Statics.h"
#include "Textbox.h"
#include "framework/StateBuffer.h"
#include "PictureFiles.h"
#include "UiFixture.h"

namespace {
using tolq::ui::testing::SavedState;
using tolq::ui::testing::SmallBitmapFile;
using tolq::ui::testing::SentOutput;
using tolq::ui::testing::UiFixture;
using namespace tolq::ui;

// ---------------------------------------------------------------------------------------
// A component with a small table of its own, recording what it applies.
// ---------------------------------------------------------------------------------------
struct Applied {
  int id;
  VARTYPE type;
  int value;  // boolean, integer or unsigned value
  std::string text;
};

// Replaces the effect of a property with a log entry. A test can thus tell a value that was stored
// from one that was also applied, without any control existing.
class TableComponent : public CUIComponent {
 public:
  // SetProperties gets a pointer into table_, not into the parameter, which the move has already
  // emptied. Keep the table in the member for as long as the component lives.
  explicit TableComponent(std::vector<PropertyDefault> table = DefaultTable()) : table_(std::move(table)) {
    SetProperties(table_.data(), static_cast<int>(table_.size()));
  }
  // One entry for each kind the tests need: a Boolean, a text, a fixed integer with id 500 that
  // cannot be set, and a font whose text "NULL" means none was chosen.
  static std::vector<PropertyDefault> DefaultTable() {
    return {{"Enabled", kTypeBool, "1", kSettable, kPropEnabled},
            {"Caption", kTypeText, "Default", kSettable, kPropCaption},
            {"Width", kTypeInteger, "5", kFixed, 500},
            {"Font", kTypeFont, "NULL", kSettable, kPropFont}};
  }
  // Entries 1..count with ids 1000 + i and texts "v<i>".
  static std::vector<PropertyDefault> NumberedTable(int count) {
    // The table holds bare c_str() pointers, so the strings must outlive this call. Sizing both
    // vectors to 100 before the loop keeps the strings from moving while pointers are taken, and
    // later calls assign the same texts again. The count must not exceed 100.
    static std::vector<std::string> names, values;
    names.resize(100);
    values.resize(100);
    std::vector<PropertyDefault> table;
    for (int i = 0; i < count; ++i) {
      names[i] = "P" + std::to_string(i);
      values[i] = "d" + std::to_string(i);
      // The index starts at 0: a count of 3 gives ids 1000, 1001 and 1002 with the default texts
      // "d0", "d1" and "d2".
      table.push_back({names[i].c_str(), kTypeText, values[i].c_str(), kSettable, 1000 + i});
    }
    return table;
  }
  // Flattens the variant so that tests can compare plain values. The Boolean is copied unchanged,
  // which lets a test see 1 rather than VARIANT_TRUE, which is -1. A type not handled here still
  // leaves an entry, with value 0 and an empty text.
  void ApplyProperty(int id, const VARIANT& value) override {
    Applied applied{id, value.vt, 0, {}};
    if (value.vt == VT_BOOL)
      applied.value = value.boolVal;
    else if (value.vt == VT_I4)
      applied.value = value.lVal;
    else if (value.vt == VT_UI4)
      applied.value = static_cast<int>(value.ulVal);
    else if (value.vt == VT_BSTR) {
      char text[256] = {};
      // The length -1 makes the conversion include the terminating null, so the buffer can be read
      // as a C string afterwards.
      WideCharToMultiByte(CP_ACP, 0, value.bstrVal, -1, text, sizeof text, nullptr, nullptr);
      applied.text = text;
    }
    applied_.push_back(applied);
  }
  using CUIComponent::MutableFontDescription;
  // One entry per ApplyProperty call, in call order. Tests clear it before a step when they want
  // to count that step alone.
  std::vector<Applied> applied_;

 protected:
  // The property page hooks are empty, so this component adds no page of its own.
  void AddPropertyPages(PROPSHEETPAGE**, int*) override {}
  void InitPropertyPage(HWND) override {}
  int OnPropertyPageMessage(HWND, UINT, WPARAM, LPARAM) override { return 0; }
  int ApplyPropertyPage(HWND) override { return 1; }

 private:
  // Backing storage of the pointer handed to SetProperties in the constructor.
  std::vector<PropertyDefault> table_;
};

// Drives a TableComponent directly, without placing it in a window. Messages go straight into
// MessageToElObj with the fixture's context and element id.
class Properties : public UiFixture {
 protected:
  TableComponent component_;
  // The type behind data depends on the input number: a PropertyInput for setting a property, an
  // int holding the id for asking one, and an int holding the value for the enabled input.
  void Deliver(int input, void* data) { component_.MessageToElObj(context_, kElementId, input, data); }
};

// Two results are checked for each text: the Boolean that is applied and the text that is kept.
// "7" is applied as 1 but still reads back as "7"; the empty text counts as 0.
TEST_F(Properties, BooleanTextsApplyOneOrZeroAndKeepTheirText) {
  struct Case {
    const char* text;
    int applied;
  };
  const Case cases[] = {{"TRUE", 1}, {"true", 1}, {"1", 1}, {"7", 1}, {"0", 0}, {"FALSE", 0}, {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Without this the size check below would also count the applications of earlier rows.
    component_.applied_.clear();
    component_.SetPropertyById(kPropEnabled, static_cast<int>(std::strlen(c.text)), c.text);
    ASSERT_EQ(component_.applied_.size(), 1u);
    EXPECT_EQ(component_.applied_[0].type, VT_BOOL);
    EXPECT_EQ(component_.applied_[0].value, c.applied);
    EXPECT_STREQ(component_.GetPropertyText(kPropEnabled), c.text);
  }
}

// An answer is built from the value, not copied from the stored text: a Boolean stored as "7" or
// "true" is answered as "TRUE". The fixed property 500 can be asked although it cannot be set, and
// the unknown id 4711 sends nothing at all.
TEST_F(Properties, AskedPropertiesAnswerOnOutputTwo) {
  struct Case {
    int id;
    const char* stored;  // null: keep the default
    std::vector<std::string> answers;
  };
  const Case cases[] = {
      {kPropEnabled, "7", {"TRUE"}},  {kPropEnabled, "true", {"TRUE"}}, {kPropEnabled, "0", {"FALSE"}},
      {kPropCaption, "Los", {"Los"}}, {500, nullptr, {"5"}},           {4711, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    if (c.stored) {
      PropertyInput set{c.id, static_cast<int>(std::strlen(c.stored)), c.stored};
      Deliver(kInputSetProperty, &set);
    }
    // Drops whatever the setting sent, so that the answers collected below come from the question
    // alone.
    outputs_.clear();
    int id = c.id;
    Deliver(kInputGetProperty, &id);
    std::vector<std::string> answers;
    for (const auto& sent : OutputsOf(kOutputProperty))
      answers.push_back(sent.text);
    EXPECT_EQ(answers, c.answers);
  }
}

TEST_F(Properties, TextInputsNeverReadPastTheirText) {
  // The sender's length is clamped to the text; a negative length or a null text is ignored.
  const char shortText[] = "Hi";
  struct Case {
    int length;
    const char* text;
    const char* stored;
  };
  // The rows build on each other. Length 10 is cut to the two characters of "Hi", length 1 then
  // stores "H", and the last two rows must leave that "H" in place.
  const Case cases[] = {{10, shortText, "Hi"}, {1, shortText, "H"}, {-1, shortText, "H"}, {5, nullptr, "H"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    PropertyInput set{kPropCaption, c.length, c.text};
    Deliver(kInputSetProperty, &set);
    EXPECT_STREQ(component_.GetPropertyText(kPropCaption), c.stored);
  }
}

// Id 500 is in the table but fixed, id 4711 is not in it. Neither call may change a text or reach
// ApplyProperty, so the log stays empty.
TEST_F(Properties, FixedAndUnknownIdsAreIgnored) {
  component_.SetPropertyById(500, 2, "99");
  component_.SetPropertyById(4711, 1, "1");
  EXPECT_STREQ(component_.GetPropertyText(500), "5");
  EXPECT_TRUE(component_.applied_.empty());
}

// The input carries a number, not a text. Ten is stored as "10" and applied as the Boolean 1, the
// same split between stored and applied value as for texts.
TEST_F(Properties, EnabledAndVisibleInputsStoreTheirNumber) {
  int ten = 10;
  Deliver(kInputEnabled, &ten);
  EXPECT_STREQ(component_.GetPropertyText(kPropEnabled), "10");
  ASSERT_EQ(component_.applied_.size(), 1u);
  EXPECT_EQ(component_.applied_[0].value, 1);
}

// A system colour is kept with its top byte set to FF as a mark. If the button face were 00F0F0F0,
// the property would hold FFF0F0F0, which is negative as a 32-bit integer; ColorOfValue takes the
// mark off again.
TEST_F(Properties, SystemColourDefaultIsTheCurrentColourMarked) {
  std::vector<PropertyDefault> table = {{"BackColor", kTypeInteger, "-1", kSettable, kPropBackColor}};
  TableComponent colored(table);
  colored.SetSystemColorDefault(kPropBackColor, COLOR_BTNFACE);
  const auto expected = static_cast<std::int32_t>(GetSysColor(COLOR_BTNFACE) | 0xFF000000u);
  EXPECT_EQ(colored.GetIntProperty(kPropBackColor), expected);
  EXPECT_TRUE(IsSystemColorValue(expected));
  EXPECT_EQ(ColorOfValue(expected), GetSysColor(COLOR_BTNFACE));
}

// ---------------------------------------------------------------------------------------
// Stored property blocks
// ---------------------------------------------------------------------------------------

int Load(CElemObjectUnknown& element, const std::vector<BYTE>& bytes) {
  // Returns the result of LoadState unchanged: 0 is success, and the damaged block test below also
  // accepts E_FAIL for one of its cases.
  return element.LoadState(bytes.data(), static_cast<int>(bytes.size()));
}

// The block is written with 20 entries and read by tables of 21, 20 and 17. The longer reader must
// keep its own default for the entry the block lacks, and the shorter one must step over three
// stored records it has no entry for.
TEST(StoredProperties, BlocksOfAnotherTableSizeKeepDefaultsAndReadPastExtras) {
  TableComponent writer(TableComponent::NumberedTable(20));
  for (int i = 0; i < 20; ++i) {
    const std::string text = "s" + std::to_string(i);
    writer.SetPropertyById(1000 + i, static_cast<int>(text.size()), text.c_str());
  }
  const std::vector<BYTE> block = SavedState(writer);
  struct Case {
    int readerEntries;
  };
  for (const Case c : {Case{21}, Case{20}, Case{17}}) {
    SCOPED_TRACE(c.readerEntries);
    TableComponent reader(TableComponent::NumberedTable(c.readerEntries));
    ASSERT_EQ(Load(reader, block), 0);
    for (int i = 0; i < c.readerEntries; ++i) {
      // Entry 19 reads "s19" from the block, while entry 20 exists in the reader of 21 alone and
      // stays at its default "d20".
      const std::string expected = i < 20 ? "s" + std::to_string(i) : "d" + std::to_string(i);
      EXPECT_EQ(reader.GetPropertyText(1000 + i), expected) << i;
    }
    // The framework's window section behind the records is still found: saving again gives
    // the writer's bytes whenever the tables agree.
    if (c.readerEntries == 20) {
      EXPECT_EQ(SavedState(reader), block);
    }
  }
}

// In the writer's table the first entry is the Boolean, in the reader's it is the font. Matching
// by position would put "0" into the font entry. The stored id 500 has no entry in the reader and
// must be passed over.
TEST(StoredProperties, StoredEntriesAreMatchedByIdNotByPosition) {
  // A reader whose table lists the same ids in another order, one of them a font entry.
  TableComponent writer;
  writer.SetPropertyById(kPropCaption, 3, "Neu");
  writer.SetPropertyById(kPropEnabled, 1, "0");
  const std::vector<BYTE> block = SavedState(writer);
  TableComponent reader({{"Font", kTypeFont, "NULL", kSettable, kPropFont},
                         {"Caption", kTypeText, "Default", kSettable, kPropCaption},
                         {"Enabled", kTypeBool, "1", kSettable, kPropEnabled}});
  ASSERT_EQ(Load(reader, block), 0);
  EXPECT_STREQ(reader.GetPropertyText(kPropCaption), "Neu");
  EXPECT_STREQ(reader.GetPropertyText(kPropEnabled), "0");
  EXPECT_STREQ(reader.GetPropertyText(kPropFont), "NULL");
  // The table image in the block carries types too. The reader's own type must survive the load,
  // or its first entry would turn into the writer's Boolean.
  EXPECT_EQ(reader.Properties()[0].type, kTypeFont);
}

// The two components differ in the font alone, so the size difference is exactly one LOGFONTA.
// Loading a chosen font changes the property text from "NULL" to an empty text; without one the
// text stays "NULL".
TEST(StoredProperties, FontEntryIsSixtyBytesOnlyWithAChosenFont) {
  TableComponent plain;
  TableComponent withFont;
  withFont.MutableFontDescription().lfHeight = -13;
  std::strcpy(withFont.MutableFontDescription().lfFaceName, "Arial");
  const std::vector<BYTE> plainBlock = SavedState(plain), fontBlock = SavedState(withFont);
  EXPECT_EQ(fontBlock.size(), plainBlock.size() + sizeof(LOGFONTA));
  TableComponent reader;
  ASSERT_EQ(Load(reader, fontBlock), 0);
  EXPECT_STREQ(reader.GetPropertyText(kPropFont), "");
  EXPECT_EQ(reader.FontDescription().lfHeight, -13);
  EXPECT_STREQ(reader.FontDescription().lfFaceName, "Arial");
  TableComponent unchanged;
  ASSERT_EQ(Load(unchanged, plainBlock), 0);
  EXPECT_STREQ(unchanged.GetPropertyText(kPropFont), "NULL");
}

// A block built record by record.
class BlockWriter {
 public:
  // Writes a four-byte length and then the bytes, the framing shared by the record helpers below.
  // It returns the writer so that calls can be chained in block order.
  BlockWriter& Record(const void* data, int length) {
    const auto* bytes = static_cast<const BYTE*>(data);
    Word(length);
    bytes_.insert(bytes_.end(), bytes, bytes + length);
    return *this;
  }
  // By default the terminator is part of the record: "Los" gives a length of 4. With extra set to
  // 0 the length is 3 and the record ends at the last letter.
  BlockWriter& Text(const char* text, int extra = 1) { return Record(text, static_cast<int>(std::strlen(text)) + extra); }
  BlockWriter& Int(std::int32_t value) { return Record(&value, sizeof value); }
  // The record takes the whole text member of VersionText, so its length does not depend on how
  // long the version string is.
  BlockWriter& Version(const char* version) {
    const tolq::VersionText text(version);
    return Record(text.text, sizeof text.text);
  }
  // Builds the descriptors for the given type and id pairs and writes them as one record. The
  // number of entries is not part of it; callers write it first with Int, which lets a test make
  // the two disagree.
  BlockWriter& Table(std::vector<std::pair<int, int>> typeAndId) {
    std::vector<PropertyDescriptor> image;
    for (auto [type, id] : typeAndId)
      image.push_back({0, 0, type, 0, 0, 1, id, 0});
    return Record(image.data(), static_cast<int>(image.size() * sizeof(PropertyDescriptor)));
  }
  std::vector<BYTE> bytes() const { return bytes_; }

 private:
  void Word(std::int32_t value) {
    const auto* bytes = reinterpret_cast<const BYTE*>(&value);
    bytes_.insert(bytes_.end(), bytes, bytes + 4);
  }
  std::vector<BYTE> bytes_;
};

// The records between the state head and the framework's sections of a saved block.
std::vector<BYTE> Framed(const std::vector<BYTE>& records) {
  // A freshly saved component supplies the parts that must be right. Its first four bytes and
  // everything from the window section on are kept, and the given records replace what lay between
  // them.
  TableComponent plain;
  const std::vector<BYTE> saved = SavedState(plain);
  const BYTE windowSection[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFD, 0xFF, 0xFF, 0xFF};
  std::size_t tail = 4;
  // The records in front of the section vary in length, so its start is searched byte by byte. The
  // bound keeps the eight-byte comparison inside the block.
  while (tail + 8 <= saved.size() && std::memcmp(&saved[tail], windowSection, 8) != 0)
    ++tail;
  std::vector<BYTE> block(saved.begin(), saved.begin() + 4);
  block.insert(block.end(), records.begin(), records.end());
  block.insert(block.end(), saved.begin() + static_cast<std::ptrdiff_t>(tail), saved.end());
  return block;
}

// The cases break the block at successive points of the load: the version, the count, the table
// image, the value records and the font. Whatever fails, the caption and font must look as if
// nothing had been loaded.
TEST(StoredProperties, DamagedBlocksKeepTheDefaults) {
  struct Case {
    const char* name;
    std::vector<BYTE> block;
    bool mayFail = false;  // the framework's sections are damaged too
  };
  // Several rows pair a table image of one entry with a count that does not fit it: -3, 3 or
  // 0x08000000, which is 134,217,728 entries. The count alone must therefore not decide how much
  // of the image is read.
  const Case cases[] = {
      {"unknown version", BlockWriter().Version("Version 09.0000").Int(1).bytes()},
      {"count record of 2 bytes", BlockWriter().Version(kComponentVersion).Record("\x01\x00", 2).bytes()},
      {"negative count", BlockWriter().Version(kComponentVersion).Int(-3).Table({{8, 90}}).bytes()},
      {"image shorter than the count",
       BlockWriter().Version(kComponentVersion).Int(3).Table({{8, 90}}).Text("Caption").Text("X").bytes()},
      {"huge count", BlockWriter().Version(kComponentVersion).Int(0x08000000).Table({{8, 90}}).bytes()},
      {"records end after the image", BlockWriter().Version(kComponentVersion).Int(1).Table({{8, 90}}).bytes()},
      {"font record of 12 bytes",
       BlockWriter().Version(kComponentVersion).Int(1).Table({{26, 10}}).Text("Font").Record("012345678901", 12).bytes()},
      {"truncated record", [] {
         // BlockWriter writes true lengths, so the lying record is appended by hand. It claims 400
         // bytes but has a single one before the framework's sections begin, which is why those
         // may be consumed and the load may fail.
         auto bytes = BlockWriter().Version(kComponentVersion).Int(1).Table({{8, 90}}).Text("Caption").bytes();
         const std::int32_t claimed = 400;
         const auto* word = reinterpret_cast<const BYTE*>(&claimed);
         bytes.insert(bytes.end(), word, word + 4);
         bytes.push_back('Z');
         return bytes;
       }(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableComponent reader;
    const int result = Load(reader, Framed(c.block));
    EXPECT_TRUE(result == 0 || (c.mayFail && result == E_FAIL)) << result;
    EXPECT_STREQ(reader.GetPropertyText(kPropCaption), "Default");
    EXPECT_STREQ(reader.GetPropertyText(kPropFont), "NULL");
    // A font record of 12 bytes is shorter than a LOGFONTA. A partial copy would show up here as a
    // height other than 0.
    EXPECT_EQ(reader.FontDescription().lfHeight, 0);
  }
}

// The record holds the three letters and nothing more. The reader has to end the text by the
// record's length, since searching for a null would run on into the bytes that follow.
TEST(StoredProperties, TextWithoutTerminatorIsTakenToItsRecordEnd) {
  TableComponent reader;
  const auto block =
      BlockWriter().Version(kComponentVersion).Int(1).Table({{8, kPropCaption}}).Text("Caption").Text("Los", 0).bytes();
  ASSERT_EQ(Load(reader, Framed(block)), 0);
  EXPECT_STREQ(reader.GetPropertyText(kPropCaption), "Los");
}

// ---------------------------------------------------------------------------------------
// Push buttons
// ---------------------------------------------------------------------------------------
class PushButtons : public UiFixture {};

// Placed with 2, the mode value the other tests use for a running diagram. BM_CLICK makes the
// control go through press and release within the call, and the button turns that into a single
// output 3 with the four-byte value 1.
TEST_F(PushButtons, ClickSendsOnePulse) {
  auto* button = Place<CCommandButton>(2);
  SendMessageA(button->GetObjectWindow(SHELL_VIEW), BM_CLICK, 0, 0);
  const auto clicks = OutputsOf(3);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].size, 4);
  EXPECT_EQ(clicks[0].value, 1);
}

// Every request for the context menu hands over a menu of its own, which the host destroys
// after showing it: the next request must not hand over the destroyed one again.
TEST_F(PushButtons, EachMenuRequestHandsOverAFreshMenuTheHostMayDestroy) {
  auto* button = Place<CCommandButton>(1);
  std::vector<HMENU> offered;
  // The size is tested before the message field is read, so smaller data on output 1 is not taken
  // for a GUIMESSAGE.
  engine_.OnRouteOutput([&](SCPU*, int, int output, void* data, int size) {
    const auto* msg = static_cast<const GUIMESSAGE*>(data);
    if (output == 1 && size == static_cast<int>(sizeof(GUIMESSAGE)) && msg->Message == GUIMSG_OBJECTMENU)
      offered.push_back(static_cast<HMENU>(msg->vpParam));
  });
  // The request names the segment that was picked. One number further is not this button's
  // segment, and a request for it must offer no menu.
  unsigned short own = static_cast<unsigned short>(button->GetPickSegmentId(0));
  unsigned short other = static_cast<unsigned short>(own + 1);
  Gui(button, GUIMSG_INIT, 0, &other);
  EXPECT_TRUE(offered.empty());
  for (int request = 0; request < 2; ++request) {
    SCOPED_TRACE(request);
    Gui(button, GUIMSG_INIT, 0, &own);
    ASSERT_EQ(offered.size(), static_cast<std::size_t>(request + 1));
    const HMENU menu = offered.back();
    ASSERT_TRUE(IsMenu(menu));
    // The command sits in the first submenu of the offered handle, not in the handle's own items.
    EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 0), 0), static_cast<UINT>(kPropertiesCommand));
    DestroyMenu(menu);  // as the host does once the menu is shown
  }
}

TEST_F(PushButtons, CaptionIsSetAndAskedThroughTheirInputs) {
  auto* button = Place<CCommandButton>(2);
  SetProperty(button, kPropCaption, "Los");
  EXPECT_EQ(Text(button->GetObjectWindow(SHELL_VIEW)), "Los");
  int id = kPropCaption;
  Input(button, kInputGetProperty, &id);
  const auto answers = OutputsOf(kOutputProperty);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].text, "Los");
  // This is the size of the data sent on the output, not of the text: "Los" with its terminator
  // would take 4 bytes.
  EXPECT_EQ(answers[0].size, 8);
}

// The rows run on one button and their styles accumulate, so each check looks at its own bits
// alone. The tab stop row works the other way round: "0" must clear a bit.
TEST_F(PushButtons, StylePropertiesReachTheControl) {
  struct Case {
    int id;
    const char* value;
    int index;
    DWORD bits;
    bool set;
  };
  const Case cases[] = {
      {kPropDefault, "1", GWL_STYLE, BS_DEFPUSHBUTTON, true},      {kPropMultiLine, "1", GWL_STYLE, BS_MULTILINE, true},
      {kPropClientEdge, "1", GWL_EXSTYLE, WS_EX_CLIENTEDGE, true}, {kPropTabStop, "0", GWL_STYLE, WS_TABSTOP, false},
      {kPropFlat, "1", GWL_STYLE, BS_FLAT, false},  // fixed: never reaches the control
  };
  auto* button = Place<CCommandButton>();
  HWND control = button->GetObjectWindow(SHELL_VIEW);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    SetProperty(button, c.id, c.value);
    EXPECT_EQ((static_cast<DWORD>(GetWindowLongA(control, c.index)) & c.bits) == c.bits, c.set);
  }
  SetProperty(button, kPropVisible, "0");
  EXPECT_FALSE(IsWindowVisible(control));
  SetProperty(button, kPropEnabled, "FALSE");
  EXPECT_FALSE(IsWindowEnabled(control));
}

// Without stretching, the smaller ratio scales both sides. For 200 by 100 in 84 by 24 the ratios
// are 0.42 and 0.24, giving 48 by 24. A small picture is enlarged as well: 10 by 10 has the ratios
// 8.4 and 2.4 and becomes 24 by 24. Stretching ignores the proportions and fills the area.
TEST(PushButtonPicture, FittedSizes) {
  struct Case {
    int width, height, clientWidth, clientHeight;
    bool stretch;
    SIZE expected;
  };
  const Case cases[] = {
      {200, 100, 84, 24, false, {48, 24}},
      {200, 100, 84, 24, true, {84, 24}},
      {10, 10, 84, 24, false, {24, 24}},
  };
  for (const Case& c : cases) {
    const SIZE size = CButton::FittedSize(c.width, c.height, c.clientWidth, c.clientHeight, c.stretch);
    EXPECT_EQ(size.cx, c.expected.cx);
    EXPECT_EQ(size.cy, c.expected.cy);
  }
}

// The values 1 to 12 stand for F1 to F12, 13 for Escape and 14 for Return. Larger values such as
// 65 are virtual key codes themselves, up to 255. Values outside the range, such as -1 and 256,
// give 0, meaning no key.
TEST(PushButtonHotKey, KeyValues) {
  struct Case {
    int value;
    int key;
  };
  const Case cases[] = {{0, 0},           {1, VK_F1},  {12, VK_F12}, {13, VK_ESCAPE}, {14, VK_RETURN},
                        {65, 'A'},        {-1, 0},     {255, 255},   {256, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(CCommandButton::HotKeyVirtualKey(c.value), c.key) << c.value;
}

// Searches by identity through the targets of each entry, since one key can have several targets.
bool TableHolds(const HotKeyTarget* target) {
  for (const HotKeyEntry& entry : HotKeyTable())
    for (const HotKeyTarget* held : entry.targets)
      if (held == target)
        return true;
  return false;
}

// The hot key property can be set while editing, but the button enters the table when the run
// starts. Disabling takes it out and the end of the run does so too.
TEST_F(PushButtons, HotKeyIsRegisteredOnlyWhileRunning) {
  auto* button = Place<CCommandButton>(1);
  SetProperty(button, kPropHotkey, "14");
  EXPECT_FALSE(TableHolds(button));
  SetRunMode(button, 2);
  EXPECT_EQ(button->RegisteredHotKey(), VK_RETURN);
  EXPECT_TRUE(TableHolds(button));
  SetProperty(button, kPropEnabled, "0");
  EXPECT_FALSE(TableHolds(button));
  SetProperty(button, kPropEnabled, "1");
  SetProperty(button, kPropHotkey, "5");  // changed while running: exactly the new key stays
  EXPECT_EQ(button->RegisteredHotKey(), VK_F5);
  // A single entry proves that Return was removed when the key changed to F5. Looking for the
  // button alone would not show a leftover entry.
  ASSERT_EQ(HotKeyTable().size(), 1u);
  EXPECT_EQ(HotKeyTable()[0].virtualKey, VK_F5);
  SetRunMode(button, 1);
  EXPECT_TRUE(HotKeyTable().empty());
}

// The key is changed from 14 to 3 first, so that both the replaced and the current entry would be
// noticed if they stayed. A leftover entry would point to a destroyed button.
TEST_F(PushButtons, DeletedButtonLeavesNoHotKey) {
  auto* button = Place<CCommandButton>(2);
  SetProperty(button, kPropHotkey, "14");
  SetProperty(button, kPropHotkey, "3");
  ASSERT_TRUE(TableHolds(button));
  // The fixture owns the placed components, so clearing the list destroys the button.
  components_.clear();
  EXPECT_TRUE(HotKeyTable().empty());
}

TEST_F(PushButtons, HotKeyClicksTheButton) {
  auto* button = Place<CCommandButton>(2);
  SetProperty(button, kPropHotkey, "2");
  outputs_.clear();
  // A key-down of F2 as the thread's keyboard hook sees it: swallowed, one click.
  EXPECT_EQ(HotKeyHookProc(HC_ACTION, VK_F2, 1), 1);
  EXPECT_EQ(OutputsOf(3).size(), 1u);
  // The two top bits of the parameter mark a key being released. The hook returns 1 for it as
  // well, so the application sees neither half of the key stroke, but the click count stays at 1.
  EXPECT_EQ(HotKeyHookProc(HC_ACTION, VK_F2, static_cast<LPARAM>(0xC0000001u)), 1);  // key-up
  EXPECT_EQ(OutputsOf(3).size(), 1u);
}

// The press is output 4, the release 5 and the click 3, and the click comes last. Both mouse
// messages use a point inside the control, because releasing outside it would give no click.
TEST_F(PushButtons, SecondButtonSendsPressAndRelease) {
  auto* button = Place<CCommandButton2>(2);
  HWND control = button->GetObjectWindow(SHELL_VIEW);
  SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  Pump();
  std::vector<int> order;
  // Outputs 1 and 2 carry GUI messages and property answers, which are no part of the sequence
  // under test.
  for (const auto& sent : outputs_)
    if (sent.output >= 3)
      order.push_back(sent.output);
  EXPECT_EQ(order, (std::vector<int>{4, 5, 3}));
  EXPECT_TRUE(OutputsOf(4)[0].deferred);
}

// The tool tip lives only while the diagram runs in the development environment; the owner's
// tool tip is taken when it has one.
TEST_F(PushButtons, ToolTipExistsOnlyWhileRunningInTheDevelopmentEnvironment) {
  auto* button = Place<CCommandButton>(1);
  HWND control = button->GetObjectWindow(SHELL_VIEW);
  SetProperty(button, kPropTooltip, "Tipp");
  EXPECT_EQ(button->ToolTipWindow(), nullptr) << "editing";

  SetRunMode(button, 2);
  const HWND running = button->ToolTipWindow();
  ASSERT_TRUE(IsWindow(running));
  SetRunMode(button, 1);
  EXPECT_FALSE(IsWindow(running)) << "the run ended";
  EXPECT_EQ(button->ToolTipWindow(), nullptr);

  // A tool tip the control already has is taken, not a second one made.
  HWND existing = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_CHILD | TTS_ALWAYSTIP, 0, 0, 0, 0, control,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(existing, nullptr);
  SetRunMode(button, 2);
  EXPECT_EQ(button->ToolTipWindow(), existing) << "a second tool tip was made";
  SetRunMode(button, 1);
  // Taking a tool tip includes ownership: the end of the run destroys this window although the
  // button did not create it.
  EXPECT_FALSE(IsWindow(existing));

  // In a run-time process the run makes none (the placing into a window does).
  WNDCLASSA runtimeClass{};
  runtimeClass.lpfnWndProc = DefWindowProcA;
  runtimeClass.hInstance = GetModuleHandleA(nullptr);
  runtimeClass.lpszClassName = "SorvaMdiChild-Runtime";
  RegisterClassA(&runtimeClass);
  tolq::UniqueWindow runView(CreateWindowExA(0, runtimeClass.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10,
                                             nullptr, nullptr, runtimeClass.hInstance, nullptr));
  // The mode is read from the windows that exist at the moment of this call, so it has to follow
  // the creation of the view.
  tolq::DetectRuntimeMode();
  ASSERT_TRUE(tolq::IsRuntimeMode());
  SetRunMode(button, 2);
  EXPECT_EQ(button->ToolTipWindow(), nullptr) << "running in a run-time process";
  SetRunMode(button, 1);
  // The window has to go before the mode is detected again; in the other order the run-time mode
  // would remain on for the tests that follow.
  runView.reset();
  tolq::DetectRuntimeMode();
}

// The picture goes to the control scaled, replaces the caption, and its bitmap is deleted when
// the picture is dropped and when the button goes.
TEST_F(PushButtons, PictureIsHandedToTheControlAndDeletedWithIt) {
  auto* button = Place<CCommandButton>(1);
  HWND control = button->GetObjectWindow(SHELL_VIEW);
  // SetPicture takes the bytes of a bitmap file and ApplyPicture brings them to the control, so
  // both calls are needed, in this order, for every change.
  button->SetPicture(SmallBitmapFile());
  button->ApplyPicture();
  const HBITMAP shown = button->ShownBitmap();
  ASSERT_NE(shown, nullptr);
  // The control must hold the very handle the button reports, not a copy, because the checks on
  // deletion below follow that handle.
  EXPECT_EQ(reinterpret_cast<HBITMAP>(SendMessageA(control, BM_GETIMAGE, IMAGE_BITMAP, 0)), shown);
  EXPECT_NE(GetWindowLongA(control, GWL_STYLE) & BS_BITMAP, 0);
  BITMAP size{};
  ASSERT_NE(GetObjectA(shown, sizeof size, &size), 0);
  RECT client{};
  GetClientRect(control, &client);
  // The picture gets the client area less 6 pixels in each direction. A client area of 90 by 30
  // would leave 84 by 24, and the 4 by 4 picture would become 24 by 24.
  const SIZE fitted = CButton::FittedSize(4, 4, client.right - 6, client.bottom - 6, false);
  EXPECT_EQ(size.bmWidth, fitted.cx);
  EXPECT_EQ(size.bmHeight, fitted.cy);

  // An empty picture drops the current one. The control has to lose both the image and the bitmap
  // style, otherwise it would show no caption.
  button->SetPicture({});
  button->ApplyPicture();
  EXPECT_EQ(SendMessageA(control, BM_GETIMAGE, IMAGE_BITMAP, 0), 0);
  EXPECT_EQ(GetWindowLongA(control, GWL_STYLE) & BS_BITMAP, 0);
  // GetObjectType gives 0 for a handle that no longer names a GDI object, which makes the deletion
  // visible from outside the button.
  EXPECT_EQ(GetObjectType(shown), 0u) << "the dropped picture's bitmap is deleted";

  button->SetPicture(SmallBitmapFile());
  button->ApplyPicture();
  const HBITMAP again = button->ShownBitmap();
  ASSERT_NE(again, nullptr);
  components_.clear();
  EXPECT_EQ(GetObjectType(again), 0u) << "the button's bitmap is deleted with it";
}

// A handler of the press output that disables the button refuses the press: the control never
// goes down and no click follows the release.
TEST_F(PushButtons, PressRefusedByAHandlerThatDisablesTheButton) {
  auto* button = Place<CCommandButton2>(2);
  HWND control = button->GetObjectWindow(SHELL_VIEW);
  // Runs when a deferred output is delivered and disables the button as a user's handler might. It
  // refers to the local button, so it is taken off again before the test ends.
  onDeferred_ = [&](const SentOutput& sent) {
    if (sent.output == CCommandButton2::kOutputPressed)
      SetProperty(button, kPropEnabled, "0");
  };
  SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  // The state is asked for before the release, because a release would end the pushed state in any
  // case and hide a press that got through.
  EXPECT_EQ(SendMessageA(control, BM_GETSTATE, 0, 0) & BST_PUSHED, 0) << "the control took the press";
  SendMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  Pump();
  onDeferred_ = nullptr;
  std::vector<int> order;
  for (const auto& sent : outputs_)
    if (sent.output >= 3)
      order.push_back(sent.output);
  // The release is still reported after a refused press, but output 3 is missing.
  EXPECT_EQ(order, (std::vector<int>{CCommandButton2::kOutputPressed, CCommandButton2::kOutputReleased}));
  EXPECT_FALSE(IsWindowEnabled(control));
}

// ---------------------------------------------------------------------------------------
// Static texts and frames
// ---------------------------------------------------------------------------------------
class StaticTexts : public UiFixture {};

TEST_F(StaticTexts, CaptionInputTakesAtMostItsLength) {
  auto* label = Place<CStaticText>();
  HWND control = label->GetObjectWindow(SHELL_VIEW);
  struct Case {
    const char* text;
    int length;
    const char* shown;
  };
  // The rows depend on each other. Length 3 cuts "Hello" to "Hel", the null text and the negative
  // length leave that text standing, and length 10 is limited to the two letters of "Hi".
  const Case cases[] = {{"Hello", 3, "Hel"}, {nullptr, 5, "Hel"}, {"x", -1, "Hel"}, {"Hi", 10, "Hi"}, {"Neu", 3, "Neu"}};
  for (const Case& c : cases) {
    StringDatum datum{c.length, c.text};
    Input(label, kFirstOwnInput, &datum);
    EXPECT_EQ(Text(control), c.shown);
  }
}

// The low bits of a static control's style form one number, not separate flags. Right alignment is
// 2 and no word wrap is 12; combined with OR they give 14, which is SS_BITMAP. Right alignment
// therefore wins when both are set.
TEST_F(StaticTexts, StaticTypeIsOneValue) {
  struct Case {
    const char* noPrefix;
    const char* right;
    const char* noWrap;
    DWORD type;
    bool prefixBit;
  };
  const Case cases[] = {
      {"0", "0", "0", SS_LEFT, false},  {"1", "0", "0", SS_LEFT, true},
      {"0", "1", "0", SS_RIGHT, false}, {"0", "0", "1", SS_LEFTNOWORDWRAP, false},
      {"0", "1", "1", SS_RIGHT, false},  // never SS_BITMAP, which would hide the text
  };
  auto* label = Place<CStaticText>();
  HWND control = label->GetObjectWindow(SHELL_VIEW);
  // Each row sets all three properties, so nothing carries over from the row before.
  for (const Case& c : cases) {
    SetProperty(label, kPropNoPrefix, c.noPrefix);
    SetProperty(label, kPropRightAligned, c.right);
    SetProperty(label, kPropNoWrap, c.noWrap);
    const auto style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
    EXPECT_EQ(style & SS_TYPEMASK, c.type);
    EXPECT_EQ((style & SS_NOPREFIX) != 0, c.prefixBit);
  }
}

TEST_F(StaticTexts, FrameInputs) {
  auto* frame = Place<CStaticFrame>();
  HWND control = frame->GetObjectWindow(SHELL_VIEW);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)) & SS_TYPEMASK, 0x0Au);
  int hide = 0;
  Input(frame, kInputVisible, &hide);  // the frame's visible input does nothing
  EXPECT_TRUE(IsWindowVisible(control));
  SetProperty(frame, kPropCaption, "X");  // fixed
  EXPECT_EQ(Text(control), "");
  // Turning transparency off changes two places: the type number falls from 0x0A to 0 and the
  // extended style loses its transparent bit.
  SetProperty(frame, kPropTransparent, "0");
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)) & SS_TYPEMASK, 0u);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(control, GWL_EXSTYLE)) & WS_EX_TRANSPARENT, 0u);
  // Hiding works through the property, although the visible input above has no effect on a frame.
  SetProperty(frame, kPropVisible, "0");
  EXPECT_FALSE(IsWindowVisible(control));
}

TEST(StaticFrameBlock, OlderVersionWithoutTableFallsBackToDefaults) {
  // The frame takes the record after any version as its table: a block of another version
  // without a table loses the component's version record, and every property its value.
  CStaticFrame writer;
  // The default is "1", so storing "0" makes it clear later whether the stored value or the
  // default was used.
  writer.SetPropertyById(kPropClientEdge, 1, "0");
  std::vector<BYTE> block = SavedState(writer);
  // Replace version and colour table by a single "Version 01.0000" record.
  std::vector<BYTE> crafted = BlockWriter().Version("Version 01.0000").bytes();
  int offset = 0;
  // Skip the head: find the first record "Version 01.0001" in the saved block.
  const char frameVersion[] = "Version 01.0001";
  // The search starts at 4 to leave room for the length word in front of the text. The offset then
  // points to that length, not to the version itself. Sixteen bytes are the 15 characters and the
  // terminator.
  for (std::size_t i = 4; i + 16 <= block.size(); ++i)
    if (std::memcmp(&block[i], frameVersion, sizeof frameVersion) == 0) {
      offset = static_cast<int>(i) - 4;
      break;
    }
  ASSERT_GT(offset, 0);
  std::int32_t versionLength = 0, tableLength = 0;
  std::memcpy(&versionLength, &block[offset], 4);
  // The second length follows the version bytes. With a version record of 16 bytes it would lie at
  // offset + 20, and the part kept below would begin at offset + 24 plus the length of the table.
  std::memcpy(&tableLength, &block[offset + 4 + versionLength], 4);
  std::vector<BYTE> rebuilt(block.begin(), block.begin() + offset);
  rebuilt.insert(rebuilt.end(), crafted.begin(), crafted.end());
  rebuilt.insert(rebuilt.end(), block.begin() + offset + 8 + versionLength + tableLength, block.end());
  CStaticFrame reader;
  ASSERT_EQ(Load(reader, rebuilt), 0);
  EXPECT_STREQ(reader.GetPropertyText(kPropClientEdge), "1");
  // The unaltered block serves as the counterpart: it gives back "0", so the loss above comes from
  // the exchanged records.
  CStaticFrame sameVersion;
  ASSERT_EQ(Load(sameVersion, block), 0);
  EXPECT_STREQ(sameVersion.GetPropertyText(kPropClientEdge), "0");
}

// ---------------------------------------------------------------------------------------
// Save, load, save
// ---------------------------------------------------------------------------------------
TEST(SaveLoadSave, EveryClassGivesIdenticalBytes) {
  struct Case {
    int type;
    std::vector<std::pair<int, const char*>> properties;
    std::vector<std::pair<int, int>> colors;  // property id, colour-table entry
  };
  const Case cases[] = {
      {kNumberCommandButton, {{kPropCaption, "Los"}, {kPropHotkey, "14"}, {kPropBackColor, "255"}, {kPropTooltip, "Tipp"}}, {}},
      {kNumberCommandButton2, {{kPropCaption, "Auf"}, {kPropDefault, "1"}}, {}},
      {kNumberStaticText, {{kPropCaption, "Name:"}, {kPropNoWrap, "1"}}, {{kPropTextColor, 0}, {kPropBackColor, 1}}},
      {kNumberStaticFrame, {{kPropStaticEdge, "0"}}, {{kPropBackColor, 0}}},
      {kNumberText, {{kPropText, "Anzeige"}, {kPropClientEdge, "0"}}, {{kPropTextColor, 0}, {kPropBackColor, 1}}},
      {kNumberText2, {{kPropText, "Zweite"}}, {{kPropBackColor, 1}}},
      {kNumberTextbox, {{kPropText, "Eingabe"}, {kPropMask, "99-99"}, {kPropFormatCategory, "4"}}, {{kPropTextColor, 0}}},
      {kNumberTextbox2, {{kPropText, "12,7"}, {kPropFormatCategory, "0"}, {kPropReadonly, "1"}}, {{kPropBackColor, 1}}},
      {kNumberCheckBox, {{kPropCaption, "Ja"}, {kPropTriState, "1"}, {kPropValue, "2"}}, {{kPropTextColor, 0}, {kPropBackColor, 1}}},
      {kNumberCheckbox2, {{kPropCaption, "Zwei"}, {kPropValue, "1"}, {kPropLeftText, "1"}}, {{kPropBackColor, 1}}},
      {kNumberRadioButton, {{kPropCaption, "Eins"}, {kPropValue, "1"}, {kPropGroup, "1"}}, {}},
      {kNumberGroup, {{kPropCaption, "Auswahl"}, {kPropAlignment, "2"}, {kPropBackColor, "255"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    CElemObjectUnknown* made = nullptr;
    ASSERT_EQ(CreateUiObject(c.type, &made), S_OK);
    // CreateUiObject hands over a raw pointer that the test must delete. The owner takes it at
    // once, which also frees the variable for the second object.
    std::unique_ptr<CElemObjectUnknown> first(made);
    auto* component = dynamic_cast<CUIComponent*>(first.get());
    for (auto [id, text] : c.properties)
      component->SetPropertyById(id, static_cast<int>(std::strlen(text)), text);
    if (auto* button = dynamic_cast<CButton*>(component)) {
      button->SetPicture(SmallBitmapFile());
      button->SetStretch(true);
    }
    for (auto [id, entry] : c.colors) {
      // The colour goes into the table entry first, as ColorToProperty passes the entry on to the
      // property. The blue part depends on the entry: 0 gives RGB(1, 2, 3) and 1 gives RGB(1, 2,
      // 4), so exchanged entries would be noticed.
      component->Colors().SetEntryColor(entry, RGB(1, 2, 3 + entry));
      component->ColorToProperty(id, entry);
    }
    component->MutableFontDescription().lfHeight = -11;
    std::strcpy(component->MutableFontDescription().lfFaceName, "Arial");
    const std::vector<BYTE> saved = SavedState(*first);
    ASSERT_EQ(CreateUiObject(c.type, &made), S_OK);
    std::unique_ptr<CElemObjectUnknown> second(made);
    ASSERT_EQ(Load(*second, saved), 0);
    EXPECT_EQ(SavedState(*second), saved);
    auto* loaded = dynamic_cast<CUIComponent*>(second.get());
    // Equal bytes alone would not show a value that was missing from both saves, so the loaded
    // values are also compared with what was set.
    for (auto [id, text] : c.properties)
      EXPECT_STREQ(loaded->GetPropertyText(id), text) << id;
    for (auto [id, entry] : c.colors)
      EXPECT_EQ(loaded->GetIntProperty(id), static_cast<int>(RGB(1, 2, 3 + entry))) << id;
    EXPECT_STREQ(loaded->FontDescription().lfFaceName, "Arial");
  }
}

// A picture lacking its last ten bytes must not spoil the rest of the block: the load reports
// success, the picture is empty and the caption keeps its text.
TEST(SaveLoadSave, DamagedPictureIsDropped) {
  CCommandButton writer;
  std::vector<BYTE> picture = SmallBitmapFile();
  picture.resize(picture.size() - 10);  // truncated pixel bits
  writer.SetPicture(picture);
  CCommandButton reader;
  ASSERT_EQ(Load(reader, SavedState(writer)), 0);
  EXPECT_TRUE(reader.Picture().empty());
  EXPECT_STREQ(reader.GetPropertyText(kPropCaption), "Default");
}

// ---------------------------------------------------------------------------------------
// Catalogue
// ---------------------------------------------------------------------------------------
TEST(Catalogue, NumbersOutsideTheCatalogueFail) {
  for (int type : {1, 2, 3, 6, 7, 8, 12, 15, 16, 18, 19, 55, -1}) {
    // A marker value that is compared and not dereferenced. It shows that a failed creation leaves
    // the caller's pointer untouched instead of setting it to null.
    CElemObjectUnknown* element = reinterpret_cast<CElemObjectUnknown*>(0x1234);
    EXPECT_EQ(CreateUiObject(type, &element), E_FAIL) << type;
    EXPECT_EQ(element, reinterpret_cast<CElemObjectUnknown*>(0x1234));
  }
  // Counting the accepted numbers from 0 to 59 also catches a number that is accepted by mistake
  // but missing from the list above.
  int count = 0;
  for (int type = 0; type < 60; ++type)
    count += IsCatalogueType(type);
  EXPECT_EQ(count, kClassCount);
}

// The index counts from 0, so the comma in "12,7" is at 2. An absent character, an empty text and
// a null text all give -1.
TEST(Catalogue, FindCharIndex) {
  struct Case {
    const char* text;
    char character;
    int index;
  };
  const Case cases[] = {{"12,7", ',', 2}, {"127", ',', -1}, {"", ',', -1}, {nullptr, ',', -1}, {",", ',', 0}};
  for (const Case& c : cases)
    EXPECT_EQ(FindCharIndex(c.text, c.character), c.index);
}

}  // namespace
