// Recording fake of the outside WindowRegistry (TolqEngine.h). Included by FakeEngine.h.
//
// Hosts obtain it like the real one: CoGetClassObject(CLSID_WindowRegistry) (registered with
// ScopedClassRegistration), IClassFactory::CreateInstance, then Init(0).
#pragma once
#include <windows.h>

#include "FakeComObject.h"
#include "engine/include/TolqEngine.h"

namespace tolq::testing {

// Stands in for the window registry so that tests can count a host's calls and make a chosen one
// appear to fail. Every slot but GetLastError passes its arguments to Op, which numbers the
// operation, settles the error it leaves behind and then lets Invoke produce the result.
// FailAtCall picks the number that fails, and lastError_ keeps the outcome of the latest
// operation. Op does not turn the injected error into a failing HRESULT, so a host has to ask
// GetLastError before its next operation to notice it.
class FakeWindowRegistry : public FakeComObject<WindowRegistry> {
 public:
  FakeWindowRegistry();

  // Makes operation number k (1-based; every slot except GetLastError counts) fail: the
  // GetLastError after it answers `error`. Every other operation clears the error. k = 0
  // switches the injection off. The count starts at the construction or at the last
  // ResetOperationCount.
  void FailAtCall(int k, int error = 1) { failAt_ = k; failError_ = error; }
  // Restarts the numbering but leaves the injection armed: after FailAtCall(3) and a reset, the
  // third operation from here fails, even if an earlier third one already did.
  void ResetOperationCount() { operations_ = 0; }
  // Includes the failing operation. A run with the injection off thus gives the upper bound for a
  // loop over k.
  int OperationCount() const { return operations_; }

