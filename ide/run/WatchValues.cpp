/*
 * Checks and copies raw memory for the watch tree, and does the arithmetic for its value texts,
 * value sizes and window layout. Readers and the writer prove the whole range they touch before
 * copying from it or into it, and report refusal as false. The remaining functions work on their
 * arguments alone and keep no state, so they may be called in any order.
 */
#include "ide/run/WatchValues.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr DWORD kWritableProtection =
    PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

// Queried once and kept; the 4096 fallback keeps the modulus in ReadGuardedText from dividing by
// zero.
size_t PageSize() {
  static const size_t size = [] {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return static_cast<size_t>(info.dwPageSize ? info.dwPageSize : 4096);
  }();
  return size;
}

}  // namespace

// Checks one page at a time, because a short text may end just before unreadable memory and
// testing all of max at once would refuse it. With 4096-byte pages, a text at page offset 4090 and
// max 260 is probed as 6 bytes, then 254. On failure out keeps its old content.
bool ReadGuardedText(const char* text, size_t max, std::string* out) {
  if (!text || !out)
    return false;
  std::string result;
  uintptr_t at = reinterpret_cast<uintptr_t>(text);
  while (result.size() < max) {
    const size_t toPageEnd = PageSize() - at % PageSize();
    const size_t span = std::min(toPageEnd, max - result.size());
    if (!tolq::IsReadableRange(reinterpret_cast<const void*>(at), span))
      return false;
    const char* begin = reinterpret_cast<const char*>(at);
    const void* terminator = std::memchr(begin, 0, span);
    if (terminator) {
      result.append(begin, static_cast<const char*>(terminator));
      *out = std::move(result);
      return true;
    }
    result.append(begin, span);
    at += span;
  }
  *out = std::move(result);
  return true;
}

bool WriteGuarded(void* address, const void* data, size_t size) {
  uintptr_t at = reinterpret_cast<uintptr_t>(address);
  // The sum wraps for a range running past the top of the address space; without this test the
  // loop would be skipped and the copy still made.
  if (!address || !data || at + size < at)
    return false;
  const uintptr_t end = at + size;
  while (at < end) {
    MEMORY_BASIC_INFORMATION info{};
    // PAGE_GUARD is a modifier set beside a writable protection, so it needs its own test.
    if (VirtualQuery(reinterpret_cast<const void*>(at), &info, sizeof info) != sizeof info ||
        info.State != MEM_COMMIT || (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)) ||
        !(info.Protect & kWritableProtection))
      return false;
    // Protection is uniform within a region, so the walk jumps to the region's end.
    at = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
  }
  std::memcpy(address, data, size);
  return true;
}

bool ReadGuarded(const void* address, size_t size, void* out) {
  if (!out || !tolq::IsReadableRange(address, size))
    return false;
  if (size)
    std::memcpy(out, address, size);
  return true;
}

std::string IntegerText(int32_t value, IntegerMode mode) {
  char text[48];
  const unsigned bits = static_cast<uint32_t>(value);
  switch (mode) {
    case IntegerMode::kHex:
      std::snprintf(text, sizeof text, "0x%08X", bits);
      break;
    case IntegerMode::kHexAndDecimal:
      std::snprintf(text, sizeof text, "0x%08X = %d", bits, value);
      break;
    case IntegerMode::kDecimal:
    default:
      std::snprintf(text, sizeof text, "%d", value);
      break;
  }
  return text;
}

int StringCopyLength(int32_t length) { return length > kMaxStringCopy || length < 0 ? kMaxStringCopy : length; }

int DumpLength(int32_t length) { return length > kMaxDumpBytes || length < 0 ? kMaxDumpBytes : length; }

// Rounds up: 12 bytes give 1 line, 13 give 2 and 1024 give 86.
int DumpLineCount(int length) { return length <= 0 ? 0 : (length - 1) / kDumpLineBytes + 1; }

std::string DumpLineText(const unsigned char* bytes, int count) {
  count = std::clamp(count, 0, kDumpLineBytes);
  std::string text;
  char hex[4];
  for (int i = 0; i < count; ++i) {
    std::snprintf(hex, sizeof hex, "%02x ", bytes[i]);
    text += hex;
  }
  // Padding keeps the character column at offset 38 (12 × 3 + 2), so a short last line still
  // aligns.
  text.append(static_cast<size_t>(3 * (kDumpLineBytes - count)), ' ');
  text += "  ";
  for (int i = 0; i < count; ++i)
    text += bytes[i] ? static_cast<char>(bytes[i]) : '.';
  return text;
}

int BuiltinValueSize(int format) {
  switch (format) {
    case FORMAT_BOOL:
    case FORMAT_INTEGER:
    case FORMAT_IMPULS:
    case FORMAT_VOIDPTR:
    case FORMAT_UINT32:
      return 4;
    case FORMAT_FLOAT:
    case FORMAT_STRING:
    case FORMAT_MEMBLOCK:
      return 8;
    default:
      return IsArrayFormat(format) ? 12 : 0;
  }
}

bool IsArrayFormat(int format) { return format >= FORMAT_FLOAT1 && format <= FORMAT_STRINGX; }

int ArrayElementFormat(int format) {
  if (format >= FORMAT_FLOAT1 && format <= FORMAT_FLOATX)
    return FORMAT_FLOAT;
  if (format >= FORMAT_INT1 && format <= FORMAT_INTX)
    return FORMAT_INTEGER;
  if (format >= FORMAT_STRING1 && format <= FORMAT_STRINGX)
    return FORMAT_STRING;
  return FORMAT_NONE;
}

// Formats that are not arrays also get 8, so test IsArrayFormat first.
int ArrayElementStride(int format) { return ArrayElementFormat(format) == FORMAT_INTEGER ? 4 : 8; }

bool IsUserArray(const FormatDescA& description) {
  return description.dims != 0 || (description.flags & FORMATFLAG_ARRAY) == FORMATFLAG_ARRAY;
}

int ClampSplitPosition(int clientWidth, double* ratio) {
  double wanted = ratio ? *ratio : 0.5;
  // Written as a negation so that NaN falls back to one half too.
  if (!(wanted >= 0.0 && wanted <= 1.0))
    wanted = 0.5;
  int position = static_cast<int>(clientWidth * wanted);
  int clamped = std::max(position, kSplitMargin);
  // Applied last, so the upper bound wins below 51 pixels: width 40 gives 15, not 26.
  clamped = std::min(clamped, clientWidth - (kSplitMargin - 1));
  if (ratio) {
    *ratio = wanted;
    // Width 400 with ratio 0.01 moves from 4 to 26 and stores 0.065; a zero width leaves the ratio
    // alone.
    if (clamped != position && clientWidth > 0)
      *ratio = static_cast<double>(clamped) / clientWidth;
  }
  return clamped;
}

// With a frame of 600, a stored 200 gives min(204, 300) − 4 = 200, and no stored value gives 120 −
// 4 = 116. The sum is made in 64 bits so a huge stored value cannot overflow.
int InitialDebugHeight(bool present, int stored, int frameHeight) {
  int height = frameHeight / 5;
  if (present)
    height = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(stored) + 4, frameHeight / 2));
  height = std::max(height, 0);
  return std::max(height - 4, 0);
}
