// The model behind the engine's records: element creation through the libraries, ids and
// identity words, framework pins and generic wiring, components, the system service and
// message engine objects, and bad input on every path (an error result, never a crash).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "EngineState.h"
#include "EngineFixture.h"
#include "GenericPins.h"
#include "base/Handles.h"
#include "base/RegistryValue.h"
#include "MessageEngineImpl.h"
#include "SystemServiceImpl.h"

namespace tolq::engine::testing {
namespace {

// Gives the formats of the first count pins in pin order. Comparing the result with a literal list
// checks the number, order and kind of pins at once. A table's capacity is a separate field, so
// the loop must stop at count.
std::vector<int> Formats(const PinTable& t) {
  std::vector<int> formats;
  for (int i = 0; i < t.count; ++i)
    formats.push_back(t.pins[i].format);
  return formats;
}

TEST_F(EngineTest, CreatedElementsGetIdsIdentitiesRecordsAndFrameworkPins) {
  // Calls CreateElement directly instead of through AddEditor because the identity is needed too.
  // The id is the element's place in its level, while the identity is its index in the
  // instance-wide table that GetComponentAt reads.
  int id = 0, identity = 0;
  DWORD w[4];
  ClsidWords(CLSID_DiagramEditor, w);
  ASSERT_EQ(instance->CreateElement(w[0], w[1], w[2], w[3], 1, &id, &identity), ENGINE_OK);
  EXPECT_EQ(id, 1);  // the first element of a level is its editor
  const int a = AddRecorder();
  EXPECT_EQ(a, 2);

  const InfoRecord* info = instance->GetInfo();
  ASSERT_NE(info->firstNode, nullptr);
  EXPECT_EQ(info->firstNode->elementId, 1);
  ASSERT_NE(info->firstNode->next, nullptr);
  EXPECT_EQ(info->firstNode->next->elementId, a);
  // The boundary stands for the diagram itself and has element id 0 on its own level. That is why
  // 0 appears as a wire end in the tests below.
  EXPECT_EQ(info->root->elementId, 0);
  EXPECT_EQ(info->root->identity, 1);
  EXPECT_EQ(info->root->kind, KIND_DIAGRAM);
  EXPECT_EQ(instance->GetComponent(1)->boundary, info->root);

  // An identity means something only together with a kind. Number 1 with KIND_DIAGRAM is the top
  // diagram, and the elementary elements are looked up in a numbering of their own.
  ComponentNode* editor = instance->GetComponentAt(identity, KIND_ELEMENTARY);
  ASSERT_EQ(editor, info->firstNode);
  EXPECT_EQ(editor->kind, KIND_ELEMENTARY);
  EXPECT_EQ(Formats(editor->descriptor->tableA),
            (std::vector<int>{FORMAT_RESET, FORMAT_BSTMESSAGE, FORMAT_GUIMESSAGE, FORMAT_GUIMESSAGE, FORMAT_EDITOR_SETUP}));
  EXPECT_EQ(Formats(editor->descriptor->tableB), (std::vector<int>{FORMAT_BSTMESSAGE, FORMAT_GUIMESSAGE, FORMAT_GUIMESSAGE}));
  // The output lists may outnumber the pins in use, so this is a lower bound and not an equality.
  EXPECT_GE(editor->outputListCount, editor->descriptor->tableB.count);
  // Starts as zeros, so a call that wrote nothing would fail the comparison.
  DWORD clsid[4] = {};
  instance->GetComponentClsid(clsid, identity, KIND_ELEMENTARY);
  EXPECT_EQ(std::memcmp(clsid, &CLSID_DiagramEditor, 16), 0);
  EXPECT_EQ(instance->GetComponentNumber(identity), 1);

  // The diagram adopted the generic pins: inputs reset, std, GUI, set-up; outputs std, GUI.
  EXPECT_EQ(Formats(info->root->descriptor->tableB),
            (std::vector<int>{FORMAT_RESET, FORMAT_BSTMESSAGE, FORMAT_GUIMESSAGE, FORMAT_EDITOR_SETUP}));
  // On the boundary the two tables trade places. An element has its inputs in tableA, but the
  // diagram's four inputs are in tableB and its two outputs in tableA, as the counts of 4 and 2
  // below confirm.
  EXPECT_EQ(Formats(info->root->descriptor->tableA), (std::vector<int>{FORMAT_BSTMESSAGE, FORMAT_GUIMESSAGE}));
  EXPECT_EQ(instance->GetInputCount(1, KIND_DIAGRAM), 4);
  EXPECT_EQ(instance->GetOutputCount(1, KIND_DIAGRAM), 2);
  EXPECT_EQ(instance->GetOutputFormat(1, 0, KIND_DIAGRAM), FORMAT_BSTMESSAGE);
  EXPECT_EQ(instance->GetInputFormat(1, 3, KIND_DIAGRAM), FORMAT_EDITOR_SETUP);
  EXPECT_EQ(instance->IsModified(), 1);
}

TEST_F(EngineTest, GenericPinsAreWiredAsTheEditorWiresPlacedNodes) {
  const int editor = AddEditor();
  const int a = AddRecorder();
  // Id 0 is the diagram boundary. As a source its pin counts the diagram's inputs, as a target the
  // diagram's outputs. In {0, 3, editor, 4} the diagram's input 3, the set-up pin, feeds the
  // editor's input 4, which has the same format.
  struct Case {
    const char* name;
    int src, srcPin, dst, dstPin;
  };
  const Case wired[] = {
      {"diagram reset -> editor reset", 0, 0, editor, 0},
      {"diagram std -> editor std", 0, 1, editor, 1},
      {"diagram set-up -> editor set-up", 0, 3, editor, 4},
      {"editor std -> diagram std output", editor, 0, 0, 0},
      {"editor report-up -> diagram GUI output", editor, 2, 0, 1},
      {"diagram GUI -> editor GUI", 0, 2, editor, 2},
      {"diagram reset -> element reset", 0, 0, a, 0},
      {"diagram std -> element std", 0, 1, a, 1},
      {"element std -> diagram std output", a, 0, 0, 0},
      {"element GUI -> editor reports", a, 1, editor, 3},
      {"editor GUI -> element GUI", editor, 1, a, 2},
  };
  // AddEditor and AddRecorder alone must have made these wires, since nothing has called Connect
  // yet.
  for (const Case& c : wired) {
    int info = 0;
    EXPECT_EQ(instance->GetConnectionInfo(c.src, c.srcPin, c.dst, c.dstPin, &info), ENGINE_OK) << c.name;
  }
  // GUI messages go from the diagram to the editor's input 2 and from the editor's output 1 to the
  // element. A direct wire from the diagram would bring the element the same message twice.
  EXPECT_NE(instance->GetConnectionInfo(0, 2, a, 2, nullptr), ENGINE_OK) << "GUI input is chained, not broadcast";
  EXPECT_EQ(instance->Connect(0, 0, editor, 0), ENGINE_OK) << "an identical wire is accepted once";
}

// Elements made through CreateElement without an element file: only the pins every element
// has are framework pins, so a plain element's own first input (2) and output (1) are never
// taken for GUI pins and never wired to the editor or to the other elements of the level.
TEST_F(EngineTest, ElementsWithoutADescriptionGetOnlyTheCommonFrameworkPins) {
  const int editor = AddEditor();
  DWORD w[4];
  ClsidWords(testlib::CLSID_RecordingLibrary, w);
  // Three elements, so that the middle one, b, has an earlier and a later neighbour. Wiring by
  // mistake could happen in either direction, when an element is added or when the next one is.
  int plain[3] = {};
  for (int& id : plain)
    ASSERT_EQ(instance->CreateElement(w[0], w[1], w[2], w[3], testlib::kRecorder, &id, nullptr), ENGINE_OK);
  const int a = plain[0], b = plain[1], c = plain[2];
  // The lookup goes by level id through the cursor, which still stands on the top level where the
  // elements were made.
  const ComponentNode& node = instance->cursor().Find(b)->record;
  EXPECT_EQ(Formats(node.descriptor->tableA), (std::vector<int>{FORMAT_RESET, FORMAT_BSTMESSAGE}));
  EXPECT_EQ(Formats(node.descriptor->tableB), (std::vector<int>{FORMAT_BSTMESSAGE}));

  struct Case {
    const char* name;
    int src, srcPin, dst, dstPin;
    bool wired;
  };
  // The rows marked true are the common framework wires. The rows marked false use the pin numbers
  // that are GUI pins on a described element, where input 2 and output 1 belong to the editor
  // chain. Here the same numbers are the element's own pins.
  const Case cases[] = {
      {"diagram reset -> element reset", 0, 0, b, 0, true},
      {"diagram std -> element std", 0, 1, b, 1, true},
      {"element std -> diagram std output", b, 0, 0, 0, true},
      {"editor GUI -> own input 2", editor, 1, b, 2, false},
      {"own output 1 -> editor reports", b, 1, editor, 3, false},
      {"first element's own output 1 -> later element's own input 2", a, 1, b, 2, false},
      {"... and the one after", a, 1, c, 2, false},
      {"own output 1 -> diagram GUI output", b, 1, 0, 1, false},
  };
  for (const Case& k : cases)
    EXPECT_EQ(instance->GetConnectionInfo(k.src, k.srcPin, k.dst, k.dstPin, nullptr) == ENGINE_OK, k.wired) << k.name;

  // What A sends on its own first output reaches nobody until the user wires it.
  SendOnStandard(Object(a), 5, 1, 42);
  // Carries the same 5 that SendOnStandard was given above, so this delivery is what makes the
  // element send.
  BSTMESSAGE m{5, nullptr, 0, nullptr};
  instance->SendToNode(a, &m);
  // The check goes by input number and does not ask for an empty log, because the triggering
  // message may itself be recorded. Input 2 is a plain element's first own input, and 3 is where
  // the editor takes reports.
  for (const auto& d : Log())
    EXPECT_FALSE(d.input == 2 || d.input == 3) << "delivered to " << d.elementId << " input " << d.input;
}

TEST_F(EngineTest, ComponentsNumberTheirDiagramsAndTheCursorWalksThem) {
  AddEditor();
  int id = 0, identity = 0;
  // The new component has two numbers: id places it as an element in the current level, and
  // identity numbers the diagram inside it. The top diagram has number 1, so this one gets 2.
  ASSERT_EQ(instance->AddComponent(instance->cursor(), &id, &identity), ENGINE_OK);
  EXPECT_EQ(identity, 2);  // highest diagram number + 1
  ComponentNode* boundary = instance->GetComponentAt(identity, KIND_DIAGRAM);
  ASSERT_NE(boundary, nullptr);
  EXPECT_EQ(boundary->elementId, 0);
  EXPECT_EQ(boundary->identity, identity);
  EXPECT_EQ(boundary->kind, KIND_DIAGRAM);
  EXPECT_EQ(instance->GetComponent(identity)->boundary, boundary);

  // Moves the instance's cursor into the component. The Add calls that follow work on the cursor's
  // level, so they fill the inner diagram and not the top one.
  ASSERT_EQ(instance->EnterElement(id), ENGINE_OK);
  EXPECT_EQ(AddEditor(), 1);  // ids are per level
  const int inner = AddRecorder();
  EXPECT_EQ(inner, 2);
  EXPECT_EQ(instance->GetComponent(identity)->firstNode->elementId, 1);
  EXPECT_EQ(instance->GetInputCount(identity, KIND_DIAGRAM), 4);
  // The failed call must leave the cursor where it was. Had it gone a level deeper, the second
  // LeaveElement below would succeed instead of failing.
  EXPECT_NE(instance->EnterElement(inner), ENGINE_OK) << "an elementary element has no diagram";
  EXPECT_EQ(instance->LeaveElement(), ENGINE_OK);
  EXPECT_NE(instance->LeaveElement(), ENGINE_OK) << "the top level has no parent";

  int elementary = 0, diagrams = 0;
  // Both sizes count the unused index 0. The diagrams are therefore 0, the top one 1 and the
  // component 2, which makes 3.
  instance->GetTableSizes(&elementary, &diagrams);
  EXPECT_EQ(elementary, 4);  // editor, editor and element inside, plus index 0
  EXPECT_EQ(diagrams, 3);
}

TEST_F(EngineTest, RemovingAnElementDropsItsWiresNodeAndIdentity) {
  AddEditor();
  const int a = AddRecorder(), b = AddRecorder();
  // Pins 2 and 3 lie behind the recorder's framework pins, so this is a wire a user would make.
  // The checks below cover it as well as the framework wire from output 0 to the diagram.
  ASSERT_EQ(instance->Connect(a, 2, b, 3), ENGINE_OK);
  // Must be read before the removal, because afterwards the level no longer finds the element by
  // its id.
  const int identity = instance->cursor().Find(a)->identity;
  ASSERT_EQ(instance->RemoveElement(a), ENGINE_OK);
  EXPECT_EQ(instance->GetComponentAt(identity, KIND_ELEMENTARY), nullptr);
  EXPECT_NE(instance->GetConnectionInfo(a, 2, b, 3, nullptr), ENGINE_OK);
  EXPECT_NE(instance->GetConnectionInfo(a, 0, 0, 0, nullptr), ENGINE_OK);
  for (ComponentNode* n = instance->GetInfo()->firstNode; n; n = n->next)
    EXPECT_NE(n->elementId, a);
  // The elements so far had ids 1 to 3 and a was 2. The next one gets 4, although 2 is free again.
  EXPECT_EQ(AddRecorder(), b + 1) << "ids are never reused";
  EXPECT_NE(instance->RemoveElement(a), ENGINE_OK);
  EXPECT_NE(instance->RemoveElement(1), ENGINE_OK) << "a level keeps its editor";
}

TEST_F(EngineTest, ElementsRemovedDuringADeliveryAreReleasedWhenTheOutermostCallReturns) {
  AddEditor();
  const int a = AddRecorder(), b = AddRecorder();
  // Kept for comparing addresses only. The object is gone once the outer call has returned, so the
  // pointer must not be followed after that.
  testlib::RecordingElement* victim = &Object(b);
  // The live list is not tied to this one element, so the test compares the size before and after
  // and expects a difference of exactly one.
  const size_t liveBefore = testlib::RecordingElement::Live().size();
  bool aliveInside = false;
  // Runs inside the delivery to a, with the engine's own calls still on the stack. Removing b here
  // takes it out of the model at once, but its object has to outlive these calls, since they may
  // still hold it. The hook therefore looks for it in the live list straight after the removal.
  Object(a).hook = [&](testlib::RecordingElement&, SCPU*, int input, void*, int) {
    if (input != 1)
      return;
    instance->RemoveElement(b);
    auto& live = testlib::RecordingElement::Live();
    aliveInside = std::find(live.begin(), live.end(), victim) != live.end();
  };
  BSTMESSAGE m{100, nullptr, 0, nullptr};
  instance->SendToNode(a, &m);
  EXPECT_TRUE(aliveInside);
  EXPECT_EQ(testlib::RecordingElement::Live().size(), liveBefore - 1);
}

TEST_F(EngineTest, LibrariesThatCannotMakeTheElementAreReported) {
  DWORD w[4];
  ClsidWords(testlib::CLSID_RecordingLibrary, w);
  // A value no element can have, which shows that a failed creation leaves the caller's variable
  // untouched.
  int id = -7;
  // Two different failures: here the library exists but cannot make the element, and any negative
  // result will do. Below no library answers to the id, and the result must be exactly
  // ENGINE_E_LIBRARY.
  EXPECT_LT(instance->CreateElement(w[0], w[1], w[2], w[3], testlib::kFails, &id, nullptr), 0);
  EXPECT_EQ(id, -7);
  const GUID unknown = {0x12345678, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
  ClsidWords(unknown, w);
  EXPECT_EQ(instance->CreateElement(w[0], w[1], w[2], w[3], 1, &id, nullptr), ENGINE_E_LIBRARY);
  // No editor was added in this test, so an empty list proves that neither failed attempt left a
  // node behind.
  EXPECT_EQ(instance->GetInfo()->firstNode, nullptr);
  // "Created without an element": it takes part in the model but receives nothing.
  const int quiet = AddElement(testlib::kNoElement);
  BSTMESSAGE m{5, nullptr, 0, nullptr};
  instance->SendToNode(quiet, &m);
  EXPECT_TRUE(Log().empty());
}

TEST_F(EngineTest, ALibraryIsMadeOnlyFromAClassRegisteredAsOne) {
  // A class of this process under an id of its own; what the registry says of that id decides.
  const GUID served = {0x6B3F0D21, 0x8C4E, 0x4F7A, {0x9D, 0x12, 0x3E, 0x55, 0x0A, 0x7B, 0xC1, 0x94}};
  // COM takes its own reference when the class is registered, so the test gives up its reference
  // right after that. The cookie is needed at the end to revoke the registration.
  IClassFactory* factory = testlib::NewRecordingFactory();
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(served, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
  factory->Release();
  const std::string key = ClassKeyOf(served);
  struct Case {
    const char* what;
    const char* registeredName;  // null: no registration
    bool made;
  } const cases[] = {
      {"registered as another server", "Ein anderer Server", false},
      {"not registered: only this process answers", nullptr, true},
      {"registered as a component library", kComponentLibraryClassName, true},
  };
  DWORD w[4];
  ClsidWords(served, w);
  // The rows share one key and so depend on the deletion in each pass. The second row finds no
  // registration only because the first row's key is gone by then.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.registeredName) {
      UniqueRegKey written;
      ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, written.put(), nullptr),
                ERROR_SUCCESS);
      // A null value name writes the key's default value, which holds the class name. The size of
      // a REG_SZ value includes the closing null: "Ein anderer Server" has 18 characters and is
      // written as 19 bytes.
      ASSERT_EQ(RegSetValueExA(written.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(c.registeredName),
                               static_cast<DWORD>(std::strlen(c.registeredName) + 1)),
                ERROR_SUCCESS);
    }
    int id = 0;
    const int created = instance->CreateElement(w[0], w[1], w[2], w[3], testlib::kRecorder, &id, nullptr);
    // Comes before the result is judged, so a row that fails its check does not leave its key to
    // the next one. In the row without a registration there is nothing to delete, and the result
    // is ignored.
    RegDeleteTreeA(HKEY_CLASSES_ROOT, key.c_str());
    if (c.made) {
      EXPECT_EQ(created, ENGINE_OK);
    } else {
      EXPECT_EQ(created, ENGINE_E_LIBRARY);
    }
  }
  CoRevokeClassObject(cookie);
}

