// Documents against the recording engine: the attach messages in their order, new
// diagrams, failed opens with their German messages, templates, closing a document once.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/Bitmap.h"
#include "DocumentClient.h"
#include "DocumentsFixture.h"
#include "editor/EditorRes.h"
#include "framework/EngineServices.h"
#include "testing/framework/FakeEngine.h"
#include "testing/framework/FakeSettings.h"
#include "base/Handles.h"
#include "testing/framework/HostWindow.h"
#include "testing/framework/MessageBoxCapture.h"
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
#include "ide/shell/CommandState.h"
#include "ide/shell/MessageTranslation.h"
#include "ide/core/ServiceSettings.h"
#include "ide/shell/Startup.h"

using namespace tolq::testing;

namespace {

// Documents against the recording engine: the attach messages in their order, new
// diagrams, failed opens with their German messages, the host requests a view window hands
// to the dispatcher, and closing a document once.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/Bitmap.h"
#include "DocumentClient.h"
#include "editor/EditorRes.h"
#include "framework/EngineServices.h"
#include "testing/framework/FakeEngine.h"
#include "testing/framework/FakeSettings.h"
#include "base/Handles.h"
#include "testing/framework/HostWindow.h"
#include "testing/framework/MessageBoxCapture.h"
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

// Opens, creates and closes documents against the fake engine and compares the calls it receives
// with fixed lists, so the order of the attach messages is part of what is tested. Failure cases
// let the fake return an error code and check that no record, window or reference remains.
// Reference balances run through many of the tests: an attached record holds one reference, and
// closing it brings the balance back to zero.
TEST_F(DocumentsTest, AttachDiagramSendsTheAttachMessagesInOrder) {
  const DocumentWindows windows = CreateDocumentWindows(nullptr);
  ASSERT_NE(windows.views[0], nullptr);
  ASSERT_NE(windows.views[1], nullptr);
  // The third view gets no window here, but the attach still has to deal with its place in the
  // array.
  EXPECT_EQ(windows.views[2], nullptr);

  ASSERT_EQ(AttachDiagram("C:\\d\\a.wvr", windows.views[0], windows.views[1], nullptr), 0) << log_.Describe();

  const std::vector<std::string> expected = {Service(FakeSystemService::kSetProgressCallback),
                                             Service(FakeSystemService::kOpenDiagram),
                                             Registry(FakeWindowRegistry::kAddWindow),
                                             Registry(FakeWindowRegistry::kAddWindow),
                                             Gui(GUIMSG_HOSTWINDOW),
                                             Gui(GUIMSG_HOSTWINDOW),
                                             Gui(GUIMSG_HOSTWINDOW),
                                             ToRoot(STDMSG_INSTANCEID),
                                             Instance(FakeEngineInstance::kSetTransform),
                                             Gui(GUIMSG_ATTACHHOST),
                                             Instance(FakeEngineInstance::kSetTransform),
                                             Gui(GUIMSG_DISPLAYON),
                                             ToRoot(STDMSG_DISPLAYMODE)};
  EXPECT_EQ(Sequence(), expected) << log_.Describe();
  EXPECT_EQ(service_.LastCall(FakeSystemService::kSetProgressCallback)->args.at(1), 0);
  // The second and third argument are the range of the progress bar. Loading may fill it up to 82,
  // whereas closing a document uses the range up to 100.
  EXPECT_EQ(service_.LastCall(FakeSystemService::kSetProgressCallback)->args.at(2), 82);
  // Only existing windows are registered; view 2 is still told, with a null handle.
  std::vector<HWND> registered;
  // Collects the windows from the log in the order of registration. The kind is turned into a
  // string so that the text is compared and not an address.
  for (const FakeCall& call : log_.Calls())
    if (call.objectKind == std::string("WindowRegistry") && call.slot == FakeWindowRegistry::kAddWindow)
      registered.push_back(call.Arg<HWND>(0));
  EXPECT_EQ(registered, (std::vector<HWND>{windows.views[0], windows.views[1]}));
  // Seven of the expected entries are messages to the root or the user interface. Their indices
  // follow that list: 0 to 2 the host windows, 3 the instance id, 4 the host, 5 the display and 6
  // the display mode.
  ASSERT_EQ(seen_.size(), 7u);
  EXPECT_EQ(seen_[0].pointedWindow, windows.views[0]);
  EXPECT_EQ(seen_[1].pointedWindow, windows.views[1]);
  EXPECT_EQ(seen_[2].intParam, 2);
  EXPECT_EQ(seen_[2].pointedWindow, nullptr);
  EXPECT_EQ(seen_[3].pointedWord, kInstanceId);
  // The sender is the address of the variable that holds the frame's handle, not the handle
  // itself.
  EXPECT_EQ(seen_[4].sender, &App().frame);
  EXPECT_EQ(seen_[4].intParam, kInstanceId);
  EXPECT_EQ(seen_[4].data, GetWindowRegistry());
  EXPECT_EQ(seen_[5].intParam, 1);
  EXPECT_EQ(seen_[5].pointedWord, 0);
  EXPECT_EQ(seen_[6].intParam, DISPLAYMODE_EDIT);
  EXPECT_EQ(seen_[6].data, windows.views[0]);

  DocumentRecord* record = FirstDocumentRecord();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->instance, &instance_);
  // View 0 and view 2 take their extents from the root element of 800 by 600, while view 1 starts
  // with an extent of 1.
  EXPECT_EQ(record->horizontal[0].extent, 800);
  EXPECT_EQ(record->vertical[2].extent, 600);
  EXPECT_EQ(record->horizontal[1].extent, 1);
  // One reference remains and belongs to the record. The windows are destroyed first below, which
  // leaves that reference alone; it is given back when the record is closed.
  EXPECT_EQ(instance_.RefBalance(), 1);
  EXPECT_EQ(CurrentProgress().textId, 0u);

