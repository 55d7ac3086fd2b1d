#include "sky/sky_factor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "base/number_format.h"
#include "geometry/outline_kernel.h"
#include "geometry/point_ops.h"

namespace vorn {

namespace {

const TAcadPoint kCentre{};

double Tolerance(double radius) { return radius * 5e-6; }

double FoldedTurn(const TAcadPoint& a, const TAcadPoint& vertex, const TAcadPoint& b) {
  const double t = TurnAngle(a, vertex, b);
  return t > kPi ? 2 * kPi - t : t;
}

bool InsideCircle(const TAcadPoint& p, double radius) {
  return PointDist(kCentre, p) + Tolerance(radius) < radius;
}

struct OutlineCrossing {
  TAcadPoint at;
  const TLineEnt* segment = nullptr;
};

// Where the ray from the centre to `end` first meets the outline: the crossing with the first
// segment in list order that it crosses, or, when it crosses none in between their ends, the
// first outline vertex that lies on it.
std::optional<OutlineCrossing> FirstOutlineCrossing(const LineList& outline,
                                                    const TAcadPoint& end) {
  for (const TLineEnt& s : outline) {
    TAcadPoint x;
    if (CrossPoint(kCentre, end, s.st, s.ed, true, x)) return OutlineCrossing{x, &s};
  }
  // A ray through a vertex meets its two segments only at their ends, which the bounded
  // crossing leaves out on both sides: without this the ray would seem to reach the horizon
  // through the building.
  const double length = PointDist(kCentre, end);
  if (!(length > 0.0)) return std::nullopt;
  const auto onRay = [&](const TAcadPoint& v) {
    const double across = std::fabs(end.x * v.y - end.y * v.x) / length;
    const double along = (end.x * v.x + end.y * v.y) / length;
    return across < kSamePointTol && along > 0.0 && along <= length;
  };
  for (const TLineEnt& s : outline) {
    if (onRay(s.st)) return OutlineCrossing{{s.st.x, s.st.y, kCentre.z}, &s};
    if (onRay(s.ed)) return OutlineCrossing{{s.ed.x, s.ed.y, kCentre.z}, &s};
  }
  return std::nullopt;
}

// The crossing of the ray from the centre with the first outline segment in list order that it
// crosses.
std::optional<TAcadPoint> FirstCrossing(const LineList& outline, double angle, double radius) {
  const std::optional<OutlineCrossing> x =
      FirstOutlineCrossing(outline, PolarPoint(kCentre, angle, radius - Tolerance(radius)));
  if (!x) return std::nullopt;
  return x->at;
}

// Whether x lies on the ray from the centre through c, at least as far out as c.
bool OnRayBeyond(const TAcadPoint& c, const TAcadPoint& x) {
  const double length = PointDist(kCentre, c);
  if (length <= 0.0) return false;
  const double across = std::fabs(c.x * x.y - c.y * x.x) / length;
  const double along = (c.x * x.x + c.y * x.y) / length;
  return across < kCollinearTol && along >= length - kSamePointTol;
}

// Whether the outline runs from the corner at `position` straight out to the horizon along its
// ray, i.e. the corner is the top of a vertical edge standing on the horizon, in one direction
// along the outline or the other.
bool StandsOnHorizon(const LineList& outline, std::size_t position, double radius) {
  const std::size_t n = outline.size();
  if (n == 0) return false;
  const TAcadPoint corner = outline[position % n].ed;
  for (std::size_t step = 1; step <= n; ++step) {  // forwards
    const TLineEnt& s = outline[(position + step) % n];
    if (!OnRayBeyond(corner, s.st) || !OnRayBeyond(corner, s.ed)) break;
    if (!InsideCircle(s.ed, radius)) return true;
  }
  for (std::size_t step = 0; step < n; ++step) {  // backwards
    const TLineEnt& s = outline[(position + n - step) % n];
    if (!OnRayBeyond(corner, s.st) || !OnRayBeyond(corner, s.ed)) break;
    if (!InsideCircle(s.st, radius)) return true;
  }
  return false;
}

TAcadPoint Foot(const TAcadPoint& corner, double radius) {
  return PolarPoint(kCentre, PointAngle(kCentre, corner), radius);
}

struct Measured {
  bool recorded = false;
  FanTriangle triangle;
};

Measured MeasureTriangle(TAcadPoint p, TAcadPoint q) {
  if (PointDist(kCentre, q) > PointDist(kCentre, p)) std::swap(p, q);
  Measured m;
  m.triangle.P = p;
  m.triangle.Q = q;
  m.triangle.record.teihen = PointDist(kCentre, p);
  TAcadPoint foot;
  if (!CrossPoint(p, kCentre, q, PolarPoint(q, PointAngle(kCentre, p) + kPi / 2, 100.0), false,
                  foot)) {
    return m;
  }
  m.triangle.F = foot;
  m.triangle.record.takasa = PointDist(q, foot);
  m.recorded = m.triangle.record.takasa > 0.1;
  return m;
}

// Whether the moved chord's end x may replace p: on p's side of the centre and not beyond where
// a line touching the circle within 10° of the ray crosses it. A moved chord that touches the
// outline close to the horizon crosses the ray just outside the circle; keeping p there would
// leave part of the sky outside the triangle, and the conforming building's sky factor would
// come out too low.
bool Reaches(const TAcadPoint& x, const TAcadPoint& p, double radius) {
  return x.x * p.x + x.y * p.y > 0 && PointDist(kCentre, x) < radius / std::cos(kPi / 18);
}

// Moves the chord PQ (P the farther) out to the outline, or to the horizon where the sky reaches
// it, keeping its direction.
void MoveChordOut(const LineList& outline, double radius, TAcadPoint& p, TAcadPoint& q) {
  const TAcadPoint mc{(p.x + q.x) * 0.5, (p.y + q.y) * 0.5, (p.z + q.z) * 0.5};
  const double j = PointAngle(p, q);
  const double tau = Tolerance(radius);
  const std::optional<OutlineCrossing> hit =
      FirstOutlineCrossing(outline, PolarPoint(kCentre, PointAngle(kCentre, mc), radius - tau));
  const TLineEnt* crossed = hit ? hit->segment : nullptr;
  TAcadPoint t;
  if (crossed != nullptr) {
    if (!CrossPoint(crossed->st, crossed->ed, mc, PolarPoint(mc, j + kPi / 2, 100.0), false, t)) {
      return;
    }
    const double shift = PointDist(t, mc);
    if (!(shift > 1e-5 && shift < radius - tau)) return;
    const TAcadPoint t2 = PolarPoint(t, j, 100.0);
    TAcadPoint x;
    if (CrossPoint(t, t2, kCentre, p, false, x) && Reaches(x, p, radius)) p = x;
    if (CrossPoint(t, t2, kCentre, q, false, x) && Reaches(x, q, radius)) q = x;
    return;
  }
  // Open sky down to the horizon: the chord moves out until it touches the circle, so that the
  // triangle holds the whole sector between its sides.
  double normal = j + kPi / 2;
  if (std::cos(normal) * mc.x + std::sin(normal) * mc.y < 0) normal = j - kPi / 2;
  t = PolarPoint(kCentre, normal, radius);
  if (!(PointDist(t, mc) > 1e-5)) return;
  const TAcadPoint t2 = PolarPoint(t, j, 100.0);
  TAcadPoint x;
  if (CrossPoint(t, t2, kCentre, p, false, x) && Reaches(x, p, radius)) p = x;
  if (CrossPoint(t, t2, kCentre, q, false, x) && Reaches(x, q, radius)) q = x;
}

// The conforming sky factor must not come out below the true one. The outline joins samples of
// the projected building edges by chords, and the true curves lie beyond them (farther from the
// centre), so a triangle that reaches only to the outline can leave a sliver of true sky out.
// What follows bounds those curves.
//
// A diagram point p inside the circle is the direction u(p) = (p.x/R, p.y/R, √(1 − |p|²/R²))
// seen from the point. A straight edge runs along a great circle of the unit sphere, and the
// diagram is the sphere projected straight down, a linear map. On the great circle the arc
// between two sample directions u1, u2 (γ apart) lies inside the tangents at u1, at u2 and at
// the arc's middle m = (u1 + u2) / (2 cos(γ/2)); the tangents at u and m meet at
// (u + m) / (1 + cos(γ/2)). The projection keeps this: the curve between two samples X1, X2 lies
// in the quadrilateral X1, X2, (X2 + M) / (1 + cos(γ/2)), (X1 + M) / (1 + cos(γ/2)) with
// M = (X1 + X2) / (2 cos(γ/2)), which reaches the sagitta beyond the chord and no further.
//
// A great circle seen straight down is an ellipse centred on the centre, so each arc bulges away
// from the centre: along every ray a chord lies nearer than its curve. So along a ray
// the true edge of the sky lies between the outline and the curve of the chord that the
// outline runs on there: inside that chord's quadrilateral, cut to the directions of the
// outline's piece of the chord.
using Region = std::vector<TAcadPoint>;  // convex, in order

struct SkyEdgeRegion {
  TLineEnt piece;  // of the outline
  Region region;   // holds the true edge of the sky in the piece's directions
};

double Cross(const TAcadPoint& a, const TAcadPoint& b) { return a.x * b.y - a.y * b.x; }

// The part of a convex region on the left of the line from the centre along `direction`.
Region LeftOf(const Region& region, const TAcadPoint& direction) {
  Region out;
  const std::size_t n = region.size();
  for (std::size_t i = 0; i < n; ++i) {
    const TAcadPoint& a = region[i];
    const TAcadPoint& b = region[(i + 1) % n];
    const double sa = Cross(direction, a);
    const double sb = Cross(direction, b);
    if (sa >= 0) out.push_back(a);
    if ((sa < 0) != (sb < 0) && n > 1) {
      const double t = sa / (sa - sb);
      out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, 0.0});
    }
  }
  return out;
}

