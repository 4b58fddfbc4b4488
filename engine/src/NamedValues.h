// NamedValues: process-wide bytes under a name ("LastCopyView", "Zoom%d", ...), not persisted.
//
//   NamedValues values;
//   int view = 2;
//   values.Set("LastCopyView", &view, sizeof view);
//   int size = 0;
//   const void* bytes = values.Get("LastCopyView", &size);   // null when absent
//
// The pointer Get returns stays valid until the same name is set again (or the store is
// cleared). Readers dereference it as a fixed record, so every stored value is followed by
// kPadding zero bytes that its size does not count: a short value never lets them read past it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tolq::engine {

class NamedValues {
 public:
  // (null data, size 0) removes the name; a negative size, null data with a size, or a size
  // above kMaxSize is ignored.
  void Set(const char* name, const void* data, int size);
  const void* Get(const char* name, int* outSize) const;
  void Clear() { values_.clear(); }

  static constexpr int kMaxSize = 16 << 20;
  static constexpr int kPadding = 8;

 private:
  struct Value {
    std::vector<std::uint8_t> bytes;  // size + kPadding bytes
    int size = 0;
  };
  std::unordered_map<std::string, Value> values_;
};

// The store of the process, which the system service hands out.
NamedValues& ProcessNamedValues();

}  // namespace tolq::engine
