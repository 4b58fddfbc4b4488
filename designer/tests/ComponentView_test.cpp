// The designer's component view (TolqDsgCom) in a real symbol diagram: the registered engine
// opens the designer's empty symbol diagram with the real editor and creates the view as its
// second node from the staged library; the designer's records are the real model's, bound
// through standard message 4096 as the designer binds them. Connectors land in the engine's
// node tables, a right click picks a line and opens the designer's menu for it.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "components/window_media_report/TolqDsgCom/ConnectorEntry.h"
#include "DllDesc.h"
#include "framework/ElemObjectUI.h"
#include "testing/framework/ElementTestSupport.h"
#include "base/Handles.h"
#include "MemorySettings.h"
#include "testing/framework/MenuChooser.h"
#include "testing/framework/MessageBoxCapture.h"
#include "testing/framework/TestDiagram.h"
#include "components/window_media_report/TolqDsgCom/TolqDsgCom.h"
#include "engine/include/TolqEngine.h"
#include "engine/include/TolqMessages.h"
#include "testing/staged/StagedProgram.h"

// Connector entries compared by their fields (the reserved word is the engine's); found by
// argument-dependent lookup, so in the entries' own (global) namespace.
static bool operator==(const PinRecord& a, const PinRecord& b) {
  // Positions are compared exactly, without a tolerance. The tests use fractions such as 0.25,
  // 0.75 and 0.125, which binary floating point holds without rounding; a value like 0.1 could
  // fail if it passed through a narrower type.
  return a.index == b.index && a.flag == b.flag && a.present == b.present && a.side == b.side && a.x == b.x &&
         a.y == b.y && a.format == b.format;
}
// Lets gtest print a mismatching entry field by field instead of as raw bytes.
static std::ostream& operator<<(std::ostream& out, const PinRecord& r) {
  return out << "{" << r.index << ", " << r.flag << ", " << r.present << ", side " << r.side << ", " << r.x << ", "
             << r.y << ", " << r.format << "}";
}

namespace {

namespace dsg = tolq::designer;
using tolq::dsgcom::ConnectorTable;
using tolq::testing::CallbackWindow;
using tolq::testing::MenuChooser;
using tolq::testing::TestDiagram;

// The pixel height of one list line, from which the tests work out both where to click and where
// to look for text. It has to agree with the height the view itself draws and hit-tests with.
constexpr int kLine = 16;
constexpr int kViewWidth = 120;
constexpr int kSpareLines = 3;  // the view is taller than its list: clicks below the last line

// A class on the user-interface base with one own input, one own output and its inherited
// references first; the references' indices are looked up, not assumed.
struct ViewClass {
  // Declared before the document, which is given its address: members are constructed in this
  // order and destroyed in reverse, so the settings outlive the document.
  MemorySettings settings;
  dsg::CDllDesc doc{&settings};
  dsg::CElemDesc* cls = nullptr;

  // Uses EXPECT because gtest's ASSERT macros return from the function and do not compile in a
  // constructor. The tests later look up the class's own input as IndexOf(1, 1), so they rely on
  // this first new class getting id 1.
  ViewClass() {
    EXPECT_TRUE(doc.Init("Lib", "C:\\Lib_SRC"));
    cls = doc.NewClass(doc.FindClass(dsg::kClassElemObjectUI), 1);
    AddFunction(1, dsg::kIoInput, "IN_Wert");
    AddFunction(2, dsg::kIoOutput, "OUT_Summe");
  }
  // Only the descriptor is filled in here. The reference that IndexOf later finds for it comes
  // from NewIODesc, so the list grows by one line per call, after the inherited ones.
  void AddFunction(std::int32_t id, std::int32_t kind, const char* name) {
    dsg::CIODesc* function = doc.NewIODesc(*cls, id);
    function->kind = kind;
    function->functionName = name;
  }
  // The index of the reference to (class id, function id) in the class's list.
  int IndexOf(std::int32_t classId, std::int32_t functionId) const {
    for (int i = 0; i < cls->GetFuncRefCount(); ++i) {
      const dsg::CFuncRef* ref = cls->FuncRefAt(i);
      if (ref->classId == classId && ref->functionId == functionId)
        return i;
    }
    ADD_FAILURE() << "no reference " << classId << "/" << functionId;
    return 0;
  }
};

class ComponentViewTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so the tests can use node_ without
  // checking it again.
  void SetUp() override {
    ASSERT_TRUE(diagram_.ok());
    int identity = 0;
    ASSERT_EQ(CreateElementOf(*diagram_.get(), CLSID_TolqDsgCom, TOLQDSGCOM_VIEW, &view_, &identity), ENGINE_OK);
    diagram_.LabelGuiPins(view_);
    // This is the engine's live node, not a copy, so Table() shows the effect of each message as
    // soon as it has been sent.
    node_ = diagram_->GetInfo()->firstNode->next;
    ASSERT_NE(node_, nullptr);
    ASSERT_EQ(node_->elementId, view_) << "the view is the diagram's second node";
  }

