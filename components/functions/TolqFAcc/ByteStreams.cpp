// The byte-stream converters and CSizeOfNumber.
#include <algorithm>
#include <cstring>

#include "FAccElements.h"
#include "FunctionElement.h"

namespace tolq::facc {

using tolq::function::Guarded;
using tolq::function::NextRecord;
using tolq::function::SendBytes;
using tolq::function::WireFloat;
using tolq::function::WireInteger;
using tolq::function::WireString;
using tolq::function::WriteVersion;

namespace {

// Pin number of the single own output these components send on; the inputs and this output are
// numbered separately.
constexpr int kResultOutput = 1;
// An int32_t and a float both take this many bytes, so one copy routine serves both and
// CSizeOfNumber answers with the same constant.
constexpr int kNumberBytes = 4;

// Takes the number's address untyped so that int32_t and float share it; the caller must pass an
// object of at least 4 bytes. With little-endian memory 0x01020304 goes out as 4, 3, 2, 1, and
// reversed as 1, 2, 3, 4.
void SendNumberBytes(CElemObjectBase& element, const void* number, bool reversed) {
  unsigned char bytes[kNumberBytes];
  std::memcpy(bytes, number, kNumberBytes);
  if (reversed)
    std::reverse(bytes, bytes + kNumberBytes);
  SendBytes(element, kResultOutput, bytes, kNumberBytes);
}

// The first 4 bytes of a stream, reversed when asked; false for a stream shorter than 4
// bytes or without bytes.
bool StreamNumber(const void* data, bool reversed, void* number) {
  const StringValue stream = WireString(data);
  // The comparison is signed, so a length of 3, 0 or -4 fails here and the copy below stays within
  // the stated length.
  if (!stream.text || stream.length < kNumberBytes)
    return false;
  unsigned char bytes[kNumberBytes];
  // Copying instead of casting the pointer works for any alignment of the text. Bytes after the
  // fourth are ignored: 4, 3, 2, 1, 9 gives 0x01020304.
  std::memcpy(bytes, stream.text, kNumberBytes);
  if (reversed)
    std::reverse(bytes, bytes + kNumberBytes);
  // The target is written on success alone; after false it still holds what the caller put there.
  std::memcpy(number, bytes, kNumberBytes);
  return true;
}

// A block of the version record alone.
HRESULT SkipVersion(CElemObjectBase& element) {
  // The record is consumed without being tested, so that CElemObject::UnpackData goes on behind
  // it.
  NextRecord(element);
  return 0;
}

// The reverse flag record: taken after a matching version when it holds 4 bytes.
void ReadFlag(CElemObjectBase& element, int32_t* flag) {
  // On a mismatch the flag record is not taken and the flag keeps its present value.
  if (!NextRecord(element).IsVersion())
    return;
  const tolq::function::StateRecord record = NextRecord(element);
  // A short record is used up but changes nothing: the 3 bytes 7, 0, 0 leave the default 0.
  if (record.length >= static_cast<int>(sizeof *flag))
    std::memcpy(flag, record.data, sizeof *flag);
}

// The position in the table decides the input: the first entry is input 2, the second input 3. The
// count given to UESet must match the table's length, here and in the tables below.
const OBJ_PROC kIntToStreamInputs[] = {ToObjProc(&CConvertIntToByteStream::InForward),
                                       ToObjProc(&CConvertIntToByteStream::InReversed)};
const OBJ_PROC kFloatToStreamInputs[] = {ToObjProc(&CConvertFloatToByteStream::InForward),
                                         ToObjProc(&CConvertFloatToByteStream::InReversed)};
const OBJ_PROC kStreamToIntInputs[] = {ToObjProc(&CConvertByteStreamToInt::InStream),
                                       ToObjProc(&CConvertByteStreamToInt::InReverse)};
const OBJ_PROC kStreamToFloatInputs[] = {ToObjProc(&CConvertByteStreamToFloat::InStream),
                                         ToObjProc(&CConvertByteStreamToFloat::InReverse)};
const OBJ_PROC kSizeInputs[] = {ToObjProc(&CSizeOfNumber::InFirst), ToObjProc(&CSizeOfNumber::InSecond)};

}  // namespace

// ---- Numbers to streams ------------------------------------------------------------------
CConvertIntToByteStream::CConvertIntToByteStream() { UESet(kIntToStreamInputs, 2); }

HRESULT CConvertIntToByteStream::UnpackData() {
  SkipVersion(*this);
  return CElemObject::UnpackData();
}

// The version must be written before the base class's data, because UnpackData skips one record
// before it calls the base class.
HRESULT CConvertIntToByteStream::PackData() {
  WriteVersion(*this);
  return CElemObject::PackData();
}

void CConvertIntToByteStream::InForward(void* data) {
  Guarded([&] {
    const int32_t value = WireInteger(data);
    SendNumberBytes(*this, &value, false);
  });
}

void CConvertIntToByteStream::InReversed(void* data) {
  Guarded([&] {
    const int32_t value = WireInteger(data);
    SendNumberBytes(*this, &value, true);
  });
}

CConvertFloatToByteStream::CConvertFloatToByteStream() { UESet(kFloatToStreamInputs, 2); }

HRESULT CConvertFloatToByteStream::UnpackData() {
  SkipVersion(*this);
  return CElemObject::UnpackData();
}

HRESULT CConvertFloatToByteStream::PackData() {
  WriteVersion(*this);
  return CElemObject::PackData();
}

void CConvertFloatToByteStream::InForward(void* data) {
  Guarded([&] {
    // The value is narrowed to float because the stream has room for 4 bytes; precision beyond a
    // float is lost. 1.0 becomes 0, 0, 0x80, 0x3F.
    const float value = static_cast<float>(WireFloat(data));
    SendNumberBytes(*this, &value, false);
  });
}

void CConvertFloatToByteStream::InReversed(void* data) {
  Guarded([&] {
    const float value = static_cast<float>(WireFloat(data));
    SendNumberBytes(*this, &value, true);
  });
}

// ---- Streams to numbers ------------------------------------------------------------------
CConvertByteStreamToInt::CConvertByteStreamToInt() { UESet(kStreamToIntInputs, 2); }

HRESULT CConvertByteStreamToInt::UnpackData() {
  SkipVersion(*this);
  return CElemObject::UnpackData();
}

HRESULT CConvertByteStreamToInt::PackData() {
  WriteVersion(*this);
  return CElemObject::PackData();
}

void CConvertByteStreamToInt::InStream(void* data) {
  Guarded([&] {
    int32_t value = 0;
    // Any non-zero flag reverses. A stream StreamNumber rejects sends nothing, not a 0.
    if (StreamNumber(data, reverse_ != 0, &value))
      tolq::function::SendInteger(*this, kResultOutput, value);
  });
}

void CConvertByteStreamToInt::InReverse(void* data) {
  Guarded([&] { reverse_ = WireInteger(data); });
}

CConvertByteStreamToFloat::CConvertByteStreamToFloat() { UESet(kStreamToFloatInputs, 2); }

HRESULT CConvertByteStreamToFloat::UnpackData() {
  // The flag must be read before the base class's data, the order in which PackData writes them.
  ReadFlag(*this, &reverse_);
  return CElemObject::UnpackData();
}

HRESULT CConvertByteStreamToFloat::PackData() {
  WriteVersion(*this);
  WriteData(&reverse_, sizeof reverse_);
  return CElemObject::PackData();
}

void CConvertByteStreamToFloat::InStream(void* data) {
  Guarded([&] {
    float value = 0;
    if (StreamNumber(data, reverse_ != 0, &value))
      tolq::function::SendFloat(*this, kResultOutput, value);
  });
}

// Stores the flag and sends nothing; it applies to streams that arrive afterwards.
void CConvertByteStreamToFloat::InReverse(void* data) {
  Guarded([&] { reverse_ = WireInteger(data); });
}

// ---- CSizeOfNumber -----------------------------------------------------------------------
CSizeOfNumber::CSizeOfNumber() { UESet(kSizeInputs, 2); }

HRESULT CSizeOfNumber::UnpackData() {
  SkipVersion(*this);
  return CElemObject::UnpackData();
}

HRESULT CSizeOfNumber::PackData() {
  WriteVersion(*this);
  return CElemObject::PackData();
}

// The incoming value is not looked at: its arrival alone triggers the answer 4.
void CSizeOfNumber::InFirst(void*) {
  Guarded([&] { tolq::function::SendInteger(*this, kResultOutput, kNumberBytes); });
}

void CSizeOfNumber::InSecond(void*) {
  Guarded([&] { tolq::function::SendInteger(*this, kResultOutput, kNumberBytes); });
}

}  // namespace tolq::facc
