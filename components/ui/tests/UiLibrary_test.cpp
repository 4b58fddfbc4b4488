/*
 * Drives the library's window superclasses, hot-key table, centring and bitmap helpers against
 * real windows and GDI objects. The superclass tests place components through the fixture and then
 * send messages straight to the control's window, so that what comes back is the answer of the
 * library's window procedure. The hot-key tests call the hook procedure themselves, with no key
 * pressed. Both the superclass count and the hot-key table outlive a single test, so the tests
 * either compare with a count taken beforehand or clean up after themselves. The picture tests
 * paint strips of coloured tiles and read single pixels back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Buttons.h"
#include "ComboBox.h"
#include "base/Handles.h"
#include "framework/Module.h"
#include "Pictures.h"
#include "Statics.h"
#include "UiFixture.h"

namespace {
using tolq::ui::testing::UiFixture;
using namespace tolq::ui;

// ---------------------------------------------------------------------------------------
// Superclasses and the library's window procedure
// ---------------------------------------------------------------------------------------
class Superclasses : public UiFixture {};

TEST_F(Superclasses, RegisteredOnceForManyControls) {
  const int before = SuperclassCount();
  Place<CCommandButton>();
  const int afterFirst = SuperclassCount();
  Place<CCommandButton>();
  Place<CCommandButton2>();
  EXPECT_EQ(SuperclassCount(), afterFirst);
  // An earlier test in the same process may have registered the class already. With before at 3,
  // afterFirst is 4 if this test registered it and 3 if it was there.
  EXPECT_LE(afterFirst, before + 1);
  WNDCLASSEXA info{};
  info.cbSize = sizeof info;
  EXPECT_TRUE(GetClassInfoExA(tolq::ModuleInstance(), kButtonClass, &info));
}

TEST_F(Superclasses, MissingBaseClassRegistersNothing) {
  const int before = SuperclassCount();
  // The name comes back even though nothing was registered, so a caller can't tell the failure
  // from the return value. It shows when a window of that class is created, as below.
  EXPECT_STREQ(RegisterSuperclass("NoSuchClass", "SORVANoSuch"), "SORVANoSuch");
  EXPECT_EQ(SuperclassCount(), before);
  EXPECT_EQ(CreateWindowExA(0, "SORVANoSuch", "", WS_CHILD, 0, 0, 1, 1, host(), nullptr, tolq::ModuleInstance(), nullptr),
            nullptr);
}

TEST_F(Superclasses, ForeignClassIsNeverTakenOverAsAClass) {
  // A system class the library did not register: only the one window runs under the
  // library's procedure, and the class keeps its own.
  tolq::UniqueWindow first(CreateWindowExA(0, "LISTBOX", "", WS_CHILD, 0, 0, 10, 10, host(), nullptr, nullptr, nullptr));
  // With a null instance the lookup finds the system's own class, whose procedure is compared
  // before and after the adoption.
  WNDCLASSEXA before{};
  before.cbSize = sizeof before;
  ASSERT_TRUE(GetClassInfoExA(nullptr, "LISTBOX", &before));
  const WNDPROC base = AdoptClassProcedure(first.get());
  EXPECT_NE(base, nullptr);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(first.get(), GWLP_WNDPROC)), &SuperclassWindowProc);
  WNDCLASSEXA after{};
  after.cbSize = sizeof after;
  ASSERT_TRUE(GetClassInfoExA(nullptr, "LISTBOX", &after));
  EXPECT_EQ(after.lpfnWndProc, before.lpfnWndProc);
  // A change to the class itself would reach windows created later, so a second list box is
  // created after the adoption. It must start with a procedure other than the library's.
  tolq::UniqueWindow second(CreateWindowExA(0, "LISTBOX", "", WS_CHILD, 0, 0, 10, 10, host(), nullptr, nullptr, nullptr));
  EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(second.get(), GWLP_WNDPROC)), &SuperclassWindowProc);
  // Messages of the adopted window still reach the list box.
  SendMessageA(first.get(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("eins"));
  // LB_GETCOUNT also passes through the library's procedure. Had either message been swallowed,
  // the answer would not be 1.
  EXPECT_EQ(SendMessageA(first.get(), LB_GETCOUNT, 0, 0), 1);
}

// An edit control whose component answers the control's change notification by setting
// another text, as a diagram wired back onto its own field would.
class EchoingEdit : public CUIComponent {
 public:
  void OnCreateWindow() override { CreateControl("EDIT", kEditClass, "", ES_AUTOHSCROLL, 0); }
  void OnGUIMessage(GUIMESSAGE* msg) override {
    const auto* notification = static_cast<const ControlNotification*>(msg->vpParam);
    if (msg->Message == GUIMSG_COMMAND && notification && notification->code == EN_CHANGE && !echoed) {
      // Set before the send: if the inner text were taken, the control would report another change
      // and this handler would run again without end.
      echoed = true;
      inner = SendMessageA(notification->control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("innen"));
      // Looked up while the outer WM_SETTEXT is still being handled, which is when the guard
      // property has to be on the control.
      guardSeen = GetPropA(notification->control, kSetTextGuardProperty) != nullptr;
    }
    CUIComponent::OnGUIMessage(msg);
  }
  void ApplyProperty(int, const VARIANT&) override {}
  bool echoed = false;
  bool guardSeen = false;
  // Starts at a value other than the 1 the test expects, so an echo that did not run can't pass
  // for one that did.
  LRESULT inner = -1;

 protected:
  void AddPropertyPages(PROPSHEETPAGE**, int*) override {}
  void InitPropertyPage(HWND) override {}
  int OnPropertyPageMessage(HWND, UINT, WPARAM, LPARAM) override { return 0; }
  int ApplyPropertyPage(HWND) override { return 1; }
};

// Setting "aussen" makes the control report EN_CHANGE, the component answers with "innen" from
// within that report, and the library drops the inner text. The outer text therefore stays.
TEST_F(Superclasses, TextSetWhileATextIsHandledIsDropped) {
  auto* edit = Place<EchoingEdit>();
  HWND control = edit->GetObjectWindow(SHELL_VIEW);
  SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("aussen"));
  ASSERT_TRUE(edit->echoed);
  EXPECT_TRUE(edit->guardSeen);
  // The dropped text is answered with 1, the same result WM_SETTEXT gives for a text that was set,
  // so the sender does not notice.
  EXPECT_EQ(edit->inner, 1);
  EXPECT_EQ(Text(control), "aussen");
  // The guard must be gone once the outer call returns, or the next text would be dropped as well.
  EXPECT_EQ(GetPropA(control, kSetTextGuardProperty), nullptr);
  // Later texts are taken again.
  SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("neu"));
  EXPECT_EQ(Text(control), "neu");
}

TEST_F(Superclasses, ReflectedColourRequestAnswersTheComponentBrush) {
  auto* label = Place<CStaticText>();
  // The text is a decimal COLORREF, which has red in its lowest byte: 255 is 0x0000FF and so
  // RGB(255, 0, 0).
  SetProperty(label, kPropBackColor, "255");
  HWND control = label->GetObjectWindow(SHELL_VIEW);
  tolq::WindowDc dc(control);
  // A static control asks its parent for colours, and the parent sends the request back with the
  // offset added. The test sends the reflected form directly and so leaves the parent out.
  const auto brush = reinterpret_cast<HBRUSH>(
      SendMessageA(control, WM_CTLCOLORSTATIC + AWM_REFLECT_CTLCOLOR_OFFSET, reinterpret_cast<WPARAM>(dc.get()),
                   reinterpret_cast<LPARAM>(control)));
  // Handles are compared, not colours: the component has to answer with the very brush it holds,
  // not with a second one of the same colour.
  EXPECT_EQ(brush, label->BackgroundBrush());
  EXPECT_EQ(GetBkColor(dc.get()), RGB(255, 0, 0));
  LOGBRUSH described{};
  GetObjectA(brush, sizeof described, &described);
  EXPECT_EQ(described.lbColor, RGB(255, 0, 0));
}

// The drop-down list of the second combo box asks its combo box for its colours: it gets
// the component's; the first combo box leaves the request to the control.
TEST_F(Superclasses, DropDownListOfTheSecondComboBoxTakesItsColours) {
  struct Case {
    const char* name;
    bool second;
  };
  for (const Case& c : {Case{"combo", false}, Case{"combo2", true}}) {
    SCOPED_TRACE(c.name);
    CComboBox* combo = c.second ? Place<CComboBox2>() : Place<CComboBox>();
    SetProperty(combo, kPropBackColor, "255");
    HWND control = combo->GetObjectWindow(SHELL_VIEW);
    tolq::WindowDc dc(control);
    // Sent without the reflection offset, because a drop-down list addresses its combo box
    // directly.
    const auto brush = reinterpret_cast<HBRUSH>(
        SendMessageA(control, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc.get()), reinterpret_cast<LPARAM>(control)));
    // One comparison covers both cases: the second combo box must answer with the component's
    // brush, the first with something else.
    EXPECT_EQ(brush == combo->BackgroundBrush(), c.second);
    if (c.second) {
      EXPECT_EQ(GetBkColor(dc.get()), RGB(255, 0, 0));
    }
  }
}

// ---------------------------------------------------------------------------------------
// Hot-key table and hook
// ---------------------------------------------------------------------------------------
struct CountingTarget : HotKeyTarget {
  void HotKeyPressed() override { ++pressed; }
  void HotKeyReleased() override { ++released; }
  int pressed = 0;
  int released = 0;
};

class HotKeys : public ::testing::Test {
 protected:
  // The table holds pointers to these two members and outlives the test. A target left in it would
  // dangle, and it would also upset the entry counts of the next test.
  void TearDown() override {
    RemoveHotKeyTarget(&a_);
    RemoveHotKeyTarget(&b_);
  }
  CountingTarget a_, b_;
};

TEST_F(HotKeys, TableCases) {
  struct Step {
    const char* name;
    bool add;
    HotKeyRecord record;
    std::vector<int> counts;  // objects per entry afterwards
  };
  // The steps build on one another. Adding A twice leaves the entry at two targets, since a target
  // is not entered again under the same key. Removing the last target removes the entry too, so
  // the final result is an empty list and not a list holding a 0.
  const Step steps[] = {
      {"add A", true, {0, VK_F5, &a_}, {1}},
      {"add B to the same key", true, {0, VK_F5, &b_}, {2}},
      {"add A again", true, {0, VK_F5, &a_}, {2}},
      {"remove an unknown key", false, {0, VK_F6, &a_}, {2}},
      {"remove A", false, {0, VK_F5, &a_}, {1}},
      {"remove B", false, {0, VK_F5, &b_}, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.add)
      AddHotKeyAtom(step.record);
    else
      RemoveHotKeyAtom(step.record);
    std::vector<int> counts;
    for (const HotKeyEntry& entry : HotKeyTable())
      counts.push_back(static_cast<int>(entry.targets.size()));
    // Comparing whole lists also checks the number of entries, which requires the table to be
    // empty when the test starts.
    EXPECT_EQ(counts, step.counts);
  }
}

TEST_F(HotKeys, NewEntryGetsAnAtomThatGoesWithIt) {
  const ATOM atom = AddHotKeyAtom({0, VK_F7, &a_});
  ASSERT_NE(atom, 0);
  char name[64] = {};
  // The call returns the length of the name, and 0 for an atom that does not exist. That is how
  // the test sees the atom disappear after the removal.
  EXPECT_GT(GlobalGetAtomNameA(atom, name, sizeof name), 0u);
  RemoveHotKeyAtom({0, VK_F7, &a_});
  EXPECT_EQ(GlobalGetAtomNameA(atom, name, sizeof name), 0u);
}

TEST_F(HotKeys, HookMatchesOnTheKeyAlone) {
  // These are the flags of a keyboard message: the low word is the repeat count, here 1, bit 30
  // says the key was down before, and bit 31 that it is being released. A repeat thus has bit 30
  // alone, a release both.
  constexpr LPARAM kDown = 1, kRepeat = 0x40000001, kUp = static_cast<LPARAM>(0xC0000001u);
  AddHotKeyAtom({kHotKeyControl, VK_F8, &a_});  // registered with Ctrl, fires without it
  AddHotKeyAtom({0, VK_F8, &b_});               // a second entry of the key: never served
  struct Case {
    LPARAM flags;
    int pressed, released;
  };
  // The counts add up over the cases. A held key fires again with each repeat, giving 1, 2, 3, and
  // the release raises the other counter while pressed stays at 3.
  const Case cases[] = {{kDown, 1, 0}, {kRepeat, 2, 0}, {kRepeat, 3, 0}, {kUp, 3, 1}};
  for (const Case& c : cases) {
    // A keyboard hook that returns a nonzero value keeps the key from the window it was meant for.
    EXPECT_EQ(HotKeyHookProc(HC_ACTION, VK_F8, c.flags), 1);
    EXPECT_EQ(a_.pressed, c.pressed);
    EXPECT_EQ(a_.released, c.released);
  }
  EXPECT_EQ(b_.pressed, 0);
  // A look at the queue without removing swallows the key but fires nothing.
  EXPECT_EQ(HotKeyHookProc(HC_NOREMOVE, VK_F8, kDown), 1);
  EXPECT_EQ(a_.pressed, 3);
}

// ---------------------------------------------------------------------------------------
// Centring
// ---------------------------------------------------------------------------------------
TEST(CenterWindow, StaysOnTheScreen) {
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  struct Case {
    int relativeLeft;
    bool leftAtZero;
    bool rightAtScreen;
  };
  // The first relative window spans -200 to -100, so its centre is -150 and a window 300 wide
  // would start at -300; it is moved to 0. The second has its centre at the right screen edge, so
  // the window would reach 150 pixels beyond it and is moved back to end there.
  const Case cases[] = {{-200, true, false}, {screenWidth - 50, false, true}};
  for (const Case& c : cases) {
    tolq::UniqueWindow relative(CreateWindowExA(0, "STATIC", "", WS_POPUP, c.relativeLeft, 100, 100, 100, nullptr,
                                                nullptr, nullptr, nullptr));
    tolq::UniqueWindow window(
        CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr));
    CenterWindow(window.get(), relative.get());
    RECT placed;
    GetWindowRect(window.get(), &placed);
    if (c.leftAtZero) {
      EXPECT_EQ(placed.left, 0);
    }
    if (c.rightAtScreen) {
      EXPECT_EQ(placed.right, screenWidth);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------------------
// A 24-bit bitmap w x h whose 16-pixel tiles have the colours of `tiles` from the left.
HBITMAP TileStrip(const std::vector<COLORREF>& tiles, int height) {
  tolq::WindowDc screen(nullptr);
  // The bitmap is made for the screen DC. A fresh memory DC holds a monochrome bitmap, and one
  // made compatible with it would lose the colours.
  HBITMAP bitmap = CreateCompatibleBitmap(screen.get(), static_cast<int>(tiles.size()) * 16, height);
  tolq::UniqueMemoryDc dc(CreateCompatibleDC(screen.get()));
  tolq::SelectedObject in(dc.get(), bitmap);
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    tolq::UniqueBrush brush(CreateSolidBrush(tiles[i]));
    // FillRect leaves out the right and bottom edges, so neighbouring tiles meet without
    // overlapping: tile 2 fills columns 32 to 47.
    RECT tile{static_cast<LONG>(i * 16), 0, static_cast<LONG>(i * 16 + 16), height};
    FillRect(dc.get(), &tile, brush.get());
  }
  // The caller owns the bitmap and has to delete it.
  return bitmap;
}

// A bitmap can be selected into one DC at a time, so it must not be selected elsewhere when this
// is called. A point outside the bitmap yields CLR_INVALID.
COLORREF PixelOf(HBITMAP bitmap, int x, int y) {
  tolq::UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
  tolq::SelectedObject in(dc.get(), bitmap);
  return GetPixel(dc.get(), x, y);
}

TEST(Pictures, CopyBitmapRectCutsTheThirdTile) {
  tolq::UniqueBitmap strip(TileStrip({RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)}, 16));
  tolq::WindowDc screen(nullptr);
  // Columns 32 to 47 are the blue tile, between green on the left and yellow on the right.
  BitmapPart part{strip.get(), {}, {32, 0, 48, 16}};
  tolq::UniqueBitmap tile(CopyBitmapRect(screen.get(), part));
  ASSERT_TRUE(tile);
  BITMAP size{};
  GetObjectA(tile.get(), sizeof size, &size);
  EXPECT_EQ(size.bmWidth, 16);
  EXPECT_EQ(size.bmHeight, 16);
  // Opposite corners reveal a cut that is off by one column: starting at 31 would make the first
  // pixel green, starting at 33 the last one yellow.
  EXPECT_EQ(PixelOf(tile.get(), 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(PixelOf(tile.get(), 15, 15), RGB(0, 0, 255));
}

TEST(Pictures, StretchBitmapKeepsTheSourceAndScales) {
  tolq::UniqueBitmap strip(TileStrip({RGB(255, 0, 0), RGB(0, 0, 255)}, 16));
  tolq::WindowDc screen(nullptr);
  tolq::UniqueBitmap same(StretchBitmap(screen.get(), strip.get(), 32, 16, 32, 16));
  ASSERT_TRUE(same);
  EXPECT_EQ(PixelOf(same.get(), 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(PixelOf(same.get(), 31, 15), RGB(0, 0, 255));
  // The target size comes before the source size. Halving 32 by 16 puts the seam between the
  // colours at column 8, and the pixels read below keep clear of it, where scaling could mix the
  // two.
  tolq::UniqueBitmap half(StretchBitmap(screen.get(), strip.get(), 16, 8, 32, 16));
  BITMAP size{};
  GetObjectA(half.get(), sizeof size, &size);
  EXPECT_EQ(size.bmWidth, 16);
  EXPECT_EQ(size.bmHeight, 8);
  EXPECT_EQ(PixelOf(half.get(), 2, 2), RGB(255, 0, 0));
  EXPECT_EQ(PixelOf(half.get(), 13, 5), RGB(0, 0, 255));
  // Column 20 lies in the second tile of the source, which must look the same after both copies.
  EXPECT_EQ(PixelOf(strip.get(), 20, 0), RGB(0, 0, 255));
  EXPECT_EQ(StretchBitmap(screen.get(), nullptr, 8, 8, 8, 8), nullptr);
}

TEST(Pictures, MissingFilterLibraryReadsNothing) {
  void* image = nullptr;
  int size = 0;
  EXPECT_EQ(ReadTiffAsDib("Z:\\no\\such.tif", &image, &size), nullptr);
  EXPECT_FALSE(ImageFilterLoaded());
  EXPECT_TRUE(TakeFilterImage(nullptr, nullptr, 0).empty());
}

TEST(Pictures, FilterResultsWithoutImageAreEmpty) {
  struct Case {
    bool withImage;
    int size;
    std::size_t expected;
  };
  // The block has 8 bytes. A missing image, a size of zero or less, and a size far beyond the
  // block all give an empty result. The excess is large because GlobalAlloc may round a block up.
  const Case cases[] = {{true, 8, 8}, {false, 8, 0}, {true, 0, 0}, {true, -4, 0}, {true, 64, 0}};
  for (const Case& c : cases) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 8);
    void* image = GlobalLock(memory);
    EXPECT_EQ(TakeFilterImage(memory, c.withImage ? image : nullptr, c.size).size(), c.expected);
  }
}

TEST(Pictures, ReadWholeFile) {
  char folder[MAX_PATH], path[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  // With 0 as the number the call also creates the file, empty, which is what the first read
  // needs.
  GetTempFileNameA(folder, "tuq", 0, path);
  std::vector<BYTE> content;
  EXPECT_TRUE(ReadWholeFile(path, &content));  // empty file
  EXPECT_TRUE(content.empty());
  DeleteFileA(path);
  // A missing file fails where an empty one succeeds, so callers can tell the two apart.
  EXPECT_FALSE(ReadWholeFile(path, &content));
}

}  // namespace
