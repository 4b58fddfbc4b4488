// The editing surface as the editors use it: node and connection records and the pin tables
// they share, copy and paste through the copy buffer, sub-instances and replacement, comments,
// pin notifications, and the editing records in saved files. Every operation is also fed
// wrong ids, indexes and pointers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "CopyBuffer.h"
#include "DiagramFile.h"
#include "EditingNodes.h"
#include "EngineFixture.h"
#include "EngineState.h"
#include "GenericPins.h"
#include "ModelCopy.h"
#include "RecordsDescription.h"
#include "SystemServiceImpl.h"

namespace tolq::engine::testing {
namespace {

// AddAdder stamps this id on the inner diagram of each component it makes; the sub-instance test
// compares against it to see that opening a component carries the type id along.
constexpr GUID kAdderType = {0x5A1B2C3D, 0x4E5F, 0x4061, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};

// Levels, elements, wires and the editing records of a whole instance, as text.
void DescribeLevel(std::ostream& out, const Diagram& level) {
  // A level sees its own pins mirrored: the boundary's table B holds the diagram's inputs and
  // table A its outputs. That is why B is printed as "in" and A as "out", the reverse of what an
  // element seen from outside would show.
  const TypeDescriptor& d = *level.boundaryRecords.descriptor();
  out << "level " << level.number << " type " << level.typeId.Data1 << " in " << d.tableB.count << " out "
      << d.tableA.count;
  // Name slots may be null, and streaming a null char pointer is undefined, so an unnamed pin
  // prints as "-". The same holds for the level's name below.
  for (int i = 0; i < d.tableB.count; ++i)
    out << " B" << i << '=' << (d.names->tableBNames[i] ? d.names->tableBNames[i] : "-");
  out << " name " << (d.names->name ? d.names->name : "-") << '\n';
  // Elements and wires are printed in the order they are stored, and an inner diagram follows its
  // element before this level's wires. Two instances with equal content in a different order
  // therefore give different texts.
  for (const auto& e : level.elements) {
    out << " element " << e->id << " kind " << e->kind;
    if (e->kind == KIND_ELEMENTARY) {
      // The cast below is unchecked, so this may only run on levels whose elementary elements are
      // all RecordingElement objects; an element served by another library would be read as the
      // wrong type. Each state byte is widened to int because a BYTE would be streamed as a
      // character.
      out << " state";
      for (BYTE b : static_cast<testlib::RecordingElement*>(e->library.get())->state)
        out << ' ' << int(b);
    }
    out << '\n';
    if (e->inner)
      DescribeLevel(out, *e->inner);
  }
  for (const Wire& w : level.wires)
    out << " wire " << w.srcId << ':' << w.srcPin << " -> " << w.dstId << ':' << w.dstPin << '\n';
  // The text so far covers the engine's model; this adds the editors' records. A comparison of two
  // texts thus notices a change in either half.
  DescribeRecords(out, level);
}

// Tests take this text before an operation and again after it. Equal texts are how they show that
// a refused call, or an edit of a copy, left the instance alone, without listing each field that
// might have changed.
std::string Describe(Instance& instance) {
  std::ostringstream out;
  DescribeLevel(out, instance.top());
  return out.str();
}

// The helpers build on one another in the order an editor works: AddAdder makes the engine's
// component, Place makes and lists a node for it, and Draw needs two placed nodes to join.
// Component ids start after the editor's, so tests call AddEditor first.
class EditingTest : public ServiceTest {
 protected:
  void TearDown() override {
    // The copy buffer is one object for the whole process and holds a reference to the instance it
    // was filled from. It is emptied before the base class tears down, otherwise the next test
    // would find this test's entries and the held instance would outlive the fixture.
    CopyBuffer::Get().SetComponents(nullptr, {});
    CopyBuffer::Get().SetConnections(nullptr, 0);
    CopyBuffer::Get().SetComments(nullptr, 0);
    ServiceTest::TearDown();
  }

  // A component in the cursor level: diagram input 0 "Wert" and output 0 "Summe", an editor
  // (1, which brings generic pins) and a pass-through (2) between them holding `state`.
  int AddAdder(const char* name, std::vector<BYTE> state) {
    // The component goes wherever the cursor stands, so after EnterElement it lands inside that
    // component and not at the top.
    Diagram& level = instance->cursor();
    int c = 0;
    EXPECT_EQ(instance->AddComponent(level, &c, nullptr), ENGINE_OK);
    Diagram& inner = *level.Find(c)->inner;
    inner.typeId = kAdderType;
    // False adds a diagram input, kept in table B, and true an output, kept in table A. Both are
    // added before the editor brings its generic pins, so each gets index 0 in its own table.
    // Tests count on that when they connect pin 0 to pin 0, and the two expectations further down
    // guard it.
    const int in = instance->AddBoundaryPin(inner, false, FORMAT_INTEGER);
    const int out = instance->AddBoundaryPin(inner, true, FORMAT_INTEGER);
    NameRecord* names = inner.boundaryRecords.names();
    service->SetTableBPinName(names, in, "Wert");
    service->SetTableAPinName(names, out, "Summe");
    service->SetSymbolName(names, name);
    int editor = 0, f = 0;
    EXPECT_EQ(instance->AddElement(inner, CLSID_DiagramEditor, 1, &editor, nullptr), ENGINE_OK);
    EXPECT_EQ(in, 0);
    EXPECT_EQ(out, 0);
    // Added straight after the editor, this element gets id 2 in the inner diagram. Tests reach it
    // with Object(2, ...) or Find(2), so another element put in before it would shift all those
    // places.
    EXPECT_EQ(instance->AddElement(inner, testlib::CLSID_RecordingLibrary, testlib::kPassThrough, &f, nullptr),
              ENGINE_OK);
    // Element id 0 in a wire means the level's own boundary. The two wires make the path: diagram
    // input, the pass-through's value input, its value output, diagram output.
    EXPECT_EQ(instance->AddWire(inner, 0, in, f, testlib::kValueInput, nullptr), ENGINE_OK);
    EXPECT_EQ(instance->AddWire(inner, f, testlib::kValueOutput, 0, out, nullptr), ENGINE_OK);
    // The state is written into the library object directly, past the engine. When the same bytes
    // turn up later in a pasted, opened or loaded copy, the engine must have carried them there.
    Object(f, &inner).state = std::move(state);
    return c;
  }

  // The node an editor makes for element `id` of the cursor level, placed and listed.
  ComponentNode* Place(int id, int x, int y) {
    Diagram& level = instance->cursor();
    ComponentNode* node = MakeNodeFor(*level.Find(id));
    node->x = x;
    node->y = y;
    // The box reaches 33 left, 28 up, 34 right and 29 down from the centre. At (100, 100) that is
    // left 67, top 72, right 134, bottom 129. The points tests draw fit it: they start at x 134,
    // this right edge, and end at 266, just before 267, the left edge of a node at x 300.
    node->rect = RECT{x - 33, y - 28, x + 34, y + 29};
    // Listing matters in two ways: PasteConnections uses only nodes that are in the level, and a
    // test that frees the node itself has to unlink it first, or the level would keep a pointer to
    // freed memory.
    level.LinkNode(node);
    return node;
  }

