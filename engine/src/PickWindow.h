// The pick segments of one view window and the hit test over them.
//
// A segment (id 1..65535, unique in its window) holds a shown flag, a transform (identity
// when the segment is made) and its areas, each with the pick id that was current when it
// was added. Geometry accumulates: opening a segment again adds to its areas; only
// deleting the segment clears them, and beginning a deleted id makes a new, empty segment.
// One segment at a time is open for geometry.
//
// An operation that can fail answers a failure HRESULT and then leaves the window unchanged.
#pragma once
#include <windows.h>

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "PickGeometry.h"
#include "TolqEngine.h"

namespace tolq::engine {

// Failures of the registry beyond the usual E_POINTER, E_INVALIDARG and E_OUTOFMEMORY.
inline constexpr HRESULT kUnknownWindow = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_WIN32, ERROR_INVALID_WINDOW_HANDLE);
inline constexpr HRESULT kUnknownSegment = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_WIN32, ERROR_NOT_FOUND);
inline constexpr HRESULT kNoOpenSegment = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_WIN32, ERROR_INVALID_STATE);
inline constexpr HRESULT kNoFreeSegmentId = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_WIN32, ERROR_NO_MORE_ITEMS);

struct PickArea {
  int pickId;
  AreaShape shape;
  size_t firstPoint;  // into the segment's point array
  size_t pointCount;
  PickBox bounds;     // in segment coordinates
};

class PickSegment {
 public:
  explicit PickSegment(int id) : id_(id) {}

  int Id() const { return id_; }
  bool Shown() const { return shown_; }
  void SetShown(bool shown) { shown_ = shown; }
  const AffineMap& Map() const { return map_; }
  void SetMap(const AffineMap& map) { map_ = map; }

  // count >= 1 points of three floats {x, y, z}; z is not used.
  void AddArea(int pickId, AreaShape shape, const float* xyz, size_t count);
  // Appends one pick-list entry per area that the box (grown by the outline tolerance for
  // open polylines) touches, in the order the areas were added.
  void CollectHits(const PickBox& aperture, std::vector<PickListEntry>& hits) const;

 private:
  int id_;
  bool shown_ = true;
  AffineMap map_;
  std::vector<PickArea> areas_;
  std::vector<FloatPoint> points_;
  PickBox bounds_{};  // of every area; meaningful once there is one
};

class PickWindow {
 public:
  PickWindow();

  HRESULT CreateSegment(int* outId);
  // Opens the segment, making it (empty, identity, shown) when the id is not in use.
  HRESULT BeginSegment(int id);
  HRESULT OpenSegment(int id);
  // Closing with no segment open is harmless and succeeds.
  void CloseSegment();
  HRESULT DeleteSegment(int id);

  bool HasSegment(int id) const { return Find(id) != nullptr; }
  HRESULT SetSegmentShown(int id, bool shown);
  HRESULT SetSegmentMap(int id, const AffineMap& map);

  // For the open segment.
  HRESULT SetPickId(int pickId);
  HRESULT AddArea(AreaShape shape, const float* xyz, size_t count);

  void SetAperture(double halfWidth, double halfHeight);
  // The areas of shown segments that the aperture around the point touches, in
  // segment-creation order. The entries belong to the window and stay valid until the next
  // Pick or the window's end.
  PickList Pick(double x, double y);

 private:
  PickSegment* Find(int id) const;
  struct Located {
    PickSegment* segment;
    unsigned sequence;
  };
  int NextFreeId();
  PickSegment& AddSegment(int id);

  // Creation order (`sequence` rises along the list); a pointer per segment so that the
  // index below stays valid. A deleted segment leaves a hole (null) that keeps its place in
  // the order; the holes are squeezed out once they outnumber the segments, so deleting many
  // segments one by one neither walks nor moves the rest each time.
  struct Slot {
    unsigned sequence;
    std::unique_ptr<PickSegment> segment;
  };
  std::vector<Slot> segments_;
  unsigned nextSequence_ = 0;
  std::size_t holes_ = 0;
  std::unordered_map<int, Located> byId_;
  int idCursor_ = 0;  // the id handed out last by CreateSegment

  PickSegment* open_ = nullptr;
  int openPickId_ = 0;

  double apertureHalfWidth_ = 0;
  double apertureHalfHeight_ = 0;
  std::vector<PickListEntry> hits_;
};

}  // namespace tolq::engine
