// The pure parts of the watch tree: reading a watched value without trusting its pointer,
// the sizes that values of each format take, the texts of integers and memory dumps, and the
// arithmetic of the debug window's layout and splitter.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/ReadableMemory.h"
#include "engine/include/TolqEngine.h"

// True, with `size` bytes copied to `out`, when every page of [address, address + size)
// is committed and readable; false, with `out` untouched, otherwise. A value pointer that
// arrives in a window message is only ever read through here.
bool ReadGuarded(const void* address, size_t size, void* out);
// The same for one value of type T.
template <class T>
bool ReadGuardedValue(const void* address, T* out) {
  return ReadGuarded(address, sizeof(T), out);
}

// A zero-terminated text of at most `max` characters (cut there) whose bytes are readable;
// false when the text runs into memory that is not.
bool ReadGuardedText(const char* text, size_t max, std::string* out);
// Writes `size` bytes when every page of the range is committed and writable.
bool WriteGuarded(void* address, const void* data, size_t size);

// How integer values are shown (context menu 181-183), and strings (184-185).
enum class IntegerMode : int { kDecimal = 0, kHex = 1, kHexAndDecimal = 2 };
enum class StringMode : int { kBytes = 0, kText = 1 };

// "255", "0x000000FF" or "0x000000FF = 255".
std::string IntegerText(int32_t value, IntegerMode mode);

// Bounds of what the tree keeps of a value.
inline constexpr int kMaxStringCopy = 300;   // characters of a String kept
inline constexpr int kMaxDumpBytes = 1024;   // bytes of a memory block dumped
inline constexpr int kDumpLineBytes = 12;
inline constexpr int kMaxValueText = 260;    // characters of a value text
inline constexpr int kMaxItemName = 260;     // characters of an item's name read back
// Elements of one array value at most: a larger header is taken for damaged.
inline constexpr int64_t kMaxArrayElements = 1 << 20;

// The length of a String kept: 300 for a length above 300 or below 0.
int StringCopyLength(int32_t length);
// The bytes of a memory block dumped: 1024 for 1025 and above or below 0.
int DumpLength(int32_t length);
// Lines of a dump of `length` bytes (12 per line).
int DumpLineCount(int length);
// The value text of one dump line: "%02x " per byte, three blanks per missing byte of the
// line, two blanks, then the bytes as characters (a zero byte as ".").
std::string DumpLineText(const unsigned char* bytes, int count);

// Bytes that one value of a built-in format takes when stepping over it in a structure
// (user formats are measured by the tree through their descriptions); 0 for formats that
// are not shown.
int BuiltinValueSize(int format);
bool IsArrayFormat(int format);  // 6-17
// Element format and stride of the built-in array formats 6-17.
int ArrayElementFormat(int format);
int ArrayElementStride(int format);
// Whether a user format's description makes it an array: dimensions given, or the array
// flag with none (then the value's own header is shown as one dimension).
bool IsUserArray(const FormatDescA& description);

// The split position of the tree's two columns for a client width: width × ratio, at least
// 26 and then at most width − 25. When clamped, the ratio becomes position / width.
int ClampSplitPosition(int clientWidth, double* ratio);
inline constexpr int kSplitMargin = 26;

// Height of the debug window at start from the stored "DebugSize" (when `present`) and the
// frame's window height: min(stored + 4, frame / 2), else frame / 5; never below 0; less 4.
int InitialDebugHeight(bool present, int stored, int frameHeight);