// The part of a convex region between the directions of a and b (the angle under π).
Region InSector(const Region& region, TAcadPoint a, TAcadPoint b) {
  if (Cross(a, b) < 0) std::swap(a, b);
  return LeftOf(LeftOf(region, a), {-b.x, -b.y, 0.0});
}

bool Radial(const TLineEnt& s) {
  return std::fabs(Cross(s.st, s.ed)) <= 1e-9 * PointDist(kCentre, s.st) * PointDist(kCentre, s.ed);
}

// A chord of a projected building edge: neither along a ray from the centre (a vertical edge,
// whose projection is straight) nor on the horizon.
bool CurvedChord(const TLineEnt& s, double radius) {
  return !Radial(s) && (InsideCircle(s.st, radius) || InsideCircle(s.ed, radius));
}

TAcadPoint Direction(const TAcadPoint& p, double radius) {
  const double x = p.x / radius;
  const double y = p.y / radius;
  return {x, y, std::sqrt(std::max(0.0, 1.0 - x * x - y * y))};
}

// The region that holds the projected curve between the ends of the chord c: bounded by the
// tangents at both ends and at the middle of the arc.
Region CurveBound(const TLineEnt& c, double radius) {
  const TAcadPoint u1 = Direction(c.st, radius);
  const TAcadPoint u2 = Direction(c.ed, radius);
  const double half = std::hypot(u1.x + u2.x, u1.y + u2.y, u1.z + u2.z) / 2;  // cos(γ/2)
  if (!(half > 0.0)) return {c.st, c.ed};
  const TAcadPoint middle{(c.st.x + c.ed.x) / (2 * half), (c.st.y + c.ed.y) / (2 * half), 0.0};
  const auto meet = [&](const TAcadPoint& end) {
    return TAcadPoint{(end.x + middle.x) / (1 + half), (end.y + middle.y) / (1 + half), 0.0};
  };
  return {c.st, c.ed, meet(c.ed), meet(c.st)};
}

