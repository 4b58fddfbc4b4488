// Cost of pasting and deleting many components in the diagram editor: N adders of the editor's
// element file in one diagram of the registered engine, all selected with one rubber band and
// copied; then the paste at the cursor and the delete of the pasted copies through the host's
// view commands. For N = 1,000, 4,000 and 10,000: paste_1k_ms, delete_1k_ms, paste_4k_ms,
// delete_4k_ms, paste_10k_ms, delete_10k_ms and the ratios of 4k and 10k to 1k (4 and 10 mean
// linear growth).
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchClock.h"
#include "InstrMarks.h"
#include "testing/editor/EditorHost.h"
#include "EditorLibrary.h"
#include "ElemObjectUIEditRun.h"
#include "HostWindow.h"
#include "TolqEngine.h"
#include "TolqMessages.h"

using namespace tolq::editor::testing;

namespace {

using tolq::bench::NowMs;

// Windows of the instruction counter (bench/insncount.c; TOLQ_INSTR_MARKS): bench/instr_profile.py
// over windows 0 and 1 (or 2 and 3) shows by function what grows from 1k to 4k, over 0 and 4
// (or 2 and 5) what grows from 1k to 10k.
struct CounterWindows {
  // The window ids the two marked steps report under; the clock and the marks enclose the same
  // command.
  int paste;
  int remove;
};
// The six ids differ because a begin mark zeroes its window's count in insncount.c, so a shared id
// would lose the earlier run. They must stay below kWindows (8) there, or the mark is ignored.
constexpr CounterWindows kSmallWindows{0, 2}, kLargeWindows{1, 3}, kLargestWindows{4, 5};

// The 80 x 60 pitch leaves gaps of 40 and 30 between adders of 40 x 30, and the margin leaves free
// ground for the rubber band to start on.
constexpr int kColumns = 50, kSpacingX = 80, kSpacingY = 60, kMargin = 60;

// Exits without unwinding, so it fits any failed check, but destructors of the caller's locals do
// not run.
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "edit_bench: %s\n", what);
  std::exit(1);
}

struct Timing {
  double pasteMs;
  double deleteMs;
};

// Measures one diagram size per Run. The service pointer is borrowed and must outlive the object.
class Bench {
 public:
  explicit Bench(SystemService* service) : service_(service) {}

  // Builds a fresh diagram, selects and copies all of it, then times the two commands. The delete
  // depends on the paste leaving its copies selected, so nothing may change the selection between
  // them.
  Timing Run(int n, CounterWindows windows) {
    EngineInstance* created = nullptr;
    if (service_->NewDiagram("edit_bench.wvr", &created) != ENGINE_OK)
      Fail("no new diagram");
    auto instance = tolq::ComPtr<EngineInstance>::Adopt(created);
    int id = 0, identity = 0;
    if (CreateElementOf(*instance.get(), CLSID_TolqEdit, 1, &id, &identity) != ENGINE_OK)
      Fail("no editor element");
    ComponentRecord* root = instance->GetComponent(1);
    // Rounds up so that a partly filled last row still gets its height: n = 1000 gives 20 rows and
    // a diagram of 4120 x 1320, n = 10000 gives 200 rows and a height of 12120.
    const int rows = (n + kColumns - 1) / kColumns;
    const LONG width = 2 * kMargin + kColumns * kSpacingX, height = 2 * kMargin + rows * kSpacingY;
    root->boundary->rect = RECT{0, 0, width, height};
    std::vector<ComponentNode*> placed;
    for (int i = 0; i < n; ++i) {
      // The middle of cell i, filled row by row: i = 51 is column 1, row 1, so (180, 150).
      const POINT centre{kMargin + (i % kColumns) * kSpacingX + kSpacingX / 2,
                         kMargin + (i / kColumns) * kSpacingY + kSpacingY / 2};
      ComponentNode* node = PlaceComponentFromFile(instance.get(), root, "EditorTestAdder.gec", centre, SIZE{40, 30});
      if (!node)
        Fail("the adder cannot be placed");
      placed.push_back(node);
    }
    tolq::testing::HostWindow host;
    auto registry = MakeWindowRegistry();
    if (!registry)
      Fail("no window registry");
    // Declared after the host window and the registry, so it is destroyed before both.
    HostAttachment attachment;
    const int instanceId = attachment.Attach(instance.get(), host.hwnd(), registry.get());
    for (size_t i = 0; i < placed.size(); ++i) {
      // Sent only after Attach, because the record carries the instance id that Attach returns.
      const tolq::editor::SetupRecord setup{tolq::editor::kSetupMessage, instanceId, 1, placed[i]};
      instance->SendToElement(placed[i]->elementId, &setup);
      ViewTransform to{};
      // Repeats the centre used at placement; the two formulas must stay alike.
      tolq::SetTranslateTransform(&to, kMargin + (static_cast<int>(i) % kColumns) * kSpacingX + kSpacingX / 2,
                                  kMargin + (static_cast<int>(i) / kColumns) * kSpacingY + kSpacingY / 2);
      instance->SetElementTransform(placed[i]->elementId, 0, &to);
    }

    // Everything in one rubber band, copied.
    Mouse(instance.get(), GUIMOUSE_LEFTDOWN, POINT{kMargin / 2, kMargin / 2});
    // For n = 1000 the band runs from (30, 30) to (4090, 1290), past the last adder's centre at
    // (4020, 1230). A change to the margin or pitch must keep every adder inside it.
    Mouse(instance.get(), GUIMOUSE_MOVE, POINT{width - kMargin / 2, height - kMargin / 2});
    Mouse(instance.get(), GUIMOUSE_LEFTUP, POINT{width - kMargin / 2, height - kMargin / 2});
    Command(instance.get(), EDVIEW_COPY);

    // Includes the originals, so the checks below compare against this number and not against
    // zero.
    const int before = Count(root);
    double start = NowMs();
    marks_.Begin(windows.paste);
    Command(instance.get(), EDVIEW_PASTE);
    marks_.End(windows.paste);
    const double pasteMs = NowMs() - start;
    // Counted after the clock has stopped, so walking the node list is not part of the figure.
    if (Count(root) != before + n)
      Fail("the paste did not insert every copy");
    start = NowMs();
    marks_.Begin(windows.remove);
    Command(instance.get(), EDVIEW_DELETE);
    marks_.End(windows.remove);
    const double deleteMs = NowMs() - start;
    if (Count(root) != before)
      Fail("the delete did not remove every copy");

    instance->SetCopyComponents(nullptr, 0);
    registry->RemoveWindow(host.hwnd());
    return Timing{pasteMs, deleteMs};
  }

