#include "compliance/volume.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>
#include <unordered_map>
#include <utility>

#include "compliance/relieved_boundary.h"
#include "geometry/outward_offset.h"
#include "geometry/point_ops.h"
#include "geometry/sun_position.h"
#include "shadows/shadow_time.h"

namespace vorn {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kSecond = 1.0 / 3600.0;
// The coarse sampling of the fast form (hours) and its golden-section steps: 0.618^24 of a
// four-minute bracket is under a hundredth of a second.
constexpr double kCoarseStep = 2.0 / 60.0;
constexpr int kGoldenSteps = 24;
// The regulation forbids shade of the limit or more, and the check counts every second with
// both ends of a shade in: a building exactly at the envelope would shade the line for the limit
// and one second. Each window is kept lit one second longer at either end, which lowers the
// envelope by the shadow's movement in a second (about a millimetre).
constexpr double kWindowMargin = 1.0 / 3600.0;

// An interval of the ray's parameter; empty when leave < enter.
struct Span {
  double enter = kInfinity;
  double leave = -kInfinity;
  bool Empty() const { return leave < enter; }
};

Span Slab(double lo, double hi, double x0, double v) {
  if (std::abs(v) < 1e-15) {
    if (x0 >= lo && x0 <= hi) return {-kInfinity, kInfinity};
    return {};
  }
  const double a = (lo - x0) / v;
  const double b = (hi - x0) / v;
  return {std::min(a, b), std::max(a, b)};
}

// Where the ray (x0, y0) + s (vx, vy), (vx, vy) a unit vector, is within r of the origin.
Span Disc(double x0, double y0, double vx, double vy, double r) {
  const double b = x0 * vx + y0 * vy;
  const double c = x0 * x0 + y0 * y0 - r * r;
  const double discriminant = b * b - c;
  if (discriminant < 0.0) return {};
  const double root = std::sqrt(discriminant);
  return {-b - root, -b + root};
}

}  // namespace

std::vector<ShadowEnvelope::Side> ShadowEnvelope::SidesOf(const std::vector<TAcadPoint>& polygon) {
  std::vector<Side> sides;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const TAcadPoint& a = polygon[i];
    const TAcadPoint& b = polygon[(i + 1) % polygon.size()];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (length <= 0.0) continue;
    sides.push_back({a, (b.x - a.x) / length, (b.y - a.y) / length, length});
  }
  return sides;
}

namespace {

// Where the ray p + s u is within d of the side: a capsule, so one interval (the union of its
// rectangle's and its two discs' intervals).
Span CapsuleSpan(const ShadowEnvelope::Side& side, double d, const TAcadPoint& p, double ux,
                 double uy) {
  const double px = p.x - side.a.x;
  const double py = p.y - side.a.y;
  const double along0 = px * side.ex + py * side.ey;
  const double across0 = py * side.ex - px * side.ey;
  const double vAlong = ux * side.ex + uy * side.ey;
  const double vAcross = uy * side.ex - ux * side.ey;
  const Span a = Slab(0.0, side.length, along0, vAlong);
  const Span b = Slab(-d, d, across0, vAcross);
  Span spans[3] = {{std::max(a.enter, b.enter), std::min(a.leave, b.leave)},
                   Disc(along0, across0, vAlong, vAcross, d),
                   Disc(along0 - side.length, across0, vAlong, vAcross, d)};
  Span all;
  for (const Span& s : spans) {
    if (s.Empty()) continue;
    all.enter = std::min(all.enter, s.enter);
    all.leave = std::max(all.leave, s.leave);
  }
  return all;
}

ShadowEnvelope::Ray Lerp(const ShadowEnvelope::Ray& a, const ShadowEnvelope::Ray& b, double u,
                         double t) {
  ShadowEnvelope::Ray r;
  r.t = t;
  r.ux = a.ux + u * (b.ux - a.ux);
  r.uy = a.uy + u * (b.uy - a.uy);
  const double length = std::sqrt(r.ux * r.ux + r.uy * r.uy);
  r.ux /= length;
  r.uy /= length;
  r.k = a.k + u * (b.k - a.k);
  return r;
}

double Cross(const ShadowEnvelope::Ray& r, double vx, double vy) { return r.ux * vy - r.uy * vx; }

// Whether a counter-clockwise polygon turns left (or runs straight on) at every vertex.
bool IsConvex(const std::vector<TAcadPoint>& polygon) {
  const std::size_t n = polygon.size();
  if (n < 3) return false;
  for (std::size_t i = 0; i < n; ++i) {
    const TAcadPoint& a = polygon[i];
    const TAcadPoint& b = polygon[(i + 1) % n];
    const TAcadPoint& c = polygon[(i + 2) % n];
    if ((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) < 0.0) return false;
  }
  return true;
}

}  // namespace

std::array<LitWindow, 2> SymmetricWindows(const ShadowLimits& limits) {
  const double hours[2] = {limits.firstLimitHours, limits.secondLimitHours};
  std::array<LitWindow, 2> windows;
  for (int b = 0; b < 2; ++b) {
    windows[b] = {limits.firstHour + hours[b] / 2.0, limits.lastHour - hours[b] / 2.0};
  }
  return windows;
}

std::array<LitWindow, 2> ShiftedWindows(const ShadowLimits& limits,
                                        const std::array<double, 2>& starts) {
  const double hours[2] = {limits.firstLimitHours, limits.secondLimitHours};
  const double period = limits.lastHour - limits.firstHour;
  std::array<LitWindow, 2> windows;
  for (int b = 0; b < 2; ++b) windows[b] = {starts[b], starts[b] + period - hours[b]};
  return windows;
}

std::string WindowsProblem(const ShadowLimits& limits, const std::array<LitWindow, 2>& windows) {
  const double tolerance = 1e-9;
  for (const LitWindow& w : windows) {
    if (!(std::isfinite(w.start) && std::isfinite(w.end) && w.start <= w.end &&
          w.start >= limits.firstHour - tolerance && w.end <= limits.lastHour + tolerance)) {
      return "each lit window must lie within the period";
    }
  }
  return {};
}

