#include "geometry/outward_offset.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "geometry/point_ops.h"

namespace vorn {

namespace {

// How far beside a piece the test for "outside the distance" looks: far above the round-off of
// drawing coordinates, far below anything a drawing shows.
constexpr double kProbe = 1e-4;  // mm
// Pieces of the line that end and start closer than this are joined.
constexpr double kJoin = 1e-3;  // mm
// Crossings this close beyond a piece's end still cut it; pieces shorter than this are dropped.
constexpr double kReach = 1e-7;  // mm

struct Cut {
  double at = 0.0;  // segment: 0 … 1 along it; arc: radians turned from its start
  TAcadPoint pt;
};

// A candidate piece of the line: a side moved outward, or the arc about an outward corner.
struct Piece {
  TAcadPoint st, ed;
  bool arc = false;
  TAcadPoint normal;  // segment: the outward unit normal
  TAcadPoint centre;  // arc
  double radius = 0.0;
  double start = 0.0;  // arc: angle of st about the centre
  double sweep = 0.0;  // arc: counter-clockwise turn from st to ed, (0, pi]
  std::vector<Cut> cuts;

  double End() const { return arc ? sweep : 1.0; }
  double Scale() const { return arc ? radius : PointDist(st, ed); }
  TAcadPoint At(double at) const {
    if (!arc) return {st.x + at * (ed.x - st.x), st.y + at * (ed.y - st.y), 0.0};
    return {centre.x + radius * std::cos(start + at), centre.y + radius * std::sin(start + at),
            0.0};
  }
  TAcadPoint NormalAt(double at) const {
    if (!arc) return normal;
    return {std::cos(start + at), std::sin(start + at), 0.0};
  }
  // The cut for a point on the piece's course given by its parameter; none beyond the ends.
  void CutAt(double at, const TAcadPoint& pt) {
    const double reach = kReach / Scale();
    if (at < -reach || at > End() + reach) return;
    cuts.push_back({std::clamp(at, 0.0, End()), pt});
  }
  // The cut for a point on the piece's circle.
  void CutAtAngle(const TAcadPoint& pt) {
    double at = std::atan2(pt.y - centre.y, pt.x - centre.x) - start;
    // Sweeps reach pi at most, so [-pi/2, 3pi/2) holds every angle on the arc and its ends.
    while (at < -kPi / 2) at += 2 * kPi;
    while (at >= 3 * kPi / 2) at -= 2 * kPi;
    CutAt(at, pt);
  }
};

// A part of a piece between two consecutive cuts.
struct Fragment {
  const Piece* piece = nullptr;
  std::size_t order = 0;  // the piece's place along the polygon
  Cut from, to;
};

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// The turn from one side's course to the next, in (-pi, pi].
double CourseTurn(const TAcadPoint& a, const TAcadPoint& v, const TAcadPoint& b) {
  double turn = PointAngle(v, b) - PointAngle(a, v);
  while (turn > kPi) turn -= 2 * kPi;
  while (turn <= -kPi) turn += 2 * kPi;
  return turn;
}

double TwiceArea(const std::vector<TAcadPoint>& ring) {
  double twice = 0.0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const TAcadPoint& p = ring[i];
    const TAcadPoint& q = ring[(i + 1) % ring.size()];
    twice += p.x * q.y - q.x * p.y;
  }
  return twice;
}

// The polygon counter-clockwise without repeated vertices.
std::vector<TAcadPoint> CounterClockwiseRing(const std::vector<TAcadPoint>& polygon) {
  std::vector<TAcadPoint> ring;
  for (const TAcadPoint& p : polygon) {
    if (ring.empty() || !SamePoint2D(ring.back(), p, kSamePointTol)) ring.push_back({p.x, p.y, 0});
  }
  while (ring.size() > 1 && SamePoint2D(ring.back(), ring.front(), kSamePointTol)) ring.pop_back();
  if (TwiceArea(ring) < 0) std::reverse(ring.begin(), ring.end());
  return ring;
}

// Whether p lies farther than d from the polygon and outside it.
bool BeyondDistance(const TAcadPoint& p, const std::vector<TAcadPoint>& ring, double d) {
  bool inside = false;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const TAcadPoint& a = ring[i];
    const TAcadPoint& b = ring[(i + 1) % ring.size()];
    if (DistanceToSegment(p, a, b) <= d) return false;
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x)) {
      inside = !inside;
    }
  }
  return !inside;
}

