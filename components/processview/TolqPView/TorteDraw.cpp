/*
 * Turns the entries into weights, a sum and end angles, then paints them. DrawTorte builds a
 * Painter for one Paint call, which fills the background, fixes the geometry of the face, draws
 * the slices, outlines the side of a raised pie and puts the labels on top. The sum, the end
 * angles and the face are members that Slices and Labels read, so Paint sets them before calling
 * either.
 */
#include "TorteDraw.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "FStandDraw.h"
#include "base/Handles.h"
#include "base/NumberText.h"

namespace tolq::pview {

namespace {

constexpr float kSingleTwoPi = 6.2831855f;

int Px(double value) { return SaturatedPixel(value); }

struct Spot {
  double x, y;
  POINT Pixel() const { return {Px(x), Px(y)}; }
};

// Hides the GDI function of the same name in this namespace, hence the ::Ellipse in Slices. At(0)
// is the leftmost point and At(pi / 2) the topmost, as y grows downwards.
struct Ellipse {
  double xc, yc, rx, ry;
  Spot At(double t) const { return {xc - std::cos(t) * rx, yc - std::sin(t) * ry}; }
};

}  // namespace

double SliceWeight(double value) { return std::isfinite(value) && value > 0 ? value : 0.0; }

double SliceSum(const std::vector<TorteItem>& items) {
  double sum = 0;
  for (const TorteItem& item : items)
    sum += SliceWeight(item.value);
  // Finite weights can still add up to infinity; such a sum becomes 0 and the chart is treated as
  // one without values.
  return std::isfinite(sum) ? sum : 0.0;
}

std::vector<double> SliceEndAngles(const std::vector<TorteItem>& items) {
  std::vector<double> angles;
  const double sum = SliceSum(items);
  float accumulator = 0;
  for (const TorteItem& item : items) {
    accumulator += static_cast<float>(SliceWeight(item.value));
    // Weights 1, 1 and 2 end at a quarter, half and full turn; a weight of 0 repeats the angle
    // before it.
    angles.push_back(sum > 0 ? static_cast<double>(accumulator) * kSingleTwoPi / sum : 0.0);
  }
  return angles;
}

std::string PercentText(double value, double sum) {
  if (!(sum > 0))
    return "-";
  // Adding 0.05 makes the cut below round to one decimal: 2 of 3 gives 66.6667 + 0.05 = 66.7167
  // and so "66.7".
  std::string text = FormatNumber(SliceWeight(value) * 100 / sum + 0.05);
  const std::size_t point = text.find('.');
  if (point != std::string::npos && text.find('e') == std::string::npos)
    text.resize(std::min(text.size(), point + 2));
  return text;
}

namespace {

class Painter {
 public:
  Painter(HDC dc, int width, int height, const TorteSettings& s, const std::vector<TorteItem>& items,
          const COLORREF (&colors)[kTtColorCount])
      : dc_(dc), W(width), H(height), s_(s), items_(items), colors_(colors) {}

  void Paint() {
    const RECT all{0, 0, W, H};
    tolq::UniqueBrush background(CreateSolidBrush(colors_[kTtBackground]));
    FillRect(dc_, &all, background.get());
    // The limit keeps rx at 3 or more: with W 100 an indent of 80 becomes 47, and rx is 50 - 47 =
    // 3.
    const long long c = std::min<long long>(s_.indentWidth, W / 2 - 3);
    const long long b = std::min<long long>(s_.indentHeight, H / 2 - 3);
    cx_ = W / 2;
    sum_ = SliceSum(items_);
    ends_ = SliceEndAngles(items_);
    tolq::UniquePen pen(CreatePen(PS_SOLID, std::clamp(s_.lineWidth, 0, kMaxTorteLine), colors_[kTtOutline]));
    tolq::SelectedObject penScope(dc_, pen.get());
    if (s_.type == static_cast<int>(TorteType::kFlat)) {
      const double cy = H / 2;
      face_ = {static_cast<double>(cx_), cy, cx_ - static_cast<double>(c), cy - static_cast<double>(b)};
      Slices(face_, 2);
    } else {
      // With H 200, both indents 10 and a depth of 50 percent, depth is 180 * 50 / 100 = 90, g_ is
      // 55 and ry is 45: the face spans y 10 to 100 and its lower edge, moved down by the depth,
      // reaches 190.
      const long long depth = (H - 2 * c) * std::clamp(s_.depth, 0, kMaxTorteDepth) / 100;
      g_ = static_cast<int>((H - depth) / 2);
      d_ = static_cast<int>(depth);
      face_ = {static_cast<double>(cx_), static_cast<double>(g_), cx_ - static_cast<double>(c),
               g_ - static_cast<double>(b)};
      Slices(face_, 1);
      if (d_ != 0) {
        const int ix = Px(face_.rx), iy = Px(face_.ry);
        // The left side, then the lower edge: Arc runs counterclockwise by default, so from the
        // left end to the right end it passes through the bottom. Rim draws the right side.
        MoveToEx(dc_, cx_ - ix, g_, nullptr);
        LineTo(dc_, cx_ - ix, g_ + d_ - 1);
        Arc(dc_, cx_ - ix, g_ - iy + d_ - 1, cx_ + ix + 1, g_ + iy + d_ - 1, cx_ - ix, g_ + d_ - 1, cx_ + ix + 1,
            g_ + d_ - 1);
      }
    }
    if (s_.labelValues || s_.labelNames)
      Labels();
  }

