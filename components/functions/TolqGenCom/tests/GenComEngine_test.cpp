// TolqGenCom in a real engine: every element placed from its element file, fed by recorders
// and watched on all its own outputs; reset, saved and reopened; and loaded from damaged
// state blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "values/Formats.h"
#include "GenComElements.h"
#include "GenComLibrary.h"
#include "testing/framework/GuardedBuffer.h"
#include "engine/src/Instance.h"
#include "testing/framework/recording/LibraryInEngine.h"
#include "framework/LibraryServer.h"
#include "testing/framework/recording/RecorderWiring.h"
#include "testing/framework/recording/RecordingLibrary.h"
#include "testing/framework/SavedState.h"

namespace tolq::gencom {
namespace {

using tolq::StringValue;
using tolq::engine::Instance;
using tolq::testlib::RecordingElement;

// What a value on a pin is.
enum class Kind { kBool, kInteger, kFloat, kString, kPulse };

// The lengths of the two vectors double as the pin counts: Wire makes that many sources and
// recorders from them, and the placing test compares them with the element file.
struct TypeInfo {
  int type;
  const char* file;
  std::vector<int> inputFormats;   // by own input - 1
  std::vector<Kind> outputs;       // by own output - 1
};

// Entries are found by their type number, not by position: 5 is no type, so kTypeMemoryBool,
// number 6, sits at index 4.
const TypeInfo kTypes[kGenComClassCount] = {
    {kTypeIntToImpuls, "intToImpuls.gec", {FORMAT_INTEGER}, {Kind::kPulse}},
    {kTypeFloatToImpuls, "floatToImpuls.gec", {FORMAT_FLOAT}, {Kind::kPulse}},
    {kTypeStringToImpuls, "StringToImpuls.gec", {FORMAT_STRING}, {Kind::kPulse}},
    {kTypeBoolToImpuls, "BoolToImpuls.gec", {FORMAT_BOOL}, {Kind::kPulse}},
    {kTypeMemoryBool, "MemoryBool.gec", {FORMAT_IMPULS, FORMAT_BOOL}, {Kind::kBool}},
    {kTypeMemoryFloat, "MemoryFloat.gec", {FORMAT_IMPULS, FORMAT_FLOAT}, {Kind::kFloat}},
    {kTypeMemoryInt, "MemoryInt.gec", {FORMAT_IMPULS, FORMAT_INTEGER}, {Kind::kInteger}},
    {kTypeMemoryString, "MemoryString.gec", {FORMAT_IMPULS, FORMAT_STRING}, {Kind::kString}},
    {kTypeBoolIfElse, "bool_ifelse.gec", {FORMAT_BOOL, FORMAT_BOOL}, {Kind::kBool, Kind::kBool}},
    {kTypeFloatIfElse, "float_ifelse.gec", {FORMAT_FLOAT, FORMAT_BOOL}, {Kind::kFloat, Kind::kFloat}},
    {kTypeIntIfElse, "int_ifelse.gec", {FORMAT_INTEGER, FORMAT_BOOL}, {Kind::kInteger, Kind::kInteger}},
    {kTypeStringIfElse, "string_ifelse.gec", {FORMAT_STRING, FORMAT_BOOL}, {Kind::kString, Kind::kString}},
};

const TypeInfo& Info(int type) {
  for (const TypeInfo& info : kTypes)
    if (info.type == type)
      return info;
  // An unlisted number fails the test but still yields a valid reference, so the caller can run on
  // to its end.
  ADD_FAILURE() << type;
  return kTypes[0];
}

// One output as it arrived: the number of bool and Integer, the double of Float, the bytes
// of a String (its length member of them).
struct Seen {
  int output;
  Kind kind;
  // Members that a kind does not use stay at their defaults, which lets the defaulted comparison
  // look at all of them. A NaN in the double would make two otherwise equal records differ.
  int32_t number = 0;
  double value = 0;
  std::string bytes;
  bool operator==(const Seen&) const = default;
};
// The byte count is printed beside the text because zeros in a String are hard to see in the
// output.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << "{out " << s.output << ", kind " << static_cast<int>(s.kind) << ", " << s.number << ", " << s.value
             << ", \"" << s.bytes << "\" (" << s.bytes.size() << ")}";
}
Seen Pulse(int output = 1) { return Seen{output, Kind::kPulse, 0, 0, {}}; }
Seen Bool(int output, int32_t n) { return Seen{output, Kind::kBool, n, 0, {}}; }
Seen Int(int output, int32_t n) { return Seen{output, Kind::kInteger, n, 0, {}}; }
Seen Float(int output, double v) { return Seen{output, Kind::kFloat, 0, v, {}}; }
// A plain literal ends at its first zero when it becomes a std::string, so a text with zeros
// inside has to come with its length, as in std::string("ab\0\0\0", 5).
Seen Text(int output, std::string bytes) { return Seen{output, Kind::kString, 0, 0, std::move(bytes)}; }

// One value for an own input.
struct In {
  enum Form { kNumber, kDouble, kText, kNullText, kPulse, kNull };
  int input;
  Form form;
  int32_t number = 0;
  double value = 0;
  std::string text = {};
  int32_t lengthField = -2;  // -2: the text's length
};
In N(int input, int32_t number) { return In{input, In::kNumber, number}; }
In D(int input, double value) { return In{input, In::kDouble, 0, value}; }
In T(int input, std::string text, int32_t lengthField = -2) {
  return In{input, In::kText, 0, 0, std::move(text), lengthField};
}
In NullText(int input) { return In{input, In::kNullText}; }
In P(int input) { return In{input, In::kPulse}; }
In Null(int input) { return In{input, In::kNull}; }

// Everything that arrives on a wired output is appended to one list, in order of arrival and over
// all the elements a test has placed. A test that wires several elements or runs several rounds
// therefore clears the list before the part it wants to compare.
class GenComEngine : public tolq::testlib::LibraryInEngine {
 protected:
  GenComEngine() : LibraryInEngine(CLSID_TolqGenCom, "gencom.wvr") {}
  struct Placed : LibraryInEngine::Placed {
    int type;
  };
  int Place(int type) { return PlaceFile(Info(type).file); }
  Placed PlaceWired(int type) { return Wire(Place(type), type); }
  // Sources on every own input and a recorder on every own output of a placed component.
  Placed Wire(int component, int type) {
    // The recorder callback goes on using this reference after Wire has returned. That works
    // because Info hands out entries of the static table, never a temporary.
    const TypeInfo& info = Info(type);
    return Placed{LibraryInEngine::Wire(component, static_cast<int>(info.inputFormats.size()),
                                        static_cast<int>(info.outputs.size()),
                                        [this, &info](int output, const void* data, int size) {
                                          // Outputs count from 1 and the vector from 0, so output
                                          // 2 of an if-else takes its kind from outputs[1].
                                          seen.push_back(Read(output, info.outputs[output - 1], data, size));
                                        }),
                  type};
  }
  // Copies the datum while it is being delivered, since the sender's record and text need not
  // outlive the call. Sizes are checked here, so each test that records outputs checks them as
  // well.
  static Seen Read(int output, Kind kind, const void* data, int size) {
    Seen s{output, kind, 0, 0, {}};
    switch (kind) {
      case Kind::kPulse:
        // For a pulse the pointer itself is the datum; the address 1 must be compared and not read
        // through.
        EXPECT_EQ(data, reinterpret_cast<void*>(1));
        EXPECT_EQ(size, 4);
        break;
      case Kind::kBool:
      case Kind::kInteger:
        EXPECT_EQ(size, 4);
        std::memcpy(&s.number, data, sizeof s.number);
        break;
      case Kind::kFloat:
        EXPECT_EQ(size, 8);
        std::memcpy(&s.value, data, sizeof s.value);
        break;
      case Kind::kString: {
        EXPECT_EQ(size, 8);
        const auto* v = static_cast<const StringValue*>(data);
        // A null text or a negative length leaves the bytes empty, so in the list it looks the
        // same as an empty String.
        if (v->length >= 0 && v->text) {
          // Assigning with the length keeps zeros inside the text, and the check after it reads
          // one byte further: a text of length 3 must have its terminating zero at index 3.
          s.bytes.assign(v->text, static_cast<std::size_t>(v->length));
          EXPECT_EQ(v->text[v->length], '\0');
        }
        break;
      }
    }
    return s;
  }
  void Feed(const Placed& placed, const In& in) {
    switch (in.form) {
      case In::kNumber: FeedNumber(placed, in.input, in.number); break;
      case In::kDouble: FeedFloat(placed, in.input, in.value); break;
      case In::kText: {
        // The copy is needed because the record takes a writable pointer. It dies at the end of
        // this case, so an element that wants the text later must have copied it during the
        // delivery.
        std::string copy = in.text;
        // A length given by the test goes out even if it does not fit the text: T(2, "hello", 3)
        // sends length 3 with five letters behind it, and T(2, "ab", 5) sends 5 with only two.
        StringValue value{in.lengthField == -2 ? static_cast<int32_t>(copy.size()) : in.lengthField, copy.data()};
        FeedOwn(placed, in.input, &value, sizeof value);
        break;
      }
      case In::kNullText: {
        // The length is a plausible 3, so the null pointer is the only reason an element can have
        // to refuse this datum.
        StringValue value{3, nullptr};
        FeedOwn(placed, in.input, &value, sizeof value);
        break;
      }
      case In::kPulse: FeedPulse(placed, in.input); break;
      case In::kNull: FeedOwn(placed, in.input, nullptr, 0); break;
    }
  }
  std::vector<Seen> seen;
};

TEST(GenComLibrary, CreatesTwelveTypesAndRefusesTheOthers) {
  EXPECT_EQ(GetTolqObjectCount(), kGenComClassCount);
  // The range goes one past the catalogue above and two below, and it also crosses the gap at 5.
  for (int type = -1; type <= 14; ++type) {
    SCOPED_TRACE(type);
    // Set to null in each round because a refused number leaves the pointer unwritten; a pointer
    // left from the round before would look like a created element.
    CElemObjectUnknown* element = nullptr;
    const bool listed = type >= 1 && type <= 13 && type != 5;
    EXPECT_EQ(CreateTolqObject(type, &element), listed ? S_OK : E_FAIL);
    EXPECT_EQ(element != nullptr, listed);
    delete element;
  }
}

TEST_F(GenComEngine, EveryElementFilePlacesItsElementWithTypedPins) {
  for (const TypeInfo& info : kTypes) {
    SCOPED_TRACE(info.file);
    const int component = Place(info.type);
    ASSERT_NE(tolq::testlib::LibraryElement(*instance, component, CLSID_TolqGenCom), nullptr);
    // On the inner boundary's descriptor table B is counted for the inputs and table A for the
    // outputs.
    const auto* descriptor = instance->top().Find(component)->inner->boundaryRecords.descriptor();
    ASSERT_EQ(tolq::engine::OwnPinCount(descriptor->tableB), static_cast<int>(info.inputFormats.size()));
    ASSERT_EQ(tolq::engine::OwnPinCount(descriptor->tableA), static_cast<int>(info.outputs.size()));
  }
}

// The inputs are fed in order to one new element, and the expected list is everything it sends. An
// input that must stay silent simply has no entry, so an output too many fails the case just as a
// missing one does.
struct Case {
  const char* name;
  int type;
  std::vector<In> inputs;
  std::vector<Seen> expected;
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// In the Integer if-else case the condition starts at 0, so 5 leaves on output 2; after condition
// 1 the 6 leaves on output 1, and condition 2 is not 1, so 7 goes to output 2 again. In the String
// memory case the refused length -1, null text and null datum change nothing, which is why the
// five bytes of "ab" appear twice.
const Case kCases[] = {
    {"bool to pulse: only 0 and 1 pulse", kTypeBoolToImpuls, {N(1, 2), N(1, 0), N(1, -1), N(1, 1), Null(1)},
     {Pulse(), Pulse()}},
    {"Integer to pulse: every value", kTypeIntToImpuls, {N(1, 7), N(1, -2147483647 - 1)}, {Pulse(), Pulse()}},
    {"Float to pulse: every value", kTypeFloatToImpuls, {D(1, kNaN), D(1, 0.0)}, {Pulse(), Pulse()}},
    {"String to pulse: every value, even a null text", kTypeStringToImpuls, {T(1, ""), NullText(1), T(1, "x", -7)},
     {Pulse(), Pulse(), Pulse()}},
    {"Integer if-else: before a condition, 1, 2 and back to 1", kTypeIntIfElse,
     {N(1, 5), N(2, 1), N(1, 6), N(2, 2), N(1, 7), N(2, 1), N(1, 8), Null(1)},
     {Int(2, 5), Int(1, 6), Int(2, 7), Int(1, 8)}},
    {"bool if-else", kTypeBoolIfElse, {N(2, 1), N(1, 0), N(2, 0), N(1, 1), N(2, -1), N(1, 1)},
     {Bool(1, 0), Bool(2, 1), Bool(2, 1)}},
    {"Float if-else keeps the whole double", kTypeFloatIfElse, {D(1, 2.5), N(2, 1), D(1, -1e300), N(2, 3), D(1, 0.125)},
     {Float(2, 2.5), Float(1, -1e300), Float(2, 0.125)}},
    {"String if-else: any nonzero condition; no null text or negative length", kTypeStringIfElse,
     {T(1, "ab"), N(2, 2), T(1, "cd"), N(2, -1), T(1, ""), N(2, 0), T(1, "ef"), NullText(1), T(1, "gh", -1)},
     {Text(2, "ab"), Text(1, "cd"), Text(1, ""), Text(2, "ef")}},
    {"Integer memory: read before a store, then what was stored", kTypeMemoryInt,
     {P(1), N(2, 42), Null(2), P(1), Null(1), N(2, -3), P(1)}, {Int(1, 0), Int(1, 42), Int(1, 42), Int(1, -3)}},
    {"bool memory", kTypeMemoryBool, {P(1), N(2, 1), P(1)}, {Bool(1, 0), Bool(1, 1)}},
    {"Float memory", kTypeMemoryFloat, {P(1), D(2, 1.0 / 3), P(1), P(1)},
     {Float(1, 0.0), Float(1, 1.0 / 3), Float(1, 1.0 / 3)}},
    {"String memory: empty first; the given length is kept with zeros behind a short text", kTypeMemoryString,
     {P(1), T(2, "ab", 5), P(1), T(2, "x", -1), NullText(2), Null(2), P(1), T(2, "hello", 3), P(1), T(2, ""), P(1)},
     {Text(1, ""), Text(1, std::string("ab\0\0\0", 5)), Text(1, std::string("ab\0\0\0", 5)), Text(1, "hel"),
      Text(1, "")}},
};

TEST_F(GenComEngine, ElementsAnswerTheirInputs) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The cases share one engine, and with it the list, so the outputs of the case before must go
    // first. A newly placed element per case makes sure no stored value or condition is carried
    // over.
    seen.clear();
    const Placed placed = PlaceWired(c.type);
    for (const In& in : c.inputs)
      Feed(placed, in);
    EXPECT_EQ(seen, c.expected);
  }
}

