// CGenInt against the recording generation service: which slots each operation calls with
// which arguments, pin placement, transactions, the format catalogue, and that every
// failure ends in 0.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "FakeGenerationService.h"
#include "GenInt.h"

using tolq::testing::FakeCall;
using tolq::testing::FakeFormat;
using tolq::testing::FakeFormatDescription;
using tolq::testing::FakeGeneration;
using tolq::testing::FakeGenerationService;
using tolq::testing::FakeGenerationCancel;
using tolq::testing::FakeGenerationTransaction;
using tolq::testing::RefusedGeneration;
using tolq::testing::kDiagram;

namespace {

constexpr int kContainer = 4;
// Has to equal the start value of nextHandle_ in FakeGenerationTransaction, since SetUp takes the
// first handle.
constexpr int kFirstHandle = 0x40000001;

using Service = FakeGenerationService;
using Placement = tolq::testing::FakePinPlacement;

// Turns a pointer into the int32_t form in which the log keeps arguments, so tests can compare
// addresses with logged calls.
int32_t Word(const void* p) { return tolq::testing::ToWord(p); }

class GenIntTest : public ::testing::Test {
 protected:
  // Gives every test an open generation with a known handle. The log is cleared last so that the
  // Begin call does not appear in a test's own calls; creation counts belong to the registrations
  // and are not reset by this.
  void SetUp() override {
    gen.SetDiagramId(kDiagram);
    ASSERT_EQ(gen.BeginGeneration(kDiagram, kContainer), 1);
    ASSERT_EQ(gen.GetGenerationHandle(), kFirstHandle);
    fake.log.Clear();
  }

  // Slots of the calls that `object` received, in order.
  std::vector<int> SlotsOf(const tolq::testing::FakeObject* object) const {
    std::vector<int> slots;
    for (const FakeCall& call : fake.log.Calls())
      if (call.object == object)
        slots.push_back(call.slot);
    return slots;
  }