TEST_F(EngineTest, BadIdsAndRecordsGiveErrorResults) {
  AddEditor();
  const int a = AddRecorder();
  // A well-formed message, so in the calls below that pass it only the target id is wrong.
  BSTMESSAGE m{5, nullptr, 0, nullptr};
  EXPECT_NE(instance->Connect(a, 2, 99, 3), ENGINE_OK);
  EXPECT_NE(instance->Connect(99, 2, a, 3), ENGINE_OK);
  EXPECT_NE(instance->Connect(a, -1, a, 3), ENGINE_OK);
  EXPECT_NE(instance->ConnectWithInfo(a, 2, a, -3, 1), ENGINE_OK);
  EXPECT_NE(instance->Disconnect(a, 9, a, 9), ENGINE_OK);
  EXPECT_NE(instance->EnterElement(99), ENGINE_OK);
  EXPECT_NE(instance->RemoveElement(-5), ENGINE_OK);
  // Diagram numbers start at 1, so 0 is as unknown as 77. Further down, kind 5 is neither of the
  // two kinds, and lookups that return a number fall back to 0 or FORMAT_NONE.
  EXPECT_EQ(instance->GetComponent(0), nullptr);
  EXPECT_EQ(instance->GetComponent(77), nullptr);
  EXPECT_EQ(instance->GetComponentAt(77, KIND_ELEMENTARY), nullptr);
  EXPECT_EQ(instance->GetComponentAt(1, 5), nullptr);
  EXPECT_EQ(instance->GetInputCount(77, KIND_DIAGRAM), 0);
  EXPECT_EQ(instance->GetOutputFormat(1, 99, KIND_DIAGRAM), FORMAT_NONE);
  EXPECT_EQ(instance->GetComponentNumber(-1), 0);
  // From here on most calls return nothing that could be checked. The test is that they come back
  // at all, and that the log is still empty at the end although a was there to receive.
  instance->GetComponentClsid(nullptr, 1, KIND_ELEMENTARY);
  instance->GetTableSizes(nullptr, nullptr);
  instance->SendToNode(99, &m);
  instance->SendToNode(a, nullptr);
  instance->SendGuiToNode(99, &m);
  instance->SendToElement(99, &m);
  instance->SendToElement(a, nullptr);
  instance->SendToRoot(nullptr);
  instance->ViewCommand(nullptr);
  instance->SetTransform(nullptr);
  instance->SetElementTransform(99, 0, nullptr);
  EXPECT_NE(instance->SendGuiMessage(nullptr), ENGINE_OK);
  EXPECT_TRUE(Log().empty());
}