// How far off the chord c the point p lies, or a negative value when p is not on it.
double OffChord(const TLineEnt& c, const TAcadPoint& p, double tolerance) {
  const TAcadPoint d{c.ed.x - c.st.x, c.ed.y - c.st.y, 0.0};
  const TAcadPoint v{p.x - c.st.x, p.y - c.st.y, 0.0};
  const double length = std::hypot(d.x, d.y);
  if (!(length > 0.0)) return -1.0;
  const double along = (d.x * v.x + d.y * v.y) / length;
  const double across = std::fabs(Cross(d, v)) / length;
  if (across > tolerance || along < -tolerance || along > length + tolerance) return -1.0;
  return across;
}

// The curved chords of the projected segments, sorted by their least x, for finding the chords
// under an outline piece without trying every chord.
class ChordIndex {
 public:
  ChordIndex(const LineList& chords, double radius) : tolerance_(Tolerance(radius)) {
    for (const TLineEnt& c : chords) {
      if (!CurvedChord(c, radius)) continue;
      chords_.push_back(&c);
      widest_ = std::max(widest_, std::fabs(c.ed.x - c.st.x));
    }
    std::sort(chords_.begin(), chords_.end(),
              [](const TLineEnt* a, const TLineEnt* b) { return LeastX(*a) < LeastX(*b); });
  }

