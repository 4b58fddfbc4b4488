// A copy of some bytes placed so that its last byte is the last readable byte before a
// no-access page: a read past the end ends the test program instead of passing unnoticed.
// The readable part is as many pages as the bytes need.
#pragma once
#include <windows.h>

#include <cstring>
#include <vector>

class GuardedBuffer {
 public:
  explicit GuardedBuffer(const std::vector<BYTE>& bytes) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const SIZE_T page = info.dwPageSize;
    const SIZE_T readable = (bytes.size() + page - 1) / page * page;
    const SIZE_T reserved = (readable ? readable : page) + page;
    base_ = static_cast<BYTE*>(VirtualAlloc(nullptr, reserved, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!base_)
      return;
    DWORD old;
    VirtualProtect(base_ + reserved - page, page, PAGE_NOACCESS, &old);
    data_ = base_ + reserved - page - bytes.size();
    if (!bytes.empty())
      std::memcpy(data_, bytes.data(), bytes.size());
  }
  ~GuardedBuffer() {
    if (base_)
      VirtualFree(base_, 0, MEM_RELEASE);
  }
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;
  BYTE* data() const { return data_; }

 private:
  BYTE* base_ = nullptr;
  BYTE* data_ = nullptr;
};
