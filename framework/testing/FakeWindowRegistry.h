// Recording fake of the outside WindowRegistry (TolqEngine.h). Included by FakeEngine.h.
//
// Hosts obtain it like the real one: CoGetClassObject(CLSID_WindowRegistry) (registered with
// ScopedClassRegistration), IClassFactory::CreateInstance, then Init(0).
#pragma once
#include <windows.h>

#include "FakeComObject.h"
#include "TolqEngine.h"

namespace tolq::testing {

class FakeWindowRegistry : public FakeComObject<WindowRegistry> {
 public:
  FakeWindowRegistry();

  // Makes operation number k (1-based; every slot except GetLastError counts) fail: the
  // GetLastError after it answers `error`. Every other operation clears the error. k = 0
  // switches the injection off. The count starts at the construction or at the last
  // ResetOperationCount.
  void FailAtCall(int k, int error = 1) { failAt_ = k; failError_ = error; }
  void ResetOperationCount() { operations_ = 0; }
  int OperationCount() const { return operations_; }

  HRESULT STDMETHODCALLTYPE AddWindow(HWND w) override { return Op<HRESULT>(3, w); }
  HRESULT STDMETHODCALLTYPE SetPickAperture(const float* xyz, HWND w) override { return Op<HRESULT>(4, xyz, w); }
  HRESULT STDMETHODCALLTYPE SetPickId(int pickId, HWND w) override { return Op<HRESULT>(5, pickId, w); }
  HRESULT STDMETHODCALLTYPE Reserved6() override { return Op<HRESULT>(6); }
  HRESULT STDMETHODCALLTYPE Reserved7() override { return Op<HRESULT>(7); }
  HRESULT STDMETHODCALLTYPE SetSegmentTransform(int seg, const double* m, HWND w) override {
    return Op<HRESULT>(8, seg, m, w);
  }
  HRESULT STDMETHODCALLTYPE Reserved9() override { return Op<HRESULT>(9); }
  HRESULT STDMETHODCALLTYPE Reserved10() override { return Op<HRESULT>(10); }
  HRESULT STDMETHODCALLTYPE DeleteSegment(int seg, HWND w) override { return Op<HRESULT>(11, seg, w); }
  HRESULT STDMETHODCALLTYPE Reserved12() override { return Op<HRESULT>(12); }
  HRESULT STDMETHODCALLTYPE Reserved13() override { return Op<HRESULT>(13); }
  HRESULT STDMETHODCALLTYPE Reserved14() override { return Op<HRESULT>(14); }
  HRESULT STDMETHODCALLTYPE Reserved15() override { return Op<HRESULT>(15); }
  HRESULT STDMETHODCALLTYPE Reserved16() override { return Op<HRESULT>(16); }
  HRESULT STDMETHODCALLTYPE Reserved17() override { return Op<HRESULT>(17); }
  HRESULT STDMETHODCALLTYPE OpenSegment(int seg, HWND w) override { return Op<HRESULT>(18, seg, w); }
  HRESULT STDMETHODCALLTYPE CreateSegment(int* outSeg, HWND w) override { return Op<HRESULT>(19, outSeg, w); }
  HRESULT STDMETHODCALLTYPE SetSegmentFlag(int seg, int flag, HWND w) override {
    return Op<HRESULT>(20, seg, flag, w);
  }
  HRESULT STDMETHODCALLTYPE SetSegmentMode(int seg, int mode, HWND w) override {
    return Op<HRESULT>(21, seg, mode, w);
  }
  HRESULT STDMETHODCALLTYPE CloseSegment(HWND w) override { return Op<HRESULT>(22, w); }
  HRESULT STDMETHODCALLTYPE Polyline(const int* count, const float* pts, HWND w) override {
    return Op<HRESULT>(23, count, pts, w);
  }
  HRESULT STDMETHODCALLTYPE Polygon(const int* count, const float* pts, HWND w) override {
    return Op<HRESULT>(24, count, pts, w);
  }
  HRESULT STDMETHODCALLTYPE BeginSegment(int seg, HWND w) override { return Op<HRESULT>(25, seg, w); }
  HRESULT STDMETHODCALLTYPE RemoveWindow(HWND w) override { return Op<HRESULT>(26, w); }
  HRESULT STDMETHODCALLTYPE Pick(const float* xyz, HWND w, int* result, int param) override {
    return Op<HRESULT>(27, xyz, w, result, param);
  }
  HRESULT STDMETHODCALLTYPE Reserved28() override { return Op<HRESULT>(28); }
  HRESULT STDMETHODCALLTYPE Reserved29() override { return Op<HRESULT>(29); }
  HRESULT STDMETHODCALLTYPE Init(int zero) override { return Op<HRESULT>(30, zero); }
  HRESULT STDMETHODCALLTYPE Reserved31() override { return Op<HRESULT>(31); }
  // 32: the injected error after the failing operation, else the scripted result (0).
  int STDMETHODCALLTYPE GetLastError() override;

 private:
  template <class R, class... A>
  R Op(int slot, A... args) {
    ++operations_;
    lastError_ = (failAt_ > 0 && operations_ == failAt_) ? failError_ : 0;
    return Invoke<R>(slot, args...);
  }

  int failAt_ = 0;
  int failError_ = 1;
  int operations_ = 0;
  int lastError_ = 0;
};

}  // namespace tolq::testing
