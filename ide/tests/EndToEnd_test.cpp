// The development environment's documents with the registered engine and diagram editor:
// a new diagram with its editor element, saved and opened again in its windows, and the
// German messages for a missing and a damaged file.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "AppEventDispatcher.h"
#include "AppState.h"
#include "DocumentClient.h"
#include "DocumentRecord.h"
#include "Documents.h"
#include "EngineServices.h"
#include "HostWindow.h"
#include "MessageBoxCapture.h"
#include "Startup.h"
#include "TolqMessages.h"
#include "WindowRegistryHost.h"
#include "resource.h"
#include "../../framework/testlib/TolqTestLib.h"

namespace {

using tolq::testing::HostWindow;
using tolq::testing::MessageBoxCapture;

std::string TempPath(const char* name) {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + name;
}

// Shown as far as the window itself goes (the test's frame stays hidden).
bool IsShown(HWND window) { return (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) != 0; }

std::string TitleOf(HWND window) {
  char text[300] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

class EndToEndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    App().instance = GetModuleHandleA(nullptr);
    ASSERT_TRUE(RegisterWindowClasses());
  }
  void SetUp() override {
    ASSERT_NE(tolq::GetSystemService(), nullptr) << "TolqEngine.dll not registered?";
    client_ = tolq::testing::OpenDocumentClient(frame_.hwnd());
    ASSERT_NE(client_, nullptr);
  }
  void TearDown() override {
    tolq::testing::CloseDocumentClient(client_);  // with every view window in it
  }

  HostWindow frame_;
  HWND client_ = nullptr;
};

TEST_F(EndToEndTest, NewDiagramIsSavedAndOpenedAgainInItsWindows) {
  MessageBoxCapture boxes;
  ASSERT_EQ(NewDocument(), 0);
  DocumentRecord* created = FirstDocumentRecord();
  ASSERT_NE(created, nullptr);
  ASSERT_NE(created->instance, nullptr);
  InfoRecord* info = created->instance->GetInfo();
  ASSERT_NE(info, nullptr);
  ASSERT_NE(info->firstNode, nullptr);
  EXPECT_EQ(info->firstNode->elementId, ENGINE_INSTANCE_PATH_EDITOR);  // the editor element
  EXPECT_TRUE(IsShown(created->views[0]));
  EXPECT_FALSE(IsShown(created->views[1]));
  EXPECT_EQ(TitleOf(created->views[1]), std::string(created->fileName) + " - Bedienoberfläche");

  const std::string path = TempPath("tolq_ide_endtoend.wvr");
  DeleteFileA(path.c_str());
  ASSERT_EQ(created->instance->Save(path.c_str()), 0);
  SendMessageA(client_, WM_MDIDESTROY, reinterpret_cast<WPARAM>(created->views[1]), 0);
  SendMessageA(client_, WM_MDIDESTROY, reinterpret_cast<WPARAM>(created->views[0]), 0);
  ASSERT_EQ(CloseDocumentIfHidden(created->views[0]), 0);
  EXPECT_EQ(FirstDocumentRecord(), nullptr);

  ASSERT_EQ(OpenDocument(path.c_str(), OpenPlacement{}), 0);
  DocumentRecord* opened = FirstDocumentRecord();
  ASSERT_NE(opened, nullptr);
  EXPECT_STREQ(opened->fileName, path.c_str());
  EXPECT_EQ(TitleOf(opened->views[0]), path);
  EXPECT_TRUE(IsShown(opened->views[0]));
  // Opening the same file again shows the open document instead of a second one.
  ASSERT_EQ(OpenDocument(path.c_str(), OpenPlacement{}), 0);
  EXPECT_EQ(FirstDocumentRecord(), opened);
  EXPECT_EQ(opened->next, nullptr);
  EXPECT_TRUE(boxes.Boxes().empty());
  DeleteFileA(path.c_str());
}

TEST_F(EndToEndTest, MissingAndDamagedFilesGiveTheirGermanMessage) {
  const std::string damaged = TempPath("tolq_ide_damaged.wvr");
  {
    FILE* file = fopen(damaged.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fputs("kein Diagramm, nur Text", file);
    fclose(file);
  }
  for (const std::string& path : {TempPath("tolq_ide_missing\\nothing.wvr"), damaged}) {
    SCOPED_TRACE(path);
    MessageBoxCapture boxes;
    EXPECT_NE(OpenDocument(path.c_str(), OpenPlacement{}), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Fehler");
    const std::string& text = boxes.Boxes()[0].text;
    EXPECT_TRUE(text.rfind("Dateifehler:", 0) == 0 || text.rfind("Beim Laden ist", 0) == 0) << text;
    EXPECT_EQ(FirstDocumentRecord(), nullptr);
    EXPECT_EQ(GetWindow(client_, GW_CHILD), nullptr);
  }
  DeleteFileA(damaged.c_str());
}

// Deliveries at the standard input (1) of every element since the log was cleared.
int StandardDeliveries(EngineInstance* instance) {
  const LogRecord* log = instance->GetLog();
  int count = 0;
  for (int i = 0; log && i < log->count; ++i)
    count += log->entries[i].kind == LOGKIND_INPUT && log->entries[i].b == 1;
  return count;
}

TEST_F(EndToEndTest, TestRunCommandsReachTheDiagramsElements) {
  MessageBoxCapture boxes;
  ASSERT_EQ(NewDocument(), 0);
  DocumentRecord* record = FirstDocumentRecord();
  ASSERT_NE(record, nullptr);
  EngineInstance* instance = record->instance;
  int id = 0;
  int identity = 0;
  ASSERT_EQ(CreateElementOf(*instance, CLSID_TolqTestLib, TESTLIB_PLAIN, &id, &identity), 0);
  SendMessageA(client_, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(record->views[0]), 0);
  ASSERT_EQ(GetActiveDocumentWindow(), record->views[0]);
  instance->SetLogOptions(LOGOPT_INPUTS);
  instance->ClearLog();
  auto command = [](int id) { GetDispatcher().OnCommand(0, id, nullptr, 0, nullptr, kSourceFrame); };

  // Start: the preparation and the start reach every element; a second start only prepares.
  command(IDC_TEST_START);
  const int perMessage = StandardDeliveries(instance) / 2;
  EXPECT_GE(perMessage, 1);
  EXPECT_EQ(StandardDeliveries(instance), 2 * perMessage);
  EXPECT_EQ(record->running, 1);
  command(IDC_TEST_START);
  EXPECT_EQ(StandardDeliveries(instance), 3 * perMessage);
  HostRequest tick{static_cast<int32_t>(HM_ENGINETICK), 4, 0};
  GetDispatcher().OnHostRequest(nullptr, &tick);  // one processing cycle, nothing delivered
  // Stop once, then a stopped diagram is not told again.
  command(IDC_TEST_STOP);
  command(IDC_TEST_STOP);
  EXPECT_EQ(StandardDeliveries(instance), 4 * perMessage);
  EXPECT_EQ(record->running, 0);
  // A single step: prepare and step, the end of the step after its timer.
  command(IDC_TEST_STEP);
  EXPECT_EQ(StandardDeliveries(instance), 6 * perMessage);
  command(IDC_TEST_END_STEP);
  EXPECT_EQ(StandardDeliveries(instance), 7 * perMessage);
  command(IDC_TEST_RESET);
  EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
