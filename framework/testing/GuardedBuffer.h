// A copy of some bytes placed so that its last byte is the last readable byte before a
// no-access page: a read past the end ends the test program instead of passing unnoticed.
// Holds at most one page.
#pragma once
#include <windows.h>

#include <cstring>
#include <vector>

class GuardedBuffer {
 public:
  explicit GuardedBuffer(const std::vector<BYTE>& bytes) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    page_ = info.dwPageSize;
    base_ = static_cast<BYTE*>(VirtualAlloc(nullptr, 2 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old;
    VirtualProtect(base_ + page_, page_, PAGE_NOACCESS, &old);
    data_ = base_ + page_ - bytes.size();
    if (!bytes.empty())
      std::memcpy(data_, bytes.data(), bytes.size());
  }
  ~GuardedBuffer() { VirtualFree(base_, 0, MEM_RELEASE); }
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;
  BYTE* data() const { return data_; }

 private:
  DWORD page_;
  BYTE* base_;
  BYTE* data_;
};
