// The test component in a diagram of the real engine in the test process: placed from its
// staged element file, attached to a host's view windows, driven from recorders on its pins,
// saved to a real file and opened again, loaded from damaged states, and printed.
#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/BmpImage.h"
#include "engine/src/Delivery.h"
#include "engine/src/DiagramFile.h"
#include "testing/framework/FilePrinter.h"
#include "testing/framework/GuardedBuffer.h"
#include "testing/framework/HostWindow.h"
#include "HostedTestCtl.h"
#include "engine/src/Instance.h"
#include "testing/framework/MessageBoxCapture.h"
#include "testing/framework/recording/LibraryInEngine.h"
#include "testing/framework/recording/RecorderWiring.h"
#include "TestCtlComponent.h"
#include "TestCtlLibrary.h"
#include "TestPictures.h"

namespace {

using tolq::engine::Dispatcher;
using EngineElement = tolq::engine::Element;
using tolq::engine::Instance;
using tolq::testing::GoneControl;
using tolq::testing::Long;
using tolq::testing::HostWindow;
using tolq::testing::MessageBoxCapture;
using tolq::testing::OcxState;
using tolq::testing::Shown;
using tolq::testing::Text;
using tolq::testing::WindowText;

constexpr char kTestCtlFile[] = "TolqAxTest_TestCtl.gec";
constexpr char kTestCtlGoneFile[] = "TolqAxTest_TestCtlGone.gec";

// The own pins of the element files.
enum OwnInput { kFooInput = 1, kCaptionInput = 2, kFireInput = 3, kOwnInputCount = 3 };
enum OwnOutput { kFooOutput = 1, kChangedOutput = 2, kOwnOutputCount = 2 };
constexpr int kGuiInput = 2;

// A String on the wire.
struct PinString {
  int32_t length;
  const char* text;
};
static_assert(sizeof(PinString) == 8);

// What the recorders on the component's outputs heard, by own output.
struct Heard {
  std::vector<int32_t> foo;
  std::vector<int32_t> changed;
};

// The opened component saves what was saved, record by record. With a live control bitmaps
// are the exception: read back they are bitmaps of the screen's depth and saved at that
// depth, so of a bitmap only the kind of its record is compared.
enum class Bitmaps { kSameBytes, kSameKind };
void ExpectSameRecords(const std::vector<BYTE>& resaved, const std::vector<BYTE>& saved, Bitmaps bitmaps) {
  const OcxState a = OcxState::Of(resaved), b = OcxState::Of(saved);
  ASSERT_EQ(a.records.size(), b.records.size());
  for (size_t i = 0; i < a.records.size(); ++i) {
    const bool bitmap = tolq::IsBmpImage(b.records[i].data(), b.records[i].size());
    EXPECT_EQ(tolq::IsBmpImage(a.records[i].data(), a.records[i].size()), bitmap) << "record " << i;
    if (!bitmap || bitmaps == Bitmaps::kSameBytes) {
      EXPECT_EQ(a.records[i], b.records[i]) << "record " << i;
    }
  }
  EXPECT_EQ(a.rest, b.rest);
}

class OcxEngine : public tolq::testlib::LibraryInEngine {
 protected:
  OcxEngine() : LibraryInEngine(CLSID_TolqAxTest, "activex.wvr") {}

  // The test control's switches cleared before the diagram is made and after it is gone.
  void SetUp() override {
    state_ = tolq::testing::TestCtlState();
    ASSERT_NE(state_, nullptr);
    state_->switches = {};
    LibraryInEngine::SetUp();
  }
  void TearDown() override {
    LibraryInEngine::TearDown();
    if (state_)
      state_->switches = {};
  }

  // The component of the element file, with sources on its own inputs and recorders on
  // its own outputs.
  CTolqTestCtlComponent* Place(const char* file) {
    component_ = PlaceFile(file);
    if (!component_)
      return nullptr;
    Wire();
    return Component();
  }
  void Wire() {
    const auto hear = [this](int output, const void* data, int size) {
      if (!data || size != 4)
        return;
      (output == kFooOutput ? heard_.foo : heard_.changed).push_back(*static_cast<const int32_t*>(data));
    };
    sources_ = LibraryInEngine::Wire(component_, kOwnInputCount, kOwnOutputCount, hear).sources;
  }
  CTolqTestCtlComponent* Component() { return Object<CTolqTestCtlComponent>(component_); }
  EngineElement& LibraryElement() { return *ElementOf(component_); }