TEST_F(EngineTest, TheSystemServiceHandsOutCountedInstancesById) {
  ComPtr<SystemService> service;
  ASSERT_EQ(CreateSystemService(IID_SystemService, service.put_void()), S_OK);
  ComPtr<MessageEngine> engine;
  ASSERT_EQ(CreateMessageEngine(IID_MessageEngine, engine.put_void()), S_OK);
  void* wrong = nullptr;
  EXPECT_EQ(CreateSystemService(IID_MessageEngine, &wrong), E_NOINTERFACE);

  EngineInstance* made = nullptr;
  ASSERT_EQ(service->NewDiagram("new.wvr", &made), ENGINE_OK);
  ASSERT_NE(made, nullptr);
  EXPECT_GT(made->GetId(), instance->GetId());
  EXPECT_EQ(made->GetInfo()->firstNode, nullptr) << "a new diagram has only its boundary";
  EngineInstance* found = nullptr;
  // The lookup adds a reference for the caller. The count goes from 1 to 2 here, back to 1 when
  // found is released, and to 0 when made is released.
  service->GetObjectById(made->GetId(), &found);
  EXPECT_EQ(found, made);
  EXPECT_EQ(found->Release(), 1u);
  // Copied first, because made must not be used once its last reference is gone.
  const int id = made->GetId();
  EXPECT_EQ(made->Release(), 0u);
  // found still holds the old address from the first lookup, so a null afterwards proves that the
  // call itself clears the result for an id that has died.
  service->GetObjectById(id, &found);
  EXPECT_EQ(found, nullptr);
  service->GetObjectById(-3, &found);
  EXPECT_EQ(found, nullptr);
  service->GetObjectById(id, nullptr);

  service->SetApplicationKey("Tolqide");
  EXPECT_EQ(service->IsApplicationKey("Tolqide"), 1);
  EXPECT_EQ(service->IsApplicationKey("ModanDesigner"), 0);
  EXPECT_EQ(service->IsApplicationKey(nullptr), 0);
  // Given without a closing backslash, which the directory has when it is read back. With it the
  // path is 8 characters plus the null, so the buffer of 4 below cannot hold it.
  service->SetProgramDirectory("C:\\Tolq");
  char dir[MAX_PATH];
  ASSERT_NE(service->GetProgramDirectory(dir, sizeof dir), 0);
  EXPECT_STREQ(dir, "C:\\Tolq\\");
  EXPECT_EQ(service->GetProgramDirectory(dir, 4), 0) << "too small a buffer";
  // The directory is kept in Process() and not in the service object, so it would outlast this
  // test unless it is cleared here.
  Process().programDirectory.clear();
}