std::string SubjectHeightNote(const std::string& zoneRow, double planeMetres) {
  static const char* const kEaves =
      "日影規制の対象は軒の高さ7m超又は地階を除く階数3以上の建築物（他は対象外）";
  static const char* const kTenMetres = "日影規制の対象は高さ10m超の建築物（他は対象外）";
  if (zoneRow == "一" || zoneRow == "四イ") return kEaves;
  if (zoneRow == "二" || zoneRow == "三" || zoneRow == "四ロ") return kTenMetres;
  if (!zoneRow.empty()) return {};
  if (planeMetres == 1.5) return kEaves;
  if (planeMetres == 4.0 || planeMetres == 6.5) return kTenMetres;
  return {};
}

ShadowEnvelope::ShadowEnvelope(const std::vector<TAcadPoint>& deemed, const ShadowLimits& limits,
                               const std::array<LitWindow, 2>& windows, const SunState& sun)
    : deemed_(CounterClockwise(deemed)),
      limits_(limits),
      windows_(windows),
      sun_(sun),
      sides_(SidesOf(deemed_)),
      convex_(IsConvex(deemed_)) {
  const int seconds =
      static_cast<int>(std::ceil((limits.lastHour - limits.firstHour) * 3600.0 - 1e-6));
  for (int i = 0; i <= seconds; ++i) {
    table_.push_back(RayReference(std::min(limits.firstHour + i * kSecond, limits.lastHour)));
  }
  for (int b = 0; b < 2; ++b) {
    Band& band = bands_[static_cast<std::size_t>(b)];
    band.distance = (b + 1) * 5.0 * kUnitsPerMetre;
    const LitWindow& w = windows[static_cast<std::size_t>(b)];
    band.window = {std::max(limits.firstHour, w.start - kWindowMargin),
                   std::min(limits.lastHour, w.end + kWindowMargin)};
    for (const BulgeVertex& v : OutwardOffset(deemed_, band.distance)) band.corners.push_back(v.pt);
    const double span = band.window.end - band.window.start;
    const int steps = std::max(1, static_cast<int>(std::ceil(span / kCoarseStep - 1e-9)));
    for (int i = 0; i <= steps; ++i) {
      band.coarse.push_back(
          RayAt(i == steps ? band.window.end : band.window.start + i * kCoarseStep));
      const double a = std::atan2(band.coarse.back().uy, band.coarse.back().ux);
      if (band.angle.empty()) {
        band.angle.push_back(a);
      } else {
        band.angle.push_back(band.angle.back() + std::remainder(a - band.angle.back(), 2.0 * kPi));
      }
    }
  }
}

ShadowEnvelope::Ray ShadowEnvelope::RayReference(double t) const {
  Ray r;
  r.t = t;
  const SunPos pos = GetSunPos(sun_, t, sun_.SunDeclination);
  if (!pos.ok) {
    // No sun, no shadow: the instant binds nothing.
    r.k = kInfinity;
    r.ux = 1.0;
    return r;
  }
  const double direction = ShadowDirection(sun_, pos);
  r.ux = std::cos(direction);
  r.uy = std::sin(direction);
  r.k = 1.0 / pos.ratio;
  return r;
}

ShadowEnvelope::Ray ShadowEnvelope::RayAt(double t) const {
  const double at = (t - limits_.firstHour) * 3600.0;
  const std::size_t last = table_.size() - 1;
  if (!(at > 0.0)) return table_.front();
  const std::size_t i = std::min(static_cast<std::size_t>(at), last > 0 ? last - 1 : 0);
  if (i + 1 > last) return table_[last];
  const Ray r = Lerp(table_[i], table_[i + 1], std::min(at - static_cast<double>(i), 1.0), t);
  if (!std::isfinite(r.k)) return RayReference(t);
  return r;
}

double ShadowEnvelope::Exit(const TAcadPoint& p, bool inside, double ux, double uy,
                            double d) const {
  if (convex_) {
    // The region within d of a convex boundary is convex: a ray from inside it leaves it once,
    // at the farthest end of the sides' spans.
    bool within = inside;
    double leave = 0.0;
    for (const Side& side : sides_) {
      const Span s = CapsuleSpan(side, d, p, ux, uy);
      if (s.Empty() || s.leave <= 0.0) continue;
      within = within || s.enter <= 0.0;
      leave = std::max(leave, s.leave);
    }
    return within ? leave : 0.0;
  }
  thread_local std::vector<Span> spans;
  spans.clear();
  bool inD = inside;
  for (const Side& side : sides_) {
    const Span s = CapsuleSpan(side, d, p, ux, uy);
    if (s.Empty() || s.leave <= 0.0) continue;
    inD = inD || s.enter <= 0.0;
    spans.push_back(s);
  }
  if (!inD) return 0.0;
  // The ray leaves the region within d at the end of one side's span, and at the first such
  // end that no other span and not the polygon itself carries on.
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.leave < b.leave; });
  for (std::size_t k = 0; k < spans.size(); ++k) {
    const double e = spans[k].leave;
    bool carried = false;
    for (std::size_t j = k + 1; j < spans.size() && !carried; ++j) {
      carried = spans[j].enter <= e && e < spans[j].leave;
    }
    if (carried || InsidePolygon(deemed_, {p.x + e * ux, p.y + e * uy, 0.0})) continue;
    return e;
  }
  return 0.0;
}

double ShadowEnvelope::ExitReference(const TAcadPoint& p, double ux, double uy, double d) const {
  std::vector<Span> spans;
  for (const Side& side : sides_) {
    const Span s = CapsuleSpan(side, d, p, ux, uy);
    if (!s.Empty()) spans.push_back(s);
  }
  // The stretches of the ray's line inside the polygon, between its crossings of the sides.
  std::vector<double> crossings;
  for (std::size_t i = 0; i < deemed_.size(); ++i) {
    const TAcadPoint& a = deemed_[i];
    const TAcadPoint& b = deemed_[(i + 1) % deemed_.size()];
    const double ya = ux * (a.y - p.y) - uy * (a.x - p.x);
    const double yb = ux * (b.y - p.y) - uy * (b.x - p.x);
    if ((ya > 0.0) == (yb > 0.0)) continue;
    const double xa = ux * (a.x - p.x) + uy * (a.y - p.y);
    const double xb = ux * (b.x - p.x) + uy * (b.y - p.y);
    crossings.push_back(xa + (xb - xa) * (0.0 - ya) / (yb - ya));
  }
  std::sort(crossings.begin(), crossings.end());
  for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
    spans.push_back({crossings[i], crossings[i + 1]});
  }
  double reach = 0.0;
  bool started = false;
  for (const Span& s : spans) started = started || (s.enter <= 0.0 && s.leave >= 0.0);
  if (!started) return 0.0;
  for (bool grew = true; grew;) {
    grew = false;
    for (const Span& s : spans) {
      if (s.enter <= reach && s.leave > reach) {
        reach = s.leave;
        grew = true;
      }
    }
  }
  return reach;
}

