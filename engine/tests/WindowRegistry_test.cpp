// The engine's window registry: hit testing of pick areas (shape, closed or open outline,
// aperture, segment transform, hidden segments), accumulation and re-creation of segments,
// the pick list handed back through Pick's parameter, and GetLastError after failing calls.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "base/Handles.h"
#include "base/ModuleLock.h"
#include "TolqEngine.h"
#include "WindowRegistry.h"

namespace {

using tolq::ComPtr;
using Matrix = std::array<double, 16>;  // row by row, column vectors
using Hits = std::vector<std::pair<int, int>>;  // {id word, code} per pick-list entry

// The registry never calls the window system with them; any distinct values will do.
const HWND kView = reinterpret_cast<HWND>(0x1100);
const HWND kOtherView = reinterpret_cast<HWND>(0x2200);
const HWND kNeverAdded = reinterpret_cast<HWND>(0x3300);

constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

Matrix Translation(double dx, double dy) {
  return {1, 0, 0, dx, 0, 1, 0, dy, 0, 0, 1, 0, 0, 0, 0, 1};
}
// x' = tx - y, y' = x: a quarter turn (x towards y) followed by a shift.
Matrix QuarterTurnThenShift(double tx) { return {0, -1, 0, tx, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }
Matrix Scale(double s) { return {s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

struct Area {
  bool polygon;
  std::vector<float> xyz;  // {x, y, 0} per point
};

Area Points(bool polygon, std::initializer_list<std::pair<float, float>> points) {
  Area area{polygon, {}};
  for (auto [x, y] : points)
    area.xyz.insert(area.xyz.end(), {x, y, 0});
  return area;
}
Area OpenLine(std::initializer_list<std::pair<float, float>> points) { return Points(false, points); }
Area Filled(std::initializer_list<std::pair<float, float>> points) { return Points(true, points); }
// The closed five-point outline that an element registers for a rectangle.
Area RectOutline(float l, float t, float r, float b) {
  return OpenLine({{l, t}, {r, t}, {r, b}, {l, b}, {l, t}});
}

// A registry with kView added, driven the way elements drive it.
class PickHost {
 public:
  PickHost() {
    Ok(tolq::engine::CreateWindowRegistry(IID_WindowRegistry, registry_.put_void()));
    Ok(registry_->Init(0));
    Ok(registry_->AddWindow(kView));
  }

  WindowRegistry* operator->() const { return registry_.get(); }
  WindowRegistry* get() const { return registry_.get(); }

  // Expects success and a clear GetLastError after it.
  void Ok(HRESULT hr) const {
    EXPECT_EQ(S_OK, hr);
    if (registry_) {
      EXPECT_EQ(0, registry_->GetLastError());
    }
  }

  // An element's segment set-up: create, begin, close, mode 0, shown.
  int NewSegment(HWND w = kView) const {
    int seg = 0;
    Ok(registry_->CreateSegment(&seg, w));
    Ok(registry_->BeginSegment(seg, w));
    Ok(registry_->CloseSegment(w));
    Ok(registry_->SetSegmentMode(seg, 0, w));
    Ok(registry_->SetSegmentFlag(seg, 1, w));
    return seg;
  }

  // An element's pick-area call: open, pick id, one outline or polygon, close.
  void AddArea(int seg, int pickId, const Area& area, HWND w = kView) const {
    const int count = static_cast<int>(area.xyz.size() / 3);
    Ok(registry_->OpenSegment(seg, w));
    Ok(registry_->SetPickId(pickId, w));
    Ok(area.polygon ? registry_->Polygon(&count, area.xyz.data(), w)
                    : registry_->Polyline(&count, area.xyz.data(), w));
    Ok(registry_->CloseSegment(w));
  }

  // The pick list at (x, y) with the aperture {hw, hh}; *result must equal its count.
  Hits PickAt(float x, float y, float hw = 0, float hh = 0, HWND w = kView) const {
    const float aperture[3] = {hw, hh, 0};
    const float point[3] = {x, y, 0};
    Ok(registry_->SetPickAperture(aperture, w));
    int result = -1;
    PickList list{-1, nullptr};
    Ok(registry_->Pick(point, w, &result, ListParam(&list)));
    EXPECT_EQ(list.count, result);
    return ToHits(list);
  }

  static int ListParam(PickList* list) { return static_cast<int>(reinterpret_cast<intptr_t>(list)); }
  static Hits ToHits(const PickList& list) {
    Hits hits;
    for (int i = 0; i < list.count; ++i)
      hits.emplace_back(list.entries[i].idWord, list.entries[i].code);
    return hits;
  }

 private:
  ComPtr<WindowRegistry> registry_;
};

// ---------------------------------------------------------------------------------------
// Hit or miss of one area

struct HitCase {
  const char* name;
  Area area;
  Matrix transform;
  bool hidden;
  float halfWidth, halfHeight;
  float x, y;
  bool hit;
};

TEST(WindowRegistryTest, HitsAndMissesOfOneArea) {
  const Area rect = RectOutline(10, 10, 50, 30);
  const Area triangle = Filled({{0, 0}, {40, 0}, {0, 40}});
  const Area line = OpenLine({{0, 0}, {100, 0}});
  const Area openCorner = OpenLine({{0, 0}, {40, 0}, {40, 40}});
  const Area closedCorner = OpenLine({{0, 0}, {40, 0}, {40, 40}, {0, 0}});
  const Area cornerPolygon = Filled({{0, 0}, {40, 0}, {40, 40}});
  const HitCase cases[] = {
      // A closed outline picks like a filled area, edges included.
      {"closed outline, inside", rect, kIdentity, false, 0, 0, 30, 20, true},
      {"closed outline, outside", rect, kIdentity, false, 0, 0, 60, 20, false},
      {"closed outline, on the edge", rect, kIdentity, false, 0, 0, 50, 20, true},
      {"closed outline, aperture reaches the edge", rect, kIdentity, false, 5, 0, 55, 20, true},
      {"closed outline, aperture just short", rect, kIdentity, false, 5, 5, 55.5f, 20, false},
      {"closed outline, aperture holds the whole area", rect, kIdentity, false, 100, 100, 0, 0, true},
      {"closed outline, aperture inside the area", rect, kIdentity, false, 3, 3, 30, 20, true},
      {"aperture height counts on its own", rect, kIdentity, false, 0, 5, 30, 35, true},
      // A polygon: the aperture box must reach the slanted edge.
      {"polygon, inside", triangle, kIdentity, false, 0, 0, 10, 10, true},
      {"polygon, beyond the slanted edge", triangle, kIdentity, false, 0, 0, 30, 30, false},
      {"polygon, aperture touches the slanted edge", triangle, kIdentity, false, 10, 10, 30, 30, true},
      {"polygon, aperture just short of it", triangle, kIdentity, false, 9, 9, 30, 30, false},
      // Open polylines pick along their lines only, within the aperture plus 1.
      {"open line, within 1", line, kIdentity, false, 0, 0, 50, 1, true},
      {"open line, beyond 1", line, kIdentity, false, 0, 0, 50, 1.5f, false},
      {"open line, within aperture plus 1", line, kIdentity, false, 2, 2, 50, 3, true},
      {"open line, beyond aperture plus 1", line, kIdentity, false, 2, 2, 50, 3.5f, false},
      {"open line, past its end", line, kIdentity, false, 0, 0, 102, 0, false},
      {"open corner does not fill", openCorner, kIdentity, false, 0, 0, 30, 10, false},
      {"closed corner fills", closedCorner, kIdentity, false, 0, 0, 30, 10, true},
      {"polygon closes itself", cornerPolygon, kIdentity, false, 0, 0, 30, 10, true},
      // Areas are picked through the segment's transform (row by row, column vectors).
      {"translated, at the image", rect, Translation(100, 50), false, 0, 0, 130, 70, true},
      {"translated, at the original", rect, Translation(100, 50), false, 0, 0, 30, 20, false},
      {"turned, at the image", RectOutline(0, 0, 40, 10), QuarterTurnThenShift(100), false, 0, 0, 95, 30, true},
      {"turned, at the original", RectOutline(0, 0, 40, 10), QuarterTurnThenShift(100), false, 0, 0, 20, 5, false},
      {"scaled line, at the image", OpenLine({{0, 0}, {10, 0}}), Scale(2), false, 0, 0, 18, 0.5f, true},
      {"scaled line, tolerance in view units", OpenLine({{0, 0}, {10, 0}}), Scale(2), false, 0, 0, 5, 1.5f, false},
      // Hidden segments never hit.
      {"hidden, inside", rect, kIdentity, true, 0, 0, 30, 20, false},
      {"hidden, aperture over all", rect, kIdentity, true, 100, 100, 30, 20, false},
      // The placeholder area of a fresh element segment is far from every view.
      {"placeholder area", Filled({{-32768, -32768}, {-32768, -32768}}), kIdentity, false, 1000, 1000, 0, 0, false},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.name);
    PickHost host;
    const int seg = host.NewSegment();
    host.AddArea(seg, 42, c.area);
    host.Ok(host->SetSegmentTransform(seg, c.transform.data(), kView));
    if (c.hidden)
      host.Ok(host->SetSegmentFlag(seg, 0, kView));
    const Hits expected = c.hit ? Hits{{seg, 42}} : Hits{};
    EXPECT_EQ(expected, host.PickAt(c.x, c.y, c.halfWidth, c.halfHeight));
  }
}

TEST(WindowRegistryTest, ShowingAHiddenSegmentAgainMakesItPickable) {
  PickHost host;
  const int seg = host.NewSegment();
  host.AddArea(seg, 1, RectOutline(0, 0, 10, 10));
  host.Ok(host->SetSegmentFlag(seg, 0, kView));
  EXPECT_EQ(Hits{}, host.PickAt(5, 5));
  host.Ok(host->SetSegmentFlag(seg, 1, kView));
  EXPECT_EQ((Hits{{seg, 1}}), host.PickAt(5, 5));
}

// ---------------------------------------------------------------------------------------
// Accumulation and re-creation

TEST(WindowRegistryTest, AreasAccumulateAndTwoAreasWithOnePickIdAreBothReturned) {
  PickHost host;
  const int seg = host.NewSegment();
  // Two handle areas with one pick id, each in its own open-close bracket, and a third area
  // elsewhere: opening the segment again must not replace the earlier areas.
  host.AddArea(seg, 8, RectOutline(0, 0, 20, 20));
  host.AddArea(seg, 8, RectOutline(10, 10, 30, 30));
  host.AddArea(seg, 3, RectOutline(100, 100, 110, 110));
  EXPECT_EQ((Hits{{seg, 8}, {seg, 8}}), host.PickAt(15, 15));
  EXPECT_EQ((Hits{{seg, 8}}), host.PickAt(5, 5));
  EXPECT_EQ((Hits{{seg, 3}}), host.PickAt(105, 105));
}

TEST(WindowRegistryTest, ARecreatedSegmentHasNoOldAreasTransformOrHiddenFlag) {
  PickHost host;
  const int seg = host.NewSegment();
  host.AddArea(seg, 1, RectOutline(0, 0, 10, 10));
  host.Ok(host->SetSegmentTransform(seg, Translation(50, 0).data(), kView));
  host.Ok(host->SetSegmentFlag(seg, 0, kView));

  // As an element re-creates its segment: delete, then begin the kept id again.
  host.Ok(host->DeleteSegment(seg, kView));
  host.Ok(host->BeginSegment(seg, kView));
  host.Ok(host->CloseSegment(kView));
  host.AddArea(seg, 2, RectOutline(20, 0, 30, 10));

  EXPECT_EQ(Hits{}, host.PickAt(55, 5));   // the old area, where the old transform put it
  EXPECT_EQ(Hits{}, host.PickAt(5, 5));    // the old area untransformed
  EXPECT_EQ((Hits{{seg, 2}}), host.PickAt(25, 5));
}

TEST(WindowRegistryTest, BeginningAnExistingSegmentKeepsItsAreas) {
  PickHost host;
  const int seg = host.NewSegment();
  host.AddArea(seg, 1, RectOutline(0, 0, 10, 10));
  host.Ok(host->BeginSegment(seg, kView));
  host.Ok(host->CloseSegment(kView));
  EXPECT_EQ((Hits{{seg, 1}}), host.PickAt(5, 5));
}

// ---------------------------------------------------------------------------------------
// The pick list

TEST(WindowRegistryTest, PickListFollowsSegmentCreationThenAreaOrder) {
  PickHost host;
  const int a = host.NewSegment();
  const int b = host.NewSegment();
  const int c = host.NewSegment();
  const int hidden = host.NewSegment();
  const int away = host.NewSegment();
  const Area underPoint = RectOutline(0, 0, 10, 10);
  host.AddArea(c, 30, underPoint);
  host.AddArea(b, 20, underPoint);
  host.AddArea(a, 11, underPoint);
  host.AddArea(a, 10, underPoint);
  host.AddArea(hidden, 40, underPoint);
  host.Ok(host->SetSegmentFlag(hidden, 0, kView));
  host.AddArea(away, 50, RectOutline(100, 100, 110, 110));
  EXPECT_EQ((Hits{{a, 11}, {a, 10}, {b, 20}, {c, 30}}), host.PickAt(5, 5));

  // A re-created segment is a new one and comes last.
  host.Ok(host->DeleteSegment(a, kView));
  host.Ok(host->BeginSegment(a, kView));
  host.Ok(host->CloseSegment(kView));
  host.AddArea(a, 12, underPoint);
  EXPECT_EQ((Hits{{b, 20}, {c, 30}, {a, 12}}), host.PickAt(5, 5));
}

// Deleting most of a window's segments one by one (past the point where their room is
// given back) keeps the others in creation order; a deleted one is unknown, and made again
// it comes last.
TEST(WindowRegistryTest, DeletingMostSegmentsKeepsTheOthersInCreationOrder) {
  constexpr int kSegments = 12, kKeptEvery = 4, kFirstPickId = 100;
  PickHost host;
  const Area underPoint = RectOutline(0, 0, 10, 10);
  std::vector<int> segments;
  for (int i = 0; i < kSegments; ++i) {
    segments.push_back(host.NewSegment());
    host.AddArea(segments.back(), kFirstPickId + i, underPoint);
  }
  Hits kept;
  for (int i = 0; i < kSegments; ++i) {
    if (i % kKeptEvery == kKeptEvery - 1)
      kept.push_back({segments[i], kFirstPickId + i});
    else
      host.Ok(host->DeleteSegment(segments[i], kView));
  }
  EXPECT_EQ(kept, host.PickAt(5, 5));
  EXPECT_NE(S_OK, host->DeleteSegment(segments[0], kView));
  host.Ok(host->BeginSegment(segments[0], kView));
  host.Ok(host->CloseSegment(kView));
  host.AddArea(segments[0], kFirstPickId, underPoint);
  kept.push_back({segments[0], kFirstPickId});
  EXPECT_EQ(kept, host.PickAt(5, 5));
}

TEST(WindowRegistryTest, PickListOfOneWindowSurvivesPicksOnAnother) {
  PickHost host;
  host.Ok(host->AddWindow(kOtherView));
  const int seg = host.NewSegment(kView);
  const int other = host.NewSegment(kOtherView);
  host.AddArea(seg, 7, RectOutline(0, 0, 10, 10), kView);
  host.AddArea(other, 9, RectOutline(0, 0, 10, 10), kOtherView);

  const float point[3] = {5, 5, 0};
  int result = 0;
  PickList list{};
  host.Ok(host->Pick(point, kView, &result, PickHost::ListParam(&list)));
  EXPECT_EQ((Hits{{other, 9}}), host.PickAt(5, 5, 0, 0, kOtherView));
  EXPECT_EQ((Hits{{seg, 7}}), PickHost::ToHits(list));
}

TEST(WindowRegistryTest, PickWithoutListGivesTheCountAndAMissGivesAnEmptyList) {
  PickHost host;
  const int seg = host.NewSegment();
  host.AddArea(seg, 1, RectOutline(0, 0, 10, 10));
  host.AddArea(seg, 2, RectOutline(0, 0, 10, 10));
  const float point[3] = {5, 5, 0};
  int result = 0;
  host.Ok(host->Pick(point, kView, &result, 0));
  EXPECT_EQ(2, result);
  EXPECT_EQ(Hits{}, host.PickAt(50, 50));
}

TEST(WindowRegistryTest, CreatedSegmentIdsAreUniqueAndFitASigned16BitField) {
  PickHost host;
  host.Ok(host->BeginSegment(1, kView));  // an id chosen by the caller is in use, too
  std::vector<int> ids{1};
  for (int i = 0; i < 100; ++i) {
    const int seg = host.NewSegment();
    EXPECT_GE(seg, 1);
    EXPECT_LE(seg, 32767);
    for (int id : ids)
      EXPECT_NE(id, seg);
    ids.push_back(seg);
    if (i % 3 == 0) {  // deleted ids may come back, but never while in use
      host.Ok(host->DeleteSegment(seg, kView));
      ids.pop_back();
    }
  }
}

TEST(WindowRegistryTest, NullWindowIsAWindowLikeAnyOther) {
  PickHost host;
  host.Ok(host->AddWindow(nullptr));
  const int seg = host.NewSegment(nullptr);
  host.AddArea(seg, 5, RectOutline(0, 0, 10, 10), nullptr);
  EXPECT_EQ((Hits{{seg, 5}}), host.PickAt(5, 5, 0, 0, nullptr));
  EXPECT_EQ(Hits{}, host.PickAt(5, 5, 0, 0, kView));

  // Removing forgets the window and its segments.
  host.Ok(host->RemoveWindow(nullptr));
  const float point[3] = {5, 5, 0};
  int result = 0;
  EXPECT_NE(S_OK, host->Pick(point, nullptr, &result, 0));
  host.Ok(host->AddWindow(nullptr));
  EXPECT_EQ(Hits{}, host.PickAt(5, 5, 0, 0, nullptr));
}

// ---------------------------------------------------------------------------------------
// Failures: reported by the result and by GetLastError, never a crash, nothing changed

struct FailureCase {
  const char* name;
  std::function<HRESULT(WindowRegistry*, int seg)> call;  // seg: a segment of kView, closed
};

TEST(WindowRegistryTest, FailingCallsAreReportedByGetLastError) {
  const float xyz[3] = {1, 1, 0};
  const float square[] = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0};
  const int four = 4, zero = 0, negative = -1, huge = 1 << 30;
  const float nan = std::nanf("");
  const float nanPoint[3] = {nan, 0, 0};
  const float withNan[] = {0, 0, 0, nan, 5, 0, 10, 10, 0};
  const int three = 3;
  Matrix nanMatrix = kIdentity;
  nanMatrix[3] = nan;
  int out = 0;
  const FailureCase cases[] = {
      // A window that was never added.
      {"AddWindow missing: SetPickAperture", [&](WindowRegistry* r, int) { return r->SetPickAperture(xyz, kNeverAdded); }},
      {"AddWindow missing: SetPickId", [&](WindowRegistry* r, int) { return r->SetPickId(1, kNeverAdded); }},
      {"AddWindow missing: SetSegmentTransform", [&](WindowRegistry* r, int s) { return r->SetSegmentTransform(s, kIdentity.data(), kNeverAdded); }},
      {"AddWindow missing: DeleteSegment", [&](WindowRegistry* r, int s) { return r->DeleteSegment(s, kNeverAdded); }},
      {"AddWindow missing: OpenSegment", [&](WindowRegistry* r, int s) { return r->OpenSegment(s, kNeverAdded); }},
      {"AddWindow missing: CreateSegment", [&](WindowRegistry* r, int) { return r->CreateSegment(&out, kNeverAdded); }},
      {"AddWindow missing: SetSegmentFlag", [&](WindowRegistry* r, int s) { return r->SetSegmentFlag(s, 1, kNeverAdded); }},
      {"AddWindow missing: SetSegmentMode", [&](WindowRegistry* r, int s) { return r->SetSegmentMode(s, 0, kNeverAdded); }},
      {"AddWindow missing: CloseSegment", [&](WindowRegistry* r, int) { return r->CloseSegment(kNeverAdded); }},
      {"AddWindow missing: Polyline", [&](WindowRegistry* r, int) { return r->Polyline(&four, square, kNeverAdded); }},
      {"AddWindow missing: Polygon", [&](WindowRegistry* r, int) { return r->Polygon(&four, square, kNeverAdded); }},
      {"AddWindow missing: BeginSegment", [&](WindowRegistry* r, int) { return r->BeginSegment(9, kNeverAdded); }},
      {"AddWindow missing: RemoveWindow", [&](WindowRegistry* r, int) { return r->RemoveWindow(kNeverAdded); }},
      {"AddWindow missing: Pick", [&](WindowRegistry* r, int) { return r->Pick(xyz, kNeverAdded, &out, 0); }},
      // A segment the window does not know.
      {"unknown segment: SetSegmentTransform", [&](WindowRegistry* r, int) { return r->SetSegmentTransform(999, kIdentity.data(), kView); }},
      {"unknown segment: DeleteSegment", [&](WindowRegistry* r, int) { return r->DeleteSegment(999, kView); }},
      {"unknown segment: OpenSegment", [&](WindowRegistry* r, int) { return r->OpenSegment(999, kView); }},
      {"unknown segment: SetSegmentFlag", [&](WindowRegistry* r, int) { return r->SetSegmentFlag(999, 1, kView); }},
      {"unknown segment: SetSegmentMode", [&](WindowRegistry* r, int) { return r->SetSegmentMode(999, 0, kView); }},
      {"deleted segment: OpenSegment", [&](WindowRegistry* r, int s) { r->DeleteSegment(s, kView); return r->OpenSegment(s, kView); }},
      {"segment of another window", [&](WindowRegistry* r, int s) { r->AddWindow(kOtherView); return r->OpenSegment(s, kOtherView); }},
      // Pick id or geometry with no segment open.
      {"no open segment: SetPickId", [&](WindowRegistry* r, int) { return r->SetPickId(1, kView); }},
      {"no open segment: Polyline", [&](WindowRegistry* r, int) { return r->Polyline(&four, square, kView); }},
      {"no open segment: Polygon", [&](WindowRegistry* r, int) { return r->Polygon(&four, square, kView); }},
      {"open segment deleted: Polygon", [&](WindowRegistry* r, int s) { r->OpenSegment(s, kView); r->DeleteSegment(s, kView); return r->Polygon(&four, square, kView); }},
      // Bad arguments.
      {"Polyline count pointer null", [&](WindowRegistry* r, int s) { r->OpenSegment(s, kView); return r->Polyline(nullptr, square, kView); }},
      {"Polygon points null", [&](WindowRegistry* r, int s) { r->OpenSegment(s, kView); return r->Polygon(&four, nullptr, kView); }},
      {"Polygon count 0", [&](WindowRegistry* r, int s) { r->OpenSegment(s, kView); return r->Polygon(&zero, square, kView); }},
      {"Polyline count negative", [&](WindowRegistry* r, int s) { r->OpenSegment(s, kView); return r->Polyline(&negative, square, kView); }},
      {"Polygon count far beyond any buffer", [&](WindowRegistry* r, int s) { r->OpenSegment(s, kView); return r->Polygon(&huge, square, kView); }},
      {"Polyline point not finite", [&](WindowRegistry* r, int s) { r->OpenSegment(s, kView); return r->Polyline(&three, withNan, kView); }},
      {"SetPickAperture null", [&](WindowRegistry* r, int) { return r->SetPickAperture(nullptr, kView); }},
      {"SetPickAperture not finite", [&](WindowRegistry* r, int) { return r->SetPickAperture(nanPoint, kView); }},
      {"SetSegmentTransform null", [&](WindowRegistry* r, int s) { return r->SetSegmentTransform(s, nullptr, kView); }},
      {"SetSegmentTransform not finite", [&](WindowRegistry* r, int s) { return r->SetSegmentTransform(s, nanMatrix.data(), kView); }},
      {"CreateSegment out pointer null", [&](WindowRegistry* r, int) { return r->CreateSegment(nullptr, kView); }},
      {"BeginSegment id 0", [&](WindowRegistry* r, int) { return r->BeginSegment(0, kView); }},
      {"BeginSegment id negative", [&](WindowRegistry* r, int) { return r->BeginSegment(-5, kView); }},
      {"BeginSegment id above 65535", [&](WindowRegistry* r, int) { return r->BeginSegment(65536, kView); }},
      {"Pick point null", [&](WindowRegistry* r, int) { return r->Pick(nullptr, kView, &out, 0); }},
      {"Pick result null", [&](WindowRegistry* r, int) { return r->Pick(xyz, kView, nullptr, 0); }},
      {"Pick point not finite", [&](WindowRegistry* r, int) { return r->Pick(nanPoint, kView, &out, 0); }},
      {"Init with nonzero", [&](WindowRegistry* r, int) { return r->Init(1); }},
      {"reserved slot 6", [&](WindowRegistry* r, int) { return r->Reserved6(); }},
      {"reserved slot 31", [&](WindowRegistry* r, int) { return r->Reserved31(); }},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    PickHost host;
    const int seg = host.NewSegment();
    const HRESULT hr = c.call(host.get(), seg);
    EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    EXPECT_EQ(hr, host->GetLastError());
    // The next successful call clears it.
    host.Ok(host->AddWindow(kView));
  }
}

TEST(WindowRegistryTest, FailingGeometryCallsAddNothing) {
  PickHost host;
  const int seg = host.NewSegment();
  const float square[] = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0};
  const float withNan[] = {0, 0, 0, 10, std::nanf(""), 0, 10, 10, 0, 0, 10, 0};
  const int four = 4, huge = 1 << 30;
  host.Ok(host->OpenSegment(seg, kView));
  EXPECT_TRUE(FAILED(host->Polygon(&four, withNan, kView)));
  EXPECT_TRUE(FAILED(host->Polygon(&huge, square, kView)));
  EXPECT_TRUE(FAILED(host->Polygon(&four, square, kNeverAdded)));
  host.Ok(host->CloseSegment(kView));
  EXPECT_TRUE(FAILED(host->Polygon(&four, square, kView)));
  EXPECT_EQ(Hits{}, host.PickAt(5, 5, 100, 100));
}

TEST(WindowRegistryTest, FailedPickClearsResultAndList) {
  PickHost host;
  const float point[3] = {5, 5, 0};
  int result = 7;
  PickListEntry stale{1, 2};
  PickList list{1, &stale};
  EXPECT_TRUE(FAILED(host->Pick(point, kNeverAdded, &result, PickHost::ListParam(&list))));
  EXPECT_EQ(0, result);
  EXPECT_EQ(0, list.count);
}

// ---------------------------------------------------------------------------------------
// The COM object

// Counted against the locks already held: the engine fixture keeps a message engine for the
// whole run, so the module is in use after any suite that used it.
TEST(WindowRegistryTest, AnswersItsInterfacesAndHoldsTheModule) {
  const LONG before = tolq::ModuleLockCount();
  {
    PickHost host;
    EXPECT_GT(tolq::ModuleLockCount(), before);
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(S_OK, host->QueryInterface(IID_IUnknown, unknown.put_void()));
    EXPECT_EQ(static_cast<IUnknown*>(host.get()), unknown.get());
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, host->QueryInterface(IID_MessageEngine, &other));
    EXPECT_EQ(nullptr, other);
  }
  EXPECT_EQ(tolq::ModuleLockCount(), before);
}

}  // namespace
