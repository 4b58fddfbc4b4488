// TolqArray in a real engine: every component placed from its element file, fed by
// recorders and watched on its own outputs; saved and reopened; damaged state blocks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ArrayElements.h"
#include "ArrayLibrary.h"
#include "engine/src/DiagramFile.h"
#include "testing/framework/GuardedBuffer.h"
#include "engine/src/Instance.h"
#include "testing/framework/recording/LibraryInEngine.h"
#include "framework/LibraryServer.h"
#include "testing/framework/recording/RecorderWiring.h"
#include "testing/framework/recording/RecordingLibrary.h"
#include "testing/framework/SavedState.h"

namespace tolq::array {
namespace {

using tolq::StringValue;
using tolq::engine::Diagram;
using tolq::engine::Element;
using tolq::engine::Instance;
using tolq::testlib::RecordingElement;

// One row describes a component: the number CreateTolqObject takes, the name inside its element
// file, and the kind and dimension count from which the helpers below derive its pins.
struct TypeInfo {
  int type;
  const char* name;
  ElementKind kind;
  int dimensions;
};
// The array is sized by kArrayClassCount, so a row left out would be zero-filled with a null name;
// a new component needs its row here.
const TypeInfo kTypes[kArrayClassCount] = {
    {kTypeIntegerAusArray, "CIntegerAusArray", ElementKind::kInteger, 1},
    {kTypeFloatAusArray, "CFloatAusArray", ElementKind::kFloat, 1},
    {kTypeStringAusArray, "CStringAusArray", ElementKind::kString, 1},
    {kTypeIntegerAusArray2Dim, "CIntegerAusArray_2Dim", ElementKind::kInteger, 2},
    {kTypeFloatAusArray2Dim, "CFloatAusArray_2Dim", ElementKind::kFloat, 2},
    {kTypeStringAusArray2Dim, "CStringAusArray_2Dim", ElementKind::kString, 2},
    {kTypeIntegerAusArray3Dim, "CIntegerAusArray_3Dim", ElementKind::kInteger, 3},
    {kTypeFloatAusArray3Dim, "CFloatAusArray_3Dim", ElementKind::kFloat, 3},
    {kTypeStringAusArray3Dim, "CStringAusArray_3Dim", ElementKind::kString, 3},
};
// An unknown type falls back to the first row, so pass only the constants listed in kTypes.
const TypeInfo& Info(int type) {
  for (const TypeInfo& t : kTypes)
    if (t.type == type)
      return t;
  return kTypes[0];
}
// Own inputs: the array, index and index array of one dimension; indices and the array else.
int OwnInputs(const TypeInfo& t) { return t.dimensions == 1 ? 3 : t.dimensions + 1; }
// Output 1 carries a single element; only the components of one dimension have an output 2, which
// carries the sub-array picked by an index array.
int OwnOutputs(const TypeInfo& t) { return t.dimensions == 1 ? 2 : 1; }
// The own input of a first index: the index of one dimension (own input 1 takes the array
// there), the first index of a pair or triple.
int FirstIndexInput(const TypeInfo& t) { return t.dimensions == 1 ? 2 : 1; }

// One output as it arrived: its elements as numbers or texts, and the count of an array.
struct Seen {
  int output = 0;
  std::vector<double> numbers;
  std::vector<std::string> texts;
  // The length members of the texts. For a sub-array its element count is put in front, so two
  // texts of length 5 give {2, 5, 5}.
  std::vector<int32_t> lengths;
  // Numbers are compared exactly, which works because the components hand elements on without
  // calculating with them.
  bool operator==(const Seen&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Seen& s) {
  out << "{out " << s.output << ":";
  for (double n : s.numbers)
    out << " " << n;
  for (std::size_t i = 0; i < s.texts.size(); ++i)
    out << " \"" << s.texts[i] << "\"/" << s.lengths[i];
  return out << "}";
}

// Reads `count` values of `kind` into s.
void ReadValues(ElementKind kind, const void* values, int32_t count, Seen* s) {
  const auto* bytes = static_cast<const BYTE*>(values);
  for (int32_t i = 0; i < count; ++i) {
    if (kind == ElementKind::kString) {
      StringValue v{};
      // Elements are copied out of the byte block by their size, so the pointer needs no cast to
      // the element type.
      std::memcpy(&v, bytes + i * sizeof v, sizeof v);
      s->texts.emplace_back(v.text ? v.text : "");
      s->lengths.push_back(v.length);
    } else if (kind == ElementKind::kFloat) {
      double d = 0;
      std::memcpy(&d, bytes + i * sizeof d, sizeof d);
      s->numbers.push_back(d);
    } else {
      int32_t n = 0;
      std::memcpy(&n, bytes + i * sizeof n, sizeof n);
      // A 32-bit integer fits a double exactly, so integers and floats can share one list.
      s->numbers.push_back(n);
    }
  }
}

// Places components, feeds their own inputs and collects what leaves their outputs. A test calls
// PlaceWired first, then Index and Array in the order under test, and finally compares `seen`.
class ArrayEngine : public tolq::testlib::LibraryInEngine {
 protected:
  ArrayEngine() : LibraryInEngine(CLSID_TolqArray, "arrays.wvr") {}
  const Element* ArrayElement(int component) { return ElementOf(component); }
  // The recorder has to know the element kind, because the data on an output does not say how it
  // is to be read; the kind is therefore captured by value for each component.
  Placed PlaceWired(const TypeInfo& t) {
    const ElementKind kind = t.kind;
    return Wire(PlaceFile(std::string("TolqArray_") + t.name + ".gec"), OwnInputs(t), OwnOutputs(t),
                [this, kind](int k, const void* data, int) {
                  if (!data)
                    return;
                  Seen s{k, {}, {}, {}};
                  // Output 2 delivers an ArrayValue whose sizes and elements have to be read
                  // during the call; any other output delivers one bare element.
                  if (k == 2) {  // the sub-array
                    ArrayValue array{};
                    std::memcpy(&array, data, sizeof array);
                    EXPECT_EQ(array.dimensionCount, 1);
                    ReadValues(kind, array.elements, *array.sizes, &s);
                    // The count goes in front after ReadValues has appended the length members,
                    // matching what Numbers builds for an expected sub-array.
                    s.lengths.insert(s.lengths.begin(), *array.sizes);
                  } else {
                    ReadValues(kind, data, 1, &s);
                  }
                  seen.push_back(s);
                });
  }
  void Index(const Placed& placed, int input, int32_t index) { FeedNumber(placed, input, index); }
  // Only the descriptor is passed by its bytes; sizes and elements stay in the memory of the test,
  // which can change them afterwards to show that the component holds a copy.
  void Array(const Placed& placed, int input, ArrayValue array) { FeedOwn(placed, input, &array, sizeof array); }