 private:
  COLORREF SliceColor(std::size_t i) const { return colors_[kTtFirstSlice + static_cast<int>(i % kTtSliceColors)]; }

  void Slices(const Ellipse& e, int tolerance) {
    const int ix = Px(e.rx), iy = Px(e.ry), xc = Px(e.xc), yc = Px(e.yc);
    const RECT box{xc - ix, yc - iy, xc + ix, yc + iy};
    Spot previous = e.At(0);
    for (std::size_t i = 0; i < items_.size(); ++i) {
      const double value = SliceWeight(items_[i].value);
      const Spot next = e.At(ends_[i]);
      const POINT p = previous.Pixel(), end = next.Pixel();
      tolq::UniqueBrush brush(CreateSolidBrush(SliceColor(i)));
      tolq::SelectedObject brushScope(dc_, brush.get());
      // A slice that goes almost all round has its two ends within a pixel of each other; its
      // share of the sum tells it from a sliver that gets no rim.
      if (s_.type == static_cast<int>(TorteType::kRaised) &&
          (std::abs(end.x - p.x) > 1 || std::abs(end.y - p.y) > 1 || value > 0.4 * sum_))
        Rim(previous, next, ix, iy, brush.get());
      // With a sum of 0 the first entry passes as 0 >= 0. A slice of 999 in 1000 ends almost where
      // it started, so it is drawn as the whole ellipse and the entries after it are left out.
      if (value >= sum_ || (value > 0.75 * sum_ && (end.x == p.x || end.y == p.y))) {
        ::Ellipse(dc_, box.left, box.top, box.right, box.bottom);
        break;
      }
      // Pie runs counterclockwise while the angles grow clockwise, so the end point comes first.
      // Radials meeting in one pixel would give a full ellipse, hence slivers within the tolerance
      // are skipped.
      if (std::abs(end.x - p.x) > tolerance || std::abs(end.y - p.y) > tolerance)
        Pie(dc_, box.left, box.top, box.right, box.bottom, end.x, end.y, p.x, p.y);
      previous = next;
    }
  }

  // The rim below the slice from P to E; the middle-line tests round the exact points.
  void Rim(Spot ps, Spot es, int ix, int iy, HBRUSH brush) {
    const POINT p = ps.Pixel(), e = es.Pixel();
    const RECT bottom{cx_ - ix, g_ - iy + d_ - 1, cx_ + ix + 2, g_ + iy + d_};
    const RECT top{cx_ - ix, g_ - iy, cx_ + ix, g_ + iy};
    RECT band{}, cut{};
    bool rightEnd = false;
    // The slice passes the rightmost point, so its rim reaches from its end to the right edge.
    if (Px(ps.y - 0.5) <= g_ && Px(es.y + 0.5) >= g_) {
      band = {e.x, g_, cx_ + ix, g_ + d_};
      cut = {e.x, g_, cx_ + ix, g_ + iy + d_};
      rightEnd = true;
    } else if (Px(ps.y + 0.5) >= g_) {
      band = {cx_ - ix, g_, cx_ + ix, g_ + d_};
      cut = {e.x, g_, p.x, g_ + iy + d_};
    } else {
      return;  // wholly above the middle line: no visible rim
    }
    // The moved ellipse joined with the band between the two middle lines is the whole body;
    // cutting it to the columns of the slice and taking the face away leaves the visible side.
    tolq::UniqueRegion region(CreateEllipticRgnIndirect(&bottom));
    tolq::UniqueRegion rect(CreateRectRgnIndirect(&band));
    CombineRgn(region.get(), region.get(), rect.get(), RGN_OR);
    tolq::UniqueRegion clip(CreateRectRgnIndirect(&cut));
    CombineRgn(region.get(), region.get(), clip.get(), RGN_AND);
    tolq::UniqueRegion face(CreateEllipticRgnIndirect(&top));
    CombineRgn(region.get(), region.get(), face.get(), RGN_DIFF);
    FillRgn(dc_, region.get(), brush);
    if (rightEnd) {
      MoveToEx(dc_, cx_ + ix, g_, nullptr);
      LineTo(dc_, cx_ + ix, g_ + d_ - 1);
    } else {
      MoveToEx(dc_, p.x, p.y, nullptr);
      LineTo(dc_, p.x, p.y + d_ - 1);
    }
  }

