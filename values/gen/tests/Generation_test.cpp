// TolqGen in a real engine: the catalogue, and generation runs that rebuild a container
// from element files, after which the internal elements route values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/src/ClassTable.h"
#include "engine/src/Delivery.h"
#include "engine/src/DiagramFile.h"
#include "engine/src/EditingNodes.h"
#include "engine/src/ElementFile.h"
#include "engine/src/EngineState.h"
#include "FormatCreate.h"
#include "GenRes.h"
#include "testing/framework/FakeMessageEngine.h"
#include "testing/framework/MessageBoxCapture.h"
#include "GenInt.h"
#include "GenLibrary.h"
#include "engine/src/Generation.h"
#include "engine/src/Instance.h"
#include "InternalElements.h"
#include "framework/LibraryServer.h"
#include "engine/src/MessageEngineImpl.h"
#include "testing/framework/recording/LibraryInEngine.h"
#include "testing/framework/recording/RecordingLibrary.h"
#include "testing/framework/Registration.h"
#include "testing/framework/SavedState.h"
#include "TestComponent.h"

namespace {

using tolq::engine::Diagram;
using tolq::engine::Dispatcher;
using tolq::engine::Element;
using tolq::engine::Instance;
using tolq::testlib::RecordingElement;
namespace gen = tolq::gen;

// What a sink received: the words of the value its data points at.
struct Received {
  // The pointers as they arrived, not copies, so that a test can tell whether an element passed
  // the sender's own value on or made a new one.
  std::vector<const void*> values;
  std::vector<int> sizes;
  std::vector<std::vector<BYTE>> bytes;  // copies of `size` bytes (records sent by value)
};

// The inline part of a String value.
struct Text {
  int32_t length;
  const char* text;
};

// Each test starts from an instance whose top level holds one container, and inside it a recorder
// and a test component. Tests drive the container through `generator`, then wire sources and sinks
// to its outside and send values through. Pins must be committed before they can be wired.
class Generation : public tolq::testlib::LibraryInEngine {
 protected:
  Generation() : LibraryInEngine(CLSID_TolqGen, "gen.wvr") {}

  // The diagram holds one container with its generator.
  void SetUp() override {
    LibraryInEngine::SetUp();
    // A failed ASSERT in the base class only leaves that function, so without this check the
    // set-up would go on with an instance that may not exist.
    if (HasFatalFailure())
      return;
    ASSERT_EQ(instance->AddComponent(instance->top(), &container, nullptr), ENGINE_OK);
    // The container as a user places it: its editor (a recorder stands in) and the
    // generator, elements 1 and 2.
    int editor = 0, self = 0;
    ASSERT_EQ(instance->AddElement(Inner(), tolq::testlib::CLSID_RecordingLibrary, tolq::testlib::kRecorder, &editor,
                                   nullptr),
              ENGINE_OK);
    ASSERT_EQ(instance->AddElement(Inner(), CLSID_TolqGen, gen::GEN_TYPE_TEST, &self, nullptr), ENGINE_OK);
    // Later tests name the editor as 1 and the generator as 2 directly, so the order of the two
    // AddElement calls above matters.
    ASSERT_EQ(self, 2);
    generator.SetDiagramId(instance->GetId());
  }

  Diagram& Inner() { return *instance->top().Find(container)->inner; }

  // A recorder at the top level.
  int AddRecorder() {
    int id = 0;
    EXPECT_EQ(instance->AddElement(instance->top(), tolq::testlib::CLSID_RecordingLibrary,
                                   tolq::testlib::kRecorder, &id, nullptr),
              ENGINE_OK);
    return id;
  }
  // A recorder at the top level that forwards what reaches its input 3 on its output 2.
  int AddSource() {
    const int id = AddRecorder();
    // The data pointer is forwarded unchanged. What a sink records can therefore be compared with
    // the address of the variable the test put in.
    Object(id).hook = [](RecordingElement& self, SCPU* ctx, int input, void* data, int size) {
      if (input == 3)
        self.Send(ctx, 2, data, size);
    };
    return id;
  }
  // A recorder at the top level that keeps what reaches its input 3.
  int AddSink(Received* into) {
    const int id = AddRecorder();
    // The hook keeps the pointer to the caller's Received, usually a local of the test body.
    // Nothing may be sent to this sink after that variable has gone out of scope.
    Object(id).hook = [into](RecordingElement&, SCPU*, int input, void* data, int size) {
      if (input == 3) {
        into->values.push_back(data);
        into->sizes.push_back(size);
        const auto* p = static_cast<const BYTE*>(data);
        // Null data or a size of zero or less gives an empty copy, so `bytes` still gains one
        // entry per delivery and stays in step with `values` and `sizes`.
        into->bytes.emplace_back(p, p + (data && size > 0 ? size : 0));
      }
    };
    return id;
  }
  // The cast is unchecked: `id` must belong to a top-level recorder made by AddRecorder, AddSource
  // or AddSink.
  RecordingElement& Object(int id) {
    return *static_cast<RecordingElement*>(instance->top().Find(id)->library.get());
  }
  // Source `source` feeds the container's own input k; its own output k feeds `sink`.
  void FeedInput(int source, int k) {
    // Seen from inside, the container's boundary is mirrored: its inputs stand in tableB and its
    // outputs in tableA. `k` counts own pins from 1 and is turned into the table index that
    // AddWire expects; a missing pin gives a negative index. The ASSERT leaves only this helper,
    // not the test.
    const int index = tolq::engine::OwnPinIndex(Inner().boundaryRecords.descriptor()->tableB, k);
    ASSERT_GE(index, 0);
    instance->AddWire(instance->top(), source, 2, container, index, nullptr);
  }
  void DrainOutput(int k, int sink) {
    const int index = tolq::engine::OwnPinIndex(Inner().boundaryRecords.descriptor()->tableA, k);
    ASSERT_GE(index, 0);
    instance->AddWire(instance->top(), container, index, sink, 3, nullptr);
  }
  // A structure format of an Integer and a String member.
  int NumberAndTextFormat(const char* name) {
    // The descriptor stores just a pointer to the member list, so the list is static rather than a
    // local array. The name is copied into a fixed field and has to fit there.
    static const int members[] = {FORMAT_INTEGER, FORMAT_STRING};
    FormatDescB d{};
    std::strcpy(d.name, name);
    d.flags = FORMATFLAG_STRUCT;
    d.memberCount = 2;
    d.members = members;
    return instance->CreateStructFormat(&d);
  }
  // Needs an open generation. The call also answers 1 for a file that does not exist and then
  // yields id 0, so a caller that depends on the element has to check the id.
  int LoadElement(const char* file) {
    int id = 0, second = 0;
    EXPECT_EQ(generator.LoadElement(file, &id, &second), 1) << file;
    return id;
  }
  // Counts the elements inside the container that carry the mark of a commit. The editor and the
  // generator were added by hand and do not count.
  int GeneratedCount() {
    int n = 0;
    for (const auto& e : Inner().elements)
      n += tolq::engine::Generations::Get().IsGenerated(instance->GetId(), Inner().number, e->id) ? 1 : 0;
    return n;
  }