  // Declared before `gen` and so destroyed after it: interface pointers that `gen` still holds,
  // such as the kept placement object, refer to living fakes until it is gone.
  FakeGeneration fake;
  CGenInt gen;
};

// ---- every service operation ----------------------------------------------------------

struct ForwardCase {
  const char* name;
  // Runs one CGenInt operation and returns its result, 1 for success and 0 for failure.
  std::function<int(CGenInt&)> operation;
  int slot;
  // Only the start of the argument list is compared. Out pointers that follow are addresses of
  // locals inside the lambdas, which the table cannot know.
  std::vector<int32_t> leadingArguments;
};

// Text and record have static storage, so the address written in the table is the one the lambda
// passes, and the comparison shows that the pointer arrives unchanged.
const char kText[] = "Kopf";
const int kRecord[2] = {5, 6};

// Lists the operations that amount to a single service call. Those acting on the open generation
// expect its handle as first argument; those that take a context of their own, such as
// ImportFormat with 7 and 9, expect just the numbers given. The failure test runs the same table
// and expects 0 from each entry.
std::vector<ForwardCase> ForwardCases() {
  const int32_t h = kFirstHandle;
  return {
      {"LoadElement", [](CGenInt& g) { int a, b; return g.LoadElement(kText, &a, &b); }, Service::kLoadElement,
       {h, Word(kText), 1}},
      {"Connect", [](CGenInt& g) { return g.Connect(3, 1, 0, 2); }, Service::kConnect, {h, 3, 1, 0, 2}},
      {"DeleteInputPin", [](CGenInt& g) { return g.DeleteInputPin(2); }, Service::kDeleteInputPin, {h, 2}},
      {"DeleteOutputPin", [](CGenInt& g) { return g.DeleteOutputPin(3); }, Service::kDeleteOutputPin, {h, 3}},
      {"CountInputPins", [](CGenInt& g) { int n; return g.CountInputPins(&n); }, Service::kCountInputPins, {h}},
      {"CountOutputPins", [](CGenInt& g) { int n; return g.CountOutputPins(&n); }, Service::kCountOutputPins,
       {h}},
      {"SetFaceBitmap",
       [](CGenInt& g) { return g.SetFaceBitmap(reinterpret_cast<HBITMAP>(0x1234)); }, Service::kSetFaceBitmap,
       {h, 0x1234}},
      {"PresetElementInput", [](CGenInt& g) { return g.PresetElementInput(7, 1, 5, 2, kRecord); },
       Service::kPresetElementInput, {7, 1, 5, 2, Word(kRecord)}},
      {"ImportFormat", [](CGenInt& g) { int id; return g.ImportFormat(7, 300, 9, &id); }, Service::kImportFormat,
       {7, 300, 9}},
      {"SetElementData", [](CGenInt& g) { return g.SetElementData(7, 5, kRecord); }, Service::kSetElementData,
       {7, 5, Word(kRecord)}},
      {"SetCaption", [](CGenInt& g) { return g.SetCaption(kText); }, Service::kSetCaption, {h, Word(kText)}},
      {"GetFormatAppearance",
       [](CGenInt& g) { const int* r; int w; return g.GetFormatAppearance(7, 3, &r, &w); },
       Service::kGetFormatAppearance,
       {7, 3}},
      {"GetInputPinPosition", [](CGenInt& g) { PinPosition p; return g.GetInputPinPosition(2, &p); },
       Service::kGetInputPinPosition, {h, 2}},
      {"GetOutputPinPosition",
       [](CGenInt& g) { PinPosition p; return g.GetOutputPinPosition(1, &p); }, Service::kGetOutputPinPosition,
       {h, 1}},
      {"GetInputPinFormat", [](CGenInt& g) { int f; return g.GetInputPinFormat(9, 4, 1, &f); },
       Service::kGetInputPinFormat, {9, 4, 1}},
      {"GetOutputPinFormat", [](CGenInt& g) { int f; return g.GetOutputPinFormat(9, 4, 2, &f); },
       Service::kGetOutputPinFormat, {9, 4, 2}},
  };
}

TEST_F(GenIntTest, EachOperationCallsItsSlotOnAFreshServiceWithItsArguments) {
  // The fake refuses pins without a set format, which would make the two pin format cases return
  // 0. The keys match the arguments 9, 4, 1 and 9, 4, 2 in the table.
  fake.service.SetPinFormat(true, 9, 4, 1, 3);
  fake.service.SetPinFormat(false, 9, 4, 2, 4);
  for (const ForwardCase& c : ForwardCases()) {
    SCOPED_TRACE(c.name);
    fake.log.Clear();
    // Taken anew for each case, because the count keeps growing over the loop and clearing the log
    // does not affect it.
    const int creations = fake.Creations(CLSID_GenerationService);
    // The delete cases succeed although no pin exists, since the fake answers S_OK for a pin
    // number out of range.
    EXPECT_EQ(c.operation(gen), 1);
    EXPECT_EQ(fake.Creations(CLSID_GenerationService), creations + 1);
    EXPECT_EQ(fake.service.RefCount(), 0) << "the service is released";
    // An assertion, because the next line reads call 0. The exact size also rules out extra calls
    // to the companion objects, which share this log.
    ASSERT_EQ(fake.log.Calls().size(), 1u) << fake.log.Describe();
    const FakeCall& call = fake.log.Calls()[0];
    EXPECT_EQ(call.slot, c.slot);
    // Guards the range below, which would run past the end if fewer arguments had been logged.
    ASSERT_GE(call.args.size(), c.leadingArguments.size());
    EXPECT_EQ(std::vector<int32_t>(call.args.begin(), call.args.begin() + c.leadingArguments.size()),
              c.leadingArguments);
  }
}

TEST_F(GenIntTest, OutValuesComeFromTheService) {
  int element = 0, second = 0;
  EXPECT_EQ(gen.LoadElement("caseInternal.gec", &element, &second), 1);
  EXPECT_EQ(element, 100);
  EXPECT_EQ(second, 1100);
  EXPECT_EQ(gen.LoadElement("constant.gec", &element, &second), 1);
  // The second load gets the next id, so the value must have come from this call and not be left
  // over from the first.
  EXPECT_EQ(element, 101);

  int id = 0;
  EXPECT_EQ(gen.ImportFormat(kDiagram, 300, gen.GetGenerationHandle(), &id), 1);
  // The fake passes the id through, so 300 need not be in the catalogue.
  EXPECT_EQ(id, 300);

  const int* appearance = nullptr;
  int width = 0;
  EXPECT_EQ(gen.GetFormatAppearance(kDiagram, 3, &appearance, &width), 1);
  ASSERT_NE(appearance, nullptr);
  EXPECT_EQ(appearance[1], 0x00FF00);

  PinPosition position{};
  EXPECT_EQ(gen.GetOutputPinPosition(1, &position), 1);
  EXPECT_DOUBLE_EQ(position.x, 0.25);
  EXPECT_DOUBLE_EQ(position.y, 0.75);

  int format = 0;
  // Input pin 2 of element 7 in the test diagram; the lookup below must use the same direction and
  // three numbers to find 15.
  fake.service.SetPinFormat(true, kDiagram, 7, 2, 15);
  EXPECT_EQ(gen.GetInputPinFormat(kDiagram, 7, 2, &format), 1);
  EXPECT_EQ(format, 15);
}

// ---- failures ---------------------------------------------------------------------------

TEST(GenIntWithoutService, EveryOperationReturnsZero) {
  // A plain TEST without the fixture, whose SetUp needs a working transaction. The refusing
  // classes are registered before `gen` exists and stay until after it is destroyed.
  RefusedGeneration refused;
  CGenInt gen;
  // Holds the operations missing from ForwardCases, either because they use companion objects or
  // because they need more than one call.
  const std::vector<std::pair<const char*, std::function<int(CGenInt&)>>> operations = {
      {"BeginGeneration", [](CGenInt& g) { return g.BeginGeneration(kDiagram, kContainer); }},
      {"CommitGeneration", [](CGenInt& g) { return g.CommitGeneration(kContainer); }},
      {"CancelGeneration", [](CGenInt& g) { return g.CancelGeneration(); }},
      {"SetPinLayout", [](CGenInt& g) { return g.SetPinLayout(1, 2, 3, 4); }},
      {"AddInputPin", [](CGenInt& g) { int p; return g.AddInputPin(3, 5, &p, "x"); }},
      {"AddOutputPin", [](CGenInt& g) { int p; return g.AddOutputPin(3, 5, &p, nullptr); }},
      {"AddInputPinDefined",
       [](CGenInt& g) { int p; return g.AddInputPinDefined(3, {0.5, 0.5}, &p, nullptr); }},
      {"AddOutputPinDefined",
       [](CGenInt& g) { int p; return g.AddOutputPinDefined(3, {0.5, 0.5}, &p, nullptr); }},
      {"AddPinGap", [](CGenInt& g) { return g.AddPinGap(PINSIDE_LEFT); }},
      {"GetFormat", [](CGenInt& g) { FormatDescriptionRecord r{}; return g.GetFormat(1, 256, &r); }},
      {"CreateFormat",
       [](CGenInt& g) {
         // The record is complete, so the 0 cannot be blamed on bad input. Its name and members
         // only need to live for the call.
         int32_t members[] = {3};
         FormatDescriptionRecord r{const_cast<char*>("Neu"), FORMATFLAG_STRUCT, 0, 1, members};
         int id;
         return g.CreateFormat(1, &r, &id);
       }},
      {"ListFormats", [](CGenInt& g) { int n; FormatListEntry* e; return g.ListFormats(1, &n, &e); }},
  };
  for (const auto& [name, operation] : operations)
    EXPECT_EQ(operation(gen), 0) << name;
  for (const ForwardCase& c : ForwardCases())
    EXPECT_EQ(c.operation(gen), 0) << c.name;

  // Starting from 7 shows that a failed count writes 0 and does not just leave the variable alone.
  int count = 7;
  EXPECT_EQ(gen.CountInputPins(&count), 0);
  EXPECT_EQ(count, 0);
  count = 7;
  EXPECT_EQ(gen.CountOutputPins(&count), 0);
  EXPECT_EQ(count, 0);
}

TEST_F(GenIntTest, AFailingCallEndsTheOperationWithZero) {
  fake.service.SetResult(Service::kConnect, E_INVALIDARG);
  EXPECT_EQ(gen.Connect(1, 1, 0, 1), 0);

  // The script replaces the fake's effect, so the service writes nothing to the count; the 0
  // expected below has to come from CGenInt.
  fake.service.SetResult(Service::kCountInputPins, E_FAIL);
  int count = 9;
  EXPECT_EQ(gen.CountInputPins(&count), 0);
  EXPECT_EQ(count, 0);

  // The pin is added; naming it fails: the number is handed out all the same.
  fake.service.SetResult(Service::kSetOutputPinName, E_FAIL);
  // Side 5 needs no placement, so the operation gets as far as the naming call. Only that slot is
  // scripted: the pin itself is really added as number 1.
  int pin = 0;
  EXPECT_EQ(gen.AddOutputPin(3, 5, &pin, "Aus"), 0);
  EXPECT_EQ(pin, 1);
}

// ---- transactions -----------------------------------------------------------------------

TEST_F(GenIntTest, CommitPassesHandleDiagramAndContainerAndKeepsTheHandle) {
  int committedContainer = 0;
  // Commit receives the container by pointer, so the log holds just an address. The handler reads
  // the value while the call is still running, when the pointer is sure to be valid.
  fake.transaction.SetHandler(FakeGenerationTransaction::kCommit, [&](const FakeCall& call) {
    committedContainer = *call.Arg<int*>(2);
    return S_OK;
  });
  EXPECT_EQ(gen.CommitGeneration(kContainer), 1);
  const FakeCall* commit = fake.transaction.LastCall(FakeGenerationTransaction::kCommit);
  ASSERT_NE(commit, nullptr);
  EXPECT_EQ(commit->args[0], kFirstHandle);
  EXPECT_EQ(commit->args[1], kDiagram);
  EXPECT_EQ(committedContainer, kContainer);
  // Unlike a successful cancel, a commit leaves the handle set.
  EXPECT_EQ(gen.GetGenerationHandle(), kFirstHandle);
}

TEST_F(GenIntTest, BeginPassesDiagramAndContainer) {
  EXPECT_EQ(gen.BeginGeneration(21, 6), 1);
  const FakeCall* begin = fake.transaction.LastCall(FakeGenerationTransaction::kBegin);
  ASSERT_NE(begin, nullptr);
  EXPECT_EQ(begin->args[0], 21);
  EXPECT_EQ(begin->args[1], 6);
  // SetUp already used the first handle, so this second Begin gives 0x40000002, and the new handle
  // replaces the old one.
  EXPECT_EQ(gen.GetGenerationHandle(), kFirstHandle + 1);
}

TEST_F(GenIntTest, CancelClearsTheHandleOnlyOnSuccess) {
  // A failed cancel has to keep the handle, otherwise the generation could not be cancelled by a
  // second try.
  fake.cancel.SetResult(FakeGenerationCancel::kCancel, E_FAIL);
  EXPECT_EQ(gen.CancelGeneration(), 0);
  EXPECT_EQ(gen.GetGenerationHandle(), kFirstHandle);

  fake.cancel.ClearResult(FakeGenerationCancel::kCancel);
  EXPECT_EQ(gen.CancelGeneration(), 1);
  // The second attempt still passes the original handle, which confirms that the failure did not
  // disturb it.
  EXPECT_EQ(fake.cancel.LastCall(FakeGenerationCancel::kCancel)->args[0], kFirstHandle);
  EXPECT_EQ(gen.GetGenerationHandle(), 0);
}

// ---- pin placement ----------------------------------------------------------------------

TEST_F(GenIntTest, SetPinLayoutResetsThenSetsLeftTopRightBottom) {
  EXPECT_EQ(gen.SetPinLayout(1, 2, 3, 4), 1);
  // Different numbers in the second call let the argument checks below tell it from the first.
  EXPECT_EQ(gen.SetPinLayout(5, 6, 7, 8), 1);
  EXPECT_EQ(fake.Creations(CLSID_PinPlacement), 1) << "the placement object is kept";
  const std::vector<int> order = {Placement::kReset, Placement::kSetLeftCount, Placement::kSetTopCount,
                                  Placement::kSetRightCount, Placement::kSetBottomCount};
  // Both layouts must produce the full sequence, the reset included, although only the first one
  // creates the placement object.
  std::vector<int> twice = order;
  twice.insert(twice.end(), order.begin(), order.end());
  EXPECT_EQ(SlotsOf(&fake.placement), twice);
  // LastCall sees the second layout, 5 to 8, which shows that the parameters run left, top, right,
  // bottom.
  EXPECT_EQ(fake.placement.LastCall(Placement::kSetLeftCount)->args[0], 5);
  EXPECT_EQ(fake.placement.LastCall(Placement::kSetTopCount)->args[0], 6);
  EXPECT_EQ(fake.placement.LastCall(Placement::kSetRightCount)->args[0], 7);
  EXPECT_EQ(fake.placement.LastCall(Placement::kSetBottomCount)->args[0], 8);
}

TEST_F(GenIntTest, PinsGoToTheirSideThroughThePlacementObject) {
  // Without a layout there is no placement object and pins with a real side would fail.
  ASSERT_EQ(gen.SetPinLayout(2, 2, 2, 2), 1);
  const struct {
    int side;
    // Side 5 stands for a value that is none of the four sides: the pin is still added, but the
    // placement object is not moved on.
    int nextPinSlot;  // 0: no placement call
  } sides[] = {{PINSIDE_RIGHT, Placement::kNextPinRight}, {PINSIDE_BOTTOM, Placement::kNextPinBottom},
               {PINSIDE_LEFT, Placement::kNextPinLeft},   {PINSIDE_TOP, Placement::kNextPinTop},
               {5, 0}};
  for (const bool input : {true, false}) {
    // Inputs and outputs are numbered separately, so the count restarts and each direction yields
    // pins 1 to 5.
    int expectedPin = 0;
    for (const auto& s : sides) {
      SCOPED_TRACE(std::string(input ? "input" : "output") + " side " + std::to_string(s.side));
      fake.log.Clear();
      int pin = 0;
      const int result = input ? gen.AddInputPin(FORMAT_INTEGER, s.side, &pin, nullptr)
                               : gen.AddOutputPin(FORMAT_INTEGER, s.side, &pin, nullptr);
      EXPECT_EQ(result, 1);
      EXPECT_EQ(pin, ++expectedPin);
      EXPECT_EQ(SlotsOf(&fake.placement),
                s.nextPinSlot ? std::vector<int>{s.nextPinSlot} : std::vector<int>{});
      // 6 and 7 are the slots of AddInputPin and AddOutputPin. The log was cleared for this pin,
      // so the call found belongs to it.
      const FakeCall* add = fake.service.LastCall(input ? 6 : 7);
      ASSERT_NE(add, nullptr);
      EXPECT_EQ(add->args[1], FORMAT_INTEGER);
      // The cast selects the interface part of the fake, whose address is what callers receive;
      // the object also converts to FakeObject, which may lie elsewhere. Side 5 passes the
      // placement object too, once a layout exists.
      EXPECT_EQ(add->args[3], Word(static_cast<PinPlacement*>(&fake.placement)));
      EXPECT_EQ(fake.service.CallCount(Service::kSetInputPinName) +
                    fake.service.CallCount(Service::kSetOutputPinName),
                0)
          << "no name, no naming";
    }
  }
}

TEST_F(GenIntTest, ANamedPinIsNamedWithItsNewNumber) {
  int pin = 0;
  // An unnamed pin comes first so that the named one is number 2; a name always given to pin 1
  // would be noticed.
  EXPECT_EQ(gen.AddInputPin(FORMAT_STRING, 5, &pin, nullptr), 1);
  EXPECT_EQ(gen.AddInputPin(FORMAT_STRING, 5, &pin, "Text"), 1);
  const FakeCall* name = fake.service.LastCall(Service::kSetInputPinName);
  ASSERT_NE(name, nullptr);
  // The text's address is not known here, so args[1] is compared with itself and the string is
  // checked on its own below. Handle and pin number are the real checks of this line.
  EXPECT_EQ(name->args, (std::vector<int32_t>{kFirstHandle, name->args[1], 2}));
  EXPECT_STREQ(name->Arg<const char*>(1), "Text");
  EXPECT_EQ(fake.service.InputPins(kFirstHandle), (std::vector<int>{FORMAT_STRING, FORMAT_STRING}));
}

TEST_F(GenIntTest, PinGapsGoToTheirSideAndOtherSidesDoNothing) {
  ASSERT_EQ(gen.SetPinLayout(2, 2, 2, 2), 1);
  const std::pair<int, int> gaps[] = {{PINSIDE_RIGHT, Placement::kGapRight},
                                      {PINSIDE_BOTTOM, Placement::kGapBottom},
                                      {PINSIDE_LEFT, Placement::kGapLeft}, {PINSIDE_TOP, Placement::kGapTop}};
  for (const auto& [side, slot] : gaps) {
    fake.log.Clear();
    EXPECT_EQ(gen.AddPinGap(side), 1);
    EXPECT_EQ(SlotsOf(&fake.placement), std::vector<int>{slot}) << "side " << side;
  }
  fake.log.Clear();
  const int creations = fake.Creations(CLSID_GenerationService);
  // 4 is not one of the sides: the result is 1, yet neither a call nor a new service object may
  // come of it.
  EXPECT_EQ(gen.AddPinGap(4), 1);
  EXPECT_TRUE(fake.log.Calls().empty());
  EXPECT_EQ(fake.Creations(CLSID_GenerationService), creations);
}

TEST_F(GenIntTest, APlacedPinOrGapBeforeAnyLayoutFailsWithoutAddingAPin) {
  int pin = 0;
  // No SetPinLayout has run in this test, so there is no placement object to ask for the next
  // position.
  EXPECT_EQ(gen.AddInputPin(FORMAT_INTEGER, PINSIDE_LEFT, &pin, "Ein"), 0);
  EXPECT_EQ(gen.AddPinGap(PINSIDE_TOP), 0);
  // The failure must come before the service is asked, or a pin without a place would remain in
  // the generation.
  EXPECT_EQ(fake.service.CallCount(Service::kAddInputPin), 0);
  // A pin without a side needs no placement: it is added with none.
  EXPECT_EQ(gen.AddOutputPin(FORMAT_INTEGER, 5, &pin, nullptr), 1);
  EXPECT_EQ(fake.service.LastCall(Service::kAddOutputPin)->args[3], 0);
}

TEST_F(GenIntTest, DefinedPinsArePlacedThroughAPinDefinition) {
  int pin = 0;
  EXPECT_EQ(gen.AddOutputPinDefined(FORMAT_FLOAT, {0.125, 0.875}, &pin, "Wert"), 1);
  EXPECT_EQ(pin, 1);
  // The fake keeps a copy of the position, so it can be read after the operation has ended. The
  // fractions used are exact in binary.
  EXPECT_DOUBLE_EQ(fake.definition.Position().x, 0.125);
  EXPECT_DOUBLE_EQ(fake.definition.Position().y, 0.875);
  const FakeCall* add = fake.service.LastCall(Service::kAddOutputPin);
  ASSERT_NE(add, nullptr);
  // The definition travels in the same argument that carries the placement object for pins with a
  // side.
  EXPECT_EQ(add->args[3], Word(static_cast<PinDefinition*>(&fake.definition)));
  EXPECT_STREQ(fake.service.LastCall(Service::kSetOutputPinName)->Arg<const char*>(1), "Wert");

  EXPECT_EQ(gen.AddInputPinDefined(FORMAT_FLOAT, {0.0, 0.5}, &pin, nullptr), 1);
  EXPECT_EQ(fake.service.LastCall(Service::kAddInputPin)->args[3],
            Word(static_cast<PinDefinition*>(&fake.definition)));
  // Two defined pins were added and each reference given back, whereas the placement object is
  // kept between calls.
  EXPECT_EQ(fake.definition.RefCount(), 0);
}

TEST_F(GenIntTest, PinsAreCountedAndDeletedPerDirection) {
  int pin = 0, count = 0;
  // Side 5 avoids the need for a layout. Two inputs and one output give the directions different
  // counts, so a mix-up would show.
  gen.AddInputPin(FORMAT_INTEGER, 5, &pin, nullptr);
  gen.AddInputPin(FORMAT_FLOAT, 5, &pin, nullptr);
  gen.AddOutputPin(FORMAT_STRING, 5, &pin, nullptr);
  EXPECT_EQ(gen.CountInputPins(&count), 1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(gen.CountOutputPins(&count), 1);
  EXPECT_EQ(count, 1);
  // Removes the second of two inputs, so the count below falls from 2 to 1.
  EXPECT_EQ(gen.DeleteInputPin(2), 1);
  EXPECT_EQ(gen.CountInputPins(&count), 1);
  EXPECT_EQ(count, 1);
}

// ---- format catalogue -------------------------------------------------------------------

TEST_F(GenIntTest, GetFormatFillsTheRecordAndASecondLookUpReplacesNameAndMembers) {
  const int pair = fake.service.AddStruct("Paar", {FORMAT_INTEGER, FORMAT_STRING});
  const int values = fake.service.AddArray("Werte", 2, FORMAT_FLOAT);

  // `first` is checked completely before the next GetFormat, because that call replaces the name
  // and members its pointers refer to.
  FormatDescriptionRecord first{};
  ASSERT_EQ(gen.GetFormat(kDiagram, pair, &first), 1);
  EXPECT_STREQ(first.name, "Paar");
  EXPECT_EQ(first.flags, FORMATFLAG_STRUCT);
  EXPECT_EQ(first.dimensions, 0);
  ASSERT_EQ(first.memberCount, 2);
  EXPECT_EQ(first.members[0], FORMAT_INTEGER);
  EXPECT_EQ(first.members[1], FORMAT_STRING);
  EXPECT_EQ(fake.service.LastCall(Service::kGetFormat)->args[0], kDiagram);

  FormatDescriptionRecord second{};
  ASSERT_EQ(gen.GetFormat(kDiagram, values, &second), 1);
  EXPECT_STREQ(second.name, "Werte");
  EXPECT_EQ(second.flags, FORMATFLAG_ARRAY);
  EXPECT_EQ(second.dimensions, 2);
  ASSERT_EQ(second.memberCount, 3);
  // AddArray stores three members for any number of dimensions, so the count is 3 although there
  // are 2 dimensions.
  EXPECT_EQ(std::vector<int32_t>(second.members, second.members + 3),
            (std::vector<int32_t>{3, 3, FORMAT_FLOAT}));

  for (const auto& description : fake.service.HandedOutDescriptions())
    EXPECT_EQ(description->RefCount(), 0) << "every description is released";
}

TEST_F(GenIntTest, GetFormatOfAnUnknownFormatFails) {
  FormatDescriptionRecord record{};
  // The catalogue is empty in this test, so FindFormat returns null and the service answers
  // E_INVALIDARG.
  EXPECT_EQ(gen.GetFormat(kDiagram, 999, &record), 0);
  // The record started zeroed, so a null name shows that the failure did not fill it.
  EXPECT_EQ(record.name, nullptr);
}

TEST_F(GenIntTest, CreateFormatDefinesANewDescriptionAndHandsOutTheId) {
  int32_t members[] = {FORMAT_INTEGER, FORMAT_STRING};
  FormatDescriptionRecord record{const_cast<char*>("Paar"), FORMATFLAG_STRUCT, 0, 2, members};
  int id = 0;
  ASSERT_EQ(gen.CreateFormat(kDiagram, &record, &id), 1);
  // Nothing was in the catalogue, so no equal format could be reused and the first user id is
  // given out.
  EXPECT_EQ(id, FORMAT_USER_FIRST);
  const FakeCall* define = fake.newDescription.LastCall(FakeFormatDescription::kDefine);
  ASSERT_NE(define, nullptr);
  // Name and members are compared as addresses: the record's own pointers go to Define, after a
  // leading 0.
  EXPECT_EQ(define->args, (std::vector<int32_t>{0, Word(record.name), FORMATFLAG_STRUCT, 0, 2,
                                                 Word(members)}));
  const FakeCall* create = fake.service.LastCall(Service::kCreateFormat);
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(create->args[0], kDiagram);
  // The service must receive the very description that was defined just before.
  EXPECT_EQ(create->args[1], Word(static_cast<IFormatDescription*>(&fake.newDescription)));
}

TEST_F(GenIntTest, ListFormatsGivesOneEntryPerNameCutTo63Characters) {
  // One format with two names has to give two entries with the same id, which together with the
  // long name makes 3.
  const int pair = fake.service.AddFormat({{"Paar", "Zweier"}, FORMATFLAG_STRUCT, 0, {3, 4}});
  // 70 characters exceed the limit by 7, so the entry keeps the first 63.
  const std::string longName(70, 'L');
  const int longId = fake.service.AddStruct(longName.c_str(), {3});

  int count = 0;
  FormatListEntry* entries = nullptr;
  ASSERT_EQ(gen.ListFormats(kDiagram, &count, &entries), 1);
  ASSERT_EQ(count, 3);
  ASSERT_NE(entries, nullptr);
  EXPECT_EQ(entries[0].id, pair);
  EXPECT_STREQ(entries[0].name, "Paar");
  EXPECT_EQ(entries[1].id, pair);
  EXPECT_STREQ(entries[1].name, "Zweier");
  EXPECT_EQ(entries[2].id, longId);
  EXPECT_EQ(std::string(entries[2].name), longName.substr(0, 63));

  // A later list replaces the entries.
  fake.service.AddStruct("Drittes", {3});
  // Has the same shape as the long-named struct, but AddStruct does not merge equal formats, so it
  // gets an id and a fourth entry of its own. `entries` is fetched again because the earlier array
  // is replaced.
  ASSERT_EQ(gen.ListFormats(kDiagram, &count, &entries), 1);
  EXPECT_EQ(count, 4);
  EXPECT_STREQ(entries[3].name, "Drittes");

  // Covers both ListFormats calls: the service keeps each list and description it handed out, so a
  // missing release in either call would leave a count above 0.
  for (const auto& list : fake.service.HandedOutLists())
    EXPECT_EQ(list->RefCount(), 0);
  for (const auto& description : fake.service.HandedOutDescriptions())
    EXPECT_EQ(description->RefCount(), 0);
}

}  // namespace
