// Owning wrappers for Windows handles, COM interface pointers and memory blocks, and scopes
// that give back what they changed.
//
// Each wrapper releases what it holds exactly once, when it is destroyed or reset; moving
// passes ownership. Use them for every window, DC, GDI object, registry key, module, kernel
// handle, COM pointer and malloc or CoTaskMemAlloc block so that no path leaks or frees twice;
// use the scopes for every DC painted between BeginPaint and EndPaint, every object selected
// into a DC and every drawing mode set for a while.
#pragma once
#include <windows.h>
#include <objbase.h>
#include <unknwn.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

namespace tolq {

template <class Traits>
class UniqueHandle {
 public:
  using Handle = typename Traits::Handle;

  UniqueHandle() = default;
  explicit UniqueHandle(Handle h) : h_(h) {}
  UniqueHandle(UniqueHandle&& other) noexcept : h_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  Handle get() const { return h_; }
  explicit operator bool() const { return h_ != Traits::Invalid(); }
  Handle release() { return std::exchange(h_, Traits::Invalid()); }
  void reset(Handle h = Traits::Invalid()) {
    Handle old = std::exchange(h_, h);
    if (old != Traits::Invalid())
      Traits::Close(old);
  }
  // For APIs that return a handle through an out pointer; releases the old one first.
  Handle* put() {
    reset();
    return &h_;
  }

 private:
  Handle h_ = Traits::Invalid();
};

namespace handle_traits {
template <class H, BOOL(WINAPI* CloseFn)(H)>
struct Simple {
  using Handle = H;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle h) { CloseFn(h); }
};
struct Gdi {
  using Handle = HGDIOBJ;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle h) { DeleteObject(h); }
};
template <class H>
struct TypedGdi {
  using Handle = H;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle h) { DeleteObject(h); }
};
struct RegKey {
  using Handle = HKEY;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle h) { RegCloseKey(h); }
};
struct File {
  using Handle = HANDLE;
  static Handle Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Handle h) { CloseHandle(h); }
};
struct Find {
  using Handle = HANDLE;
  static Handle Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Handle h) { FindClose(h); }
};
}  // namespace handle_traits

using UniqueWindow = UniqueHandle<handle_traits::Simple<HWND, DestroyWindow>>;
using UniqueMenu = UniqueHandle<handle_traits::Simple<HMENU, DestroyMenu>>;
using UniqueMemoryDc = UniqueHandle<handle_traits::Simple<HDC, DeleteDC>>;
using UniqueModule = UniqueHandle<handle_traits::Simple<HMODULE, FreeLibrary>>;
using UniqueKernelHandle = UniqueHandle<handle_traits::Simple<HANDLE, CloseHandle>>;
using UniqueFile = UniqueHandle<handle_traits::File>;
// A file search of FindFirstFile, ended with FindClose.
using UniqueFind = UniqueHandle<handle_traits::Find>;
using UniqueRegKey = UniqueHandle<handle_traits::RegKey>;
using UniqueGdiObject = UniqueHandle<handle_traits::Gdi>;
using UniqueBitmap = UniqueHandle<handle_traits::TypedGdi<HBITMAP>>;
using UniqueBrush = UniqueHandle<handle_traits::TypedGdi<HBRUSH>>;
using UniquePen = UniqueHandle<handle_traits::TypedGdi<HPEN>>;
using UniqueFont = UniqueHandle<handle_traits::TypedGdi<HFONT>>;
using UniqueRegion = UniqueHandle<handle_traits::TypedGdi<HRGN>>;

