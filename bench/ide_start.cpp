// Start of the development environment with and without the registration library, against
// Wine's notepad: the time from CreateProcess to the visible frame, the median of N starts each
// (8 unless given) after one start of each to warm up, alternating between the three so that
// all see the same machine. The environment runs from one mirror of the staged program
// directory made of hard links (the files keep their times, so the registration finds them
// registered already, as at any later start of an installed program); the registration
// library's link is taken away for the starts without it. The staged directory itself is
// never changed. Prints ide_start_with_registration_ms, ide_start_without_registration_ms,
// the difference as a share of the start without, notepad_start_ms and the median of the
// ratios of each start with registration to the notepad start next to it.
// Needs the staged libraries registered and the run-time key written (wine-env.sh register).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "testing/staged/BuiltProgram.h"

namespace {

using tolq::bench::NowMs;
using namespace tolq::testing;

constexpr int kDefaultStarts = 8;
constexpr DWORD kFrameTimeout = 600000;
constexpr DWORD kCloseTimeout = 60000;
constexpr const char* kNotepadClass = "Notepad";
constexpr const char* kRegistrationLibrary = "TolqReg.dll";

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "ide_start: %s\n", what.c_str());
  std::exit(1);
}

// Links (or, where links fail, copies keeping their times) every file of `from` into `to`.
bool Mirror(const std::string& from, const std::string& to) {
  if (!CreateDirectoryA(to.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    return false;
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA((from + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE)
    return false;
  bool ok = true;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..")
      continue;
    const std::string source = from + "\\" + name;
    const std::string target = to + "\\" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      ok = Mirror(source, target) && ok;
    else
      ok = (CreateHardLinkA(target.c_str(), source.c_str(), nullptr) ||
            CopyFileA(source.c_str(), target.c_str(), FALSE)) &&
           ok;
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return ok;
}

void RemoveMirror(const std::string& folder) {
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == "..")
        continue;
      const std::string path = folder + "\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveMirror(path);
      else
        DeleteFileA(path.c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
}

// One start: milliseconds until the frame of the class shows; the program is closed again
// (questions answered with No) or ended.
double TimedStart(const std::string& program, const char* frameClass) {
  BuiltProgram started(program);
  const double start = NowMs();
  if (!started.Start())
    Fail("the program did not start");
  HWND frame = started.WaitFor([&] { return FindProcessWindow(started.Id(), frameClass); }, kFrameTimeout);
  const double shown = NowMs();
  if (!frame)
    Fail("no frame");
  PostMessageA(frame, WM_CLOSE, 0, 0);
  const DWORD closing = GetTickCount();
  while (started.WaitForExit(200) == STILL_ACTIVE && GetTickCount() - closing < kCloseTimeout)
    if (HWND box = FindProcessWindow(started.Id(), kDialogClass))
      PostMessageA(box, WM_COMMAND, IDNO, 0);
  started.End();
  return shown - start;
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultStarts;
  const std::string stage = StageFolder();
  if (stage.empty())
    Fail("TOLQ_STAGE_DIR is not set");
  const std::string mirror = ScratchFolder("tolq-ide-start-") + "\\stage";
  if (!Mirror(stage, mirror))
    Fail("the staged directory could not be mirrored");
  const std::string program = mirror + "\\Tolqide.exe";
  const std::string registration = mirror + "\\" + kRegistrationLibrary;
  const std::string stagedRegistration = stage + "\\" + kRegistrationLibrary;
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, MAX_PATH);
  const std::string notepad = std::string(system) + "\\notepad.exe";
  DeleteFileA(registration.c_str());
  std::vector<double> with, without, plain, ratios;
  for (int i = -1; i < starts; ++i) {  // the first round warms up
    if (!CreateHardLinkA(registration.c_str(), stagedRegistration.c_str(), nullptr) &&
        !CopyFileA(stagedRegistration.c_str(), registration.c_str(), FALSE))
      Fail("the registration library could not be put in place");
    const double withMs = TimedStart(program, kFrameClass);
    if (!DeleteFileA(registration.c_str()))
      Fail("the registration library could not be taken away");
    const double withoutMs = TimedStart(program, kFrameClass);
    const double notepadMs = TimedStart(notepad, kNotepadClass);
    if (i < 0)
      continue;
    with.push_back(withMs);
    without.push_back(withoutMs);
    plain.push_back(notepadMs);
    ratios.push_back(withMs / notepadMs);
  }
  RemoveMirror(mirror);
  RemoveDirectoryA(mirror.substr(0, mirror.find_last_of('\\')).c_str());
  const double withMs = Median(with);
  const double withoutMs = Median(without);
  std::printf("ide_start_with_registration_ms %.0f ms\n", withMs);
  std::printf("ide_start_without_registration_ms %.0f ms\n", withoutMs);
  std::printf("ide_start_registration_share_pct %.0f %%\n", (withMs - withoutMs) * 100.0 / withoutMs);
  std::printf("notepad_start_ms %.0f ms\n", Median(plain));
  std::printf("ide_start_to_notepad_ratio %.2f x\n", Median(ratios));
  return 0;
}