  // The chord that the outline piece s runs on, the closest fit, or none.
  const TLineEnt* Under(const TLineEnt& s) const {
    const TLineEnt* best = nullptr;
    double bestOff = 0.0;
    Visit(s.st.x, s.st.x, tolerance_, [&](const TLineEnt& c) {
      const double a = OffChord(c, s.st, tolerance_);
      const double b = a < 0 ? -1.0 : OffChord(c, s.ed, tolerance_);
      if (b >= 0 && (best == nullptr || std::max(a, b) < bestOff))
        best = &c, bestOff = std::max(a, b);
    });
    return best;
  }

  // The chords with both ends within `reach` of the outline piece s: those that the outline
  // trace merged into it when they ran on nearly in line.
  std::vector<const TLineEnt*> Along(const TLineEnt& s, double reach) const {
    std::vector<const TLineEnt*> along;
    Visit(std::min(s.st.x, s.ed.x), std::max(s.st.x, s.ed.x), reach, [&](const TLineEnt& c) {
      if (OffChord(s, c.st, reach) >= 0 && OffChord(s, c.ed, reach) >= 0) along.push_back(&c);
    });
    return along;
  }

 private:
  // Calls f for each chord whose x range meets [x0 − margin, x1 + margin].
  template <typename F>
  void Visit(double x0, double x1, double margin, F&& f) const {
    auto it = std::lower_bound(chords_.begin(), chords_.end(), x0 - widest_ - margin,
                               [](const TLineEnt* c, double v) { return LeastX(*c) < v; });
    for (; it != chords_.end() && LeastX(**it) <= x1 + margin; ++it) f(**it);
  }

  static double LeastX(const TLineEnt& c) { return std::min(c.st.x, c.ed.x); }

  double tolerance_;
  double widest_ = 0.0;
  std::vector<const TLineEnt*> chords_;
};