double ShadowEnvelope::CornerTime(const Band& band, double bearing) const {
  const std::vector<double>& angle = band.angle;
  const double lo = std::min(angle.front(), angle.back());
  const double hi = std::max(angle.front(), angle.back());
  const double b = bearing + 2.0 * kPi * std::round(((lo + hi) / 2.0 - bearing) / (2.0 * kPi));
  if (b < lo || b > hi) return kNaN;
  const bool falling = angle.back() < angle.front();
  // The coarse step whose directions hold the bearing.
  const auto it = falling ? std::lower_bound(angle.begin(), angle.end(), b, std::greater<>())
                          : std::lower_bound(angle.begin(), angle.end(), b);
  std::size_t i = static_cast<std::size_t>(it - angle.begin());
  if (i > 0) --i;
  if (i + 1 >= angle.size()) i = angle.size() >= 2 ? angle.size() - 2 : 0;
  if (angle.size() < 2) return band.coarse.front().t;
  // Regula falsi (Illinois) on the side of the bearing the shadow falls.
  const double vx = std::cos(b), vy = std::sin(b);
  double t0 = band.coarse[i].t, t1 = band.coarse[i + 1].t;
  double f0 = Cross(RayAt(t0), vx, vy), f1 = Cross(RayAt(t1), vx, vy);
  if (f0 == 0.0) return t0;
  if (f1 == 0.0 || (f0 > 0.0) == (f1 > 0.0)) return t1;
  int side = 0;
  for (int step = 0; step < 40 && t1 - t0 > 1e-7; ++step) {
    const double t = (t0 * f1 - t1 * f0) / (f1 - f0);
    const double f = Cross(RayAt(t), vx, vy);
    if (f == 0.0) return t;
    if ((f > 0.0) == (f0 > 0.0)) {
      t0 = t;
      f0 = f;
      if (side == -1) f1 /= 2.0;
      side = -1;
    } else {
      t1 = t;
      f1 = f;
      if (side == 1) f0 /= 2.0;
      side = 1;
    }
  }
  return (t0 * f1 - t1 * f0) / (f1 - f0);
}

double ShadowEnvelope::BandRise(const Band& band, const PointPlace& at, double best,
                                double& hint) const {
  const TAcadPoint& p = at.p;
  // No point beyond the band's line is nearer to P than the line's distance plus P's depth in
  // the deemed boundary, so where tan(altitude) times that is not below the least value found
  // the instants cannot give a lower one: the sun is lowest at the window's ends, and the least
  // instant of the neighbouring point is nearly this point's, so those are taken first and most
  // of the window is left unsampled.
  const double nearest = std::max(0.0, band.distance + at.depth);
  const std::size_t n = band.coarse.size();
  double bestT = kNaN;
  const auto rise = [&](double t) {
    const Ray r = RayAt(t);
    return std::isfinite(r.k) ? r.k * Exit(p, at.inside, r.ux, r.uy, band.distance) : kInfinity;
  };
  const auto consider = [&](double t, double v) {
    if (v < best) {
      best = v;
      bestT = t;
    }
  };
  const auto boundsBelow = [&](std::size_t i, std::size_t j) {
    return std::min(band.coarse[i].k, band.coarse[j].k) * nearest < best;
  };
  thread_local std::vector<double> g;
  g.assign(n, kInfinity);
  const auto sample = [&](std::size_t i) {
    const Ray& r = band.coarse[i];
    if (!std::isfinite(r.k) || std::isfinite(g[i])) return;
    g[i] = r.k * Exit(p, at.inside, r.ux, r.uy, band.distance);
    consider(r.t, g[i]);
  };
  sample(0);
  sample(n - 1);
  if (std::isfinite(hint) && hint >= band.window.start && hint <= band.window.end) {
    consider(hint, rise(hint));
  }
  for (std::size_t i = 0; i < n; ++i) {
    if ((i > 0 && boundsBelow(i - 1, i)) || (i + 1 < n && boundsBelow(i, i + 1))) sample(i);
  }
  // Every dip of the samples narrowed to its bottom.
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(g[i])) continue;
    if ((i > 0 && g[i] > g[i - 1]) || (i + 1 < n && g[i] > g[i + 1])) continue;
    const std::size_t lo = i > 0 ? i - 1 : 0, hi = i + 1 < n ? i + 1 : n - 1;
    if (!boundsBelow(lo, i) && !boundsBelow(i, hi)) continue;
    double a = band.coarse[lo].t;
    double b = band.coarse[hi].t;
    const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
    double c = b - ratio * (b - a), d = a + ratio * (b - a);
    double fc = rise(c), fd = rise(d);
    for (int step = 0; step < kGoldenSteps; ++step) {
      if (fc <= fd) {
        b = d;
        d = c;
        fd = fc;
        c = b - ratio * (b - a);
        fc = rise(c);
      } else {
        a = c;
        c = d;
        fc = fd;
        d = a + ratio * (b - a);
        fd = rise(d);
      }
    }
    consider(c, fc);
    consider(d, fd);
  }
  // The corners: in the limit of the instants about the one the shadow falls on a corner, the
  // first point beyond is the corner itself when the way to it stays within the line.
  double lowestK = std::min(band.coarse.front().k, band.coarse.back().k);
  if (!std::isfinite(lowestK)) lowestK = 0.0;
  for (const TAcadPoint& v : band.corners) {
    const double dx = v.x - p.x, dy = v.y - p.y;
    const double distance = std::hypot(dx, dy);
    if (distance <= 0.0 || !(lowestK * std::min(distance, nearest) < best)) continue;
    const double t = CornerTime(band, std::atan2(dy, dx));
    if (std::isnan(t)) continue;
    const Ray r = RayAt(t);
    if (!std::isfinite(r.k)) continue;
    const double s = Exit(p, at.inside, dx / distance, dy / distance, band.distance);
    consider(t, r.k * std::min(s, distance));
  }
  if (!std::isnan(bestT)) hint = bestT;
  return best;
}