  TOLQ_FAKE_SLOT(AddWindow)
  HRESULT STDMETHODCALLTYPE AddWindow(HWND w) override { return Op<HRESULT>(kAddWindow, w); }
  TOLQ_FAKE_SLOT(SetPickAperture)
  HRESULT STDMETHODCALLTYPE SetPickAperture(const float* xyz, HWND w) override {
    return Op<HRESULT>(kSetPickAperture, xyz, w);
  }
  TOLQ_FAKE_SLOT(SetPickId)
  HRESULT STDMETHODCALLTYPE SetPickId(int pickId, HWND w) override {
    return Op<HRESULT>(kSetPickId, pickId, w);
  }
  // The reserved slots count as well, so a call to one shifts the number of each operation after
  // it.
  TOLQ_FAKE_SLOT(Reserved6)
  HRESULT STDMETHODCALLTYPE Reserved6() override { return Op<HRESULT>(kReserved6); }
  TOLQ_FAKE_SLOT(Reserved7)
  HRESULT STDMETHODCALLTYPE Reserved7() override { return Op<HRESULT>(kReserved7); }
  TOLQ_FAKE_SLOT(SetSegmentTransform)
  HRESULT STDMETHODCALLTYPE SetSegmentTransform(int seg, const double* m, HWND w) override {
    return Op<HRESULT>(kSetSegmentTransform, seg, m, w);
  }
  TOLQ_FAKE_SLOT(Reserved9)
  HRESULT STDMETHODCALLTYPE Reserved9() override { return Op<HRESULT>(kReserved9); }
  TOLQ_FAKE_SLOT(Reserved10)
  HRESULT STDMETHODCALLTYPE Reserved10() override { return Op<HRESULT>(kReserved10); }
  TOLQ_FAKE_SLOT(DeleteSegment)
  HRESULT STDMETHODCALLTYPE DeleteSegment(int seg, HWND w) override {
    return Op<HRESULT>(kDeleteSegment, seg, w);
  }
  TOLQ_FAKE_SLOT(Reserved12)
  HRESULT STDMETHODCALLTYPE Reserved12() override { return Op<HRESULT>(kReserved12); }
  TOLQ_FAKE_SLOT(Reserved13)
  HRESULT STDMETHODCALLTYPE Reserved13() override { return Op<HRESULT>(kReserved13); }
  TOLQ_FAKE_SLOT(Reserved14)
  HRESULT STDMETHODCALLTYPE Reserved14() override { return Op<HRESULT>(kReserved14); }
  TOLQ_FAKE_SLOT(Reserved15)
  HRESULT STDMETHODCALLTYPE Reserved15() override { return Op<HRESULT>(kReserved15); }
  TOLQ_FAKE_SLOT(Reserved16)
  HRESULT STDMETHODCALLTYPE Reserved16() override { return Op<HRESULT>(kReserved16); }
  TOLQ_FAKE_SLOT(Reserved17)
  HRESULT STDMETHODCALLTYPE Reserved17() override { return Op<HRESULT>(kReserved17); }
  TOLQ_FAKE_SLOT(OpenSegment)
  HRESULT STDMETHODCALLTYPE OpenSegment(int seg, HWND w) override { return Op<HRESULT>(kOpenSegment, seg, w); }
  // Op writes nothing to outSeg, not even for the failing operation; a segment number gets there
  // only if Invoke puts it there.
  TOLQ_FAKE_SLOT(CreateSegment)
  HRESULT STDMETHODCALLTYPE CreateSegment(int* outSeg, HWND w) override {
    return Op<HRESULT>(kCreateSegment, outSeg, w);
  }
  TOLQ_FAKE_SLOT(SetSegmentFlag)
  HRESULT STDMETHODCALLTYPE SetSegmentFlag(int seg, int flag, HWND w) override {
    return Op<HRESULT>(kSetSegmentFlag, seg, flag, w);
  }
  TOLQ_FAKE_SLOT(SetSegmentMode)
  HRESULT STDMETHODCALLTYPE SetSegmentMode(int seg, int mode, HWND w) override {
    return Op<HRESULT>(kSetSegmentMode, seg, mode, w);
  }
  TOLQ_FAKE_SLOT(CloseSegment)
  HRESULT STDMETHODCALLTYPE CloseSegment(HWND w) override { return Op<HRESULT>(kCloseSegment, w); }
  TOLQ_FAKE_SLOT(Polyline)
  HRESULT STDMETHODCALLTYPE Polyline(const int* count, const float* pts, HWND w) override {
    return Op<HRESULT>(kPolyline, count, pts, w);
  }
  TOLQ_FAKE_SLOT(Polygon)
  HRESULT STDMETHODCALLTYPE Polygon(const int* count, const float* pts, HWND w) override {
    return Op<HRESULT>(kPolygon, count, pts, w);
  }
  TOLQ_FAKE_SLOT(BeginSegment)
  HRESULT STDMETHODCALLTYPE BeginSegment(int seg, HWND w) override {
    return Op<HRESULT>(kBeginSegment, seg, w);
  }
  TOLQ_FAKE_SLOT(RemoveWindow)
  HRESULT STDMETHODCALLTYPE RemoveWindow(HWND w) override { return Op<HRESULT>(kRemoveWindow, w); }
  TOLQ_FAKE_SLOT(Pick)
  HRESULT STDMETHODCALLTYPE Pick(const float* xyz, HWND w, int* result, int param) override {
    return Op<HRESULT>(kPick, xyz, w, result, param);
  }
  TOLQ_FAKE_SLOT(Reserved28)
  HRESULT STDMETHODCALLTYPE Reserved28() override { return Op<HRESULT>(kReserved28); }
  TOLQ_FAKE_SLOT(Reserved29)
  HRESULT STDMETHODCALLTYPE Reserved29() override { return Op<HRESULT>(kReserved29); }
  // Counted like the drawing calls: for a host that calls Init first, k = 1 hits Init and k = 2
  // the operation after it.
  TOLQ_FAKE_SLOT(Init)
  HRESULT STDMETHODCALLTYPE Init(int zero) override { return Op<HRESULT>(kInit, zero); }
  TOLQ_FAKE_SLOT(Reserved31)
  HRESULT STDMETHODCALLTYPE Reserved31() override { return Op<HRESULT>(kReserved31); }
  // The injected error after the failing operation, else the scripted result (0).
  TOLQ_FAKE_SLOT(GetLastError)
  int STDMETHODCALLTYPE GetLastError() override;

 private:
  // Arguments are taken by value, so arrays such as xyz, m and pts travel on as bare pointers and
  // Op copies none of their contents.
  template <class R, class... A>
  R Op(int slot, A... args) {
    ++operations_;
    // Equality makes the failure last for one operation. With k = 2 and error 1, operations 1, 2
    // and 3 leave 0, 1 and 0.
    lastError_ = (failAt_ > 0 && operations_ == failAt_) ? failError_ : 0;
    // Runs for the failing operation too, so that call still reaches Invoke like the others.
    return Invoke<R>(slot, args...);
  }

  int failAt_ = 0;
  // An error of 0 would look the same as success.
  int failError_ = 1;
  int operations_ = 0;
  int lastError_ = 0;
};

}  // namespace tolq::testing