// For each piece of the outline facing the sky, the regions that hold the true edge of the sky
// in the piece's directions: the curve region of the chord under it, or of each chord the
// trace merged into it (nearly in line, within the trace's collinearity tolerance), or the piece
// itself when no chord carries it (an outline not made of sampled edges).
std::vector<SkyEdgeRegion> SkyEdgeRegions(const LineList& outline, const LineList& chords,
                                          double radius) {
  const ChordIndex index(chords, radius);
  // Merges chain, each within the collinearity tolerance of the line so far: allow ten.
  const double mergeReach = 10 * kCollinearTol + Tolerance(radius);
  std::vector<SkyEdgeRegion> regions;
  for (const TLineEnt& s : outline) {
    if (!CurvedChord(s, radius)) continue;
    std::vector<const TLineEnt*> under;
    if (const TLineEnt* c = index.Under(s)) {
      under.push_back(c);
    } else {
      under = index.Along(s, mergeReach);
      regions.push_back({s, {s.st, s.ed}});
    }
    for (const TLineEnt* c : under) {
      regions.push_back({s, InSector(CurveBound(*c, radius), s.st, s.ed)});
    }
  }
  return regions;
}

// The greatest distance between two points of a region.
double Span(const Region& region) {
  double span = 0.0;
  for (const TAcadPoint& a : region) {
    for (const TAcadPoint& b : region) span = std::max(span, PointDist(a, b));
  }
  return span;
}

// Moves the circumscribed chord PQ further out, keeping its direction, until the true edge of
// the sky between the fan points `from` and `to` lies on the centre's side of it. The regions
// hold the outline's pieces too, so a chord moved to a crossing that cuts the outline is moved
// past the outline as well.
void WidenOverCurves(const std::vector<SkyEdgeRegion>& regions, const TAcadPoint& from,
                     const TAcadPoint& to, TAcadPoint& p, TAcadPoint& q) {
  const double length = PointDist(p, q);
  if (!(length > kSamePointTol)) return;
  TAcadPoint n{(p.y - q.y) / length, (q.x - p.x) / length, 0.0};
  if (n.x * p.x + n.y * p.y < 0) n = {-n.x, -n.y, 0.0};
  const double reach = n.x * p.x + n.y * p.y;
  double needed = reach;
  const bool ccw = Cross(from, to) >= 0;
  const TAcadPoint& first = ccw ? from : to;
  const TAcadPoint& last = ccw ? to : from;
  for (const SkyEdgeRegion& r : regions) {
    if ((Cross(first, r.piece.st) < 0 && Cross(first, r.piece.ed) < 0) ||
        (Cross(r.piece.st, last) < 0 && Cross(r.piece.ed, last) < 0)) {
      continue;  // wholly on one side of the wedge
    }
    // A piece that only touches a side of the wedge lies beyond a corner on that side (where
    // the outline steps out along a ray): the sky's edge in the wedge is not there.
    if (!(Span(InSector({r.piece.st, r.piece.ed}, from, to)) > kSamePointTol)) continue;
    for (const TAcadPoint& v : InSector(r.region, from, to)) {
      needed = std::max(needed, n.x * v.x + n.y * v.y);
    }
  }
  if (!(needed > reach + kSamePointTol)) return;
  const auto onRay = [&](const TAcadPoint& toward, TAcadPoint& end) {
    const double d = PointDist(kCentre, toward);
    const TAcadPoint unit{toward.x / d, toward.y / d, 0.0};
    const double k = n.x * unit.x + n.y * unit.y;
    if (k > 0) end = {unit.x * needed / k, unit.y * needed / k, end.z};
  };
  onRay(from, p);
  onRay(to, q);
}

}  // namespace

double RoundPrinted(double value, int decimals) {
  const std::string text = FormatFixed(value, decimals);
  double out = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), out);
  return out;
}

std::vector<TAcadPoint> FindSkyCorners(const LineList& outline, double radius,
                                       std::vector<std::size_t>* positions) {
  std::vector<TAcadPoint> corners;
  const std::size_t n = outline.size();
  if (positions != nullptr) positions->clear();
  if (n == 0) return corners;
  const auto test = [&](std::size_t k, const TAcadPoint& next) {
    const TAcadPoint& v = outline[k].ed;
    const double turn = FoldedTurn(outline[k].st, v, next);
    const bool bent = turn < kCornerBend && turn > 0.0;
    if (bent && InsideCircle(v, radius)) {
      corners.push_back(v);
      if (positions != nullptr) positions->push_back(k);
    }
  };
  for (std::size_t k = 0; k + 1 < n; ++k) test(k, outline[k + 1].ed);
  test(n - 1, outline[0].ed);
  return corners;
}