TEST_F(EngineTest, NodesTheEditorMakesAreFreedWithoutTheSharedTables) {
  ComPtr<SystemService> service;
  ASSERT_EQ(CreateSystemService(IID_SystemService, service.put_void()), S_OK);
  AddEditor();
  ComponentNode* engineRecord = instance->GetInfo()->firstNode;
  ComponentNode* node = service->NewComponentNode(0, 0);
  ASSERT_NE(node, nullptr);
  ASSERT_NE(node->descriptor, nullptr);
  ASSERT_NE(node->descriptor->names, nullptr);
  // Copies the table structure, so both descriptors now refer to the same pins. The engine's
  // record remains their owner.
  node->descriptor->tableB = engineRecord->descriptor->tableB;  // shared, as the editor does
  service->FinishComponentNode(node);
  // The lists are sized by the table's capacity and not by the pins in use, which leaves room for
  // pins added later.
  EXPECT_EQ(node->outputListCount, engineRecord->descriptor->tableB.capacity);
  service->FreeNode(node, 0);
  // Reads the pins through the engine's record after the node is freed. If FreeNode had released
  // the shared table along with the node, this would read freed memory.
  EXPECT_EQ(engineRecord->descriptor->tableB.pins[0].format, FORMAT_BSTMESSAGE);
  ConnectionNode* c = service->NewConnectionNode(3);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->pointCount, 3);
  service->ResizeConnection(c, 10);
  EXPECT_EQ(c->pointCount, 10);
  service->FreeConnectionNode(c);
  service->FreeNode(reinterpret_cast<ComponentNode*>(0x1234), 0);  // an id, not a record
  EXPECT_EQ(service->NewConnectionNode(-1), nullptr);
}