  void Bind(dsg::IDllDesc* document, dsg::IElemDesc* elementClass) {
    dsg::ViewBinding binding{document, elementClass, designer_.hwnd(), diagram_->GetId()};
    // The bind message goes to the diagram's root, unlike the other standard messages here, which
    // SendToView addresses to the view's node. The binding carries the window that is to receive
    // the picked line and own the menu.
    BSTMESSAGE bind{STDMSG_DESIGNERBIND, nullptr, 0, &binding};
    diagram_->SendToRoot(&bind);
  }
  void Bind() { Bind(&model_.doc, model_.cls); }

  // What data points to depends on the message: a ConnectorRequest for the two add messages,
  // nothing for a close.
  void SendToView(int message, void* data) {
    BSTMESSAGE m{message, nullptr, 0, data};
    diagram_->SendToNode(view_, &m);
  }
  // Sizes the view in view 0 (centred on its origin) to the list and a few spare lines.
  RECT SizeView() {
    // The height follows the reference count: 10 references give (10 + 3) * 16 = 208 pixels, so
    // the returned box runs from -104 to 104 vertically and from -60 to 60 horizontally. Call it
    // again if the class gains a function.
    int size[2] = {kViewWidth, (model_.cls->GetFuncRefCount() + kSpareLines) * kLine};
    GUIMESSAGE g{GUIMSG_SIZE, nullptr, 0, size};
    diagram_->SendGuiToNode(view_, &g);
    return RECT{-size[0] / 2, -size[1] / 2, size[0] - size[0] / 2, size[1] - size[1] / 2};
  }
  // The mouse message travels inside the GUI message as its data, and both carry the same point.
  // Coordinates are the view's own, with (0, 0) at its centre, so callers offset from the box
  // SizeView returns.
  void RightClick(POINT at) {
    BSTMESSAGE mouse{GUIMOUSE_RIGHTDOWN, &at, 0, nullptr};
    GUIMESSAGE g{GUIMSG_MOUSE, &at, 0, &mouse};
    diagram_->SendGuiToNode(view_, &g);
  }
  // Right click on line `index`: what the designer window heard of it, the menu looked at.
  std::map<UINT, UINT> MenuOfLine(int index) {
    const RECT box = SizeView();
    // The chooser has to exist before the click, because the menu opens while the click is being
    // handled. The click lands mid-line: index 2 gives 2 * 16 + 8 = 40 pixels below the top.
    MenuChooser chooser(MenuChooser::kOnlyLook, designer_.hwnd());
    RightClick(POINT{box.left + 5, box.top + index * kLine + kLine / 2});
    EXPECT_TRUE(chooser.Seen()) << "line " << index;
    return chooser.Items();
  }
  // The tables are crossed: the view's input connectors are in the node's table B and its output
  // connectors in table A. Returning the table by reference lets callers read count, capacity and
  // pins afresh after a message, even if growing has replaced the pin array.
  PinTable& Table(ConnectorTable table) {
    return table == ConnectorTable::kInput ? node_->descriptor->tableB : node_->descriptor->tableA;
  }

  TestDiagram diagram_{TestDiagram::FromFile{},
                       (tolq::testing::StageFolder() + "\\ModanDesigner\\noname.wvr").c_str()};
  ViewClass model_;
  CallbackWindow designer_{nullptr};
  int view_ = 0;
  ComponentNode* node_ = nullptr;
};

