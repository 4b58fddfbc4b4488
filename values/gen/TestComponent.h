// CTest: a source of fixed structured values. A pulse on input k (3 to 9) sends one record
// on output k - 1, so that receivers of structures, arrays and texts can be tried out.
#pragma once
#include <cstdint>

#include "Generator.h"

namespace tolq::gen {

// The records CTest sends (doubles keep their 8-byte alignment).
struct TestText {
  int32_t length;
  const char* text;
};
struct TestArray {
  int32_t dimensions;
  const int32_t* sizes;
  const void* elements;
};
struct TestRecordA {            // 24 bytes
  int32_t number;
  int32_t unused;
  double real;
  TestText text;
};
struct TestRecord32 {           // output 2
  int32_t number;
  int32_t unused1;
  double real;
  TestText text;
  int32_t second;
  int32_t unused2;
};
struct TestRecord56 {           // output 3
  TestRecordA a;
  TestRecord32 b;
};
struct TestPair {               // element of the arrays of outputs 7 and 8
  TestText first;
  TestText second;
  int32_t one;
};
#pragma pack(push, 4)
struct TestRecord104 {          // output 6
  TestRecordA a;
  TestText text;
  TestArray numbers;
  int32_t big;
  TestRecord56 nested;
};
struct TestRecord80 {           // output 8
  TestRecordA a;
  TestText text;
  int32_t number;
  TestArray pairs;
  TestRecord32 record;
};
#pragma pack(pop)
static_assert(sizeof(TestRecordA) == 24 && offsetof(TestRecordA, text) == 16);
static_assert(sizeof(TestRecord32) == 32 && offsetof(TestRecord32, second) == 24);
static_assert(sizeof(TestRecord56) == 56 && offsetof(TestRecord56, b) == 24);
static_assert(sizeof(TestPair) == 20);
static_assert(sizeof(TestArray) == 12);
static_assert(sizeof(TestRecord104) == 104 && offsetof(TestRecord104, numbers) == 32 &&
              offsetof(TestRecord104, big) == 44 && offsetof(TestRecord104, nested) == 48);
static_assert(sizeof(TestRecord80) == 80 && offsetof(TestRecord80, number) == 32 &&
              offsetof(TestRecord80, pairs) == 36 && offsetof(TestRecord80, record) == 48);

class CTest : public CGenerator {
 public:
  CTest();
  ~CTest() override;
  HRESULT PackData() override;
  HRESULT UnpackData() override;

  void InRecord32(void* data);
  void InRecord56(void* data);
  void InNumbers(void* data);
  void InTexts(void* data);
  void InRecord104(void* data);
  void InPairs(void* data);
  void InRecord80(void* data);

 private:
  char version_[16] = {};
};

}  // namespace tolq::gen
