// The run-time library's exports (by ordinal only), its process state, start-up, message
// loop and exit.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "framework/EngineServices.h"
#include "base/MessageBox.h"
#include "framework/Module.h"
#include "RuntimeHost.h"
#include "RuntimeRes.h"
#include "engine/include/TolqMessages.h"
#include "ide/core/AppState.h"
#include "ide/core/WindowRegistryHost.h"

namespace tolq::rt {

namespace {

// Accepts a caller's hand-off record, starts the run time from it and shuts it down again.
// CheckStubInfo must come first, because it stores the data offset without which StartRuntime
// refuses to go on. RuntimeRun then starts the dispatcher, opens the document and, for an
// application, loops over messages until the quit; embedded, it returns at once and leaves the
// loop to the host. Both ways end in the dispatcher's Exit, which for an embedded run time is
// reached by the last RuntimeLeave. What these steps share lies in the single RuntimeState.
constexpr const char* kUnpatchedMarker = "ZZZSORVAZZZSORVA00000000";
constexpr const char* kApplicationKey = "Tolq Runtime";
constexpr const char* kProgramKey = "Tolqide";
constexpr int kRuntimeKeyFlags = 8;
constexpr int kClassNameSize = 32;
constexpr size_t kMaxTextSize = 256;

// "Version <major>.<minor>" as a pair; false for any other text.
bool ParseVersion(const char* text, int* major, int* minor) {
  static constexpr char kPrefix[] = "Version ";
  // The array size includes the terminating null, so one is taken off to compare just the eight
  // characters of the prefix.
  if (strncmp(text, kPrefix, sizeof kPrefix - 1) != 0)
    return false;
  *minor = 0;
  // One number is enough: "Version 3" reads as 3.0, because the minor part was set to 0
  // beforehand.
  return sscanf(text + sizeof kPrefix - 1, "%d.%d", major, minor) >= 1;
}

// Whether the record's version is not above the run time's own (string 1814). The text must
// end within its 32 bytes.
bool VersionAccepted(const char* recordVersion) {
  // Checked before any string function sees the text, since those would read past the field in
  // search of a null.
  if (memchr(recordVersion, '\0', kStubVersionSize) == nullptr)
    return false;
  const std::string own = tolq::LoadText(IDS_RT_VERSION);
  int ownMajor = 0, ownMinor = 0, major = 0, minor = 0;
  if (!ParseVersion(own.c_str(), &ownMajor, &ownMinor) || !ParseVersion(recordVersion, &major, &minor))
    return false;
  // An own version of 2.3 accepts 2.3 and 1.9 but refuses 2.4 and 3.0. The minor numbers matter
  // only when the major ones are equal.
  return major < ownMajor || (major == ownMajor && minor <= ownMinor);
}

// Limits a loaded text to 255 characters; shorter ones pass unchanged.
std::string LoadTextCut(UINT id) {
  std::string text = tolq::LoadText(id);
  if (text.size() >= kMaxTextSize)
    text.resize(kMaxTextSize - 1);
  return text;
}

// Called by the system service when it suspects an endless loop. The top-level window gets its
// command first and has handled it before the question appears; the result is 1 for Yes and 0 for
// any other answer.
int __stdcall LoopWarningCallback() {
  HWND active = GetActiveWindow();
  HWND top = active ? GetAncestor(active, GA_ROOT) : nullptr;
  if (top)
    SendMessageA(top, WM_COMMAND, kLoopWarningCommand, 0);
  return AskErrorYesNo(IDS_RT_PROBABLE_LOOP) == IDYES ? 1 : 0;
}

bool IsRuntimeWindowClass(const char* name) {
  // Comparing 13 characters makes this a prefix test, so the diagram view's class and the run
  // view's longer "SorvaMdiChild-Runtime" both match.
  return strncmp(name, "SorvaMdiChild", 13) == 0 || strcmp(name, "DRAVOLIN") == 0 ||
         strcmp(name, "SORWindowClass") == 0;
}

}  // namespace

// Built on the first call, which lets DllMain store the module handle before anything else in the
// library has run.
RuntimeState& Runtime() {
  static RuntimeState state;
  return state;
}

// Does not stop the pump, so it may be called only when no pump thread is alive: the event is
// closed here and the thread handle is simply dropped. It must also run on the thread that created
// the callerReturned window, as no other thread can destroy it.
void ResetRuntimeState() {
  RuntimeState& state = Runtime();
  const HMODULE module = state.module;
  state.hostInstance = nullptr;
  state.dataOffset = 0;
  lstrcpynA(state.marker, kUnpatchedMarker, sizeof state.marker);
  state.mode = kStubModeApplication;
  state.users = 0;
  state.title = "Tolq RTSYS V1.0";
  state.startArgument = 0;
  state.pumpFlag = 0;
  state.pumpPaused = false;
  state.frame = nullptr;
  state.pumpThread = nullptr;
  if (state.cyclesWanted)
    CloseHandle(state.cyclesWanted);
  state.cyclesWanted = nullptr;
  if (HWND returned = state.callerReturned.exchange(nullptr))
    DestroyWindow(returned);
  state.runTimer = 0;
  state.mdiClient = state.toolWindow = state.dialogWindow = state.runView = nullptr;
  state.classesRegistered = false;
  state.hostFlag = state.sizing = state.afterPaintUnderWay = false;
  state.module = module;
  RuntimeDispatcher().SetRunMode(kRunModeNone);
}

CRuntimeDispatcher& RuntimeDispatcher() {
  static CRuntimeDispatcher dispatcher;
  return dispatcher;
}

void StopRuntime() { RuntimeDispatcher().Exit(); }

void ShowErrorBox(UINT id) {
  tolq::ShowMessageBox(GetActiveWindow(), LoadTextCut(id).c_str(), LoadTextCut(IDS_RT_ERROR).c_str(),
                       MB_ICONERROR);
}

int ShowSystemErrorBox(UINT id, bool withHint) {
  std::string text = LoadTextCut(id) + "\n\n";
  if (withHint)
    text += LoadTextCut(IDS_RT_QUIT_HINT);
  return tolq::ShowMessageBox(GetActiveWindow(), text.c_str(), LoadTextCut(IDS_RT_SYSTEM_ERROR).c_str(),
                              MB_ICONERROR);
}

// Returns the id of the pressed button, to be compared with IDYES.
int AskErrorYesNo(UINT id) {
  return tolq::ShowMessageBox(GetActiveWindow(), LoadTextCut(id).c_str(), LoadTextCut(IDS_RT_ERROR).c_str(),
                              MB_ICONERROR | MB_YESNO);
}

// ---------------------------------------------------------------------------------------
// Dispatcher: start, parameters, exit
// ---------------------------------------------------------------------------------------
int CRuntimeDispatcher::Init(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand) {
  RuntimeState& state = Runtime();
  state.hostInstance = instance;
  App().instance = instance;
  tolq::GetSystemService();
  // A result of 0 makes StartRuntime fail, and RuntimeRun then calls StopRuntime, so nothing is
  // undone here.
  if (!CreateWindowRegistry()) {
    ShowSystemErrorBox(IDS_RT_LIBRARY_MISSING, false);
    return 0;
  }
  // Set before the thread exists: the pump tests the flag first and would end immediately if it
  // were still 0.
  state.pumpFlag = 1;
  StartPumpThread();
  return 1;
}

// Copies the value out of the parameter, so the caller's storage need not outlive the call. A null
// parameter or null value changes nothing and still counts as success; 0 is returned only for an
// unknown type.
int CRuntimeDispatcher::SetParameter(const DispatcherParameter* parameter) {
  if (!parameter)
    return 1;
  RuntimeState& state = Runtime();
  switch (parameter->type) {
    case kParamRunMode:
      if (parameter->value)
        runMode_ = *static_cast<const int32_t*>(parameter->value);
      return 1;
    case kParamFileName:
      if (parameter->value)
        state.title = static_cast<const char*>(parameter->value);
      return 1;
    case kParamStartArg:
      if (parameter->value)
        state.startArgument = *static_cast<const int32_t*>(parameter->value);
      return 1;
    case kParamStubMarker:
      // A longer marker is cut to the size of the field and still ends in a null.
      if (parameter->value)
        lstrcpynA(state.marker, static_cast<const char*>(parameter->value), sizeof state.marker);
      return 1;
    case kParamIgnored:
      return 1;
    default:
      return 0;
  }
}

void CRuntimeDispatcher::Startup() {
  SystemService* service = tolq::GetSystemService();
  if (!service)
    return;
  // The callback is registered on the first call only, while the thresholds and keys below are set
  // on every call.
  static bool loopWarningSet = false;
  if (!loopWarningSet) {
    service->SetLoopWarningCallback(LoopWarningCallback);
    loopWarningSet = true;
  }
  service->SetLoopThresholds(0, 0);
  service->SetApplicationKey(kApplicationKey);
  const char* keys[] = {kProgramKey, nullptr};
  service->SetProgramKeyList(keys, kRuntimeKeyFlags);
}

// Closes things in order of dependence: timer and pump, then documents, then the shared services,
// and finally the frame and the window classes. When embedded, the pump is left until last because
// its end unloads the library this code runs in.
void CRuntimeDispatcher::Exit() {
  RuntimeState& state = Runtime();
  // Read at the start because StopPumpThread clears the flag, and the last step still has to know
  // whether a pump was running.
  const bool pumping = state.pumpFlag != 0;
  const bool embedded = state.mode == kStubModeEmbedded;
  if (pumping) {
    if (HWND frame = state.frame.load(); frame && state.runTimer)
      KillTimer(frame, state.runTimer);
    state.runTimer = 0;
    if (!embedded) {
      if (HWND active = GetActiveWindow())
        ShowWindow(active, SW_HIDE);
      // Waits for the thread, so no tick can arrive while the documents below are being freed.
      StopPumpThread(true);
    }
  }
  for (DocumentRecord* head = FirstDocumentRecord(); head;) {
    HWND window = head->views[kDiagramView] ? head->views[kDiagramView] : head->views[kUserInterfaceView];
    // A record without windows cannot be looked up by window, so it is unlinked and closed
    // directly.
    if (!window) {
      UnlinkDocumentRecord(head);
      CloseDocument(head);
    } else {
      CloseDocumentIfHidden(window);
    }
    DocumentRecord* next = FirstDocumentRecord();
    // The list is read afresh because closing may remove more than one record. If the same record
    // is still at the head, it refused to close, and going on would loop forever.
    if (next == head)
      break;
    head = next;
  }
  ReleaseCopyBuffer();
  ReleaseWindowRegistry();
  tolq::ReleaseSystemService();
  if (HWND frame = state.frame.load(); frame && IsWindow(frame))
    DestroyWindow(frame);
  state.frame = nullptr;
  UnregisterRuntimeClasses();
  // Embedded, the host's thread closes everything above (the documents' windows are its own);
  // only then is the pump told to end, which unloads the library as its very last step.
  if (pumping && embedded)
    StopPumpThread(false);
}

HWND ActiveDiagramWindow() {
  RuntimeState& state = Runtime();
  // In a run mode the stored run view is the answer, even when it is null; the MDI client is asked
  // only without a run mode.
  if (RuntimeDispatcher().RunMode() != kRunModeNone)
    return state.runView;
  return state.mdiClient ? reinterpret_cast<HWND>(SendMessageA(state.mdiClient, WM_MDIGETACTIVE, 0, 0)) : nullptr;
}

// ---------------------------------------------------------------------------------------
// Start and message loop
// ---------------------------------------------------------------------------------------
namespace {

bool StartRuntime(HINSTANCE instance, HINSTANCE previous, char* commandLine, int showCommand) {
  RuntimeState& state = Runtime();
  CRuntimeDispatcher& dispatcher = RuntimeDispatcher();
  dispatcher.SetRunMode(kRunModeNone);
  if (!dispatcher.Init(instance, previous, commandLine, showCommand))
    return false;
  // An offset of 0 means no hand-off record named any application data. This is tested after Init,
  // so the message box has the host instance and services set up.
  if (state.dataOffset == 0) {
    ShowSystemErrorBox(IDS_RT_NO_APPLICATION, false);
    PostQuitMessage(0);
    return false;
  }
  const int32_t runMode = kRunModeApplication;
  dispatcher.SetRunMode(kRunModeApplication);
  // The data offset travels as the start argument and is stored by SetParameter, so this must
  // happen before the open command, whose attach uses it. The mode goes under the ignored type and
  // changes nothing.
  const DispatcherParameter parameters[] = {
      {kParamRunMode, &runMode},         {kParamStartArg, &state.dataOffset}, {kParamIgnored, &state.mode},
      {kParamStubMarker, state.marker}, {kParamStubMarker, state.marker},
  };
  for (const DispatcherParameter& parameter : parameters)
    dispatcher.SetParameter(&parameter);
  if (!state.classesRegistered) {
    if (!previous && (!RegisterRuntimeClasses() || !CreateRuntimeFrame()))
      return false;
  }
  // A result of 1 means loading ended the application; its error has been shown and its views
  // destroyed by then.
  if (dispatcher.OnCommand(0, kCommandOpen, nullptr, 0, state.frame.load(), kSourceFrame) == 1)
    return false;
  // Embedded, the run view is only painted, and the switch to it is left out; an application is
  // switched over right away.
  if (state.mode == kStubModeEmbedded) {
    if (DocumentRecord* first = FirstDocumentRecord())
      RepaintWindow(first->views[kUserInterfaceView], true);
  } else {
    dispatcher.OnCommand(0, kCommandSwitchToRunView, nullptr, 0, state.frame.load(), kSourceFrame);
  }
  return true;
}

bool TranslateRuntimeMessage(MSG* message) {
  RuntimeState& state = Runtime();
  // A close request posted to the thread itself carries the record as a bare pointer. The document
  // may have gone since the posting, so the pointer is looked up in the list before it is used.
  if (!message->hwnd && message->message == HM_CLOSEDOCUMENT) {
    auto* record = reinterpret_cast<DocumentRecord*>(message->wParam);
    if (record && IsDocumentLinked(record)) {
      UnlinkDocumentRecord(record);
      CloseDocument(record);
    }
  }
  HWND active = GetActiveWindow();
  char className[kClassNameSize] = {};
  // When the active window is not one of the run time's own classes, it is treated as a dialog so
  // that its keyboard navigation works. With no active window the message goes on to normal
  // dispatch.
  if (!active || !GetClassNameA(active, className, sizeof className) || !IsRuntimeWindowClass(className))
    return active && IsDialogMessageA(active, message);
  // A result of true means the message is used up and must not be dispatched. MDI shortcuts are
  // tried first, then the separate dialog window, then the active window.
  if (state.mdiClient && TranslateMDISysAccel(state.mdiClient, message))
    return true;
  if (state.dialogWindow && IsWindow(state.dialogWindow) && IsDialogMessageA(state.dialogWindow, message))
    return true;
  return IsDialogMessageA(active, message) != 0;
}

}  // namespace

// Ordinal 2: judges the record; the offset and marker are kept also when it is refused.
int CheckStubInfo(const StubInfoRecord* record) {
  if (!record)
    return 0;
  RuntimeState& state = Runtime();
  state.dataOffset = record->dataOffset;
  // The record's marker need not end in a null, so it is copied into a zeroed buffer one byte
  // longer before string functions touch it.
  char marker[kStubMarkerLength + 1] = {};
  memcpy(marker, record->marker, kStubMarkerLength);
  lstrcpynA(state.marker, marker, sizeof state.marker);
  // The size tells which layout the caller filled in. Only the longest one carries a mode and
  // counts a user, which RuntimeLeave takes off again; an unknown size is refused.
  switch (record->size) {
    case kStubInfoWithoutVersion:
      return 1;
    case kStubInfoWithVersion:
      return VersionAccepted(record->version) ? 1 : 0;
    case kStubInfoWithMode:
      state.mode = record->mode;
      ++state.users;
      return VersionAccepted(record->version) ? 1 : 0;
    default:
      return 0;
  }
}

}  // namespace tolq::rt

