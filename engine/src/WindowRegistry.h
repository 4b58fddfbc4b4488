// The window registry: the graphics host on which elements keep the pick geometry of their
// views, and on which the editor hit-tests a point or a rectangle.
//
// State belongs to each registry object: a host creates one and hands exactly that object to
// the elements of its diagrams, so two hosts in one process (two controls in one container,
// each registering the null window) never see each other's windows.
//
// Every operation records its outcome for GetLastError: 0 after success, else the failure
// HRESULT it returned. Calls on a window that was not added, on a segment id the window does
// not know (BeginSegment makes one instead), and SetPickId or geometry with no segment open
// fail, as do null pointers, point counts outside 1..65536 and coordinates that are not
// finite. A failing call changes nothing.
#pragma once
#include <windows.h>

#include <unordered_map>

#include "InterfaceIds.h"
#include "PickWindow.h"
#include "TolqEngine.h"

namespace tolq::engine {

// Creates a registry (no windows yet) and answers the interface iid of it.
HRESULT CreateWindowRegistry(REFIID iid, void** out);

class WindowRegistryObject final : public ComObject<::WindowRegistry> {
 public:
  // Adding a window that is already known keeps its segments.
  HRESULT STDMETHODCALLTYPE AddWindow(HWND w) override;
  // {half width, half height, z}; signs are ignored. Kept until it is set again.
  HRESULT STDMETHODCALLTYPE SetPickAperture(const float* xyz, HWND w) override;
  // Pick id of the areas that follow in the open segment (0 after opening).
  HRESULT STDMETHODCALLTYPE SetPickId(int pickId, HWND w) override;
  HRESULT STDMETHODCALLTYPE Reserved6() override;
  HRESULT STDMETHODCALLTYPE Reserved7() override;
  // The planar part of the row-major 4x4 matrix for column vectors.
  HRESULT STDMETHODCALLTYPE SetSegmentTransform(int seg, const double* m, HWND w) override;
  HRESULT STDMETHODCALLTYPE Reserved9() override;
  HRESULT STDMETHODCALLTYPE Reserved10() override;
  HRESULT STDMETHODCALLTYPE DeleteSegment(int seg, HWND w) override;
  HRESULT STDMETHODCALLTYPE Reserved12() override;
  HRESULT STDMETHODCALLTYPE Reserved13() override;
  HRESULT STDMETHODCALLTYPE Reserved14() override;
  HRESULT STDMETHODCALLTYPE Reserved15() override;
  HRESULT STDMETHODCALLTYPE Reserved16() override;
  HRESULT STDMETHODCALLTYPE Reserved17() override;
  // Opens an existing segment; new areas add to the old ones.
  HRESULT STDMETHODCALLTYPE OpenSegment(int seg, HWND w) override;
  // A new empty segment (id 1..32767, not open); *outSeg is left alone on failure.
  HRESULT STDMETHODCALLTYPE CreateSegment(int* outSeg, HWND w) override;
  // Nonzero shows the segment (the default), 0 hides it from picking.
  HRESULT STDMETHODCALLTYPE SetSegmentFlag(int seg, int flag, HWND w) override;
  // Checks the segment only: no mode changes how a segment is picked.
  HRESULT STDMETHODCALLTYPE SetSegmentMode(int seg, int mode, HWND w) override;
  HRESULT STDMETHODCALLTYPE CloseSegment(HWND w) override;
  // A polyline of more than two points whose last point equals the first is a closed
  // outline and picks like a polygon; any other polyline picks along its lines only.
  HRESULT STDMETHODCALLTYPE Polyline(const int* count, const float* pts, HWND w) override;
  HRESULT STDMETHODCALLTYPE Polygon(const int* count, const float* pts, HWND w) override;
  // Opens the segment (1..65535), making a new empty one when the id is not in use.
  HRESULT STDMETHODCALLTYPE BeginSegment(int seg, HWND w) override;
  HRESULT STDMETHODCALLTYPE RemoveWindow(HWND w) override;
  // *result = number of areas hit. param, when not 0, is the address of the caller's
  // PickList, which gets one entry {segment id, pick id} per area hit, in segment-creation
  // order; the entries belong to the registry and stay valid (and writable) until the next
  // Pick on that window. On failure *result and the list's count are 0.
  HRESULT STDMETHODCALLTYPE Pick(const float* xyz, HWND w, int* result, int param) override;
  HRESULT STDMETHODCALLTYPE Reserved28() override;
  HRESULT STDMETHODCALLTYPE Reserved29() override;
  // Accepts 0 only; the registry works without it as well.
  HRESULT STDMETHODCALLTYPE Init(int zero) override;
  HRESULT STDMETHODCALLTYPE Reserved31() override;
  int STDMETHODCALLTYPE GetLastError() override;

 private:
  template <class Operation>
  HRESULT Record(Operation&& operation);
  // Runs operation(PickWindow&) for a known window, else fails with kUnknownWindow.
  template <class Operation>
  HRESULT OnWindow(HWND w, Operation&& operation);
  HRESULT AddArea(const int* count, const float* pts, HWND w, bool polygon);
  HRESULT NotImplemented();

  HRESULT lastError_ = S_OK;
  std::unordered_map<HWND, PickWindow> windows_;
};

}  // namespace tolq::engine
