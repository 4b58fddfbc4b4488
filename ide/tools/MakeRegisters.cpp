// tolqmkreg: writes the standard registers of the palette, diagrams holding one component of
// every placeable type of a component library, placed as the user places them: the diagram
// is opened in the program's own windows and each component file is placed with the editor's
// place command and a click, in a grid.
//
//   tolqmkreg <template> <element folder> (--register <file> <component file>...)...
//
// Run by the build (tolq_register_diagram in cmake/TolqElementFiles.cmake) after the staged
// COM servers are registered in the tool's own prefix. Exit code 0 when every register was
// written; otherwise each failure is reported as "<file>: <reason>" and the code is 1.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/EngineServices.h"
#include "ide/core/AppState.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/WindowRegistryHost.h"
#include "ide/documents/Documents.h"
#include "ide/shell/CommandState.h"
#include "ide/core/ServiceSettings.h"
#include "ide/shell/Startup.h"

// A box would wait for a user the build does not have: its text goes to the error output
// and the answer is the first button.
extern "C" __declspec(dllexport) int TolqMessageBoxHook(HWND, const char* text, const char* caption, UINT flags) {
  std::fprintf(stderr, "box \"%s\": %s\n", caption ? caption : "", text ? text : "");
  switch (flags & MB_TYPEMASK) {
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDYES;
    case MB_RETRYCANCEL: return IDCANCEL;
    default: return IDOK;
  }
}

namespace {

constexpr const char* kRegisterOption = "--register";
// The grid the components are placed in (the click places a symbol's centre; the raster is
// 10 pixels): two columns of symbols up to 80 pixels wide and 90 high, so that the palette's
// narrow page shows every symbol whole.
constexpr int kColumns = 2;
constexpr POINT kFirstPlace{60, 50};
constexpr SIZE kPitch{110, 100};

struct RegisterJob {
  std::string file;
  std::vector<std::string> components;
};

POINT PlaceOf(int index) {
  return POINT{kFirstPlace.x + (index % kColumns) * kPitch.cx, kFirstPlace.y + (index / kColumns) * kPitch.cy};
}

void PumpPending() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// Places the component file at `at` as the user does: the place command, a move into the
// view, a click.
void PlaceComponent(DocumentRecord* record, const std::string& file, POINT at) {
  HWND view = record->views[kDiagramView];
  std::string path = file;
  SendViewCommand(record, kDiagramView, kViewOpInsertFile, path.data());
  SendMessageA(view, WM_MOUSEMOVE, 0, MAKELPARAM(at.x - 10, at.y - 10));
  SendMessageA(view, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
  SendMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  SendMessageA(view, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  PumpPending();
}

int ComponentCount(const DocumentRecord* record) {
  const InfoRecord* info = record->instance ? record->instance->GetInfo() : nullptr;
  int count = 0;
  for (const ComponentNode* node = info ? info->firstNode : nullptr; node; node = node->next)
    ++count;
  return count;
}

bool MakeRegister(HWND client, const std::string& templatePath, const std::string& folder,
                  const RegisterJob& job) {
  if (!CopyFileA(templatePath.c_str(), job.file.c_str(), FALSE)) {
    std::fprintf(stderr, "%s: the template %s cannot be copied\n", job.file.c_str(), templatePath.c_str());
    return false;
  }
  if (OpenDocument(job.file.c_str(), OpenPlacement{}) != 0) {
    std::fprintf(stderr, "%s: cannot be opened\n", job.file.c_str());
    return false;
  }
  DocumentRecord* record = FirstDocumentRecord();
  HWND view = record->views[kDiagramView];
  SendMessageA(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(view), 0);
  PumpPending();
  bool ok = true;
  for (size_t i = 0; i < job.components.size(); ++i) {
    const int before = ComponentCount(record);
    PlaceComponent(record, folder + job.components[i], PlaceOf(static_cast<int>(i)));
    if (ComponentCount(record) != before + 1) {
      std::fprintf(stderr, "%s: %s was not placed\n", job.file.c_str(), job.components[i].c_str());
      ok = false;
    }
  }
  if (ok && record->instance->Save(job.file.c_str()) != 0) {
    std::fprintf(stderr, "%s: cannot be written\n", job.file.c_str());
    ok = false;
  }
  if (HWND ui = record->views[kUserInterfaceView])
    SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(ui), 0);
  SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(view), 0);
  CloseDocumentIfHidden(view);
  PumpPending();
  if (!ok)
    DeleteFileA(job.file.c_str());
  return ok;
}

bool ParseJobs(int argc, char** argv, std::vector<RegisterJob>* jobs) {
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], kRegisterOption) == 0) {
      if (i + 1 >= argc)
        return false;
      jobs->push_back(RegisterJob{argv[++i], {}});
    } else if (jobs->empty()) {
      return false;
    } else {
      jobs->back().components.emplace_back(argv[i]);
    }
  }
  return !jobs->empty();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<RegisterJob> jobs;
  if (argc < 4 || !ParseJobs(argc, argv, &jobs)) {
    std::fprintf(stderr, "usage: tolqmkreg <template> <element folder> (%s <file> <component file>...)...\n",
                 kRegisterOption);
    return 2;
  }
  const std::string templatePath = argv[1];
  std::string folder = argv[2];
  if (!folder.empty() && folder.back() != '\\')
    folder += '\\';

  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_COOL_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
    return 2;
  App().instance = GetModuleHandleA(nullptr);
  InitServiceSettings(ModuleBaseName(App().instance), App().instance);
  int result = 1;
  if (!RegisterWindowClasses() || !tolq::GetSystemService() || !CreateWindowRegistry()) {
    std::fprintf(stderr, "the engine or the program's windows are not available\n");
  } else {
    HWND frame = CreateWindowExA(0, kFrameClass, "Tolqide", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 1000,
                                 760, nullptr, nullptr, App().instance, nullptr);
    CLIENTCREATESTRUCT create{nullptr, 1000};
    HWND client = frame ? CreateWindowExA(0, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 900, 700, frame,
                                          nullptr, App().instance, &create)
                        : nullptr;
    if (client) {
      App().mdiClient = client;
      App().frame = frame;
      result = 0;
      for (const RegisterJob& job : jobs)
        if (!MakeRegister(client, templatePath, folder, job))
          result = 1;
      DestroyWindow(client);
    } else {
      std::fprintf(stderr, "the program's frame cannot be made\n");
    }
    while (DocumentRecord* record = FirstDocumentRecord())
      CloseDocument(record);
    App().mdiClient = nullptr;
    App().frame = nullptr;
    if (frame)
      DestroyWindow(frame);
    ReleaseWindowRegistry();
  }
  tolq::ReleaseSystemService();
  CoUninitialize();
  return result;
}