double ShadowEnvelope::BandRiseReference(const Band& band, const TAcadPoint& p) const {
  double best = kInfinity;
  const auto consider = [&](const Ray& r) {
    if (std::isfinite(r.k))
      best = std::min(best, r.k * ExitReference(p, r.ux, r.uy, band.distance));
  };
  for (double t = band.window.start; t < band.window.end; t += kSecond) consider(RayReference(t));
  consider(RayReference(band.window.end));
  for (const TAcadPoint& v : band.corners) {
    const double dx = v.x - p.x, dy = v.y - p.y;
    const double distance = std::hypot(dx, dy);
    if (distance <= 0.0) continue;
    const double vx = dx / distance, vy = dy / distance;
    double t0 = band.window.start, t1 = band.window.end;
    double f0 = Cross(RayReference(t0), vx, vy);
    if ((f0 > 0.0) == (Cross(RayReference(t1), vx, vy) > 0.0)) continue;
    for (int step = 0; step < 60; ++step) {
      const double t = (t0 + t1) / 2.0;
      const double f = Cross(RayReference(t), vx, vy);
      if ((f > 0.0) == (f0 > 0.0)) {
        t0 = t;
        f0 = f;
      } else {
        t1 = t;
      }
    }
    const Ray r = RayReference((t0 + t1) / 2.0);
    // The crossing opposite the corner is no instant of it.
    if (r.ux * vx + r.uy * vy <= 0.0 || !std::isfinite(r.k)) continue;
    best = std::min(best, r.k * std::min(ExitReference(p, vx, vy, band.distance), distance));
  }
  return best;
}

double ShadowEnvelope::Height(const TAcadPoint& p) const {
  EnvelopeHint none;
  return Height(p, none);
}

double ShadowEnvelope::Height(const TAcadPoint& p, EnvelopeHint& hint) const {
  PointPlace at;
  at.p = p;
  at.inside = InsidePolygon(deemed_, p);
  double outline = kInfinity;
  for (const Side& side : sides_) {
    const double u =
        std::clamp((p.x - side.a.x) * side.ex + (p.y - side.a.y) * side.ey, 0.0, side.length);
    outline =
        std::min(outline, std::hypot(p.x - side.a.x - u * side.ex, p.y - side.a.y - u * side.ey));
  }
  at.depth = at.inside ? outline : -outline;
  const double plane = limits_.planeMetres * kUnitsPerMetre;
  // The second band need only be known where it is lower than the first.
  const double first = BandRise(bands_[0], at, kInfinity, hint.t[0]);
  return plane + BandRise(bands_[1], at, first, hint.t[1]);
}

double ShadowEnvelope::HeightReference(const TAcadPoint& p) const {
  const double plane = limits_.planeMetres * kUnitsPerMetre;
  return plane + std::min(BandRiseReference(bands_[0], p), BandRiseReference(bands_[1], p));
}

double PointLimits::Combined() const {
  double lowest = shadow;
  for (const std::optional<double>& h :
       {slopes.road, slopes.adjacent, slopes.north, slopes.absolute}) {
    if (h) lowest = std::min(lowest, *h);
  }
  return std::max(lowest, 0.0);
}

PointLimits LimitsAt(const ShadowEnvelope& envelope, const SlopeLimitProvider& slopes,
                     const TAcadPoint& p) {
  PointLimits limits;
  limits.at = p;
  limits.shadow = envelope.Height(p);
  if (slopes) limits.slopes = slopes(p);
  return limits;
}

namespace {

double PolygonArea(const std::vector<TAcadPoint>& polygon) {
  double area2 = 0.0;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const TAcadPoint& a = polygon[i];
    const TAcadPoint& b = polygon[(i + 1) % polygon.size()];
    area2 += a.x * b.y - b.x * a.y;
  }
  return std::abs(area2) / 2.0;
}

// The polygon cut to the half-plane where a * x + b * y <= c (Sutherland-Hodgman: the area
// comes out right for any simple polygon, even where the cut leaves it in pieces).
std::vector<TAcadPoint> ClipHalfPlane(const std::vector<TAcadPoint>& polygon, double a, double b,
                                      double c) {
  std::vector<TAcadPoint> out;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const TAcadPoint& p = polygon[i];
    const TAcadPoint& q = polygon[(i + 1) % polygon.size()];
    const double fp = a * p.x + b * p.y - c;
    const double fq = a * q.x + b * q.y - c;
    if (fp <= 0.0) out.push_back(p);
    if ((fp < 0.0 && fq > 0.0) || (fp > 0.0 && fq < 0.0)) {
      const double u = fp / (fp - fq);
      out.push_back({p.x + u * (q.x - p.x), p.y + u * (q.y - p.y), 0.0});
    }
  }
  return out;
}

double BoundaryDistance(const std::vector<TAcadPoint>& polygon, const TAcadPoint& p) {
  double best = kInfinity;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    best = std::min(best, DistanceToSegment(p, polygon[i], polygon[(i + 1) % polygon.size()]));
  }
  return best;
}

// Runs work(row) for every row on the machine's workers, a band of rows at a time, asking the
// monitor between bands whether to go on; false when stopped.
template <typename Work>
bool ForEachRow(int rows, RunMonitor& monitor, const Work& work) {
  const int threads = std::max(1, ShadowStateThreads());
  const int band = threads * 4;
  for (int first = 0; first < rows; first += band) {
    monitor.ProcessMessages();
    if (!monitor.Running()) return false;
    const int last = std::min(rows, first + band);
    std::vector<std::thread> workers;
    for (int w = 1; w < threads; ++w) {
      workers.emplace_back([&, w] {
        for (int r = first + w; r < last; r += threads) work(r);
      });
    }
    for (int r = first; r < last; r += threads) work(r);
    for (std::thread& t : workers) t.join();
    monitor.AdvanceProgress();
  }
  return true;
}

}  // namespace

