// A class's component file built from its shown symbol, against the recording engine and
// node memory laid out as the symbol leaves it: the calls, their order and the values written.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DllDesc.h"
#include "testing/framework/FakeEngine.h"
#include "MemorySettings.h"
#include "SymbolNodes.h"
#include "designer/program/ComponentFileBuilder.h"
#include "designer/program/SymbolLayout.h"
#include "ide/core/DocumentRecord.h"

namespace {

namespace dsg = tolq::designer;
using tolq::testing::FakeCall;
using tolq::testing::FakeEngineInstance;
using tolq::testing::FakeObject;
using tolq::testing::FakeSystemService;
using tolq::testing::SymbolNode;

constexpr const char* kPath = "C:\\Lib\\Zaehler.wvr";
constexpr const char* kAppKey = "Zaehlwerk";
constexpr int kInteger = 3;
constexpr int kSymbolInstance = 7;
constexpr int kCopyInstance = 8;
// The class element's own pins after its generic ones, as the symbol leaves them: the view's
// output connector (input side, the component's table A of inputs) and input connector
// (output side, table B of outputs) per function.
constexpr int kOwnPins = 2;

struct Recorded {
  int message, param, value;
};

// The symbol as its own code shows it: pins numbered as the layout numbers them (a root pin
// and a view connector per side with a non-zero format, in the references' order).
class FakeSymbol : public dsg::ClassSymbolChain {
 public:
  DocumentRecord* ShowClassSymbol(dsg::CDllDesc& doc, dsg::CElemDesc& cls) override {
    ++shows;
    if (!showOk)
      return nullptr;
    int rootIn = 0, rootOut = 0, viewOut = dsg::kGenericInputs, viewIn = dsg::kGenericOutputs;
    for (int i = 0; i < cls.GetFuncRefCount(); ++i) {
      dsg::CFuncRef* ref = cls.FuncRefAt(i);
      ref->ResetConnectorIndices();
      const dsg::CIODesc* f = doc.FindIODescRecord(ref->classId, ref->functionId);
      if (f && f->inputFormat != 0)
        ref->inputConnector = {viewOut++, rootIn++};
      if (f && f->outputFormat != 0)
        ref->outputConnector = {viewIn++, rootOut++};
    }
    return shown;
  }
  bool MirrorViewTables(DocumentRecord* record, int node) override {
    mirrored.push_back(node);
    return record == shown && mirrorOk;
  }
  bool CloseClassSymbol() override {
    ++closes;
    return true;
  }
  bool SaveDiagram(DocumentRecord* record, const char* path) override {
    savedPath = path;
    savedInstance = record ? record->instance : nullptr;
    keyAtSave = service->LastCall(FakeSystemService::kSetApplicationKey)
                    ? service->LastCall(FakeSystemService::kSetApplicationKey)->Arg<const char*>(0)
                    : "";
    return saveOk;
  }

  DocumentRecord* shown = nullptr;
  FakeSystemService* service = nullptr;
  bool showOk = true, mirrorOk = true, saveOk = true;
  int shows = 0, closes = 0;
  std::vector<int> mirrored;
  std::string savedPath, keyAtSave;
  EngineInstance* savedInstance = nullptr;
};

class ComponentFileBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(doc_.Init("Lib", "C:\\Lib_SRC"));
    doc_.applicationKey = kAppKey;
    cls_ = doc_.NewClass(doc_.FindClass(dsg::kClassElemObjectUI), 1);
    ASSERT_NE(cls_, nullptr);
    cls_->componentName = "Zähler";
    AddFunction(1, dsg::kIoInput, "IN_Wert", kInteger, 0, "Wert", "");
    AddFunction(2, dsg::kIoOutput, "OUT_Summe", 0, kInteger, "", "Summe");

    shown_.reset(NewDocumentRecord(nullptr, nullptr, nullptr, "noname.wvr"));
    ASSERT_TRUE(shown_);
    symbolInstance_.AddRef();  // the record releases it
    shown_->instance = &symbolInstance_;
    symbol_.shown = shown_.get();
    symbol_.service = &service_;
    symbolInstance_.SetOutInstance(FakeEngineInstance::kCreateComponentFile, &copy_);

