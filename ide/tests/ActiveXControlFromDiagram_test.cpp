// A control built from a real diagram of the registered engine: the wizard's pages driven
// from a timer assign a method, a property get with its put and an event to the diagram's
// pins, the builder copies the control stub's stand-in and the engine's type-library maker
// embeds the library, which is read back through oleaut32; later builds from the same
// settings keep the library's GUIDs.
#include <windows.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <deque>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "activex/typeinfo/ControlTypeInfo.h"
#include "testing/framework/FileContents.h"
#include "testing/framework/MessageBoxCapture.h"
#include "PinnedDiagram.h"
#include "testing/framework/SheetDriver.h"
#include "testing/framework/TypeLibraryReadBack.h"
#include "WizardPages.h"
#include "ide/builders/ActiveXBuilder.h"
#include "ide/builders/ActiveXWizard.h"
#include "ide/builders/ApplicationBuilder.h"
#include "ide/core/IdeRes.h"

namespace {

using tolq::testing::Click;
using tolq::testing::CurrentPage;
using tolq::testing::Function;
using tolq::testing::MessageBoxCapture;
using tolq::testing::Press;
using tolq::testing::ReadBack;
using tolq::testing::ReadText;
using tolq::testing::Select;
using tolq::testing::SheetDriver;
using tolq::testing::WindowsPath;

constexpr char kClass[] = "TolqCtl";
constexpr char kLibrary[] = "TolqBib";

// The members of an interface as the hosting's type-information reader describes them, in
// the terms of TypeLibraryReadBack.h.
std::vector<Function> DescribedFunctions(ITypeInfo* info) {
  std::vector<Function> out;
  USHORT functions = 0, variables = 0;
  if (!info || !tolq::ax::CountMembers(info, &functions, &variables))
    return out;
  for (UINT i = 0; i < functions; ++i) {
    OcxMemberDesc member{};
    if (!tolq::ax::DescribeFunction(info, i, &member, tolq::ax::ParamMemory::kCHeap))
      continue;
    Function function{member.name, static_cast<INVOKEKIND>(member.invokeKind), member.memberId, {}, member.vt};
    for (int p = 0; p < member.paramCount; ++p)
      function.parameters.push_back(member.params[p].vt);
    std::free(member.params);
    // The read-back leaves out what every dispatch interface inherits.
    if (member.memberId < 0x60000000)
      out.push_back(function);
  }
  return out;
}

std::string TempPath(const std::string& name) {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  return std::string(temp) + name;
}

class ActiveXControlFromDiagram : public ::testing::Test {
 protected:
  void SetUp() override {
    tolq::ReleaseSystemService();
    diagram_ = tolq::testing::MakePinnedDiagram(
        "axcontrol.wvr", {{"Start Wert", FORMAT_INTEGER}, {"Wert", FORMAT_FLOAT}, {"Setzen", FORMAT_FLOAT}},
        {{"Ergebnis", FORMAT_FLOAT}, {"Fertig", FORMAT_IMPULS}});
    ASSERT_TRUE(diagram_);
    record_.instance = diagram_.get();
    DeleteFileA(settings_.c_str());
  }
  void TearDown() override {
    DeleteWizardModel();
    record_.instance = nullptr;
    diagram_.reset();
    tolq::ReleaseSystemService();
    for (const std::string& file : {settings_, target_, target_ + ".tlb"})
      DeleteFileA(file.c_str());
  }

  // The wizard with the steps of the test; its model.
  CActiveXGenModel* Wizard(std::deque<SheetDriver::Step> steps) {
    steps.push_front([this] {
      sheet_ = tolq::testing::FindThreadSheet();
      ASSERT_NE(sheet_, nullptr);
    });
    SheetDriver driver(std::move(steps));
    CActiveXGenModel* model = nullptr;
    EXPECT_NE(RunActiveXBuilderWizard(diagramPath_.c_str(), GetModuleHandleA(nullptr), &record_, &model), 0);
    return model;
  }
  // Finishes the wizard as its settings stand.
  CActiveXGenModel* WizardUnchanged() {
    return Wizard({[this] { Press(sheet_, PSBTN_FINISH); }});
  }
  // The control built by the wizard's model, read back.
  ReadBack Build(const CActiveXGenModel& model) {
    EXPECT_EQ(BuildActiveXControlFromStub(WindowsPath(TOLQ_AXSTUB_STANDIN), target_.c_str(), &record_, model), 1);
    EXPECT_EQ(GetFileAttributesA((target_ + ".tlb").c_str()), INVALID_FILE_ATTRIBUTES) << "the library is embedded";
    return tolq::testing::ReadLibrary(target_, kClass);
  }