VolumeGrid MakeVolumeGrid(const std::vector<TAcadPoint>& site, double cell) {
  VolumeGrid grid;
  grid.cell = cell;
  if (site.size() < 3 || !(cell > 0.0)) return grid;
  double xmin = kInfinity, ymin = kInfinity, xmax = -kInfinity, ymax = -kInfinity;
  for (const TAcadPoint& p : site) {
    xmin = std::min(xmin, p.x);
    ymin = std::min(ymin, p.y);
    xmax = std::max(xmax, p.x);
    ymax = std::max(ymax, p.y);
  }
  grid.columns = std::max(1, static_cast<int>(std::ceil((xmax - xmin) / cell - 1e-9)));
  grid.rows = std::max(1, static_cast<int>(std::ceil((ymax - ymin) / cell - 1e-9)));
  grid.x0 = xmin + cell / 2.0;
  grid.y0 = ymin + cell / 2.0;
  grid.area.assign(static_cast<std::size_t>(grid.columns) * static_cast<std::size_t>(grid.rows),
                   0.0);
  const double half = cell / 2.0;
  for (int j = 0; j < grid.rows; ++j) {
    for (int i = 0; i < grid.columns; ++i) {
      const TAcadPoint c = grid.Centre(i, j);
      double& area = grid.area[grid.Index(i, j)];
      if (BoundaryDistance(site, c) > half * std::sqrt(2.0)) {
        area = InsidePolygon(site, c) ? cell * cell : 0.0;
        continue;
      }
      std::vector<TAcadPoint> piece = ClipHalfPlane(site, 1.0, 0.0, c.x + half);
      piece = ClipHalfPlane(piece, -1.0, 0.0, -(c.x - half));
      piece = ClipHalfPlane(piece, 0.0, 1.0, c.y + half);
      piece = ClipHalfPlane(piece, 0.0, -1.0, -(c.y - half));
      area = piece.size() >= 3 ? PolygonArea(piece) : 0.0;
    }
  }
  return grid;
}

std::vector<double> ShadowHeights(const ShadowEnvelope& envelope, const VolumeGrid& grid,
                                  EnvelopeForm form, RunMonitor& monitor) {
  std::vector<double> heights(grid.area.size(), kNaN);
  const bool completed = ForEachRow(grid.rows, monitor, [&](int j) {
    // Each point starts from its left neighbour's least instants.
    ShadowEnvelope::EnvelopeHint hint;
    for (int i = 0; i < grid.columns; ++i) {
      const std::size_t k = grid.Index(i, j);
      if (grid.area[k] <= 0.0) continue;
      const TAcadPoint c = grid.Centre(i, j);
      heights[k] =
          form == EnvelopeForm::kFast ? envelope.Height(c, hint) : envelope.HeightReference(c);
    }
  });
  if (!completed) return {};
  return heights;
}

VolumeResult ComputeVolume(const std::vector<TAcadPoint>& site, const ShadowEnvelope& envelope,
                           const SlopeLimitProvider& slopes, double cell, RunMonitor& monitor) {
  VolumeResult result;
  result.grid = MakeVolumeGrid(site, cell);
  result.shadow = ShadowHeights(envelope, result.grid, EnvelopeForm::kFast, monitor);
  if (result.shadow.empty() && !result.grid.area.empty()) return result;
  result.combined = result.shadow;
  const VolumeGrid& grid = result.grid;
  bool found = false;
  for (int j = 0; j < grid.rows; ++j) {
    for (int i = 0; i < grid.columns; ++i) {
      const std::size_t k = grid.Index(i, j);
      if (grid.area[k] <= 0.0) continue;
      PointLimits limits;
      limits.shadow = result.shadow[k];
      if (slopes) limits.slopes = slopes(grid.Centre(i, j));
      result.combined[k] = limits.Combined();
      result.volume += grid.area[k] * result.combined[k];
      const TAcadPoint c = grid.Centre(i, j);
      // The highest point is to lie on the site, not in a cell the site only clips.
      if (!InsidePolygon(site, c)) continue;
      if (!found || result.combined[k] > result.highest.z) {
        result.highest = {c.x, c.y, result.combined[k]};
        found = true;
      }
    }
  }
  // The cells' centres miss the ridges the envelope rises to between them: the highest point is
  // climbed to from the highest centre, in steps halved down to a millimetre.
  if (found) {
    const double diagonal = std::sqrt(0.5);
    const double directions[8][2] = {{1, 0},
                                     {-1, 0},
                                     {0, 1},
                                     {0, -1},
                                     {diagonal, diagonal},
                                     {diagonal, -diagonal},
                                     {-diagonal, diagonal},
                                     {-diagonal, -diagonal}};
    for (double step = cell / 2.0; step >= 1.0;) {
      bool climbed = false;
      for (const auto& d : directions) {
        const TAcadPoint q{result.highest.x + step * d[0], result.highest.y + step * d[1], 0.0};
        if (!InsidePolygon(site, q)) continue;
        const double h = LimitsAt(envelope, slopes, q).Combined();
        if (h > result.highest.z) {
          result.highest = {q.x, q.y, h};
          climbed = true;
        }
      }
      if (!climbed) step /= 2.0;
    }
  }
  result.end = VolumeEnd::kCompleted;
  return result;
}

int CageStride(const std::vector<TAcadPoint>& site, double cell) {
  double xmin = kInfinity, ymin = kInfinity, xmax = -kInfinity, ymax = -kInfinity;
  for (const TAcadPoint& p : site) {
    xmin = std::min(xmin, p.x);
    ymin = std::min(ymin, p.y);
    xmax = std::max(xmax, p.x);
    ymax = std::max(ymax, p.y);
  }
  const double longer = site.empty() ? 0.0 : std::max(xmax - xmin, ymax - ymin);
  double spacing = kCageSpacingsMetres[0] * kUnitsPerMetre;
  for (double metres : kCageSpacingsMetres) {
    spacing = metres * kUnitsPerMetre;
    if (longer / spacing <= kCageLinesAcross) break;
  }
  return std::max(1, static_cast<int>(std::lround(spacing / cell)));
}