  int container = 0;
  CGenInt generator;
};

TEST(TolqGenCatalogue, CreatesExactlyItsTwentyTwoTypes) {
  const int used[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 17, 20, 21, 22, 23, 24, 25, 26, 28};
  int created = 0;
  // The range runs past both ends of the list and over its gaps (13, 15, 18, 19 and 27), so a
  // number that wrongly creates something is noticed as well as one that creates nothing.
  for (int type = -2; type <= 40; ++type) {
    SCOPED_TRACE(type);
    // Reset for every type: a refused creation must leave null here, and deleting null is
    // harmless.
    CElemObjectUnknown* element = nullptr;
    const HRESULT hr = gen::CreateGenElement(type, &element);
    const bool expected = std::find(std::begin(used), std::end(used), type) != std::end(used);
    EXPECT_EQ(hr, expected ? S_OK : E_FAIL);
    EXPECT_EQ(element != nullptr, expected);
    created += element ? 1 : 0;
    delete element;
  }
  EXPECT_EQ(created, 22);
  EXPECT_EQ(GetTolqObjectCount(), 22);

  const struct {
    int type;
    const std::type_info& type_id;
  } classes[] = {{8, typeid(gen::CCaseInternal)}, {14, typeid(gen::CTest)},     {17, typeid(gen::CConstant)},
                 {23, typeid(gen::CCollector)},   {24, typeid(gen::CElemColl)}, {25, typeid(gen::CSplitter)},
                 {26, typeid(gen::CElemSplit)}};
  for (const auto& c : classes) {
    CElemObjectUnknown* element = nullptr;
    ASSERT_EQ(gen::CreateGenElement(c.type, &element), S_OK);
    // Dereferencing gives the dynamic type, so this catches a number that creates a working
    // element of the wrong class.
    EXPECT_EQ(typeid(*element), c.type_id) << c.type;
    delete element;
  }
}

TEST(TolqGenCatalogue, GeneratorKeepsItsVersionWhenTheStateHoldsAnother) {
  gen::CTest saved;
  void* buffer = nullptr;
  int length = 0;
  ASSERT_EQ(saved.SaveState(&buffer, &length), 0);
  // The state is copied because SaveState hands over a buffer that the caller has to release with
  // CoTaskMemFree.
  std::vector<BYTE> bytes(static_cast<BYTE*>(buffer), static_cast<BYTE*>(buffer) + length);
  CoTaskMemFree(buffer);
  // Both version records (the test component's, then the generator's) carry another text.
  for (std::size_t i = 0; i + 16 <= bytes.size(); ++i)
    if (std::memcmp(&bytes[i], "Version 01.0000", 16) == 0)
      std::memcpy(&bytes[i], "Version 09.9999", 16);
  gen::CTest loaded;
  // A different version text is no reason to refuse the state: loading succeeds and the element
  // goes on reporting its own version.
  EXPECT_EQ(loaded.LoadState(bytes.data(), static_cast<int>(bytes.size())), 0);
  EXPECT_STREQ(loaded.Version(), "Version 01.0000");
}

TEST(TolqGenCatalogue, RegisteredAsApartmentThreadedServer) {
  const std::string key = tolq::testing::ClassKey(CLSID_TolqGen) + "\\InprocServer32";
  EXPECT_NE(tolq::testing::ReadClassesRootText(key, nullptr).find("TolqGen.dll"), std::string::npos);
  // With this entry COM creates the objects in a single-threaded apartment, so calls from other
  // threads reach them through marshalling.
  EXPECT_EQ(tolq::testing::ReadClassesRootText(key, "ThreadingModel"), "Apartment");
}

TEST(TolqGenCatalogue, FailedMatrixClassIsReportedOnceWhenFirstNeeded) {
  tolq::testing::MessageBoxCapture boxes;
  HINSTANCE module = GetModuleHandleA(nullptr);
  ASSERT_TRUE(gen::RegisterMatrixWindowClass(module));
  EXPECT_TRUE(gen::MatrixWindowClassReady());
  // The failed second attempt replaces the success of the first, which is why the class no longer
  // counts as ready although it still exists in Windows. The failure is only remembered here; a
  // message box while a library attaches could block under the loader lock.
  EXPECT_FALSE(gen::RegisterMatrixWindowClass(module));  // the class exists: registration fails
  EXPECT_TRUE(boxes.Boxes().empty());                    // nothing shown while attaching
  EXPECT_FALSE(gen::MatrixWindowClassReady());
  // The second question gets the same answer without another box, so the single box counted below
  // stems from the first question.
  EXPECT_FALSE(gen::MatrixWindowClassReady());
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Atom = NULL");
  EXPECT_EQ(boxes.Boxes()[0].caption, "Info");
  // The successful first registration is still in force and is undone here, or the class would
  // stay registered for the tests that follow in the same process.
  UnregisterClassA(gen::kMatrixWindowClass, module);
}

// The staged element files hold each internal element with the class, type and own pins
// its generators wire by number.
TEST_F(Generation, StagedElementFilesHoldTheInternalElements) {
  const struct {
    const char* file;
    int type;
    int inputs, outputs;
  } files[] = {{"caseInternal.gec", gen::GEN_TYPE_CASE_INTERNAL, 2, 9}, {"constant.gec", gen::GEN_TYPE_CONSTANT, 2, 1},
               {"collector.gec", gen::GEN_TYPE_COLLECTOR_INTERNAL, 2, 1}, {"elemColl.gec", gen::GEN_TYPE_ELEM_COLL, 3, 1},
               {"splitter.gec", gen::GEN_TYPE_SPLITTER_INTERNAL, 4, 1}, {"elemSplit.gec", gen::GEN_TYPE_ELEM_SPLIT, 1, 1}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.file);
    const std::string path = tolq::engine::Process().programDirectory + "gen\\" + f.file;
    Instance* file = nullptr;
    ASSERT_TRUE(EngineSucceeded(tolq::engine::LoadDiagramFile(path.c_str(), tolq::engine::KeyCheck::kIgnoreKey, &file),
                                true));
    const Element* element = nullptr;
    // Picks the TolqGen element by its class id, because a loaded diagram may hold other elements
    // and ids say nothing about the kind.
    for (const auto& e : file->top().elements)
      if (e->kind == KIND_ELEMENTARY && IsEqualGUID(e->libraryClsid, CLSID_TolqGen))
        element = e.get();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->typeNumber, f.type);
    const TypeDescriptor& d = *element->records->descriptor();
    // An element of its own keeps inputs in tableA and outputs in tableB, the reverse of a
    // container's boundary seen from inside.
    EXPECT_EQ(tolq::engine::OwnPinCount(d.tableA), f.inputs);
    EXPECT_EQ(tolq::engine::OwnPinCount(d.tableB), f.outputs);
    // Plain elements: reset and standard input, standard output, then their own pins.
    EXPECT_EQ(tolq::engine::OwnPinIndex(d.tableA, 1), 2);
    EXPECT_EQ(tolq::engine::OwnPinIndex(d.tableB, 1), 1);
    file->Release();
  }
}

TEST_F(Generation, CaseSelectorRoutesByTheCaseTableAndRegenerationReplacesIt) {
  // Between Begin and Commit the calls only collect changes. The order is pins first, then
  // elements, their data and the wires, since a wire names pins and element ids that earlier calls
  // returned.
  ASSERT_EQ(generator.BeginGeneration(instance->GetId(), container), 1);
  ASSERT_EQ(generator.SetPinLayout(2, 0, 3, 0), 1);
  int pin = 0;
  EXPECT_EQ(generator.AddInputPin(FORMAT_INTEGER, 2, &pin, "Auswahl"), 1);
  EXPECT_EQ(pin, 1);
  EXPECT_EQ(generator.AddInputPin(FORMAT_INTEGER, 2, &pin, "Wert"), 1);
  EXPECT_EQ(pin, 2);
  for (int k = 1; k <= 3; ++k)
    EXPECT_EQ(generator.AddOutputPin(FORMAT_INTEGER, 0, &pin, nullptr), 1);
  EXPECT_EQ(pin, 3);
  const int selector = LoadElement("caseInternal.gec");
  gen::CaseEntry entries[2] = {};
  entries[0].value = 5;
  entries[0].output = 1;
  entries[1].value = 7;
  entries[1].output = 2;
  // Two cases: value 5 goes to output 1 and value 7 to output 2. A value without an entry leaves
  // through output 9, which is wired to the container's output 3 below.
  gen::CaseTableRecord table{2, {0, 0}, entries};
  EXPECT_EQ(generator.SetElementData(generator.GetGenerationHandle(), selector, &table), 1);
  // Element 0 stands for the container itself: as a source it means one of its inputs, as a target
  // one of its outputs. Pins are counted from 1 among the own pins, not by table index.
  EXPECT_EQ(generator.Connect(0, 1, selector, 1), 1);
  EXPECT_EQ(generator.Connect(0, 2, selector, 2), 1);
  EXPECT_EQ(generator.Connect(selector, 1, 0, 1), 1);
  EXPECT_EQ(generator.Connect(selector, 2, 0, 2), 1);
  EXPECT_EQ(generator.Connect(selector, 9, 0, 3), 1);
  EXPECT_EQ(generator.CommitGeneration(container), 1);
  std::memset(entries, 0xCD, sizeof entries);  // the record was delivered during the commit

  // The pins are in place, with their side and spread.
  const auto* boundary = Inner().boundaryRecords.descriptor();
  EXPECT_EQ(tolq::engine::OwnPinCount(boundary->tableB), 2);
  EXPECT_EQ(tolq::engine::OwnPinCount(boundary->tableA), 3);
  const PinRecord& second = boundary->tableB.pins[tolq::engine::OwnPinIndex(boundary->tableB, 2)];
  EXPECT_EQ(second.side, PINSIDE_LEFT);
  // The pins of an edge sit in the middle of equal shares: with two positions on the left edge the
  // second lies at (2 - 0.5) / 2 = 0.75.
  EXPECT_DOUBLE_EQ(second.y, 0.75);
  EXPECT_STREQ(Inner().boundaryRecords.names()->tableBNames[tolq::engine::OwnPinIndex(boundary->tableB, 1)],
               "Auswahl");

  // Sources and sinks are wired only now, because the container's pins do not exist before the
  // commit.
  const int selectorSource = AddSource(), valueSource = AddSource();
  Received out[3];
  FeedInput(selectorSource, 1);
  FeedInput(valueSource, 2);
  for (int k = 1; k <= 3; ++k)
    DrainOutput(k, AddSink(&out[k - 1]));

  const struct {
    int selector;
    int output;  // 1, 2 or 3 (default)
  } cases[] = {{7, 2}, {5, 1}, {6, 3}};
  int value = 42;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selector);
    for (Received& r : out)
      r.values.clear();
    int s = c.selector;
    // Only the value may cause a send. From the second case on an earlier value has already passed
    // through, so an element that sent on a new selector as well would bring the count to two or
    // reach a second output.
    Put(selectorSource, &s);
    Put(valueSource, &value);
    for (int k = 1; k <= 3; ++k) {
      ASSERT_EQ(out[k - 1].values.size(), k == c.output ? 1u : 0u) << k;
      if (k == c.output) {
        // The same address shows that the selector routes the value without copying it.
        EXPECT_EQ(out[k - 1].values[0], &value);
      }
    }
  }

  // A second generation without the selector: its element and wires go, the value reaches
  // no output any more; the container's pins with unchanged formats keep their wires.
  EXPECT_EQ(GeneratedCount(), 1);
  // No pin call is made in this run, so the container keeps the five pins of the first one and
  // only the inside is replaced.
  ASSERT_EQ(generator.BeginGeneration(instance->GetId(), container), 1);
  const int constant = LoadElement("constant.gec");
  EXPECT_EQ(generator.CommitGeneration(container), 1);
  EXPECT_EQ(Inner().Find(selector), nullptr);
  ASSERT_NE(Inner().Find(constant), nullptr);
  EXPECT_EQ(GeneratedCount(), 1);
  for (Received& r : out)
    r.values.clear();
  Put(valueSource, &value);
  for (const Received& r : out)
    EXPECT_TRUE(r.values.empty());
  const auto* pins = Inner().boundaryRecords.descriptor();
  // Counts wires at the container whose pin has a non-negative format, looking up incoming wires
  // in tableB and outgoing ones in tableA. The two sources and three sinks make 2 + 3 = 5.
  EXPECT_EQ(std::count_if(instance->top().wires.begin(), instance->top().wires.end(),
                          [&](const tolq::engine::Wire& w) {
                            return (w.dstId == container && pins->tableB.pins[w.dstPin].format >= 0) ||
                                   (w.srcId == container && pins->tableA.pins[w.srcPin].format >= 0);
                          }),
            5);
  EXPECT_NE(Inner().Find(2), nullptr);  // the generator stays
}

