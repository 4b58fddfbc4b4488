// A stand-in for the compilers the designer starts through its compile batch. Called as
// "cl" it reads `/c <source>` and `/Fo<object>`; as "bcc32" `-o<object>` and the argument that
// is not an option as the source; as anything else (the OS-9 "xcc") the first argument that is
// not an option as the source and `-efe=<folder>` with `-fd=<file>` as the object. It
// - copies the source to the folder TOLQ_CL_CAPTURE (when set) under the object's base name
//   with ".cpp", so that what the designer compiled can be compiled for real afterwards;
// - writes an empty object file;
// - copies the file TOLQ_CL_SCRIPT (when set) to its standard output, as a compiler's
//   messages;
// - waits, when TOLQ_CL_WAIT_EVENT names an event, until the event is set (a minute at most),
//   so that a test can see what its caller does while a compile runs;
// - ends with the exit code TOLQ_CL_EXIT (0 without it), or 2 when the source cannot be read.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

constexpr DWORD kLongestEventWait = 60000;

void WaitForNamedEvent(const std::string& name) {
  if (name.empty())
    return;
  if (HANDLE event = OpenEventA(SYNCHRONIZE, FALSE, name.c_str())) {
    WaitForSingleObject(event, kLongestEventWait);
    CloseHandle(event);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = BaseName(argv[0]);
  const bool cl = lstrcmpiA(program.c_str(), "cl") == 0;
  const bool bcc = lstrcmpiA(program.c_str(), "bcc32") == 0;
  std::string source, object, folder, file;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (cl && std::strcmp(arg, "/c") == 0 && i + 1 < argc)
      source = argv[++i];
    else if (cl && StartsWith(arg, "/Fo"))
      object = arg + 3;
    else if (bcc && StartsWith(arg, "-o"))
      object = arg + 2;
    else if (bcc && arg[0] != '-')
      source = arg;
    else if (!cl && StartsWith(arg, "-efe="))
      folder = arg + 5;
    else if (!cl && StartsWith(arg, "-fd="))
      file = arg + 4;
    else if (!cl && arg[0] != '-' && source.empty())
      source = arg;
  }
  if (!cl && !bcc)
    object = folder + file;
  std::ifstream in(source, std::ios::binary);
  if (source.empty() || object.empty() || !in) {
    std::printf("standin: error : no source <%s> or object <%s>\n", source.c_str(), object.c_str());
    return 2;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string capture = Environment("TOLQ_CL_CAPTURE");
  if (!capture.empty())
    std::ofstream(capture + "\\" + BaseName(object) + ".cpp", std::ios::binary | std::ios::trunc) << text;
  std::ofstream(object, std::ios::binary | std::ios::trunc).flush();
  const std::string script = Environment("TOLQ_CL_SCRIPT");
  if (!script.empty()) {
    std::ifstream lines(script, std::ios::binary);
    const std::string messages((std::istreambuf_iterator<char>(lines)), std::istreambuf_iterator<char>());
    std::fwrite(messages.data(), 1, messages.size(), stdout);
  }
  WaitForNamedEvent(Environment("TOLQ_CL_WAIT_EVENT"));
  const std::string exitCode = Environment("TOLQ_CL_EXIT");
  return exitCode.empty() ? 0 : std::atoi(exitCode.c_str());
}
