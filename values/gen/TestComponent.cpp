/*
 * Sends fixed structured values on demand: each handler builds a record on its own stack from
 * constants and passes its address and size to one output. The constructor registers the handlers
 * as a table, so their order there decides which input reaches which handler. The version text is
 * the only state kept here, and it is written and read ahead of the base class's data.
 */
#include "TestComponent.h"

#include <cstring>

namespace tolq::gen {

namespace {

// The position pairs a handler with its input: the first entry serves input 3 and the last serves
// input 9. An entry added here also needs the count in the constructor.
const OBJ_PROC kTestInputs[] = {
    ToObjProc(&CTest::InRecord32), ToObjProc(&CTest::InRecord56), ToObjProc(&CTest::InNumbers),
    ToObjProc(&CTest::InTexts),    ToObjProc(&CTest::InRecord104), ToObjProc(&CTest::InPairs),
    ToObjProc(&CTest::InRecord80)};

constexpr int32_t kOneDimension = 1;
constexpr int32_t kTenElements = 10;
constexpr int32_t kSixElements = 6;
constexpr int32_t kNumbers[kTenElements] = {5, 10, 100, 2000, 99, 6, 746, 8474, 77, 53};
const TestText kTexts[kSixElements] = {{3, "Das"}, {3, "ist"}, {3, "ein"}, {6, "String"}, {3, "zum"}, {6, "Testen"}};
// The value is rounded to float before it is widened, so it differs from the double 55.89; a
// receiver must compare with the same cast.
constexpr double kWidened = static_cast<double>(55.89f);

TestRecordA RecordA() {
  TestRecordA a{};
  a.number = 100;
  a.real = kWidened;
  a.text = {5, "Hallo"};
  return a;
}

TestRecord32 Record32(TestText text) {
  TestRecord32 r{};
  r.number = 10;
  r.real = 5.0;
  r.text = text;
  r.second = 20;
  return r;
}

TestArray NumbersArray() { return TestArray{kOneDimension, &kTenElements, kNumbers}; }

}  // namespace

CTest::CTest() {
  UESet(kTestInputs, 7);
  std::memcpy(version_, kGenVersion, sizeof kGenVersion);
}

CTest::~CTest() = default;

HRESULT CTest::PackData() {
  WriteData(version_, sizeof version_);
  return CGenerator::PackData();
}

HRESULT CTest::UnpackData() {
  ReadVersionRecord(*this, kGenVersion, version_);
  return CGenerator::UnpackData();
}

void CTest::InRecord32(void*) {
  TestRecord32 r = Record32({5, "Hallo"});
  MessageFromElObj(2, &r, sizeof r);
}

void CTest::InRecord56(void*) {
  TestRecord56 r{RecordA(), Record32({4, "Aber"})};
  MessageFromElObj(3, &r, sizeof r);
}

void CTest::InNumbers(void*) {
  TestArray a = NumbersArray();
  MessageFromElObj(4, &a, sizeof a);
}

void CTest::InTexts(void*) {
  TestArray a{kOneDimension, &kSixElements, kTexts};
  MessageFromElObj(5, &a, sizeof a);
}

void CTest::InRecord104(void*) {
  TestRecord104 r{};
  r.a = RecordA();
  r.text = {10, "Ein String"};
  r.numbers = NumbersArray();
  r.big = 200000;
  r.nested = TestRecord56{RecordA(), Record32({4, "Aber"})};
  MessageFromElObj(6, &r, sizeof r);
}

// The array points at a pair on this stack frame, so its elements are valid only until the handler
// returns.
void CTest::InPairs(void*) {
  static constexpr int32_t kOne = 1;
  const TestPair pair{{5, "Hallo"}, {4, "Aber"}, 1};
  TestArray a{kOneDimension, &kOne, &pair};
  MessageFromElObj(7, &a, sizeof a);
}

void CTest::InRecord80(void*) {
  static constexpr int32_t kOne = 1;
  const TestPair pair{{6, "Halloo"}, {5, "Aberr"}, 1};
  TestRecord80 r{};
  r.a = RecordA();
  r.text = {8, "Vorsicht"};
  r.number = 9876;
  r.pairs = TestArray{kOneDimension, &kOne, &pair};
  r.record = Record32({4, "Aber"});
  MessageFromElObj(8, &r, sizeof r);
}

}  // namespace tolq::gen