// Every side moved outward by d and, at every corner that turns outward, the arc of radius d
// about it from the end of one moved side to the start of the next. Near-straight corners join
// the moved sides end to start.
std::vector<Piece> RawOffset(const std::vector<TAcadPoint>& ring, double d) {
  const std::size_t n = ring.size();
  std::vector<Piece> sides(n);
  for (std::size_t k = 0; k < n; ++k) {
    const TAcadPoint& st = ring[k];
    const TAcadPoint& ed = ring[(k + 1) % n];
    const double a = PointAngle(ed, st) + kPi / 2;  // to the right of the course: outward
    sides[k].st = PolarPoint(st, a, d);
    sides[k].ed = PolarPoint(ed, a, d);
    sides[k].normal = {std::cos(a), std::sin(a), 0.0};
  }
  std::vector<double> turns(n);
  for (std::size_t k = 0; k < n; ++k) {
    turns[k] = CourseTurn(ring[k], ring[(k + 1) % n], ring[(k + 2) % n]);
    // A straight corner would otherwise give an arc whose sweep, a rounding error from zero,
    // may come out as almost a full circle.
    if (std::fabs(turns[k]) < kSamePointTol) sides[(k + 1) % n].st = sides[k].ed;
  }
  std::vector<Piece> pieces;
  for (std::size_t k = 0; k < n; ++k) {
    pieces.push_back(sides[k]);
    if (turns[k] < kSamePointTol) continue;
    Piece arc;
    arc.arc = true;
    arc.st = sides[k].ed;
    arc.ed = sides[(k + 1) % n].st;
    arc.centre = ring[(k + 1) % n];
    arc.radius = d;
    arc.start = std::atan2(arc.st.y - arc.centre.y, arc.st.x - arc.centre.x);
    arc.sweep = turns[k];
    pieces.push_back(arc);
  }
  return pieces;
}

void CutSegments(Piece& p, Piece& q) {
  const double rx = p.ed.x - p.st.x, ry = p.ed.y - p.st.y;
  const double sx = q.ed.x - q.st.x, sy = q.ed.y - q.st.y;
  const double wx = q.st.x - p.st.x, wy = q.st.y - p.st.y;
  const double rr = rx * rx + ry * ry, ss = sx * sx + sy * sy;
  const double denom = Cross(rx, ry, sx, sy);
  if (std::fabs(denom) <= 1e-12 * std::sqrt(rr * ss)) {
    // Parallel: only overlapping collinear pieces cut each other, at each other's ends.
    if (std::fabs(Cross(rx, ry, wx, wy)) > kReach * std::sqrt(rr)) return;
    for (const TAcadPoint& e : {q.st, q.ed}) {
      p.CutAt(((e.x - p.st.x) * rx + (e.y - p.st.y) * ry) / rr, e);
    }
    for (const TAcadPoint& e : {p.st, p.ed}) {
      q.CutAt(((e.x - q.st.x) * sx + (e.y - q.st.y) * sy) / ss, e);
    }
    return;
  }
  const double t = Cross(wx, wy, sx, sy) / denom;
  const double u = Cross(wx, wy, rx, ry) / denom;
  const double reachP = kReach / std::sqrt(rr), reachQ = kReach / std::sqrt(ss);
  if (t < -reachP || t > 1 + reachP || u < -reachQ || u > 1 + reachQ) return;
  const TAcadPoint x = p.At(t);
  p.CutAt(t, x);
  q.CutAt(u, x);
}

