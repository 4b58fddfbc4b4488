// The registration pass of the development environment's start, counted in libraries loaded:
// the staged registration library's RegisterNewCOMDlls, once without the records it keeps of
// the libraries it has asked (as at the first start after an installation; the records are
// removed first) and once more with them (as at every later start). Counts each library of the
// staged program directory the pass loads, by the loader's own notice of each load. Prints
// registration_loads_first_start, registration_loads_later_start and the wall time of the later
// pass, registration_later_start_ms.
// Needs the staged libraries registered and the run-time key written (wine-env.sh register).
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchClock.h"
#include "Handles.h"
#include "RegistrationRecord.h"
#include "StubInfo.h"
#include "testing/staged/StagedProgram.h"

namespace {

constexpr ULONG kLoaded = 1;  // the notice's reason for a load

struct LoadNotice {
  ULONG flags;
  const UNICODE_STRING* fullName;
  const UNICODE_STRING* baseName;
  void* base;
  ULONG size;
};
using NoticeCallback = VOID(CALLBACK*)(ULONG reason, const LoadNotice* notice, void* context);
using RegisterNotices = LONG(NTAPI*)(ULONG flags, NoticeCallback callback, void* context, void** cookie);
using UnregisterNotices = LONG(NTAPI*)(void* cookie);

struct Counter {
  std::wstring folder;  // lower case, ending in a backslash
  int loads = 0;
};

std::wstring Lower(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return towlower(c); });
  return text;
}

VOID CALLBACK CountLoad(ULONG reason, const LoadNotice* notice, void* context) {
  auto* counter = static_cast<Counter*>(context);
  if (reason != kLoaded || !notice || !notice->fullName || !notice->fullName->Buffer)
    return;
  const std::wstring name(notice->fullName->Buffer, notice->fullName->Length / sizeof(wchar_t));
  if (Lower(name).find(counter->folder) != std::wstring::npos)
    ++counter->loads;
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "registration_pass: %s\n", what);
  std::exit(1);
}

template <class Proc>
Proc Export(HMODULE module, const char* name) {
  return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

int main() {
  const std::string stage = tolq::testing::StageFolder();
  if (stage.empty())
    Fail("TOLQ_STAGE_DIR is not set");
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  auto registerNotices = Export<RegisterNotices>(ntdll, "LdrRegisterDllNotification");
  auto unregisterNotices = Export<UnregisterNotices>(ntdll, "LdrUnregisterDllNotification");
  if (!registerNotices || !unregisterNotices)
    Fail("the loader gives no notice of loads");
  tolq::UniqueModule registration(LoadLibraryA((stage + "\\TolqReg.dll").c_str()));
  auto pass = Export<BOOL(WINAPI*)()>(registration.get(), "RegisterNewCOMDlls");
  if (!pass)
    Fail("no staged registration library");
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, (std::string(kRuntimeKey) + "\\" + kRegistrationCacheKey).c_str());

  Counter counter;
  counter.folder = Lower(std::wstring(stage.begin(), stage.end()) + L"\\");
  void* cookie = nullptr;
  if (registerNotices(0, CountLoad, &counter, &cookie) != 0)
    Fail("the loader refused the notice");
  pass();
  const int first = counter.loads;
  counter.loads = 0;
  const double laterStart = tolq::bench::NowMs();
  pass();
  const double laterMs = tolq::bench::NowMs() - laterStart;
  const int later = counter.loads;
  unregisterNotices(cookie);
  std::printf("registration_loads_first_start %d libraries\n", first);
  std::printf("registration_loads_later_start %d libraries\n", later);
  std::printf("registration_later_start_ms %.0f ms\n", laterMs);
  return 0;
}
