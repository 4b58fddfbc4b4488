// TolqDate in a real engine: every component placed from its element file, fed by recorders
// and watched on all its own outputs, on a clock the test sets; saved and reopened; and
// loaded from damaged state blocks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "values/Formats.h"
#include "DateClock.h"
#include "DateElements.h"
#include "DateLibrary.h"
#include "testing/framework/GuardedBuffer.h"
#include "testing/framework/SavedState.h"
#include "engine/src/DiagramFile.h"
#include "engine/src/Instance.h"
#include "testing/framework/recording/LibraryInEngine.h"
#include "framework/LibraryServer.h"
#include "testing/framework/recording/RecorderWiring.h"
#include "testing/framework/recording/RecordingLibrary.h"

namespace tolq::date {
namespace {

using tolq::StringValue;
using tolq::engine::Diagram;
using tolq::engine::Element;
using tolq::engine::Instance;
using tolq::testlib::RecordingElement;

// Indexed by type - 1, so the order must follow DateType. Place also builds the element file name
// from these texts: type 9 gives "TolqDate_CDatum.gec".
const char* const kClasses[kDateClassCount] = {
    "CSchaltjahr",   "CTagesnummer",  "CMonat",          "CKonvMonat_zu_Zahl", "CKonvZahl_zu_Monat",
    "CKonvWochentag_zu_Zahl", "CKonvertZahl_zu_Wochentag", "CWochentag", "CDatum", "CTag_im_Monat",
    "COstersonntag", "CDatum_splitten", "CHeute", "CJetzt", "CJetzt2", "CMillisekunden_seit_WinStart"};
// Own inputs and outputs per type.
constexpr int kOwnPins[kDateClassCount][2] = {{1, 1}, {3, 1}, {2, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {2, 1},
                                              {1, 4}, {2, 2}, {1, 1}, {1, 4}, {1, 1}, {2, 1}, {3, 1}, {1, 1}};

enum class Out { kNumber, kText, kFloat };
// What arrives on an own output: texts on output 1 of the name and clock components, the
// uptime as a double, every other output an Integer.
Out OutputKind(int type, int output) {
  // The recorder interprets raw bytes by this answer. A component with text output that is not
  // listed here would fall to the default, and the first four bytes of its string value would be
  // compared as a number.
  switch (type) {
    case kTypeKonvZahlZuMonat:
    case kTypeKonvertZahlZuWochentag:
    case kTypeHeute:
    case kTypeJetzt:
    case kTypeJetzt2: return Out::kText;
    case kTypeDatum: return output == CDatum::kNameOutput ? Out::kText : Out::kNumber;
    case kTypeMillisekundenSeitWinStart: return Out::kFloat;
    default: return Out::kNumber;
  }
}

// One output as it arrived.
struct Seen {
  // Only the member that fits the output's kind is filled; the others keep their defaults. That
  // lets the defaulted comparison cover the whole record and also catch a value that arrived as
  // the wrong kind.
  int output;
  int32_t number = 0;
  double value = 0;
  std::string text;
  bool operator==(const Seen&) const = default;
};
// GoogleTest finds this operator by argument-dependent lookup and uses it to print the two lists
// when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << "{" << s.output << ", " << s.number << ", " << s.value << ", \"" << s.text << "\"}";
}
// Number and Text build expected records with the unused members at the same defaults that the
// recorder leaves, which equality depends on.
Seen Number(int output, int32_t number) { return Seen{output, number, 0, {}}; }
Seen Text(int output, const char* text) { return Seen{output, 0, 0, text}; }

// The clock of these tests: 5 March 2026, 12:05:07.009, an uptime of 2^32 - 16 ms.
class FixedClock final : public Clock {
 public:
  // Minute, second, millisecond, day and month are all below ten, so the expected texts show the
  // zero padding: "05.03.2026" and "12:05:07.009". The weekday counts from Sunday as 0, and 4 is
  // the Thursday on which this date falls.
  SYSTEMTIME LocalTime() const override {
    SYSTEMTIME time{};
    time.wYear = 2026;
    time.wMonth = 3;
    time.wDay = 5;
    time.wDayOfWeek = 4;
    time.wHour = 12;
    time.wMinute = 5;
    time.wSecond = 7;
    time.wMilliseconds = 9;
    return time;
  }
  DWORD TickCount() const override { return 0xFFFFFFF0u; }
};

// One value for an own input.
struct In {
  // kNullText sends a string value whose text pointer is null, and kPulse sends no value of its
  // own; number and text are unused for both.
  enum Kind { kNumber, kText, kNullText, kPulse };
  int input;
  Kind kind;
  int32_t number = 0;
  std::string text = {};
  std::optional<int32_t> lengthField = {};  // none: the text's length
};
In N(int input, int32_t number) { return In{input, In::kNumber, number}; }
// The optional length replaces the real one in the string value only. T(1, "31.03.2024", 12) thus
// sends ten characters that claim to be twelve.
In T(int input, std::string text, std::optional<int32_t> lengthField = {}) { return In{input, In::kText, 0, std::move(text), lengthField}; }
In P(int input) { return In{input, In::kPulse}; }

// Runs the library inside an engine with a fixed clock. Place puts a component into the diagram,
// Wire attaches sources and recorders to its own pins, Feed sends one value, and whatever the
// component answers is appended to seen in order of arrival.
class DateEngine : public tolq::testlib::LibraryInEngine {
 protected:
  DateEngine() : LibraryInEngine(CLSID_TolqDate, "datum.wvr") {}
  void SetUp() override {
    // The clock is swapped before the base fixture starts, so no component can be created ahead of
    // it. The returned former clock is kept for TearDown.
    former_ = ReplaceClock(&clock_);
    LibraryInEngine::SetUp();
  }
  void TearDown() override {
    // clock_ is a member of this fixture, so the library must stop pointing to it before the
    // fixture is destroyed.
    ReplaceClock(former_);
    LibraryInEngine::TearDown();
  }
  int Place(int type) { return PlaceFile(std::string("TolqDate_") + kClasses[type - 1] + ".gec"); }
  const Element* DateElement(int component) { return ElementOf(component); }
  // A placed component with a source on every own input and a recorder on every own output.
  Placed PlaceWired(int type) { return Wire(Place(type), type); }
  // Sources and recorders for a component that is already placed.
  Placed Wire(int component, int type) {
    // The pin counts come from the table by type - 1. The callback captures the type because the
    // recorder passes only the output number and the bytes, and both type and output are needed to
    // tell how to read them.
    return LibraryInEngine::Wire(component, kOwnPins[type - 1][0], kOwnPins[type - 1][1],
                                 [this, type](int k, const void* data, int) {
                                   // A call without data leaves no entry in seen, so the expected
                                   // lists contain only outputs that carried a value.
                                   if (!data)
                                     return;
                                   const Out kind = OutputKind(type, k);
                                   Seen s{k, 0, 0, {}};
                                   if (kind == Out::kText) {
                                     const auto* v = static_cast<const StringValue*>(data);
                                     s.text.assign(v->text, static_cast<std::size_t>(v->length));
                                     // The length excludes the terminator, yet a zero must follow
                                     // the text at that position. Comparing the characters alone
                                     // would not notice a missing one.
                                     EXPECT_EQ(v->text[v->length], '\0');
                                   } else if (kind == Out::kFloat) {
                                     // The bytes are copied rather than read through a cast
                                     // pointer, so nothing is assumed about the alignment of the
                                     // recorded data.
                                     std::memcpy(&s.value, data, sizeof s.value);
                                   } else {
                                     std::memcpy(&s.number, data, sizeof s.number);
                                   }
                                   seen.push_back(s);
                                 });
  }
  void Feed(const Placed& placed, const In& in) {
    switch (in.kind) {
      case In::kNumber: FeedNumber(placed, in.input, in.number); break;
      case In::kText: {
        // The string value takes a pointer to writable characters while the case is const, so a
        // local copy supplies them. It lives until the end of this block and therefore outlasts
        // the FeedOwn call.
        std::string copy = in.text;
        StringValue value{in.lengthField.value_or(static_cast<int32_t>(copy.size())), copy.data()};
        FeedOwn(placed, in.input, &value, sizeof value);
        break;
      }
      case In::kNullText: {
        // Ten is the length of a full "dd.mm.yyyy" text, so a check of the length alone would let
        // this value through; the null pointer itself has to be noticed.
        StringValue value{10, nullptr};
        FeedOwn(placed, in.input, &value, sizeof value);
        break;
      }
      case In::kPulse: FeedPulse(placed, in.input); break;
    }
  }
  FixedClock clock_;
  const Clock* former_ = nullptr;
  // Shared by the recorders of all components wired in a test. With several components, the order
  // of feeding decides whose answer stands where.
  std::vector<Seen> seen;
};

TEST_F(DateEngine, EveryElementFilePlacesItsComponentWithItsPins) {
  for (int type = 1; type <= kDateClassCount; ++type) {
    SCOPED_TRACE(kClasses[type - 1]);
    const int component = Place(type);
    ASSERT_NE(DateElement(component), nullptr);
    // The comparisons below show the layout: tableB describes the input pins and tableA the output
    // pins. OwnPinCount must match kOwnPins, which leaves out the standard pins.
    const auto* descriptor = Inner(component).boundaryRecords.descriptor();
    EXPECT_EQ(tolq::engine::OwnPinCount(descriptor->tableB), kOwnPins[type - 1][0]);
    EXPECT_EQ(tolq::engine::OwnPinCount(descriptor->tableA), kOwnPins[type - 1][1]);
  }
}

// The inputs go one after another to a single component, and expected is the complete stream of
// answers. A refused input is visible only because no entry, or an error entry, appears for it.
struct Case {
  const char* name;
  int type;
  std::vector<In> inputs;
  std::vector<Seen> expected;
};

// Well formed in every position, but the year is beyond 32 bits. kCases copies this string while
// it is being initialised, so the definition has to stay above it.
const std::string k30DigitYear = "01.01." + std::string(30, '9');

// In the first case day 31 excludes April, so month 4 is dropped and month 5 taken; 2024 then
// completes 31 + 29 + 31 + 30 + 31 = 152. The month case shows that an answer uses up both
// collected values: year 2023 with 400, clamped to 365, gives 12, and the next answer needs a new
// pair. CDatum sends outputs 2, 4 and 3 before the name on output 1, and reads year 99 as 2099.
// CDatum_splitten refuses a two-digit year and answers a refused text with zeros on outputs 1 to
// 3, leaving output 4 silent.
const Case kCases[] = {
    {"day number: the month that the day excludes is refused", kTypeTagesnummer,
     {N(1, 31), N(2, 4), N(2, 5), N(3, 2024)}, {Number(1, 152)}},
    {"day number: a year without 29 February is refused", kTypeTagesnummer,
     {N(1, 29), N(2, 2), N(3, 2023), N(3, 2024)}, {Number(1, 60)}},
    {"day number: month 13 before a day is refused", kTypeTagesnummer,
     {N(2, 13), N(1, 5), N(3, 2024), N(2, 2)}, {Number(1, 36)}},
    {"day number: hostile numbers are refused", kTypeTagesnummer,
     {N(1, -1), N(1, 0), N(2, 2147483647), N(3, 0), N(3, -1), N(1, 1), N(2, 1), N(3, 2147483647)},
     {Number(1, 1)}},
    {"month: day numbers are clamped to the year", kTypeMonat,
     {N(1, 2023), N(2, 400), N(1, 2023), N(2, 0), N(2, 60), N(1, 2024)}, {Number(1, 12), Number(1, 1), Number(1, 2)}},
    {"day in month: the year that excludes the day number is refused", kTypeTagImMonat,
     {N(1, 2024), N(2, 60), N(2, 366), N(1, 2023), N(1, 2024)},
     {Number(1, 2), Number(2, 29), Number(1, 12), Number(2, 31)}},
    {"weekday: a day number before the year is refused", kTypeWochentag,
     {N(2, 91), N(1, 2024), N(2, 91), N(1, 0), N(1, 2147483647), N(2, 1)}, {Number(1, 1), Number(1, 3)}},
    {"date text to weekday and numbers", kTypeDatum,
     {T(1, "31.03.2024"), T(1, "29.02.2023"), T(1, "1.3.2024"), T(1, "05.03.99")},
     {Number(2, 91), Number(4, 2024), Number(3, 1), Text(1, "Sonntag"), Text(1, "Datum existiert nicht."),
      Text(1, "Falsches Datumsformat."), Number(2, 64), Number(4, 2099), Number(3, 0), Text(1, "Donnerstag")}},
    {"date text: lengths and pointers the text does not hold are wrong forms", kTypeDatum,
     {T(1, "31.03.2024", 12), T(1, "31.03.2024", 0), T(1, "31.03.2024", -5), In{1, In::kNullText},
      T(1, "31.03.202"), T(1, k30DigitYear), T(1, std::string(40000, '1'))},
     std::vector<Seen>(7, Text(1, "Falsches Datumsformat."))},
    {"date split", kTypeDatumSplitten,
     {T(1, "31.03.24"), T(1, "31.03.2024"), T(1, "29.02.2023"), T(1, k30DigitYear), T(1, "01.01.12345"),
      T(1, "31.03.2024", 12)},
     {Number(1, 0), Number(2, 0), Number(3, 0), Number(1, 31), Number(2, 3), Number(3, 2024), Number(4, 1),
      Number(1, 0), Number(2, 0), Number(3, 0), Number(1, 0), Number(2, 0), Number(3, 0), Number(1, 1), Number(2, 1),
      Number(3, 12345), Number(4, 0), Number(1, 0), Number(2, 0), Number(3, 0)}},
    {"month names by the code page's case mapping", kTypeKonvMonatZuZahl,
     {T(1, "M\xC4RZ"), T(1, "m\xE4r"), T(1, "Mar"), T(1, "Maerz"), T(1, "dezember"), T(1, "OKT"), In{1, In::kNullText},
      T(1, "Mai", 40000)},
     {Number(1, 3), Number(1, 3), Number(1, 3), Number(1, 12), Number(1, 10), Number(1, 5)}},
    {"month numbers are clamped", kTypeKonvZahlZuMonat, {N(1, 0), N(1, 3), N(1, 13)},
     {Text(1, "Januar"), Text(1, "M\xE4rz"), Text(1, "Dezember")}},
    {"weekday names and their short forms", kTypeKonvWochentagZuZahl,
     {T(1, "sonntag"), T(1, "SA"), T(1, "Sonn"), T(1, "")}, {Number(1, 1), Number(1, 7)}},
    {"weekday numbers are clamped", kTypeKonvertZahlZuWochentag, {N(1, 0), N(1, 9), N(1, 4)},
     {Text(1, "Sonntag"), Text(1, "Samstag"), Text(1, "Mittwoch")}},
    {"Easter Sunday", kTypeOstersonntag, {N(1, 2025), N(1, 2024)}, {Number(1, 110), Number(1, 91)}},
    {"leap years", kTypeSchaltjahr, {N(1, 2024), N(1, 1900), N(1, 2000)}, {Number(1, 1), Number(1, 0), Number(1, 1)}},
    {"today", kTypeHeute, {P(1)}, {Text(1, "05.03.2026")}},
    {"now", kTypeJetzt, {P(1), P(2)}, {Text(1, "12:05"), Text(1, "12:05:07")}},
    {"now with milliseconds", kTypeJetzt2, {P(3), P(1)}, {Text(1, "12:05:07.009"), Text(1, "12:05")}},
};

TEST_F(DateEngine, ComponentsAnswerTheirInputs) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // All cases share one fixture and one diagram, so answers from the previous case must be
    // removed. The earlier components stay placed but are not fed again.
    seen.clear();
    const Placed placed = PlaceWired(c.type);
    for (const In& in : c.inputs)
      Feed(placed, in);
    // Compared directly after the last Feed, without waiting: the answers must have reached the
    // recorders by the time Feed returns.
    EXPECT_EQ(seen, c.expected);
  }
}

