// The fixtures of the document tests: a document client on a hidden parent window, the
// recording engine objects registered under their CLSIDs, and a diagram attached to the
// active document window.
#pragma once
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/Bitmap.h"
#include "testing/framework/CallSequence.h"
#include "DocumentClient.h"
#include "editor/EditorRes.h"
#include "framework/EngineServices.h"
#include "testing/framework/FakeEngine.h"
#include "testing/framework/FakeSettings.h"
#include "base/Handles.h"
#include "testing/framework/HostWindow.h"
#include "testing/framework/MessageBoxCapture.h"
#include "ScopedAppState.h"
#include "engine/include/TolqMessages.h"
#include "ide/core/AppState.h"
#include "ide/core/AttachDiagram.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/FrameBars.h"
#include "ide/core/IdeRes.h"
#include "ide/core/Progress.h"
#include "ide/core/WindowRegistryHost.h"
#include "ide/dialogs/InfoWindows.h"
#include "ide/core/MessageBoxes.h"
#include "ide/documents/ComponentReplace.h"
#include "ide/documents/Desktop.h"
#include "ide/documents/DocumentWindows.h"
#include "ide/documents/Documents.h"
#include "ide/core/MetafileExport.h"
#include "ide/documents/Restore.h"
#include "ide/core/ViewScrolling.h"
#include "ide/run/EnginePump.h"
#include "ide/run/TestRuns.h"
#include "ide/shell/AppEventDispatcher.h"
#include "ide/core/ServiceSettings.h"
#include "ide/shell/Startup.h"

namespace tolq::testing {

using calls::Entry;
using calls::Gui;
using calls::Instance;
using calls::Registry;
using calls::Service;
using calls::ToRoot;

// Provides the surroundings in which documents can be opened without the real engine: a fake
// system service, window registry and engine instance that write into one shared log. Messages to
// the root and to the user interface are also copied into a list, and the sequence helper joins
// both into one readable order. The derived fixture goes on to attach a diagram and activate its
// window, then empties the log and the list, so its tests see just their own calls.
inline constexpr int kInstanceId = 7;

// A message as the engine saw it during the call (its record lives on the caller's stack).
struct SeenMessage {
  // The engine slot the message came through. Message numbers are judged together with it, since
  // they are read differently for the root and for the user interface.
  int slot;
  int message;
  void* sender;
  int intParam;
  void* data;
  HWND pointedWindow;  // *data for GUI 1
  int32_t pointedWord;  // *data for std 11 and GUI 31
};

// The constructor prepares the answers of the fakes, and SetUp opens the document client. A test
// can change an answer at any time before the call that needs it.
class DocumentsTest : public ::testing::Test {
 protected:
  // This runs once for each suite, so also for the derived fixture. The static variable makes the
  // registration happen a single time in the process, because a window class cannot be registered
  // twice.
  static void SetUpTestSuite() {
    static const bool registered = [] {
      App().instance = GetModuleHandleA(nullptr);
      return RegisterWindowClasses();
    }();
    ASSERT_TRUE(registered);
  }

  DocumentsTest() {
    service_.ShareLog(log_);
    registry_.ShareLog(log_);
    instance_.ShareLog(log_);
    root_.rect = RECT{0, 0, 800, 600};
    root_.elementId = 0;
    info_.root = &root_;
    info_.firstNode = &editorNode_;
    editorNode_.elementId = 1;
    instance_.SetResultPtr(FakeEngineInstance::kGetInfo, &info_);
    service_.SetOutInstance(FakeSystemService::kOpenDiagram, &instance_);
    service_.SetOutInstance(FakeSystemService::kNewDiagram, &instance_);
    // Arguments 5 and 6 are results for the caller. The 3 written there must turn up again as the
    // target when a new diagram sends to the element it has just created.
    instance_.SetHandler(FakeEngineInstance::kCreateElement, [](const FakeCall& call) -> intptr_t {
      *call.Arg<int*>(5) = 3;
      *call.Arg<int*>(6) = 44;
      return 0;
    });
    // Both slots share one recorder. A test that sets its own handler for one of them switches the
    // recording off for that slot, unless the handler calls Remember.
    for (int slot : {FakeEngineInstance::kSendToRoot, FakeEngineInstance::kSendGuiMessage})
      instance_.SetHandler(slot, [this](const FakeCall& call) -> intptr_t {
        Remember(call.slot, call.Arg<BSTMESSAGE*>(0));
        return 0;
      });
  }