  // The host attaches its views as a host does: the view windows, the attach, then the
  // display mode. The elements of an opened diagram are at their levels already; those placed
  // into a new one are raised by the host first.
  void Attach(int displayMode) {
    if (Component()->GetLevel() < 1) {
      BSTMESSAGE levelUp{STDMSG_LEVELUP, nullptr, 0, nullptr};
      instance->SendToRoot(&levelUp);
    }
    HWND views[3] = {view0_.hwnd(), view1_.hwnd(), view2_.hwnd()};
    for (int view = 0; view < 3; ++view)
      Gui(GUIMSG_HOSTWINDOW, view, &views[view]);
    Gui(GUIMSG_ATTACHHOST, instance->GetId(), nullptr);
    SetDisplayMode(displayMode);
  }
  // A GUI message into the component's element, as the component's editor hands it on.
  void Gui(int message, int intParam, void* vpParam) {
    GUIMESSAGE msg{message, nullptr, intParam, vpParam};
    Dispatcher::Call call(Dispatcher::Get());
    Dispatcher::Get().Deliver(*instance, Inner(component_), LibraryElement(), kGuiInput, &msg, sizeof msg);
  }
  void SetDisplayMode(int displayMode) {
    BSTMESSAGE mode{STDMSG_DISPLAYMODE, nullptr, displayMode, view0_.hwnd()};
    instance->SendToRoot(&mode);
  }

  void Feed(OwnInput input, void* data, int size) {
    Put(sources_.at(static_cast<size_t>(input - 1)), data, size);
  }
  void FeedFoo(int32_t value) { Feed(kFooInput, &value, sizeof value); }
  void FeedCaption(const char* text) {
    PinString item{static_cast<int32_t>(std::strlen(text)), text};
    Feed(kCaptionInput, &item, sizeof item);
  }
  void FeedFire() {
    int32_t impuls = 1;
    Feed(kFireInput, &impuls, sizeof impuls);
  }

  std::vector<BYTE> SavedComponentState() { return tolq::testlib::SavedElementState(LibraryElement()); }

  // Saves the diagram to a file and opens it again (`whileClosed` runs between), with new
  // sources and recorders on the component.
  void SaveAndReopen(const std::function<void()>& whileClosed = {}) {
    tolq::testlib::SaveAndReopen(&instance, "activex.wvr", whileClosed);
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(Component(), nullptr);
    heard_ = {};
    Wire();
  }

  tolq::testctl::State* state_ = nullptr;
  int component_ = 0;
  std::vector<int> sources_;
  Heard heard_;
  HostWindow view0_, view1_, view2_;
};

// ---------------------------------------------------------------------------------------
// Hosting in a running diagram

TEST_F(OcxEngine, HostedInViewOneAndDrivenThroughItsPins) {
  CTolqTestCtlComponent* component = Place(kTestCtlFile);
  ASSERT_NE(component, nullptr) << "the element file names the test components' library and type 1";
  EXPECT_EQ(component->GetControlWnd(), nullptr) << "the control is made at the attach";
  Attach(DISPLAYMODE_RUN);
  ASSERT_EQ(component->GetLevel(), 1);
  const HWND control = component->GetControlWnd();
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(GetParent(control), view1_.hwnd());
  EXPECT_EQ(component->GetObjectWindow(SHELL_VIEW), control);
  EXPECT_FALSE(GetWindowLongA(control, GWL_STYLE) & WS_CLIPSIBLINGS);
  EXPECT_TRUE(Shown(control));

  // At the component's place in the view, one pixel larger to the right and bottom.
  RECT logical{};
  component->GetObjectRect(&logical);
  POINT corners[2] = {{logical.left, logical.top}, {logical.right, logical.bottom}};
  component->MapViewPoints(SHELL_VIEW, 2, corners, corners);
  const RECT expected{corners[0].x, corners[0].y, corners[1].x + 1, corners[1].y + 1};
  RECT frame{};
  GetWindowRect(control, &frame);
  MapWindowPoints(HWND_DESKTOP, view1_.hwnd(), reinterpret_cast<POINT*>(&frame), 2);
  EXPECT_TRUE(EqualRect(&frame, &expected)) << frame.left << "," << frame.top << "," << frame.right << ","
                                            << frame.bottom;

  // Editing and running switch the window and the ambient user mode the control reads.
  const struct {
    const char* what;
    int displayMode;
    bool enabled;
    LONG userMode;
  } modes[] = {{"editing", DISPLAYMODE_EDIT, false, 0}, {"running", DISPLAYMODE_RUN, true, 1}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.what);
    SetDisplayMode(m.displayMode);
    EXPECT_EQ(IsWindowEnabled(control) != 0, m.enabled);
    EXPECT_EQ(state_->recorded.userMode, m.userMode);
  }

