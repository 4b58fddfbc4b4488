// How the parameter types of a control map to the system's value formats, and how values
// cross between a control's VARIANTs and the packed blocks that travel on wires.
//
// A packed block holds one item per value, in parameter order, each exactly as large as its
// format's item size (ItemSize): bool, Integer and Impuls 4 bytes; Float an 8-byte double;
// String {32-bit length, char* text}; an array {32-bit dimension count, int* sizes,
// elements*}. Every parameter with a table entry takes its item, whether or not its value
// could be converted (an unconvertible value packs as zero bytes), so that a structure
// format built from the same codes reads every member at its own offset.
//
// Blocks and the texts and arrays in them come from malloc and are freed with the Free*
// functions below. DISPPARAMS order: the argument of parameter i of n is at position n-1-i.
#pragma once
#include <windows.h>
#include <oaidl.h>

#include <cstddef>

#include "ControlRecords.h"

namespace tolq::ax {

// Value formats of the items (the engine's format ids).
enum DataCode : int {
  kCodeNone = 0,
  kCodeBool = 1,
  kCodeFloat = 2,
  kCodeInteger = 3,
  kCodeString = 4,
  kCodeImpuls = 5,
  kCodeFloat1 = 6,
  kCodeInt1 = 10,
  kCodeString1 = 14,
  kCodeLastArray = 17,
  kCodeMemBlock = 18,
};

// Bytes one item of the format takes in a packed block (0 for codes outside 0-18).
std::size_t ItemSize(int code);

struct StringItem {
  int length;
  char* text;
};
struct ArrayItem {
  int dimensions;
  int* sizes;
  void* elements;
};
static_assert(sizeof(StringItem) == 8 && sizeof(ArrayItem) == 12);

struct VariantTypeEntry {
  VARTYPE vt;
  int code;               // value format
  char member[20];        // the VARIANT union member
  char cType[20];
  char systemType[20];
  char defaultText[20];
  int size;
};
static_assert(sizeof(VariantTypeEntry) == 92 && offsetof(VariantTypeEntry, code) == 4 &&
              offsetof(VariantTypeEntry, member) == 8 && offsetof(VariantTypeEntry, size) == 88);

inline constexpr int kVariantTypeCount = 43;
extern const VariantTypeEntry VariantTypeTable[kVariantTypeCount];

// The entry of a parameter type given by its base type code and modifier (VT_PTR,
// VT_SAFEARRAY, VT_CARRAY or 0), or null. Codes above 31 find nothing.
const VariantTypeEntry* FindVariantTypeEntry(int base, int modifier);

// The name a signature shows for a VARIANT type code (0-31 and 64-72: "Long", "String",
// "USERDEFINED", "FILETIME", ...); empty for the codes without one.
const char* VarTypeName(unsigned vt);

// 0 for the seven member ids of IUnknown and IDispatch, 1 for every other.
int IsOwnMemberId(DISPID id);

// Sets the data codes of the member's parameters and result from the table, and gives a
// parameter reported without direction the direction "in" unless it is passed by
// reference. Runs once per member (kMemberTypesPrepared). True when every parameter has a
// known direction.
bool PrepareMemberTypes(OcxMemberEntry& member);

// A grown block of items; bytes from malloc, owned by whoever takes it.
struct DataBlock {
  BYTE* bytes = nullptr;
  std::size_t size = 0;
};

// Arguments of one call, from the member's input block (its input parameters' items, in
// order). args and byRefTargets hold paramCount VARIANTs each, initialised by the caller;
// a parameter passed by reference (in/out or out) points at its target in byRefTargets, at
// the same position. Parameters without an entry or direction stay VT_EMPTY. A null block
// reads as no values. Returns 1.
int ArgumentsFromData(const OcxMemberEntry& member, const void* block, std::size_t blockSize,
                      VARIANT* args, VARIANT* byRefTargets);
// The bytes ArgumentsFromData reads of a member's input block (its input parameters' items).
std::size_t InputBlockSize(const OcxMemberEntry& member);
// The bytes of an event block as EventParamsToData lays it out (every parameter's item; an
// event without parameters: its Impuls).
std::size_t EventBlockSize(const OcxMemberEntry& event);
// The bytes of a member's output block as ResultToData lays it out and WriteBackByRef reads
// it: the result's item when the member has a result code, then its output parameters'
// items.
std::size_t OutputBlockSize(const OcxMemberEntry& member);

// After the call: the values of in/out arguments passed by reference, written back into the
// input block's items (a one-element array's element, or the scalar item).
void ByRefArgumentsToData(const OcxMemberEntry& member, void* block, std::size_t blockSize,
                          const VARIANT* args);

// Appends one item of the code's size: the value, or the item's empty value (zero bytes) when
// the value does not fit it (a text where a number goes, a null, a type no item holds), so
// that one such value never costs the event or result it belongs to. 0 only when the block
// could not grow.
int ValueToData(const VARIANT& value, DataBlock& block, int code);

// The event's arguments (as the control passed them: count of them) as a block; an event
// without parameters gives the Impuls block {1}. A missing argument, or one that does not fit
// its item, packs as an empty item. Returns 1 unless the block could not grow.
int EventParamsToData(const OcxMemberEntry& event, const VARIANT* args, UINT count, DataBlock& block);

// The method's result item (when it has a result code), then its output parameters' items.
int ResultToData(const OcxMemberEntry& method, const VARIANT& result, const VARIANT* args,
                 DataBlock& block);

// Writes the values of an event's output block (laid out as OutputBlockSize says: what the
// diagram sends back on the event's return pin) through the control's by-reference
// arguments; a result item is skipped. Only arguments that are VT_BYREF of the declared base
// type are written. Returns 1.
int WriteBackByRef(const OcxMemberEntry& event, const void* block, std::size_t blockSize,
                   VARIANT* args, UINT count);

// A property value from text, by the type's entry. 1 when converted; 0 leaves *out empty.
int TextToVariant(int base, int modifier, const char* text, VARIANT* out);
// A value as text, at most size - 1 characters, always terminated. 0 leaves the buffer
// unchanged.
int VariantToText(const VARIANT& value, char* buffer, std::size_t size);

// Frees what an item owns (texts, arrays) and clears it.
void FreeDataItem(int code, void* item);
void FreeEventBlock(const OcxMemberEntry& event, void* block);
void FreeResultBlock(const OcxMemberEntry& method, void* block);

}  // namespace tolq::ax