TEST_F(DateEngine, UptimeIsUnsigned) {
  const Placed placed = PlaceWired(kTypeMillisekundenSeitWinStart);
  Feed(placed, P(1));
  ASSERT_EQ(seen.size(), 1u);
  // The tick count 0xFFFFFFF0 is 4294967280 when unsigned; passing through a signed 32-bit integer
  // would turn it into -16. A double holds every 32-bit integer exactly, so plain equality is
  // enough.
  EXPECT_EQ(seen[0].value, 4294967280.0);
}

TEST_F(DateEngine, RealClockGivesTextsOfTheirForm) {
  // The return value can be dropped, because former_ from SetUp already holds the clock that
  // TearDown puts back.
  ReplaceClock(nullptr);
  const Placed today = PlaceWired(kTypeHeute);
  const Placed now = PlaceWired(kTypeJetzt2);
  Feed(today, P(1));
  Feed(now, P(1));
  Feed(now, P(2));
  Feed(now, P(3));
  // A 'd' stands for any digit and every other character for itself. Only the shape is checked,
  // since the real time is not known in advance. The order matches the four pulses above.
  const char* const forms[] = {"dd.dd.dddd", "dd:dd", "dd:dd:dd", "dd:dd:dd.ddd"};
  ASSERT_EQ(seen.size(), std::size(forms));
  for (std::size_t i = 0; i < seen.size(); ++i) {
    const std::string& text = seen[i].text;
    // Must end the test on a mismatch, as the loop below indexes the form with positions of the
    // text.
    ASSERT_EQ(text.size(), std::strlen(forms[i])) << text;
    for (std::size_t j = 0; j < text.size(); ++j)
      EXPECT_TRUE(forms[i][j] == 'd' ? text[j] >= '0' && text[j] <= '9' : text[j] == forms[i][j]) << text;
  }
}