  // Foo(3, "ab") answers 3 + 2; the caption reaches the control's window; Fire makes the
  // control's Changed leave with its value.
  FeedFoo(3);
  EXPECT_EQ(heard_.foo, std::vector<int32_t>{5});
  FeedCaption("Gr\xFC\xDF" "e");
  EXPECT_EQ(WindowText(control), "Gr\xFC\xDF" "e");
  state_->value = 42;
  FeedFire();
  EXPECT_EQ(heard_.changed, std::vector<int32_t>{42});
}

// ---------------------------------------------------------------------------------------
// State through a real file

TEST_F(OcxEngine, TheControlComesBackWithItsPropertiesFromTheFile) {
  using namespace tolq::testctl;
  MessageBoxCapture boxes;
  // Every kind of object but the dispatch object (which reads back empty and is therefore
  // written back otherwise).
  tolq::testing::PersistEveryKind(state_, kAllObjectProperties & ~(1 << kDispatchProperty));

  CTolqTestCtlComponent* component = Place(kTestCtlFile);
  ASSERT_NE(component, nullptr);
  Attach(DISPLAYMODE_EDIT);
  VARIANT value = Long(4711);
  EXPECT_EQ(component->PropertyPut("Value", 1, &value, nullptr), S_OK);
  FeedCaption("Gespeichert");
  const std::vector<BYTE> saved = SavedComponentState();

  SaveAndReopen([&] { tolq::testing::ForgetEveryKind(state_); });
  ExpectSameRecords(SavedComponentState(), saved, Bitmaps::kSameKind);
  EXPECT_EQ(state_->loaded.font, 0) << "no control before the attach";

  Attach(DISPLAYMODE_RUN);
  component = Component();
  ASSERT_EQ(component->GetLevel(), 1);
  ASSERT_NE(component->GetControlWnd(), nullptr);
  EXPECT_EQ(WindowText(component->GetControlWnd()), "Gespeichert");
  EXPECT_EQ(state_->value, 4711) << "the top-level Value, not the nested one";
  tolq::testing::ExpectEveryKindBack(*state_);
  EXPECT_TRUE(boxes.Boxes().empty());

  // The opened diagram runs.
  FeedFoo(10);
  EXPECT_EQ(heard_.foo, std::vector<int32_t>{12});
}

TEST_F(OcxEngine, AMissingControlLeavesItsSavedPropertiesAsTheyWere) {
  GoneControl gone;
  ASSERT_TRUE(gone.Ready());
  ASSERT_EQ(gone.Register(), S_OK);
  CTolqTestCtlComponent* component = Place(kTestCtlGoneFile);
  ASSERT_NE(component, nullptr);
  Attach(DISPLAYMODE_RUN);
  ASSERT_NE(component->GetControlWnd(), nullptr);
  VARIANT value = Long(31);
  EXPECT_EQ(component->PropertyPut("Value", 1, &value, nullptr), S_OK);
  FeedCaption("Zur\xFC" "ck");
  const std::vector<BYTE> saved = SavedComponentState();

  SaveAndReopen([&] { ASSERT_EQ(gone.Unregister(), S_OK); });
  Attach(DISPLAYMODE_RUN);
  component = Component();
  ASSERT_EQ(component->GetLevel(), 1);
  EXPECT_EQ(component->GetControlWnd(), nullptr) << "opened and attached without the control";
  RECT rect{0, 0, 10, 10};
  EXPECT_EQ(component->Create(tolq::testing::kTestCtlGoneClsid, &rect, view1_.hwnd()), E_FAIL);
  EXPECT_TRUE(component->RecordsStored());
  FeedFoo(3);
  EXPECT_TRUE(heard_.foo.empty()) << "the method call fails without the control";
  ExpectSameRecords(SavedComponentState(), saved, Bitmaps::kSameBytes);
  EXPECT_EQ(SavedComponentState(), saved) << "the stored properties are written back unchanged";

  SaveAndReopen([&] { ASSERT_EQ(gone.Register(), S_OK); });
  gone.state()->value = 0;
  Attach(DISPLAYMODE_RUN);
  component = Component();
  ASSERT_EQ(component->GetLevel(), 1);
  ASSERT_NE(component->GetControlWnd(), nullptr) << "registered again, the control is back";
  EXPECT_EQ(gone.state()->value, 31);
  EXPECT_EQ(WindowText(component->GetControlWnd()), "Zur\xFC" "ck");
}

// ---------------------------------------------------------------------------------------
// Hostile stored state