  // Shared by all components a test wires, in order of arrival. A test with several phases clears
  // it between them.
  std::vector<Seen> seen;
};

// Builds the expected output. The default count of -1 stands for a single element; a count from 0
// upwards marks a sub-array and is stored as its length entry.
Seen Numbers(int output, std::vector<double> numbers, int32_t count = -1) {
  Seen s{output, std::move(numbers), {}, {}};
  if (count >= 0)
    s.lengths = {count};
  return s;
}

// Compares the pin counts in the descriptor of the placed component with the derived ones: tableB
// holds the inputs and tableA the outputs. An integer triple, for example, has 4 inputs and 1
// output.
TEST_F(ArrayEngine, EveryElementFilePlacesItsComponentWithItsPins) {
  for (const TypeInfo& t : kTypes) {
    SCOPED_TRACE(t.name);
    const Placed placed{tolq::testlib::PlaceElementFile(*instance, std::string("TolqArray_") + t.name + ".gec"), {}};
    ASSERT_NE(ArrayElement(placed.component), nullptr);
    const auto* descriptor = Inner(placed.component).boundaryRecords.descriptor();
    EXPECT_EQ(tolq::engine::OwnPinCount(descriptor->tableB), OwnInputs(t));
    EXPECT_EQ(tolq::engine::OwnPinCount(descriptor->tableA), OwnOutputs(t));
  }
}

TEST_F(ArrayEngine, CatalogueHasNineTypes) {
  EXPECT_EQ(GetTolqObjectCount(), kArrayClassCount);
  // Numbers around and between the catalogue's types, which are not consecutive; each has to be
  // refused.
  for (int type : {0, 2, 3, 4, 7, 11, 15, -1, 1000}) {
    CElemObjectUnknown* element = nullptr;
    EXPECT_EQ(CreateTolqObject(type, &element), E_FAIL) << type;
  }
  for (const TypeInfo& t : kTypes) {
    CElemObjectUnknown* element = nullptr;
    ASSERT_EQ(CreateTolqObject(t.type, &element), S_OK) << t.name;
    EXPECT_NE(element, nullptr);
    // CreateTolqObject hands over ownership, so the test deletes the element itself.
    delete element;
  }
}

// Feeds one integer component valid and invalid indices, then index arrays, and checks that
// whatever cannot be fetched sends nothing at all instead of a default value.
TEST_F(ArrayEngine, OneDimensionSendsElementsAndSubArrays) {
  const Placed placed = PlaceWired(Info(kTypeIntegerAusArray));
  Index(placed, 2, 1);  // before any array
  int32_t count = 3, values[3] = {10, 20, 30};
  Array(placed, 1, ArrayValue{1, &count, values});
  // Only 2 and 3 lie within 1 to 3, so just 20 and 30 are sent. The extreme values would overflow
  // if the index were converted carelessly.
  for (int32_t index : {2, 0, 4, -1, INT32_MAX, INT32_MIN, 3})
    Index(placed, 2, index);
  // The invalid 0 is left out, while order and duplicates are kept: {3, 0, 1, 3} gives {30, 10,
  // 30} with a count of 3, not 4.
  int32_t indexCount = 4, indices[4] = {3, 0, 1, 3};
  Array(placed, 3, ArrayValue{1, &indexCount, indices});
  // Without a single valid index there is no sub-array, not even an empty one; an index array of
  // size 0 or without sizes is treated alike.
  int32_t invalid[2] = {0, 4};
  int32_t two = 2;
  Array(placed, 3, ArrayValue{1, &two, invalid});
  int32_t none = 0;
  Array(placed, 3, ArrayValue{1, &none, indices});
  Array(placed, 3, ArrayValue{1, nullptr, indices});
  EXPECT_EQ(seen, (std::vector<Seen>{Numbers(1, {20}), Numbers(1, {30}), Numbers(2, {30, 10, 30}, 3)}));

  // A size of 0 empties the copy.
  seen.clear();
  Array(placed, 1, ArrayValue{1, &none, values});
  Index(placed, 2, 1);
  Array(placed, 3, ArrayValue{1, &indexCount, indices});
  EXPECT_TRUE(seen.empty());
}

TEST_F(ArrayEngine, TextsComeBackWithTheirLengthMember) {
  const Placed placed = PlaceWired(Info(kTypeStringAusArray));
  char a[] = "eins", b[] = "zwei", c[] = "Gr\xF6\xDF" "e";
  // The member of "eins" is 5 although the text has 4 characters, so a length recalculated on the
  // way would be noticed.
  StringValue texts[3] = {{5, a}, {4, b}, {5, c}};
  int32_t count = 3;
  Array(placed, 1, ArrayValue{1, &count, texts});
  // Changes the sender's text after it was fed; the component still has to send "eins" from its
  // own copy.
  a[0] = 'X';
  Index(placed, 2, 1);
  int32_t indexCount = 2, indices[2] = {3, 1};
  Array(placed, 3, ArrayValue{1, &indexCount, indices});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].texts, std::vector<std::string>{"eins"});
  EXPECT_EQ(seen[0].lengths, std::vector<int32_t>{5});
  EXPECT_EQ(seen[1].texts, (std::vector<std::string>{"Gr\xF6\xDF" "e", "eins"}));
  // The count 2 comes first, then the length members of the two texts in index order.
  EXPECT_EQ(seen[1].lengths, (std::vector<int32_t>{2, 5, 5}));
}

// A complete set of indices triggers one fetch and is then used up, so the next fetch needs all
// indices again. An index that arrives twice before the set is complete replaces the earlier one.
TEST_F(ArrayEngine, PairsAndTriplesFetchOncePerCompleteSet) {
  const Placed floats = PlaceWired(Info(kTypeFloatAusArray2Dim));
  Index(floats, 1, 1);  // indices before any array: nothing, and the marks are cleared
  Index(floats, 2, 1);
  int32_t sizes2[2] = {2, 3};
  double values2[6] = {0.5, 1.5, 2.5, 3.5, 4.5, 5.5};
  Array(floats, 3, ArrayValue{2, sizes2, values2});
  Index(floats, 1, 2);
  Index(floats, 2, 1);  // position 3
  Index(floats, 2, 1);  // waits for a first index
  Index(floats, 2, 3);  // replaces the waiting one
  Index(floats, 1, 1);  // position 2
  Index(floats, 1, 3);  // out of range, once complete
  Index(floats, 2, 1);
  // Row 2, column 1 is (2 - 1) * 3 + 0 = 3, hence 3.5; row 1, column 3 is 0 * 3 + 2 = 2, hence
  // 2.5.
  EXPECT_EQ(seen, (std::vector<Seen>{Numbers(1, {3.5}), Numbers(1, {2.5})}));

  seen.clear();
  const Placed texts = PlaceWired(Info(kTypeStringAusArray3Dim));
  int32_t sizes3[3] = {2, 3, 4};
  // All strings are stored before the entries take pointers to them, because a growing vector
  // moves its strings and with them the characters of short ones.
  std::vector<std::string> storage;
  for (int i = 0; i < 24; ++i)
    storage.push_back("Text " + std::to_string(i));
  std::vector<StringValue> entries;
  // The last entry claims 12 although "Text 23" has 7 characters, to show that the member is kept
  // and not measured.
  for (int i = 0; i < 24; ++i)
    entries.push_back({i == 23 ? 12 : static_cast<int32_t>(storage[i].size()), storage[i].data()});
  Array(texts, 4, ArrayValue{3, sizes3, entries.data()});
  // The indices arrive as third, first, second: the order is free, and the one that completes the
  // triple triggers the fetch.
  Index(texts, 3, 4);
  Index(texts, 1, 2);
  Index(texts, 2, 3);  // the last element, sent with its length member 12
  Index(texts, 1, 1);
  Index(texts, 2, 2);
  Index(texts, 3, 3);  // ((0 * 3) + 1) * 4 + 2 = 6
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].texts, std::vector<std::string>{"Text 23"});
  EXPECT_EQ(seen[0].lengths, std::vector<int32_t>{12});
  EXPECT_EQ(seen[1].texts, std::vector<std::string>{"Text 6"});
}