TEST_F(GenComEngine, StringIfElsePassesTheSendersTextAndTheMemoryKeepsItsOwn) {
  const Placed pass = PlaceWired(kTypeStringIfElse);
  char sender[] = "abc";
  const char* passed = nullptr;
  StringValue value{3, sender};
  // A second recorder beside the one from PlaceWired, because that one keeps only the bytes and
  // this test needs the address of the text.
  const int recorder = tolq::testlib::AddRecorder(*instance, [&](RecordingElement&, SCPU*, int input, void* data, int) {
    if (input == tolq::testlib::kValueInput)
      passed = static_cast<const StringValue*>(data)->text;
  });
  // No condition has been fed, so it is still 0 and the value leaves on the false output.
  tolq::testlib::WireToRecorder(*instance, pass.component, CIfElse::kFalseOutput, recorder);
  // Fed straight to the source: the fixture's own Feed would send a copy of the text, and the
  // address could not be compared with the sender's.
  tolq::testlib::Feed(*instance, pass.sources[0], &value, sizeof value);
  EXPECT_EQ(passed, sender);

  const Placed memory = PlaceWired(kTypeMemoryString);
  seen.clear();
  tolq::testlib::Feed(*instance, memory.sources[1], &value, sizeof value);
  // The sender's buffer changes after the store. A memory that had kept the pointer would now send
  // "xyz" and not "abc".
  std::memcpy(sender, "xyz", 3);
  Feed(memory, P(1));
  EXPECT_EQ(seen, std::vector<Seen>{Text(1, "abc")});
}