TEST_F(OcxEngine, DamagedStatesLoadWhatIsWholeIntoARealElement) {
  CTolqTestCtlComponent* component = Place(kTestCtlFile);
  ASSERT_NE(component, nullptr);
  // Stored records (no control yet): Count, a 16-colour bitmap, Title.
  VARIANT count = Long(17);
  component->WriteProperty(L"Count", &count);
  VARIANT picture;
  VariantInit(&picture);
  picture.vt = VT_UNKNOWN;
  picture.punkVal = tolq::testctl::BitmapPicture(4);
  ASSERT_NE(picture.punkVal, nullptr);
  component->WriteProperty(L"Bild", &picture);
  VariantClear(&picture);
  VARIANT title = Text(L"ab");
  component->WriteProperty(L"Title", &title);
  VariantClear(&title);
  const OcxState good = OcxState::Of(SavedComponentState());
  // Records: 0 header, 1 count, 2-5 Count (name, parent, type, value), 6-11 Bild (name,
  // parent, type, kind, picture type, BMP image), 12-15 Title.
  ASSERT_EQ(good.records.size(), 16u);
  const int32_t negative = -1, huge = 0x7FFFFFFF, unknownKind = 7;
  std::vector<BYTE> lyingBmp = good.records[11];
  lyingBmp[18] = 0x7F;  // the width's high byte
  const std::vector<BYTE> noTerminator{'C', 'o', 'u', 'n', 't'};
  struct Case {
    const char* what;
    int record;
    std::vector<BYTE> replacement;
    bool count, title;
  };
  const Case cases[] = {
      {"a header of twelve bytes", 0, std::vector<BYTE>(12, 'V'), false, false},
      {"a negative count", 1, {BYTE(negative), 0xFF, 0xFF, 0xFF}, false, false},
      {"a count past the limit", 1, {BYTE(huge), 0xFF, 0xFF, 0x7F}, false, false},
      {"a name without terminator", 2, noTerminator, false, false},
      {"a type of three bytes", 4, {3, 0, 0}, false, false},
      {"a value of the wrong width", 5, {17, 0}, false, true},
      // What follows an unknown kind cannot be told apart from the next property.
      {"an unknown kind", 9, {BYTE(unknownKind), 0, 0, 0}, true, false},
      {"a BMP whose width lies", 11, lyingBmp, true, true},
      {"a text without terminator", 15, {'a', 'b'}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<BYTE> bytes = good.With(static_cast<size_t>(c.record), c.replacement);
    GuardedBuffer guarded(bytes);
    ASSERT_EQ(LibraryElement().library->LoadElement(guarded.data(), static_cast<int>(bytes.size())), S_OK);
    component = Component();
    ASSERT_NE(component, nullptr) << "the element is still there";
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(component->ReadProperty(L"Count", &v) == S_OK && v.lVal == 17, c.count);
    VariantClear(&v);
    const HRESULT titleRead = component->ReadProperty(L"Title", &v);
    EXPECT_EQ(titleRead == S_OK && v.vt == VT_BSTR && v.bstrVal && std::wstring(v.bstrVal) == L"ab", c.title);
    VariantClear(&v);
    SavedComponentState();  // and it saves again
  }

  // The process goes on: the diagram is saved, opened, attached and run.
  SaveAndReopen();
  Attach(DISPLAYMODE_RUN);
  ASSERT_NE(Component()->GetControlWnd(), nullptr);
  FeedFoo(1);
  EXPECT_EQ(heard_.foo, std::vector<int32_t>{3});
}

// ---------------------------------------------------------------------------------------
// Printing view 1

TEST_F(OcxEngine, PrintingViewOneDrawsThroughTheControlsViewObject) {
  CTolqTestCtlComponent* component = Place(kTestCtlFile);
  ASSERT_NE(component, nullptr);
  Attach(DISPLAYMODE_RUN);
  ASSERT_NE(component->GetControlWnd(), nullptr);
  ASSERT_TRUE(tolq::testing::InstallTestPrinters(tolq::testing::kFilePrinterName));
  HDC printer = CreateDCA(nullptr, tolq::testing::kFilePrinterName, nullptr, nullptr);
  ASSERT_NE(printer, nullptr);
  const int draws = state_->recorded.draws;
  DrawRecord record{{0, 0, 400, 300}, printer};
  Gui(GUIMSG_DRAWVIEW1, SHELL_VIEW, &record);
  EXPECT_EQ(state_->recorded.draws, draws + 1) << "one drawing through IViewObject::Draw";
  EXPECT_EQ(state_->recorded.drawTechnology, DT_RASPRINTER);
  DeleteDC(printer);
}

}  // namespace
