// Record helpers shared by the serialised objects of the formula engine: every object begins
// with the version record "Version 1.00000", fields are records of their own width, texts are
// records holding the text and its terminating zero.
//
// Reading never trusts a stored length: a record shorter than the field it holds is refused
// like a missing record (-2 "out of data"), a text is taken up to its first zero byte or the
// record's end.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "framework/Blob.h"

namespace tolq::fgen2 {

inline constexpr char kObjectVersion[16] = "Version 1.00000";
inline constexpr const char* kWrongVersion = "Falsche Dateiversion";
inline constexpr int kErrorWrongVersion = -3;

void WriteVersion(CBlob& blob);
// Reads one record and throws -3 "Falsche Dateiversion" with `context` unless it holds the
// object version text.
void CheckVersion(CBlob& blob, const char* context);

void WriteInt32(CBlob& blob, std::int32_t value);
void WriteByte(CBlob& blob, bool value);
// The text with its terminating zero; an empty record for no text.
void WriteText(CBlob& blob, const char* text);

// Reads one record of at least `size` bytes into `field` (its first `size` bytes).
void ReadField(CBlob& blob, void* field, std::size_t size);
std::int32_t ReadInt32(CBlob& blob);
bool ReadByte(CBlob& blob);
// A text record: nothing for an empty record, else the bytes up to the first zero or the end.
std::optional<std::string> ReadText(CBlob& blob);

// Whether the bytes, taken up to their first zero or their end, are the text.
bool RecordHoldsText(const void* data, int length, const char* text);

[[noreturn]] void ThrowWrongVersion(const char* context);

}  // namespace tolq::fgen2