    editor_.node.next = &element_.node;
    info_ = InfoRecord{&editor_.node, &root_.node};
    copy_.SetResultPtr(FakeEngineInstance::kGetInfo, &info_);
    copy_.SetResultPtr(FakeEngineInstance::kGetComponentAt, &elementRecord_.node);
    element_.node.kind = KIND_DIAGRAM;
    element_.node.identity = kElementIdentity;
    copy_.SetHandler(FakeEngineInstance::kViewCommand, [this](const FakeCall& call) -> intptr_t {
      const auto* command = call.Arg<const ViewCommand*>(0);
      viewCommands_.push_back({command->message, command->param, *static_cast<const int*>(command->data)});
      if (command->message == 12)
        std::memcpy(elementRecordWords_, command->data, sizeof elementRecordWords_);
      return 0;
    });
    copy_.SetHandler(FakeEngineInstance::kSendToRoot, [this](const FakeCall& call) -> intptr_t {
      const auto* m = call.Arg<const BSTMESSAGE*>(0);
      rootMessages_.push_back({m->Message, m->intParam, 0});
      return 0;
    });
  }

  void AddFunction(std::int32_t id, std::int32_t kind, const char* name, int in, int out, const char* inName,
                   const char* outName) {
    dsg::CIODesc* f = doc_.NewIODesc(*cls_, id);
    f->kind = kind;
    f->functionName = name;
    f->inputFormat = in;
    f->outputFormat = out;
    for (int i = 0; i < cls_->GetFuncRefCount(); ++i) {
      dsg::CFuncRef* ref = cls_->FuncRefAt(i);
      if (ref->classId == cls_->id && ref->functionId == id) {
        ref->inputName = inName;
        ref->outputName = outName;
      }
    }
  }
  int Build(SystemService* service) { return dsg::BuildComponentFile(doc_, *cls_, path_, service, symbol_); }
  const dsg::CFuncRef& OwnRef(std::int32_t functionId) const {
    for (int i = 0; i < cls_->GetFuncRefCount(); ++i)
      if (cls_->FuncRefAt(i)->classId == cls_->id && cls_->FuncRefAt(i)->functionId == functionId)
        return *cls_->FuncRefAt(i);
    ADD_FAILURE() << "no reference " << functionId;
    return *cls_->FuncRefAt(0);
  }
  static bool IsOn(const FakeCall& call, const FakeObject& object) { return call.object == &object; }
  // The calls of the slot on the object, as their argument words.
  std::vector<std::vector<int32_t>> ArgsOf(const FakeObject& object, int slot) const {
    std::vector<std::vector<int32_t>> args;
    for (const FakeCall& call : log_.Calls())
      if (IsOn(call, object) && call.slot == slot)
        args.push_back(call.args);
    return args;
  }
  // The position of the first call of the slot on the object in the shared log (-1 none).
  int PositionOf(const FakeObject& object, int slot) const {
    const auto& calls = log_.Calls();
    for (std::size_t i = 0; i < calls.size(); ++i)
      if (IsOn(calls[i], object) && calls[i].slot == slot)
        return static_cast<int>(i);
    return -1;
  }

  static constexpr int kElementIdentity = 5;
  const std::string path_ = kPath;
  MemorySettings settings_;
  dsg::CDllDesc doc_{&settings_};
  dsg::CElemDesc* cls_ = nullptr;
  tolq::testing::FakeCallLog log_;
  FakeSystemService service_;
  FakeEngineInstance symbolInstance_{kSymbolInstance};
  FakeEngineInstance copy_{kCopyInstance};
  DocumentRecordPtr shown_;
  FakeSymbol symbol_;
  // The copy's level: its root, the editor and the class element with its generic pins and
  // its own (as the engine numbers a component's pins: inputs in table A, outputs in table B);
  // B, the element's own level record.
  SymbolNode root_{0};
  SymbolNode editor_{dsg::kEditorNode};
  SymbolNode element_{dsg::kClassElementNode, dsg::kGenericOutputs + kOwnPins, dsg::kGenericInputs + kOwnPins};
  SymbolNode elementRecord_{0, 0, 0};
  InfoRecord info_{};
  std::vector<Recorded> viewCommands_, rootMessages_;
  int elementRecordWords_[4] = {};

  void ShareLogs() {
    service_.ShareLog(log_);
    symbolInstance_.ShareLog(log_);
    copy_.ShareLog(log_);
  }
};