// Values and conditions survive a reset and a save: after reopening, every memory sends
// what it had, every if-else routes by its condition and the state bytes are the same.
TEST_F(GenComEngine, ValuesSurviveResetAndSave) {
  const Placed boolMemory = PlaceWired(kTypeMemoryBool);
  const Placed intMemory = PlaceWired(kTypeMemoryInt);
  const Placed floatMemory = PlaceWired(kTypeMemoryFloat);
  const Placed textMemory = PlaceWired(kTypeMemoryString);
  const Placed choice = PlaceWired(kTypeIntIfElse);
  const Placed pulse = PlaceWired(kTypeBoolToImpuls);
  Feed(boolMemory, N(2, 1));
  Feed(intMemory, N(2, 77));
  Feed(floatMemory, D(2, -2.75));
  Feed(textMemory, T(2, "ab", 4));
  // With condition 1 the later 9 comes out on output 1; had the condition been lost it would come
  // out on output 2.
  Feed(choice, N(2, 1));
  EXPECT_EQ(instance->Reset(), ENGINE_OK);
  const std::vector<Seen> expected = {Bool(1, 1), Int(1, 77), Float(1, -2.75), Text(1, std::string("ab\0\0", 4)),
                                      Int(1, 9)};
  // The last element in the list has to be the if-else, which gets the number 9; those before it
  // are memories and get a read pulse. The order of the list is also the order of the expected
  // outputs.
  const auto readAll = [&](const std::vector<Placed>& placed) {
    for (std::size_t i = 0; i + 1 < placed.size(); ++i)
      Feed(placed[i], P(1));
    Feed(placed.back(), N(1, 9));
  };
  std::vector<Placed> all = {boolMemory, intMemory, floatMemory, textMemory, choice};
  seen.clear();
  readAll(all);
  EXPECT_EQ(seen, expected);

  std::vector<std::vector<BYTE>> before;
  for (const Placed& p : all)
    before.push_back(tolq::testlib::SavedElementState(*tolq::testlib::LibraryElement(*instance, p.component,
                                                                                     CLSID_TolqGenCom)));
  // Record sizes as stored: bool and Integer 20, Float 24, String 24 + its 4 bytes.
  const std::size_t plain = tolq::testlib::SavedElementState(
                                *tolq::testlib::LibraryElement(*instance, pulse.component, CLSID_TolqGenCom))
                                .size();
  // The pulse element's state is the common part that is subtracted. A bool memory adds one more
  // record: a length word of 4, then 16 version bytes and 4 of value. The Float record has 8 bytes
  // of value, and the String record 8 bytes of fields followed by a second record with its own
  // length word and the 4 text bytes. The if-else adds just the 4 bytes of its condition, so its
  // last value is not part of the state.
  EXPECT_EQ(before[0].size() - plain, 4u + 20u);
  EXPECT_EQ(before[2].size() - plain, 4u + 24u);
  EXPECT_EQ(before[3].size() - plain, 4u + 24u + 4u + 4u);
  EXPECT_EQ(before[4].size() - plain, 4u);

  tolq::testlib::SaveAndReopen(&instance, "gencom_zustand.wvr");
  seen.clear();
  for (std::size_t i = 0; i < all.size(); ++i) {
    const auto* e = tolq::testlib::LibraryElement(*instance, all[i].component, CLSID_TolqGenCom);
    ASSERT_NE(e, nullptr);
    // Compared before anything is fed to the reopened elements, so the bytes are what loading
    // alone has produced.
    EXPECT_EQ(tolq::testlib::SavedElementState(*e), before[i]) << i;
    // The component numbers still find their elements after reopening, but sources and recorders
    // are wired anew for the second round.
    all[i] = Wire(all[i].component, all[i].type);
  }
  readAll(all);
  EXPECT_EQ(seen, expected);
}

