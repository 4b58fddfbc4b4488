// The nine components of TolqArray: elements with views (inputs 0 reset, 1 standard, 2 GUI,
// own inputs from 3; outputs 0 standard, 1 GUI, own outputs from 2) that keep a copy of an
// array and send the elements that 1-based indices select.
//
//   one dimension       3 array, 4 index, 5 index array -> 2 element, 3 sub-array
//   two dimensions      3 first index, 4 second index, 5 array -> 2 element
//   three dimensions    3, 4, 5 indices, 6 array -> 2 element
// An index of a pair or triple waits for the others (a repeated one replaces its value);
// the last to arrive fetches the element and clears the marks. Only the version records are
// stored.
#pragma once
#include <cstdint>

#include "ArrayCopy.h"
#include "framework/ElemObjectUI.h"

namespace tolq::array {

inline constexpr int kElementOutput = 2;
inline constexpr int kSubArrayOutput = 3;

// One-dimensional components.
class COneDimArray : public CElemObjectUI {
 public:
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  virtual void InStore(void* data);
  virtual void InIndex(void* data);
  virtual void InIndexArray(void* data);
  const ArrayCopy& Copy() const { return copy_; }

 protected:
  explicit COneDimArray(ElementKind kind);

 private:
  ArrayCopy copy_;
};

class CIntegerAusArray final : public COneDimArray {
 public:
  CIntegerAusArray() : COneDimArray(ElementKind::kInteger) {}
};
class CFloatAusArray final : public COneDimArray {
 public:
  CFloatAusArray() : COneDimArray(ElementKind::kFloat) {}
};
class CStringAusArray final : public COneDimArray {
 public:
  CStringAusArray() : COneDimArray(ElementKind::kString) {}
};

// The indices of a pair or triple with their arrival marks.
class CIndexedArray : public CElemObjectUI {
 public:
  HRESULT UnpackData() override;
  HRESULT PackData() override;

 protected:
  explicit CIndexedArray(int dimensions);
  // Stores index `which` (0-based) and fetches when it completes the set.
  void TakeIndex(int which, void* data);
  virtual void FetchElement() = 0;
  const int32_t* Indices() const { return indices_; }

 private:
  int dimensions_;
  int32_t indices_[kMaxDimensions] = {};
  bool arrived_[kMaxDimensions] = {};
};

class CArray_2Dim : public CIndexedArray {
 public:
  virtual void InFirst(void* data);
  virtual void InSecond(void* data);

 protected:
  CArray_2Dim();
};

class CArray_3Dim : public CIndexedArray {
 public:
  virtual void InFirst(void* data);
  virtual void InSecond(void* data);
  virtual void InThird(void* data);

 protected:
  CArray_3Dim();
};

// A pair or triple component over its copy: the derived class's own record, the array input.
template <class Base>
class CStoredArray : public Base {
 public:
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  virtual void InStore(void* data);
  const ArrayCopy& Copy() const { return copy_; }

 protected:
  explicit CStoredArray(ElementKind kind);
  void FetchElement() override;

 private:
  ArrayCopy copy_;
};

class CIntegerAusArray_2Dim final : public CStoredArray<CArray_2Dim> {
 public:
  CIntegerAusArray_2Dim() : CStoredArray(ElementKind::kInteger) {}
};
class CFloatAusArray_2Dim final : public CStoredArray<CArray_2Dim> {
 public:
  CFloatAusArray_2Dim() : CStoredArray(ElementKind::kFloat) {}
};
class CStringAusArray_2Dim final : public CStoredArray<CArray_2Dim> {
 public:
  CStringAusArray_2Dim() : CStoredArray(ElementKind::kString) {}
};
class CIntegerAusArray_3Dim final : public CStoredArray<CArray_3Dim> {
 public:
  CIntegerAusArray_3Dim() : CStoredArray(ElementKind::kInteger) {}
};
class CFloatAusArray_3Dim final : public CStoredArray<CArray_3Dim> {
 public:
  CFloatAusArray_3Dim() : CStoredArray(ElementKind::kFloat) {}
};
class CStringAusArray_3Dim final : public CStoredArray<CArray_3Dim> {
 public:
  CStringAusArray_3Dim() : CStoredArray(ElementKind::kString) {}
};

}  // namespace tolq::array