  DestroyDocumentWindows(windows);
  CloseDocument(record);
  EXPECT_EQ(instance_.RefBalance(), 0);
  EXPECT_EQ(FirstDocumentRecord(), nullptr);
}

// Compared with opening a file, no progress range is set and no display-on message is sent.
// Instead an element is created and addressed before the windows are registered, and a single
// transform comes last.
TEST_F(DocumentsTest, NewDiagramCreatesTheEditorAndAttachesWithoutUserInterfaceSetUp) {
  const DocumentWindows windows = CreateDocumentWindows(nullptr);
  ASSERT_EQ(NewDiagram("noname.wvr", windows.views[0], windows.views[1], nullptr), 0) << log_.Describe();

  const std::vector<std::string> expected = {Service(FakeSystemService::kNewDiagram),
                                             Instance(FakeEngineInstance::kCreateElement),
                                             Instance(FakeEngineInstance::kSendToElement),
                                             Registry(FakeWindowRegistry::kAddWindow),
                                             Registry(FakeWindowRegistry::kAddWindow),
                                             Gui(GUIMSG_HOSTWINDOW),
                                             Gui(GUIMSG_HOSTWINDOW),
                                             Gui(GUIMSG_HOSTWINDOW),
                                             ToRoot(STDMSG_INSTANCEID),
                                             Gui(GUIMSG_ATTACHHOST),
                                             ToRoot(STDMSG_DISPLAYMODE),
                                             Instance(FakeEngineInstance::kSetTransform)};
  EXPECT_EQ(Sequence(), expected) << log_.Describe();
  const FakeCall* create = instance_.LastCall(FakeEngineInstance::kCreateElement);
  ASSERT_NE(create, nullptr);
  // The argument is cut to 32 bits first. The constant has its top bit set, so a sign-extended
  // 64-bit argument would otherwise not be equal to it.
  EXPECT_EQ(static_cast<DWORD>(create->args.at(0)), 0x8FE72518u);
  EXPECT_EQ(create->args.at(4), 1);
  // The fixture's handler gave out 3 as the new element, so this shows that the returned number
  // was used.
  EXPECT_EQ(instance_.LastCall(FakeEngineInstance::kSendToElement)->args.at(0), 3);
  EXPECT_EQ(FirstDocumentRecord()->views[2], nullptr);
  EXPECT_STREQ(FirstDocumentRecord()->fileName, "noname.wvr");
}