  // A drawn connection with its engine wire, as the editor makes one.
  ConnectionNode* Draw(ComponentNode* from, int pin, ComponentNode* to, int toPin, std::vector<POINT> points,
                       int junctions) {
    // The point array is sized here, so the count has to match the list before the points are
    // copied in; a later change of length goes through ResizeConnection.
    ConnectionNode* c = service->NewConnectionNode(static_cast<int>(points.size()));
    std::copy(points.begin(), points.end(), c->points);
    c->source = from;
    c->target = to;
    c->sourcePin = pin;
    c->targetPin = toPin;
    c->format = FORMAT_INTEGER;
    c->junctionBits = junctions;
    // A connection exists twice. Append hangs the drawn record at the end of the output list for
    // this pin, and Connect makes the engine's wire between the two element ids. Neither call does
    // the other's part, so leaving one out gives a line without a wire or a wire without a line.
    EXPECT_TRUE(ConnectionTails{}.Append(*from, pin, c));
    EXPECT_EQ(instance->Connect(from->elementId, pin, to->elementId, toPin), ENGINE_OK);
    return c;
  }
};

// ---------------------------------------------------------------------------------------
// Copy and paste
// ---------------------------------------------------------------------------------------
TEST_F(EditingTest, TwoWiredComponentsPastedTwiceAreNewAndIndependent) {
  AddEditor();
  const int a = AddAdder("Addierer A", {1, 2});
  const int b = AddAdder("Addierer B", {3});
  ComponentNode* na = Place(a, 100, 100);
  ComponentNode* nb = Place(b, 300, 100);
  const std::vector<POINT> points{{134, 100}, {200, 100}, {200, 120}, {266, 120}};
  Draw(na, 0, nb, 0, points, 5);

  // Copy as the editor does: a copy instance, its entries, the connections with index ends.
  const int ids[] = {a, b};
  EngineInstance* copy = nullptr;
  int copied[2] = {};
  // The copy is an instance of its own, and `copied` receives the components' ids in it.
  // SetCopyComponents has to be given those and not the ids of the originals, because it is called
  // on the copy.
  ASSERT_EQ(instance->CopyComponents(ids, 2, "", &copy, copied), ENGINE_OK);
  copy->SetCopyComponents(copied, 2);
  // Only the two ends differ from the drawn connection; the point array is still shared with it.
  // In the buffer source and target hold entry indexes cast to pointers, 0 for `a` and 1 for `b`,
  // and must not be followed. PasteConnections turns them back into nodes through the array it is
  // given.
  ConnectionNode indexed = *na->outputLists[0];
  indexed.source = reinterpret_cast<ComponentNode*>(0);
  indexed.target = reinterpret_cast<ComponentNode*>(1);
  ConnectionNode* list[] = {&indexed};
  copy->SetCopyConnections(list, 1);
  const int copyId = copy->GetId();
  copy->Release();  // the buffer keeps its own reference

  ASSERT_EQ(service->GetCopyCount(), 2);
  int kinds[2] = {}, indexes[2] = {};
  // The return value is the id of the buffer's instance. It still answers after the test gave up
  // its reference, which shows that the buffer's own keeps the copy alive.
  EXPECT_EQ(service->GetCopyEntries(kinds, indexes), copyId);
  EXPECT_EQ(kinds[0], KIND_DIAGRAM);
  EXPECT_EQ(kinds[1], KIND_DIAGRAM);

  // Only the two inner diagrams are recorded, not the whole instance, since pasting adds elements
  // to the top level and would change that text rightly.
  std::ostringstream originals;
  DescribeLevel(originals, *instance->top().Find(a)->inner);
  DescribeLevel(originals, *instance->top().Find(b)->inner);
  const std::string original = originals.str();
  // Both sets start with the originals' values. insert reports false for a value already present,
  // so the four pasted components must differ from the originals and from one another across both
  // rounds.
  std::set<int> ids_seen{a, b};
  std::set<int> identities_seen{instance->top().Find(a)->identity, instance->top().Find(b)->identity};
  int pasted[2][2] = {};
  int pastedIdentity[2][2] = {};
  for (int round = 0; round < 2; ++round) {
    // Each number names a buffer entry, and the new id and identity come back at the same
    // position. Ids are looked up with Find in a level, identities with GetComponent.
    const int accepted[] = {0, 1};
    instance->InsertCopies(pasted[round], pastedIdentity[round], accepted, 2);
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(ids_seen.insert(pasted[round][i]).second) << "round " << round;
      EXPECT_TRUE(identities_seen.insert(pastedIdentity[round][i]).second) << "round " << round;
      ASSERT_NE(instance->GetComponent(pastedIdentity[round][i]), nullptr);
    }
    // The nodes must be placed before the connections are pasted, and in entry order: created[0]
    // stands in for every end that says 0 and created[1] for every end that says 1.
    ComponentNode* created[2] = {Place(pasted[round][0], 100, 300), Place(pasted[round][1], 300, 300)};
    // The first round moves the points by (15, 20) and the second by (30, 40), so the point (134,
    // 100) becomes (149, 120) and then (164, 140). Different offsets show that each paste starts
    // from the buffer's points and not from those of the paste before.
    const POINT offset{15 * (round + 1), 20 * (round + 1)};
    instance->PasteConnections(created, &offset);

    int info = 0;
    // No Connect was called for the pasted pair, so a successful answer means that
    // PasteConnections made the engine wire along with the drawn record.
    EXPECT_EQ(instance->GetConnectionInfo(pasted[round][0], 0, pasted[round][1], 0, &info), ENGINE_OK);
    ConnectionNode* c = created[0]->outputLists[0];
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->target, created[1]);
    EXPECT_EQ(c->source, created[0]);
    EXPECT_EQ(c->junctionBits, 5);
    ASSERT_EQ(c->pointCount, 4);
    for (int p = 0; p < 4; ++p) {
      EXPECT_EQ(c->points[p].x, points[p].x + offset.x);
      EXPECT_EQ(c->points[p].y, points[p].y + offset.y);
    }
    // The inner element came back with its state.
    const Diagram& inner = *instance->top().Find(pasted[round][0])->inner;
    EXPECT_EQ(Object(2, &inner).state, (std::vector<BYTE>{1, 2}));
  }

  // Changing the first paste touches neither the originals nor the second paste.
  Diagram& first = *instance->top().Find(pasted[0][0])->inner;
  Diagram& second = *instance->top().Find(pasted[1][0])->inner;
  // Equal contents would not show sharing, so the array addresses are compared. Were they the
  // same, the renaming below would reach the original too.
  EXPECT_NE(first.boundaryRecords.descriptor()->tableB.pins,
            instance->top().Find(a)->inner->boundaryRecords.descriptor()->tableB.pins);
  service->SetTableBPinName(first.boundaryRecords.names(), 0, "Neu");
  // The state is changed first and the element removed afterwards, so both a shared state and a
  // shared library object would show in the second paste.
  Object(2, &first).state = {99};
  ASSERT_EQ(instance->RemoveElementOf(first, 2), ENGINE_OK);
  EXPECT_STREQ(second.boundaryRecords.names()->tableBNames[0], "Wert");
  EXPECT_EQ(Object(2, &second).state, (std::vector<BYTE>{1, 2}));
  std::ostringstream now;
  DescribeLevel(now, *instance->top().Find(a)->inner);
  DescribeLevel(now, *instance->top().Find(b)->inner);
  EXPECT_EQ(now.str(), original);
  // The original connection still ends at its own node and has no successor: the pasted
  // connections were hung on the new nodes, not appended to the list they were copied from.
  EXPECT_EQ(na->outputLists[0]->target, nb);
  EXPECT_EQ(na->outputLists[0]->next, nullptr);
}

TEST_F(EditingTest, CopyBufferForgetsAnInstanceTheHostsReleased) {
  AddEditor();
  const int a = AddAdder("A", {});
  EngineInstance* copy = nullptr;
  int copied = 0;
  ASSERT_EQ(instance->CopyComponents(&a, 1, "", &copy, &copied), ENGINE_OK);
  copy->SetCopyComponents(&copied, 1);
  copy->Release();
  int kind = 0, index = 0;
  const int id = service->GetSingleCopy(&kind, &index);
  ASSERT_GT(id, 0);
  // At program end a host fetches the buffer's instance and releases it twice.
  EngineInstance* held = nullptr;
  // Fetching by id takes a reference, so there are now two: this one and the buffer's. The first
  // Release gives back the fetched one and the second takes the buffer's, which ends the instance.
  // The buffer has to notice that and report itself empty instead of handing out a dead pointer.
  service->GetObjectById(id, &held);
  ASSERT_NE(held, nullptr);
  held->Release();
  held->Release();
  EXPECT_EQ(service->GetCopyCount(), 0);
  EXPECT_EQ(service->GetSingleCopy(&kind, &index), -1);
  int entryKinds[1] = {};
  EXPECT_EQ(service->GetCopyEntries(entryKinds, nullptr), -1);
  // A comment-only copy on a document leaves no reference to the document in the buffer.
  instance->SetCopyComponents(nullptr, 0);
  EXPECT_EQ(CopyBuffer::Get().instance(), nullptr);
}

TEST_F(EditingTest, DroppedSingleCopyIsInsertedWithItsDescription) {
  AddEditor();
  const int a = AddAdder("A", {7});
  EngineInstance* copy = nullptr;
  int copied = 0;
  ASSERT_EQ(instance->CopyComponents(&a, 1, "", &copy, &copied), ENGINE_OK);
  copy->SetCopyComponents(&copied, 1);
  copy->Release();
  // The engine fills in this description: word 0 is the new element's id, word 1 its identity and
  // word 2 its kind. Word 1 is also passed separately as the identity's destination and starts at
  // -1, so a call that leaves it alone fails the lookup below.
  int d[16] = {};
  d[1] = -1;
  ASSERT_EQ(instance->InsertComponent(d, &d[1]), ENGINE_OK);
  EXPECT_GT(d[0], a);
  EXPECT_EQ(d[2], KIND_DIAGRAM);
  ASSERT_NE(instance->GetComponentAt(d[1], KIND_DIAGRAM), nullptr);
  EXPECT_STREQ(instance->GetComponentAt(d[1], KIND_DIAGRAM)->descriptor->names->name, "A");
}

