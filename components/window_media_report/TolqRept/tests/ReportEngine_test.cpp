// TolqRept in a real engine, as the palette places its components: every element file with
// its pins, the library registered in the prefix, a text fed through the text field's pin and
// a print started through the page's pin; and a page printing the label beside it in a
// diagram shown by the real editor.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "../../../../editor/tests/EngineEditorFixture.h"
#include "EngineServices.h"
#include "FilePrinter.h"
#include "Frame.h"
#include "Generation.h"
#include "InProcessEngine.h"
#include "Instance.h"
#include "LabelField.h"
#include "PrintPage.h"
#include "RecorderWiring.h"
#include "ReptLibrary.h"

namespace {

using namespace tolq::rept;
using tolq::engine::Instance;
using tolq::testlib::LibraryObject;

constexpr DWORD kJobTimeoutMs = 60000;

// Waits until the path printer's port holds a whole job.
bool WaitForJob() {
  for (const DWORD start = GetTickCount(); GetTickCount() - start < kJobTimeoutMs; Sleep(50)) {
    std::ifstream in(tolq::testing::kPathPrinterPort, std::ios::binary);
    std::stringstream job;
    job << in.rdbuf();
    if (job.str().find("%%EOF") != std::string::npos)
      return true;
  }
  return false;
}

class ReportEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    tolq::testing::StartEngineInProcess(CLSID_TolqRept);
    instance_ = Instance::Create("bericht.wvr");
  }
  void TearDown() override {
    if (instance_)
      instance_->Release();
  }
  int OwnPins(int component, bool inputs) {
    const auto* descriptor = instance_->top().Find(component)->inner->boundaryRecords.descriptor();
    return tolq::engine::OwnPinCount(inputs ? descriptor->tableB : descriptor->tableA);
  }
  Instance* instance_ = nullptr;
};

TEST_F(ReportEngine, EveryElementFilePlacesItsComponentWithItsPins) {
  const struct {
    const char* file;
    std::function<bool(Instance&, int)> isOfItsClass;
    int inputs, outputs;
  } cases[] = {
      {"Bezeichnungsfeld.gec",
       [](Instance& i, int c) { return LibraryObject<CBezeichnungsfeld>(i, c, CLSID_TolqRept) != nullptr; }, 0, 0},
      {"Textfeld.gec", [](Instance& i, int c) { return LibraryObject<CTextfeld>(i, c, CLSID_TolqRept) != nullptr; }, 1,
       0},
      {"Druckseite.gec", [](Instance& i, int c) { return LibraryObject<CDruckseite>(i, c, CLSID_TolqRept) != nullptr; },
       3, 1},
      {"Berichtsrahmen.gec", [](Instance& i, int c) { return LibraryObject<CRahmen>(i, c, CLSID_TolqRept) != nullptr; },
       0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const int component = tolq::testlib::PlaceElementFile(*instance_, c.file);
    EXPECT_TRUE(c.isOfItsClass(*instance_, component));
    EXPECT_EQ(OwnPins(component, true), c.inputs);
    EXPECT_EQ(OwnPins(component, false), c.outputs);
  }
}

TEST_F(ReportEngine, TheLibraryIsRegisteredAsItsServer) {
  char value[MAX_PATH] = {};
  LONG size = sizeof value;
  ASSERT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, "CLSID\\{FDA7CD18-1CAF-4DFC-A880-20C32F6C9598}\\InprocServer32", value,
                           &size),
            ERROR_SUCCESS);
  const std::string server(value);
  EXPECT_NE(server.find("TolqRept\\TolqRept.dll"), std::string::npos) << server;
}

TEST_F(ReportEngine, PinsReachTheTextFieldAndThePage) {
  ASSERT_TRUE(tolq::testing::InstallTestPrinters(tolq::testing::kPathPrinterName));
  const int field = tolq::testlib::PlaceElementFile(*instance_, "Textfeld.gec");
  const int page = tolq::testlib::PlaceElementFile(*instance_, "Druckseite.gec");
  std::string text = "Gr\xF6\xDF" "e";
  StringDatum datum{static_cast<std::int32_t>(text.size()), text.c_str()};
  tolq::testlib::Feed(*instance_, tolq::testlib::Source(*instance_, field, 1), &datum, sizeof datum);
  EXPECT_EQ(LibraryObject<CTextfeld>(*instance_, field, CLSID_TolqRept)->Text(), text);

  DeleteFileA(tolq::testing::kPathPrinterPort);
  const int print = tolq::testlib::Source(*instance_, page, 3);
  tolq::testlib::Feed(*instance_, print, ImpulsData(), IMPULS_SIZE);
  EXPECT_TRUE(WaitForJob()) << "no whole job at " << tolq::testing::kPathPrinterPort;
}

// A page and a label placed and attached as the development environment attaches a diagram:
// the editor hands the page's GUI message 63 to the label, which draws on the paper.
class ReportInEditor : public tolq::editor::testing::EngineEditor {
 protected:
  std::vector<Placement> Placements() const override {
    return {{"Druckseite.gec", {200, 150}, {80, 32}}, {"Bezeichnungsfeld.gec", {100, 60}, {80, 24}}};
  }
  void SetUp() override {
    tolq::testing::StartEngineInProcess(CLSID_TolqRept);
    EngineEditor::SetUp();
  }
  void TearDown() override {
    EngineEditor::TearDown();
    tolq::ReleaseSystemService();
  }
  Instance& Engine() const { return *static_cast<Instance*>(instance_.get()); }
};

TEST_F(ReportInEditor, ThePagePrintsTheLabelBesideIt) {
  ASSERT_TRUE(tolq::testing::InstallTestPrinters(tolq::testing::kPathPrinterName));
  DeleteFileA(tolq::testing::kPathPrinterPort);
  const int print = tolq::testlib::Source(Engine(), placed_[0]->elementId, 3);
  tolq::testlib::Feed(Engine(), print, ImpulsData(), IMPULS_SIZE);
  ASSERT_TRUE(WaitForJob()) << "no whole job at " << tolq::testing::kPathPrinterPort;
  std::string copy = std::string("Z:") + TOLQ_REPT_JOB_FOLDER + "/Engine.label.ps";
  for (char& c : copy)
    if (c == '/')
      c = '\\';
  EXPECT_TRUE(CopyFileA(tolq::testing::kPathPrinterPort, copy.c_str(), FALSE)) << copy;
}

}  // namespace