TEST_F(DocumentsTest, NewDiagramFailuresLeaveNoDocument) {
  // On the left is the code the engine returns, on the right the result expected from NewDiagram:
  // engine code 2, for example, has to come back as 6.
  const std::pair<int, int> codes[] = {{2, 6}, {3, 8}, {15, 9}, {4, 1}};
  for (auto [engine, result] : codes) {
    service_.SetResult(FakeSystemService::kNewDiagram, engine);
    EXPECT_EQ(NewDiagram("noname.wvr", parent_.hwnd(), nullptr, nullptr), result) << engine;
    EXPECT_EQ(FirstDocumentRecord(), nullptr);
    // The fake is set up to hand out an instance in spite of the error code, so a balance of zero
    // means that no reference to it was kept.
    EXPECT_EQ(instance_.RefBalance(), 0);
  }
}

TEST_F(DocumentsTest, FailedOpenShowsItsGermanMessageAndLeavesNothing) {
  const struct {
    int engineCode;
    const char* text;
  } cases[] = {
      {ENGINE_E_FILE,
       "Dateifehler:\n\nDie Daten in der Modan-Datei sind fehlerhaft und können nicht gelesen werden."},
      {ENGINE_E_FORMAT, "Beim Laden ist ein nicht behebbarer Fehler aufgetreten.\n\nDer Vorgang wird abgebrochen."},
      {ENGINE_E_KEY, "Diese Datei läßt sich nicht öffnen, sie kann aber in eine Wevra eingefügt werden."},
      {ENGINE_E_OUTOFMEMORY,
       "Beim Laden ist ein nicht behebbarer Fehler aufgetreten.\n\nDer Vorgang wird abgebrochen."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.engineCode);
    // A new capture for each case starts with an empty list, so exactly one box must come from
    // each failed open.
    MessageBoxCapture boxes;
    service_.SetResult(FakeSystemService::kOpenDiagram, c.engineCode);
    EXPECT_NE(OpenDocument("C:\\d\\broken.wvr", OpenPlacement{}), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, c.text);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Fehler");
    EXPECT_EQ(FirstDocumentRecord(), nullptr);
    // OpenDocument makes its own windows, so after a failure it also has to remove them; no child
    // may be left in the client.
    EXPECT_EQ(MdiChildCount(), 0);
    EXPECT_EQ(instance_.RefBalance(), 0);  // the instance handed out with the failure is released
    EXPECT_EQ(registry_.CallCount(FakeWindowRegistry::kAddWindow), 0);
  }
}

// Each program has the second try prepared in its own way.
TEST_F(DocumentsTest, TemplateThatFailsTwiceLeavesNoDocument) {
  // The error is set once and stays, so the second try fails like the first. The result is 8 for
  // both programs, and there is no third try.
  service_.SetResult(FakeSystemService::kOpenDiagram, ENGINE_E_FORMAT);
  struct Case {
    AttachingProgram program;
    int preparation, other;   // the service's slot called before the second try, and the one not
  };
  for (const Case& c : {Case{AttachingProgram::kEnvironment, FakeSystemService::kPrepareReopen,
                             FakeSystemService::kPrepareReopenInDesigner},
                        Case{AttachingProgram::kDesigner, FakeSystemService::kPrepareReopenInDesigner,
                             FakeSystemService::kPrepareReopen}}) {
    SCOPED_TRACE(static_cast<int>(c.program));
    // Emptied in each round, so that the counts belong to one program and the call of the other
    // program's slot would be noticed.
    service_.ClearCalls();
    EXPECT_EQ(AttachDiagramWithRetry("C:\\t\\noname.wvr", parent_.hwnd(), nullptr, nullptr, "noname00.wvr", c.program),
              8);
    EXPECT_EQ(service_.CallCount(FakeSystemService::kOpenDiagram), 2);
    // This has to hold before the next line, which follows the pointer to the last call.
    ASSERT_EQ(service_.CallCount(c.preparation), 1);
    // The preparation is given the path of the template, not the name the new document is going to
    // have.
    EXPECT_STREQ(service_.LastCall(c.preparation)->Arg<const char*>(0), "C:\\t\\noname.wvr");
    EXPECT_EQ(service_.CallCount(c.other), 0);
    EXPECT_EQ(FirstDocumentRecord(), nullptr);
  }
}