namespace {

// The points of a cage line with those left out that it runs through within kCageTolerance
// below and never above: so it stays on or under the limit and carries no more vertices than
// its bends need (where one instant of the sun governs, the envelope is straight along a line).
std::vector<TAcadPoint> KeepBends(const std::vector<TAcadPoint>& points) {
  if (points.size() <= 2) return points;
  std::vector<TAcadPoint> kept = {points.front()};
  std::size_t from = 0;
  while (from + 1 < points.size()) {
    // The farthest point the chord from `from` reaches with every point between it held.
    std::size_t to = from + 1;
    for (std::size_t next = from + 2; next < points.size(); ++next) {
      const TAcadPoint& a = points[from];
      const TAcadPoint& b = points[next];
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      bool holds = length > 0.0;
      for (std::size_t m = from + 1; m < next && holds; ++m) {
        const double u = std::hypot(points[m].x - a.x, points[m].y - a.y) / length;
        const double below = points[m].z - (a.z + u * (b.z - a.z));
        holds = below >= -1e-6 && below <= kCageTolerance;
      }
      if (!holds) break;
      to = next;
    }
    kept.push_back(points[to]);
    from = to;
  }
  return kept;
}

}  // namespace

LineList EnvelopeCage(const std::vector<TAcadPoint>& site, const VolumeResult& result,
                      const ShadowEnvelope& envelope, const SlopeLimitProvider& slopes,
                      int stride) {
  const VolumeGrid& grid = result.grid;
  LineList edges;
  const auto heightAt = [&](const TAcadPoint& p) {
    return LimitsAt(envelope, slopes, p).Combined();
  };
  const auto addLine = [&](const std::vector<TAcadPoint>& points) {
    const std::vector<TAcadPoint> kept = KeepBends(points);
    for (std::size_t k = 0; k + 1 < kept.size(); ++k) {
      if (kept[k].x == kept[k + 1].x && kept[k].y == kept[k + 1].y) continue;
      TLineEnt e;
      e.st = kept[k];
      e.ed = kept[k + 1];
      edges.push_back(e);
    }
  };
  stride = std::max(1, stride);
  // A grid line across the site: the stretches inside it, each from side to side through the
  // grid's points on it.
  const auto gridLine = [&](bool alongX, int line) {
    const double fixed = alongX ? grid.y0 + line * grid.cell : grid.x0 + line * grid.cell;
    std::vector<double> crossings;
    for (std::size_t i = 0; i < site.size(); ++i) {
      const TAcadPoint& a = site[i];
      const TAcadPoint& b = site[(i + 1) % site.size()];
      const double fa = alongX ? a.y : a.x, fb = alongX ? b.y : b.x;
      if ((fa > fixed) == (fb > fixed)) continue;
      const double ga = alongX ? a.x : a.y, gb = alongX ? b.x : b.y;
      crossings.push_back(ga + (gb - ga) * (fixed - fa) / (fb - fa));
    }
    std::sort(crossings.begin(), crossings.end());
    const double origin = alongX ? grid.x0 : grid.y0;
    const int count = alongX ? grid.columns : grid.rows;
    const auto point = [&](double g, double z) {
      return alongX ? TAcadPoint{g, fixed, z} : TAcadPoint{fixed, g, z};
    };
    for (std::size_t c = 0; c + 1 < crossings.size(); c += 2) {
      std::vector<TAcadPoint> points;
      TAcadPoint start = point(crossings[c], 0.0);
      start.z = heightAt(start);
      points.push_back(start);
      const int first =
          std::max(0, static_cast<int>(std::ceil((crossings[c] - origin) / grid.cell)));
      for (int g = first; g < count; ++g) {
        const double at = origin + g * grid.cell;
        if (at >= crossings[c + 1]) break;
        const std::size_t k = alongX ? grid.Index(g, line) : grid.Index(line, g);
        TAcadPoint p = point(at, 0.0);
        p.z = std::isnan(result.combined[k]) ? heightAt(p) : result.combined[k];
        points.push_back(p);
      }
      TAcadPoint end = point(crossings[c + 1], 0.0);
      end.z = heightAt(end);
      points.push_back(end);
      addLine(points);
    }
  };
  for (int j = 0; j < grid.rows; j += stride) gridLine(true, j);
  for (int i = 0; i < grid.columns; i += stride) gridLine(false, i);
  // The outline at the grid's own spacing, so its bends are found as the lines' are.
  for (std::size_t i = 0; i < site.size(); ++i) {
    const TAcadPoint& a = site[i];
    const TAcadPoint& b = site[(i + 1) % site.size()];
    const int steps =
        std::max(1, static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / grid.cell)));
    std::vector<TAcadPoint> points;
    for (int s = 0; s <= steps; ++s) {
      const double u = static_cast<double>(s) / steps;
      TAcadPoint p{a.x + u * (b.x - a.x), a.y + u * (b.y - a.y), 0.0};
      p.z = heightAt(p);
      points.push_back(p);
    }
    addLine(points);
  }
  return edges;
}

namespace {

// The nearest point of the polygon's outline.
TAcadPoint NearestOnOutline(const std::vector<TAcadPoint>& polygon, const TAcadPoint& p) {
  TAcadPoint best = p;
  double bestDistance = kInfinity;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const TAcadPoint& a = polygon[i];
    const TAcadPoint& b = polygon[(i + 1) % polygon.size()];
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double length2 = ex * ex + ey * ey;
    double u = 0.0;
    if (length2 > 0.0) u = std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / length2, 0.0, 1.0);
    const TAcadPoint q{a.x + u * ex, a.y + u * ey, 0.0};
    const double d = std::hypot(p.x - q.x, p.y - q.y);
    if (d < bestDistance) {
      bestDistance = d;
      best = q;
    }
  }
  return best;
}

// The heights the contours are traced in: the grid's centres and a ring of nodes about them,
// so that the squares between nodes cover the whole site. Where the grid has no height (a
// centre off the site) a node whose squares reach the site takes the limit at its nearest
// point of the site, so the lines run on to the outline without bending to what lies beyond.
struct ContourField {
  double x0 = 0.0, y0 = 0.0, cell = 0.0;
  int columns = 0, rows = 0;
  std::vector<double> value;  // NaN where no square about the node reaches the site

  TAcadPoint Node(int column, int row) const { return {x0 + column * cell, y0 + row * cell, 0.0}; }
  std::size_t Index(int column, int row) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
           static_cast<std::size_t>(column);
  }
};