// A window's DC from GetDC, given back with ReleaseDC.
class WindowDc {
 public:
  explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~WindowDc() {
    if (dc_)
      ReleaseDC(window_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return dc_; }
  explicit operator bool() const { return dc_ != nullptr; }

 private:
  HWND window_;
  HDC dc_;
};

// The DC of a window's WM_PAINT, from BeginPaint, ended with EndPaint.
class PaintDc {
 public:
  explicit PaintDc(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
  ~PaintDc() { EndPaint(window_, &paint_); }
  PaintDc(const PaintDc&) = delete;
  PaintDc& operator=(const PaintDc&) = delete;
  HDC get() const { return dc_; }
  explicit operator bool() const { return dc_ != nullptr; }
  // The area to paint.
  const RECT& area() const { return paint_.rcPaint; }
  const PAINTSTRUCT& paint() const { return paint_; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  HDC dc_;
};

// Sets a DC's drawing mode (SetROP2) and sets the previous one back on destruction.
class Rop2Scope {
 public:
  Rop2Scope(HDC dc, int mode) : dc_(dc), previous_(SetROP2(dc, mode)) {}
  ~Rop2Scope() {
    if (previous_)
      SetROP2(dc_, previous_);
  }
  Rop2Scope(const Rop2Scope&) = delete;
  Rop2Scope& operator=(const Rop2Scope&) = delete;

 private:
  HDC dc_;
  int previous_;
};

// Selects an object into a DC and selects the previous one back on destruction.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~SelectedObject() {
    if (previous_ && previous_ != HGDI_ERROR)
      SelectObject(dc_, previous_);
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// Double-buffered drawing: a memory DC with a bitmap of the given size selected into it,
// both compatible with a device. A picture is drawn into dc() and shown with one BitBlt
// (CopyTo), so that the target never shows it half-drawn. Empty (false) when the DC or the
// bitmap could not be made, or the size is empty.
class MemoryCanvas {
 public:
  MemoryCanvas(HDC compatible, int width, int height)
      : width_(width), height_(height), dc_(CreateCompatibleDC(compatible)) {
    if (dc_ && width > 0 && height > 0)
      bitmap_.reset(CreateCompatibleBitmap(compatible, width, height));
    if (bitmap_)
      selected_.emplace(dc_.get(), bitmap_.get());
  }
  MemoryCanvas(const MemoryCanvas&) = delete;
  MemoryCanvas& operator=(const MemoryCanvas&) = delete;
  HDC dc() const { return dc_.get(); }
  explicit operator bool() const { return selected_.has_value(); }
  int width() const { return width_; }
  int height() const { return height_; }
  // Copies the whole picture to (0, 0) of the target.
  void CopyTo(HDC target) const {
    if (selected_)
      BitBlt(target, 0, 0, width_, height_, dc_.get(), 0, 0, SRCCOPY);
  }

 private:
  int width_, height_;
  UniqueMemoryDc dc_;
  UniqueBitmap bitmap_;
  std::optional<SelectedObject> selected_;  // released first: the bitmap leaves the DC before both go
};

// A block from malloc, given back with free.
struct FreeDeleter {
  void operator()(void* block) const { std::free(block); }
};
template <class T>
using UniqueMalloc = std::unique_ptr<T, FreeDeleter>;

// A block from CoTaskMemAlloc (what COM hands out through out pointers), given back with
// CoTaskMemFree.
struct CoTaskMemDeleter {
  void operator()(void* block) const { CoTaskMemFree(block); }
};
template <class T>
using UniqueCoTaskMem = std::unique_ptr<T, CoTaskMemDeleter>;

// Runs an action when the scope ends, unless dismissed.
//   auto restore = ScopeExit([&] { SetCapture(previous); });
template <class Action>
class ScopeExit {
 public:
  explicit ScopeExit(Action action) : action_(std::move(action)) {}
  ~ScopeExit() {
    if (armed_)
      action_();
  }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;
  void Dismiss() { armed_ = false; }

 private:
  Action action_;
  bool armed_ = true;
};

// A counted COM interface pointer.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Adopts a pointer that already carries one reference.
  static ComPtr Adopt(T* p) {
    ComPtr c;
    c.p_ = p;
    return c;
  }
  // Takes an additional reference.
  explicit ComPtr(T* p) : p_(p) {
    if (p_)
      p_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.p_) {}
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~ComPtr() { reset(); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  T* release() { return std::exchange(p_, nullptr); }
  void reset() {
    if (T* old = std::exchange(p_, nullptr))
      old->Release();
  }
  T** put() {
    reset();
    return &p_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }

 private:
  T* p_ = nullptr;
};

}  // namespace tolq
