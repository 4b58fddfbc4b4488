/*
 * Stores incoming arrays and answers index messages with the elements they select. An array input
 * goes through Take into the component's copy; an index is turned into a position there and sent
 * by SendElement, or dropped when it is out of range. Pair and triple components first gather
 * their indices in TakeIndex, which calls the FetchElement of CStoredArray once the set is
 * complete. While the copy is empty, index messages send nothing.
 */
#include "ArrayElements.h"

#include <cstring>
#include <type_traits>
#include <vector>

#include "FunctionElement.h"

namespace tolq::array {

using tolq::function::Guarded;
using tolq::function::NextRecord;
using tolq::function::WireArray;
using tolq::function::WireInteger;
using tolq::function::WriteVersion;

namespace {

void SendElement(CElemObjectBase& element, const ArrayCopy& copy, int64_t position) {
  if (position < 0)
    return;
  // The pointer leads into the copy itself, so a String goes out as its length member and a
  // pointer to the copy's own text.
  element.MessageFromElObj(kElementOutput, const_cast<void*>(copy.Element(position)), ElementBytes(copy.Kind()));
}

}  // namespace

// ---- One dimension -----------------------------------------------------------------------
namespace {
const OBJ_PROC kOneDimInputs[] = {ToObjProc(&COneDimArray::InStore), ToObjProc(&COneDimArray::InIndex),
                                  ToObjProc(&COneDimArray::InIndexArray)};
}

COneDimArray::COneDimArray(ElementKind kind) : copy_(kind, 1) { UESet(kOneDimInputs, 3); }

HRESULT COneDimArray::UnpackData() {
  NextRecord(*this);
  return CElemObjectUI::UnpackData();
}

HRESULT COneDimArray::PackData() {
  WriteVersion(*this);
  return CElemObjectUI::PackData();
}

void COneDimArray::InStore(void* data) {
  Guarded([&] { copy_.Take(WireArray(data)); });
}

void COneDimArray::InIndex(void* data) {
  Guarded([&] {
    const int32_t index = WireInteger(data);
    SendElement(*this, copy_, copy_.Position(&index));
  });
}

namespace {

// The values of the valid ones of `count` 1-based indices, in their order, `Bytes` each;
// returns how many were kept.
template <int Bytes>
int32_t SelectValues(const ArrayCopy& copy, const std::byte* indices, int32_t count, std::byte* selected) {
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i) {
    int32_t index = 0;
    std::memcpy(&index, indices + static_cast<std::size_t>(i) * sizeof index, sizeof index);
    if (index < 1 || index > copy.Count())
      continue;
    // Kept values close up: with a copy of five elements, indices 3, 9, 1 give the values of
    // elements 3 and 1, and the result is 2.
    std::memcpy(selected + static_cast<std::size_t>(kept++) * Bytes, copy.Element(index - 1), Bytes);
  }
  return kept;
}

}  // namespace

void COneDimArray::InIndexArray(void* data) {
  Guarded([&] {
    const ArrayValue indices = WireArray(data);
    int32_t count = 0;
    // Only the first size counts here: an index array with sizes 2 and 3 gives its first 2
    // indices.
    if (ElementCount(indices, 1, &count) <= 0)
      return;
    const int bytes = ElementBytes(copy_.Kind());
    std::vector<std::byte> selected(static_cast<std::size_t>(count) * static_cast<std::size_t>(bytes));
    const auto* wanted = static_cast<const std::byte*>(indices.elements);
    int32_t kept = bytes == 8 ? SelectValues<8>(copy_, wanted, count, selected.data())
                              : SelectValues<4>(copy_, wanted, count, selected.data());
    if (kept == 0)
      return;
    // The count kept doubles as the sub-array's only size. It and the values are locals that end
    // with this call.
    ArrayValue subArray{1, &kept, selected.data()};
    MessageFromElObj(kSubArrayOutput, &subArray, sizeof subArray);
  });
}

// ---- Index pairs and triples -------------------------------------------------------------
CIndexedArray::CIndexedArray(int dimensions) : dimensions_(dimensions) {}

HRESULT CIndexedArray::UnpackData() {
  NextRecord(*this);
  return CElemObjectUI::UnpackData();
}

HRESULT CIndexedArray::PackData() {
  WriteVersion(*this);
  return CElemObjectUI::PackData();
}

void CIndexedArray::TakeIndex(int which, void* data) {
  Guarded([&] {
    indices_[which] = WireInteger(data);
    arrived_[which] = true;
    for (int d = 0; d < dimensions_; ++d)
      if (!arrived_[d])
        return;
    // Cleared before the fetch and whether or not the indices are in range, so the next element
    // needs a whole new set. For a pair, first 2, first 3, second 1 fetches element 3, 1; a
    // further second index then waits for a first.
    for (int d = 0; d < dimensions_; ++d)
      arrived_[d] = false;
    FetchElement();
  });
}

namespace {
const OBJ_PROC kPairInputs[] = {ToObjProc(&CArray_2Dim::InFirst), ToObjProc(&CArray_2Dim::InSecond)};
const OBJ_PROC kTripleInputs[] = {ToObjProc(&CArray_3Dim::InFirst), ToObjProc(&CArray_3Dim::InSecond),
                                  ToObjProc(&CArray_3Dim::InThird)};
}  // namespace

CArray_2Dim::CArray_2Dim() : CIndexedArray(2) { UESet(kPairInputs, 2); }
void CArray_2Dim::InFirst(void* data) { TakeIndex(0, data); }
void CArray_2Dim::InSecond(void* data) { TakeIndex(1, data); }

CArray_3Dim::CArray_3Dim() : CIndexedArray(3) { UESet(kTripleInputs, 3); }
void CArray_3Dim::InFirst(void* data) { TakeIndex(0, data); }
void CArray_3Dim::InSecond(void* data) { TakeIndex(1, data); }
void CArray_3Dim::InThird(void* data) { TakeIndex(2, data); }

// ---- The copy of pair and triple components ----------------------------------------------
template <class Base>
CStoredArray<Base>::CStoredArray(ElementKind kind) : copy_(kind, std::is_same_v<Base, CArray_2Dim> ? 2 : 3) {
  // The constructor of Base has already registered the index inputs, so the array input is added
  // after them.
  static const OBJ_PROC inputs[] = {ToObjProc(&CStoredArray::InStore)};
  this->UESet(inputs, 1);
}

template <class Base>
HRESULT CStoredArray<Base>::UnpackData() {
  NextRecord(*this);
  return Base::UnpackData();
}

template <class Base>
HRESULT CStoredArray<Base>::PackData() {
  // Two version records are written, this one and then that of CIndexedArray through Base;
  // UnpackData must step through them in the same order.
  WriteVersion(*this);
  return Base::PackData();
}

template <class Base>
void CStoredArray<Base>::InStore(void* data) {
  Guarded([&] { copy_.Take(WireArray(data)); });
}

template <class Base>
void CStoredArray<Base>::FetchElement() {
  SendElement(*this, copy_, copy_.Position(this->Indices()));
}

// The member definitions stand in this source file, so both bases of the concrete components have
// to be instantiated here.
template class CStoredArray<CArray_2Dim>;
template class CStoredArray<CArray_3Dim>;

}  // namespace tolq::array