ContourField MakeContourField(const std::vector<TAcadPoint>& site, const VolumeResult& result,
                              const std::function<double(const TAcadPoint&)>& limitAt) {
  const VolumeGrid& grid = result.grid;
  ContourField field;
  field.cell = grid.cell;
  field.x0 = grid.x0 - grid.cell;
  field.y0 = grid.y0 - grid.cell;
  field.columns = grid.columns + 2;
  field.rows = grid.rows + 2;
  field.value.assign(field.Index(0, field.rows), kNaN);
  for (int j = 0; j < field.rows; ++j) {
    for (int i = 0; i < field.columns; ++i) {
      const int gi = i - 1, gj = j - 1;
      double& v = field.value[field.Index(i, j)];
      if (gi >= 0 && gj >= 0 && gi < grid.columns && gj < grid.rows) {
        v = result.combined[grid.Index(gi, gj)];
        if (!std::isnan(v)) continue;
      }
      const TAcadPoint p = field.Node(i, j);
      if (InsidePolygon(site, p)) {
        v = limitAt(p);
      } else if (BoundaryDistance(site, p) <= field.cell * std::sqrt(2.0)) {
        v = limitAt(NearestOnOutline(site, p));
      }
    }
  }
  return field;
}

// The contour lines of `field` at every multiple of `step`, by marching squares, unclipped.
std::vector<Contour> MarchingContours(const ContourField& field, double step) {
  std::vector<Contour> contours;
  if (field.columns < 2 || field.rows < 2 || !(step > 0.0)) return contours;
  double lowest = kInfinity, highest = -kInfinity;
  for (double h : field.value) {
    if (std::isnan(h)) continue;
    lowest = std::min(lowest, h);
    highest = std::max(highest, h);
  }
  if (!(lowest <= highest)) return contours;
  const auto value = [&](int i, int j) { return field.value[field.Index(i, j)]; };
  // A crossing is named by the grid edge it lies on: 2 * node + 0 along x, + 1 along y.
  const auto edgeId = [&](int i, int j, int along) {
    return 2 * static_cast<long long>(field.Index(i, j)) + along;
  };
  const long long firstLevel = static_cast<long long>(std::ceil(lowest / step));
  for (long long n = firstLevel; n * step <= highest; ++n) {
    const double level = static_cast<double>(n) * step;
    std::unordered_map<long long, TAcadPoint> at;
    std::unordered_map<long long, std::vector<long long>> links;
    const auto crossing = [&](int i, int j, int along) {
      const long long id = edgeId(i, j, along);
      if (!at.count(id)) {
        const int i2 = i + (along == 0 ? 1 : 0), j2 = j + (along == 1 ? 1 : 0);
        const double a = value(i, j), b = value(i2, j2);
        const double u = (level - a) / (b - a);
        const TAcadPoint p = field.Node(i, j), q = field.Node(i2, j2);
        at[id] = {p.x + u * (q.x - p.x), p.y + u * (q.y - p.y), level};
      }
      return id;
    };
    const auto link = [&](long long a, long long b) {
      links[a].push_back(b);
      links[b].push_back(a);
    };
    for (int j = 0; j + 1 < field.rows; ++j) {
      for (int i = 0; i + 1 < field.columns; ++i) {
        const double v[4] = {value(i, j), value(i + 1, j), value(i + 1, j + 1), value(i, j + 1)};
        if (std::isnan(v[0]) || std::isnan(v[1]) || std::isnan(v[2]) || std::isnan(v[3])) continue;
        // Written out corner by corner: GCC 12's -O1 with the sanitizers folded the loop form of
        // this mask to 0 or 15 and the walk found no crossing at all.
        const int mask = (v[0] >= level ? 1 : 0) | (v[1] >= level ? 2 : 0) |
                         (v[2] >= level ? 4 : 0) | (v[3] >= level ? 8 : 0);
        if (mask == 0 || mask == 15) continue;
        // The cell's sides: bottom, right, top, left; which are crossed.
        const auto side = [&](int s) {
          switch (s) {
            case 0:
              return crossing(i, j, 0);
            case 1:
              return crossing(i + 1, j, 1);
            case 2:
              return crossing(i, j + 1, 0);
            default:
              return crossing(i, j, 1);
          }
        };
        std::vector<int> crossed;
        for (int s = 0; s < 4; ++s) {
          if (((mask >> s) & 1) != ((mask >> ((s + 1) % 4)) & 1)) crossed.push_back(s);
        }
        if (crossed.size() == 2) {
          link(side(crossed[0]), side(crossed[1]));
        } else {
          // A saddle: the centre's mean says whether the high corners join.
          const bool joined = (v[0] + v[1] + v[2] + v[3]) / 4.0 >= level;
          const bool corner0High = (mask & 1) != 0;
          if (joined == corner0High) {
            link(side(0), side(1));
            link(side(2), side(3));
          } else {
            link(side(3), side(0));
            link(side(1), side(2));
          }
        }
      }
    }
    // Chain the crossings: open lines from their ends first, then the loops.
    std::unordered_map<long long, bool> used;
    const auto follow = [&](long long start) {
      Contour contour;
      contour.level = level;
      long long previous = -1, current = start;
      while (true) {
        used[current] = true;
        contour.points.push_back(at[current]);
        long long next = -1;
        for (long long n : links[current]) {
          if (n != previous && !used[n]) {
            next = n;
            break;
          }
        }
        if (next < 0) {
          for (long long n : links[current]) {
            if (n == start && n != previous && contour.points.size() > 2) contour.closed = true;
          }
          break;
        }
        previous = current;
        current = next;
      }
      contours.push_back(std::move(contour));
    };
    for (const auto& [id, next] : links) {
      if (next.size() == 1 && !used[id]) follow(id);
    }
    for (const auto& [id, next] : links) {
      if (!used[id]) follow(id);
    }
  }
  return contours;
}

// Where the segment a-b crosses the polygon's sides, as fractions of the way from a to b.
std::vector<double> SideCrossings(const std::vector<TAcadPoint>& polygon, const TAcadPoint& a,
                                  const TAcadPoint& b) {
  std::vector<double> at;
  const double rx = b.x - a.x, ry = b.y - a.y;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const TAcadPoint& c = polygon[i];
    const TAcadPoint& d = polygon[(i + 1) % polygon.size()];
    const double sx = d.x - c.x, sy = d.y - c.y;
    const double denominator = rx * sy - ry * sx;
    if (denominator == 0.0) continue;  // parallel: the pieces' middles decide
    const double qx = c.x - a.x, qy = c.y - a.y;
    const double u = (qx * sy - qy * sx) / denominator;
    const double v = (qx * ry - qy * rx) / denominator;
    if (u > 0.0 && u < 1.0 && v >= 0.0 && v <= 1.0) at.push_back(u);
  }
  std::sort(at.begin(), at.end());
  return at;
}

