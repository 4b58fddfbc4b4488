/*
 * Forwards the registry's calls to the PickWindow kept for each window handle, after checking the
 * arguments. The work of a call runs as a lambda inside Record, which stores the outcome for
 * GetLastError; calls that need a known window go through OnWindow, which does the lookup inside
 * Record as well. Argument checks sit inside these lambdas so that their failures are recorded
 * too, and they come before the window is changed.
 */
#include "WindowRegistry.h"

#include <cmath>
#include <cstdint>
#include <new>

#include "base/Handles.h"

namespace tolq::engine {

namespace {

constexpr int kMaxAreaPoints = 65536;

// Only x and y count for picking, so z is not checked, although each point takes up three floats.
bool IsFinitePoint(const float* xyz) { return std::isfinite(xyz[0]) && std::isfinite(xyz[1]); }

// The point count of a Polyline or Polygon call, checked with every point it covers.
HRESULT CheckPoints(const int* count, const float* pts) {
  if (!count || !pts)
    return E_POINTER;
  if (*count < 1 || *count > kMaxAreaPoints)
    return E_INVALIDARG;
  // All points are checked before any is used, so one bad point at the end rejects the whole call
  // and no part of the area is added.
  for (int i = 0; i < *count; ++i)
    if (!IsFinitePoint(pts + 3 * i))
      return E_INVALIDARG;
  return S_OK;
}

// Needs a count of at least 1, which CheckPoints ensures. With four points the last one starts at
// float 9; x and y must match exactly, and z is not compared.
bool ReturnsToFirstPoint(const float* pts, int count) {
  const float* last = pts + 3 * (count - 1);
  return count > 2 && pts[0] == last[0] && pts[1] == last[1];
}

}  // namespace

HRESULT CreateWindowRegistry(REFIID iid, void** out) {
  if (!out)
    return E_POINTER;
  *out = nullptr;
  // Adopt takes over the reference from creation and drops it on return, so the caller is left
  // with the one from QueryInterface, or with no object if that fails.
  auto registry = ComPtr<WindowRegistryObject>::Adopt(new (std::nothrow) WindowRegistryObject);
  if (!registry)
    return E_OUTOFMEMORY;
  return registry->QueryInterface(iid, out);
}

template <class Operation>
HRESULT WindowRegistryObject::Record(Operation&& operation) {
  HRESULT hr;
  // No exception may cross a COM method, so running out of memory has to become an HRESULT here.
  try {
    hr = operation();
  } catch (...) {  // only allocation throws here
    hr = E_OUTOFMEMORY;
  }
  // Any success code is stored as S_OK, while the caller still gets hr itself.
  lastError_ = SUCCEEDED(hr) ? S_OK : hr;
  return hr;
}

template <class Operation>
HRESULT WindowRegistryObject::OnWindow(HWND w, Operation&& operation) {
  // An unknown window is recorded as an error like any other, because the lookup runs inside
  // Record.
  return Record([&]() -> HRESULT {
    const auto found = windows_.find(w);
    return found == windows_.end() ? kUnknownWindow : operation(found->second);
  });
}

HRESULT WindowRegistryObject::NotImplemented() {
  // Reserved calls go through Record as well, so they replace the last error with E_NOTIMPL.
  return Record([] { return E_NOTIMPL; });
}

HRESULT WindowRegistryObject::AddWindow(HWND w) {
  return Record([&] {
    // try_emplace leaves an existing entry alone; assigning a new PickWindow would drop its
    // segments.
    windows_.try_emplace(w);
    return S_OK;
  });
}

HRESULT WindowRegistryObject::RemoveWindow(HWND w) {
  // erase returns how many entries it removed, so 0 means that the window was never added or is
  // already gone.
  return Record([&] { return windows_.erase(w) ? S_OK : kUnknownWindow; });
}

HRESULT WindowRegistryObject::SetPickAperture(const float* xyz, HWND w) {
  return OnWindow(w, [&](PickWindow& window) {
    if (!xyz)
      return E_POINTER;
    if (!IsFinitePoint(xyz))
      return E_INVALIDARG;
    window.SetAperture(std::fabs(xyz[0]), std::fabs(xyz[1]));
    return S_OK;
  });
}

HRESULT WindowRegistryObject::SetPickId(int pickId, HWND w) {
  return OnWindow(w, [&](PickWindow& window) { return window.SetPickId(pickId); });
}

HRESULT WindowRegistryObject::SetSegmentTransform(int seg, const double* m, HWND w) {
  return OnWindow(w, [&](PickWindow& window) {
    if (!m)
      return E_POINTER;
    // The matrix is converted into a local map first, so a rejected one leaves the segment's old
    // transform in force.
    AffineMap map;
    if (!AffineMap::FromRowMajor(m, &map))
      return E_INVALIDARG;
    return window.SetSegmentMap(seg, map);
  });
}

HRESULT WindowRegistryObject::DeleteSegment(int seg, HWND w) {
  return OnWindow(w, [&](PickWindow& window) { return window.DeleteSegment(seg); });
}

HRESULT WindowRegistryObject::OpenSegment(int seg, HWND w) {
  return OnWindow(w, [&](PickWindow& window) { return window.OpenSegment(seg); });
}

HRESULT WindowRegistryObject::CreateSegment(int* outSeg, HWND w) {
  return OnWindow(w, [&](PickWindow& window) {
    return outSeg ? window.CreateSegment(outSeg) : E_POINTER;
  });
}

HRESULT WindowRegistryObject::SetSegmentFlag(int seg, int flag, HWND w) {
  return OnWindow(w, [&](PickWindow& window) { return window.SetSegmentShown(seg, flag != 0); });
}

HRESULT WindowRegistryObject::SetSegmentMode(int seg, int mode, HWND w) {
  return OnWindow(w, [&](PickWindow& window) {
    return window.HasSegment(seg) ? S_OK : kUnknownSegment;
  });
}

HRESULT WindowRegistryObject::CloseSegment(HWND w) {
  return OnWindow(w, [](PickWindow& window) {
    window.CloseSegment();
    return S_OK;
  });
}

HRESULT WindowRegistryObject::AddArea(const int* count, const float* pts, HWND w, bool polygon) {
  return OnWindow(w, [&](PickWindow& window) {
    // This must come before ReturnsToFirstPoint, which reads through count and pts without
    // checking them.
    if (const HRESULT checked = CheckPoints(count, pts); FAILED(checked))
      return checked;
    const bool filled = polygon || ReturnsToFirstPoint(pts, *count);
    return window.AddArea(filled ? AreaShape::Filled : AreaShape::Outline, pts,
                          static_cast<size_t>(*count));
  });
}

HRESULT WindowRegistryObject::Polyline(const int* count, const float* pts, HWND w) {
  return AddArea(count, pts, w, false);
}

HRESULT WindowRegistryObject::Polygon(const int* count, const float* pts, HWND w) {
  return AddArea(count, pts, w, true);
}

HRESULT WindowRegistryObject::BeginSegment(int seg, HWND w) {
  return OnWindow(w, [&](PickWindow& window) { return window.BeginSegment(seg); });
}

HRESULT WindowRegistryObject::Pick(const float* xyz, HWND w, int* result, int param) {
  auto* list = reinterpret_cast<PickList*>(static_cast<intptr_t>(param));
  // Both results are cleared before the window lookup, so an unknown window or a bad point also
  // leaves the caller with zero hits.
  if (result)
    *result = 0;
  if (list)
    *list = {0, nullptr};
  return OnWindow(w, [&](PickWindow& window) {
    if (!xyz || !result)
      return E_POINTER;
    if (!IsFinitePoint(xyz))
      return E_INVALIDARG;
    const PickList hits = window.Pick(xyz[0], xyz[1]);
    *result = hits.count;
    // Only the count and the pointer are handed over; the entries themselves are not copied.
    if (list)
      *list = hits;
    return S_OK;
  });
}

HRESULT WindowRegistryObject::Init(int zero) {
  return Record([zero] { return zero == 0 ? S_OK : E_INVALIDARG; });
}

// Does not go through Record, so reading the error neither clears nor changes it.
int WindowRegistryObject::GetLastError() { return lastError_; }

HRESULT WindowRegistryObject::Reserved6() { return NotImplemented(); }
HRESULT WindowRegistryObject::Reserved7() { return NotImplemented(); }
HRESULT WindowRegistryObject::Reserved9() { return NotImplemented(); }
HRESULT WindowRegistryObject::Reserved10() { return NotImplemented(); }
HRESULT WindowRegistryObject::Reserved12() { return NotImplemented(); }
HRESULT WindowRegistryObject::Reserved13() { return NotImplemented(); }
HRESULT WindowRegistryObject::Reserved14() { return NotImplemented(); }
HRESULT WindowRegistryObject::Reserved15() { return NotImplemented(); }
HRESULT WindowRegistryObject::Reserved16() { return NotImplemented(); }
HRESULT WindowRegistryObject::Reserved17() { return NotImplemented(); }
HRESULT WindowRegistryObject::Reserved28() { return NotImplemented(); }
HRESULT WindowRegistryObject::Reserved29() { return NotImplemented(); }
HRESULT WindowRegistryObject::Reserved31() { return NotImplemented(); }

}  // namespace tolq::engine