using namespace tolq::rt;

extern "C" {

int WINAPI RuntimeRun(HINSTANCE instance, HINSTANCE previous, char* commandLine, int showCommand) {
  if (!StartRuntime(instance, previous, commandLine, showCommand)) {
    StopRuntime();
    return 0;
  }
  // The host has its own message loop, so the run time stays alive after this return until it is
  // left.
  if (Runtime().mode == kStubModeEmbedded)
    return 0;
  MSG message;
  // Ends on the quit message, which gives 0, and also on an error, which gives -1.
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (!TranslateRuntimeMessage(&message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  StopRuntime();
  return 0;
}

int WINAPI RuntimeCheckStubInfo(const StubInfoRecord* record) { return CheckStubInfo(record); }

int WINAPI RuntimeLeave(int32_t) {
  RuntimeState& state = Runtime();
  --state.users;
  // An application is not stopped here: RuntimeRun does that after its message loop.
  if (state.mode != kStubModeEmbedded)
    return 1;
  // The last user stops the run time, and the pump thread then gives up the library once the
  // caller is back in its loop. An earlier user drops just its own library reference, while those
  // of the remaining users keep the code loaded.
  if (state.users <= 0)
    StopRuntime();
  else if (state.module)
    FreeLibrary(state.module);
  return 1;
}

DocumentRecord* WINAPI RuntimeFirstWindow() { return FirstDocumentRecord(); }

LRESULT __cdecl RuntimeRequest(DocumentRecord* record, ...) {
  // The pointer comes from outside, so it is checked against the document list before any field is
  // read; a closed document gives 0.
  if (!record || !IsDocumentLinked(record))
    return 0;
  va_list arguments;
  va_start(arguments, record);
  // The request carries the argument list itself, which is valid only until va_end, so the handler
  // must be finished with it when it returns.
  HostRequest request{static_cast<int32_t>(HM_RUNREQUEST), 4, reinterpret_cast<intptr_t>(arguments)};
  const LRESULT result = RuntimeDispatcher().OnHostRequest(record->views[kUserInterfaceView], &request);
  va_end(arguments);
  return result;
}

}  // extern "C"
