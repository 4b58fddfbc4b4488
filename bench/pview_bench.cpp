// Painting cost of the process-visualisation components: paints per second of the
// fill-level indicator (flat, shaded, with labels), of the pointer gauge (round, with labels,
// the fitted font cached), of the pie chart (eleven entries, raised) and of the seven-segment
// display in a
// 120 x 100 window while 1000 value changes arrive, each followed by UpdateWindow, against a
// plain GDI window of the same size that fills a memory bitmap and copies it (the baseline,
// in its own file); then the paints when 1000 value changes arrive and only the message
// loop paints (the invalidations merge).
// Prints `name value unit` lines.
//
// Usage: pview_bench [changes]
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "BenchClock.h"
#include "FStand.h"
#include "FakeWindowRegistry.h"
#include "Led.h"
#include "Torte.h"
#include "Zeiger.h"
#include "SubclassRegistry.h"
#include "TolqPView.h"
#include "WindowMap.h"
#include "pview_baseline.h"

using namespace tolq::pview;

namespace {

constexpr int kWidth = 120, kHeight = 100;

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// A host window of view 1 with one component placed in it, its window 120 x 100.
struct Placed {
  HWND host;
  std::unique_ptr<CPViewComponent> component;
};

template <class C>
Placed Place(tolq::testing::FakeWindowRegistry& registry) {
  Placed placed{CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr),
                std::make_unique<C>()};
  CPViewComponent& c = *placed.component;
  HWND host = placed.host;
  GUIMESSAGE hostWindow{GUIMSG_HOSTWINDOW, nullptr, SHELL_VIEW, &host};
  c.MessageToElObj(nullptr, 1, 2, &hostWindow);
  BSTMESSAGE level{STDMSG_LEVELUP, nullptr, 0, nullptr};
  c.MessageToElObj(nullptr, 1, 1, &level);
  BSTMESSAGE mode{STDMSG_DISPLAYMODE, nullptr, 2, host};
  c.MessageToElObj(nullptr, 1, 1, &mode);
  GUIMESSAGE attach{GUIMSG_ATTACHHOST, nullptr, 0, registry.Get()};
  c.MessageToElObj(nullptr, 1, 2, &attach);
  if (HWND window = c.Window())
    SetWindowPos(window, nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER);
  Pump();
  return placed;
}

// Paints per second while `changes` values arrive, each followed by UpdateWindow.
template <class Change, class Count>
double PaintsPerSecond(HWND window, int changes, Change change, Count count) {
  const int before = count();
  const double start = tolq::bench::NowMs();
  for (int i = 0; i < changes; ++i) {
    change(i);
    UpdateWindow(window);
  }
  const double ms = tolq::bench::NowMs() - start;
  return ms > 0 ? (count() - before) * 1000.0 / ms : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int changes = argc > 1 ? std::atoi(argv[1]) : 1000;
  RegisterWindowClasses(GetModuleHandleA(nullptr));
  CreateHwndMap();
  tolq::testing::FakeWindowRegistry registry;
  int segment = 0x40;
  registry.SetHandler(tolq::testing::FakeWindowRegistry::kCreateSegment, [&](const tolq::testing::FakeCall& call) {
    *call.Arg<int*>(0) = ++segment;
    return 0;
  });

  struct Variant {
    const char* name;
    int columnType, shading, labels;
  };
  const Variant variants[] = {{"fstand_flat", 0, 0, 0}, {"fstand_shaded", 0, 1, 0}, {"fstand_labels", 0, 1, 1},
                              {"fstand_cylinder", 1, 1, 1}};
  for (const Variant& v : variants) {
    Placed placed = Place<CFStand>(registry);
    auto* fstand = static_cast<CFStand*>(placed.component.get());
    FStandProps& p = fstand->MutableProps();
    p.columnType = v.columnType;
    p.shading = v.shading;
    p.labels = v.labels;
    const double rate = PaintsPerSecond(
        fstand->Window(), changes, [&](int i) { fstand->SetCurrentValue(-1.0 + 2.0 * (i % 100) / 100.0); },
        [&] { return fstand->PaintCount(); });
    std::printf("%s_paints_per_s %.0f 1/s\n", v.name, rate);
    DestroyWindow(placed.host);
  }
  {
    Placed placed = Place<CZeiger>(registry);
    auto* gauge = static_cast<CZeiger*>(placed.component.get());
    const double rate = PaintsPerSecond(
        gauge->Window(), changes, [&](int i) { gauge->SetCurrentValue(20.0 * (i % 100) / 100.0); },
        [&] { return gauge->PaintCount(); });
    std::printf("zeiger_paints_per_s %.0f 1/s\n", rate);
    DestroyWindow(placed.host);
  }
  {
    Placed placed = Place<CTorte>(registry);
    auto* pie = static_cast<CTorte*>(placed.component.get());
    pie->MutableSettings().type = static_cast<int>(TorteType::kRaised);
    // Eleven named entries arrive as an array, one value changed each time.
    static const char kName[] = "Wert";
    TorteEntry entries[11];
    for (TorteEntry& entry : entries)
      entry = {1.0, 5, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(kName))};
    const std::int32_t sizes[] = {11};
    const double rate = PaintsPerSecond(
        pie->Window(), changes,
        [&](int i) {
          entries[i % 11].value = 1.0 + i % 7;
          pie->SetEntries(1, sizes, entries);
        },
        [&] { return pie->PaintCount(); });
    std::printf("torte_paints_per_s %.0f 1/s\n", rate);
    DestroyWindow(placed.host);
  }
  {
    Placed placed = Place<CLED>(registry);
    auto* led = static_cast<CLED*>(placed.component.get());
    const double rate = PaintsPerSecond(
        led->Window(), changes, [&](int i) { led->SetFloatValue(i * 0.125); }, [&] { return led->PaintCount(); });
    std::printf("led_paints_per_s %.0f 1/s\n", rate);
    DestroyWindow(placed.host);
  }
  {
    HWND plain = CreateWindowExA(0, tolq::bench::PlainPaintClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    Pump();
    const double rate = PaintsPerSecond(
        plain, changes, [&](int) { InvalidateRect(plain, nullptr, FALSE); },
        [] { return tolq::bench::PlainPaintCount(); });
    std::printf("plain_gdi_paints_per_s %.0f 1/s\n", rate);
    DestroyWindow(plain);
  }
  {
    Placed placed = Place<CFStand>(registry);
    auto* fstand = static_cast<CFStand*>(placed.component.get());
    const int before = fstand->PaintCount();
    for (int i = 0; i < changes; ++i)
      fstand->SetCurrentValue(-1.0 + 2.0 * (i % 100) / 100.0);
    Pump();
    std::printf("fstand_paints_per_%d_changes_in_loop %d paints\n", changes, fstand->PaintCount() - before);
    DestroyWindow(placed.host);
  }
  FreeSubclassRegistry();
  FreeHwndMap();
  return 0;
}
