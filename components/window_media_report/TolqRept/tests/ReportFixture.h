// The stand-in host of the report component tests: a view-1 and a view-2 window, a fake
// message engine that records the outputs and, as the editor does, hands GUI message 63 on
// output 1 to every placed component, a fake graphics host that keeps the pick polygons, and
// 24-bit bitmaps to draw into.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/EngineServices.h"
#include "testing/framework/FakeEngine.h"
#include "testing/framework/FakeMessageEngine.h"
#include "testing/framework/FakeWindowRegistry.h"
#include "base/Handles.h"
#include "testing/framework/SheetDriver.h"
#include "ReptLibrary.h"
#include "ReptRes.h"
#include "engine/include/TolqMessages.h"

namespace tolq::rept::testing {

inline constexpr int kInputStandard = 1;
inline constexpr int kInputGui = 2;
inline constexpr int kInputOwnFirst = 3;
// The report's own inputs: forget the chosen printer, choose one, print.
inline constexpr int kInputForget = 3, kInputChoose = 4, kInputPrint = 5;
inline constexpr int kPrintView = 2;

inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kGray = RGB(128, 128, 128);

// A white 24-bit DIB section with a memory DC, read back by pixels.
class Dib {
 public:
  Dib(int width, int height) : width_(width), height_(height), dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_.reset(CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    bits_ = static_cast<BYTE*>(bits);
    old_ = SelectObject(dc_.get(), bitmap_.get());
    RECT all{0, 0, width, height};
    FillRect(dc_.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~Dib() { SelectObject(dc_.get(), old_); }
  Dib(const Dib&) = delete;
  Dib& operator=(const Dib&) = delete;

  HDC dc() const { return dc_.get(); }
  RECT Whole() const { return {0, 0, width_, height_}; }
  COLORREF Pixel(int x, int y) const {
    GdiFlush();
    const BYTE* p = bits_ + y * Stride() + x * 3;
    return RGB(p[2], p[1], p[0]);
  }
  // The pixel rows, for comparing two drawings.
  std::vector<BYTE> Bytes() const {
    GdiFlush();
    return std::vector<BYTE>(bits_, bits_ + Stride() * height_);
  }

 private:
  int Stride() const { return (width_ * 3 + 3) & ~3; }
  int width_, height_;
  tolq::UniqueMemoryDc dc_;
  tolq::UniqueBitmap bitmap_;
  BYTE* bits_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// One pick polygon the component gave the graphics host.
struct PickPolygon {
  int pickId;
  std::vector<POINT> points;
};

enum class Close { kOk, kCancel };

class ReportFixture : public ::testing::Test {
 protected:
  static constexpr int kElementId = 6;

  void SetUp() override {
    registry_.SetHandler(tolq::testing::FakeWindowRegistry::kCreateSegment, [this](const tolq::testing::FakeCall& call) {
      *call.Arg<int*>(0) = ++lastSegment_;
      return 0;
    });
    registry_.SetHandler(tolq::testing::FakeWindowRegistry::kSetPickId, [this](const tolq::testing::FakeCall& call) {
      pickId_ = call.Arg<int>(0);
      return 0;
    });
    registry_.SetHandler(tolq::testing::FakeWindowRegistry::kPolygon, [this](const tolq::testing::FakeCall& call) {
      const int count = *call.Arg<int*>(0);
      const float* triples = call.Arg<const float*>(1);
      PickPolygon polygon{pickId_, {}};
      for (int i = 0; i < count; ++i)
        polygon.points.push_back({static_cast<LONG>(triples[3 * i]), static_cast<LONG>(triples[3 * i + 1])});
      polygons_.push_back(polygon);
      return 0;
    });
    engine_.OnRouteOutput([this](SCPU*, int, int output, void* data, int size) { Route(output, data, size); });
    for (HWND* host : {&view1_, &view2_}) {
      *host = CreateWindowExA(0, HostClass(), "Ansicht", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                              GetModuleHandleA(nullptr), this);
      if (ShowViews()) {
        ShowWindow(*host, SW_SHOWNOACTIVATE);
        UpdateWindow(*host);
      }
    }
  }

  // Whether the view windows are shown: their invalidated areas can be read back only then.
  // Hidden ones save the second or two that Wine waits for each shown window to go.
  virtual bool ShowViews() const { return true; }

  void TearDown() override {
    components_.clear();
    DestroyWindow(view1_);
    DestroyWindow(view2_);
    tolq::ReleaseMessageEngine();
  }

  // A component of class C placed at level 1 in the two views, attached to the graphics host.
  template <class C>
  C* Place() {
    auto owned = std::make_unique<C>();
    C* component = owned.get();
    components_.push_back(std::move(owned));
    Gui(component, GUIMSG_HOSTWINDOW, SHELL_VIEW, &view1_);
    Gui(component, GUIMSG_HOSTWINDOW, kPrintView, &view2_);
    Standard(component, STDMSG_LEVELUP);
    Standard(component, STDMSG_DISPLAYMODE, 1, view1_);
    Gui(component, GUIMSG_ATTACHHOST, 0, registry_.Get());
    sent_.clear();
    return component;
  }

  void Gui(CElemObjectUI* component, int message, int view = 0, void* vpParam = nullptr, void* sender = nullptr) {
    GUIMESSAGE msg{message, sender, view, vpParam};
    component->MessageToElObj(context_, kElementId, kInputGui, &msg);
  }
  void Standard(CElemObjectUI* component, int message, int intParam = 0, void* vpParam = nullptr) {
    BSTMESSAGE msg{message, nullptr, intParam, vpParam};
    component->MessageToElObj(context_, kElementId, kInputStandard, &msg);
  }
  void Input(CElemObjectUI* component, int input, void* data) {
    component->MessageToElObj(context_, kElementId, input, data);
  }
  void Pulse(CElemObjectUI* component, int input) { Input(component, input, ImpulsData()); }
  // The context menu's command "Eigenschaften", as the host hands it back.
  void ChooseProperties(CElemObjectUI* component) {
    int command = ID_REPT_PROPERTIES;
    Gui(component, GUIMSG_MENUSELECT, SHELL_VIEW, &command, component->Self());
  }
  // Opens the component's sheet through its menu command, fills one of its pages in (the
  // first unless `page` says which) and closes it.
  template <class Fill>
  void Sheet(CElemObjectUI* component, Fill fill, Close close = Close::kOk, int page = 0) {
    bool filled = false;
    tolq::testing::SheetDriver driver({[&] {
      driver.sheet = tolq::testing::FindThreadSheet();
      ASSERT_NE(driver.sheet, nullptr) << "the sheet did not open";
      if (page != 0)
        SendMessageA(driver.sheet, PSM_SETCURSEL, static_cast<WPARAM>(page), 0);
      fill(reinterpret_cast<HWND>(SendMessageA(driver.sheet, PSM_GETCURRENTPAGEHWND, 0, 0)));
      filled = true;
      SendMessageA(driver.sheet, PSM_PRESSBUTTON, close == Close::kOk ? PSBTN_OK : PSBTN_CANCEL, 0);
    }});
    ChooseProperties(component);
    EXPECT_TRUE(filled) << "the sheet's page was not filled in";
  }
  // Draws the component for a view as GUI message 3 does.
  void DrawInto(CElemObjectUI* component, const Dib& dib, int view = SHELL_VIEW) {
    DrawRecord record{dib.Whole(), dib.dc()};
    component->OnDraw(view, dib.dc(), &record.rect);
  }
  // The view-1 transform of a component: the host's view scaled and moved.
  void SetViewTransform(CElemObjectUI* component, ViewTransform* transform) {
    Gui(component, GUIMSG_BASETRANSFORM, SHELL_VIEW, transform);
  }

  // Whether a pick polygon of the id holds the point (rectangles only: their bounds).
  bool Picks(int pickId, POINT point) const {
    for (const PickPolygon& polygon : polygons_) {
      if (polygon.pickId != pickId || polygon.points.empty())
        continue;
      RECT bounds{polygon.points[0].x, polygon.points[0].y, polygon.points[0].x, polygon.points[0].y};
      for (const POINT& p : polygon.points) {
        bounds.left = std::min(bounds.left, p.x);
        bounds.top = std::min(bounds.top, p.y);
        bounds.right = std::max(bounds.right, p.x);
        bounds.bottom = std::max(bounds.bottom, p.y);
      }
      if (PtInRect(&bounds, point))
        return true;
    }
    return false;
  }

  struct Sent {
    int output;
    int message;  // of a GUI message, else 0
    int intParam;
  };
  std::vector<Sent> SentOn(int output) const {
    std::vector<Sent> found;
    for (const Sent& s : sent_)
      if (s.output == output)
        found.push_back(s);
    return found;
  }
  std::vector<int> GuiMessagesSent() const {
    std::vector<int> found;
    for (const Sent& s : sent_)
      if (s.output == 1)
        found.push_back(s.message);
    return found;
  }

  tolq::testing::FakeMessageEngine engine_;
  tolq::testing::ScopedClassRegistration registration_{CLSID_MessageEngine, &engine_};
  tolq::testing::FakeWindowRegistry registry_;
  SCPU* context_ = engine_.MakeContext({});
  HWND view1_ = nullptr;
  HWND view2_ = nullptr;
  std::vector<std::unique_ptr<CElemObjectUI>> components_;
  std::vector<Sent> sent_;
  std::vector<PickPolygon> polygons_;
  std::vector<DrawRecord> printRecords_;
  SIZE printViewport_{};  // of the device context of the latest GUI message 63
  int changedReports_ = 0;
  int lastSegment_ = 0x40;
  int pickId_ = 0;

 private:
  void Route(int output, void* data, int size) {
    Sent sent{output, 0, 0};
    if (output == 1 && size == static_cast<int>(sizeof(GUIMESSAGE)) && data) {
      auto* msg = static_cast<GUIMESSAGE*>(data);
      sent.message = msg->Message;
      sent.intParam = msg->intParam;
      if (msg->Message == GUIMSG_DRAWVIEW1 && msg->vpParam) {
        const auto* record = static_cast<const DrawRecord*>(msg->vpParam);
        printRecords_.push_back(*record);
        GetViewportExtEx(record->hdc, &printViewport_);
        // As the editor does: every component of the level draws itself onto the paper.
        for (const auto& component : components_)
          Gui(component.get(), GUIMSG_DRAWVIEW1, msg->intParam, msg->vpParam);
      }
    }
    sent_.push_back(sent);
  }

  static const char* HostClass() {
    static const ATOM atom = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = &ReportFixture::HostProc;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.lpszClassName = "TolqReptTestHost";
      wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
      return RegisterClassA(&wc);
    }();
    (void)atom;
    return "TolqReptTestHost";
  }

  static LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE)
      SetWindowLongPtrA(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
    auto* self = reinterpret_cast<ReportFixture*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self && message == HM_CHANGED) {
      ++self->changedReports_;
      return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }
};

}  // namespace tolq::rept::testing