  tolq::ComPtr<EngineInstance> diagram_;
  DocumentRecord record_{};
  HWND sheet_ = nullptr;
  std::string diagramPath_ = TempPath("axcontrol.wvr");
  std::string settings_ = TempPath("axcontrol.axc");
  std::string target_ = TempPath("tolq-diagram-control-" + std::to_string(GetCurrentProcessId()) + ".dll");
};

TEST_F(ActiveXControlFromDiagram, TheWizardsChoicesBecomeTheControlsTypeLibrary) {
  MessageBoxCapture boxes;
  CActiveXGenModel* model = Wizard({
      [this] {
        HWND page = CurrentPage(sheet_);
        SetDlgItemTextA(page, IDC_AX_LIBRARY_NAME, kLibrary);
        SetDlgItemTextA(page, IDC_AX_CLASS_NAME, kClass);
        SetDlgItemTextA(page, IDC_AX_VERSION, "2.5");
        Press(sheet_, PSBTN_NEXT);
      },
      [this] {
        HWND page = CurrentPage(sheet_);
        Select(page, IDC_AX_FREE_INPUTS, "Start Wert");
        Click(page, IDC_AX_ADD_METHOD);
        Press(sheet_, PSBTN_NEXT);
      },
      [this] {
        HWND page = CurrentPage(sheet_);
        Select(page, IDC_AX_FREE_INPUTS, "Wert");
        Select(page, IDC_AX_FREE_OUTPUTS, "Ergebnis");
        Click(page, IDC_AX_ADD_GET);
        Select(page, IDC_AX_FREE_INPUTS, "Setzen");
        Click(page, IDC_AX_ADD_PUT);
        Press(sheet_, PSBTN_NEXT);
      },
      [this] {
        HWND page = CurrentPage(sheet_);
        Select(page, IDC_AX_FREE_OUTPUTS, "Fertig");
        Click(page, IDC_AX_ADD_EVENT);
        Press(sheet_, PSBTN_FINISH);
      },
  });
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->newSettings, 1) << "no settings were there before";
  const std::string settings = ReadText(settings_);
  // The counts are the diagram's, its generic pins included; the entries name the engine's pins.
  const std::string header = "SORVAAXC1.00\r\n" + std::to_string(diagram_->GetInputCount(1, 2)) + "\r\n" +
                             std::to_string(diagram_->GetOutputCount(1, 2)) + "\r\nTolqBib\r\nTolqCtl\r\n2.5\r\n5\r\n";
  EXPECT_EQ(settings.rfind(header, 0), 0u) << settings;
  EXPECT_NE(settings.find("Start\x15Wert"), std::string::npos);

