// Check boxes, radio buttons and group frames on the stand-in view host.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include "Checks.h"
#include "testing/framework/GuardedBuffer.h"
#include "UiFixture.h"

namespace {
using tolq::ui::testing::SavedState;
using tolq::ui::testing::UiFixture;
using namespace tolq::ui;

// Runs check boxes, radio buttons and group frames through clicks, inputs and properties, and
// compares the places where a state shows: the stored property text, the Win32 button and the
// outputs sent. The stored-block tests place no window; they save a component's state, alter or
// cut the bytes and load them into a new component. Some of the tests with a window keep one
// component for several rows of a table, so a row there starts from what the previous ones left
// behind.
class Switches : public UiFixture {
 protected:
  // The outputs 3 and 4 of one click, in the order sent ("4=1 3=1").
  std::string Click(CUIComponent* component) {
    outputs_.clear();
    // SendMessage returns once the click is handled, so the outputs are complete when the loop
    // reads them.
    SendMessageA(component->GetObjectWindow(SHELL_VIEW), BM_CLICK, 0, 0);
    std::string sent;
    for (const auto& output : outputs_)
      if (output.output == 3 || output.output == 4)
        sent += (sent.empty() ? "" : " ") + std::to_string(output.output) + "=" + std::to_string(output.value);
    return sent;
  }
  static int Check(CUIComponent* component) {
    return static_cast<int>(SendMessageA(component->GetObjectWindow(SHELL_VIEW), BM_GETCHECK, 0, 0));
  }
};

TEST_F(Switches, ClicksSendTheStateAndOnlyTheSecondBoxKeepsIt) {
  struct Step {
    std::string sent;
    const char* value;  // the stored Value afterwards
  };
  struct Case {
    const char* name;
    bool second;
    const char* triState;
    std::vector<Step> steps;
  };
  // The steps of a case are clicks in a row on one box: a three-state box goes from 0 to 1, to 2
  // and back to 0. The second box sends output 4 before output 3, but only for states 0 and 1, and
  // stores the new state; the first box sends 3 alone and its Value stays "0".
  const Case cases[] = {
      {"three-state box", false, "1", {{"3=1", "0"}, {"3=2", "0"}, {"3=0", "0"}}},
      {"three-state second box", true, "1", {{"4=1 3=1", "1"}, {"3=2", "2"}, {"4=0 3=0", "0"}}},
      {"two-state second box", true, "0", {{"4=1 3=1", "1"}, {"4=0 3=0", "0"}, {"4=1 3=1", "1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CUIComponent* box = c.second ? static_cast<CUIComponent*>(Place<CCheckbox2>(2)) : Place<CCheckBox>(2);
    SetProperty(box, kPropTriState, c.triState);
    for (const Step& step : c.steps) {
      EXPECT_EQ(Click(box), step.sent);
      EXPECT_STREQ(box->GetPropertyText(kPropValue), step.value);
    }
  }
}

TEST_F(Switches, ValueInputTakesOnlyTheClassStates) {
  struct Case {
    const char* name;
    bool radio;
    int value;
    const char* stored;
    int check;
  };
  // The rows build on each other. -1 and 3 are no states of a box, so the 1 from the row before
  // stays, and 2 is none of a radio button, which keeps its 1 too.
  const Case cases[] = {
      {"box 2", false, 2, "2", BST_INDETERMINATE}, {"box 1", false, 1, "1", BST_CHECKED},
      {"box -1", false, -1, "1", BST_CHECKED},     {"box 3", false, 3, "1", BST_CHECKED},
      {"box 0", false, 0, "0", BST_UNCHECKED},     {"radio 1", true, 1, "1", BST_CHECKED},
      {"radio 2", true, 2, "1", BST_CHECKED},      {"radio 0", true, 0, "0", BST_UNCHECKED},
  };
  auto* box = Place<CCheckBox>(2);
  // The indeterminate state exists only on a three-state button, so the row with 2 depends on
  // this.
  SetProperty(box, kPropTriState, "TRUE");
  auto* radio = Place<CRadioButton>(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CUIComponent* target = c.radio ? static_cast<CUIComponent*>(radio) : box;
    int value = c.value;
    Input(target, kFirstOwnInput, &value);
    EXPECT_STREQ(target->GetPropertyText(kPropValue), c.stored);
    EXPECT_EQ(Check(target), c.check);
  }
}

TEST_F(Switches, RadioClickStoresItsValueAndPulses) {
  auto* radio = Place<CRadioButton>(2);
  EXPECT_EQ(Click(radio), "3=1");
  EXPECT_STREQ(radio->GetPropertyText(kPropValue), "1");
  EXPECT_EQ(Check(radio), BST_CHECKED);
}

TEST_F(Switches, PropertiesReachTheControlStyle) {
  struct Case {
    const char* name;
    int which;  // 0 check box, 1 radio button, 2 group frame
    int id;
    const char* value;
    int index;
    DWORD mask;
    DWORD expected;
  };
  // Each mask picks out the bits a row is about, as the components keep the settings of earlier
  // rows. BS_CENTER is BS_LEFT and BS_RIGHT together and so serves as the mask for the alignment:
  // 1 gives BS_RIGHT, 2 both bits, 0 and the unknown 7 BS_LEFT. The rows called fixed, and the
  // transparent one, expect a bit that does not follow its property.
  const Case cases[] = {
      {"tri-state on", 0, kPropTriState, "1", GWL_STYLE, BS_TYPEMASK, BS_AUTO3STATE},
      {"tri-state FALSE", 0, kPropTriState, "FALSE", GWL_STYLE, BS_TYPEMASK, BS_AUTOCHECKBOX},
      {"tri-state 00", 0, kPropTriState, "00", GWL_STYLE, BS_TYPEMASK, BS_AUTOCHECKBOX},
      {"box text left", 0, kPropLeftText, "1", GWL_STYLE, BS_LEFTTEXT, BS_LEFTTEXT},
      {"box push-like", 0, kPropPushLike, "1", GWL_STYLE, BS_PUSHLIKE, BS_PUSHLIKE},
      {"box notify is fixed", 0, kPropNotify, "1", GWL_STYLE, BS_NOTIFY, 0},
      {"box client edge", 0, kPropClientEdge, "1", GWL_EXSTYLE, WS_EX_CLIENTEDGE, WS_EX_CLIENTEDGE},
      {"radio type", 1, kPropCaption, "Eins", GWL_STYLE, BS_TYPEMASK, BS_AUTORADIOBUTTON},
      {"radio multi-line", 1, kPropMultiLine, "1", GWL_STYLE, BS_MULTILINE, BS_MULTILINE},
      {"radio group", 1, kPropGroup, "1", GWL_STYLE, WS_GROUP, WS_GROUP},
      {"radio accept files is fixed", 1, kPropAcceptFiles, "1", GWL_EXSTYLE, WS_EX_ACCEPTFILES, 0},
      {"group type", 2, kPropCaption, "Rahmen", GWL_STYLE, BS_TYPEMASK, BS_GROUPBOX},
      {"group transparent", 2, kPropTransparent, "0", GWL_EXSTYLE, WS_EX_TRANSPARENT, WS_EX_TRANSPARENT},
      {"group right", 2, kPropAlignment, "1", GWL_STYLE, BS_CENTER, BS_RIGHT},
      {"group centred", 2, kPropAlignment, "2", GWL_STYLE, BS_CENTER, BS_CENTER},
      {"group left again", 2, kPropAlignment, "0", GWL_STYLE, BS_CENTER, BS_LEFT},
      {"group unknown alignment", 2, kPropAlignment, "7", GWL_STYLE, BS_CENTER, BS_LEFT},
      {"group static edge", 2, kPropStaticEdge, "1", GWL_EXSTYLE, WS_EX_STATICEDGE, WS_EX_STATICEDGE},
  };
  CUIComponent* components[] = {Place<CCheckBox>(), Place<CRadioButton>(), Place<CGroup>()};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CUIComponent* component = components[c.which];
    SetProperty(component, c.id, c.value);
    HWND control = component->GetObjectWindow(SHELL_VIEW);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(control, c.index)) & c.mask, c.expected);
  }
  // This caption was set by the "group type" row of the table.
  EXPECT_EQ(Text(components[2]->GetObjectWindow(SHELL_VIEW)), "Rahmen");
  SetProperty(components[0], kPropVisible, "0");
  EXPECT_FALSE(IsWindowVisible(components[0]->GetObjectWindow(SHELL_VIEW)));
  SetProperty(components[1], kPropEnabled, "0");
  EXPECT_FALSE(IsWindowEnabled(components[1]->GetObjectWindow(SHELL_VIEW)));
}

TEST_F(Switches, BackgroundColoursOfTheControls) {
  struct Case {
    const char* name;
    int which;
    bool ownBrush;
    bool textColour;
  };
  const Case cases[] = {
      {"check box", 0, true, true},
      {"radio button", 1, false, false},
      {"group frame", 2, true, false},
  };
  CUIComponent* components[] = {Place<CCheckBox>(), Place<CRadioButton>(), Place<CGroup>()};
  // 255 is RGB(255, 0, 0) and 65280 is RGB(0, 255, 0), red being the low byte. The radio button
  // gets no colours, gives no brush and touches neither colour of the device context; the group
  // frame sets only the background.
  SetProperty(components[0], kPropBackColor, "255");
  SetProperty(components[0], kPropTextColor, "65280");
  SetProperty(components[2], kPropBackColor, "255");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tolq::UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    // The odd RGB(9, 9, 9) marks both colours as untouched, so a component that leaves one alone
    // can be told from one that sets it.
    SetTextColor(dc.get(), RGB(9, 9, 9));
    SetBkColor(dc.get(), RGB(9, 9, 9));
    const HBRUSH brush = components[c.which]->GetBackgroundBrush(dc.get());
    EXPECT_EQ(brush != kNoBrush, c.ownBrush);
    EXPECT_EQ(GetBkColor(dc.get()), c.ownBrush ? RGB(255, 0, 0) : RGB(9, 9, 9));
    EXPECT_EQ(GetTextColor(dc.get()), c.textColour ? RGB(0, 255, 0) : RGB(9, 9, 9));
  }
}