void CutSegmentAndArc(Piece& s, Piece& a) {
  const double rx = s.ed.x - s.st.x, ry = s.ed.y - s.st.y;
  const double fx = s.st.x - a.centre.x, fy = s.st.y - a.centre.y;
  const double rr = rx * rx + ry * ry;
  // The foot of the centre on the line, and half the chord the circle cuts from it.
  const double foot = -(fx * rx + fy * ry) / rr;
  const double gap = std::fabs(Cross(rx, ry, fx, fy)) / std::sqrt(rr);
  if (gap > a.radius + kReach) return;
  const double half = std::sqrt(std::max(0.0, a.radius * a.radius - gap * gap)) / std::sqrt(rr);
  for (const double t : {foot - half, foot + half}) {
    const TAcadPoint x = s.At(t);
    const std::size_t before = s.cuts.size();
    s.CutAt(t, x);
    if (s.cuts.size() == before) continue;
    const std::size_t onArc = a.cuts.size();
    a.CutAtAngle(x);
    if (a.cuts.size() == onArc) s.cuts.pop_back();
    if (half == 0.0) break;
  }
}

void CutArcs(Piece& a, Piece& b) {
  const double dx = b.centre.x - a.centre.x, dy = b.centre.y - a.centre.y;
  const double apart = std::hypot(dx, dy);
  if (apart < kReach || apart > a.radius + b.radius + kReach) return;
  // The chord through both crossings, at `along` from a's centre, `half` to either side.
  const double along = (apart * apart + a.radius * a.radius - b.radius * b.radius) / (2 * apart);
  const double half = std::sqrt(std::max(0.0, a.radius * a.radius - along * along));
  const TAcadPoint mid{a.centre.x + along * dx / apart, a.centre.y + along * dy / apart, 0.0};
  for (const double side : {-half, half}) {
    const TAcadPoint x{mid.x - side * dy / apart, mid.y + side * dx / apart, 0.0};
    const std::size_t beforeA = a.cuts.size(), beforeB = b.cuts.size();
    a.CutAtAngle(x);
    b.CutAtAngle(x);
    if (a.cuts.size() == beforeA || b.cuts.size() == beforeB) {
      a.cuts.resize(beforeA);
      b.cuts.resize(beforeB);
    }
    if (half == 0.0) break;
  }
}

bool BoxesApart(const Piece& p, const Piece& q) {
  const auto box = [](const Piece& s) {
    if (!s.arc) {
      return std::array<double, 4>{std::min(s.st.x, s.ed.x), std::min(s.st.y, s.ed.y),
                                   std::max(s.st.x, s.ed.x), std::max(s.st.y, s.ed.y)};
    }
    return std::array<double, 4>{s.centre.x - s.radius, s.centre.y - s.radius,
                                 s.centre.x + s.radius, s.centre.y + s.radius};
  };
  const auto a = box(p), b = box(q);
  return a[0] > b[2] + kJoin || b[0] > a[2] + kJoin || a[1] > b[3] + kJoin || b[1] > a[3] + kJoin;
}

// Cuts every piece wherever another crosses it. A moved side touches the arcs beside it only at
// their shared end, where it is tangent to them, so that pair is left alone.
void CutAtCrossings(std::vector<Piece>& pieces) {
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    for (std::size_t j = i + 1; j < pieces.size(); ++j) {
      Piece& p = pieces[i];
      Piece& q = pieces[j];
      if (BoxesApart(p, q)) continue;
      const bool neighbours = j == i + 1 || (i == 0 && j + 1 == pieces.size());
      if (!p.arc && !q.arc) {
        CutSegments(p, q);
      } else if (p.arc && q.arc) {
        CutArcs(p, q);
      } else if (!neighbours) {
        CutSegmentAndArc(p.arc ? q : p, p.arc ? p : q);
      }
    }
  }
}