TEST_F(ComponentFileBuilderTest, TheCopyOfTheSymbolBecomesTheClassesComponentFile) {
  ShareLogs();
  cls_->flags |= dsg::kClassComponentFile;
  ASSERT_EQ(Build(&service_), 1);

  EXPECT_EQ(symbol_.mirrored, std::vector<int>{dsg::kClassElementNode});
  const FakeCall* created = symbolInstance_.LastCall(FakeEngineInstance::kCreateComponentFile);
  ASSERT_NE(created, nullptr);
  EXPECT_STREQ(created->Arg<const char*>(0), kPath);

  // The class element wired to its level: the GUI chain, reset and standard in, standard out.
  const std::vector<std::vector<int32_t>> wires = {
      {1, 1, 2, 2}, {0, 0, 2, 0}, {0, 1, 2, 1}, {2, 0, 0, 0}, {2, 1, 1, 3}};
  EXPECT_EQ(ArgsOf(copy_, FakeEngineInstance::kConnect), wires);

  // Its generic pins gone (four inputs, two outputs, each at index 0): its own remain.
  EXPECT_EQ(copy_.CallCount(FakeEngineInstance::kTableAPinRemoved), dsg::kGenericInputs);
  EXPECT_EQ(copy_.CallCount(FakeEngineInstance::kTableBPinRemoved), dsg::kGenericOutputs);
  for (int slot : {FakeEngineInstance::kTableAPinRemoved, FakeEngineInstance::kTableBPinRemoved})
    for (const auto& removal : ArgsOf(copy_, slot))
      EXPECT_EQ(removal, (std::vector<int32_t>{dsg::kClassElementNode, 0}));
  EXPECT_EQ(element_.descriptor.tableB.count, kOwnPins);
  EXPECT_EQ(element_.descriptor.tableA.count, kOwnPins);
  EXPECT_EQ(element_.outputs[0].format, tolq::testing::SymbolPinFormat(dsg::kGenericInputs));
  EXPECT_EQ(element_.inputs[0].format, tolq::testing::SymbolPinFormat(dsg::kGenericOutputs));

  // B is the boundary of the diagram the element's identity numbers, not of diagram 2.
  const std::vector<std::vector<int32_t>> lookedUp = {{kElementIdentity, KIND_DIAGRAM}};
  EXPECT_EQ(ArgsOf(copy_, FakeEngineInstance::kGetComponentAt), lookedUp);
  // B holds the element's tables and name lists mirrored, both tables grown alike.
  EXPECT_EQ(elementRecord_.descriptor.tableA.pins, element_.descriptor.tableB.pins);
  EXPECT_EQ(elementRecord_.descriptor.tableB.pins, element_.descriptor.tableA.pins);
  EXPECT_EQ(elementRecord_.names.tableANames, element_.names.tableBNames);
  EXPECT_EQ(elementRecord_.names.tableBNames, element_.names.tableANames);
  EXPECT_EQ(elementRecord_.node.outputListCount, kOwnPins);
  EXPECT_EQ(element_.node.outputListCount, kOwnPins);
  // Both tables to the larger capacity: the element's inputs had room for the generic ones.
  const std::vector<std::vector<int32_t>> growth = {
      {tolq::testing::ToWord(&elementRecord_.node), dsg::kGenericInputs + kOwnPins}};
  EXPECT_EQ(ArgsOf(service_, FakeSystemService::kGrowTableA), growth);
  EXPECT_EQ(ArgsOf(service_, FakeSystemService::kGrowTableB), growth);

  EXPECT_EQ(root_.descriptor.flags, static_cast<int>(dsg::kComponentFileFlags));
  const FakeCall* classSet = copy_.LastCall(FakeEngineInstance::kSetComponentClass);
  ASSERT_NE(classSet, nullptr);
  EXPECT_EQ(classSet->Arg<ComponentNode*>(0), &element_.node);
  EXPECT_EQ(classSet->Arg<int>(1), cls_->id);
  EXPECT_TRUE(IsEqualGUID(*classSet->Arg<const GUID*>(2), doc_.projectGuid));

  // Names: the input function's name at its view connector less the generic inputs, the
  // root's pins by the indices they kept, the component's name on B and on the root.
  const dsg::CFuncRef& in = OwnRef(1);
  const dsg::CFuncRef& out = OwnRef(2);
  bool namedFunction = false;
  for (const FakeCall& call : log_.Calls()) {
    if (!IsOn(call, service_) || call.slot != FakeSystemService::kSetFunctionName ||
        std::strcmp(call.Arg<const char*>(2), "IN_Wert") != 0)
      continue;
    namedFunction = true;
    EXPECT_EQ(call.Arg<NameRecord*>(0), &elementRecord_.names);
    EXPECT_EQ(call.Arg<int>(1), in.inputConnector.first - dsg::kGenericInputs);
  }
  EXPECT_TRUE(namedFunction);
  bool namedInput = false, namedOutput = false;
  for (const FakeCall& call : log_.Calls()) {
    if (!IsOn(call, service_))
      continue;
    if (call.slot == FakeSystemService::kSetTableAPinName && std::strcmp(call.Arg<const char*>(2), "Wert") == 0) {
      namedInput = true;
      EXPECT_EQ(call.Arg<NameRecord*>(0), &root_.names);
    }
    if (call.slot == FakeSystemService::kSetTableBPinName && std::strcmp(call.Arg<const char*>(2), "Summe") == 0) {
      namedOutput = true;
      EXPECT_EQ(call.Arg<NameRecord*>(0), &root_.names);
    }
  }
  EXPECT_TRUE(namedInput && namedOutput);
  EXPECT_GE(in.inputConnector.second, 0);
  EXPECT_GE(out.outputConnector.second, 0);
  const auto names = ArgsOf(service_, FakeSystemService::kSetSymbolName);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0][0], tolq::testing::ToWord(&elementRecord_.names));
  EXPECT_EQ(names[1][0], tolq::testing::ToWord(&root_.names));
  EXPECT_EQ(copy_.CallCount(FakeEngineInstance::kSetVendorData), 1);
  const int recordWords[4] = {dsg::kClassElementNode, kElementIdentity, 1, 0};
  EXPECT_EQ(std::memcmp(elementRecordWords_, recordWords, sizeof recordWords), 0);

  // Saved under the document's key, the program's key back afterwards; the view released,
  // the symbol closed, the copy's reference given back, the mark cleared.
  EXPECT_EQ(symbol_.savedPath, kPath);
  EXPECT_EQ(symbol_.savedInstance, &copy_);
  EXPECT_EQ(symbol_.keyAtSave, kAppKey);
  const FakeCall* key = service_.LastCall(FakeSystemService::kSetApplicationKey);
  ASSERT_NE(key, nullptr);
  EXPECT_STREQ(key->Arg<const char*>(0), dsg::kDesignerApplicationKey);
  ASSERT_EQ(rootMessages_.size(), 1u);
  EXPECT_EQ(rootMessages_[0].message, STDMSG_CLOSE);
  EXPECT_EQ(symbol_.closes, 1);
  EXPECT_EQ(copy_.RefBalance(), 0);
  EXPECT_EQ(cls_->flags & dsg::kClassComponentFile, 0u);

  // The order of the Part's steps.
  EXPECT_LT(PositionOf(copy_, FakeEngineInstance::kConnect), PositionOf(copy_, FakeEngineInstance::kTableBPinRemoved));
  EXPECT_LT(PositionOf(copy_, FakeEngineInstance::kTableBPinRemoved),
            PositionOf(copy_, FakeEngineInstance::kSetComponentClass));
  EXPECT_LT(PositionOf(copy_, FakeEngineInstance::kSetComponentClass),
            PositionOf(service_, FakeSystemService::kSetSymbolName));
}