// The index of a level's wires by source answers as a walk over every wire would, after
// appends, removals (by predicate and by element, which leave holes until they outnumber
// the wires), in-place pin and order changes and a whole new list; so do the walk in making
// order, the lookup of one wire by its ends and the next delivery order of a source pin.
TEST(WireListTest, IndexBySourceAgreesWithTheWiresAfterEveryChange) {
  enum class Step { kAdd, kEraseSource, kErasePin, kEraseElement, kRenumber, kSetOrder, kReplace };
  struct Case {
    Step step;
    Wire wire;  // the wire added, or the source (and pin) erased or renumbered; the element
                // erased; the ends and new order of the wire reordered
  };
  constexpr int kBoundary = 0;
  // A wire is written as source id, source pin, target id, target pin and order. The steps build
  // on one another, so moving or dropping a row changes what the later ones meet, and kSetOrder
  // needs its wire to exist at that point.
  const Case cases[] = {
      {Step::kAdd, {2, 0, 3, 1, 1}},         {Step::kAdd, {2, 0, 4, 1, 2}},
      {Step::kAdd, {kBoundary, 1, 2, 0, 1}}, {Step::kAdd, {3, 1, kBoundary, 0, 1}},
      {Step::kAdd, {2, 1, 3, 2, 1}},         {Step::kErasePin, {2, 0, 0, 0, 0}},
      {Step::kAdd, {2, 0, 5, 1, 3}},         {Step::kRenumber, {2, 1, 0, 0, 0}},
      {Step::kEraseSource, {3, 0, 0, 0, 0}}, {Step::kAdd, {3, 2, 2, 0, 1}},
      {Step::kReplace, {}},                  {Step::kAdd, {4, 0, 2, 3, 1}},
      // An element's wires as source and as target, and one from itself to itself, go; the
      // highest order of a pin goes with its wire, and a raised order counts.
      {Step::kAdd, {5, 0, 5, 1, 1}},         {Step::kAdd, {2, 1, 5, 0, 1}},
      {Step::kAdd, {5, 0, 3, 0, 2}},         {Step::kAdd, {2, 1, 4, 0, 2}},
      {Step::kEraseElement, {5, 0, 0, 0, 0}}, {Step::kAdd, {2, 1, 3, 1, 2}},
      {Step::kSetOrder, {2, 1, 3, 1, 5}},    {Step::kSetOrder, {2, 1, 3, 1, 1}},
      {Step::kEraseElement, {4, 0, 0, 0, 0}}, {Step::kEraseElement, {9, 0, 0, 0, 0}},
      {Step::kEraseElement, {kBoundary, 0, 0, 0, 0}}, {Step::kAdd, {2, 1, 4, 1, 1}},
  };
  WireList wires;
  // The plain model: a vector without holes or index, changed in step with the wire list. Every
  // answer of the list is checked against a simple scan of this vector.
  std::vector<Wire> expected;
  auto same = [](const Wire& a, const Wire& b) {
    return a.srcId == b.srcId && a.srcPin == b.srcPin && a.dstId == b.dstId && a.dstPin == b.dstPin &&
           a.order == b.order;
  };
  for (const Case& c : cases) {
    switch (c.step) {
      case Step::kAdd:
        wires.Add(c.wire);
        expected.push_back(c.wire);
        break;
      case Step::kEraseSource:
        wires.EraseIf([&](const Wire& w) { return w.srcId == c.wire.srcId; });
        std::erase_if(expected, [&](const Wire& w) { return w.srcId == c.wire.srcId; });
        break;
      case Step::kErasePin: {
        auto onPin = [&](const Wire& w) { return w.srcId == c.wire.srcId && w.srcPin == c.wire.srcPin; };
        wires.EraseIf(onPin);
        std::erase_if(expected, onPin);
        break;
      }
      case Step::kEraseElement: {
        auto touches = [&](const Wire& w) { return w.srcId == c.wire.srcId || w.dstId == c.wire.srcId; };
        // The count must be taken before the model is changed. For element 5 it is 3: the wire
        // from 5 to itself counts once although both ends match, then the one from 2 and the one
        // to 3.
        EXPECT_EQ(wires.EraseOf(c.wire.srcId), static_cast<std::size_t>(std::count_if(expected.begin(), expected.end(), touches)));
        std::erase_if(expected, touches);
        break;
      }
      // Models the removal of a source pin, where higher pins move down by one. With {2, 1} the
      // wire from pin 1 of element 2 moves to pin 0 and joins the wire of order 3 there, so the
      // next order of pin 0 is 4. The index must follow, since its key has changed.
      case Step::kRenumber: {
        auto down = [&](Wire& w) {
          if (w.srcId == c.wire.srcId && w.srcPin >= c.wire.srcPin)
            --w.srcPin;
        };
        wires.Change(down);
        std::for_each(expected.begin(), expected.end(), down);
        break;
      }
      // Changes the delivery order alone, so the wire keeps its place in the making order. Raising
      // the wire from 2 to 3 to order 5 makes the next order of pin 1 6. Lowering it to 1 leaves
      // the wire to 4 as the highest with 2, and the next order is 3.
      case Step::kSetOrder: {
        const Wire& w = c.wire;
        const std::uint32_t position = wires.Find(w.srcId, w.srcPin, w.dstId, w.dstPin);
        ASSERT_NE(position, WireList::kNone);
        wires.SetOrder(position, w.order);
        for (Wire& e : expected)
          if (e.srcId == w.srcId && e.srcPin == w.srcPin && e.dstId == w.dstId && e.dstPin == w.dstPin)
            e.order = w.order;
        break;
      }
      case Step::kReplace:
        expected = {{kBoundary, 0, 2, 0, 1}, {2, 0, kBoundary, 0, 1}, {2, 0, 3, 0, 2}};
        wires = WireList(expected);
        break;
    }
    // Since c is a reference into the array, its distance from the start is the step number for
    // the messages.
    const int step = static_cast<int>(&c - cases);
    ASSERT_EQ(wires.size(), expected.size()) << "step " << step;
    EXPECT_EQ(wires.empty(), expected.empty());
    // Copied by iterating, so holes left by removals must be skipped here. The sizes are compared
    // before the loop indexes both vectors.
    std::vector<Wire> walked(wires.begin(), wires.end());
    ASSERT_EQ(walked.size(), expected.size()) << "step " << step;
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_TRUE(same(walked[i], expected[i])) << "making order, wire " << i << " after step " << step;
    // The range includes ids without wires, such as 1, for which the index must give an empty list
    // and not fail.
    for (int source = kBoundary; source <= 5; ++source) {
      std::vector<const Wire*> from;
      for (const Wire& w : expected)
        if (w.srcId == source)
          from.push_back(&w);
      // The list holds positions in the wire list, which can have gaps after removals. They are
      // therefore resolved through wires[...] and never used as indexes into the model.
      const std::vector<std::uint32_t>& listed = wires.From(source);
      ASSERT_EQ(listed.size(), from.size()) << "source " << source << " after step " << step;
      for (std::size_t i = 0; i < from.size(); ++i)
        EXPECT_TRUE(same(wires[listed[i]], *from[i])) << "source " << source << " after step " << step;
      // A pin without wires has a highest order of 0, so its first wire gets order 1.
      for (int pin = 0; pin <= 2; ++pin) {
        int highest = 0;
        for (const Wire& w : expected)
          if (w.srcId == source && w.srcPin == pin)
            highest = std::max(highest, w.order);
        EXPECT_EQ(wires.NextOrder(source, pin), highest + 1) << "source " << source << " pin " << pin << " step " << step;
      }
    }
    for (const Wire& w : expected) {
      const std::uint32_t position = wires.Find(w.srcId, w.srcPin, w.dstId, w.dstPin);
      ASSERT_NE(position, WireList::kNone);
      EXPECT_TRUE(same(wires[position], w)) << "step " << step;
    }
    EXPECT_EQ(wires.Find(9, 0, 2, 0), WireList::kNone);
  }
}

