// The command line and the process components.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "framework/Module.h"
#include "SysElements.h"
#include "SysLibrary.h"
#include "SysRes.h"

namespace tolq::sys {

namespace {
const OBJ_PROC kCommandLineInputs[] = {ToObjProc(&CCommandLine::InRead)};
const OBJ_PROC kCreateProcessInputs[] = {
    ToObjProc(&CCreateProcess::InProgram), ToObjProc(&CCreateProcess::InParameters),
    ToObjProc(&CCreateProcess::InDirectory), ToObjProc(&CCreateProcess::InShowMode),
    ToObjProc(&CCreateProcess::InStart)};
constexpr UINT kWatchPeriod = 200;
constexpr int kShowModeCount = 3;

// A path that does not depend on the current directory or drive: "C:\..." or "\\server\...".
bool IsFullPath(const std::string& path) {
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  const bool drive = path.size() >= 3 && path[1] == ':' && separator(path[2]);
  const bool network = path.size() >= 3 && separator(path[0]) && separator(path[1]);
  return drive || network;
}

// Whether the system hands the program to the command interpreter, which reads its command
// line again: ".bat" or ".cmd", in any case, trailing dots and blanks ignored as the file
// system ignores them.
bool IsBatchProgram(std::string path) {
  while (!path.empty() && (path.back() == '.' || path.back() == ' '))
    path.pop_back();
  if (path.size() < 4)
    return false;
  std::string extension = path.substr(path.size() - 4);
  for (char& c : extension)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".bat" || extension == ".cmd";
}

// A character the command interpreter gives a meaning of its own (expansion, chaining,
// redirection, escape, quoting) or a control character that may end its line.
bool HasInterpreterCharacter(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || std::strchr("%&|<>^\"!", c) != nullptr;
  });
}

// A text input of the process component: an empty or zero-length text leaves the setting.
void TakeText(const void* data, std::string* setting) {
  std::string text = WireText(data);
  if (!text.empty())
    *setting = std::move(text);
}
}  // namespace

// ---- CCommandLine ------------------------------------------------------------------------
std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> arguments(1);
  int quotes = 0;
  for (char c : line) {
    if (c == '"')
      ++quotes;
    if (c == ' ' && quotes % 2 == 0)
      arguments.emplace_back();
    else
      arguments.back().push_back(c);
  }
  return arguments;
}

CCommandLine::CCommandLine() { UESet(kCommandLineInputs, 1); }

HRESULT CCommandLine::UnpackData() {
  StateReader(*this).Version();
  return CElemObject::UnpackData();
}

HRESULT CCommandLine::PackData() {
  WriteVersion(*this);
  return CElemObject::PackData();
}

void CCommandLine::InRead(void*) {
  Guarded([&] {
    const char* line = GetCommandLineA();
    const std::vector<std::string> arguments = SplitCommandLine(line ? line : "");
    std::vector<WireString> elements(arguments.size());
    for (std::size_t i = 0; i < arguments.size(); ++i)
      elements[i] = {static_cast<int32_t>(arguments[i].size()) + 1, arguments[i].c_str()};
    SendArray(*this, kArgumentsOutput, elements.data(), static_cast<int32_t>(elements.size()));
  });
}

// ---- CCreateProcess ----------------------------------------------------------------------
CCreateProcess::CCreateProcess() { UESet(kCreateProcessInputs, 5); }

CCreateProcess::~CCreateProcess() {
  // A watch never outlives its component.
  std::vector<ProcessWatch>& table = ProcessWatchTable();
  for (const ProcessWatch& watch : table)
    if (watch.owner == this)
      KillTimer(nullptr, watch.timer);
  table.erase(std::remove_if(table.begin(), table.end(), [this](const ProcessWatch& w) { return w.owner == this; }),
              table.end());
}

HRESULT CCreateProcess::UnpackData() {
  StateReader reader(*this);
  if (reader.Version()) {
    reader.Text(&program_);
    reader.Text(&directory_);
    reader.Text(&parameters_);
    int16_t show = show_;
    reader.Int16(&show);
    SetShowMode(show);
  }
  return CSysElement::UnpackData();
}

HRESULT CCreateProcess::PackData() {
  WriteVersion(*this);
  WriteTextWithZero(*this, program_);
  WriteTextWithZero(*this, directory_);
  WriteTextWithZero(*this, parameters_);
  WriteData(&show_, sizeof show_);
  return CSysElement::PackData();
}