// ---------------------------------------------------------------------------------------
// Sub-instances and replacement
// ---------------------------------------------------------------------------------------
TEST_F(EditingTest, SubInstanceEditsReachTheParentOnlyThroughReplacement) {
  AddEditor();
  const int a = AddAdder("Alt", {4});
  const int b = AddAdder("B", {});
  // The last argument is the connection's order value. The 3 is used again when the connection is
  // remade after the replacement and is read back there.
  ASSERT_EQ(instance->ConnectWithInfo(a, 0, b, 0, 3), ENGINE_OK);
  const std::string before = Describe(*instance);

  EngineInstance* sub = nullptr;
  ASSERT_EQ(instance->OpenSubInstance(a, "alt.wvr", &sub), ENGINE_OK);
  auto& copy = *static_cast<Instance*>(sub);
  EXPECT_NE(copy.GetId(), instance->GetId());
  EXPECT_EQ(copy.IsModified(), 0);
  EXPECT_TRUE(IsEqualGUID(copy.top().typeId, kAdderType));
  EXPECT_STREQ(copy.top().boundaryRecords.names()->name, "Alt");
  EXPECT_STREQ(copy.top().boundaryRecords.names()->tableBNames[0], "Wert");
  EXPECT_EQ(Object(2, &copy.top()).state, (std::vector<BYTE>{4}));
  EXPECT_EQ(copy.top().wires.size(), instance->top().Find(a)->inner->wires.size());

  // Edit the copy: one more output, a new name, a changed state.
  const int outputs = copy.top().boundaryRecords.descriptor()->tableA.count;
  copy.AddBoundaryPin(copy.top(), true, FORMAT_INTEGER);
  service->SetSymbolName(copy.top().boundaryRecords.names(), "Neu");
  Object(2, &copy.top()).state = {8};
  EXPECT_EQ(Describe(*instance), before);

  // Unchanged content keeps the occurrence; changed content replaces it.
  sub->PrepareSource();
  int d[16] = {};
  int count = -1;
  int path[] = {b};
  EngineInstance* same = nullptr;
  ASSERT_EQ(instance->OpenSubInstance(b, "", &same), ENGINE_OK);
  // The replacement calls name no source: they work with the instance that last called
  // PrepareSource. Here that is `same`, opened from `b` and not edited, so the answer is
  // ENGINE_S_UNCHANGED and `b` keeps its id and its wires.
  same->PrepareSource();
  EXPECT_EQ(instance->PrepareNestedReplacement(d, path, 1, &count, nullptr, nullptr), ENGINE_S_UNCHANGED);
  same->Release();
  EXPECT_EQ(Describe(*instance), before);

  // `same` had displaced `sub` as the source, so `sub` prepares once more directly before it is
  // used.
  sub->PrepareSource();
  // Word 0 goes in as the id to replace and comes back as the id of the new element, so `a` and
  // d[0] differ after the call. Code that keeps the old id would find nothing.
  d[0] = a;
  ASSERT_EQ(instance->PrepareReplacement(d, &count), ENGINE_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(d[2], KIND_DIAGRAM);
  EXPECT_EQ(instance->top().Find(a), nullptr);
  const Element* replaced = instance->top().Find(d[0]);
  ASSERT_NE(replaced, nullptr);
  EXPECT_EQ(replaced->identity, d[1]);
  EXPECT_EQ(replaced->inner->boundaryRecords.descriptor()->tableA.count, outputs + 1);
  EXPECT_STREQ(replaced->inner->boundaryRecords.names()->name, "Neu");
  EXPECT_EQ(Object(2, replaced->inner.get()).state, (std::vector<BYTE>{8}));
  int info = 0;
  EXPECT_NE(instance->GetConnectionInfo(a, 0, b, 0, &info), ENGINE_OK);  // the old wires went
  // The editor makes again the connections whose pins survive, with their order values.
  ASSERT_EQ(instance->ConnectWithInfo(d[0], 0, b, 0, 3), ENGINE_OK);
  ASSERT_EQ(instance->GetConnectionInfo(d[0], 0, b, 0, &info), ENGINE_OK);
  EXPECT_EQ(info, 3);
  // The replacement alone is not what is checked for the modified flag; the flag is read once the
  // modification has been closed.
  instance->EndModification();
  EXPECT_EQ(instance->IsModified(), 1);
  sub->Release();
}

// Whether an occurrence keeps its node depends on what its elements are, not on where they
// are shown: in the component framework's state layout (head -1, the component's records,
// then the sections the framework appends) only the records before the first section count.
TEST_F(EditingTest, AnOccurrenceKeepsItsNodeWhenOnlyWhereItIsShownDiffers) {
  // A state in the framework's layout: the component's records, then a section {-1, -1}
  // holding the nesting level.
  auto framework = [](std::vector<BYTE> own, BYTE level) {
    // All lengths are four bytes, low byte first. framework({1, 2}, 1) gives FF FF FF FF, 02 00 00
    // 00, 01 02, then eight FF, 04 00 00 00 and 01 00 00 00: 26 bytes. The same call with level 0
    // differs only at offset 22, which is behind the component's own records.
    std::vector<BYTE> state{0xFF, 0xFF, 0xFF, 0xFF};
    // The length is written into the lowest byte alone, so `own` has to stay below 256 bytes.
    const BYTE length = static_cast<BYTE>(own.size());
    state.insert(state.end(), {length, 0, 0, 0});
    state.insert(state.end(), own.begin(), own.end());
    state.insert(state.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 4, 0, 0, 0, level, 0, 0, 0});
    return state;
  };
  struct Case {
    const char* what;
    std::vector<BYTE> occurrence, source;
    bool kept;
  };
  // The last two cases must not be taken for the framework's layout. One starts with 4 instead of
  // -1; the other announces 40 bytes of records while a single byte follows. For both the
  // differing last byte has to count, so the occurrence is replaced.
  const Case cases[] = {
      {"the same records at another level", framework({1, 2}, 1), framework({1, 2}, 0), true},
      {"the same records at the same level", framework({1, 2}, 1), framework({1, 2}, 1), true},
      {"other records", framework({1, 2}, 1), framework({1, 3}, 1), false},
      {"a state of another layout", {4, 0, 0, 0, 1}, {4, 0, 0, 0, 2}, false},
      {"a damaged record length", {0xFF, 0xFF, 0xFF, 0xFF, 40, 0, 0, 0, 1}, {0xFF, 0xFF, 0xFF, 0xFF, 40, 0, 0, 0, 2},
       false},
  };
  AddEditor();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int occurrence = AddAdder("Alt", c.occurrence);
    EngineInstance* opened = nullptr;
    ASSERT_EQ(instance->OpenSubInstance(occurrence, "", &opened), ENGINE_OK);
    auto& source = *static_cast<Instance*>(opened);
    // The opened copy starts out equal to the occurrence. Overwriting this one state before
    // PrepareSource makes it the only difference the comparison can find.
    Object(2, &source.top()).state = c.source;
    source.PrepareSource();
    int d[16] = {occurrence};
    int count = 0;
    int path[] = {occurrence};
    EXPECT_EQ(instance->PrepareNestedReplacement(d, path, 1, &count, nullptr, nullptr),
              c.kept ? ENGINE_S_UNCHANGED : ENGINE_OK);
    // A replacement gives the element a new id, so whether the old id is still found tells which
    // way the call went, independently of its return value.
    EXPECT_EQ(instance->top().Find(occurrence) != nullptr, c.kept);
    opened->Release();
  }
}

TEST_F(EditingTest, ComponentFileIsACopyThatTakesTheGeneratedClass) {
  constexpr GUID kGenerated = {0x11223344, 0x5566, 0x4788, {0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01}};
  AddEditor();
  const int a = AddAdder("Symbol", {});
  const int view = AddElement(testlib::kPassThrough);
  EngineInstance* file = nullptr;
  ASSERT_EQ(instance->CreateComponentFile("neu.wvr", &file), ENGINE_OK);
  auto& copy = *static_cast<Instance*>(file);
  ASSERT_NE(copy.top().Find(a), nullptr);
  ASSERT_NE(copy.top().Find(view), nullptr);

  // The component's second node is its element: that one takes the class; the original keeps its.
  ComponentNode* component = MakeNodeFor(*copy.top().Find(a));
  Diagram& inner = *copy.top().Find(a)->inner;  // nodes: the editor, then the pass-through
  // The call names the component, but the class and the number 7 land on the element inside it.
  // The number is then read through that element's identity, not through the component's.
  copy.SetComponentClass(component, 7, &kGenerated);
  const Element& element = *inner.Find(2);
  EXPECT_TRUE(IsEqualGUID(element.libraryClsid, kGenerated));
  EXPECT_EQ(copy.GetComponentNumber(element.identity), 7);
  EXPECT_TRUE(IsEqualGUID(instance->top().Find(a)->inner->Find(2)->libraryClsid, testlib::CLSID_RecordingLibrary));
  // Both calls carry the number 8 so that an accepted one would show: the first passes a node that
  // belongs to no level, the second a good node without a class. The number has to stay 7.
  ComponentNode stranger{};
  copy.SetComponentClass(&stranger, 8, &kGenerated);
  copy.SetComponentClass(component, 8, nullptr);
  EXPECT_EQ(copy.GetComponentNumber(element.identity), 7);
  NodeRegistry::Get().FreeNode(component);
  file->Release();
}

