// The ActiveX control builder on a copy of the control stub's stand-in (a real DLL) with a
// recording type-library maker: the marker patched with the stub's size, the icon painted, the
// maker's calls in their order with the model's names and version, the boxes of a maker that
// cannot be made or fails (the build goes on), and the failures that leave no control.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/ComObject.h"
#include "testing/framework/FakeEngine.h"
#include "testing/framework/FileContents.h"
#include "base/Handles.h"
#include "testing/framework/MessageBoxCapture.h"
#include "ide/builders/ActiveXBuilder.h"
#include "ide/builders/ApplicationBuilder.h"

TOLQ_INTERFACE_ID(TypeLibraryMaker, IID_TypeLibraryMaker);

namespace {

using tolq::testing::FakeEngineInstance;
using tolq::testing::FileExists;
using tolq::testing::MessageBoxCapture;
using tolq::testing::ReadBytes;
using tolq::testing::WindowsPath;

// Given to the fake engine and expected back as the first argument of the recorded slot 14 call.
constexpr int kInstanceId = 42;

// Where the maker breaks down: before it exists, at its first recorded call (slot 14), or at its
// last (slot 15).
enum class MakerFault { kNone, kCannotBeMade, kCreateFails, kSetModelFails };

// One recorded call. Slots count as the ReservedN names do: IUnknown takes 0 to 2, so SetVersion
// is 6, CreateTypeLibrary 14 and SetModel 15. Arguments are kept as text, which lets one type hold
// numbers and strings.
struct MakerCall {
  int slot;
  std::vector<std::string> args;
  bool operator==(const MakerCall& other) const { return slot == other.slot && args == other.args; }
};
// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it has to stay in
// the namespace of MakerCall.
void PrintTo(const MakerCall& call, std::ostream* out) {
  *out << call.slot << ":";
  for (const std::string& arg : call.args)
    *out << " " << arg;
}

// The builder makes the maker through a plain function that cannot see the fixture, so fault and
// record are shared through these globals. SetUp resets them for each test; loops inside a test
// must clear g_calls themselves.
MakerFault g_fault = MakerFault::kNone;
std::vector<MakerCall> g_calls;
// Kept for comparing addresses: the test wants the caller's own model, not a copy.
const void* g_model = nullptr;

// Stands in for the engine's type-library maker. It records a call first and fails afterwards, so
// a failing call counts in g_calls. CreateTypeLibrary must come before SetModel, which names its
// file after the target stored there.
class RecordingMaker final : public tolq::ComObject<TypeLibraryMaker> {
 public:
  // The reserved slots answer E_NOTIMPL and leave no trace in g_calls.
  HRESULT STDMETHODCALLTYPE Reserved3() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved4() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved5() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetVersion(int major, int minor) override {
    g_calls.push_back({6, {std::to_string(major), std::to_string(minor)}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reserved7() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved8() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved9() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved10() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved11() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved12() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved13() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateTypeLibrary(int id, const char* target, const char* name, int fresh) override {
    g_calls.push_back({14, {std::to_string(id), target, name, std::to_string(fresh)}});
    // SetModel gets no path of its own, so the target is remembered here.
    target_ = target;
    return g_fault == MakerFault::kCreateFails ? E_FAIL : S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetModel(const void* model) override {
    g_calls.push_back({15, {}});
    g_model = model;
    // Written even when SetModel is to fail, which gives the builder a leftover library to deal
    // with in both cases. The temporary stream closes at the end of the statement, so the file is
    // complete on return.
    std::ofstream(target_ + ".tlb") << "library";  // as when embedding fails
    return g_fault == MakerFault::kSetModelFails ? E_FAIL : S_OK;
  }

 private:
  std::string target_;
};

// For kCannotBeMade, out is left unset and the usual code of an unregistered class is returned.
HRESULT MakeRecordingMaker(TypeLibraryMaker** out) {
  if (g_fault == MakerFault::kCannotBeMade)
    return REGDB_E_CLASSNOTREG;
  *out = new RecordingMaker;
  return S_OK;
}

// Builds the smallest document the builder can work on: the document points to the fake instance,
// whose info leads to the root node and on to the symbol with its bitmap. The parts are plain
// members linked by address, so they must outlive the build.
class ActiveXBuilder : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    // The process id in the name keeps test programs running at the same time off each other's
    // files.
    target_ = std::string(temp) + "tolq-control-" + std::to_string(GetCurrentProcessId()) + ".dll";
    stub_ = WindowsPath(TOLQ_AXSTUB_STANDIN);
    g_fault = MakerFault::kNone;
    g_calls.clear();
    g_model = nullptr;
    tolq::WindowDc screen(nullptr);
    // Made from the screen's DC to get its colour format. Its zero pixels differ from the stub's
    // 0xFF icon run, so a painted icon can be told from an untouched one.
    symbol_.bitmap = CreateCompatibleBitmap(screen.get(), 32, 32);  // black: every pixel 0
    symbol_.width = symbol_.height = 32;
    root_.descriptor = &descriptor_;
    root_.symbol = &symbol_;
    info_.root = &root_;
    instance_.SetResultPtr(FakeEngineInstance::kGetInfo, &info_);
    instance_.SetResult(FakeEngineInstance::kWriteToFile, ENGINE_OK);
    document_.instance = &instance_;
    model_ = std::make_unique<CActiveXGenModel>(&document_);
    model_->SetTypeLibName("ReglerLib");
    model_->SetClassName("Regler");
    // Expected at the maker split at the dot, as SetVersion(2, 5).
    model_->SetVersionText("2.5");
    // Expected as the last argument, "1", of CreateTypeLibrary.
    model_->newSettings = 1;
  }
  void TearDown() override {
    // The model was made from the address of document_, so it goes first.
    model_.reset();
    DeleteFileA(target_.c_str());
    DeleteFileA((target_ + ".tlb").c_str());
    DeleteObject(symbol_.bitmap);
  }

  std::string stub_;
  std::string target_;
  TypeDescriptor descriptor_{};
  SymbolRecord symbol_{};
  ComponentNode root_{};
  InfoRecord info_{};
  FakeEngineInstance instance_{kInstanceId};
  DocumentRecord document_{};
  std::unique_ptr<CActiveXGenModel> model_;
};

TEST_F(ActiveXBuilder, PatchesTheStubAndCallsTheMakerInOrder) {
  MessageBoxCapture boxes;
  ASSERT_EQ(BuildActiveXControlFromStub(stub_, target_.c_str(), &document_, *model_, MakeRecordingMaker), 1);
  const std::vector<unsigned char> stub = ReadBytes(stub_);
  const std::vector<unsigned char> built = ReadBytes(target_);
  // The fake engine and the recording maker add nothing to the control, so patching must overwrite
  // bytes in place and keep the length.
  ASSERT_EQ(built.size(), stub.size());
  const std::string image(built.begin(), built.end());
  char expected[32];
  // The eight digits behind the 16-character marker hold the stub's size, padded with zeros: a
  // stub of 123456 bytes gives "ZZZSORVAZZZSORVA00123456".
  snprintf(expected, sizeof expected, "ZZZSORVAZZZSORVA%08u", static_cast<unsigned>(stub.size()));
  EXPECT_NE(image.find(expected), std::string::npos);
  EXPECT_EQ(image.find(std::string(kIconPixelRunSize, '\xFF')), std::string::npos);  // the icon is painted
  // The maker builds into the control while it is made beside the target.
  ASSERT_FALSE(g_calls.empty());
  ASSERT_EQ(g_calls[0].args.size(), 4u);
  // The builder picks the working name itself, so the test learns it from the recorded call.
  const std::string made = g_calls[0].args[1];
  EXPECT_NE(made, target_);
  // Cutting both paths at the last backslash compares the folders: the working file has to lie in
  // the target's own.
  EXPECT_EQ(made.substr(0, made.find_last_of('\\')), target_.substr(0, target_.find_last_of('\\')));
  EXPECT_FALSE(FileExists(made)) << "nothing left beside the control";
  EXPECT_FALSE(FileExists(made + ".tlb"));
  EXPECT_EQ(ReadBytes(target_ + ".tlb"), std::vector<unsigned char>({'l', 'i', 'b', 'r', 'a', 'r', 'y'}))
      << "a library the maker left beside the control goes beside the target";
  // Order matters as well as content: the library is created, then given its version, then filled
  // from the model.
  const std::vector<MakerCall> calls = {
      {14, {std::to_string(kInstanceId), made, "ReglerLib", "1"}}, {6, {"2", "5"}}, {15, {}}};
  EXPECT_EQ(g_calls, calls);
  EXPECT_EQ(g_model, model_.get());
  EXPECT_NE(instance_.LastCall(FakeEngineInstance::kWriteToFile), nullptr);
  EXPECT_TRUE(boxes.Boxes().empty());
}

// A failing type library costs the user one message box, yet the build still returns 1 and the
// control exists.
TEST_F(ActiveXBuilder, TypeLibraryFailuresAreToldAndTheBuildGoesOn) {
  struct Case {
    MakerFault fault;
    const char* text;
    UINT icon;
    // How far the maker gets: 0 calls when it cannot be made, 1 when slot 14 fails and the rest is
    // skipped, 3 when slots 14 and 6 pass and 15 fails.
    size_t calls;
  };
  const Case cases[] = {
      {MakerFault::kCannotBeMade, "Dll zum Erzeugen der Typbibliothek ist nicht registriert", 0, 0},
      {MakerFault::kCreateFails, "Beim Erzeugen der Typbibliothek ist ein Fehler aufgetreten", MB_ICONERROR, 1},
      {MakerFault::kSetModelFails, "Beim Erzeugen der Typbibliothek ist ein Fehler aufgetreten", MB_ICONERROR, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    g_fault = c.fault;
    // The count below is for this case alone, so calls of the previous case must go.
    g_calls.clear();
    MessageBoxCapture boxes;
    EXPECT_EQ(BuildActiveXControlFromStub(stub_, target_.c_str(), &document_, *model_, MakeRecordingMaker), 1);
    EXPECT_EQ(g_calls.size(), c.calls);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, c.text);
    EXPECT_EQ(boxes.Boxes()[0].caption, "ActiveX Builder");
    EXPECT_EQ(boxes.Boxes()[0].owner, nullptr);
    // The mask isolates the icon bits; 0 stands for a box without an icon. Other flags are not
    // checked.
    EXPECT_EQ(boxes.Boxes()[0].flags & MB_ICONMASK, c.icon);
    EXPECT_TRUE(FileExists(target_));
  }
}

// Where the type library may fail, a missing marker, a missing stub or a failed engine write must
// not: each returns 0 and leaves neither control nor library behind.
TEST_F(ActiveXBuilder, StubAndEngineFailuresLeaveNoControlAndNoLibrary) {
  enum class Fault { kNoMarker, kNoStub, kEngineWrite };
  for (Fault fault : {Fault::kNoMarker, Fault::kNoStub, Fault::kEngineWrite}) {
    SCOPED_TRACE(static_cast<int>(fault));
    std::string stub = stub_;
    const std::string plain = target_ + ".stu";
    if (fault == Fault::kNoMarker) {
      // This stub has the icon run but no marker, so the marker is the one thing it lacks.
      std::ofstream(plain, std::ios::binary) << std::string(2000, 'x') << std::string(kIconPixelRunSize, '\xFF');
      stub = plain;
    }
    if (fault == Fault::kNoStub)
      stub = target_ + ".none";
    // Set on each pass, because the fake keeps its last result and a failure would carry over.
    instance_.SetResult(FakeEngineInstance::kWriteToFile, fault == Fault::kEngineWrite ? ENGINE_E_INTERNAL : ENGINE_OK);
    MessageBoxCapture boxes;
    EXPECT_EQ(BuildActiveXControlFromStub(stub, target_.c_str(), &document_, *model_, MakeRecordingMaker), 0);
    EXPECT_FALSE(FileExists(target_));
    EXPECT_FALSE(FileExists(target_ + ".tlb"));
    // The file exists in the first pass alone; deleting it in the others simply fails.
    DeleteFileA(plain.c_str());
  }
}

// The same three faults as above, now with an older control and library at the target, which must
// keep their bytes.
TEST_F(ActiveXBuilder, AFailedBuildLeavesAnExistingControlAndItsLibraryAsTheyWere) {
  const std::string oldControl = "the control built before";
  const std::string oldLibrary = "its library";
  enum class Fault { kNoMarker, kNoStub, kEngineWrite };
  for (Fault fault : {Fault::kNoMarker, Fault::kNoStub, Fault::kEngineWrite}) {
    SCOPED_TRACE(static_cast<int>(fault));
    // Both files are written again on each pass, so damage done by one fault cannot show up under
    // the next.
    std::ofstream(target_, std::ios::binary) << oldControl;
    std::ofstream(target_ + ".tlb", std::ios::binary) << oldLibrary;
    std::string stub = fault == Fault::kNoStub ? target_ + ".none" : stub_;
    const std::string plain = target_ + ".stu";
    if (fault == Fault::kNoMarker) {
      std::ofstream(plain, std::ios::binary) << std::string(2000, 'x') << std::string(kIconPixelRunSize, '\xFF');
      stub = plain;
    }
    instance_.SetResult(FakeEngineInstance::kWriteToFile, fault == Fault::kEngineWrite ? ENGINE_E_INTERNAL : ENGINE_OK);
    MessageBoxCapture boxes;
    EXPECT_EQ(BuildActiveXControlFromStub(stub, target_.c_str(), &document_, *model_, MakeRecordingMaker), 0);
    EXPECT_EQ(ReadBytes(target_), std::vector<unsigned char>(oldControl.begin(), oldControl.end()));
    EXPECT_EQ(ReadBytes(target_ + ".tlb"), std::vector<unsigned char>(oldLibrary.begin(), oldLibrary.end()));
    // Looks up the working file through the recorded slot 14 call. A build that fails before
    // reaching the maker has recorded nothing, and there is then no name to check.
    for (const MakerCall& call : g_calls)
      if (call.slot == 14 && call.args.size() > 1) {
        EXPECT_FALSE(FileExists(call.args[1])) << "the control made beside the target is gone";
        EXPECT_FALSE(FileExists(call.args[1] + ".tlb"));
      }
    // Otherwise the next pass would look for this pass's working files.
    g_calls.clear();
    DeleteFileA(plain.c_str());
  }
}

// One pass protects the control, the other its library; either is enough to refuse the whole
// build.
TEST_F(ActiveXBuilder, AReadOnlyControlOrLibraryIsRefusedAndStaysReadOnly) {
  const std::string oldControl = "the control built before";
  const std::string oldLibrary = "its library";
  for (const std::string& readOnly : {target_, target_ + ".tlb"}) {
    SCOPED_TRACE(readOnly);
    std::ofstream(target_, std::ios::binary) << oldControl;
    std::ofstream(target_ + ".tlb", std::ios::binary) << oldLibrary;
    ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    g_calls.clear();
    MessageBoxCapture boxes;
    EXPECT_EQ(BuildActiveXControlFromStub(stub_, target_.c_str(), &document_, *model_, MakeRecordingMaker), 0);
    // No recorded call means the refusal came before the maker was put to work, not when the
    // finished files were to be replaced.
    EXPECT_TRUE(g_calls.empty()) << "nothing was built";
    EXPECT_TRUE(GetFileAttributesA(readOnly.c_str()) & FILE_ATTRIBUTE_READONLY) << "never made writable";
    EXPECT_EQ(ReadBytes(target_), std::vector<unsigned char>(oldControl.begin(), oldControl.end()));
    EXPECT_EQ(ReadBytes(target_ + ".tlb"), std::vector<unsigned char>(oldLibrary.begin(), oldLibrary.end()));
    // Needed for the next pass to rewrite the file and for TearDown to delete it; both fail on a
    // read-only file.
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

}  // namespace