TEST_F(Generation, CollectorAssemblesAStructureFromItsSlots) {
  const int format = NumberAndTextFormat("Eintrag");
  ASSERT_GE(format, FORMAT_USER_FIRST);

  ASSERT_EQ(generator.BeginGeneration(instance->GetId(), container), 1);
  generator.SetPinLayout(2, 0, 1, 0);
  int pin = 0;
  generator.AddInputPin(FORMAT_INTEGER, 2, &pin, "Zahl");
  generator.AddInputPin(FORMAT_STRING, 2, &pin, "Text");
  generator.AddOutputPin(format, 0, &pin, "Eintrag");
  const int collector = LoadElement("collector.gec");
  const int slots[2] = {LoadElement("elemColl.gec"), LoadElement("elemColl.gec")};
  const int h = generator.GetGenerationHandle();
  // Presets and element data are passed by address and delivered during the commit, so these
  // variables have to live until CommitGeneration has returned.
  int two = 2, container_ = container;
  int slotFormats[2] = {FORMAT_INTEGER, FORMAT_STRING}, slotIndexes[2] = {0, 1};
  EXPECT_EQ(generator.PresetElementInput(h, 1, collector, 1, &two), 1);
  EXPECT_EQ(generator.SetElementData(h, collector, &container_), 1);
  // Slot i takes the container's input i + 1, because slots count from 0 and pins from 1. Both
  // slots feed the same collector input; the index preset on a slot tells the collector which
  // member a value belongs to.
  for (int i = 0; i < 2; ++i) {
    generator.PresetElementInput(h, 1, slots[i], 2, &slotFormats[i]);
    generator.PresetElementInput(h, 1, slots[i], 3, &slotIndexes[i]);
    generator.Connect(0, i + 1, slots[i], 1);
    generator.Connect(slots[i], 1, collector, 2);
  }
  generator.Connect(collector, 1, 0, 1);
  ASSERT_EQ(generator.CommitGeneration(container), 1);
  // The collector and its two slot elements.
  EXPECT_EQ(GeneratedCount(), 3);

  const int numberSource = AddSource(), textSource = AddSource();
  Received out;
  FeedInput(numberSource, 1);
  FeedInput(textSource, 2);
  DrainOutput(1, AddSink(&out));

  int number = 17;
  char hallo[] = "Hallo";
  Text text{5, hallo};
  Put(numberSource, &number);
  EXPECT_TRUE(out.values.empty());  // one member is missing
  number = 18;                      // the later value counts
  Put(numberSource, &number);
  EXPECT_TRUE(out.values.empty());
  Put(textSource, &text);
  ASSERT_EQ(out.values.size(), 1u);
  // The size given is 4 although the structure takes 12 bytes, 4 for the Integer and 8 for the
  // String's length and pointer. A receiver therefore cannot use the size to learn how much it may
  // read; the format decides.
  EXPECT_EQ(out.sizes[0], 4);
  const auto* bytes = static_cast<const BYTE*>(out.values[0]);
  int32_t first = 0;
  Text second{};
  // The members follow each other without a gap: the Integer at offset 0, the String's inline part
  // at offset 4.
  std::memcpy(&first, bytes, 4);
  std::memcpy(&second, bytes + 4, 8);
  EXPECT_EQ(first, 18);
  ASSERT_EQ(second.length, 5);
  EXPECT_EQ(std::string(second.text, 5), "Hallo");
  EXPECT_NE(second.text, hallo);  // the collector's own copy

  // Sending empties the set of members received so far. The text alone does not complete the next
  // structure, so the count stays at one until a number arrives too.
  Put(textSource, &text);  // every member again since the last send
  EXPECT_EQ(out.values.size(), 1u);
}

TEST_F(Generation, SplitterSendsEachMemberToItsSlot) {
  const int format = NumberAndTextFormat("Paar");

  ASSERT_EQ(generator.BeginGeneration(instance->GetId(), container), 1);
  generator.SetPinLayout(1, 0, 2, 0);
  int pin = 0;
  generator.AddInputPin(format, 2, &pin, "Paar");
  generator.AddOutputPin(FORMAT_INTEGER, 0, &pin, "Zahl");
  generator.AddOutputPin(FORMAT_STRING, 0, &pin, "Text");
  const int splitter = LoadElement("splitter.gec");
  const int slots[2] = {LoadElement("elemSplit.gec"), LoadElement("elemSplit.gec")};
  const int h = generator.GetGenerationHandle();
  int two = 2, structure = format;
  // A slot is told its member through the same input that later carries the values: a record with
  // format and index but no value pointer is only a setting.
  gen::MemberRecord settings[2] = {{FORMAT_INTEGER, 0, nullptr}, {FORMAT_STRING, 1, nullptr}};
  generator.PresetElementInput(h, 1, splitter, 2, &structure);
  generator.PresetElementInput(h, 1, splitter, 3, &two);
  generator.Connect(0, 1, splitter, 1);
  for (int i = 0; i < 2; ++i) {
    generator.PresetElementInput(h, 1, slots[i], 1, &settings[i]);
    // One splitter output feeds both slots, so each slot sees what is meant for the other and must
    // forward only the member with its own index.
    generator.Connect(splitter, 1, slots[i], 1);
    generator.Connect(slots[i], 1, 0, i + 1);
  }
  ASSERT_EQ(generator.CommitGeneration(container), 1);

  const int source = AddSource();
  Received number, text;
  FeedInput(source, 1);
  DrainOutput(1, AddSink(&number));
  DrainOutput(2, AddSink(&text));

  // Laid out as the structure format is: the number at offset 0, the text's length at 4 and its
  // pointer at 8, which makes 12 bytes with 32-bit pointers.
  struct Pair {
    int32_t number;
    int32_t length;
    const char* text;
  } value{5, 3, "abc"};
  Put(source, &value);
  ASSERT_EQ(number.values.size(), 1u);
  ASSERT_EQ(text.values.size(), 1u);
  // The outputs carry pointers into the sent structure, not copies, so they are good only as long
  // as the sender's value is.
  EXPECT_EQ(number.values[0], &value.number);
  EXPECT_EQ(text.values[0], &value.length);  // the String's header, 4 bytes further
}

TEST_F(Generation, ServiceAnswersForItsHandlesAndRefusesUnknownOnes) {
  CGenInt stranger;
  // Starts at -1 so that an answer of 0 can be told from no answer.
  int count = -1;
  stranger.CountInputPins(&count);  // no transaction: handle 0 is unknown
  EXPECT_EQ(count, 0);
  EXPECT_EQ(stranger.BeginGeneration(instance->GetId(), 999), 0);  // no such container
  EXPECT_EQ(stranger.BeginGeneration(12345, container), 0);        // no such instance

  ASSERT_EQ(generator.BeginGeneration(instance->GetId(), container), 1);
  int pin = 0;
  generator.SetPinLayout(0, 0, 0, 0);
  generator.AddInputPin(FORMAT_INTEGER, 2, &pin, nullptr);
  generator.AddInputPin(FORMAT_STRING, 2, &pin, nullptr);
  EXPECT_EQ(generator.DeleteInputPin(7), 1);  // above the count: harmless
  // The remaining String pin moves up to number 1, so a caller deleting several pins by number has
  // to allow for the shift.
  EXPECT_EQ(generator.DeleteInputPin(1), 1);
  generator.CountInputPins(&count);
  EXPECT_EQ(count, 1);
  int id = -1, second = -1;
  EXPECT_EQ(generator.LoadElement("fehlt.gec", &id, &second), 1);  // missing file: no element
  EXPECT_EQ(id, 0);
  const int h = generator.GetGenerationHandle();
  EXPECT_GE(h, tolq::engine::kFirstGenerationHandle);
  // Cancelling throws the collected changes away and ends the handle: the client falls back to 0
  // and the engine no longer finds it. Of the two added pins none reaches the container.
  EXPECT_EQ(generator.CancelGeneration(), 1);
  EXPECT_EQ(generator.GetGenerationHandle(), 0);
  EXPECT_EQ(tolq::engine::Generations::Get().Find(h), nullptr);
  EXPECT_EQ(tolq::engine::OwnPinCount(Inner().boundaryRecords.descriptor()->tableB), 0);  // nothing applied
}