TEST_F(DocumentsTest, TemplateAttachRenamesAndSizesTheSymbol) {
  SymbolRecord symbol{};  // its picture not loaded yet
  symbol.width = 100;
  symbol.height = 50;
  // The symbol is a local variable. The pointer to it is therefore taken out again after the
  // attach, before the variable goes out of scope and the fixture tears down.
  root_.symbol = &symbol;
  // From 10 to 110 and from 20 to 70 is 100 by 50, the same size as the symbol, although the
  // element does not start at the origin.
  root_.rect = RECT{10, 20, 110, 70};
  ASSERT_EQ(AttachDiagramWithRetry("C:\\t\\noname.wvr", parent_.hwnd(), nullptr, nullptr, "noname03.wvr",
                                   AttachingProgram::kEnvironment),
            0);
  root_.symbol = nullptr;
  EXPECT_STREQ(FirstDocumentRecord()->fileName, "noname03.wvr");
  EXPECT_EQ(service_.CallCount(FakeSystemService::kLoadSymbol), 1);
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kSendGuiToNode), 1);
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kSetSymbolBitmap), 1) << "stamped with date and time";
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kTakeAsUnchanged), 1) << "made, the diagram is untouched";
}

TEST_F(DocumentsTest, EndRequestAsksToSaveUnderANewName) {
  const DocumentWindows windows = CreateDocumentWindows(nullptr);
  ASSERT_EQ(AttachDiagram("C:\\d\\a.wvr", windows.views[0], windows.views[1], nullptr), 0);
  MessageBoxCapture boxes(IDNO);
  int32_t id = kInstanceId;
  // The request carries the address of the id. The later change of the id thus reaches the
  // engine's request without building a new one.
  HostRequest end{static_cast<int32_t>(HM_ENDINSTANCE), 4, reinterpret_cast<intptr_t>(&id)};
  GetDispatcher().OnHostRequest(App().frame, &end);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text,
            "C:\\d\\a.wvr\n\nWollen Sie jetzt Ihre Wevra unter neuem\nNamen speichern und schließen?");
  EXPECT_EQ(boxes.Boxes()[0].caption, "Warnung");
  // The capture answers the question with No, so the document must stay open.
  EXPECT_TRUE(IsWindow(windows.views[0]));

  // Another instance's request, and one without data, ask nothing.
  id = kInstanceId + 1;
  GetDispatcher().OnHostRequest(App().frame, &end);
  end.data = 0;
  GetDispatcher().OnHostRequest(App().frame, &end);
  // The count is unchanged: the id 8 belongs to no document here, and a request without data must
  // be dropped before its id is read.
  EXPECT_EQ(boxes.Boxes().size(), 1u);
}