// Each refused array is followed by a complete set of valid-looking indices, so that a fetch is
// really attempted; nothing may be sent.
TEST_F(ArrayEngine, ArraysThatCannotBeReadLeaveAnEmptyCopy) {
  const Placed triple = PlaceWired(Info(kTypeIntegerAusArray3Dim));
  int32_t values[4] = {1, 2, 3, 4};
  // A 1-D array on the 3-D input, its one size at the end of a guarded page.
  int32_t one = 4;
  GuardedBuffer size(std::vector<BYTE>(reinterpret_cast<BYTE*>(&one), reinterpret_cast<BYTE*>(&one) + 4));
  Array(triple, 4, ArrayValue{1, reinterpret_cast<int32_t*>(size.data()), values});
  Index(triple, 1, 1);
  Index(triple, 2, 1);
  Index(triple, 3, 1);
  const Placed pair = PlaceWired(Info(kTypeIntegerAusArray2Dim));
  // The product wraps to 0 in 32 bits, while `values` has only 4 elements to read.
  int32_t huge[2] = {65536, 65536};
  Array(pair, 3, ArrayValue{2, huge, values});
  int32_t negative[2] = {-1, 2};
  Array(pair, 3, ArrayValue{2, negative, values});
  Array(pair, 3, ArrayValue{2, huge, nullptr});
  Index(pair, 1, 1);
  Index(pair, 2, 1);
  EXPECT_TRUE(seen.empty());
}

