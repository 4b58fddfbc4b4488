// An owned VARIANT: cleared exactly once, copied with VariantCopy.
#pragma once
#include <windows.h>
#include <oleauto.h>

#include <utility>

namespace tolq::db {

class Variant {
 public:
  Variant() { VariantInit(&v_); }
  // Takes over what `v` holds; `v` is left empty.
  static Variant Adopt(VARIANT& v) {
    Variant result;
    result.v_ = v;
    VariantInit(&v);
    return result;
  }
  Variant(const Variant& other) : Variant() { VariantCopy(&v_, const_cast<VARIANT*>(&other.v_)); }
  Variant(Variant&& other) noexcept : Variant() { std::swap(v_, other.v_); }
  Variant& operator=(Variant other) noexcept {
    std::swap(v_, other.v_);
    return *this;
  }
  ~Variant() { VariantClear(&v_); }

  static Variant Null() {
    Variant v;
    v.v_.vt = VT_NULL;
    return v;
  }
  // A copy of any VARIANT; false (and empty) when it cannot be copied.
  static bool CopyFrom(const VARIANT& source, Variant& target) {
    target.Clear();
    return SUCCEEDED(VariantCopy(&target.v_, const_cast<VARIANT*>(&source)));
  }

  void Clear() { VariantClear(&v_); }
  const VARIANT& get() const { return v_; }
  VARIANT* put() {
    VariantClear(&v_);
    return &v_;
  }
  VARTYPE type() const { return v_.vt; }
  bool IsNull() const { return v_.vt == VT_NULL || v_.vt == VT_EMPTY; }
  // Hands the VARIANT to the caller, who clears it.
  VARIANT Release() {
    VARIANT out = v_;
    VariantInit(&v_);
    return out;
  }

 private:
  VARIANT v_;
};

}  // namespace tolq::db