// The cases separate the effect of the format from that of the side. With format 0 or -2 the entry
// is not present and the requested placement is dropped for (0, 0); with format 3 it is present
// and takes the placement, or (0, 0.5) when none is given.
TEST(ConnectorEntries, TakeTheirSideFormatAndPlacement) {
  const dsg::ConnectorRequest placed{0.25, 0.75, 3};
  const struct {
    ConnectorTable table;
    int format;
    const dsg::ConnectorRequest* placement;
    PinRecord expected;
  } cases[] = {
      {ConnectorTable::kInput, 0, &placed, {4, 1, 0, tolq::dsgcom::kInputSide, 0.0, 0.0, 0, 0}},
      {ConnectorTable::kInput, -2, &placed, {4, 1, 0, tolq::dsgcom::kInputSide, 0.0, 0.0, -2, 0}},
      {ConnectorTable::kOutput, 3, nullptr, {4, 1, 1, tolq::dsgcom::kOutputSide, 0.0, 0.5, 3, 0}},
      {ConnectorTable::kOutput, 3, &placed, {4, 1, 1, tolq::dsgcom::kOutputSide, 0.25, 0.75, 3, 0}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tolq::dsgcom::MakeConnectorEntry(4, c.table, c.format, c.placement), c.expected) << c.format;
}

TEST_F(ComponentViewTest, ConnectorsAreWrittenIntoTheEngineNodeAndFullTablesGrow) {
  Bind();
  struct Case {
    int message;
    ConnectorTable table;
    dsg::ConnectorRequest request;
    int present;
    double x, y;
  };
  // The first request asks for (0.25, 0.75) but has format 0, so it is expected at (0, 0) and not
  // present. The third is an input too, yet keeps its place because its format is 7.
  const Case cases[] = {
      {STDMSG_ADDINPUTCONNECTOR, ConnectorTable::kInput, {0.25, 0.75, 0}, 0, 0.0, 0.0},
      {STDMSG_ADDOUTPUTCONNECTOR, ConnectorTable::kOutput, {0.0, 0.5, 3}, 1, 0.0, 0.5},
      {STDMSG_ADDINPUTCONNECTOR, ConnectorTable::kInput, {1.0, 0.125, 7}, 1, 1.0, 0.125},
  };
  for (const Case& c : cases) {
    PinTable& table = Table(c.table);
    // The count before the message is also the index the new entry must get, as entries are
    // appended.
    const int count = table.count;
    // A modifiable copy, since SendToView takes a plain void pointer and the case is const.
    dsg::ConnectorRequest request = c.request;
    SendToView(c.message, &request);
    ASSERT_EQ(table.count, count + 1) << c.message;
    const int side = c.table == ConnectorTable::kInput ? tolq::dsgcom::kInputSide : tolq::dsgcom::kOutputSide;
    EXPECT_EQ(table.pins[count], (PinRecord{count, 1, c.present, side, c.x, c.y, c.request.format, 0}));
  }

  // Filled up to its capacity, the table grows to the count and ten more.
  for (ConnectorTable which : {ConnectorTable::kInput, ConnectorTable::kOutput}) {
    PinTable& table = Table(which);
    dsg::ConnectorRequest request{0.0, 0.5, 3};
    const int message = which == ConnectorTable::kInput ? STDMSG_ADDINPUTCONNECTOR : STDMSG_ADDOUTPUTCONNECTOR;
    // Ends because each add message appends one entry, which the cases above have already asserted
    // for both tables. A table that is already full skips the loop.
    while (table.count < table.capacity)
      SendToView(message, &request);
    const int full = table.count;
    // Installed just before the message that overflows the table, so the check below covers the
    // growth itself: it must happen without a message box.
    tolq::testing::MessageBoxCapture boxes;
    SendToView(message, &request);
    EXPECT_EQ(table.capacity, full + tolq::dsgcom::kTableGrowth);
    ASSERT_EQ(table.count, full + 1);
    EXPECT_EQ(table.pins[full].index, full);
    EXPECT_TRUE(boxes.Boxes().empty());
  }
}

TEST_F(ComponentViewTest, WithoutBindingOrDataNothingIsWritten) {
  // One baseline serves all the checks, so a connector written by any of the steps below would
  // show in the count.
  const int inputs = Table(ConnectorTable::kInput).count;
  dsg::ConnectorRequest request{0.0, 0.5, 3};
  SendToView(STDMSG_ADDINPUTCONNECTOR, &request);  // not bound yet
  SendToView(STDMSG_DESIGNERBIND, nullptr);
  // Binds properly first, so that the null request is what stops the next message and not a
  // missing binding.
  Bind();
  SendToView(STDMSG_ADDINPUTCONNECTOR, nullptr);
  EXPECT_EQ(Table(ConnectorTable::kInput).count, inputs);

  // Closing the symbol diagram's view and a reset unbind: no connector, no pick.
  for (bool reset : {false, true}) {
    // Each pass needs a fresh binding because the one before it ended unbound; without it the
    // reset pass would prove nothing.
    Bind();
    if (reset)
      diagram_->Reset();
    else
      SendToView(STDMSG_CLOSE, nullptr);
    SendToView(STDMSG_ADDINPUTCONNECTOR, &request);
    EXPECT_EQ(Table(ConnectorTable::kInput).count, inputs) << reset;
    const RECT box = SizeView();
    RightClick(POINT{box.left + 5, box.top + kLine / 2});
    EXPECT_EQ(designer_.Count(WM_COMMAND), 0) << reset;
  }
}

TEST_F(ComponentViewTest, ARightClickPicksTheLineUnderTheMouse) {
  Bind();
  const RECT box = SizeView();
  {
    MenuChooser chooser(MenuChooser::kOnlyLook, designer_.hwnd());
    RightClick(POINT{box.left + 5, box.top + 40});
    EXPECT_TRUE(chooser.Seen());
  }
  ASSERT_EQ(designer_.Count(WM_COMMAND), 1);
  // The parameter carries the interface pointer. The cast to IFuncRef comes first because a base
  // class pointer may differ in address from the CFuncRef pointer, and reinterpret_cast would not
  // adjust it.
  EXPECT_EQ(designer_.LastLParam(WM_COMMAND),
            reinterpret_cast<LPARAM>(static_cast<dsg::IFuncRef*>(model_.cls->FuncRefAt(2))))
      << "40 pixels below the top: the third line";

  // Below the last line and outside the box: no pick, no menu.
  const int lines = model_.cls->GetFuncRefCount();
  // The first point is inside the box but in the spare lines, the second is right of it, the third
  // above it. The third matters because -3 / 16 truncates to 0 in C++, so a bare division would
  // pick the first line.
  for (POINT at : {POINT{box.left + 5, box.top + lines * kLine + 2}, POINT{box.right + 5, box.top + 2},
                   POINT{box.left + 5, box.top - 3}}) {
    RightClick(at);
    EXPECT_EQ(designer_.Count(WM_COMMAND), 1) << at.x << "," << at.y;
  }
}

TEST_F(ComponentViewTest, TheListIsDrawnInSixteenPixelLinesColouredByOrigin) {
  Bind();
  const RECT box = SizeView();
  const int lines = model_.cls->GetFuncRefCount();
  constexpr int kWidth = 200, kHeight = 400;
  const POINT origin{kWidth / 2, kHeight / 2};  // the view's point (0, 0) on the bitmap
  BITMAPINFO info{};
  // The negative height makes the bitmap top-down. The box must fit within its 400 rows, which
  // allows 22 references: (22 + 3) * 16 = 400.
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  tolq::UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  tolq::UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
  ASSERT_TRUE(bitmap && dc);
  tolq::SelectedObject selected(dc.get(), bitmap.get());
  PatBlt(dc.get(), 0, 0, kWidth, kHeight, WHITENESS);
  // Moves the view's origin to pixel (100, 200) for the drawing only. It is set back afterwards
  // because PatBlt and GetPixel take logical coordinates too, and are used here with bitmap
  // pixels.
  SetViewportOrgEx(dc.get(), origin.x, origin.y, nullptr);
  DrawRecord record{RECT{-origin.x, -origin.y, origin.x, origin.y}, dc.get()};
  GUIMESSAGE paint{GUIMSG_PAINT, nullptr, 0, &record};
  diagram_->SendGuiToNode(view_, &paint);
  SetViewportOrgEx(dc.get(), 0, 0, nullptr);

  // Whether a line's band holds a pixel of the colour (text), on the bitmap.
  auto lineHas = [&](int line, COLORREF colour) {
    // Skips the band's first and last row and two columns at each side, so that the frame is not
    // taken for text. One pixel of the exact colour is enough, so smoothed glyph edges do not
    // matter.
    const int top = origin.y + box.top + line * kLine;
    for (int y = top + 1; y < top + kLine - 1; ++y)
      for (int x = origin.x + box.left + 2; x < origin.x + box.right - 2; ++x)
        if (GetPixel(dc.get(), x, y) == colour)
          return true;
    return false;
  };
  const COLORREF black = RGB(0, 0, 0), blue = RGB(0, 0, 255), magenta = RGB(255, 0, 255);
  EXPECT_EQ(GetPixel(dc.get(), origin.x + box.left - 1, origin.y + box.top - 1), black) << "the frame";
  // The override is set only after the first paint. The bitmap is then whitened and painted again,
  // so that no magenta or blue from the earlier drawing can be mistaken for the new one.
  model_.cls->FuncRefAt(model_.IndexOf(dsg::kClassElemObject, -2))->flags = dsg::kRefOverride;
  PatBlt(dc.get(), 0, 0, kWidth, kHeight, WHITENESS);
  SetViewportOrgEx(dc.get(), origin.x, origin.y, nullptr);
  diagram_->SendGuiToNode(view_, &paint);
  SetViewportOrgEx(dc.get(), 0, 0, nullptr);
  const int own = model_.IndexOf(1, 1);
  const int overridden = model_.IndexOf(dsg::kClassElemObject, -2);
  const int inherited = model_.IndexOf(dsg::kClassElemObject, -1);
  EXPECT_TRUE(lineHas(own, black) && !lineHas(own, magenta)) << "the class's own function";
  EXPECT_TRUE(lineHas(overridden, blue)) << "an overridden one";
  EXPECT_TRUE(lineHas(inherited, magenta) && !lineHas(inherited, blue)) << "an inherited one";
  // Index `lines` is the first band past the list; thanks to the spare lines it still lies inside
  // the view.
  EXPECT_FALSE(lineHas(lines, black) || lineHas(lines, magenta)) << "nothing below the last line";
}

TEST_F(ComponentViewTest, TheMenuOffersWhatTheLineAllows) {
  const int own = model_.IndexOf(1, 1);
  const int inheritedInput = model_.IndexOf(dsg::kClassElemObject, -1);
  const int inheritedOutput = model_.IndexOf(dsg::kClassElemObject, -3);
  const int guiInput = model_.IndexOf(dsg::kClassElemObjectUI, -4);
  // Cannot be confused with a real expectation, which is either 0 or MF_CHECKED.
  const UINT none = ~0u;  // not offered
  const UINT on = MF_CHECKED, off = 0;
  // Each case names just the commands it is about; others in the menu go unchecked. The
  // user-interface case sets two of the four flags alternately, so a flag tied to the wrong
  // command shows up.
  const struct {
    const char* what;
    int line;
    std::int32_t flags;
    bool control;
    std::map<UINT, UINT> expected;  // command -> checked state, `none` for not offered
  } cases[] = {
      {"own input", own, 0, false,
       {{dsg::kCmdEditFunction, off}, {dsg::kCmdDeleteFunction, off}, {dsg::kCmdOverride, none},
        {dsg::kCmdOcxBrowser, none}}},
      {"inherited input", inheritedInput, 0, false,
       {{dsg::kCmdOverride, off}, {dsg::kCmdEditFunction, none}, {dsg::kCmdDeleteFunction, none}}},
      {"overridden input", inheritedInput, dsg::kRefOverride, false, {{dsg::kCmdOverride, on}}},
      {"inherited output", inheritedOutput, 0, false,
       {{dsg::kCmdOverride, none}, {dsg::kCmdEditFunction, none}, {dsg::kCmdOverrideOnDraw, none}}},
      {"user-interface input", guiInput, dsg::kRefOnDraw | dsg::kRefOnKeyMessage, false,
       {{dsg::kCmdOverrideOnDraw, on},
        {dsg::kCmdOverrideOnMouseMessage, off},
        {dsg::kCmdOverrideOnKeyMessage, on},
        {dsg::kCmdOverrideOnGuiMessage, off},
        {dsg::kCmdOverride, none}}},
      {"with a control", own, 0, true, {{dsg::kCmdOcxBrowser, off}}},
  };
  // One binding serves all cases: flags and control are changed on the bound class between clicks,
  // so the menu must be built from its state at the time of the click.
  Bind();
  for (const auto& c : cases) {
    model_.cls->FuncRefAt(c.line)->flags = c.flags;
    if (c.control)
      model_.cls->ocxControl = std::make_unique<dsg::COcxTypeInfo>();
    const std::map<UINT, UINT> items = MenuOfLine(c.line);
    // Restored before the checks, so the next case starts from a plain class.
    model_.cls->FuncRefAt(c.line)->flags = 0;
    model_.cls->ocxControl.reset();
    for (UINT always : {dsg::kCmdAddInput, dsg::kCmdAddOutput, dsg::kCmdAddServer, dsg::kCmdAddClient,
                        dsg::kCmdPinRaster})
      EXPECT_TRUE(items.count(always)) << c.what << ": " << always;
    for (const auto& [command, state] : c.expected) {
      if (state == none) {
        EXPECT_FALSE(items.count(command)) << c.what << ": " << command;
      } else {
        // Fatal, because items.at below would throw for a missing command.
        ASSERT_TRUE(items.count(command)) << c.what << ": " << command;
        // Masked so that other state bits of the item do not disturb the comparison.
        EXPECT_EQ(items.at(command) & MF_CHECKED, state) << c.what << ": " << command;
      }
    }
  }
}

}  // namespace