  const ReadBack built = Build(*model);
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
  EXPECT_EQ(built.libraryName, kLibrary);
  EXPECT_EQ(built.major, 2);
  EXPECT_EQ(built.minor, 5);
  EXPECT_EQ(built.kinds.at(kClass), TKIND_COCLASS);
  EXPECT_EQ(built.kinds.at("ITolqCtl"), TKIND_DISPATCH);
  EXPECT_EQ(built.kinds.at("_ITolqCtlEvents"), TKIND_DISPATCH);
  const std::vector<Function> methods = {
      {"Start_Wert", INVOKE_FUNC, 1, {VT_I4}, VT_VOID},
      {"Wert", INVOKE_PROPERTYGET, 2, {}, VT_R8},
      {"Wert", INVOKE_PROPERTYPUT, 2, {VT_R8}, VT_VOID},
  };
  EXPECT_EQ(built.methods, methods);
  const std::vector<Function> events = {{"Fertig", INVOKE_FUNC, 1, {}, VT_VOID}};
  EXPECT_EQ(built.events, events);
  {
    // The hosting's own reader describes the same library alike, from the control's class id.
    SCOPED_TRACE("described by the hosting's type-information reader");
    tolq::ComPtr<ITypeLib> library;
    ASSERT_EQ(LoadTypeLibEx(tolq::testing::Wide(target_).c_str(), REGKIND_NONE, library.put()), S_OK);
    const tolq::ax::ControlInterfaces found = tolq::ax::CollectControlInterfaces(library.get(), built.guids.at(kClass));
    EXPECT_TRUE(IsEqualGUID(found.defaultIid, built.guids.at("ITolqCtl")));
    EXPECT_TRUE(IsEqualGUID(found.eventIid, built.guids.at("_ITolqCtlEvents")));
    EXPECT_EQ(DescribedFunctions(found.defaultInterface.get()), methods);
    EXPECT_EQ(DescribedFunctions(found.eventInterface.get()), events);
    int eventInterfaces = 0;
    for (const OcxInterfaceRecord& record : tolq::ax::ListDispInterfaces(library.get()))
      if (record.flags & tolq::ax::kEventInterface) {
        ++eventInterfaces;
        EXPECT_STREQ(record.name, "_ITolqCtlEvents");
      }
    EXPECT_EQ(eventInterfaces, 1);
  }
  // The marker names where the application data begins: behind the embedded library.
  const std::string control = ReadText(target_);
  const size_t marker = control.find("ZZZSORVAZZZSORVA");
  ASSERT_NE(marker, std::string::npos);
  const size_t dataAt = std::stoul(control.substr(marker + 16, 8));
  EXPECT_LT(dataAt, control.size());
  EXPECT_GT(dataAt, ReadText(WindowsPath(TOLQ_AXSTUB_STANDIN)).size());
  // The stub's blank icon holds the diagram's symbol now.
  const std::string blankIcon(kIconPixelRunSize, '\xFF');
  ASSERT_NE(ReadText(WindowsPath(TOLQ_AXSTUB_STANDIN)).find(blankIcon), std::string::npos);
  EXPECT_EQ(control.find(blankIcon), std::string::npos);

  // The next runs read the settings: built again without a change, the GUIDs of the first
  // build (made while no settings file was there) stay.
  CActiveXGenModel* again = WizardUnchanged();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->newSettings, 0);
  EXPECT_STREQ(again->className, kClass);
  const ReadBack second = Build(*again);
  const ReadBack third = Build(*WizardUnchanged());
  ASSERT_EQ(built.guids.size(), 4u);
  for (const auto& [name, guid] : built.guids) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(IsEqualGUID(second.guids.at(name), guid));
    EXPECT_TRUE(IsEqualGUID(third.guids.at(name), guid));
  }
  EXPECT_EQ(third.methods, methods);
  EXPECT_EQ(third.events, events);

  // Another library name makes another library: new GUIDs, which the next build keeps.
  CActiveXGenModel* changed = Wizard({[this] {
    SetDlgItemTextA(CurrentPage(sheet_), IDC_AX_LIBRARY_NAME, "TolqBib2");
    Press(sheet_, PSBTN_FINISH);
  }});
  ASSERT_NE(changed, nullptr);
  EXPECT_NE(ReadText(settings_).find("\r\nTolqBib2\r\n"), std::string::npos);
  const ReadBack fourth = Build(*changed);
  EXPECT_EQ(fourth.libraryName, "TolqBib2");
  const ReadBack fifth = Build(*WizardUnchanged());
  for (const auto& [name, guid] : built.guids) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(IsEqualGUID(fourth.guids.at(name), guid));
    EXPECT_TRUE(IsEqualGUID(fifth.guids.at(name), fourth.guids.at(name)));
  }
  EXPECT_EQ(fourth.methods, methods);
  EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