// A component file that stands for one element, as the designer leaves it before saving:
// the editor and a component whose own diagram holds an editor and a recorder, the
// component's pins those the recorder is to have (its framework pins, then "Wert" in and
// "Summe" out), its own pins wired to the level's.
class SingleElementFileTest : public EditingTest {
 protected:
  static constexpr int kOwnInput = 3, kOwnOutput = 2;  // the component's own pins
  static constexpr int kEditorGuiOut = 1, kEditorGuiIn = 3;
  // Pin numbers of the component in the order Build adds them. The first three are inputs and the
  // last two outputs, so the ranges overlap. The reset and standard numbers also serve for the top
  // level's own pins in the wires expected below.
  static constexpr int kReset = 0, kStandard = 1, kGui = 2, kStandardOut = 0, kGuiOut = 1;

  // `flagged` sets the flag that lets the level stand for one element, and `moreInside` is the
  // number of recorders beyond the first. The test of the conversion uses (true, 0); each of the
  // two cases that must be left alone breaks one of these conditions.
  void Build(bool flagged, int moreInside) {
    AddEditor();
    Diagram& top = instance->top();
    ASSERT_EQ(instance->AddComponent(top, &component, nullptr), ENGINE_OK);
    Diagram& inner = *top.Find(component)->inner;
    ElementOptions unplaced;
    unplaced.place = false;
    const PinLayout views = FrameworkPins(ElementClass::kViews);
    ElementOptions recorder = unplaced;
    recorder.pins = &views;
    ASSERT_EQ(instance->AddElement(inner, CLSID_DiagramEditor, 1, nullptr, nullptr, unplaced), ENGINE_OK);
    for (int k = 0; k <= moreInside; ++k)
      ASSERT_EQ(instance->AddElement(inner, testlib::CLSID_RecordingLibrary, testlib::kRecorder, nullptr, nullptr,
                                     recorder),
                ENGINE_OK);
    // The order of these lists fixes the pin numbers: Integer is fourth among the inputs, hence
    // kOwnInput 3, and third among the outputs, hence kOwnOutput 2. A format added in front moves
    // them.
    for (int format : {FORMAT_RESET, FORMAT_BSTMESSAGE, FORMAT_GUIMESSAGE, FORMAT_INTEGER})
      instance->AddBoundaryPin(inner, false, format);
    for (int format : {FORMAT_BSTMESSAGE, FORMAT_GUIMESSAGE, FORMAT_INTEGER})
      instance->AddBoundaryPin(inner, true, format);
    NameRecord* names = inner.boundaryRecords.names();
    service->SetTableBPinName(names, kOwnInput, "Wert");
    service->SetTableAPinName(names, kOwnOutput, "Summe");
    // The returned indexes are kept because the top level already has the editor's generic pins,
    // so these two do not start at 0 as the ones in AddAdder do.
    rootInput = instance->AddBoundaryPin(top, false, FORMAT_INTEGER);
    rootOutput = instance->AddBoundaryPin(top, true, FORMAT_INTEGER);
    ASSERT_EQ(instance->AddWire(top, 0, rootInput, component, kOwnInput, nullptr), ENGINE_OK);
    ASSERT_EQ(instance->AddWire(top, component, kOwnOutput, 0, rootOutput, nullptr), ENGINE_OK);
    Place(component, 100, 100);
    // The flag is set directly on the top level's descriptor, not on the component's, because it
    // describes what the file as a whole stands for.
    if (flagged)
      top.boundaryRecords.descriptor()->flags |= TYPEFLAG_SINGLEELEMENT;
  }
  // The file the copy made by CreateComponentFile saves, loaded again.
  Instance* SaveAndLoad() {
    EngineInstance* file = nullptr;
    EXPECT_EQ(instance->CreateComponentFile(path.c_str(), &file), ENGINE_OK);
    if (!file)
      return nullptr;
    EXPECT_EQ(file->Save(path.c_str()), ENGINE_OK);
    // The saved instance is released before the file is read, so what the test looks at afterwards
    // comes from the disk. The caller owns the result and puts it into an InstanceHold; it may be
    // null when a step failed, so it is asserted first.
    file->Release();
    Instance* loaded = nullptr;
    EXPECT_EQ(LoadDiagramFile(path.c_str(), KeyCheck::kIgnoreKey, &loaded), ENGINE_OK);
    return loaded;
  }
  void TearDown() override {
    std::remove(path.c_str());
    EditingTest::TearDown();
  }

  const std::string path = TempPath("tolq_single_element.wvr");
  int component = 0, rootInput = 0, rootOutput = 0;
};

TEST_F(SingleElementFileTest, TheElementTakesTheComponentsPlaceWithItsPinsAndWires) {
  Build(true, 0);
  InstanceHold loaded(SaveAndLoad());
  ASSERT_TRUE(loaded);
  const Diagram& top = loaded->top();
  const Element* element = top.Find(component);
  ASSERT_NE(element, nullptr) << "the element keeps the component's id";
  ASSERT_EQ(element->kind, KIND_ELEMENTARY);
  EXPECT_TRUE(IsEqualGUID(element->libraryClsid, testlib::CLSID_RecordingLibrary));
  EXPECT_EQ(element->typeNumber, testlib::kRecorder);
  ASSERT_EQ(top.elements.size(), 2u);
  // The node list must hold the editor and the element and nothing else. A node left over from the
  // component would show as a third entry, even if the element list were right.
  ASSERT_TRUE(top.component.firstNode && top.component.firstNode->next);
  EXPECT_EQ(top.component.firstNode->next->elementId, component) << "the element is the second node";
  EXPECT_EQ(top.component.firstNode->next->next, nullptr);

  // The element is seen from outside, so the tables swap: "Wert" was set as a table B name on the
  // component's boundary and is read here from table A. The counts of 4 and 3 mean that each pin
  // was carried over once and none was appended twice.
  const TypeDescriptor& pins = *element->records->descriptor();
  ASSERT_EQ(pins.tableA.count, kOwnInput + 1);
  ASSERT_EQ(pins.tableB.count, kOwnOutput + 1);
  EXPECT_EQ(pins.tableA.pins[kOwnInput].format, FORMAT_INTEGER);
  EXPECT_EQ(pins.tableB.pins[kOwnOutput].format, FORMAT_INTEGER);
  EXPECT_STREQ(pins.names->tableANames[kOwnInput], "Wert");
  EXPECT_STREQ(pins.names->tableBNames[kOwnOutput], "Summe");

  // Build itself adds only the first two of these wires. The others join the level's generic pins
  // and the editor to the element, which in the component's place needs them to be reset, run and
  // shown.
  struct Expected {
    const char* what;
    int src, srcPin, dst, dstPin;
  } wires[] = {
      {"Wert", 0, rootInput, component, kOwnInput},
      {"Summe", component, kOwnOutput, 0, rootOutput},
      {"reset", 0, kReset, component, kReset},
      {"standard in", 0, kStandard, component, kStandard},
      {"standard out", component, kStandardOut, 0, kStandardOut},
      {"GUI from the editor", ENGINE_INSTANCE_PATH_EDITOR, kEditorGuiOut, component, kGui},
      {"GUI to the editor", component, kGuiOut, ENGINE_INSTANCE_PATH_EDITOR, kEditorGuiIn},
  };
  for (const Expected& w : wires)
    EXPECT_NE(top.wires.Find(w.src, w.srcPin, w.dst, w.dstPin), WireList::kNone) << "no wire: " << w.what;
  EXPECT_EQ(instance->top().Find(component)->kind, KIND_DIAGRAM) << "the diagram the file was made from keeps it";
}

TEST_F(SingleElementFileTest, ALevelThatDoesNotStandForOneElementIsSavedAsItIs) {
  struct Case {
    const char* what;
    bool flagged;
    int moreInside;
  } cases[] = {{"no single-element flag", false, 0}, {"two elements inside", true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Build adds an editor and a component every time, so each case starts with an empty diagram.
    // In a reused one the second case would have two of each, and its result would no longer
    // depend on the case alone.
    instance->Release();
    instance = Instance::Create("test.wvr");
    Build(c.flagged, c.moreInside);
    InstanceHold loaded(SaveAndLoad());
    ASSERT_TRUE(loaded);
    const Element* kept = loaded->top().Find(component);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->kind, KIND_DIAGRAM);
  }
}