void CCreateProcess::InProgram(void* data) { Guarded([&] { TakeText(data, &program_); }); }
void CCreateProcess::InParameters(void* data) { Guarded([&] { TakeText(data, &parameters_); }); }
void CCreateProcess::InDirectory(void* data) { Guarded([&] { TakeText(data, &directory_); }); }
void CCreateProcess::InShowMode(void* data) { SetShowMode(WireInteger(data)); }

void CCreateProcess::SetShowMode(int32_t mode) {
  show_ = static_cast<int16_t>(mode >= kShowNormal && mode <= kShowMaximised ? mode : kShowNormal);
}

std::optional<ProgramStart> CCreateProcess::StartOfProgram() const {
  std::optional<ProgramStart> start = ProgramStartOf(program_, "", SystemProgramLookup());
  if (!start || !IsFullPath(start->application))
    return std::nullopt;  // a folder relative to the current directory or drive decides nothing
  start->commandLine += ' ' + parameters_;
  if (IsBatchProgram(start->application)) {
    // The interpreter reads the path and the arguments again: nothing in them may make it run
    // more than the batch file with plain arguments.
    const std::string arguments = start->commandLine.substr(start->application.size() + 2);
    if (HasInterpreterCharacter(start->application) || HasInterpreterCharacter(arguments))
      return std::nullopt;
  }
  return start;
}

void CCreateProcess::InStart(void*) {
  Guarded([&] {
    const std::optional<ProgramStart> start = StartOfProgram();
    std::string line = start ? start->commandLine : std::string();
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    startup.wShowWindow = static_cast<WORD>(show_);
    PROCESS_INFORMATION started{};
    const BOOL ok = start && SysCalls().createProcess(start->application.c_str(), line.data(), nullptr, nullptr,
                                                     TRUE, NORMAL_PRIORITY_CLASS, nullptr,
                                                     directory_.empty() ? nullptr : directory_.c_str(), &startup,
                                                     &started);
    if (!ok) {
      SendImpuls(kFailedOutput);
      return;
    }
    UniqueKernelHandle thread(started.hThread);
    process_.reset(started.hProcess);  // every watch of this component polls the newest start
    SendImpuls(kStartedOutput);
    if (const UINT_PTR timer = SetTimer(nullptr, 0, kWatchPeriod, &OnProcessTimer))
      ProcessWatchTable().push_back({timer, this});
  });
}

bool CCreateProcess::ProcessRunning() const {
  DWORD code = 0;
  return process_ && GetExitCodeProcess(process_.get(), &code) && code == STILL_ACTIVE;
}

void CCreateProcess::WatchEnded() {
  const auto& table = ProcessWatchTable();
  if (std::none_of(table.begin(), table.end(), [this](const ProcessWatch& w) { return w.owner == this; }))
    process_.reset();
  SetPostMode();  // the timer runs outside any delivery
  SendImpuls(kEndedOutput);
}

// ---- Page 102 ----
const CSysElement::PageInfo* CCreateProcess::Page() const {
  static const PageInfo info{IDD_SYS_PROCESS, IDS_SYS_CAPTION_PROCESS, IDS_SYS_TITLE_STANDARD};
  return &info;
}

void CCreateProcess::InitPage(HWND page) {
  SetControlText(page, IDC_SYS_EDIT1, program_);
  SetControlText(page, IDC_SYS_EDIT2, directory_);
  SetControlText(page, IDC_SYS_EDIT3, parameters_);
  FillList(page, IDC_SYS_SHOW_MODE, IDS_SYS_SHOW_MODE_FIRST, kShowModeCount, show_ - 1);
}

void CCreateProcess::PageCommand(HWND page, int control, int notification) {
  if (notification != BN_CLICKED)
    return;
  std::string path;
  if (control == IDC_SYS_BROWSE_FOLDER) {
    if (SysCalls().chooseOpenFile(tolq::LoadText(IDS_SYS_FILTER_PROGRAMS).c_str(), "*.exe", "c:\\", "exe", &path,
                                  true))
      SetControlText(page, IDC_SYS_EDIT1, path);
  } else if (control == IDC_SYS_BROWSE_FOLDER2) {
    if (SysCalls().chooseFolder(&path))
      SetControlText(page, IDC_SYS_EDIT2, path);
  }
}

void CCreateProcess::ApplyPage(HWND page) {
  SetShowMode(SelectedIndex(page, IDC_SYS_SHOW_MODE) + 1);
  program_ = ControlText(page, IDC_SYS_EDIT1);
  directory_ = ControlText(page, IDC_SYS_EDIT2);
  parameters_ = ControlText(page, IDC_SYS_EDIT3);
}

}  // namespace tolq::sys