// The inherited pins of special formats (reset, GUI, compute...) leave the root one after
// another, each sent with its index less the pins removed before it; the own pins keep the
// places left to them, which their names then use.
TEST_F(ComponentFileBuilderTest, PinsOfSpecialFormatsLeaveTheRoot) {
  ASSERT_EQ(Build(&service_), 1);
  std::vector<int> expectedInputs, expectedOutputs;
  int specialIn = 0, specialOut = 0, pinIn = 0, pinOut = 0;
  for (int i = 0; i < cls_->GetFuncRefCount(); ++i) {
    const dsg::CFuncRef* ref = cls_->FuncRefAt(i);
    const dsg::CIODesc* f = doc_.FindIODescRecord(ref->classId, ref->functionId);
    ASSERT_NE(f, nullptr);
    const int in = doc_.FindType(f->inputFormat)->storedId;
    const int out = doc_.FindType(f->outputFormat)->storedId;
    if (in < 0)
      expectedInputs.push_back(pinIn - specialIn++);
    if (out < 0)
      expectedOutputs.push_back(pinOut - specialOut++);
    pinIn += in != 0;
    pinOut += out != 0;
  }
  std::vector<int> sentInputs, sentOutputs;
  for (const Recorded& r : viewCommands_) {
    if (r.message == 9)
      sentInputs.push_back(r.value);
    if (r.message == 10)
      sentOutputs.push_back(r.value);
  }
  EXPECT_FALSE(expectedInputs.empty()) << "the user-interface base brings inputs of special formats";
  EXPECT_EQ(sentInputs, expectedInputs);
  EXPECT_EQ(sentOutputs, expectedOutputs);
  const FakeCall* named = nullptr;
  for (const FakeCall& call : service_.Calls())
    if (call.slot == FakeSystemService::kSetTableAPinName && std::strcmp(call.Arg<const char*>(2), "Wert") == 0)
      named = &call;
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->Arg<int>(1), OwnRef(1).inputConnector.second - specialIn);
}