// Compares the state bytes of each component before saving with those after reopening, which
// covers both directions of its serialisation.
TEST_F(ArrayEngine, SavedDiagramGivesEveryElementItsStateBytesBack) {
  std::vector<int> components;
  std::vector<std::vector<BYTE>> before;
  for (const TypeInfo& t : kTypes) {
    const Placed placed = PlaceWired(t);
    Index(placed, FirstIndexInput(t), 1);  // an index, waiting in pairs and triples, is not part of the state
    components.push_back(placed.component);
    before.push_back(tolq::testlib::SavedElementState(*ArrayElement(placed.component)));
  }
  tolq::testlib::SaveAndReopen(&instance, "tolqarray_zustand.wvr");
  for (std::size_t i = 0; i < components.size(); ++i) {
    SCOPED_TRACE(kTypes[i].name);
    // The element is looked up again by its component number after the diagram was reopened; the
    // position i still matches the row in kTypes.
    const Element* e = ArrayElement(components[i]);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(tolq::testlib::SavedElementState(*e), before[i]);
  }
}

// Feeds each component its own state block cut at each possible size. Whatever was lost, the
// element has to end up with the state of a new one, and no read may pass the end of the block.
TEST(ArrayState, EveryTruncationAndAnotherVersionIsReadWithinTheBlock) {
  for (const TypeInfo& t : kTypes) {
    SCOPED_TRACE(t.name);
    CElemObjectUnknown* made = nullptr;
    ASSERT_EQ(CreateArrayElement(t.type, &made), S_OK);
    std::unique_ptr<CElemObjectBase> written(static_cast<CElemObjectBase*>(made));
    const std::vector<BYTE> state = tolq::testing::SavedState(*written);
    // The own version records lead: one for one dimension, two for pairs and triples.
    const int32_t* head = reinterpret_cast<const int32_t*>(state.data());
    // 16 counts the 15 characters of the version text and its zero. The first text fills bytes 8
    // to 23; a second one begins at 28, after four bytes in between.
    ASSERT_EQ(head[1], 16);
    EXPECT_EQ(std::memcmp(&state[8], "Version 01.0000", 16), 0);
    EXPECT_EQ(t.dimensions > 1, std::memcmp(&state[28], "Version 01.0000", 16) == 0);
    // The loop includes the full size, and that last round tests the changed version instead of a
    // cut: byte 8 + 9 is the 1 of "01", so the text reads "Version 02.0000".
    for (std::size_t size = 0; size <= state.size(); ++size) {
      std::vector<BYTE> cut(state.begin(), state.begin() + static_cast<std::ptrdiff_t>(size));
      if (size == state.size())
        cut[8 + 9] = '2';  // another version text
      CElemObjectUnknown* other = nullptr;
      ASSERT_EQ(CreateArrayElement(t.type, &other), S_OK);
      std::unique_ptr<CElemObjectBase> read(static_cast<CElemObjectBase*>(other));
      // The cut block ends at the guard, so reading a field that was cut off stops the test.
      GuardedBuffer guarded(cut);
      // An empty block is passed as null with size 0, the case of an element without saved state.
      read->LoadState(size ? guarded.data() : nullptr, static_cast<int>(size));
      EXPECT_EQ(tolq::testing::SavedState(*read), state);
    }
  }
}

}  // namespace
}  // namespace tolq::array