// Every type saved mid-way: the collecting components with some inputs received. After
// reopening, each element has the same state bytes, and the collecting ones complete with
// just their missing inputs.
TEST_F(DateEngine, SavedDiagramKeepsStateAndWaitingInputs) {
  std::vector<Placed> placed;
  for (int type = 1; type <= kDateClassCount; ++type)
    placed.push_back(PlaceWired(type));
  // Each collecting component is left one input short. CTag_im_Monat may start with its day
  // number, whereas CWochentag refuses a day number before the year and is therefore given the
  // year. CSchaltjahr and CDatum_splitten need no second input and simply have a value to keep.
  Feed(placed[kTypeSchaltjahr - 1], N(1, 1999));
  Feed(placed[kTypeTagesnummer - 1], N(1, 31));
  Feed(placed[kTypeTagesnummer - 1], N(3, 2024));
  Feed(placed[kTypeMonat - 1], N(1, 2024));
  Feed(placed[kTypeTagImMonat - 1], N(2, 366));
  Feed(placed[kTypeWochentag - 1], N(1, 2024));
  Feed(placed[kTypeDatumSplitten - 1], T(1, "29.02.2024"));
  std::vector<std::vector<BYTE>> before;
  for (const Placed& p : placed)
    before.push_back(tolq::testlib::SavedElementState(*DateElement(p.component)));
  // CDatum stores only the version record, so the difference is exactly the six 32-bit fields of
  // DayMonthYearFields.
  EXPECT_EQ(before[kTypeTagesnummer - 1].size() - before[kTypeDatum - 1].size(), 24u);

  tolq::testlib::SaveAndReopen(&instance, "tolqdate_zustand.wvr");
  seen.clear();
  for (std::size_t i = 0; i < placed.size(); ++i) {
    SCOPED_TRACE(kClasses[i]);
    // Elements are looked up again by component number after the reopening; pointers obtained
    // before it belong to the old diagram.
    const Element* e = DateElement(placed[i].component);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(tolq::testlib::SavedElementState(*e), before[i]);
  }
  EXPECT_EQ(Object<CSchaltjahr>(placed[kTypeSchaltjahr - 1].component)->Year(), 1999);
  const SplitDateFields split = Object<CDatum_splitten>(placed[kTypeDatumSplitten - 1].component)->Fields();
  EXPECT_EQ(split.day, 29);
  EXPECT_EQ(split.leap, 1);
  // Only the missing month completes the day number.
  const DayMonthYearFields days = Object<CTagesnummer>(placed[kTypeTagesnummer - 1].component)->Fields();
  // Each flag is 0 or 1, so a sum of 2 means that day and year came back as received and the month
  // is still awaited.
  EXPECT_EQ(days.dayReceived + days.monthReceived + days.yearReceived, 2);
  const YearDayFields weekday = Object<CWochentag>(placed[kTypeWochentag - 1].component)->Fields();
  EXPECT_EQ(weekday.yearReceived, 1);
  EXPECT_EQ(weekday.year, 2024);

  // Wired anew, each collecting component completes with its one missing input.
  Feed(Wire(placed[kTypeTagesnummer - 1].component, kTypeTagesnummer), N(2, 5));
  Feed(Wire(placed[kTypeWochentag - 1].component, kTypeWochentag), N(2, 91));
  Feed(Wire(placed[kTypeTagImMonat - 1].component, kTypeTagImMonat), N(1, 2024));
  Feed(Wire(placed[kTypeMonat - 1].component, kTypeMonat), N(2, 32));
  // In feeding order: 31 May 2024 is day 152; day 91 of 2024 is a Sunday, number 1; day 366 gives
  // month 12 and day 31 on two outputs; day 32 lies in February.
  EXPECT_EQ(seen, (std::vector<Seen>{Number(1, 152), Number(1, 1), Number(1, 12), Number(2, 31), Number(1, 2)}));
}