  void SetUp() override {
    ASSERT_TRUE(serviceRegistration_.Registered());
    ASSERT_TRUE(registryRegistration_.Registered());
    client_ = tolq::testing::OpenDocumentClient(parent_.hwnd());
    ASSERT_NE(client_, nullptr);
    // Cleared after the client is open, so that a test's sequence starts with its own first call.
    log_.Clear();
    seen_.clear();
  }

  void TearDown() override {
    tolq::testing::CloseDocumentClient(client_);  // with every view window in it
  }

  // The data is followed only for the three messages whose contents are wanted. For the others it
  // stays a bare value, as it may be no address at all: one test sends 1234.
  void Remember(int slot, BSTMESSAGE* m) {
    SeenMessage seen{slot, m->Message, m->pSender, m->intParam, m->vpParam, nullptr, 0};
    const bool gui = slot == FakeEngineInstance::kSendGuiMessage;
    if (gui && m->Message == GUIMSG_HOSTWINDOW)
      seen.pointedWindow = *static_cast<HWND*>(m->vpParam);
    if ((slot == FakeEngineInstance::kSendToRoot && m->Message == STDMSG_INSTANCEID) ||
        (gui && m->Message == GUIMSG_DISPLAYON))
      seen.pointedWord = *static_cast<int32_t*>(m->vpParam);
    seen_.push_back(seen);
  }

  // The calls that change something, in order (queries and reference counting left out).
  std::vector<std::string> Sequence() const {
    return calls::Sequence(log_, seen_,
                           {FakeEngineInstance::kAddRef, FakeEngineInstance::kRelease, FakeEngineInstance::kGetInfo,
                            FakeEngineInstance::kGetComponent, FakeEngineInstance::kGetId});
  }

  int MdiChildCount() const {
    int count = 0;
    for (HWND child = GetWindow(client_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      ++count;
    return count;
  }

  ScopedAppState appState_;  // first: made before, gone after everything else
  // The log is declared before the fakes that write to it. Members are destroyed in reverse order,
  // so it outlives them.
  FakeCallLog log_;
  FakeSystemService service_;
  FakeWindowRegistry registry_;
  FakeEngineInstance instance_{kInstanceId};
  // The class registrations come after the fakes they refer to and are therefore withdrawn before
  // those are destroyed.
  ScopedClassRegistration serviceRegistration_{CLSID_SystemService, &service_};
  ScopedClassRegistration registryRegistration_{CLSID_WindowRegistry, &registry_};
  ComponentNode root_{};
  ComponentNode editorNode_{};
  InfoRecord info_{};
  HostWindow parent_;
  HWND client_ = nullptr;
  std::vector<SeenMessage> seen_;
};

// The diagram shown in an MDI child that is the active document window.
class TestRunTest : public DocumentsTest {
 protected:
  void SetUp() override {
    DocumentsTest::SetUp();
    windows_ = CreateDocumentWindows(nullptr);
    ASSERT_EQ(AttachDiagram("C:\\d\\a.wvr", windows_.views[0], windows_.views[1], nullptr), 0);
    // Attaching alone does not make the window active. The two checks that follow make sure of it,
    // because commands act on the active document.
    SendMessageA(client_, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(windows_.views[0]), 0);
    ASSERT_EQ(GetActiveDocumentWindow(), windows_.views[0]);
    ASSERT_EQ(GetCurrentDocument(), FirstDocumentRecord());
    log_.Clear();
    seen_.clear();
  }
  std::vector<int> StandardMessages() const {
    std::vector<int> messages;
    for (const SeenMessage& m : seen_)
      if (m.slot == FakeEngineInstance::kSendToRoot)
        messages.push_back(m.message);
    return messages;
  }
  // Acts like a choice from the frame's menu, with no control and the frame as its source.
  LRESULT Command(int id) { return GetDispatcher().OnCommand(0, id, nullptr, 0, App().frame, kSourceFrame); }

  DocumentWindows windows_;
};

}  // namespace tolq::testing