OrderedCorners OrderSkyCorners(const std::vector<TAcadPoint>& corners,
                               const std::vector<std::size_t>& positions) {
  OrderedCorners o;
  const std::size_t n = corners.size();
  if (n < 2) return o;
  std::size_t bi = 0, bj = 0;
  double best = -1.0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      if (i == j) continue;
      const double t = FoldedTurn(corners[i], kCentre, corners[j]);
      if (t > best) best = t, bi = i, bj = j;
    }
  }
  o.A = corners[bi];
  o.B = corners[bj];
  if (TurnAngle(o.A, kCentre, o.B) > TurnAngle(o.B, kCentre, o.A)) std::swap(o.A, o.B);
  std::size_t atB = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (SamePoint2D(corners[i], o.B, kSamePointTol)) {
      atB = i;
      break;
    }
  }
  // Numbered from B onwards and sorted by descending number: backwards along the outline from
  // the corner before B, with B last.
  for (std::size_t k = 1; k <= n; ++k) {
    const std::size_t i = (atB + n - k) % n;
    o.corners.push_back(corners[i]);
    o.positions.push_back(i < positions.size() ? positions[i] : 0);
  }
  return o;
}

std::vector<TAcadPoint> SkyFanPoints(const LineList& outline, const OrderedCorners& oc,
                                     double radius) {
  std::vector<TAcadPoint> fan;
  const std::vector<TAcadPoint>& c = oc.corners;
  if (c.empty()) return fan;
  const auto standsOnHorizon = [&](std::size_t i) {
    return i < oc.positions.size() && StandsOnHorizon(outline, oc.positions[i], radius);
  };
  for (std::size_t i = 0; i + 1 < c.size(); ++i) {
    const double alpha = FoldedTurn(c[i], kCentre, c[i + 1]);
    const auto m = static_cast<int>(std::trunc(alpha / (kPi / 18) + 1));
    const double start = PointAngle(kCentre, c[i]);
    fan.push_back(c[i]);
    std::vector<TAcadPoint> rays;
    bool open = !FirstCrossing(outline, start + alpha / 2, radius).has_value();
    for (int j = 1; j < m; ++j) {
      const double angle = start + j * alpha / m;
      const std::optional<TAcadPoint> x = FirstCrossing(outline, angle, radius);
      if (x) {
        rays.push_back({x->x, x->y, 0.0});
      } else {
        // The sky reaches the horizon here: a triangle spanning this ray up to the chord
        // between its neighbours would count open sky as covered.
        rays.push_back(PolarPoint(kCentre, angle, radius));
        open = true;
      }
    }
    if (open && standsOnHorizon(i)) fan.push_back(Foot(c[i], radius));
    fan.insert(fan.end(), rays.begin(), rays.end());
    if (open && standsOnHorizon(i + 1)) fan.push_back(Foot(c[i + 1], radius));
  }
  fan.push_back(c.back());
  return fan;
}

std::vector<FanTriangle> SkyTriangles(const LineList& outline, const LineList& chords,
                                      const std::vector<TAcadPoint>& fan, double radius,
                                      SkyVariant variant) {
  std::vector<FanTriangle> triangles;
  const bool circumscribed = variant == SkyVariant::kCircumscribed;
  const std::vector<SkyEdgeRegion> skyEdge =
      circumscribed ? SkyEdgeRegions(outline, chords, radius) : std::vector<SkyEdgeRegion>{};
  for (std::size_t i = 0; i + 1 < fan.size(); ++i) {
    TAcadPoint p = fan[i];
    TAcadPoint q = fan[i + 1];
    if (circumscribed) {
      if (PointDist(kCentre, q) > PointDist(kCentre, p)) std::swap(p, q);
      const TAcadPoint from = p;
      const TAcadPoint to = q;
      MoveChordOut(outline, radius, p, q);
      WidenOverCurves(skyEdge, from, to, p, q);
    }
    Measured m = MeasureTriangle(p, q);
    if (!m.recorded) continue;
    m.triangle.record.no = static_cast<int32_t>(triangles.size() + 1);
    triangles.push_back(m.triangle);
  }
  return triangles;
}