TEST_F(Generation, FormatsByNameListAndPinFormatsOfTheContainer) {
  const int members[] = {FORMAT_INTEGER, FORMAT_FLOAT};
  FormatDescriptionRecord record{const_cast<char*>("Messwert"), FORMATFLAG_STRUCT, 0, 2, const_cast<int*>(members)};
  int first = 0, again = 0;
  ASSERT_EQ(generator.CreateFormat(instance->GetId(), &record, &first), 1);
  // The longer name does not fit and is stored as its first 63 characters, as the list shows
  // further down.
  std::string longName(80, 'x');
  record.name = longName.data();
  ASSERT_EQ(generator.CreateFormat(instance->GetId(), &record, &again), 1);
  // A format is identified by its structure, not by its name. Creating the same members again adds
  // a name to the existing id instead of a new format.
  EXPECT_EQ(again, first);  // the same structure under a second name

  int count = 0;
  FormatListEntry* entries = nullptr;
  ASSERT_EQ(generator.ListFormats(instance->GetId(), &count, &entries), 1);
  std::vector<std::string> names;
  // The list has one entry per name, so an id with two names appears twice. Counting formats by
  // list length would give too many.
  for (int i = 0; i < count; ++i)
    if (entries[i].id == first)
      names.push_back(entries[i].name);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "Messwert");
  EXPECT_EQ(names[1], std::string(63, 'x'));

  // A format of this instance in another one: copied with its names.
  Instance* other = Instance::Create("other.wvr");
  int imported = 0;
  EXPECT_EQ(generator.ImportFormat(instance->GetId(), first, other->GetId(), &imported), 1);
  ASSERT_NE(other->GetFormatDescription(imported), nullptr);
  EXPECT_STREQ(other->GetFormatDescription(imported)->names, "Messwert");
  other->Release();

  // The structure defined by a handle from an array of member ids is the same format.
  ASSERT_EQ(generator.BeginGeneration(instance->GetId(), container), 1);
  // The array holds 16-bit integers, so each member id is narrowed to SHORT before it is stored.
  // SafeArrayPutElement copies the element, which lets the loop variable go out of scope.
  SAFEARRAY* ids = SafeArrayCreateVector(VT_I2, 0, 2);
  for (LONG i = 0; i < 2; ++i) {
    SHORT id = static_cast<SHORT>(members[i]);
    SafeArrayPutElement(ids, &i, &id);
  }
  tolq::ComPtr<GenerationService> service;
  ASSERT_EQ(CoCreateInstance(CLSID_GenerationService, nullptr, CLSCTX_INPROC_SERVER, IID_GenerationService,
                             service.put_void()),
            S_OK);
  int defined = 0;
  EXPECT_EQ(service->DefineStructFormat(generator.GetGenerationHandle(), "Drittname", FORMATFLAG_STRUCT, 0, ids,
                                        &defined),
            S_OK);
  SafeArrayDestroy(ids);
  EXPECT_EQ(defined, first);

  int pin = 0;
  generator.AddInputPin(FORMAT_STRING, 5, &pin, nullptr);
  generator.AddOutputPin(first, 5, &pin, nullptr);
  ASSERT_EQ(generator.CommitGeneration(container), 1);
  const struct {
    bool input;
    int pin;
    int format;
  } cases[] = {{true, 1, FORMAT_STRING}, {false, 1, first}, {true, 2, 0}};
  for (const auto& c : cases) {
    int format = -1;
    if (c.input)
      generator.GetInputPinFormat(instance->GetId(), Inner().number, c.pin, &format);
    else
      generator.GetOutputPinFormat(instance->GetId(), Inner().number, c.pin, &format);
    EXPECT_EQ(format, c.format) << c.input << c.pin;
  }
}

TEST_F(Generation, TestComponentSendsItsFixedRecords) {
  int test = 0;
  ASSERT_EQ(instance->AddElement(instance->top(), CLSID_TolqGen, gen::GEN_TYPE_TEST, &test, nullptr), ENGINE_OK);
  Received out[7];
  // The wire's pins are table indexes: the seven own outputs start at 2, so sink k hangs on output
  // 2 + k and belongs to input 3 + k.
  for (int k = 0; k < 7; ++k)
    instance->AddWire(instance->top(), test, 2 + k, AddSink(&out[k]), 3, nullptr);
  auto pulse = [&](int input) {
    Dispatcher::Call call(Dispatcher::Get());
    Dispatcher::Get().Deliver(*instance, instance->top(), *instance->top().Find(test), input, ImpulsData(), 4);
  };
  // The sizes are sums of the parts: 56 = 24 + 32, 104 = 24 + 8 + 12 + 4 + 56 and 80 = 24 + 8 + 4
  // + 12 + 32. An array counts with its 12-byte header alone, however many elements it points at.
  const int sizes[7] = {32, 56, 12, 12, 104, 12, 80};
  for (int k = 0; k < 7; ++k) {
    pulse(3 + k);
    ASSERT_EQ(out[k].sizes.size(), 1u) << k;
    EXPECT_EQ(out[k].sizes[0], sizes[k]) << k;
  }

  // Output 4: INT1 of ten numbers.
  gen::TestArray numbers{};
  // Read from the sink's copy, because the record itself lived on the handler's stack. The sizes
  // and elements it points at are constants of the component, so these pointers still hold after
  // the delivery. That is not so for the pair arrays, of which only the size is checked.
  std::memcpy(&numbers, out[2].bytes[0].data(), sizeof numbers);
  ASSERT_EQ(numbers.dimensions, 1);
  ASSERT_EQ(numbers.sizes[0], 10);
  int sum = 0;
  for (int i = 0; i < 10; ++i)
    sum += static_cast<const int32_t*>(numbers.elements)[i];
  EXPECT_EQ(sum, 11570);

  // Output 5: STRING1 of six texts.
  gen::TestArray texts{};
  std::memcpy(&texts, out[3].bytes[0].data(), sizeof texts);
  ASSERT_EQ(texts.sizes[0], 6);
  const int lengths[6] = {3, 3, 3, 6, 3, 6};
  for (int i = 0; i < 6; ++i) {
    const auto& t = static_cast<const gen::TestText*>(texts.elements)[i];
    EXPECT_EQ(t.length, lengths[i]);
    // The stated length leaves out the terminator, and the text must still end with one.
    EXPECT_EQ(static_cast<int>(std::strlen(t.text)), lengths[i]);
  }

  // Output 3: record A, then the 32-byte record with "Aber"; no byte is left unset.
  gen::TestRecord56 r{};
  std::memcpy(&r, out[1].bytes[0].data(), sizeof r);
  EXPECT_EQ(r.a.number, 100);
  EXPECT_EQ(r.a.unused, 0);
  EXPECT_EQ(r.a.real, static_cast<double>(55.89f));
  EXPECT_EQ(r.b.text.length, 4);
  EXPECT_STREQ(r.b.text.text, "Aber");
  EXPECT_EQ(r.b.number, 10);
  EXPECT_EQ(r.b.real, 5.0);
  EXPECT_EQ(r.b.second, 20);
  EXPECT_EQ(r.b.unused2, 0);
}


// The state of a collector of two slots whose second holds the text "Hallo".
std::vector<BYTE> CollectorStateWithText() {
  gen::CCollector collector;
  int two = 2;
  collector.InCount(&two);
  std::string hallo = "Hallo";
  Text text{5, hallo.data()};
  gen::MemberRecord member{FORMAT_STRING, 1, &text};
  collector.InMember(&member);
  void* buffer = nullptr;
  int length = 0;
  if (collector.SaveState(&buffer, &length) != 0)
    return {};
  std::vector<BYTE> state(static_cast<BYTE*>(buffer), static_cast<BYTE*>(buffer) + length);
  CoTaskMemFree(buffer);
  return state;
}

// Tells a collector its instance and its container, as the engine does when it starts.
void StartCollector(gen::CCollector& collector, int instanceId, int containerNumber) {
  BSTMESSAGE id{STDMSG_INSTANCEID, nullptr, 0, &instanceId};
  BSTMESSAGE data{STDMSG_ELEMENTDATA, nullptr, 0, &containerNumber};
  collector.OnStandardMessage(&id);
  collector.OnStandardMessage(&data);
}

