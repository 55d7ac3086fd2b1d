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

  // The plan direction's sweep, from fine steps of the sinusoid; a little room on each side
  // covers a date's drift from it.
  constexpr int kSweepSteps = 256;
  double previous = 0.0, turned = 0.0;
  bool up = false, down = false;
  for (int k = 0; k <= kSweepSteps; ++k) {
    const Vec3 v = Model(t0_ + (t1_ - t0_) * k / kSweepSteps);
    const double angle = std::atan2(v.y, v.x);
    if (k == 0) {
      azimuth0_ = angle;
    } else {
      const double d = std::remainder(angle - previous, 2 * kPi);
      turned += d;
      up = up || d > 0.0;
      down = down || d < 0.0;
    }
    previous = angle;
  }
  oneWay_ = !(up && down) && std::abs(turned) < 1.9 * kPi;
  const double room = 0.01;
  sweep_ = turned >= 0.0 ? turned + 2 * room : turned - 2 * room;
  azimuth0_ += turned >= 0.0 ? -room : room;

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
int PositiveSpans(const SunPath& path, const Vec3& n, TimeSpan out[2]) {
  const auto& c = path.Coefficients();
  const double alpha = Dot(n, c[0]), beta = Dot(n, c[1]), gamma = Dot(n, c[2]);
  const double r = std::sqrt(beta * beta + gamma * gamma);
  const double t0 = path.FirstHour(), t1 = path.LastHour();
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
  const double ratio = path_.LongestRatio();
  for (const TLineEnt& e : edges) {
    if (!(e.st.z > h_ && e.ed.z > h_)) continue;
    Edge edge;
    edge.a = {e.st.x, e.st.y, e.st.z - h_};
    edge.b = {e.ed.x, e.ed.y, e.ed.z - h_};
    const double reach = std::max(edge.a.z, edge.b.z) * ratio + 1.0;
    edge.xmin = std::min(e.st.x, e.ed.x) - reach;
    edge.xmax = std::max(e.st.x, e.ed.x) + reach;
    edge.ymin = std::min(e.st.y, e.ed.y) - reach;
    edge.ymax = std::max(e.st.y, e.ed.y) + reach;
    edges_.push_back(edge);
  }
  TimeSpan up[2];
  const int n = PositiveSpans(path_, {0.0, 0.0, 1.0}, up);
  sunUp_.assign(up, up + n);

  // Buckets about as wide as a typical reach, at most 128 a side.
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  bool any = false;
  for (int i = 0; i < static_cast<int>(edges_.size()); ++i) {
    const Edge& e = edges_[static_cast<std::size_t>(i)];
    if (!std::isfinite(e.xmin) || !std::isfinite(e.xmax) || !std::isfinite(e.ymin) ||
        !std::isfinite(e.ymax)) {
      unbounded_.push_back(i);
      continue;
    }
    if (!any) {
      xmin = e.xmin, ymin = e.ymin, xmax = e.xmax, ymax = e.ymax;
      any = true;
    }
    xmin = std::min(xmin, e.xmin), ymin = std::min(ymin, e.ymin);
    xmax = std::max(xmax, e.xmax), ymax = std::max(ymax, e.ymax);
  }
  if (!any) return;
  gx0_ = xmin;
  gy0_ = ymin;
  bucket_ = std::max({(xmax - xmin) / 128.0, (ymax - ymin) / 128.0, 2000.0});
  gnx_ = static_cast<int>(std::floor((xmax - xmin) / bucket_)) + 1;
  gny_ = static_cast<int>(std::floor((ymax - ymin) / bucket_)) + 1;
  buckets_.assign(static_cast<std::size_t>(gnx_) * gny_, {});
  for (int i = 0; i < static_cast<int>(edges_.size()); ++i) {
    const Edge& e = edges_[static_cast<std::size_t>(i)];
    if (!std::isfinite(e.xmin) || !std::isfinite(e.xmax) || !std::isfinite(e.ymin) ||
        !std::isfinite(e.ymax)) {
      continue;
    }
    const int c0 = static_cast<int>((e.xmin - gx0_) / bucket_);
    const int c1 = static_cast<int>((e.xmax - gx0_) / bucket_);
    const int r0 = static_cast<int>((e.ymin - gy0_) / bucket_);
    const int r1 = static_cast<int>((e.ymax - gy0_) / bucket_);
    for (int r = r0; r <= r1; ++r) {
      for (int c = c0; c <= c1; ++c) buckets_[static_cast<std::size_t>(r) * gnx_ + c].push_back(i);
    }
  }
}

void ExactShadowDurations::Candidates(double x, double y, std::vector<int>& out) const {
  out = unbounded_;
  if (buckets_.empty()) return;
  const double c = std::floor((x - gx0_) / bucket_), r = std::floor((y - gy0_) / bucket_);
  if (c < 0 || r < 0 || c >= gnx_ || r >= gny_) return;
  const auto& bucket = buckets_[static_cast<std::size_t>(r) * gnx_ + static_cast<std::size_t>(c)];
  for (int i : bucket) {
    const Edge& e = edges_[static_cast<std::size_t>(i)];
    if (x >= e.xmin && x <= e.xmax && y >= e.ymin && y <= e.ymax) out.push_back(i);
  }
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
  if (path_.TurnsOneWay()) {
    // The plan directions from the point toward the edge: from A turning to B by `wedge`.
    double from = std::atan2(a.y, a.x);
    double wedge = std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
    double sweep = path_.Sweep(), start = path_.FirstAzimuth();
    if (sweep < 0.0) {  // mirrored, so that the sun turns counter-clockwise
      start = -start;
      sweep = -sweep;
      from = -from;
      wedge = -wedge;
    }
    if (wedge < 0.0) {
      from += wedge;
      wedge = -wedge;
    }
    const double offset = std::fmod(std::fmod(from - start, 2 * kPi) + 2 * kPi, 2 * kPi);
    if (offset > sweep && offset + wedge < 2 * kPi) return;
  }
  const auto signed_ = [&](const Vec3& v) { return Vec3{side * v.x, side * v.y, side * v.z}; };
  TimeSpan top[2], atB[2], atA[2], ab[4], all[8], lit[8];
  const int nTop = PositiveSpans(path_, signed_(Cross(a, b)), top);
  if (nTop == 0) return;
  const int nB = PositiveSpans(path_, signed_(Cross(b, {b.x, b.y, 0.0})), atB);
  if (nB == 0) return;
  const int nA = PositiveSpans(path_, signed_(Cross({a.x, a.y, 0.0}, a)), atA);
  if (nA == 0) return;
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
  for (int i : candidates) EdgeSpans(edges_[static_cast<std::size_t>(i)], x, y, raw);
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