// Removing most wires one element at a time squeezes the holes out; what stays keeps its
// making order and its indexes, and new wires index after the survivors.
TEST(WireListTest, ManyRemovalsKeepTheSurvivorsInMakingOrder) {
  constexpr int kEditor = 1, kFirst = 2, kCount = 200;
  WireList wires;
  for (int id = kFirst; id < kFirst + kCount; ++id) {
    // NextOrder runs before the wire is added, so the editor's wires get orders 1 to 200 and the
    // wire to element id has order id - 1.
    wires.Add(Wire{kEditor, 1, id, 0, wires.NextOrder(kEditor, 1)});
    wires.Add(Wire{id, 1, kEditor, 2, 1});
  }
  for (int id = kFirst; id < kFirst + kCount; ++id)
    if (id % 10 != 0) {
      // Each element has one wire from the editor and one back to it, and both must go in one
      // call.
      EXPECT_EQ(wires.EraseOf(id), 2u);
    }
  // The ids run from 2 to 201, and the multiples of ten, 10 to 200, stay. That is 20 elements with
  // two wires each, so 40 wires.
  ASSERT_EQ(wires.size(), 2u * kCount / 10);
  int previous = 0;
  for (const Wire& w : wires) {
    const int element = w.srcId == kEditor ? w.dstId : w.srcId;
    EXPECT_EQ(element % 10, 0);
    // Not a strict comparison, because the two wires of one element follow each other and give the
    // same id twice.
    EXPECT_GE(element, previous);
    previous = element;
  }
  EXPECT_EQ(wires.From(kEditor).size(), static_cast<std::size_t>(kCount / 10));
  EXPECT_EQ(wires.NextOrder(kEditor, 1), kCount);  // the last survivor, id 200, has order 199
  // Removes id 200, the holder of the highest order. The last survivor is then 190 with order 189,
  // so the next order falls back to 190.
  EXPECT_EQ(wires.EraseOf(kFirst + kCount - 2), 2u);
  EXPECT_EQ(wires.NextOrder(kEditor, 1), kCount - 10);
}