// ---- State blocks fed straight to the component objects ----------------------------------
std::unique_ptr<CElemObjectBase> New(int type) {
  // Starts as null so that a failed creation does not leave an undefined pointer to be wrapped.
  // The unique_ptr then owns the element and deletes it when the test lets go of it.
  CElemObjectUnknown* element = nullptr;
  EXPECT_EQ(CreateDateElement(type, &element), S_OK);
  return std::unique_ptr<CElemObjectBase>(static_cast<CElemObjectBase*>(element));
}

// Loads a block {head, one own record} from a guarded buffer.
void LoadOwnRecord(CElemObjectBase& element, const std::vector<BYTE>& record) {
  std::vector<BYTE> block(8);
  // The second number is the record's size in bytes, taken after any shortening. The head
  // therefore always agrees with the block, and only the record's own content is damaged.
  const int32_t head[2] = {-1, static_cast<int32_t>(record.size())};
  std::memcpy(block.data(), head, sizeof head);
  block.insert(block.end(), record.begin(), record.end());
  GuardedBuffer guarded(block);
  element.LoadState(guarded.data(), static_cast<int>(block.size()));
}

// A version text of 16 bytes followed by these fields, less `cut` bytes at the end.
std::vector<BYTE> Record(const char* version, std::vector<int32_t> fields, std::size_t cut = 0) {
  // The version text has 15 characters, so the zero-filled 16 bytes also hold its terminator. A
  // longer text than 16 characters would write past the vector.
  std::vector<BYTE> bytes(16, 0);
  std::memcpy(bytes.data(), version, std::strlen(version));
  // The fields follow as four bytes each in the machine's own order, so callers must list them in
  // the order of the component's field struct.
  for (int32_t f : fields) {
    const auto* p = reinterpret_cast<const BYTE*>(&f);
    bytes.insert(bytes.end(), p, p + 4);
  }
  // cut must not exceed the record's size, as the unsigned subtraction would wrap round to a huge
  // length.
  bytes.resize(bytes.size() - cut);
  return bytes;
}
constexpr char kGood[] = "Version 01.0000";