TEST_F(EditingTest, LinkedSubInstanceIsHeldUntilClosed) {
  EngineInstance* sub = nullptr;
  // Element id 0 means the diagram itself, so the sub-instance is a copy of the whole top level.
  ASSERT_EQ(instance->OpenSubInstance(0, "", &sub), ENGINE_OK);
  const int id = sub->GetId();
  instance->LinkSubInstance(sub);
  instance->LinkSubInstance(sub);  // linking again takes no second reference
  // Opening gave one reference and the link added one. A Release that leaves 1 shows that the
  // second link added none; otherwise 2 would remain and SubInstanceClosed could not end the
  // instance.
  EXPECT_EQ(sub->Release(), 1u);
  EXPECT_EQ(Process().instances.count(id), 1u);
  instance->SubInstanceClosed();
  EXPECT_EQ(Process().instances.count(id), 0u);
  instance->SubInstanceClosed();  // nothing linked any more
  // The buffer has the size and alignment of an Instance, so even a careless read of it stays in
  // bounds. It has to be turned away because its address is not that of a known instance.
  alignas(Instance) unsigned char stranger[sizeof(Instance)] = {};
  instance->LinkSubInstance(reinterpret_cast<EngineInstance*>(stranger));  // not an instance: refused
  instance->SubInstanceClosed();
}

TEST_F(EditingTest, ElementFileBecomesAComponentWritingOnlyItsIdAndIdentity) {
  AddEditor();
  AddAdder("Datei", {5, 6});
  EngineInstance* file = nullptr;
  ASSERT_EQ(instance->OpenSubInstance(0, "", &file), ENGINE_OK);
  const std::string path = TempPath("tolq_element.wvr");
  ASSERT_EQ(file->Save(path.c_str()), ENGINE_OK);
  file->Release();

  int d[16];
  // The array is filled with a value the engine would not return, so any word written by mistake
  // is seen. Unlike InsertComponent, this call may write word 0 only; the identity goes out
  // through its own pointer.
  std::fill(std::begin(d), std::end(d), -7);
  int identity = 0;
  ASSERT_EQ(instance->LoadElementFile(path.c_str(), d, &identity), ENGINE_OK);
  for (int i = 1; i < 16; ++i)
    EXPECT_EQ(d[i], -7) << "word " << i;
  const Element* placed = instance->top().Find(d[0]);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->identity, identity);
  EXPECT_EQ(placed->inner->Find(2)->kind, KIND_DIAGRAM);  // the file's adder, one level down
  EXPECT_EQ(instance->LoadElementFile(TempPath("tolq_missing.wvr").c_str(), d, &identity), ENGINE_E_FILE);
  std::remove(path.c_str());
}

// ---------------------------------------------------------------------------------------
// Records in place: shared tables, names, nodes, connections, comments
// ---------------------------------------------------------------------------------------
TEST_F(EditingTest, GrownTablesReachEverySharerAndNodesFreeOnce) {
  AddEditor();
  const int a = AddAdder("A", {});
  Diagram& inner = *instance->top().Find(a)->inner;
  ComponentNode* node = Place(a, 50, 50);  // mirrored: its table B is the boundary's table A
  ComponentNode& boundary = inner.boundary;
  // Sharing is by address: both descriptors point to the same pin and name arrays, but each keeps
  // its own count and capacity. Any growth or added pin therefore has to be carried over to the
  // other descriptor, which is what the following steps check.
  EXPECT_EQ(node->descriptor->tableB.pins, boundary.descriptor->tableA.pins);
  // The node has one list head for each slot of the table, not for each pin in use, so a new pin
  // needs no new heads until the table itself grows.
  EXPECT_EQ(node->outputListCount, boundary.descriptor->tableA.capacity);

  service->GrowTableA(&boundary, 40);
  EXPECT_EQ(boundary.descriptor->tableA.capacity, 40);
  EXPECT_EQ(node->descriptor->tableB.pins, boundary.descriptor->tableA.pins);
  EXPECT_EQ(node->descriptor->tableB.capacity, 40);
  EXPECT_EQ(node->descriptor->names->tableBNames, boundary.descriptor->names->tableANames);
  EXPECT_EQ(node->outputListCount, 40);  // a head per pin the node can now show
  EXPECT_STREQ(boundary.descriptor->names->tableANames[0], "Summe");

  // The editor appends a diagram output and reports it: the sharer's count follows.
  PinTable& outputs = boundary.descriptor->tableA;
  const int before = outputs.count;
  outputs.pins[outputs.count] = PinRecord{outputs.count, 1, 1, PINSIDE_RIGHT, 1.0, 0.75, FORMAT_STRING, 0};
  ++outputs.count;
  // InputPinAdded names no element and works on the level the cursor is in, so the component is
  // entered first. The pin is in the table already; the call must only bring the node's count up
  // to it.
  instance->EnterElement(a);
  instance->InputPinAdded(FORMAT_STRING);
  instance->LeaveElement();
  EXPECT_EQ(outputs.count, before + 1);  // not appended a second time
  EXPECT_EQ(node->descriptor->tableB.count, before + 1);

  // The designer appends an input through its own node and reports it: the engine's
  // boundary (the component's inner side) counts it too.
  PinTable& inputs = node->descriptor->tableA;
  const int inputsBefore = inputs.count;
  ASSERT_LT(inputsBefore, inputs.capacity);
  // The record takes its index from inputsBefore because the same expression raises the count.
  inputs.pins[inputs.count++] = PinRecord{inputsBefore, 1, 1, PINSIDE_LEFT, 0.0, 0.5, FORMAT_FLOAT, 0};
  // Up to here only the node's count has risen. The new record is already visible to the boundary
  // through the shared array, but it does not count there until this report.
  instance->TableAPinAdded(a, FORMAT_FLOAT);
  EXPECT_EQ(boundary.descriptor->tableB.count, inputsBefore + 1);

  // Names through the node's own name record land in the shared arrays; a pin beyond the
  // capacity grows the table.
  service->SetTableBPinName(node->descriptor->names, before, "Text");
  EXPECT_STREQ(boundary.descriptor->names->tableANames[before], "Text");
  // Pin 60 needs 61 slots and the table has 40, so it grows to exactly 61. The growth starts at
  // the node's record this time and has to reach the boundary, the opposite direction from
  // GrowTableA above.
  service->SetTableBPinName(node->descriptor->names, 60, "Weit");
  EXPECT_EQ(boundary.descriptor->tableA.capacity, 61);
  EXPECT_STREQ(boundary.descriptor->names->tableANames[60], "Weit");

  // The component's name given anew through either record: both show the new text, neither
  // keeps the one given up.
  EXPECT_EQ(node->descriptor->names->name, boundary.descriptor->names->name);
  service->SetSymbolName(boundary.descriptor->names, "Addierer mit einem langen Namen");
  EXPECT_EQ(node->descriptor->names->name, boundary.descriptor->names->name);
  EXPECT_STREQ(node->descriptor->names->name, "Addierer mit einem langen Namen");
  service->SetSymbolName(node->descriptor->names, "B");
  EXPECT_EQ(boundary.descriptor->names->name, node->descriptor->names->name);
  EXPECT_STREQ(boundary.descriptor->names->name, "B");

  struct Case {
    const char* what;
    NameRecord* record;
    int pin;
  };
  NameRecord stranger{};
  // The first entry is a small number in place of an address, so a record must be looked up before
  // it is read. The last is one past the range: pin numbers end at kMaxPinCapacity - 1. Each entry
  // goes through both setters, and the capacity of 61 afterwards shows that none of them grew the
  // table.
  const Case refused[] = {
      {"an id passed as a record", reinterpret_cast<NameRecord*>(5), 0},
      {"a record the engine does not know", &stranger, 0},
      {"a negative pin", node->descriptor->names, -1},
      {"a pin beyond any table", node->descriptor->names, kMaxPinCapacity},
  };
  for (const Case& c : refused) {
    service->SetTableAPinName(c.record, c.pin, "x");
    service->SetTableBPinName(c.record, c.pin, "x");
    EXPECT_EQ(stranger.tableANames, nullptr) << c.what;
  }
  EXPECT_EQ(boundary.descriptor->tableA.capacity, 61);

  // Nodes: an engine record and a foreign node are not freed; a node is freed once.
  EXPECT_FALSE(NodeRegistry::Get().FreeNode(&boundary));
  ComponentNode foreign{};
  EXPECT_FALSE(NodeRegistry::Get().FreeNode(&foreign));
  service->FreeNode(&boundary, 0);
  EXPECT_NE(boundary.descriptor, nullptr);
  // The node leaves the level's list before it is freed. After that its memory is gone, so the
  // next two calls must decide from the address alone whether it is a known node.
  instance->top().UnlinkNode(node);
  service->FreeNode(node, 0);
  EXPECT_FALSE(NodeRegistry::Get().OwnsNode(node));
  service->FreeNode(node, 0);  // refused, no second free

  // Connection nodes: bounded counts, freed once.
  EXPECT_EQ(service->NewConnectionNode(-1), nullptr);
  EXPECT_EQ(service->NewConnectionNode(kMaxConnectionPoints + 1), nullptr);
  ConnectionNode* c = service->NewConnectionNode(2);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->pointCount, 2);
  EXPECT_EQ(c->source, nullptr);
  // A valid length changes the count and a negative one leaves it at 9. The stray record below was
  // not made by the engine, so it gets no point array.
  service->ResizeConnection(c, 9);
  EXPECT_EQ(c->pointCount, 9);
  service->ResizeConnection(c, -3);
  EXPECT_EQ(c->pointCount, 9);
  ConnectionNode stray{};
  service->ResizeConnection(&stray, 4);
  EXPECT_EQ(stray.points, nullptr);
  EXPECT_TRUE(NodeRegistry::Get().FreeConnection(c));
  service->FreeConnectionNode(c);
  service->FreeConnectionNode(&stray);
  EXPECT_FALSE(NodeRegistry::Get().OwnsConnection(c));
}