  void Labels() {
    tolq::UniqueFont font(CreateFontIndirectA(&s_.font));
    std::optional<tolq::SelectedObject> selected;
    if (font)
      selected.emplace(dc_, font.get());
    const COLORREF oldColor = SetTextColor(dc_, colors_[kTtLabels]);
    const int oldMode = SetBkMode(dc_, TRANSPARENT);
    const bool raised = s_.type == static_cast<int>(TorteType::kRaised);
    double previous = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      const double theta = ends_[i], middle = (theta + previous) / 2;
      const double half = std::sin((theta - previous) / 2);
      previous = theta;
      const double ax = face_.xc - std::cos(middle) * face_.rx * 0.7;
      const double ay = face_.yc - std::sin(middle) * face_.ry * 0.7;
      const double p = sum_ > 0 ? SliceWeight(items_[i].value) * 100 / sum_ : 0;
      const bool both = s_.labelValues && s_.labelNames && items_[i].name;
      // Below 49 percent the width is held against the chord at the fraction f of the radius: a
      // quarter slice with radii 100 has half = 0.707, so with f = 0.7 the text must be narrower
      // than 99. Larger slices use the radii, because half falls back to 0 for a full turn.
      auto fits = [&](SIZE size, double f) {
        if (p >= 49)
          return size.cy < face_.ry && size.cy < face_.rx && size.cx < 0.8 * face_.rx && size.cx < 0.8 * face_.ry;
        return size.cy < face_.ry * half && size.cy < face_.rx * half && size.cx < 2 * f * face_.rx * half &&
               size.cx < 2 * f * face_.ry * half;
      };
      if (s_.labelValues) {
        const std::string text = s_.percent ? PercentText(items_[i].value, sum_) : FormatNumber(items_[i].value);
        SIZE size{};
        if (GetTextExtentPoint32A(dc_, text.c_str(), static_cast<int>(text.size()), &size) &&
            fits(size, both ? (raised ? 1.0 : 0.8) : 0.7)) {
          const int x = Px(ax - size.cx / 2.0);
          // With both labels the value hangs below the anchor point and the name stands on it; a
          // single label is centred on the point.
          const int y = both ? Px(ay) : Px(ay - size.cy / 2.0);
          TextOutA(dc_, x, y, text.c_str(), static_cast<int>(text.size()));
        }
      }
      if (s_.labelNames && items_[i].name) {
        const std::string& text = *items_[i].name;
        SIZE size{};
        if (GetTextExtentPoint32A(dc_, text.c_str(), static_cast<int>(text.size()), &size) && fits(size, 0.7)) {
          const int x = Px(ax - size.cx / 2.0);
          const int y = both ? Px(ay - size.cy) : Px(ay - size.cy / 2.0);
          TextOutA(dc_, x, y, text.c_str(), static_cast<int>(text.size()));
        }
      }
    }
    SetTextColor(dc_, oldColor);
    SetBkMode(dc_, oldMode);
  }

  HDC dc_;
  int W, H;
  const TorteSettings& s_;
  const std::vector<TorteItem>& items_;
  const COLORREF (&colors_)[kTtColorCount];
  // g_ is the y of the middle line of the face and d_ the height of the side; a flat pie leaves
  // both at 0.
  int cx_ = 0, g_ = 0, d_ = 0;
  double sum_ = 0;
  std::vector<double> ends_;
  Ellipse face_{};
};

}  // namespace

void DrawTorte(HDC dc, int width, int height, const TorteSettings& settings, const std::vector<TorteItem>& items,
               const COLORREF (&colors)[kTtColorCount]) {
  // An unknown type draws nothing, not even the background.
  if (settings.type != static_cast<int>(TorteType::kFlat) && settings.type != static_cast<int>(TorteType::kRaised))
    return;
  Painter(dc, width, height, settings, items, colors).Paint();
}

}  // namespace tolq::pview