TEST(DateState, EveryTypeSurvivesEveryTruncationAndAnotherVersion) {
  for (int type = 1; type <= kDateClassCount; ++type) {
    SCOPED_TRACE(kClasses[type - 1]);
    auto written = New(type);
    const std::vector<BYTE> state = tolq::testing::SavedState(*written);
    // Tries every proper prefix of the state, from nothing to one byte short, each on a fresh
    // element so that no earlier load can influence it. The element must come through the load and
    // still be able to save itself.
    for (std::size_t size = 0; size < state.size(); ++size) {
      std::vector<BYTE> cut(state.begin(), state.begin() + static_cast<std::ptrdiff_t>(size));
      auto read = New(type);
      GuardedBuffer guarded(cut);
      // Size 0 is passed as a null pointer, which also covers loading with no block at all.
      read->LoadState(size ? guarded.data() : nullptr, static_cast<int>(size));
      EXPECT_FALSE(tolq::testing::SavedState(*read).empty());
    }
    auto other = New(type);
    LoadOwnRecord(*other, Record("Version 02.0000", {2024, 60, 1, 1, 1, 1}));
    // state came from an untouched element of the same type, so equality shows that nothing of the
    // foreign record was taken over.
    EXPECT_EQ(tolq::testing::SavedState(*other), state);
  }
}

