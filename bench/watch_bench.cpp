// Cost of one value report to the debug window: HM_WATCHVALUE handled by the real debug
// window for an Integer watch, and for a String of 1 KB shown as a memory dump (86 lines).
// Prints watch_value_int_us and watch_value_string_us (microseconds per message).
//
// Usage: watch_bench [repetitions]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchClock.h"
#include "FakeEngine.h"
#include "TolqMessages.h"
#include "ide/core/AppState.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/IdeRes.h"
#include "ide/run/DebugWindow.h"
#include "ide/run/WatchTree.h"

namespace {

constexpr int kInstanceId = 7;

// The value of a String watch message: the length first, then the text pointer. The message
// carries the address of this struct, not of the characters.
struct StringValue {
  int32_t length;
  const char* text;
};

// SendMessageA returns only after the window has handled the message, so a record on this stack
// frame is enough. The index starts at -1 and is returned as the handler left it.
int AddWatch(HWND debug, int format, const char* name) {
  WatchAddRecord add{kInstanceId, 1, 0, name, -1};
  SendMessageA(debug, HM_WATCHADD, static_cast<WPARAM>(format), reinterpret_cast<LPARAM>(&add));
  return add.index;
}

double MicrosecondsPerMessage(HWND debug, int index, const void* value, int format, int repetitions) {
  // One record serves all messages and is built before the clock starts, so only the sending is
  // timed.
  WatchValueRecord record{index, value, format, nullptr, 0};
  const double start = tolq::bench::NowMs();
  for (int i = 0; i < repetitions; ++i)
    SendMessageA(debug, HM_WATCHVALUE, reinterpret_cast<WPARAM>(&record), kInstanceId);
  // Milliseconds become microseconds and are shared out over the messages: 5 ms for 2000 messages
  // give 2.5.
  return (tolq::bench::NowMs() - start) * 1000.0 / repetitions;
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is no number; max raises it to 1, so the division by the count
  // stays valid.
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
  App().instance = GetModuleHandleA(nullptr);
  HWND frame = CreateWindowExA(0, "STATIC", "Tolqide", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                               App().instance, nullptr);
  App().frame = frame;
  HWND view = CreateWindowExA(0, "STATIC", "view", WS_CHILD, 0, 0, 300, 200, frame, nullptr, App().instance, nullptr);
  HWND debug = CreateDebugWindow(frame, App().instance);
  if (!frame || !view || !debug) {
    std::fprintf(stderr, "watch_bench: no debug window\n");
    return 1;
  }
  tolq::testing::FakeEngineInstance instance(kInstanceId);
  DocumentRecord* record = NewDocumentRecord(view, nullptr, nullptr, "bench.wvr");
  // The record only borrows this stack object, so the pointer is set back to null before the
  // record is freed.
  record->instance = &instance;
  LinkDocumentRecord(record);
  SetCurrentDocument(record);
  SendMessageA(debug, HM_DOCACTIVATED, 0, reinterpret_cast<LPARAM>(record));

  const int integerWatch = AddWatch(debug, FORMAT_INTEGER, "Zahl");
  const int32_t number = 255;
  const double integerUs = MicrosecondsPerMessage(debug, integerWatch, &number, FORMAT_INTEGER, repetitions);

  if (WatchTree* tree = WatchTreeOf(record))
    tree->OnMenuCommand(IDC_WATCH_STRING_BYTES);
  const int stringWatch = AddWatch(debug, FORMAT_STRING, "Text");
  const std::string text(1024, 'x');
  const StringValue string{1024, text.c_str()};
  // A tenth of the Integer count, 2000 giving 201; the added one keeps at least one message when
  // fewer than ten repetitions are asked for.
  const double stringUs = MicrosecondsPerMessage(debug, stringWatch, &string, FORMAT_STRING, repetitions / 10 + 1);

  std::printf("watch_value_int_us %.2f us\n", integerUs);
  std::printf("watch_value_string_us %.2f us\n", stringUs);

  // The tree goes while its view still exists. The frame is destroyed last and takes its child
  // window, the view, with it.
  DestroyWatchTree(view);
  UnlinkDocumentRecord(record);
  record->instance = nullptr;
  FreeDocumentRecord(record);
  DestroyWindow(frame);
  return 0;
}