TEST_F(Generation, CollectorRestoresStoredMembersAfterLoading) {
  ASSERT_EQ(generator.BeginGeneration(instance->GetId(), container), 1);
  int pin = 0;
  // The container's inputs give a loaded collector the formats of its members: Integer for slot 0,
  // String for slot 1. The stored bytes alone do not say how to rebuild the text's pointer.
  generator.AddInputPin(FORMAT_INTEGER, 5, &pin, nullptr);
  generator.AddInputPin(FORMAT_STRING, 5, &pin, nullptr);
  ASSERT_EQ(generator.CommitGeneration(container), 1);

  std::vector<BYTE> state = CollectorStateWithText();
  ASSERT_FALSE(state.empty());
  // The stored copy {5, pointer, "Hallo"}: its pointer is stale in any later process.
  const auto text = std::search(state.begin(), state.end(), std::begin("Hallo"), std::end("Hallo") - 1);
  ASSERT_NE(text, state.end());
  const uint32_t stale = 0x10;
  // The pointer lies in the four bytes before the characters and the length in the four before
  // that. An address this low is never readable in a Windows process, so using it would crash
  // instead of passing unnoticed.
  std::memcpy(&*(text - 4), &stale, 4);

  const struct {
    const char* name;
    int container;  // what standard message 12 tells the loaded collector
    bool restored;
  } cases[] = {{"container known", Inner().number, true}, {"container unknown", 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gen::CCollector loaded;
    ASSERT_EQ(loaded.LoadState(state.data(), static_cast<int>(state.size())), 0);
    tolq::testing::FakeScpuContext delivery({}, 5);  // sends go to the engine, which drops them
    loaded.PushContext(delivery.get());
    StartCollector(loaded, instance->GetId(), c.container);
    int number = 9;
    gen::MemberRecord member{FORMAT_INTEGER, 0, &number};
    // This first input triggers the restoring. It fills slot 0, so the structure is complete
    // exactly when the stored text in slot 1 could be recovered.
    loaded.InMember(&member);
    if (!c.restored) {
      EXPECT_TRUE(loaded.Structure().empty());  // the stored member was dropped
      continue;
    }
    // 4 bytes for the Integer and 8 for the String's length and pointer.
    ASSERT_EQ(loaded.Structure().size(), 12u);
    int32_t first = 0;
    Text second{};
    std::memcpy(&first, loaded.Structure().data(), 4);
    std::memcpy(&second, loaded.Structure().data() + 4, 8);
    EXPECT_EQ(first, 9);
    ASSERT_EQ(second.length, 5);
    EXPECT_EQ(std::string(second.text, 5), "Hallo");
  }
}

// A running collector restores its stored copies when the first input arrives: a copy whose
// lengths lie about its bytes is dropped (the structure waits for that member again), never
// read beyond, and the collector goes on assembling what it receives.
TEST_F(Generation, CollectorDropsLyingStoredCopiesWhenAnInputArrives) {
  ASSERT_EQ(generator.BeginGeneration(instance->GetId(), container), 1);
  int pin = 0;
  generator.AddInputPin(FORMAT_INTEGER, 5, &pin, nullptr);
  generator.AddInputPin(FORMAT_STRING, 5, &pin, nullptr);
  ASSERT_EQ(generator.CommitGeneration(container), 1);

  const std::vector<BYTE> saved = CollectorStateWithText();
  ASSERT_FALSE(saved.empty());
  // The stored copy {length, pointer, text}, preceded by its record's length word.
  const std::size_t textAt =
      std::search(saved.begin(), saved.end(), std::begin("Hallo"), std::end("Hallo") - 1) - saved.begin();
  ASSERT_LT(textAt, saved.size());
  // Works back from the characters: the copy starts 8 bytes earlier with its length and pointer,
  // and the word before it holds the record's length. With the text at 100, the copy is at 92 and
  // its record length at 88.
  const std::size_t copyAt = textAt - 8, recordLengthAt = copyAt - 4;
  auto word = [](const std::vector<BYTE>& state, std::size_t at) {
    int32_t value = 0;
    std::memcpy(&value, &state[at], 4);
    return value;
  };
  // Takes the state by value, so every case starts from an unchanged `saved`.
  auto withWord = [](std::vector<BYTE> state, std::size_t at, int32_t value) {
    std::memcpy(&state[at], &value, 4);
    return state;
  };
  // The copy cut to its first `bytes` bytes, its record saying so.
  auto cutCopy = [&](int32_t bytes) {
    std::vector<BYTE> state = withWord(saved, recordLengthAt, bytes);
    const int32_t stored = word(saved, recordLengthAt);
    state.erase(state.begin() + copyAt + bytes, state.begin() + copyAt + stored);
    return state;
  };
  // Confirms the assumed layout before any case alters it; otherwise a shifted format would let
  // the cases damage some other word and prove nothing.
  ASSERT_EQ(word(saved, copyAt), 5);

  const struct {
    const char* name;
    std::vector<BYTE> state;
    bool restored;
  } cases[] = {
      {"as saved", saved, true},
      {"text longer than the copy", withWord(saved, copyAt, 100), false},
      {"text longer than any copy", withWord(saved, copyAt, 0x7FFFFFFF), false},
      {"negative text length", withWord(saved, copyAt, -1), false},
      {"copy cut inside the text", cutCopy(10), false},
      {"copy cut inside its inline part", cutCopy(6), false},
      {"copy of one byte", cutCopy(1), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gen::CCollector loaded;
    // Loading accepts the altered copies too: at this point the collector does not yet know the
    // formats, so the lengths can only be checked when the first input arrives.
    ASSERT_EQ(loaded.LoadState(c.state.data(), static_cast<int>(c.state.size())), 0);
    tolq::testing::FakeScpuContext delivery({}, 5);  // sends go to the engine, which drops them
    loaded.PushContext(delivery.get());
    StartCollector(loaded, instance->GetId(), Inner().number);
    int number = 9;
    gen::MemberRecord first{FORMAT_INTEGER, 0, &number};
    loaded.InMember(&first);
    if (c.restored) {
      ASSERT_EQ(loaded.Structure().size(), 12u);
      Text text{};
      std::memcpy(&text, loaded.Structure().data() + 4, 8);
      ASSERT_EQ(text.length, 5);
      EXPECT_EQ(std::string(text.text, 5), "Hallo");
      continue;
    }
    EXPECT_TRUE(loaded.Structure().empty());
    // The member sent again completes the structure.
    std::string welt = "Welt";
    Text text{4, welt.data()};
    // Only the String is sent. The number 9 from the input above must still be in its slot, or the
    // structure would not reach 12 bytes.
    gen::MemberRecord second{FORMAT_STRING, 1, &text};
    loaded.InMember(&second);
    ASSERT_EQ(loaded.Structure().size(), 12u);
    Text assembled{};
    std::memcpy(&assembled, loaded.Structure().data() + 4, 8);
    ASSERT_EQ(assembled.length, 4);
    EXPECT_EQ(std::string(assembled.text, 4), "Welt");
  }
}

// A collector's slot count is budgeted: by the records its stored state holds, by the stated
// limit, and at run time by its container's inputs once the container is known.
TEST_F(Generation, CollectorSlotCountsStayWithinTheirBudget) {
  auto stateWith = [](int slots) {
    gen::CCollector saved;
    saved.InCount(&slots);
    return tolq::testing::SavedState(saved);
  };
  // The count record follows the version record {16, text}.
  auto withCount = [](std::vector<BYTE> state, int32_t count) {
    const auto version = std::search(state.begin(), state.end(), std::begin(gen::kCollectorVersion),
                                     std::end(gen::kCollectorVersion) - 1);
    EXPECT_NE(version, state.end());
    // Behind the 16 bytes of version text come the count record's own length word and then the
    // count, so the count lies 20 bytes after the start of the text.
    std::memcpy(&*(version + 16 + 4), &count, 4);
    return state;
  };
  const std::vector<BYTE> two = stateWith(2);
  const struct {
    const char* name;
    std::vector<BYTE> state;
    int loaded;      // LoadState's result
    int slots;       // afterwards
  } cases[] = {
      {"as saved", two, 0, 2},
      {"slots at the limit", stateWith(gen::kMaxCollectorSlots), 0, gen::kMaxCollectorSlots},
      {"count one past the limit", withCount(two, gen::kMaxCollectorSlots + 1), E_FAIL, 0},
      {"count beyond the records", withCount(two, 3), E_FAIL, 0},
      {"a huge count", withCount(two, 0x01000000), E_FAIL, 0},
      {"a negative count", withCount(two, -1), E_FAIL, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gen::CCollector loaded;
    EXPECT_EQ(loaded.LoadState(c.state.data(), static_cast<int>(c.state.size())), c.loaded);
    // A refused state leaves no slots behind, not a partly filled set.
    EXPECT_EQ(loaded.MemberCount(), c.slots);
    void* buffer = nullptr;
    int length = 0;
    EXPECT_EQ(loaded.SaveState(&buffer, &length), 0);  // saving what it holds stays cheap
    CoTaskMemFree(buffer);
  }

  // At run time: the stated limit while the container is unknown, then its inputs.
  gen::CCollector running;
  int limit = gen::kMaxCollectorSlots, onePast = gen::kMaxCollectorSlots + 1;
  running.InCount(&onePast);
  // A count above the limit is ignored, not cut down to the limit: the collector stays at its
  // previous count, here 0.
  EXPECT_EQ(running.MemberCount(), 0);
  running.InCount(&limit);
  EXPECT_EQ(running.MemberCount(), gen::kMaxCollectorSlots);

  ASSERT_EQ(generator.BeginGeneration(instance->GetId(), container), 1);
  int pin = 0;
  generator.AddInputPin(FORMAT_INTEGER, 5, &pin, nullptr);
  generator.AddInputPin(FORMAT_INTEGER, 5, &pin, nullptr);
  ASSERT_EQ(generator.CommitGeneration(container), 1);
  int instanceId = instance->GetId();
  int containerNumber = Inner().number;
  BSTMESSAGE id{STDMSG_INSTANCEID, nullptr, 0, &instanceId};
  BSTMESSAGE data{STDMSG_ELEMENTDATA, nullptr, 0, &containerNumber};
  running.OnStandardMessage(&id);
  running.OnStandardMessage(&data);
  int inputs = 2, morePins = 3;
  running.InCount(&morePins);
  // The container has two inputs, so three slots are refused and the old count stays, even though
  // that one is far larger. Learning the container does not shrink the collector; only the next
  // accepted count does.
  EXPECT_EQ(running.MemberCount(), gen::kMaxCollectorSlots) << "a count the container has no inputs for";
  running.InCount(&inputs);
  EXPECT_EQ(running.MemberCount(), 2);
}

TEST_F(Generation, CaptionFacePositionsAndParentWiresAfterACommit) {
  // A first generation with an Integer input, wired from outside.
  ASSERT_EQ(generator.BeginGeneration(instance->GetId(), container), 1);
  int pin = 0;
  generator.AddInputPin(FORMAT_INTEGER, 5, &pin, nullptr);
  generator.AddInputPin(FORMAT_INTEGER, 5, &pin, nullptr);
  ASSERT_EQ(generator.CommitGeneration(container), 1);
  const int source = AddSource();
  // One source feeds both inputs, so counting the wires between source and container shows
  // directly which pins kept theirs.
  FeedInput(source, 1);
  FeedInput(source, 2);
  auto wiresIn = [&] {
    return std::count_if(instance->top().wires.begin(), instance->top().wires.end(),
                         [&](const tolq::engine::Wire& w) { return w.srcId == source && w.dstId == container; });
  };
  ASSERT_EQ(wiresIn(), 2);

  // A generic pin that came after them stays where the removed pins were.
  instance->AddBoundaryPin(Inner(), false, FORMAT_COMPUTE);

  // The second keeps input 1, makes input 2 a String and adds a placed output.
  ASSERT_EQ(generator.BeginGeneration(instance->GetId(), container), 1);
  int count = 0;
  generator.CountInputPins(&count);
  EXPECT_EQ(count, 2);
  // Deleting and adding gives the new pin the number 2 again. Its format is now String, and a wire
  // survives a commit only on a pin whose format is unchanged.
  generator.DeleteInputPin(2);
  generator.AddInputPin(FORMAT_STRING, 5, &pin, "Text");
  EXPECT_EQ(generator.AddOutputPinDefined(FORMAT_INTEGER, PinPosition{1.0, 0.25}, &pin, "Aus"), 1);
  ASSERT_EQ(generator.SetPinLayout(0, 3, 0, 0), 1);
  // The gap uses up the first of the three positions on the edge, so the Bool pin lands on the
  // second: (2 - 0.5) / 3 = 0.5.
  generator.AddPinGap(3);
  generator.AddOutputPin(FORMAT_BOOL, 3, &pin, nullptr);
  PinPosition placed{}, spread{};
  EXPECT_EQ(generator.GetOutputPinPosition(1, &placed), 1);
  EXPECT_EQ(generator.GetOutputPinPosition(2, &spread), 1);
  EXPECT_DOUBLE_EQ(placed.x, 1.0);
  EXPECT_DOUBLE_EQ(placed.y, 0.25);
  EXPECT_DOUBLE_EQ(spread.x, 0.5);  // position 2 of 3 on the top edge, after the gap
  EXPECT_DOUBLE_EQ(spread.y, 0.0);
  EXPECT_EQ(generator.SetCaption("Verteiler"), 1);
  HDC screen = GetDC(nullptr);
  // Made from the screen's device context, because a bitmap compatible with a fresh memory context
  // would be monochrome.
  tolq::UniqueBitmap face(CreateCompatibleBitmap(screen, 40, 30));
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(generator.SetFaceBitmap(face.get()), 1);
  face.reset();  // the service keeps its own copy
  ASSERT_EQ(generator.CommitGeneration(container), 1);

  EXPECT_EQ(wiresIn(), 1);  // the wire on the pin whose format changed is gone
  // The reference is read again after the third commit, so it relies on the table being changed in
  // place. The pin array behind it may be a different one by then and must be fetched anew through
  // the table.
  const PinTable& inputs = Inner().boundaryRecords.descriptor()->tableB;
  ASSERT_EQ(tolq::engine::OwnPinCount(inputs), 2);
  EXPECT_EQ(inputs.pins[tolq::engine::OwnPinIndex(inputs, 2)].format, FORMAT_STRING);
  EXPECT_EQ(inputs.pins[inputs.count - 1].format, FORMAT_COMPUTE);

  // A third with no inputs at all: the generic pin is all that is left after the framework's.
  ASSERT_EQ(generator.BeginGeneration(instance->GetId(), container), 1);
  // Deletes from the back, so that the first deletion does not change the number the second one
  // uses.
  generator.DeleteInputPin(2);
  generator.DeleteInputPin(1);
  ASSERT_EQ(generator.CommitGeneration(container), 1);
  EXPECT_EQ(tolq::engine::OwnPinCount(inputs), 0);
  EXPECT_EQ(wiresIn(), 0);
  ASSERT_GT(inputs.count, 0);
  EXPECT_EQ(inputs.pins[inputs.count - 1].format, FORMAT_COMPUTE);
  // The stored index has to follow the pin's new place in the table once the pins before it are
  // gone.
  EXPECT_EQ(inputs.pins[inputs.count - 1].index, inputs.count - 1);
  const auto& boundary = Inner().boundaryRecords;
  // The third generation set neither caption, face nor output pins. All of them come from the
  // second, so a commit leaves alone what its run did not touch.
  EXPECT_STREQ(boundary.names()->name, "Verteiler");
  const PinRecord& out = boundary.descriptor()->tableA.pins[tolq::engine::OwnPinIndex(boundary.descriptor()->tableA, 1)];
  EXPECT_EQ(out.side, PINSIDE_RIGHT);
  EXPECT_EQ(out.format, FORMAT_INTEGER);
  const SymbolRecord& symbol = *boundary.symbol();
  ASSERT_NE(symbol.bitmap, nullptr);
  EXPECT_EQ(symbol.width, 40);
  EXPECT_EQ(symbol.height, 30);
  EXPECT_GT(symbol.imageSize, 0);
}

TEST_F(Generation, TheNodeAnEditorDrawsTheComponentByCountsTheCommittedPins) {
  // An editor's node of the placed component shares the container's pin tables (mirrored).
  // A commit that adds more pins than the tables held grows them: the node then finds and
  // counts every pin, or the editor would neither draw nor pick the new ones.
  tolq::engine::NodeRegistry& registry = tolq::engine::NodeRegistry::Get();
  ComponentNode* node = registry.NewNode();
  ASSERT_NE(node, nullptr);
  // Returns the node on every way out, including an ASSERT that leaves the test early.
  const tolq::ScopeExit release([&] { registry.FreeNode(node); });
  // The node has to be filled before the commit. One made afterwards would see the grown tables in
  // any case and show nothing about sharing.
  tolq::engine::FillNodeFrom(*instance->GetComponentAt(Inner().number, KIND_DIAGRAM), *node);

  constexpr int kInputs = 12, kOutputs = 3;   // beyond a table's first capacity
  ASSERT_EQ(generator.BeginGeneration(instance->GetId(), container), 1);
  int pin = 0;
  for (int k = 0; k < kInputs; ++k)
    generator.AddInputPin(FORMAT_STRING, 5, &pin, nullptr);
  for (int k = 0; k < kOutputs; ++k)
    generator.AddOutputPin(FORMAT_STRING, 5, &pin, nullptr);
  ASSERT_EQ(generator.CommitGeneration(container), 1);

  const TypeDescriptor& own = *Inner().boundaryRecords.descriptor();
  struct Shared {
    const char* what;
    const PinTable& outside;
    const PinTable& inside;
    int added;
  };
  // The node shows the component from outside, so its tableA with the inputs corresponds to the
  // container's own tableB, and the other way round.
  for (const Shared& shared : {Shared{"inputs", node->descriptor->tableA, own.tableB, kInputs},
                               Shared{"outputs", node->descriptor->tableB, own.tableA, kOutputs}}) {
    EXPECT_EQ(tolq::engine::OwnPinCount(shared.inside), shared.added) << shared.what;
    // Compares addresses: both sides must use the same pin array. If growing moved it and the node
    // kept the old address, the node would read freed memory.
    EXPECT_EQ(shared.outside.pins, shared.inside.pins) << shared.what;
    EXPECT_EQ(shared.outside.count, shared.inside.count) << shared.what;
    EXPECT_EQ(shared.outside.capacity, shared.inside.capacity) << shared.what;
  }
}

// ---------------------------------------------------------------------------------------
// ---------------------------------------------------------------------------------------
// What a commit leaves behind: the marks of the elements it made, saved with the diagram,
// and the introduction its new elements received
// ---------------------------------------------------------------------------------------
std::string TempPathOf(const char* name) {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  // GetTempPathA returns the folder with a trailing backslash, so the name can be added directly.
  return std::string(folder) + name;
}

bool IsGenerated(Instance& in, const Diagram& level, int elementId) {
  return tolq::engine::Generations::Get().IsGenerated(in.GetId(), level.number, elementId);
}

TEST_F(Generation, NextCommitAfterSavingAndLoadingRemovesTheFirstCommitsElements) {
  ASSERT_EQ(generator.BeginGeneration(instance->GetId(), container), 1);
  const int first[] = {LoadElement("constant.gec"), LoadElement("caseInternal.gec")};
  ASSERT_EQ(generator.CommitGeneration(container), 1);

  const std::string path = TempPathOf("tolqgen_marks.wvr");
  ASSERT_EQ(instance->Save(path.c_str()), ENGINE_OK);
  Instance* loaded = nullptr;
  ASSERT_EQ(tolq::engine::LoadDiagramFile(path.c_str(), tolq::engine::KeyCheck::kIgnoreKey, &loaded), ENGINE_OK);
  // The loaded instance no longer needs the file, and removing it here keeps the folder tidy even
  // if a later check fails.
  std::remove(path.c_str());
  Diagram& inner = *loaded->top().Find(container)->inner;
  for (int id : first)
    EXPECT_TRUE(IsGenerated(*loaded, inner, id)) << id;
  EXPECT_FALSE(IsGenerated(*loaded, inner, 1));  // the editor and the generator are the user's
  EXPECT_FALSE(IsGenerated(*loaded, inner, 2));

  // A new client that knows nothing of the first run. What the next commit removes can therefore
  // come only from the marks saved in the file.
  CGenInt again;
  again.SetDiagramId(loaded->GetId());
  ASSERT_EQ(again.BeginGeneration(loaded->GetId(), container), 1);
  int splitter = 0, second = 0;
  ASSERT_EQ(again.LoadElement("splitter.gec", &splitter, &second), 1);
  ASSERT_EQ(again.CommitGeneration(container), 1);
  for (int id : first)
    EXPECT_EQ(inner.Find(id), nullptr) << id;
  EXPECT_NE(inner.Find(splitter), nullptr);
  EXPECT_NE(inner.Find(1), nullptr);
  EXPECT_NE(inner.Find(2), nullptr);
  loaded->Release();
}

// Marks come from files: those that name no elementary element of the loaded model are
// dropped, and counts the chunk cannot hold make the file damaged.
TEST_F(Generation, SavedMarksOfNoElementAreDroppedAndImpossibleCountsRefused) {
  std::vector<std::uint8_t> image;
  std::vector<tolq::engine::StateSnapshot> states;
  const tolq::engine::FormatCatalog builtIn;
  ASSERT_EQ(tolq::engine::WriteDiagramImage(*instance, builtIn, 0, &image, &states), ENGINE_OK);

  const int wrongContainer = container + 40;
  const struct {
    const char* name;
    // The first word is the number of marks. Each mark then gives the length of its path, the
    // component ids along the path and the element id: {1, 1, container, 99} is one mark for
    // element 99 inside the container, and a path length of 0 means the top level.
    std::vector<std::int32_t> chunk;  // the "GENS" chunk's words
    int result;
  } cases[] = {
      {"element id unknown", {1, 1, container, 99}, ENGINE_OK},
      {"path through an element", {1, 2, container, 2, 1}, ENGINE_OK},
      {"path through no component", {1, 1, wrongContainer, 1}, ENGINE_OK},
      {"mark of a component", {1, 0, container}, ENGINE_OK},
      {"more marks than bytes", {-1, 0, 1}, ENGINE_E_FORMAT},
      {"longer path than bytes", {1, 0x7FFFFFFF, 1}, ENGINE_E_FORMAT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> file = image;
    const tolq::engine::ChunkHeader header{tolq::engine::ChunkTag("GENS"),
                                           static_cast<std::uint32_t>(c.chunk.size() * 4)};
    const auto* h = reinterpret_cast<const std::uint8_t*>(&header);
    file.insert(file.end(), h, h + sizeof header);
    const auto* words = reinterpret_cast<const std::uint8_t*>(c.chunk.data());
    file.insert(file.end(), words, words + c.chunk.size() * 4);
    // The chunk was appended after the image had been written, so the image is sealed once more
    // before it is loaded.
    tolq::engine::SealImage(file);
    Instance* loaded = nullptr;
    ASSERT_EQ(tolq::engine::LoadDiagramImage(file, "marks.wvr", tolq::engine::KeyCheck::kIgnoreKey, &loaded),
              c.result);
    // A refused file yields no instance, so there is nothing further to look at or release.
    if (!loaded)
      continue;
    Diagram& inner = *loaded->top().Find(container)->inner;
    for (int id : {1, 2, 99})
      EXPECT_FALSE(IsGenerated(*loaded, inner, id)) << id;
    EXPECT_FALSE(IsGenerated(*loaded, loaded->top(), container));
    loaded->Release();
  }
}

// Elements a commit creates hear what the hosts would have told them, in the hosts' order,
// from what the instance last saw: level, element data, presets, instance id, display mode,
// and on a GUI input the host windows, base transforms and the host.
TEST_F(Generation, NewElementsAreIntroducedAsTheHostsWould) {
  // Element files are looked up in "gen" below the program directory. The test points that
  // directory at a folder of its own, so that it can offer two files made from recorders.
  const std::string folder = TempPathOf("tolqgen_intro\\");
  CreateDirectoryA(folder.c_str(), nullptr);
  CreateDirectoryA((folder + "gen").c_str(), nullptr);
  const std::string programDirectory = tolq::engine::Process().programDirectory;
  tolq::engine::Process().programDirectory = folder;
  // The program directory is shared by the whole process. The destructor puts it back even when an
  // ASSERT leaves the test, or later tests would look for their element files in the wrong folder.
  struct Restore {
    std::string directory;
    ~Restore() { tolq::engine::Process().programDirectory = directory; }
  } restore{programDirectory};

  const struct {
    const char* file;
    tolq::engine::ElementClass elementClass;
    // Own inputs follow the framework's: reset is 0 and standard 1. An element with views also has
    // the GUI input at 2, which moves its first own input from 2 to 3.
    int presetInput;  // the table index of own input 1
  } kinds[] = {{"views.gec", tolq::engine::ElementClass::kViews, 3}, {"plain.gec", tolq::engine::ElementClass::kPlain, 2}};
  for (const auto& k : kinds) {
    tolq::engine::ElementDescription d;
    d.name = "Rekorder";
    d.library = tolq::testlib::CLSID_RecordingLibrary;
    d.type = tolq::testlib::kRecorder;
    d.elementClass = k.elementClass;
    d.inputs.push_back({FORMAT_INTEGER, "Wert"});
    std::vector<std::uint8_t> image;
    ASSERT_EQ(tolq::engine::MakeElementFileImage(d, &image), ENGINE_OK);
    ASSERT_EQ(tolq::engine::SaveFileSafely((folder + "gen\\" + k.file).c_str(), image, {}), ENGINE_OK);
  }

  // What the hosts told the instance before.
  tolq::UniqueWindow windows[3];
  for (auto& w : windows)
    w.reset(CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));
  BSTMESSAGE mode{STDMSG_DISPLAYMODE, nullptr, DISPLAYMODE_RUN, windows[0].get()};
  instance->SendToNode(9999, &mode);  // no such element: only the instance notes it
  for (int v = 0; v < 3; ++v) {
    // The message carries the address of this loop variable, which is gone after each pass. The
    // instance must have kept the handle itself, as the comparison near the end shows.
    HWND host = windows[v].get();
    GUIMESSAGE g{GUIMSG_HOSTWINDOW, nullptr, v, &host};
    instance->SendGuiMessage(&g);
  }
  ViewTransform base{TRANSFORM_AFFINE, 0, {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 1, 0}, {5, 6, 0, 1}}};
  instance->SetTransform(&base);
  // Serve only as two distinct addresses by which the passed-on pointers can be recognised.
  int frame = 0, registry = 0;
  GUIMESSAGE attach{GUIMSG_ATTACHHOST, &frame, instance->GetId(), &registry};
  instance->SendGuiMessage(&attach);

  for (const auto& k : kinds) {
    SCOPED_TRACE(k.file);
    ASSERT_EQ(generator.BeginGeneration(instance->GetId(), container), 1);
    const int element = LoadElement(k.file);
    ASSERT_NE(element, 0);
    int record = 0, preset = 77;
    const int h = generator.GetGenerationHandle();
    EXPECT_EQ(generator.SetElementData(h, element, &record), 1);
    EXPECT_EQ(generator.PresetElementInput(h, 1, element, 1, &preset), 1);
    // Cleared right before the commit, so that the log holds the introduction and nothing from the
    // set-up.
    tolq::testlib::DeliveryLog().clear();
    ASSERT_EQ(generator.CommitGeneration(container), 1);

    struct Heard {
      int input, message, intParam;
      bool operator==(const Heard&) const = default;
    };
    std::vector<Heard> heard;
    std::vector<tolq::testlib::Delivery> gui;
    for (const auto& entry : tolq::testlib::DeliveryLog()) {
      // The path leads from the container to the receiving element. This skips deliveries to the
      // editor, the generator and recorders elsewhere.
      if (entry.path.empty() || entry.path.back() != element || entry.path.front() != container)
        continue;
      // At the preset input the data is the bare Integer, not a message, so its first word is
      // compared instead of a message number.
      heard.push_back({entry.input, entry.input == k.presetInput ? entry.firstWord : entry.message.Message,
                       entry.message.intParam});
      // For the plain element, input 2 is the preset itself; only with views is it the GUI input.
      if (entry.input == 2 && entry.input != k.presetInput)
        gui.push_back(entry);
      if (entry.input == 1 && entry.message.Message == STDMSG_ELEMENTDATA) {
        EXPECT_EQ(entry.message.vpParam, &record);
      }
      if (entry.input == 1 && entry.message.Message == STDMSG_DISPLAYMODE) {
        EXPECT_EQ(entry.message.vpParam, windows[0].get());
      }
    }
    std::vector<Heard> expected;
    // One message per level from 0 up to and including the container's depth, so a depth of 1
    // gives two.
    for (int level = 0; level <= Inner().depth; ++level)
      expected.push_back({1, STDMSG_LEVELUP, 0});
    expected.push_back({1, STDMSG_ELEMENTDATA, 0});
    expected.push_back({k.presetInput, 77, 0});
    expected.push_back({1, STDMSG_INSTANCEID, 0});
    expected.push_back({1, STDMSG_DISPLAYMODE, DISPLAYMODE_RUN});
    if (k.elementClass == tolq::engine::ElementClass::kViews) {
      // First the windows of all three views, then all three transforms, not the two in turn for
      // each view.
      for (int v = 0; v < 3; ++v)
        expected.push_back({2, GUIMSG_HOSTWINDOW, v});
      for (int v = 0; v < 3; ++v)
        expected.push_back({2, GUIMSG_BASETRANSFORM, v});
      expected.push_back({2, GUIMSG_ATTACHHOST, instance->GetId()});
    }
    EXPECT_EQ(heard, expected);
    for (const auto& g : gui) {
      const BSTMESSAGE& m = g.message;
      if (m.Message == GUIMSG_HOSTWINDOW) {
        EXPECT_EQ(*static_cast<HWND*>(m.vpParam), windows[m.intParam].get());
      } else if (m.Message == GUIMSG_BASETRANSFORM) {
        EXPECT_EQ(std::memcmp(m.vpParam, &base, sizeof base), 0);
      } else {
        EXPECT_EQ(m.pSender, &frame);
        EXPECT_EQ(m.vpParam, &registry);
      }
    }
  }
}

// The format creation dialog, driven without its modal loop.
// ---------------------------------------------------------------------------------------
std::vector<std::pair<WPARAM, LPARAM>>& Notices() {
  static std::vector<std::pair<WPARAM, LPARAM>> notices;
  return notices;
}

LRESULT CALLBACK PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER)
    Notices().emplace_back(wParam, lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

class FormatDialog : public Generation {
 protected:
  void SetUp() override {
    Generation::SetUp();
    Notices().clear();
    page = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // The window gets PageProc in place of the STATIC procedure, which is not kept: the page only
    // has to receive messages, and DefWindowProcA handles the rest.
    SetWindowLongPtrA(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PageProc));
    creator = std::make_unique<gen::CFormatCreate>(GetModuleHandleA(nullptr), instance->GetId());
    // The page must be registered before the dialog can create anything, as it is the window the
    // new format's id is sent to.
    creator->RegisterWindow(page);
    dialog = creator->OpenModeless(nullptr);
    ASSERT_NE(dialog, nullptr);
  }
  void TearDown() override {
    // OK ends the dialog by itself, so it may already be gone. A dialog still open is closed
    // first, while the page and the instance it works with exist.
    if (IsWindow(dialog))
      DestroyWindow(dialog);
    DestroyWindow(page);
    Generation::TearDown();
  }
  void Choose(int format) {
    HWND combo = GetDlgItem(dialog, IDC_FC_TYPE);
    const int n = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
      if (SendMessageA(combo, CB_GETITEMDATA, i, 0) == format) {
        SendMessageA(combo, CB_SETCURSEL, i, 0);
        // CB_SETCURSEL does not notify the parent, so the notification a user's choice would cause
        // is sent by hand. Without it the dialog would not learn of the new selection.
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_FC_TYPE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
        return;
      }
    ADD_FAILURE() << "format " << format << " not offered";
  }
  void Click(int control) { SendMessageA(GetDlgItem(dialog, control), BM_CLICK, 0, 0); }
  void Type(int control, const char* text) { SetDlgItemTextA(dialog, control, text); }
  bool Enabled(int control) { return IsWindowEnabled(GetDlgItem(dialog, control)) != FALSE; }
  int UserFormats() {
    int count = 0;
    FormatListEntry8* entries = nullptr;
    instance->GetFormatList(&count, &entries);
    // A format with several names appears once per name, so a set of ids is needed to count each
    // format once.
    std::set<int> ids;
    for (int i = 0; i < count; ++i)
      if (entries[i].id >= FORMAT_USER_FIRST)
        ids.insert(entries[i].id);
    return static_cast<int>(ids.size());
  }

  HWND page = nullptr;
  HWND dialog = nullptr;
  std::unique_ptr<gen::CFormatCreate> creator;
  // Answers every message box with Yes unless a test scripts another answer, so no box waits for a
  // user.
  tolq::testing::MessageBoxCapture boxes{IDYES};
};

TEST_F(FormatDialog, StructureOfTwoMembersIsCreatedAndAnnounced) {
  HWND combo = GetDlgItem(dialog, IDC_FC_TYPE);
  const int offered = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
  ASSERT_GT(offered, 0);
  for (int i = 0; i < offered; ++i)
    EXPECT_NE(SendMessageA(combo, CB_GETITEMDATA, i, 0), FORMAT_IMPULS);

  Type(IDC_FC_NAME, "Messung");
  Choose(FORMAT_INTEGER);
  Click(IDC_FC_ADD);
  EXPECT_FALSE(Enabled(IDC_FC_OK));  // a name and one member are not enough
  Choose(FORMAT_STRING);
  Click(IDC_FC_ADD);
  EXPECT_TRUE(Enabled(IDC_FC_OK));
  Click(IDC_FC_OK);

  EXPECT_FALSE(IsWindow(dialog));  // created: the dialog ends
  ASSERT_EQ(Notices().size(), 1u);
  // The notice carries the id of the new format in lParam, with wParam 0.
  const int id = static_cast<int>(Notices()[0].second);
  EXPECT_EQ(Notices()[0].first, 0u);
  const FormatDescA* d = instance->GetFormatDescription(id);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->names, "Messung");
  EXPECT_EQ(d->flags, FORMATFLAG_STRUCT);
  ASSERT_EQ(d->memberCount, 2);
  EXPECT_EQ(d->members[0], FORMAT_INTEGER);
  EXPECT_EQ(d->members[1], FORMAT_STRING);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(FormatDialog, ArrayProposesItsNameFromTypeAndDimensions) {
  Click(IDC_FC_ARRAY);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_FC_MEMBERS)));
  Choose(FORMAT_FLOAT);
  Type(IDC_FC_DIMS, "2");
  char name[80] = {};
  GetDlgItemTextA(dialog, IDC_FC_NAME, name, sizeof name);
  EXPECT_STREQ(name, "Float-Array (2 Dim)");
  ASSERT_TRUE(Enabled(IDC_FC_OK));
  Click(IDC_FC_OK);
  ASSERT_EQ(Notices().size(), 1u);
  const FormatDescA* d = instance->GetFormatDescription(static_cast<int>(Notices()[0].second));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->flags, FORMATFLAG_ARRAY);
  EXPECT_EQ(d->dims, 2);
  // An array is described by the size of each dimension followed by the element format, so two
  // dimensions take three entries. The sizes are 3 each although the test entered none.
  ASSERT_EQ(d->memberCount, 3);
  EXPECT_EQ(d->members[0], 3);
  EXPECT_EQ(d->members[1], 3);
  EXPECT_EQ(d->members[2], FORMAT_FLOAT);
}