// The parts of a contour within the site, cut exactly where it crosses the site's sides; a
// closed line cut somewhere is joined again across its start.
std::vector<Contour> ClipToSite(const std::vector<TAcadPoint>& site, const Contour& contour) {
  const std::vector<TAcadPoint>& line = contour.points;
  const std::size_t segments = contour.closed ? line.size() : line.size() - 1;
  std::vector<Contour> pieces;
  Contour piece;
  piece.level = contour.level;
  bool firstInside = false, lastInside = false, cut = false;
  const auto finish = [&] {
    if (piece.points.size() >= 2) pieces.push_back(piece);
    piece.points.clear();
  };
  for (std::size_t k = 0; k < segments; ++k) {
    const TAcadPoint& a = line[k];
    const TAcadPoint& b = line[(k + 1) % line.size()];
    std::vector<double> at = SideCrossings(site, a, b);
    at.insert(at.begin(), 0.0);
    at.push_back(1.0);
    const auto point = [&](double u) {
      return TAcadPoint{a.x + u * (b.x - a.x), a.y + u * (b.y - a.y), contour.level};
    };
    for (std::size_t m = 0; m + 1 < at.size(); ++m) {
      if (at[m + 1] <= at[m]) continue;
      const TAcadPoint middle = point((at[m] + at[m + 1]) / 2.0);
      const bool inside = InsidePolygon(site, middle);
      if (k == 0 && m == 0) firstInside = inside;
      lastInside = inside;
      if (!inside) {
        cut = true;
        finish();
        continue;
      }
      if (piece.points.empty()) piece.points.push_back(point(at[m]));
      piece.points.push_back(point(at[m + 1]));
    }
  }
  if (contour.closed && !cut) {
    piece.closed = piece.points.size() > 2;
    if (piece.closed) piece.points.pop_back();  // the start again
    finish();
    return pieces;
  }
  if (contour.closed && firstInside && lastInside && !pieces.empty() && piece.points.size() >= 2) {
    // The last piece runs on into the first across the closed line's start.
    piece.points.insert(piece.points.end(), pieces.front().points.begin() + 1,
                        pieces.front().points.end());
    pieces.front() = piece;
    return pieces;
  }
  finish();
  return pieces;
}

// An end of a cut line moved along the site's outline to where the limit is the line's level:
// the heights the lines are traced in beyond the outline are only its nearest point's, so the
// cut end is put on the level by bisection along the outline itself (round a corner if need
// be), within two cells of where the cut left it.
void PutEndOnTheLevel(const std::vector<TAcadPoint>& site,
                      const std::function<double(const TAcadPoint&)>& limitAt, double cell,
                      double level, TAcadPoint& end) {
  // The outline by its length from the first vertex.
  std::vector<double> from = {0.0};
  for (std::size_t i = 0; i < site.size(); ++i) {
    const TAcadPoint& a = site[i];
    const TAcadPoint& b = site[(i + 1) % site.size()];
    from.push_back(from.back() + std::hypot(b.x - a.x, b.y - a.y));
  }
  const double perimeter = from.back();
  if (!(perimeter > 0.0)) return;
  const auto at = [&](double s) {
    s -= perimeter * std::floor(s / perimeter);
    std::size_t i =
        static_cast<std::size_t>(std::upper_bound(from.begin(), from.end(), s) - from.begin());
    i = std::clamp<std::size_t>(i, 1, site.size()) - 1;
    const TAcadPoint& a = site[i];
    const TAcadPoint& b = site[(i + 1) % site.size()];
    const double length = from[i + 1] - from[i];
    const double u = length > 0.0 ? (s - from[i]) / length : 0.0;
    return TAcadPoint{a.x + u * (b.x - a.x), a.y + u * (b.y - a.y), level};
  };
  double s0 = -1.0, nearest = 1e-6;
  for (std::size_t i = 0; i < site.size(); ++i) {
    const TAcadPoint& a = site[i];
    const TAcadPoint& b = site[(i + 1) % site.size()];
    const double d = DistanceToSegment(end, a, b);
    if (d > nearest) continue;
    nearest = d;
    const double length = from[i + 1] - from[i];
    s0 = from[i] +
         (length > 0.0
              ? std::clamp(((end.x - a.x) * (b.x - a.x) + (end.y - a.y) * (b.y - a.y)) / length,
                           0.0, length)
              : 0.0);
  }
  if (s0 < 0.0) return;
  const auto above = [&](double s) { return limitAt(at(s)) >= level; };
  const bool side0 = above(s0);
  const double h = cell / 4.0;
  for (int k = 1; k <= 8; ++k) {
    for (double direction : {-1.0, 1.0}) {
      double lo = s0 + direction * (k - 1) * h, hi = s0 + direction * k * h;
      if (above(hi) == side0) continue;
      while (std::abs(hi - lo) > 1e-4) {
        const double mid = (lo + hi) / 2.0;
        (above(mid) == side0 ? lo : hi) = mid;
      }
      end = at((lo + hi) / 2.0);
      return;
    }
  }
}

}  // namespace

std::vector<Contour> LimitContours(const std::vector<TAcadPoint>& site, const VolumeResult& result,
                                   const std::function<double(const TAcadPoint&)>& limitAt,
                                   double step) {
  std::vector<Contour> clipped;
  if (site.size() < 3 || result.combined.empty()) return clipped;
  for (const Contour& contour : MarchingContours(MakeContourField(site, result, limitAt), step)) {
    if (contour.points.size() < 2) continue;
    for (Contour& piece : ClipToSite(site, contour)) {
      if (!piece.closed) {
        PutEndOnTheLevel(site, limitAt, result.grid.cell, piece.level, piece.points.front());
        PutEndOnTheLevel(site, limitAt, result.grid.cell, piece.level, piece.points.back());
      }
      clipped.push_back(std::move(piece));
    }
  }
  return clipped;
}

}  // namespace vorn