TEST(GroupFrame, EdgeStripIsSixPixelsInItsOwnUnits) {
  struct Case {
    int units, mapped, strip;
  };
  // The strip is 6 * units / mapped without the sign: 6 * 100 / 50 = 12 and 6 * 100 / 200 = 3. 6 *
  // 10 / 200 falls below 1 and is raised to 1, and a mapped size of 0, which cannot be a divisor,
  // gives the plain 6.
  const Case cases[] = {
      {100, 50, 12},   // shown at half size: a 12-unit border
      {120, 60, 12},
      {100, 100, 6},
      {100, 200, 3},
      {10, 200, 1},    // never narrower than one unit
      {100, 0, 6},     // not mapped yet
      {-100, 50, 12},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CUIComponent::EdgeStripUnits(c.units, c.mapped, 6), c.strip) << c.units << " " << c.mapped;
}

// ---------------------------------------------------------------------------------------
// Stored blocks
// ---------------------------------------------------------------------------------------
int Load(CElemObjectUnknown& element, const std::vector<BYTE>& bytes) {
  return element.LoadState(bytes.data(), static_cast<int>(bytes.size()));
}

// The block with its first record of `version` replaced by `replacement` (same length).
std::vector<BYTE> WithVersion(std::vector<BYTE> block, const char* version, const char* replacement) {
  // The terminating zero is part of the compared and copied bytes, so the whole text must match
  // and the replacement needs the same length; "Version 01.0002" makes 16 bytes.
  const std::size_t length = std::strlen(version) + 1;
  for (std::size_t i = 0; i + length <= block.size(); ++i)
    if (std::memcmp(&block[i], version, length) == 0) {
      std::memcpy(&block[i], replacement, length);
      return block;
    }
  // A block without the version text fails the test here; otherwise it would go on unchanged and
  // check the wrong version.
  ADD_FAILURE() << "no record " << version;
  return block;
}

