#include "isochrones/exact_duration.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/point_ops.h"
#include "geometry/sun_position.h"

namespace vorn {

namespace {

double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Crossings are wanted to 0.01 s; the root finders stop well below that.
constexpr double kRootHours = 1e-9;
// The reference bisects each change of its scan to a millisecond.
constexpr double kReferenceHours = 1e-3 / 3600.0;

Vec3 VectorFromSunPos(const SunState& sun, const SunPos& pos) {
  const double d = ShadowDirection(sun, pos);
  const double flat = std::cos(pos.altitude);
  return {-flat * std::cos(d), -flat * std::sin(d), std::sin(pos.altitude)};
}

// The sun's vector from the hour angle at the season's declination, defined below the horizon
// too, for the instants at which GetSunPos gives no position.
Vec3 SeasonVector(const SunState& sun, double t) {
  const double hourAngle = (TrueSolarTime(sun, t) - 12.0) * kPi / 12.0;
  const double up = sun.SinLat * sun.SinDecl + sun.CosLat * sun.CosDecl * std::cos(hourAngle);
  const double south = (up * sun.SinLat - sun.SinDecl) / sun.CosLat;  // cos(alt) cos(azimuth)
  const double west = sun.CosDecl * std::sin(hourAngle);              // cos(alt) sin(azimuth)
  const double north = kPi / 2 - sun.NorthAngle;
  const double cn = std::cos(north), sn = std::sin(north);
  return {-(cn * south + sn * west), -(sn * south - cn * west), up};
}

// The root of a function in [lo, hi] whose ends differ in sign: Newton steps from the guess,
// a bisection wherever a step would leave the shrinking bracket.
template <typename ValueAndSlope>
double BracketedRoot(const ValueAndSlope& g, double lo, double hi, double guess, double tol) {
  double glo = g(lo).first;
  double x = std::clamp(guess, lo, hi);
  for (int i = 0; i < 100 && hi - lo > tol; ++i) {
    const auto [value, slope] = g(x);
    if (value == 0.0) return x;
    if ((value < 0.0) == (glo < 0.0)) {
      lo = x;
      glo = value;
    } else {
      hi = x;
    }
    double next = slope != 0.0 ? x - value / slope : lo - 1.0;
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    if (std::abs(next - x) < tol) return next;
    x = next;
  }
  return 0.5 * (lo + hi);
}

// Illinois regula falsi on a function known only by its values.
template <typename Value>
double IllinoisRoot(const Value& g, double lo, double hi, double tol) {
  double glo = g(lo), ghi = g(hi);
  int side = 0;
  for (int i = 0; i < 100 && hi - lo > tol; ++i) {
    double x = (lo * ghi - hi * glo) / (ghi - glo);
    if (!(x > lo && x < hi)) x = 0.5 * (lo + hi);
    const double gx = g(x);
    if ((gx < 0.0) == (glo < 0.0)) {
      lo = x;
      glo = gx;
      if (side == -1) ghi *= 0.5;
      side = -1;
    } else {
      hi = x;
      ghi = gx;
      if (side == 1) glo *= 0.5;
      side = 1;
    }
  }
  return 0.5 * (lo + hi);
}

// The intersection of two ordered lists of disjoint spans.
void Intersect(const TimeSpan* a, int na, const TimeSpan* b, int nb, TimeSpan* out, int& n) {
  n = 0;
  for (int i = 0; i < na; ++i) {
    for (int j = 0; j < nb; ++j) {
      const double from = std::max(a[i].from, b[j].from);
      const double to = std::min(a[i].to, b[j].to);
      if (to > from) out[n++] = {from, to};
    }
  }
  std::sort(out, out + n, [](const TimeSpan& p, const TimeSpan& q) { return p.from < q.from; });
}

}  // namespace

SunPath::SunPath(const SunState& sun, double firstHour, double lastHour)
    : sun_(sun),
      t0_(std::max(firstHour, kFirstSunHour)),
      t1_(std::min(lastHour, kLastSunHour)),
      followsDate_(sun.day.has_value()) {
  if (!(t1_ > t0_)) t1_ = t0_;
  const auto hourAngle = [&](double t) { return (TrueSolarTime(sun_, t) - 12.0) * kPi / 12.0; };
  // The equation of time bends the hour angle of a date by well under a second over a day.
  const double span = std::max(t1_ - t0_, 1.0);
  b_ = (hourAngle(t0_ + span) - hourAngle(t0_)) / span;
  a_ = hourAngle(t0_) - b_ * t0_;

  // Three instants fix the sinusoid; the period's ends and its middle keep it well conditioned.
  const double ts[3] = {t0_, 0.5 * (t0_ + t0_ + span), t0_ + span};
  Vec3 s[3];
  double m[3][3];
  for (int i = 0; i < 3; ++i) {
    s[i] = Toward(ts[i]);
    const double h = HourAngle(ts[i]);
    m[i][0] = 1.0;
    m[i][1] = std::cos(h);
    m[i][2] = std::sin(h);
  }
  const auto det3 = [](const double a[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  const double det = det3(m);
  for (int k = 0; k < 3; ++k) {  // Cramer's rule, column k replaced by each component
    double mx[3][3], my[3][3], mz[3][3];
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) mx[i][j] = my[i][j] = mz[i][j] = m[i][j];
      mx[i][k] = s[i].x;
      my[i][k] = s[i].y;
      mz[i][k] = s[i].z;
    }
    c_[static_cast<std::size_t>(k)] = {det3(mx) / det, det3(my) / det, det3(mz) / det};
  }

  const double h0 = HourAngle(t0_), h1 = HourAngle(t1_);
  underHalfTurn_ = std::abs(h1 - h0) < 0.99 * kPi;
  ends_ = {std::cos(h0), std::sin(h0), std::cos(h1), std::sin(h1)};

  // The plan direction's sweep, from fine steps of the sinusoid.
  constexpr int kSweepSteps = 256;
  double previous = 0.0, turned = 0.0, azimuth0 = 0.0;
  bool up = false, down = false;
  for (int k = 0; k <= kSweepSteps; ++k) {
    const Vec3 v = Model(t0_ + (t1_ - t0_) * k / kSweepSteps);
    const double angle = std::atan2(v.y, v.x);
    if (k == 0) {
      azimuth0 = angle;
    } else {
      const double d = std::remainder(angle - previous, 2 * kPi);
      turned += d;
      up = up || d > 0.0;
      down = down || d < 0.0;
    }
    previous = angle;
  }
  // A little room on each side covers a date's drift from the sinusoid; the sweep is cut into
  // arcs of less than half a turn, each tested by two cross products.
  const double room = 0.01;
  if (!(up && down) && std::abs(turned) < 1.9 * kPi) {
    const double from = turned >= 0.0 ? azimuth0 - room : azimuth0 + turned - room;
    const double width = std::abs(turned) + 2 * room;
    const int pieces = width < 0.9 * kPi ? 1 : 3;
    for (int k = 0; k < pieces; ++k) {
      const double a = from + width * k / pieces, b = from + width * (k + 1) / pieces;
      arcs_.push_back({{std::cos(a), std::sin(a), 0.0}, {std::cos(b), std::sin(b), 0.0}});
    }
  }

  // The sun is lowest at an end of the period (its altitude has one peak a day).
  for (double t : {t0_, t1_}) {
    const Vec3 v = Model(t);
    longestRatio_ = std::max(longestRatio_, v.z > 0.0 ? std::hypot(v.x, v.y) / v.z
                                                      : std::numeric_limits<double>::infinity());
  }
}

Vec3 SunPath::Toward(double t) const {
  const SunPos pos = GetSunPos(sun_, t, sun_.SunDeclination);
  return pos.ok ? VectorFromSunPos(sun_, pos) : SeasonVector(sun_, t);
}

Vec3 SunPath::Model(double t) const {
  const double h = HourAngle(t);
  const double ch = std::cos(h), sh = std::sin(h);
  return {c_[0].x + c_[1].x * ch + c_[2].x * sh, c_[0].y + c_[1].y * ch + c_[2].y * sh,
          c_[0].z + c_[1].z * ch + c_[2].z * sh};
}

namespace {

// The spans of the period in which n . S(t) > 0: at most two, since the sinusoid changes sign
// at most twice in a day. Its crossings lie one on each monotone half of its cycle, which
// brackets them for the root finder.
// Whether n . S(t) is positive throughout the period (1), nowhere in it (-1), or may change sign
// in it (0). Most functions keep their sign over the period, which the values and slopes at its
// ends tell without solving for a crossing: over less than half a turn the sinusoid has at most
// one extreme inside, a peak when it rises at the start and falls at the end.
int SignOverPeriod(const SunPath& path, const Vec3& n) {
  if (!path.UnderHalfTurn()) return 0;
  const auto& c = path.Coefficients();
  const double alpha = Dot(n, c[0]), beta = Dot(n, c[1]), gamma = Dot(n, c[2]);
  const auto& e = path.EndAngles();
  const double g0 = alpha + beta * e[0] + gamma * e[1], g1 = alpha + beta * e[2] + gamma * e[3];
  const double d0 = gamma * e[0] - beta * e[1], d1 = gamma * e[2] - beta * e[3];
  if (g0 == 0.0 || g1 == 0.0 || d0 == 0.0 || d1 == 0.0) return 0;
  const bool peak = d0 > 0.0 && d1 < 0.0, trough = d0 < 0.0 && d1 > 0.0;
  if (g0 > 0.0 && g1 > 0.0 && (!trough || alpha - std::sqrt(beta * beta + gamma * gamma) > 0.0)) {
    return 1;
  }
  if (g0 < 0.0 && g1 < 0.0 && (!peak || alpha + std::sqrt(beta * beta + gamma * gamma) < 0.0)) {
    return -1;
  }
  return 0;
}

int PositiveSpans(const SunPath& path, const Vec3& n, TimeSpan out[2]) {
  const auto& c = path.Coefficients();
  const double alpha = Dot(n, c[0]), beta = Dot(n, c[1]), gamma = Dot(n, c[2]);
  const double t0 = path.FirstHour(), t1 = path.LastHour();
  const double r = std::sqrt(beta * beta + gamma * gamma);
  if (alpha >= r) {
    if (alpha <= 0.0) return 0;
    out[0] = {t0, t1};
    return 1;
  }
  if (alpha <= -r) return 0;
  const double phi = std::atan2(gamma, beta);  // the sinusoid's peak
  const double half = std::acos(-alpha / r);
  const double h0 = path.HourAngle(t0), h1 = path.HourAngle(t1);
  // The peak's copy nearest the period's middle; the arcs of the neighbouring days can reach in.
  const double mid = 0.5 * (h0 + h1);
  const double peak = phi + 2 * kPi * std::round((mid - phi) / (2 * kPi));
  const auto model = [&](double h) {
    const double ch = std::cos(h - phi), sh = std::sin(h - phi);
    return std::pair<double, double>{alpha + r * ch, -r * sh};
  };
  const double tolH = kRootHours * (path.HourAngle(1.0) - path.HourAngle(0.0));
  // A peak's rising crossing lies in [peak - pi, peak], its falling one in [peak, peak + pi].
  const auto crossing = [&](double centre, bool rising) {
    const double rootH = rising ? centre - half : centre + half;
    double t = path.TimeOfHourAngle(rootH);
    if (path.ModelIsExact()) return t;  // the sinusoid is the sun: its crossing is exact
    // A date's sun drifts from the fitted sinusoid by seconds. The sinusoid's monotone half
    // round the crossing brackets it there; the finder then follows the true sun near it.
    const double lo = rising ? centre - kPi : centre;
    t = path.TimeOfHourAngle(BracketedRoot(model, lo, lo + kPi, rootH, tolH));
    const auto trueG = [&](double tt) { return Dot(n, path.Toward(tt)); };
    for (double w : {0.02, 0.1}) {
      // Outside the period GetSunPos gives no sun to follow.
      const double a = std::max(t - w, path.FirstHour()), b = std::min(t + w, path.LastHour());
      if ((trueG(a) < 0.0) != (trueG(b) < 0.0)) return IllinoisRoot(trueG, a, b, kRootHours);
    }
    return t;
  };
  int count = 0;
  for (int k = -1; k <= 1; ++k) {
    const double centre = peak + 2 * kPi * k;
    const double from = std::max(centre - half, h0), to = std::min(centre + half, h1);
    if (!(to > from)) continue;
    const double tf = from > h0 ? crossing(centre, true) : t0;
    const double tt = to < h1 ? crossing(centre, false) : t1;
    if (tt > tf && count < 2) out[count++] = {std::max(tf, t0), std::min(tt, t1)};
  }
  return count;
}

}  // namespace

ExactShadowDurations::ExactShadowDurations(const LineList& edges, const SunState& sun,
                                           double planeHeight, double firstHour, double lastHour)
    : path_(sun, firstHour, lastHour), h_(planeHeight) {
  for (const TLineEnt& e : edges) {
    if (!(e.st.z > h_ && e.ed.z > h_)) continue;
    edges_.push_back({{e.st.x, e.st.y, e.st.z - h_}, {e.ed.x, e.ed.y, e.ed.z - h_}});
  }
  TimeSpan up[2];
  const int n = PositiveSpans(path_, {0.0, 0.0, 1.0}, up);
  sunUp_.assign(up, up + n);
  IndexEdgesByReach();
}

namespace {

struct Plan {
  double x, y;
};

double Turning(const Plan& o, const Plan& a, const Plan& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex hull, counter-clockwise (monotone chain).
std::vector<Plan> Hull(std::vector<Plan> points) {
  std::sort(points.begin(), points.end(),
            [](const Plan& p, const Plan& q) { return p.x < q.x || (p.x == q.x && p.y < q.y); });
  if (points.size() < 3) return points;
  std::vector<Plan> hull(2 * points.size());
  std::size_t k = 0;
  for (const Plan& p : points) {
    while (k >= 2 && Turning(hull[k - 2], hull[k - 1], p) <= 0.0) --k;
    hull[k++] = p;
  }
  for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && Turning(hull[k - 2], hull[k - 1], points[i]) <= 0.0) --k;
    hull[k++] = points[i];
  }
  hull.resize(k - 1);
  return hull;
}

// The x extent of a convex polygon within the strip ylo <= y <= yhi (empty when lo > hi).
std::pair<double, double> ExtentInStrip(const std::vector<Plan>& hull, double ylo, double yhi) {
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  const auto take = [&](double x) {
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  };
  for (std::size_t i = 0; i < hull.size(); ++i) {
    const Plan p = hull[i], q = hull[(i + 1) % hull.size()];
    if (p.y >= ylo && p.y <= yhi) take(p.x);
    for (double y : {ylo, yhi}) {
      if ((p.y < y) != (q.y < y)) take(p.x + (y - p.y) / (q.y - p.y) * (q.x - p.x));
    }
  }
  return {lo, hi};
}

// A shadow longer than this many times its height counts as reaching anywhere.
constexpr double kLongestIndexedRatio = 100.0;

}  // namespace