TEST_F(EditingTest, PinRemovalsDropTheirWiresAndRenumberTheRest) {
  AddEditor();
  const int r = AddRecorder();
  const int a = AddAdder("A", {});
  Diagram& inner = *instance->top().Find(a)->inner;
  // The new input lands behind the generic pins, so its index is read from the call. The checks
  // use `second - 1` and hold whatever that number is.
  const int second = instance->AddBoundaryPin(inner, false, FORMAT_INTEGER);
  const int inputs = inner.boundaryRecords.descriptor()->tableB.count;
  ASSERT_EQ(instance->Connect(r, 2, a, 0), ENGINE_OK);
  ASSERT_EQ(instance->Connect(r, 2, a, second), ENGINE_OK);
  ASSERT_EQ(instance->AddWire(inner, 0, second, 2, testlib::kValueInput, nullptr), ENGINE_OK);
  auto intoPassThrough = [&inner](int pin) {
    return std::count_if(inner.wires.begin(), inner.wires.end(),
                         [pin](const Wire& w) { return w.srcId == 0 && w.srcPin == pin && w.dstId == 2; });
  };

  // Seen from outside a component's table A holds its inputs.
  instance->TableAPinRemoved(a, 0);
  int info = 0;
  EXPECT_EQ(instance->GetConnectionInfo(r, 2, a, second - 1, &info), ENGINE_OK);  // moved down
  EXPECT_NE(instance->GetConnectionInfo(r, 2, a, second, &info), ENGINE_OK);
  EXPECT_EQ(intoPassThrough(second - 1), 1);
  EXPECT_EQ(intoPassThrough(second), 0);
  EXPECT_EQ(inner.boundaryRecords.descriptor()->tableB.count, inputs);  // the caller's to renumber

  // An elementary element's own input.
  const int p = AddElement(testlib::kPassThrough);
  // The pin is first appended to the element's own records, then reported, then connected. The
  // index must come out as kValueInput, because the library knows its pins by number.
  ASSERT_EQ(instance->top().Find(p)->records->AppendPin(true, FORMAT_INTEGER), testlib::kValueInput);
  instance->TableAPinAdded(p, FORMAT_INTEGER);
  ASSERT_EQ(instance->Connect(r, 2, p, testlib::kValueInput), ENGINE_OK);
  instance->TableAPinRemoved(p, testlib::kValueInput);
  EXPECT_NE(instance->GetConnectionInfo(r, 2, p, testlib::kValueInput, &info), ENGINE_OK);
  instance->TableAPinRemoved(999, 0);  // unknown element: nothing
  instance->TableBPinRemoved(r, -1);
  EXPECT_EQ(instance->GetConnectionInfo(r, 2, a, second - 1, &info), ENGINE_OK);
}

TEST_F(EditingTest, CommentsAreMadeChangedAndDeletedOnlyInTheirLevel) {
  CommentRecord model{};
  model.x = 40;
  model.y = 60;
  model.flags = COMMENTFLAG_RIGHT;
  std::strcpy(model.font.lfFaceName, "Arial");
  model.font.lfHeight = -13;
  // A null record asks for a new comment, a null text deletes one, and a null template is accepted
  // for a new one. Of these three calls two create a comment, and the list keeps them in the order
  // they were made.
  instance->SetComment(nullptr, "Erster", &model, nullptr, 0);
  instance->SetComment(nullptr, "", &model, nullptr, 0);  // no empty comment is made
  instance->SetComment(nullptr, "Zweiter", nullptr, nullptr, 0);
  CommentRecord* first = instance->top().boundaryRecords.descriptor()->comments;
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->next, nullptr);
  EXPECT_EQ(first->next->next, nullptr);
  EXPECT_EQ(first->x, 40);
  EXPECT_EQ(first->flags, COMMENTFLAG_RIGHT);
  EXPECT_STREQ(first->font.lfFaceName, "Arial");

  // A new text with a template without a face keeps the font; the flags change.
  first->width = 80;
  CommentRecord noFace{};
  // The new flags come from the last argument; the template's own flags are 0 and its empty face
  // name leaves Arial in place.
  instance->SetComment(first, "Geändert", &noFace, nullptr, COMMENTFLAG_CENTRED);
  EXPECT_STREQ(first->text, "Geändert");
  EXPECT_STREQ(first->font.lfFaceName, "Arial");
  EXPECT_EQ(first->flags, COMMENTFLAG_CENTRED);
  EXPECT_EQ(first->width, 0);

  CommentRecord stranger{};
  instance->SetComment(&stranger, "", nullptr, nullptr, 0);  // not this level's: nothing happens
  instance->SetComment(&stranger, "x", nullptr, nullptr, 0);
  EXPECT_EQ(stranger.text, nullptr);

  // Copy and paste the second comment, moved by the offset.
  CommentRecord* list[] = {first->next};
  instance->SetCopyComments(list, 1);
  EXPECT_EQ(service->GetCopyCommentCount(), 1);
  const POINT offset{5, 7};
  instance->PasteComments(&offset);
  // The paste goes to the end of the list. It has to own its text, which is why the pointers are
  // compared as well as the words; with a shared text, deleting one comment would break the other.
  CommentRecord* pasted = first->next->next;
  ASSERT_NE(pasted, nullptr);
  EXPECT_STREQ(pasted->text, "Zweiter");
  EXPECT_EQ(pasted->x, first->next->x + 5);
  EXPECT_EQ(pasted->y, first->next->y + 7);
  EXPECT_NE(pasted->text, first->next->text);

  instance->SetComment(first, nullptr, nullptr, nullptr, 0);
  EXPECT_STREQ(instance->top().boundaryRecords.descriptor()->comments->text, "Zweiter");
}