TEST(CheckBoxBlocks, ColoursFollowTheTableOnlyInTheCurrentVersion) {
  // The writer's BackColor disagrees with its colour table: the current version takes the
  // table, the older one drops its table and builds it from the property.
  CCheckBox writer;
  writer.SetPropertyById(kPropBackColor, 3, "255");
  const std::vector<BYTE> current = SavedState(writer);
  struct Case {
    const char* name;
    std::vector<BYTE> block;
    bool fromTable;
  };
  const Case cases[] = {
      {"01.0002", current, true},
      {"01.0001", WithVersion(current, "Version 01.0002", "Version 01.0001"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCheckBox reader;
    ASSERT_EQ(Load(reader, c.block), 0);
    const int back = reader.GetIntProperty(kPropBackColor);
    if (c.fromTable) {
      // The writer's table was never given the 255, so its untouched entry, a system colour, wins
      // over the stored property.
      EXPECT_TRUE(IsSystemColorValue(back));
    } else {
      EXPECT_EQ(back, 255);
      EXPECT_EQ(reader.Colors().GetEntry(1)->Color, static_cast<COLORREF>(255));
    }
    EXPECT_STREQ(reader.GetPropertyText(kPropCaption), "Default");
  }
}

TEST(CheckBoxBlocks, EveryTruncationLoadsWithinItsBytes) {
  struct Case {
    const char* name;
    CUIComponent* (*make)();
  };
  const Case cases[] = {
      {"check box", [] { return static_cast<CUIComponent*>(new CCheckBox); }},
      {"second check box", [] { return static_cast<CUIComponent*>(new CCheckbox2); }},
      {"radio button", [] { return static_cast<CUIComponent*>(new CRadioButton); }},
      {"group frame", [] { return static_cast<CUIComponent*>(new CGroup); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CUIComponent> writer(c.make());
    writer->SetPropertyById(kPropCaption, 4, "Wahl");
    const std::vector<BYTE> block = SavedState(*writer);
    // Starts at an empty block and stops one byte short of the whole one, so a cut is tried at
    // each position in the block.
    for (std::size_t length = 0; length < block.size(); ++length) {
      const std::vector<BYTE> prefix(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(length));
      GuardedBuffer guarded(prefix);
      std::unique_ptr<CUIComponent> reader(c.make());
      const int result = reader->LoadState(guarded.data(), static_cast<int>(length));
      // Which lengths still load is left open, so both results are accepted; a read beyond the cut
      // is left to the guarded buffer to expose.
      EXPECT_TRUE(result == 0 || result == E_FAIL) << length;
    }
  }
}

}  // namespace