// ---- State blocks fed straight to the element objects -------------------------------------
std::unique_ptr<CElemObjectBase> New(int type) {
  CElemObjectUnknown* element = nullptr;
  EXPECT_EQ(CreateGenComElement(type, &element), S_OK);
  // The caller owns what the catalogue function creates, so the pointer goes straight into a
  // unique_ptr.
  return std::unique_ptr<CElemObjectBase>(static_cast<CElemObjectBase*>(element));
}

// Loads a block {head, own records...} from a guarded buffer.
void LoadRecords(CElemObjectBase& element, const std::vector<std::vector<BYTE>>& records) {
  std::vector<BYTE> block;
  const auto put = [&](int32_t word) {
    const auto* p = reinterpret_cast<const BYTE*>(&word);
    block.insert(block.end(), p, p + 4);
  };
  put(-1);
  for (const auto& record : records) {
    // Each record is preceded by its own byte count: one record of 20 bytes makes a block of 4 + 4
    // + 20 = 28 bytes.
    put(static_cast<int32_t>(record.size()));
    block.insert(block.end(), record.begin(), record.end());
  }
  GuardedBuffer guarded(block);
  element.LoadState(guarded.data(), static_cast<int>(block.size()));
}

// A version text of 16 bytes, then these bytes.
std::vector<BYTE> Record(const char* version, const void* fields, std::size_t size) {
  // The 15 characters of a version text and a terminating zero fill the 16 bytes exactly; a longer
  // text would not fit. The size of the fields is free, so a test can cut a field in the middle.
  std::vector<BYTE> bytes(16, 0);
  std::memcpy(bytes.data(), version, std::strlen(version));
  const auto* p = static_cast<const BYTE*>(fields);
  bytes.insert(bytes.end(), p, p + size);
  return bytes;
}
constexpr char kGood[] = "Version 01.0000";