// While a run is halted, the engine may still be using the diagram, so closing happens in two
// steps: the record is taken out of the list and marked, and a later request closes it. That
// request can come by two routes, and this test sends it down both.
TEST_F(DocumentsTest, DocumentHeldByAHaltedRunClosesOnceWhicheverWayTheRequestArrives) {
  const DocumentWindows windows = CreateDocumentWindows(nullptr);
  ASSERT_EQ(AttachDiagram("C:\\d\\a.wvr", windows.views[0], windows.views[1], nullptr), 0);
  DocumentRecord* record = FirstDocumentRecord();
  record->halted = 1;
  ShowWindow(windows.views[0], SW_HIDE);
  ShowWindow(windows.views[1], SW_HIDE);

  EXPECT_EQ(CloseDocumentIfHidden(windows.views[0]), 0);
  EXPECT_EQ(FirstDocumentRecord(), nullptr);  // unlinked, not yet freed
  EXPECT_EQ(record->closePending, 1);
  // The reference is still held at this point; it is given back when the pending close is carried
  // out.
  EXPECT_EQ(instance_.RefBalance(), 1);

  // The frame's request and the thread message name the same record: it closes once.
  HostRequest close{static_cast<int32_t>(HM_CLOSEDOCUMENT), 4, reinterpret_cast<intptr_t>(record)};
  GetDispatcher().OnHostRequest(App().frame, &close);
  EXPECT_EQ(instance_.RefBalance(), 0);
  MSG message;
  // Hiding the document also posted this message. It has no window, which marks it as a thread
  // message, so it must be picked up by the message loop rather than by a window procedure.
  ASSERT_TRUE(PeekMessageA(&message, nullptr, HM_CLOSEDOCUMENT, HM_CLOSEDOCUMENT, PM_REMOVE));
  EXPECT_EQ(message.hwnd, nullptr);
  // The message counts as handled even though the record it names has been closed already. The
  // balance stays at zero, and a second release would make the counts below differ.
  EXPECT_TRUE(TranslateAppMessage(&message));
  EXPECT_EQ(instance_.RefBalance(), 0);
  EXPECT_EQ(instance_.ReleaseCount(), instance_.AddRefCount());

  // A pointer that names no waiting record is ignored.
  int32_t notARecord = 0;
  // The variable is much smaller than a record, so the address has to be looked up among the
  // waiting records before anything is read through it.
  ClosePendingDocument(reinterpret_cast<DocumentRecord*>(&notARecord));
  DestroyDocumentWindows(windows);
}

// Closing a document shows its progress with the engine's progress over the whole bar.
TEST_F(DocumentsTest, ClosingADocumentShowsTheEnginesProgressOverTheWholeBar) {
  const DocumentWindows windows = CreateDocumentWindows(nullptr);
  ASSERT_EQ(AttachDiagram("C:\\d\\a.wvr", windows.views[0], windows.views[1], nullptr), 0);
  log_.Clear();
  EXPECT_EQ(CloseDocument(FirstDocumentRecord()), 0);
  const FakeCall* range = service_.LastCall(FakeSystemService::kSetProgressCallback);
  ASSERT_NE(range, nullptr) << log_.Describe();
  // The attach had set a range ending at 82, so a range from 0 to 100 can come only from the
  // close.
  EXPECT_EQ(range->args.at(1), 0);
  EXPECT_EQ(range->args.at(2), 100);
  DestroyDocumentWindows(windows);
}

