// Counts the blocks of the COM task allocator (CoTaskMemAlloc, and through it BSTRs and safe
// arrays) that are allocated while the spy is registered and not yet freed:
//
//   static MallocSpy spy;                          // lives as long as the program
//   ASSERT_EQ(CoRegisterMallocSpy(&spy), S_OK);
//   ... Live() ...
//   CoRevokeMallocSpy();
//
// A filter on the requested size counts only the blocks of one kind (for example whole arrays
// of a record). oleaut32 keeps freed BSTRs in a cache unless told not to: NoStringCache()
// before counting strings.
#pragma once
#include <windows.h>
#include <objidl.h>

#include <cstddef>
#include <functional>
#include <mutex>
#include <utility>
#include <set>

namespace tolq::testing {

class MallocSpy final : public IMallocSpy {
 public:
  using SizeFilter = std::function<bool(SIZE_T size)>;

  MallocSpy() = default;
  explicit MallocSpy(SizeFilter counts) : counts_(std::move(counts)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IMallocSpy)) {
      *out = static_cast<IMallocSpy*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Lives as long as the program: COM may keep it while spied blocks are still allocated.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  SIZE_T STDMETHODCALLTYPE PreAlloc(SIZE_T size) override {
    requested_ = size;
    return size;
  }
  void* STDMETHODCALLTYPE PostAlloc(void* block) override {
    Note(block, requested_);
    return block;
  }
  void* STDMETHODCALLTYPE PreFree(void* block, BOOL spied) override {
    if (spied)
      Forget(block);
    return block;
  }
  void STDMETHODCALLTYPE PostFree(BOOL) override {}
  SIZE_T STDMETHODCALLTYPE PreRealloc(void* block, SIZE_T size, void** newRequest, BOOL spied) override {
    if (spied)
      Forget(block);
    *newRequest = block;
    requested_ = size;
    return size;
  }
  void* STDMETHODCALLTYPE PostRealloc(void* block, BOOL) override {
    Note(block, requested_);
    return block;
  }
  void* STDMETHODCALLTYPE PreGetSize(void* block, BOOL) override { return block; }
  SIZE_T STDMETHODCALLTYPE PostGetSize(SIZE_T size, BOOL) override { return size; }
  void* STDMETHODCALLTYPE PreDidAlloc(void* block, BOOL) override { return block; }
  int STDMETHODCALLTYPE PostDidAlloc(void*, BOOL, int actual) override { return actual; }
  void STDMETHODCALLTYPE PreHeapMinimize() override {}
  void STDMETHODCALLTYPE PostHeapMinimize() override {}

  // Counted blocks still allocated.
  std::size_t Live() {
    std::lock_guard<std::mutex> lock(mutex_);
    return live_.size();
  }
  // Counted blocks allocated since the spy was made.
  std::size_t Allocated() {
    std::lock_guard<std::mutex> lock(mutex_);
    return allocated_;
  }

  // Makes oleaut32 free every BSTR at once instead of keeping it for the next one, so that
  // the spy sees strings come and go.
  static void NoStringCache() {
    using SetOaNoCacheProc = void(WINAPI*)();
    if (HMODULE oleaut = GetModuleHandleA("oleaut32.dll")) {
      if (auto noCache = reinterpret_cast<SetOaNoCacheProc>(
              reinterpret_cast<void*>(GetProcAddress(oleaut, "SetOaNoCache"))))
        noCache();
    }
  }

 private:
  void Note(void* block, SIZE_T size) {
    if (!block || size == 0 || (counts_ && !counts_(size)))
      return;
    std::lock_guard<std::mutex> lock(mutex_);
    live_.insert(block);
    ++allocated_;
  }
  void Forget(void* block) {
    std::lock_guard<std::mutex> lock(mutex_);
    live_.erase(block);
  }

  static thread_local inline SIZE_T requested_ = 0;
  SizeFilter counts_;
  std::mutex mutex_;
  std::set<void*> live_;
  std::size_t allocated_ = 0;
};

}  // namespace tolq::testing