 private:
  // Sends a cursor query at the same point before each mouse event. The records point to locals,
  // so they are valid only during the calls.
  static void Mouse(EngineInstance* instance, int event, POINT p) {
    GUIMESSAGE query{GUIMSG_CURSORQUERY, &p, 0, nullptr};
    instance->SendGuiMessage(&query);
    MOUSEMESSAGE record{event, &p, 0, nullptr};
    GUIMESSAGE gui{GUIMSG_MOUSE, nullptr, 0, &record};
    instance->SendGuiMessage(&gui);
  }
  static void Command(EngineInstance* instance, int operation) {
    struct ViewCommand command{EDMSG_VIEWCOMMAND, 0, operation, nullptr};
    instance->ViewCommand(&command);
  }
  // Counts the diagram nodes directly in the root's list, without descending into them; an empty
  // list gives 0.
  static int Count(const ComponentRecord* root) {
    int count = 0;
    for (const ComponentNode* node = root->firstNode; node; node = node->next)
      count += node->kind == KIND_DIAGRAM ? 1 : 0;
    return count;
  }

  SystemService* service_;
  tolq::bench::InstrMarks marks_;
};

}  // namespace

int main() {
  CoInitialize(nullptr);
  {
    // The inner block releases the service before CoUninitialize runs.
    tolq::ComPtr<SystemService> service;
    if (CoCreateInstance(CLSID_SystemService, nullptr, CLSCTX_INPROC_SERVER, IID_SystemService,
                         service.put_void()) != S_OK)
      Fail("no registered engine");
    service->SetLoopThresholds(0, 0);
    Bench bench(service.get());
    // Each size is printed before the next one runs, so a later failure keeps the earlier figures.
    const Timing small = bench.Run(1000, kSmallWindows);
    std::printf("paste_1k_ms %.1f ms\n", small.pasteMs);
    std::printf("delete_1k_ms %.1f ms\n", small.deleteMs);
    const Timing large = bench.Run(4000, kLargeWindows);
    std::printf("paste_4k_ms %.1f ms\n", large.pasteMs);
    std::printf("delete_4k_ms %.1f ms\n", large.deleteMs);
    const Timing largest = bench.Run(10000, kLargestWindows);
    std::printf("paste_10k_ms %.1f ms\n", largest.pasteMs);
    std::printf("delete_10k_ms %.1f ms\n", largest.deleteMs);
    // A small time of 0 prints 0.00 instead of dividing by it; 12.5 ms growing to 50 ms prints
    // 4.00.
    std::printf("paste_4k_to_1k %.2f ratio\n", small.pasteMs > 0 ? large.pasteMs / small.pasteMs : 0.0);
    std::printf("delete_4k_to_1k %.2f ratio\n", small.deleteMs > 0 ? large.deleteMs / small.deleteMs : 0.0);
    std::printf("paste_10k_to_1k %.2f ratio\n", small.pasteMs > 0 ? largest.pasteMs / small.pasteMs : 0.0);
    std::printf("delete_10k_to_1k %.2f ratio\n", small.deleteMs > 0 ? largest.deleteMs / small.deleteMs : 0.0);
  }
  CoUninitialize();
  return 0;
}