// Over the period the shadow of a unit height falls at the plan offset k(t) = -S(t)xy / S(t)z,
// so the curtain under an edge A B covers at t the quadrilateral A, B, B + zB k(t),
// A + zA k(t). Sampled finely, k(t) lies within a small margin of the polyline through its
// samples, so every such quadrilateral lies within zmax times that margin of the convex hull of
// A, B and the ends' shadows at the samples; a point farther than that from the hull is never
// shaded by the edge.
void ExactShadowDurations::IndexEdgesByReach() {
  constexpr int kSamples = 64;
  std::vector<Plan> fan;
  double margin = 0.0;
  bool bounded = true;
  const auto offset = [&](double t) {
    const Vec3 v = path_.Toward(t);
    if (!(v.z * kLongestIndexedRatio > std::hypot(v.x, v.y))) bounded = false;
    return Plan{-v.x / v.z, -v.y / v.z};
  };
  const double t0 = path_.FirstHour(), t1 = path_.LastHour();
  for (int k = 0; k <= kSamples && bounded; ++k) {
    fan.push_back(offset(t0 + (t1 - t0) * k / kSamples));
    if (k == 0) continue;
    // The curve's bulge from the chord, from its middle; twice that for room.
    const Plan m = offset(t0 + (t1 - t0) * (k - 0.5) / kSamples);
    const Plan p = fan[fan.size() - 2], q = fan.back();
    const double chord = std::hypot(q.x - p.x, q.y - p.y);
    const double bulge =
        chord > 0.0 ? std::abs(Turning(p, q, m)) / chord : std::hypot(m.x - p.x, m.y - p.y);
    margin = std::max(margin, 2.0 * bulge);
  }
  margin += 1e-3;
  if (!bounded) {
    for (int i = 0; i < static_cast<int>(edges_.size()); ++i) unbounded_.push_back(i);
    return;
  }

  std::vector<std::vector<Plan>> hulls;
  std::vector<double> pads;
  double xmin = std::numeric_limits<double>::infinity(), ymin = xmin, xmax = -xmin, ymax = -xmin;
  double area = 0.0;
  for (const Edge& e : edges_) {
    std::vector<Plan> points{{e.a.x, e.a.y}, {e.b.x, e.b.y}};
    for (const Plan& k : fan) {
      points.push_back({e.a.x + e.a.z * k.x, e.a.y + e.a.z * k.y});
      points.push_back({e.b.x + e.b.z * k.x, e.b.y + e.b.z * k.y});
    }
    hulls.push_back(Hull(std::move(points)));
    pads.push_back(std::max(e.a.z, e.b.z) * margin + 1.0);
    double x0 = hulls.back().front().x, x1 = x0, y0 = hulls.back().front().y, y1 = y0;
    for (const Plan& p : hulls.back()) {
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    x0 -= pads.back(), y0 -= pads.back(), x1 += pads.back(), y1 += pads.back();
    xmin = std::min(xmin, x0), ymin = std::min(ymin, y0);
    xmax = std::max(xmax, x1), ymax = std::max(ymax, y1);
    area += (x1 - x0) * (y1 - y0);
  }
  if (edges_.empty()) return;
  // Cells of a metre or more, as many as keep the index to a few million entries.
  cell_ = std::max({1000.0, std::sqrt(area / 4e6), (xmax - xmin) / 2048.0, (ymax - ymin) / 2048.0});
  gx0_ = xmin;
  gy0_ = ymin;
  gnx_ = static_cast<int>((xmax - xmin) / cell_) + 1;
  gny_ = static_cast<int>((ymax - ymin) / cell_) + 1;
  // Two passes: the count of each cell, then the edges in place.
  std::vector<std::pair<int, int>> pairs;  // cell, edge
  for (int i = 0; i < static_cast<int>(edges_.size()); ++i) {
    const std::vector<Plan>& hull = hulls[static_cast<std::size_t>(i)];
    const double pad = pads[static_cast<std::size_t>(i)];
    for (int r = 0; r < gny_; ++r) {
      const double ylo = gy0_ + r * cell_ - pad, yhi = gy0_ + (r + 1) * cell_ + pad;
      const auto [lo, hi] = ExtentInStrip(hull, ylo, yhi);
      if (lo > hi) continue;
      const int c0 = std::max(0, static_cast<int>((lo - pad - gx0_) / cell_));
      const int c1 = std::min(gnx_ - 1, static_cast<int>((hi + pad - gx0_) / cell_));
      for (int c = c0; c <= c1; ++c) pairs.emplace_back(r * gnx_ + c, i);
    }
  }
  cellStart_.assign(static_cast<std::size_t>(gnx_) * gny_ + 1, 0);
  for (const auto& [cellIndex, edge] : pairs) ++cellStart_[static_cast<std::size_t>(cellIndex) + 1];
  for (std::size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
  cellEdges_.resize(pairs.size());
  std::vector<int> fill(cellStart_.begin(), cellStart_.end() - 1);
  for (const auto& [cellIndex, edge] : pairs) {
    cellEdges_[static_cast<std::size_t>(fill[static_cast<std::size_t>(cellIndex)]++)] = edge;
  }
}

void ExactShadowDurations::Candidates(double x, double y, std::vector<int>& out) const {
  out = unbounded_;
  if (cellStart_.empty()) return;
  const double c = std::floor((x - gx0_) / cell_), r = std::floor((y - gy0_) / cell_);
  if (!(c >= 0 && r >= 0 && c < gnx_ && r < gny_)) return;
  const std::size_t cellIndex = static_cast<std::size_t>(r) * gnx_ + static_cast<std::size_t>(c);
  out.insert(out.end(), cellEdges_.begin() + cellStart_[cellIndex],
             cellEdges_.begin() + cellStart_[cellIndex + 1]);
}

// The spans in which the ray from (x, y) toward the sun meets the curtain under the edge. With
// A, B the edge's ends and A', B' their feet on the plane (all relative to the point), the ray
// meets the quadrilateral A B B' A' when S lies on one side of the four planes through the
// point and its sides; the bottom side's plane is the plane itself, whose side the sun keeps.
void ExactShadowDurations::EdgeSpans(const Edge& e, double x, double y,
                                     std::vector<TimeSpan>& out) const {
  const Vec3 a{e.a.x - x, e.a.y - y, e.a.z};
  const Vec3 b{e.b.x - x, e.b.y - y, e.b.z};
  const double bottom = b.x * a.y - b.y * a.x;  // (B' x A') . up
  if (bottom == 0.0) return;                    // on the edge's line: a curtain seen edge-on
  const double side = bottom > 0.0 ? 1.0 : -1.0;
  // The plan directions from the point toward the edge make an arc of less than half a turn
  // from `from` to `to`; two such arcs meet when one holds the other's start.
  if (!path_.SweptArcs().empty()) {
    const bool ccw = bottom < 0.0;  // A seen turning counter-clockwise to B
    const double fx = ccw ? a.x : b.x, fy = ccw ? a.y : b.y;
    const double tx = ccw ? b.x : a.x, ty = ccw ? b.y : a.y;
    bool meets = false;
    for (const SunPath::Arc& arc : path_.SweptArcs()) {
      const bool sunStartInside =
          fx * arc.from.y - fy * arc.from.x >= 0.0 && arc.from.x * ty - arc.from.y * tx >= 0.0;
      const bool edgeStartInside =
          arc.from.x * fy - arc.from.y * fx >= 0.0 && fx * arc.to.y - fy * arc.to.x >= 0.0;
      if (sunStartInside || edgeStartInside) {
        meets = true;
        break;
      }
    }
    if (!meets) return;
  }
  const auto signed_ = [&](const Vec3& v) { return Vec3{side * v.x, side * v.y, side * v.z}; };
  const Vec3 normals[3] = {signed_(Cross(a, b)), signed_(Cross(b, {b.x, b.y, 0.0})),
                           signed_(Cross({a.x, a.y, 0.0}, a))};
  int signs[3];
  for (int k = 0; k < 3; ++k) {
    signs[k] = SignOverPeriod(path_, normals[k]);
    if (signs[k] < 0) return;
  }
  TimeSpan spans[3][2];
  int counts[3];
  for (int k = 0; k < 3; ++k) {
    if (signs[k] > 0) {
      spans[k][0] = {path_.FirstHour(), path_.LastHour()};
      counts[k] = 1;
    } else {
      counts[k] = PositiveSpans(path_, normals[k], spans[k]);
      if (counts[k] == 0) return;
    }
  }
  const TimeSpan *top = spans[0], *atB = spans[1], *atA = spans[2];
  const int nTop = counts[0], nB = counts[1], nA = counts[2];
  TimeSpan ab[4], all[8], lit[8];
  int nAB = 0, nAll = 0, nLit = 0;
  Intersect(top, nTop, atB, nB, ab, nAB);
  Intersect(ab, nAB, atA, nA, all, nAll);
  Intersect(all, nAll, sunUp_.data(), static_cast<int>(sunUp_.size()), lit, nLit);
  out.insert(out.end(), lit, lit + nLit);
}

void ExactShadowDurations::ShadedSpans(double x, double y, std::vector<TimeSpan>& spans) const {
  thread_local std::vector<int> candidates;
  thread_local std::vector<TimeSpan> raw;
  spans.clear();
  raw.clear();
  Candidates(x, y, candidates);
  for (int i : candidates) {
    EdgeSpans(edges_[static_cast<std::size_t>(i)], x, y, raw);
    // Shaded while the sun is up, as deep within the buildings' shadows: no more to find.
    if (!raw.empty() && sunUp_.size() == 1 && raw.back().from <= sunUp_[0].from &&
        raw.back().to >= sunUp_[0].to) {
      spans.push_back(sunUp_[0]);
      return;
    }
  }
  std::sort(raw.begin(), raw.end(),
            [](const TimeSpan& p, const TimeSpan& q) { return p.from < q.from; });
  for (const TimeSpan& s : raw) {
    if (!spans.empty() && s.from <= spans.back().to) {
      spans.back().to = std::max(spans.back().to, s.to);
    } else {
      spans.push_back(s);
    }
  }
}

double ExactShadowDurations::Hours(double x, double y) const {
  thread_local std::vector<TimeSpan> spans;
  ShadedSpans(x, y, spans);
  double total = 0.0;
  for (const TimeSpan& s : spans) total += s.to - s.from;
  return total;
}

// The ray from (x, y) on the plane toward the sun, tested against each curtain's vertical plane.
bool ExactShadowDurations::ShadedReference(double x, double y, double t) const {
  const SunState& sun = path_.State();
  const SunPos pos = GetSunPos(sun, t, sun.SunDeclination);
  if (!pos.ok) return false;
  const Vec3 s = VectorFromSunPos(sun, pos);
  for (const Edge& e : edges_) {
    const double ex = e.b.x - e.a.x, ey = e.b.y - e.a.y;
    const double length2 = ex * ex + ey * ey;
    const double facing = -ey * s.x + ex * s.y;
    if (length2 == 0.0 || facing == 0.0) continue;
    const double along = (-ey * (e.a.x - x) + ex * (e.a.y - y)) / facing;
    if (!(along > 0.0)) continue;
    const double px = x + along * s.x, py = y + along * s.y, pz = along * s.z;
    const double u = ((px - e.a.x) * ex + (py - e.a.y) * ey) / length2;
    if (u < 0.0 || u > 1.0) continue;
    if (pz <= e.a.z + u * (e.b.z - e.a.z)) return true;
  }
  return false;
}

double ExactShadowDurations::HoursReference(double x, double y, double scanSeconds) const {
  const double t0 = path_.FirstHour(), t1 = path_.LastHour();
  const double step = scanSeconds / 3600.0;
  double total = 0.0;
  double prevT = t0;
  bool prev = ShadedReference(x, y, t0);
  double enter = t0;
  for (double t = std::min(t0 + step, t1);; t = std::min(t + step, t1)) {
    const bool now = ShadedReference(x, y, t);
    if (now != prev) {
      double lo = prevT, hi = t;
      while (hi - lo > kReferenceHours) {
        const double m = 0.5 * (lo + hi);
        (ShadedReference(x, y, m) == prev ? lo : hi) = m;
      }
      const double at = 0.5 * (lo + hi);
      if (now) {
        enter = at;
      } else {
        total += at - enter;
      }
      prev = now;
    }
    prevT = t;
    if (t >= t1) break;
  }
  if (prev) total += t1 - enter;
  return total;
}

}  // namespace vorn