// Every failure leaves the class marked for its file and the symbol closed.
TEST_F(ComponentFileBuilderTest, AFailingStepWritesNothingAndKeepsTheMark) {
  struct Case {
    const char* what;
    bool service, show, mirror, copy, save;
    int shows, closes;
  } const cases[] = {
      {"no system service", false, true, true, true, true, 0, 0},
      {"the symbol not shown", true, false, true, true, true, 1, 1},
      {"the view's tables not mirrored", true, true, false, true, true, 1, 1},
      {"no copy of the symbol", true, true, true, false, true, 1, 1},
      {"not saved", true, true, true, true, false, 1, 1},
  };
  for (const Case& c : cases) {
    symbol_.showOk = c.show;
    symbol_.mirrorOk = c.mirror;
    symbol_.saveOk = c.save;
    symbol_.shows = symbol_.closes = 0;
    symbolInstance_.SetOutInstance(FakeEngineInstance::kCreateComponentFile, c.copy ? &copy_ : nullptr);
    cls_->flags |= dsg::kClassComponentFile;
    const int balance = copy_.RefBalance();
    EXPECT_EQ(Build(c.service ? &service_ : nullptr), 0) << c.what;
    EXPECT_NE(cls_->flags & dsg::kClassComponentFile, 0u) << c.what;
    EXPECT_EQ(symbol_.shows, c.shows) << c.what;
    EXPECT_EQ(symbol_.closes, c.closes) << c.what;
    EXPECT_EQ(copy_.RefBalance(), balance) << c.what;
  }
}

}  // namespace