// The parts of the pieces between their cuts that have no point of the polygon within d just
// outside them: the pieces of the boundary of everything within d.
std::vector<Fragment> BoundaryFragments(std::vector<Piece>& pieces,
                                        const std::vector<TAcadPoint>& ring, double d) {
  std::vector<Fragment> kept;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    Piece& p = pieces[k];
    p.cuts.push_back({0.0, p.st});
    p.cuts.push_back({p.End(), p.ed});
    std::stable_sort(p.cuts.begin(), p.cuts.end(),
                     [](const Cut& a, const Cut& b) { return a.at < b.at; });
    for (std::size_t c = 0; c + 1 < p.cuts.size(); ++c) {
      const Cut& from = p.cuts[c];
      const Cut& to = p.cuts[c + 1];
      if ((to.at - from.at) * p.Scale() < kReach) continue;
      const double mid = (from.at + to.at) / 2;
      const TAcadPoint m = p.At(mid);
      const TAcadPoint n = p.NormalAt(mid);
      if (BeyondDistance({m.x + kProbe * n.x, m.y + kProbe * n.y, 0.0}, ring, d + kProbe / 2)) {
        kept.push_back({&p, k, from, to});
      }
    }
  }
  return kept;
}

// The closed loops that the fragments make, each following on from the fragment that starts
// nearest where the last one ended.
std::vector<std::vector<Fragment>> Loops(const std::vector<Fragment>& fragments) {
  std::vector<std::vector<Fragment>> loops;
  std::vector<bool> used(fragments.size(), false);
  for (std::size_t first = 0; first < fragments.size(); ++first) {
    if (used[first]) continue;
    used[first] = true;
    std::vector<Fragment> loop{fragments[first]};
    for (;;) {
      const TAcadPoint& end = loop.back().to.pt;
      double nearest = std::numeric_limits<double>::infinity();
      std::size_t next = fragments.size();
      for (std::size_t k = 0; k < fragments.size(); ++k) {
        const double gap = PointDist(end, fragments[k].from.pt);
        if (!used[k] && gap < nearest) {
          nearest = gap;
          next = k;
        }
      }
      if (PointDist(end, loop.front().from.pt) <= std::min(nearest, kJoin)) {
        loops.push_back(std::move(loop));
        break;
      }
      if (nearest > kJoin) break;  // an open chain: no boundary of a region
      used[next] = true;
      loop.push_back(fragments[next]);
    }
  }
  return loops;
}

double SweepOf(const Fragment& f) { return f.piece->arc ? f.to.at - f.from.at : 0.0; }

// Twice the area a loop encloses: its chords and the circle segments its arcs add.
double TwiceLoopArea(const std::vector<Fragment>& loop) {
  double twice = 0.0;
  for (const Fragment& f : loop) {
    twice += f.from.pt.x * f.to.pt.y - f.to.pt.x * f.from.pt.y;
    const double sweep = SweepOf(f);
    twice += f.piece->radius * f.piece->radius * (sweep - std::sin(sweep));
  }
  return twice;
}

}  // namespace

std::vector<BulgeVertex> OutwardOffset(const std::vector<TAcadPoint>& polygon, double d) {
  const std::vector<TAcadPoint> ring = CounterClockwiseRing(polygon);
  if (ring.size() < 3 || TwiceArea(ring) <= 0 || !(d > 0)) return {};
  std::vector<Piece> pieces = RawOffset(ring, d);
  CutAtCrossings(pieces);
  const std::vector<std::vector<Fragment>> loops = Loops(BoundaryFragments(pieces, ring, d));
  if (loops.empty()) return {};
  // The outer boundary encloses the most; any other loop is the rim of a hole.
  const auto outer = std::max_element(loops.begin(), loops.end(), [](const auto& a, const auto& b) {
    return TwiceLoopArea(a) < TwiceLoopArea(b);
  });
  // Start after the first surviving piece of the polygon's first side, as a line whose corners
  // are all kept whole starts at the end of the first moved side.
  const auto first =
      std::min_element(outer->begin(), outer->end(), [](const auto& a, const auto& b) {
        return a.order != b.order ? a.order < b.order : a.from.at < b.from.at;
      });
  std::vector<BulgeVertex> line;
  const std::size_t n = outer->size();
  const std::size_t begin = static_cast<std::size_t>(first - outer->begin()) + 1;
  for (std::size_t i = 0; i < n; ++i) {
    const Fragment& f = (*outer)[(begin + i) % n];
    if (PointDist(f.from.pt, f.to.pt) < kReach && n > 1) continue;
    line.push_back({f.from.pt, std::tan(SweepOf(f) / 4)});
  }
  return line;
}

}  // namespace vorn