TEST_F(FormatDialog, ExistingNameAsksFirstAndNoCreatesNothing) {
  const int members[] = {FORMAT_BOOL, FORMAT_INTEGER};
  FormatDescB existing{};
  std::strcpy(existing.name, "Vorhanden");
  existing.flags = FORMATFLAG_STRUCT;
  existing.memberCount = 2;
  existing.members = members;
  ASSERT_NE(instance->CreateStructFormat(&existing), 0);
  const int before = UserFormats();

  Type(IDC_FC_NAME, "Vorhanden");
  Choose(FORMAT_STRING);
  Click(IDC_FC_ADD);
  // Two String members make a structure unlike the existing Bool and Integer one, so the name is
  // the only thing that clashes.
  Click(IDC_FC_ADD);
  boxes.Script({IDNO});
  Click(IDC_FC_OK);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Der Formatname <Vorhanden> exisitiert bereits . \nSoll das Format trotzdem erzeugt werden ?");
  EXPECT_EQ(boxes.Boxes()[0].caption, "Format erzeugen");
  EXPECT_EQ(boxes.Boxes()[0].flags, static_cast<UINT>(MB_ICONQUESTION | MB_YESNO));
  // After No the dialog stays open with its entries, so the user can choose another name.
  EXPECT_TRUE(IsWindow(dialog));
  EXPECT_TRUE(Notices().empty());
  EXPECT_EQ(UserFormats(), before);

  // The same structure under a new name: the service answers with the existing format.
  Type(IDC_FC_NAME, "Zweitname");
  // Empties the list directly, since the two String members of the first attempt would otherwise
  // become part of the new structure.
  SendDlgItemMessageA(dialog, IDC_FC_MEMBERS, LB_RESETCONTENT, 0, 0);
  Choose(FORMAT_BOOL);
  Click(IDC_FC_ADD);
  Choose(FORMAT_INTEGER);
  Click(IDC_FC_ADD);
  Click(IDC_FC_OK);
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[1].text, "Das Format <Zweitname> existiert bereits unter dem Namen\n<Vorhanden>.");
  // The page is still told an id, that of the existing format, and the number of formats does not
  // change.
  ASSERT_EQ(Notices().size(), 1u);
  EXPECT_EQ(UserFormats(), before);
}

}  // namespace