TEST(DateState, DamagedRecordsGiveDefaultsOrWhatTheyHold) {
  CTagesnummer days;
  // Flags of 7 count as set; a day of -5 was never accepted and is dropped.
  LoadOwnRecord(days, Record(kGood, {-5, 3, 2024, 7, 7, 7}));
  // Each flag is judged with its own value: the refused day loses its flag, while month 3 and year
  // 2024 keep theirs, normalised from 7 to 1.
  EXPECT_EQ(days.Fields().dayReceived, 0);
  EXPECT_EQ(days.Fields().monthReceived, 1);
  EXPECT_EQ(days.Fields().yearReceived, 1);
  EXPECT_EQ(days.Fields().month, 3);

  // A record cut inside its fifth field: the first four are taken, the cut one is not.
  CTagesnummer cut;
  // Five fields less two bytes leave 18 bytes after the version: four whole fields, ending with
  // dayReceived, and half of monthReceived.
  LoadOwnRecord(cut, Record(kGood, {4, 3, 2024, 1, 1}, 2));
  EXPECT_EQ(cut.Fields().day, 4);
  EXPECT_EQ(cut.Fields().dayReceived, 1);
  EXPECT_EQ(cut.Fields().monthReceived, 0);

  // A day number outside the stored year is not one the component would hold.
  CWochentag weekday;
  // 2023 has 365 days, so 366 is dropped on loading while the year remains usable and only a new
  // day number is needed.
  LoadOwnRecord(weekday, Record(kGood, {2023, 366, 1, 1}));
  EXPECT_EQ(weekday.Fields().dayReceived, 0);
  EXPECT_EQ(weekday.Fields().yearReceived, 1);

  // A date that does not exist is no last valid date; a 3-byte record holds no field.
  CDatum_splitten split;
  LoadOwnRecord(split, Record(kGood, {31, 2, 2024, 1}));
  EXPECT_EQ(split.Fields().day, 0);
  CSchaltjahr leap;
  // One field less one byte leaves three bytes, too few for the year, which keeps its default of
  // 0.
  LoadOwnRecord(leap, Record(kGood, {2024}, 1));
  EXPECT_EQ(leap.Year(), 0);
  // Reset forgets what the day number collected.
  CTagesnummer reset;
  LoadOwnRecord(reset, Record(kGood, {31, 5, 2024, 1, 1, 0}));
  // This message reaches the reset input directly, without an engine. It must clear the collected
  // values as well as their flags, which the two checks below cover separately.
  reset.MessageToElObj(nullptr, 0, 0, nullptr);
  EXPECT_EQ(reset.Fields().dayReceived + reset.Fields().monthReceived, 0);
  EXPECT_EQ(reset.Fields().day, 0);
  CSchaltjahr shortVersion;
  // Ten bytes end inside the version text, "Version 01", with no terminator after them, so the
  // text cannot be taken as complete.
  LoadOwnRecord(shortVersion, std::vector<BYTE>(kGood, kGood + 10));
  EXPECT_EQ(shortVersion.Year(), 0);
}

}  // namespace
}  // namespace tolq::date
