// The member and parameter entries of a control description: one method, property accessor
// or event of a hosted control, with its parameters, their types, directions and the value
// formats they travel in. Saved whole with a container's state, so the layout is binding.
#pragma once
#include <windows.h>

#include <cstddef>

namespace tolq::ax {

// Direction flags of a parameter entry (the type library's PARAMFLAG bits; 0 = unknown).
inline constexpr USHORT kParamIn = 0x1;
inline constexpr USHORT kParamOut = 0x2;

// Flags of a member entry.
inline constexpr int kMemberHasOutput = 0x2;
inline constexpr int kMemberChosen = 0x10000000;
inline constexpr int kMemberTypesPrepared = 0x20000000;

// Invoke kinds (as INVOKEKIND).
inline constexpr int kInvokeMethod = 1;
inline constexpr int kInvokeGet = 2;
inline constexpr int kInvokePut = 4;
inline constexpr int kInvokePutRef = 8;

struct OcxParamEntry {          // 524 bytes
  USHORT vt;                    // +0 base type code
  USHORT modifier;              // +2 26 pointer, 27 safe array, 28 C array, 0
  USHORT flags;                 // +4 kParamIn, kParamOut, further PARAMFLAG bits
  USHORT zero;                  // +6
  int dataCode;                 // +8 value format of the parameter's item (0 none)
  char name[256];               // +12
  char typeName[256];           // +268 name of a user-defined type
};

struct OcxMemberEntry {         // 804 bytes
  USHORT vt;                    // +0 base type code of the result
  USHORT modifier;              // +2
  int resultCode;               // +4 value format of the result (0 none)
  int inputFormat;              // +8 format id of the member's input pin
  int outputFormat;             // +12 format id of the member's output pin
  int flags;                    // +16 kMember*
  char typeName[256];           // +20 name of a user-defined result type
  char name[256];               // +276
  char doc[256];                // +532
  int memberId;                 // +788
  int paramCount;               // +792
  int invokeKind;               // +796 kInvoke*
  OcxParamEntry* params;        // +800 in memory only
};

static_assert(sizeof(OcxParamEntry) == 524);
static_assert(offsetof(OcxParamEntry, modifier) == 2 && offsetof(OcxParamEntry, flags) == 4);
static_assert(offsetof(OcxParamEntry, zero) == 6 && offsetof(OcxParamEntry, dataCode) == 8);
static_assert(offsetof(OcxParamEntry, name) == 12 && offsetof(OcxParamEntry, typeName) == 268);
static_assert(sizeof(OcxMemberEntry) == 804);
static_assert(offsetof(OcxMemberEntry, resultCode) == 4 && offsetof(OcxMemberEntry, inputFormat) == 8);
static_assert(offsetof(OcxMemberEntry, outputFormat) == 12 && offsetof(OcxMemberEntry, flags) == 16);
static_assert(offsetof(OcxMemberEntry, typeName) == 20 && offsetof(OcxMemberEntry, name) == 276);
static_assert(offsetof(OcxMemberEntry, doc) == 532 && offsetof(OcxMemberEntry, memberId) == 788);
static_assert(offsetof(OcxMemberEntry, paramCount) == 792 && offsetof(OcxMemberEntry, invokeKind) == 796);
static_assert(offsetof(OcxMemberEntry, params) == 800);

}  // namespace tolq::ax
