/*
 * Keeps a window's pick segments in two structures: a creation-ordered slot list that owns them
 * and fixes the order of hits, and an id index that points at the same objects. Geometry goes to
 * the one open segment under the current pick id, so BeginSegment or OpenSegment has to come
 * before SetPickId and AddArea. Pick tests each shown segment's mapped bounds first, then its
 * areas, and collects the hits in a buffer that the next Pick reuses.
 */
#include "PickWindow.h"

#include <algorithm>

namespace tolq::engine {

namespace {

// An open polyline is hit within the aperture plus this distance.
constexpr double kOutlineTolerance = 1.0;

// CreateSegment hands out ids up to here only, so that an id that an element keeps in a
// signed 16-bit field comes back unchanged.
constexpr int kMaxCreatedSegmentId = 32767;

constexpr int kMaxSegmentId = 65535;

constexpr size_t kInitialHitCapacity = 16;

}  // namespace

void PickSegment::AddArea(int pickId, AreaShape shape, const float* xyz, size_t count) {
  const size_t first = points_.size();
  points_.resize(first + count);
  for (size_t i = 0; i < count; ++i)
    points_[first + i] = {xyz[3 * i], xyz[3 * i + 1]};
  const PickBox bounds = PickBox::Bounding(&points_[first], count);
  // The points are already appended; if recording the area throws, they are cut off again so that
  // the segment is as before.
  try {
    areas_.push_back({pickId, shape, first, count, bounds});
  } catch (...) {
    points_.resize(first);
    throw;
  }
  // The first area replaces the zero-initialised box, since uniting with that would stretch the
  // bounds to the origin.
  bounds_ = areas_.size() == 1 ? bounds : bounds_.United(bounds);
}

void PickSegment::CollectHits(const PickBox& aperture, std::vector<PickListEntry>& hits) const {
  if (!shown_ || areas_.empty())
    return;
  // The segment as a whole is tested with the grown box because an outline may be hit through the
  // tolerance alone; filled areas go back to the plain aperture below.
  const PickBox tolerant = aperture.Grown(kOutlineTolerance);
  if (!map_.ApplyToBox(bounds_).Overlaps(tolerant))
    return;
  for (const PickArea& area : areas_) {
    const PickBox& box = area.shape == AreaShape::Outline ? tolerant : aperture;
    if (map_.ApplyToBox(area.bounds).Overlaps(box) &&
        AreaTouchesBox(&points_[area.firstPoint], area.pointCount, area.shape, map_, box))
      hits.push_back({id_, area.pickId});
  }
}

PickWindow::PickWindow() { hits_.reserve(kInitialHitCapacity); }

PickSegment* PickWindow::Find(int id) const {
  const auto found = byId_.find(id);
  return found == byId_.end() ? nullptr : found->second.segment;
}

int PickWindow::NextFreeId() {
  for (int tried = 0; tried < kMaxCreatedSegmentId; ++tried) {
    // Steps cyclically through 1..32767: 0 leads to 1, and 32767 % 32767 + 1 leads back to 1.
    idCursor_ = idCursor_ % kMaxCreatedSegmentId + 1;
    if (!Find(idCursor_))
      return idCursor_;
  }
  return 0;
}

PickSegment& PickWindow::AddSegment(int id) {
  auto segment = std::make_unique<PickSegment>(id);
  PickSegment& added = *segment;
  const unsigned sequence = nextSequence_++;
  byId_.emplace(id, Located{&added, sequence});
  // The index entry is already in; it is taken out again when the list cannot grow, so that both
  // stay in step.
  try {
    segments_.push_back(Slot{sequence, std::move(segment)});
  } catch (...) {
    byId_.erase(id);
    throw;
  }
  return added;
}

HRESULT PickWindow::CreateSegment(int* outId) {
  const int id = NextFreeId();
  if (id == 0)
    return kNoFreeSegmentId;
  AddSegment(id);
  *outId = id;
  return S_OK;
}

HRESULT PickWindow::BeginSegment(int id) {
  if (id < 1 || id > kMaxSegmentId)
    return E_INVALIDARG;
  PickSegment* segment = Find(id);
  open_ = segment ? segment : &AddSegment(id);
  openPickId_ = 0;
  return S_OK;
}

HRESULT PickWindow::OpenSegment(int id) {
  PickSegment* segment = Find(id);
  if (!segment)
    return kUnknownSegment;
  open_ = segment;
  openPickId_ = 0;
  return S_OK;
}

void PickWindow::CloseSegment() { open_ = nullptr; }

HRESULT PickWindow::DeleteSegment(int id) {
  const auto found = byId_.find(id);
  if (found == byId_.end())
    return kUnknownSegment;
  // Copied out because erasing the index entry destroys it, while its sequence is still needed to
  // find the slot.
  const Located located = found->second;
  if (open_ == located.segment)
    open_ = nullptr;
  byId_.erase(found);
  // Binary search works across holes because a deleted slot keeps its sequence number.
  const auto slot = std::lower_bound(segments_.begin(), segments_.end(), located.sequence,
                                     [](const Slot& s, unsigned sequence) { return s.sequence < sequence; });
  slot->segment.reset();
  ++holes_;
  // With 5 slots, the third deletion leaves 3 holes against 2 live segments and triggers the
  // squeeze.
  if (holes_ > segments_.size() - holes_) {  // more holes than live segments: close them up
    std::erase_if(segments_, [](const Slot& s) { return !s.segment; });
    holes_ = 0;
  }
  return S_OK;
}

HRESULT PickWindow::SetSegmentShown(int id, bool shown) {
  PickSegment* segment = Find(id);
  if (!segment)
    return kUnknownSegment;
  segment->SetShown(shown);
  return S_OK;
}

HRESULT PickWindow::SetSegmentMap(int id, const AffineMap& map) {
  PickSegment* segment = Find(id);
  if (!segment)
    return kUnknownSegment;
  segment->SetMap(map);
  return S_OK;
}

HRESULT PickWindow::SetPickId(int pickId) {
  if (!open_)
    return kNoOpenSegment;
  openPickId_ = pickId;
  return S_OK;
}

HRESULT PickWindow::AddArea(AreaShape shape, const float* xyz, size_t count) {
  if (!open_)
    return kNoOpenSegment;
  open_->AddArea(openPickId_, shape, xyz, count);
  return S_OK;
}

void PickWindow::SetAperture(double halfWidth, double halfHeight) {
  apertureHalfWidth_ = halfWidth;
  apertureHalfHeight_ = halfHeight;
}

PickList PickWindow::Pick(double x, double y) {
  hits_.clear();
  const PickBox aperture = PickBox::Around(x, y, apertureHalfWidth_, apertureHalfHeight_);
  for (const Slot& slot : segments_)
    if (slot.segment)
      slot.segment->CollectHits(aperture, hits_);
  return {static_cast<int>(hits_.size()), hits_.data()};
}

}  // namespace tolq::engine