TEST(GenComState, EveryTypeSurvivesEveryTruncation) {
  for (const TypeInfo& info : kTypes) {
    SCOPED_TRACE(info.file);
    auto written = New(info.type);
    // A String memory with a text record; an if-else with a condition.
    if (info.type == kTypeMemoryString) {
      // The cast only satisfies the record's writable pointer; the memory copies the text and does
      // not change it.
      StringValue value{3, const_cast<char*>("abc")};
      static_cast<CMemoryString&>(*written).Store(&value);
    }
    const std::vector<BYTE> state = tolq::testing::SavedState(*written);
    // Runs over every proper prefix of the state, so the cut falls inside length words, version
    // texts and fields as well as between records. The loaded values are not compared: the element
    // has to get through the load and still be able to save itself.
    for (std::size_t size = 0; size < state.size(); ++size) {
      std::vector<BYTE> cut(state.begin(), state.begin() + static_cast<std::ptrdiff_t>(size));
      auto read = New(info.type);
      GuardedBuffer guarded(cut);
      // A block of no bytes is passed as a null pointer with the size 0.
      read->LoadState(size ? guarded.data() : nullptr, static_cast<int>(size));
      EXPECT_FALSE(tolq::testing::SavedState(*read).empty());
    }
  }
}

TEST(GenComState, DamagedRecordsLeaveDefaultsOrWhatTheyHold) {
  const int32_t condition = 1;
  const double value = 6.5;
  struct {
    // These two words are the 8 bytes of fields behind the version text in a String memory's first
    // record; the text itself follows as a record of its own.
    int32_t length, reserved;
  } text{5, 0};

  Cint_ifelse otherVersion;
  LoadRecords(otherVersion, {Record("Version 02.0000", &condition, 4)});
  EXPECT_EQ(otherVersion.Condition(), 0);
  Cint_ifelse shortCondition;
  // Three of the four condition bytes: the version fits, but the field is incomplete and must not
  // be taken in part.
  LoadRecords(shortCondition, {Record(kGood, &condition, 3)});
  EXPECT_EQ(shortCondition.Condition(), 0);
  Cint_ifelse good;
  LoadRecords(good, {Record(kGood, &condition, 4)});
  EXPECT_EQ(good.Condition(), 1);

  // Half a double is no value.
  CMemoryFloat halfDouble;
  LoadRecords(halfDouble, {Record(kGood, &value, 4)});
  EXPECT_EQ(halfDouble.Stored(), 0.0);
  CMemoryFloat whole;
  LoadRecords(whole, {Record(kGood, &value, 8)});
  EXPECT_EQ(whole.Stored(), 6.5);

  // A text record shorter than the stored length holds the whole text there is.
  CMemoryString shortText;
  // The stored length says 5 but the text record has 2 bytes, so the smaller number becomes the
  // length.
  LoadRecords(shortText, {Record(kGood, &text, sizeof text), {'a', 'b'}});
  EXPECT_EQ(shortText.Length(), 2);
  EXPECT_STREQ(shortText.Text(), "ab");
  // A length that asks for two gigabytes reads only its record.
  text.length = 0x7FFFFFFF;
  CMemoryString huge;
  LoadRecords(huge, {Record(kGood, &text, sizeof text), {'x', 'y', 'z'}});
  EXPECT_EQ(huge.Length(), 3);
  EXPECT_STREQ(huge.Text(), "xyz");
  // A missing text record gives the empty text; a negative length reads no text record.
  CMemoryString missing;
  // The length is still 0x7FFFFFFF from the case before; with no text record there are 0 bytes to
  // take.
  LoadRecords(missing, {Record(kGood, &text, sizeof text)});
  EXPECT_EQ(missing.Length(), 0);
  EXPECT_STREQ(missing.Text(), "");
  text.length = -4;
  CMemoryString negative;
  LoadRecords(negative, {Record(kGood, &text, sizeof text)});
  EXPECT_EQ(negative.Length(), 0);
  EXPECT_STREQ(negative.Text(), "");
  // Zeros inside the stored text are kept up to its length.
  text.length = 4;
  CMemoryString zeros;
  LoadRecords(zeros, {Record(kGood, &text, sizeof text), {'a', 0, 'b', 'c'}});
  EXPECT_EQ(zeros.Length(), 4);
  // The text is taken up to its first zero and filled up with zeros, so 'b' and 'c' are gone while
  // the length stays 4. Five bytes are compared to include the terminating zero.
  EXPECT_EQ(std::string(zeros.Text(), 5), std::string("a\0\0\0\0", 5));
}

}  // namespace
}  // namespace tolq::gencom