// A new diagram from the template and an opened file: the active diagram's editor first
// cancels what it is doing, and the frame is asked for the symbol window of the new document.
TEST_F(TestRunTest, NewAndOpenCancelTheActiveEditingAndAskForTheSymbolWindow) {
  size_t cancelledAt = 0;  // the calls logged when the active diagram cancelled
  instance_.SetHandler(FakeEngineInstance::kViewCommand, [&](const FakeCall& call) -> intptr_t {
    // Only the first cancel is noted. The number of calls logged by then serves as its position,
    // and 0 means that no cancel came.
    if (call.Arg<const ViewCommand*>(0)->param == kViewOpCancel && !cancelledAt)
      cancelledAt = log_.Calls().size();
    return 0;
  });
  struct Case {
    const char* what;
    // Lambdas without captures convert to plain function pointers, so both ways of opening fit
    // into the same table.
    int (*open)();
  };
  const Case cases[] = {
      {"new from the template", [] { return NewDocument(); }},
      {"open a file", [] { return OpenDocument("C:\\d\\b.wvr", OpenPlacement{}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before has put its own new document in front, so the original diagram is made
    // active again; otherwise the cancel would go to another one.
    SendMessageA(client_, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(windows_.views[0]), 0);
    ASSERT_EQ(GetActiveDocumentWindow(), windows_.views[0]);
    log_.Clear();
    parent_.ClearReceived();
    cancelledAt = 0;
    ASSERT_EQ(c.open(), 0);
    size_t openedAt = 0;
    for (size_t i = 0; i < log_.Calls().size() && !openedAt; ++i)
      if (log_.Calls()[i].objectKind == std::string("SystemService") &&
          log_.Calls()[i].slot == FakeSystemService::kOpenDiagram)
        openedAt = i + 1;
    EXPECT_NE(cancelledAt, 0u) << "the active diagram's editing goes on";
    EXPECT_NE(openedAt, 0u);
    EXPECT_LT(cancelledAt, openedAt) << "cancelled before the new diagram came";
    int symbolRequests = 0;
    for (const ReceivedMessage& received : parent_.Received())
      symbolRequests += received.message == HM_SYMBOLWINDOW;
    EXPECT_EQ(symbolRequests, 1);
  }
}

TEST_F(DocumentsTest, AnEmptyDiagramExtentKeepsTheDefaultWindowSize) {
  root_.rect = RECT{0, 0, 0, 0};
  const DocumentWindows windows = CreateDocumentWindows(nullptr);
  ASSERT_EQ(AttachDiagram("C:\\d\\a.wvr", windows.views[0], windows.views[1], nullptr), 0);
  // An empty root rectangle leads to the default extent of 519 and not to zero, so fitting the
  // window to it still gives a usable size.
  EXPECT_EQ(FirstDocumentRecord()->horizontal[0].extent, 519);
  FitWindowToExtent(windows.views[0]);
  RECT client;
  GetClientRect(windows.views[0], &client);
  EXPECT_GE(client.right, 400);
}

// Two releases against one reference taken: one gives back the reference from the lookup by id,
// and the other one that was held before the call.
TEST_F(DocumentsTest, CopyBufferInstanceIsGivenBackTwice) {
  FakeEngineInstance copy(12);
  service_.RegisterInstance(12, &copy);
  service_.SetResult(FakeSystemService::kGetCopyCount, 2);
  service_.SetResult(FakeSystemService::kGetCopyEntries, 12);
  // This takes a reference on the service, and after ReleaseCopyBuffer the service's count must be
  // back at zero.
  tolq::GetSystemService();
  ReleaseCopyBuffer(true);
  EXPECT_EQ(copy.ReleaseCount(), 2);
  EXPECT_EQ(copy.AddRefCount(), 1);
  EXPECT_EQ(service_.RefCount(), 0);

  service_.SetResult(FakeSystemService::kGetCopyEntries, -1);
  tolq::GetSystemService();
  ReleaseCopyBuffer(true);
  EXPECT_EQ(copy.ReleaseCount(), 2);
  // The count is still that of the first round: an entry of -1 names no instance, so no object is
  // looked up and nothing is released.
  EXPECT_EQ(service_.CallCount(FakeSystemService::kGetObjectById), 1);
}

TEST(UntitledNames, NewDiagramsTakeTheTemplatesExtension) {
  const struct {
    const char* templatePath;
    const char* extension;
  } cases[] = {
      {"C:\\Tolq\\Tolqide\\noname.wvr", ".wvr"},
      {"C:\\Vorlagen\\regler.vrl", ".vrl"},
      {"C:\\Vor.lagen\\ohne", ".wvr"},  // a dot in a folder is no extension
  };
  for (const auto& c : cases) {
    const std::string name = UntitledNameFor(c.templatePath);
    // Takes back the number just used, so the cases do not use up untitled names for one another.
    StepBackUntitledName();
    EXPECT_EQ(name.substr(0, 6), "noname") << c.templatePath;
    // The word has six letters and the number two digits, so the extension begins at position 8,
    // as in noname00.wvr.
    EXPECT_EQ(name.substr(8), c.extension) << c.templatePath;
  }
}

}  // namespace