// ---------------------------------------------------------------------------------------
// Wrong ids, indexes, counts and pointers
// ---------------------------------------------------------------------------------------
TEST_F(EditingTest, WrongArgumentsGiveErrorsAndChangeNothing) {
  AddEditor();
  const int a = AddAdder("A", {});
  const int r = AddRecorder();
  const std::string before = Describe(*instance);
  // The pointer starts out invalid on purpose. A failing call must set it to null, so that a
  // caller who tests only the pointer does not use it.
  EngineInstance* out = reinterpret_cast<EngineInstance*>(1);
  int ids[4] = {a, a, 0, 0};
  int copied[4] = {};
  int d[16] = {};
  int count = 0;

  EXPECT_EQ(instance->OpenSubInstance(999, "", &out), ENGINE_E_INTERNAL);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(instance->OpenSubInstance(r, "", &out), ENGINE_E_INTERNAL);  // no diagram of its own
  EXPECT_EQ(instance->OpenSubInstance(a, "", nullptr), ENGINE_E_INTERNAL);
  EXPECT_EQ(instance->CopyComponents(ids, 2, "", &out, copied), ENGINE_E_INTERNAL);  // twice the same
  ids[1] = 999;
  EXPECT_EQ(instance->CopyComponents(ids, 2, "", &out, copied), ENGINE_E_INTERNAL);
  EXPECT_EQ(instance->CopyComponents(ids, 0, "", &out, copied), ENGINE_E_INTERNAL);
  EXPECT_EQ(instance->CopyComponents(ids, -5, "", &out, copied), ENGINE_E_INTERNAL);
  EXPECT_EQ(instance->CopyComponents(nullptr, 1, "", &out, copied), ENGINE_E_INTERNAL);

  // With an empty buffer nothing can be pasted or dropped.
  int accepted[] = {0};
  int newIds[1] = {-1};
  // With an empty buffer the result stays at -1, untouched. Further down, a filled buffer with a
  // bad entry index gives 0 instead: that position was handled and nothing was inserted.
  instance->InsertCopies(newIds, nullptr, accepted, 1);
  EXPECT_EQ(newIds[0], -1);
  EXPECT_EQ(instance->InsertComponent(d, &d[1]), ENGINE_E_INTERNAL);
  d[0] = a;
  EXPECT_EQ(instance->PrepareReplacement(d, &count), ENGINE_E_INTERNAL);
  EXPECT_EQ(instance->PrepareReplacement(nullptr, &count), ENGINE_E_INTERNAL);

  // A buffer with one entry: entry indexes beyond it, unknown targets, paths and nodes.
  EngineInstance* copy = nullptr;
  ASSERT_EQ(instance->CopyComponents(&a, 1, "", &copy, copied), ENGINE_OK);
  ids[0] = 999;
  copy->SetCopyComponents(ids, 1);  // an unknown id leaves the buffer empty
  EXPECT_EQ(service->GetCopyCount(), 0);
  copy->SetCopyComponents(copied, 1);
  copy->Release();
  int badAccepted[] = {1};
  instance->InsertCopies(newIds, nullptr, badAccepted, 1);
  EXPECT_EQ(newIds[0], 0);
  // Both arrays have a single element. The count of 2 has to be turned away before the second
  // position is read or written.
  instance->InsertCopies(newIds, nullptr, accepted, 2);  // more than the buffer holds
  d[0] = 999;
  EXPECT_EQ(instance->PrepareReplacement(d, &count), ENGINE_E_INTERNAL);
  d[0] = 1;  // the editor is never replaced
  EXPECT_EQ(instance->PrepareReplacement(d, &count), ENGINE_E_INTERNAL);
  const int badPath[] = {999};
  EXPECT_EQ(instance->PrepareNestedReplacement(d, badPath, 1, &count, nullptr, nullptr), ENGINE_E_INTERNAL);
  EXPECT_EQ(instance->PrepareNestedReplacement(d, badPath, 0, &count, nullptr, nullptr), ENGINE_E_INTERNAL);
  EXPECT_EQ(instance->PrepareNestedReplacement(d, nullptr, 1, &count, nullptr, nullptr), ENGINE_E_INTERNAL);
  ConnectionNode indexed{};
  indexed.source = reinterpret_cast<ComponentNode*>(0);
  // Only one of the two ends is out of range, so checking the source alone would not be enough.
  // The array of created nodes has one entry, and index 7 must not be looked up in it.
  indexed.target = reinterpret_cast<ComponentNode*>(7);  // no such entry
  ConnectionNode* list[] = {&indexed};
  instance->SetCopyConnections(list, 1);
  ComponentNode unlisted{};
  ComponentNode* created[] = {&unlisted};
  instance->PasteConnections(created, nullptr);  // a node not in the level is not used
  instance->PasteConnections(nullptr, nullptr);
  EXPECT_EQ(unlisted.outputLists, nullptr);

  // Elements, pins and transforms of unknown ids.
  EXPECT_EQ(instance->RemoveElement(999), ENGINE_E_INTERNAL);
  EXPECT_EQ(instance->RemoveElement(1), ENGINE_E_INTERNAL);
  EXPECT_NE(instance->EnterElement(r), ENGINE_OK);
  // EnterElement just failed, so the cursor is still at the top, where there is no level to go
  // back to.
  EXPECT_NE(instance->LeaveElement(), ENGINE_OK);
  EXPECT_EQ(instance->Disconnect(r, 2, 999, 0), ENGINE_E_INTERNAL);
  EXPECT_EQ(instance->Connect(r, 2, 999, 0), ENGINE_E_INTERNAL);
  EXPECT_EQ(instance->Connect(r, -1, a, 0), ENGINE_E_INTERNAL);
  instance->SetTabPosition(1, 1, 999, 2, 4);
  ViewTransform t{};
  instance->SetElementTransform(999, 0, &t);
  instance->SetElementTransform(r, 7, &t);
  instance->PinTablesChanged(999);
  instance->OutputPinRemoved(50);
  // Small integers in place of node addresses, here and below, must be compared with the known
  // nodes and not followed. A single read through one of them would end the test program.
  instance->SetSourceFormat(reinterpret_cast<ComponentNode*>(12), 0, 3);
  ComponentNode foreign{};
  instance->SetSinkFormat(&foreign, 0, 3);
  EXPECT_EQ(instance->GetElementMemorySize(999), 0);
  EXPECT_EQ(service->GetInfoText(reinterpret_cast<ComponentNode*>(3), nullptr), 0);
  service->LoadSymbol(&foreign);
  EXPECT_EQ(foreign.symbol, nullptr);
  EXPECT_NE(service->ImportSymbol(TempPath("tolq_missing.bmp").c_str(), &instance->top().boundary), ENGINE_OK);
  EXPECT_NE(service->EditSymbol(&foreign, 0), ENGINE_OK);
  EXPECT_NE(service->EditInfoText(nullptr, 0), ENGINE_OK);
  // One comparison covers the calls that return nothing, such as SetTabPosition and
  // SetElementTransform, as well as those whose error code was checked.
  EXPECT_EQ(Describe(*instance), before);
}