// A level's element list hands elements out by their place in the making order while
// earlier ones have left holes there, and reading it between removals closes the holes up
// without losing an element or its order.
TEST(ElementListTest, TakingSetsOfElementsKeepsTheRestInMakingOrder) {
  constexpr int kCount = 40;
  struct Case {
    const char* name;
    bool (*goes)(int index);
    int readEvery;  // look at the list after this many removals (0: only at the end)
  };
  const Case cases[] = {
      {"every other", [](int i) { return i % 2 == 1; }, 0},
      {"every other, read between", [](int i) { return i % 2 == 1; }, 3},
      {"a block at the front", [](int i) { return i < 25; }, 0},
      {"a block at the end, read after each", [](int i) { return i >= 15; }, 1},
      {"all", [](int) { return true; }, 7},
      {"none", [](int) { return false; }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Diagram level;
    // The level owns the elements, and these are plain pointers for asking for them again. An
    // entry is set to null once its element is taken, which also marks the survivors for the last
    // loop.
    std::vector<Element*> made;
    for (int i = 0; i < kCount; ++i) {
      auto element = std::make_unique<Element>();
      element->id = i;
      made.push_back(element.get());
      level.Append(std::move(element));
    }
    std::vector<int> kept;
    int removed = 0;
    for (int i = 0; i < kCount; ++i) {
      if (!c.goes(i)) {
        kept.push_back(i);
        continue;
      }
      // Ownership passes to taken, which frees the element at the end of this pass. The second
      // Take below can still use the old pointer because taken is alive until then.
      const std::unique_ptr<Element> taken = level.Take(made[i]);
      ASSERT_EQ(taken.get(), made[i]);
      EXPECT_EQ(level.Take(made[i]).get(), nullptr);  // not this level's any more
      made[i] = nullptr;
      ++removed;
      // The size counts the elements present and not the places, so it must be right even while
      // holes are open.
      EXPECT_EQ(level.elements.size(), static_cast<std::size_t>(kCount - removed));
      // The test for 0 must come first, as it also guards the division. With 20 removals and a
      // reading after each third, the list is read 6 times, after 3, 6 and so on up to 18.
      if (c.readEvery > 0 && removed % c.readEvery == 0) {
        std::size_t listed = 0;
        // Iterating closes the holes and so moves elements to new places. The next Take then has
        // to find its element at the new place, which the rows that read between removals check.
        for (const auto& e : level.elements) {
          ASSERT_NE(e.get(), nullptr);
          ++listed;
        }
        EXPECT_EQ(listed, level.elements.size());
      }
    }
    // Elements made after the removals take their place behind the survivors.
    auto late = std::make_unique<Element>();
    late->id = kCount;
    // Saved before the move, which leaves late empty.
    Element* lateElement = late.get();
    level.Append(std::move(late));
    kept.push_back(kCount);
    std::vector<int> listed;
    for (const auto& e : level.elements)
      listed.push_back(e->id);
    EXPECT_EQ(listed, kept);
    // Taking the survivors one by one shows that each can still be found at its place after all
    // the shifting. Once the late element is gone too, the list must be empty.
    for (Element* survivor : made) {
      if (survivor) {
        EXPECT_EQ(level.Take(survivor).get(), survivor);
      }
    }
    EXPECT_EQ(level.Take(lateElement).get(), lateElement);
    EXPECT_TRUE(level.elements.empty());
  }
}

}  // namespace
}  // namespace tolq::engine::testing