namespace {

// What both variants share: the corners, the sector and the fan.
SkyFactorResult LayOutFan(const LineList& outline, const std::vector<TAcadPoint>& corners,
                          const std::vector<std::size_t>& positions, const SkyFactorParameters& p) {
  const OrderedCorners ordered = OrderSkyCorners(corners, positions);
  SkyFactorResult r;
  r.corners = ordered.corners;
  r.A = ordered.A;
  r.B = ordered.B;
  r.theta = RoundPrinted(FoldedTurn(r.A, kCentre, r.B) * 180.0 / kPi, 3);
  const double onPaper = p.radius / p.scale;
  const double circle = onPaper * onPaper * kPi;
  r.S = RoundPrinted(circle, 3);
  r.Z = circle * r.theta / 360.0;
  r.fan = SkyFanPoints(outline, ordered, p.radius);
  return r;
}

// The triangles of one variant over the laid-out fan and the rounding chain of their areas.
void MeasureVariant(const LineList& outline, const LineList& chords, const SkyFactorParameters& p,
                    SkyVariant variant, SkyFactorResult& r) {
  r.triangles = SkyTriangles(outline, chords, r.fan, p.radius, variant);
  r.sigma = 0.0;
  for (FanTriangle& t : r.triangles) {
    const double base = RoundPrinted(t.record.teihen / p.scale, 5);
    const double half = RoundPrinted(t.record.takasa / p.scale * 0.5, 5);
    t.record.menseki = RoundPrinted(base * half, 3);
    r.sigma += t.record.menseki;
  }
  r.Ap = RoundPrinted(r.Z - r.sigma, 3);
  r.factor = (r.S - r.Ap) / r.S * 100.0;
}

}  // namespace

std::optional<SkyFactorResult> ComputeSkyFactor(const LineList& outline, const LineList& chords,
                                                const SkyFactorParameters& p, SkyVariant variant) {
  std::vector<std::size_t> positions;
  const std::vector<TAcadPoint> corners = FindSkyCorners(outline, p.radius, &positions);
  if (corners.size() < 2) return std::nullopt;
  SkyFactorResult r = LayOutFan(outline, corners, positions, p);
  MeasureVariant(outline, chords, p, variant, r);
  return r;
}

bool GetTenkuRitu(Workspace& ws, const SkyFactorParameters& p, double& naisetu, double& gaisetu) {
  std::vector<std::size_t> positions;
  const std::vector<TAcadPoint> corners = FindSkyCorners(ws.AryLine, p.radius, &positions);
  ws.AryPoint.clear();
  for (std::size_t i = 0; i < corners.size(); ++i) {
    ws.AryPoint.push_back(TTempPoint{static_cast<int32_t>(i), corners[i], {}});
  }
  bool both = false;
  if (corners.size() >= 2) {
    // The fan does not depend on the variant: laid out once, measured twice.
    SkyFactorResult inscribed = LayOutFan(ws.AryLine, corners, positions, p);
    SkyFactorResult circumscribed = inscribed;
    MeasureVariant(ws.AryLine, ws.SkyChords, p, SkyVariant::kInscribed, inscribed);
    MeasureVariant(ws.AryLine, ws.SkyChords, p, SkyVariant::kCircumscribed, circumscribed);
    const bool in = !inscribed.triangles.empty();
    const bool out = !circumscribed.triangles.empty();
    if (in) naisetu = inscribed.factor;
    if (out) gaisetu = circumscribed.factor;
    both = in && out;
  }
  ws.AryLine.clear();
  return both;
}

}  // namespace vorn