// ---------------------------------------------------------------------------------------
// Symbols
// ---------------------------------------------------------------------------------------
TEST_F(EditingTest, SymbolsComeFromImagesFilesAndBitmaps) {
  AddEditor();
  const int a = AddAdder("A", {});
  ComponentNode& boundary = instance->top().Find(a)->inner->boundary;

  // Without an image a node still gets a bitmap: the default box.
  service->LoadSymbol(&boundary);
  ASSERT_NE(boundary.symbol->bitmap, nullptr);
  EXPECT_EQ(boundary.symbol->width, 40);
  EXPECT_EQ(boundary.symbol->height, 30);

  const std::vector<BYTE> image = TestBmp(21, 13, 3);
  const std::string path = TempPath("tolq_symbol.bmp");
  {
    // The temporary stream closes at the end of the statement, so the whole file is on disk before
    // it is imported.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
  }
  DeleteObject(boundary.symbol->bitmap);  // as the editor does before an import
  boundary.symbol->bitmap = nullptr;
  ASSERT_EQ(service->ImportSymbol(path.c_str(), &boundary), ENGINE_OK);
  EXPECT_EQ(boundary.symbol->width, 21);
  EXPECT_EQ(boundary.symbol->height, 13);
  // The symbol keeps the file's bytes as they are, headers included, besides the bitmap made from
  // them. Saving and the image editor work from these bytes.
  ASSERT_EQ(boundary.symbol->imageSize, static_cast<int>(image.size()));
  EXPECT_EQ(std::memcmp(boundary.symbol->image, image.data(), image.size()), 0);
  EXPECT_NE(boundary.symbol->bitmap, nullptr);

  // Files that are no complete BMP image are refused and change nothing.
  const struct {
    const char* what;
    // The number of bytes left in the file. A BMP file header takes 14 bytes and the info header
    // follows, so 20 bytes end inside the second one; size - 1 loses only the last pixel byte. The
    // third case keeps the length and changes the first letter.
    size_t keep;
    bool notBm;
  } damaged[] = {{"cut in the pixels", image.size() - 1, false}, {"cut in the header", 20, false}, {"not BM", image.size(), true}};
  for (const auto& c : damaged) {
    std::vector<BYTE> bytes(image.begin(), image.begin() + c.keep);
    if (c.notBm)
      bytes[0] = 'X';
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    EXPECT_EQ(service->ImportSymbol(path.c_str(), &boundary), ENGINE_E_FORMAT) << c.what;
    EXPECT_EQ(boundary.symbol->imageSize, static_cast<int>(image.size())) << c.what;
  }
  std::remove(path.c_str());

  // The root symbol from a bitmap the caller keeps; the state bytes replace it again.
  HBITMAP bitmap = CreateBitmap(8, 6, 1, 32, nullptr);
  instance->SetSymbolBitmap(bitmap);
  // The bitmap is deleted at once, so the symbol cannot be leaning on the caller's handle.
  DeleteObject(bitmap);
  SymbolRecord& root = *instance->top().boundaryRecords.symbol();
  EXPECT_EQ(root.width, 8);
  EXPECT_EQ(root.height, 6);
  instance->LoadSymbolState(image.data(), static_cast<int>(image.size()));
  // Loading the state only stores the bytes and drops the old bitmap. The new bitmap, and with it
  // the width of 21, comes when LoadSymbol is called, so a caller must not draw in between.
  EXPECT_EQ(root.bitmap, nullptr);
  service->LoadSymbol(&instance->top().boundary);
  EXPECT_EQ(root.width, 21);

  // Info texts: a copy that the caller frees.
  instance->SetInfoText("Hilfe");
  char* text = nullptr;
  EXPECT_EQ(service->GetInfoText(&instance->top().boundary, &text), 1);
  EXPECT_STREQ(text, "Hilfe");
  service->FreeText(text);
  // Without a helper program nothing is edited.
  service->SetTextEditor("");
  EXPECT_NE(service->EditInfoText(&instance->top().boundary, 0), ENGINE_OK);
  EXPECT_STREQ(root.infoText, "Hilfe");
  service->SetTextEditor("no-such-editor.exe");
  EXPECT_NE(service->EditInfoText(&instance->top().boundary, 0), ENGINE_OK);
  // A helper of that name found only in the current directory (a folder a file box opened)
  // is never started.
  {
    // The macro's path is turned into a Windows path for CopyFileA: /a/b.exe becomes Z:\a\b.exe.
    std::string quick = std::string("Z:") + TOLQ_QUICK_PROGRAM;
    for (char& c : quick)
      if (c == '/')
        c = '\\';
    const std::string folder = TempPath("tolq-planted");
    const std::string planted = folder + "\\tolqhelfer.exe";
    CreateDirectoryA(folder.c_str(), nullptr);
    // This is an assertion because the check proves something only if a program that can be
    // started really lies in that folder; without it EditInfoText would fail for the ordinary
    // reason.
    ASSERT_TRUE(CopyFileA(quick.c_str(), planted.c_str(), FALSE)) << quick;
    char previous[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
    service->SetTextEditor("tolqhelfer.exe");
    // The result is kept and judged only after the clean-up. The current directory belongs to the
    // whole process, so it is put back first, and the folder is gone even when the expectation
    // fails.
    const int edited = service->EditInfoText(&instance->top().boundary, 0);
    SetCurrentDirectoryA(previous);
    DeleteFileA(planted.c_str());
    RemoveDirectoryA(folder.c_str());
    EXPECT_NE(edited, ENGINE_OK) << "the helper planted in the current directory was started";
  }

  // A helper that leaves the file as it is: the text and the image come back unchanged, and
  // the diagram counts as edited.
  const std::string saved = TempPath("tolq_symbols.wvr");
  // Saving clears the modified flag, so the 1 read after the helper has run can come only from
  // EditInfoText.
  ASSERT_EQ(instance->Save(saved.c_str()), ENGINE_OK);
  EXPECT_EQ(instance->IsModified(), 0);
  // attrib.exe comes with Windows, ends by itself and only lists the attributes of the file it is
  // given. It therefore serves as an editor in which nothing was changed.
  service->SetTextEditor("attrib.exe");
  ASSERT_EQ(service->EditInfoText(&instance->top().boundary, 0), ENGINE_OK);
  EXPECT_STREQ(root.infoText, "Hilfe");
  EXPECT_EQ(instance->IsModified(), 1);
  // The name is in quotation marks here, as a path with spaces would be; the setting has to work
  // in both forms.
  service->SetIconEditor("\"attrib.exe\"");
  ASSERT_EQ(service->EditSymbol(&boundary, 0), ENGINE_OK);
  EXPECT_EQ(std::memcmp(boundary.symbol->image, image.data(), image.size()), 0);
  EXPECT_NE(boundary.symbol->bitmap, nullptr);
  std::remove(saved.c_str());
}

// ---------------------------------------------------------------------------------------
// Editing records in files
// ---------------------------------------------------------------------------------------
TEST_F(EditingTest, EditingRecordsSurviveSaveAndLoadByteForByte) {
  AddEditor();
  const int a = AddAdder("Addierer", {1});
  const int b = AddAdder("Zweiter", {2});
  ComponentNode* na = Place(a, 100, 100);
  ComponentNode* nb = Place(b, 300, 140);
  nb->rotation = 2;
  nb->descriptor->pinStyle = PINSTYLE_ARROW;
  Draw(na, 0, nb, 0, {{134, 100}, {200, 100}, {200, 140}, {266, 140}}, 0x15);
  instance->top().boundary.rect = RECT{0, 0, 800, 600};

  // The fields cover three cases: a filled text, a null pointer and, for the remarks, an empty
  // string. All have to come through saving and loading.
  const char* vendor[VENDOR_FIELD_COUNT] = {"Brantwick GmbH", "Köln", "50667", nullptr, "Deutschland"};
  vendor[VENDOR_REMARKS] = "";
  instance->SetVendorData(vendor);
  CommentRecord model{};
  model.x = 12;
  model.y = 30;
  model.flags = COMMENTFLAG_CAPITALS | COMMENTFLAG_CENTRED;
  std::strcpy(model.font.lfFaceName, "Courier New");
  model.font.lfWeight = FW_BOLD;
  instance->SetComment(nullptr, "Summe aller Werte", &model, nullptr, 0);
  // Sizes are written in by hand so that they differ from 0 and a loader that drops them is
  // noticed.
  instance->top().boundaryRecords.descriptor()->comments->width = 122;
  instance->top().boundaryRecords.descriptor()->comments->height = 17;
  const std::vector<BYTE> image = TestBmp(9, 7, 1);
  instance->LoadSymbolState(image.data(), static_cast<int>(image.size()));
  instance->SetInfoText("Ein Info-Text");
  instance->SetTabPosition(1, 1, b, 2, 3);
  // The comment and the tab position that follow belong to the level the cursor is in. Entering
  // the component puts records one level down, so that the nested part of the file is covered too.
  ASSERT_EQ(instance->EnterElement(a), ENGINE_OK);
  instance->SetComment(nullptr, "innen", &model, nullptr, 0);
  instance->SetTabPosition(1, 1, 2, 2, 1);
  instance->LeaveElement();
  Element* editor = instance->top().Find(1);
  const std::vector<BYTE> editorImage = TestBmp(4, 4, 9);
  // The record holds on to this pointer and the test does not free it, so it gets a block of its
  // own; editorImage releases its bytes when the test ends.
  editor->records->symbol()->image = static_cast<BYTE*>(std::malloc(editorImage.size()));
  std::memcpy(editor->records->symbol()->image, editorImage.data(), editorImage.size());
  editor->records->symbol()->imageSize = static_cast<int>(editorImage.size());

  const std::string path = TempPath("tolq_records.wvr");
  const std::string again = TempPath("tolq_records_again.wvr");
  // The size is asked for before anything is written, and must equal the file's length to the
  // byte. A field added to the saving code and not to the size would show here.
  const int dataSize = instance->GetDataSize();
  ASSERT_EQ(instance->Save(path.c_str()), ENGINE_OK);
  EXPECT_EQ(static_cast<size_t>(dataSize), ReadAll(path).size());
  EngineInstance* loaded = nullptr;
  ASSERT_EQ(service->LoadDiagram(path.c_str(), &loaded), ENGINE_OK);
  auto& copy = *static_cast<Instance*>(loaded);
  EXPECT_EQ(DescribeAllRecords(copy.top()), DescribeAllRecords(instance->top()));
  EXPECT_EQ(Describe(copy), Describe(*instance));
  // The descriptions show only what they print. Saving the loaded copy again and comparing the
  // bytes also covers fields that are read wrongly or lost without appearing in either text.
  ASSERT_EQ(copy.Save(again.c_str()), ENGINE_OK);
  EXPECT_EQ(ReadAll(again), ReadAll(path));

  // The loaded nodes are the instance's: the editor frees what it removes, and a node made
  // for a component shares its diagram's tables.
  ComponentNode* second = copy.GetInfo()->firstNode->next;
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->elementId, a);
  EXPECT_TRUE(NodeRegistry::Get().OwnsNode(second));
  // The loaded node is mirrored like one made by hand: its table A is the very array of the inner
  // boundary's table B. Equal contents in two arrays would pass a comparison of texts but go apart
  // with the first edit.
  EXPECT_EQ(second->descriptor->tableA.pins, copy.top().Find(a)->inner->boundaryRecords.descriptor()->tableB.pins);
  loaded->Release();
  std::remove(path.c_str());
  std::remove(again.c_str());
}

// The output lists of a node follow its table's capacity, so an editor can hang a drawn
// connection on a slot beyond the pin count; the file must still load and keep it.
TEST_F(EditingTest, ConnectionOnAnOutputSlotBeyondThePinCountSurvivesSaveAndLoad) {
  AddEditor();
  const int a = AddAdder("Addierer", {1});
  const int b = AddAdder("Zweiter", {2});
  ComponentNode* na = Place(a, 100, 100);
  ComponentNode* nb = Place(b, 300, 140);
  // The last list head belongs to the table's last slot, one below the capacity. The assertion
  // keeps it away from slot 0, which is a pin in use and would make the test prove nothing new.
  const int slot = na->outputListCount - 1;
  ASSERT_GE(slot, 1);
  ConnectionNode* c = service->NewConnectionNode(2);
  c->points[0] = POINT{134, 100};
  c->points[1] = POINT{266, 140};
  c->source = na;
  c->target = nb;
  c->sourcePin = slot;
  c->format = FORMAT_INTEGER;
  // Only the drawn record is made and Connect is left out, because no pin stands behind this slot
  // for a wire to start from. That is also why Draw cannot be used here.
  ASSERT_TRUE(ConnectionTails{}.Append(*na, slot, c));

  const std::string path = TempPath("tolq_slot.wvr");
  ASSERT_EQ(instance->Save(path.c_str()), ENGINE_OK);
  EngineInstance* loaded = nullptr;
  ASSERT_EQ(service->LoadDiagram(path.c_str(), &loaded), ENGINE_OK);
  EXPECT_EQ(DescribeAllRecords(static_cast<Instance*>(loaded)->top()), DescribeAllRecords(instance->top()));
  loaded->Release();
  std::remove(path.c_str());
}

}  // namespace
}  // namespace tolq::engine::testing
