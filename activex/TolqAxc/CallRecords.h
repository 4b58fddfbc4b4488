// What the ID mappers and the control handler inside an ActiveX container exchange, and the
// records that configure and save a mapper.
//
// Call records travel as a pointer with byte size 4 and live on the sender's stack: a
// receiver reads one only while it is in flight (tolq::InFlight) and copies what it keeps.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tolq::axc {

inline constexpr char kAxcVersion[16] = "Version 01.0000";
inline constexpr int kMemberNameSize = 256;

// What a mapper does with what arrives, by the container pin it serves.
enum CallMode : int32_t {
  kModeCall = 0,           // a method input: call the member with the pin's value
  kModeResult = 1,         // a method output: result and output parameters of the member
  kModeReadProperty = 2,   // "Eigenschaft lesen": read the property named by the text
  kModePropertyValue = 3,  // "Eigenschaftswert": the text of a property read
  kModeWriteProperty = 4,  // "Eigenschaft schreiben": {name, value} texts
  kModeEvent = 5,          // an event output, with the event's parameters
  kModeEventReturn = 6,    // values for the by-reference parameters of the event delivered
};
inline constexpr int32_t kLastCallMode = kModeEventReturn;

// The member id a property value carries: no member (DISPID_UNKNOWN).
inline constexpr int32_t kNoMemberId = -1;

struct CallRecord {              // 276 bytes
  int32_t reserved;
  int32_t memberId;
  int32_t invokeKind;
  int32_t mode;                  // CallMode
  char name[kMemberNameSize];
  void* data;
};
static_assert(sizeof(CallRecord) == 276 && offsetof(CallRecord, memberId) == 4 &&
              offsetof(CallRecord, invokeKind) == 8 && offsetof(CallRecord, mode) == 12 &&
              offsetof(CallRecord, name) == 16 && offsetof(CallRecord, data) == 272);

// Standard message 12 to a mapper; the name is zero-terminated and may be shorter than the
// field.
struct MapperSettings {
  int32_t format;                // the pin's format (not kept)
  int32_t memberId;
  int32_t invokeKind;
  int32_t mode;
  char name[kMemberNameSize];
};
static_assert(sizeof(MapperSettings) == 272 && offsetof(MapperSettings, name) == 16);

// The mapper's saved state.
struct MapperState {             // 284 bytes
  char version[16];
  int32_t memberId;
  int32_t invokeKind;
  char name[kMemberNameSize];
  int32_t mode;
};
static_assert(sizeof(MapperState) == 284 && offsetof(MapperState, memberId) == 16 &&
              offsetof(MapperState, invokeKind) == 20 && offsetof(MapperState, name) == 24 &&
              offsetof(MapperState, mode) == 280);

}  // namespace tolq::axc
