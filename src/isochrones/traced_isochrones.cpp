#include "isochrones/traced_isochrones.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <thread>
#include <unordered_map>

#include "geometry/point_ops.h"

namespace vorn {

namespace {

// A level is reached a few milliseconds short: the crossings carry rounding of that order, and
// a level of the whole period is reached only by points shaded throughout.
constexpr double kLevelSlackHours = 1e-6;
constexpr double kMinStep = 4.0;  // mm, where the circle search takes over
constexpr int kCircleSamples = 48;
constexpr double kMaxStep = 2000.0;   // mm
constexpr double kFirstStep = 250.0;  // mm
constexpr double kSagitta = 2.0;      // mm, the bend allowed between a chord's check points
constexpr std::size_t kMaxVertices = 200000;
constexpr int kMaxSeedNodes = 400;                      // a side
constexpr double kOwnChordsBehind = 100.0;              // mm of path, not tested for a meeting
constexpr double kSliverRound = 1000.0;                 // mm of path, at most, round a sliver's tip
constexpr double kSliverProbe = 0.25;                   // mm, between the probes across a sliver
constexpr double kSliverStation = 1.0;                  // mm, between the crossings of a sliver
constexpr double kSliverLength = 1000.0;                // mm, at most, walked along a sliver
constexpr double kSliverWidth = 2 * kChordCheck + 2.0;  // mm, where the checked steps pass again

struct V2 {
  double x, y;
};
V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
V2 operator*(double k, V2 a) { return {k * a.x, k * a.y}; }
double Length(V2 a) { return std::hypot(a.x, a.y); }
V2 Unit(V2 a) {
  const double l = Length(a);
  return l > 0.0 ? V2{a.x / l, a.y / l} : V2{1.0, 0.0};
}
V2 Left(V2 a) { return {-a.y, a.x}; }
V2 Turn(V2 a, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {a.x * c - a.y * s, a.x * s + a.y * c};
}
double AngleBetween(V2 from, V2 to) {
  return std::atan2(from.x * to.y - from.y * to.x, from.x * to.x + from.y * to.y);
}
V2 Of(const TAcadPoint& p) { return {p.x, p.y}; }
TAcadPoint At(V2 p) { return {p.x, p.y, 0.0}; }

double SegmentDistance(V2 p, V2 a, V2 b) {
  const V2 ab = b - a;
  const double l2 = ab.x * ab.x + ab.y * ab.y;
  const double u =
      l2 > 0.0 ? std::clamp(((p - a).x * ab.x + (p - a).y * ab.y) / l2, 0.0, 1.0) : 0.0;
  return Length(p - (a + u * ab));
}

bool SegmentsCross(V2 a, V2 b, V2 c, V2 d) {
  const auto orient = [](V2 p, V2 q, V2 r) {
    return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
  };
  const double d1 = orient(c, d, a), d2 = orient(c, d, b);
  const double d3 = orient(a, b, c), d4 = orient(a, b, d);
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

// The segments of the lines traced so far, by seed cell.
class TracedSegments {
 public:
  TracedSegments(double x0, double y0, double cell) : x0_(x0), y0_(y0), cell_(cell) {}

  void Add(V2 a, V2 b) {
    segments_.push_back({a, b});
    const int id = static_cast<int>(segments_.size()) - 1;
    const double pad = 2 * kTracedLineTolerance;
    const long long c0 = Cell(std::min(a.x, b.x) - pad, x0_),
                    c1 = Cell(std::max(a.x, b.x) + pad, x0_);
    const long long r0 = Cell(std::min(a.y, b.y) - pad, y0_),
                    r1 = Cell(std::max(a.y, b.y) + pad, y0_);
    for (long long r = r0; r <= r1; ++r) {
      for (long long c = c0; c <= c1; ++c) cells_[Key(c, r)].push_back(id);
    }
  }
  void Add(const TracedLine& line) {
    for (std::size_t i = 0; i + 1 < line.points.size(); ++i) {
      Add(Of(line.points[i]), Of(line.points[i + 1]));
    }
    if (line.closed && line.points.size() > 1) Add(Of(line.points.back()), Of(line.points.front()));
  }
  // Whether a traced segment crosses the side a-b of the seed grid.
  bool Crosses(V2 a, V2 b) const {
    bool found = false;
    Visit(0.5 * (a + b), [&](V2 p, V2 q) { found = found || SegmentsCross(a, b, p, q); });
    return found;
  }
  double Distance(V2 p) const {
    double best = 1e300;
    Visit(p, [&](V2 a, V2 b) { best = std::min(best, SegmentDistance(p, a, b)); });
    return best;
  }

 private:
  long long Cell(double v, double origin) const {
    return static_cast<long long>(std::floor((v - origin) / cell_));
  }
  static long long Key(long long c, long long r) { return (r << 32) ^ (c & 0xffffffffLL); }
  template <typename F>
  void Visit(V2 p, const F& f) const {
    const auto it = cells_.find(Key(Cell(p.x, x0_), Cell(p.y, y0_)));
    if (it == cells_.end()) return;
    for (int id : it->second)
      f(segments_[static_cast<std::size_t>(id)].first,
        segments_[static_cast<std::size_t>(id)].second);
  }
  double x0_, y0_, cell_;
  std::vector<std::pair<V2, V2>> segments_;
  std::unordered_map<long long, std::vector<int>> cells_;
};

// The chords of the line being traced, to tell when it runs into itself: where the region's
// boundary touches itself (a wall of no thickness, the corner where a pocket inside a
// building's outline meets the outline) the march can come back to a vertex of its own other
// than the start and would go round that loop for ever.
class OwnChords {
 public:
  explicit OwnChords(double cell) : cell_(cell) {}

  // The chord a-b, `travelled` the path's length at b.
  void Add(V2 a, V2 b, double travelled) {
    chords_.push_back({a, b});
    along_.push_back(travelled);
    const int id = static_cast<int>(chords_.size()) - 1;
    ForCells(a, b, kChordCheck, [&](long long key) { cells_[key].push_back(id); });
  }
  // The earliest chord before `before` that the chord p-q crosses, or that q comes within
  // kChordCheck of, with the point of p-q where it does. Running back along a chord (opposed to
  // it) across a sliver of the region (the point halfway between them inside it) whose tip the
  // line has just gone round (less than kSliverRound of path ago) is following the sliver's
  // other side, not meeting the line again: the region narrows so along a wall of no thickness
  // toward the wall's end. Where the march zigzags into a pinch of the region its chords are
  // not opposed to the one it comes near, and it stops there as before.
  template <typename Inside>
  std::optional<std::pair<int, V2>> Meets(V2 p, V2 q, int before, double travelled,
                                          const Inside& inside) const {
    std::optional<std::pair<int, V2>> found;
    ForCells(p, q, kChordCheck, [&](long long key) {
      const auto it = cells_.find(key);
      if (it == cells_.end()) return;
      for (int id : it->second) {
        if (id >= before || (found && found->first <= id)) continue;
        const auto& [a, b] = chords_[static_cast<std::size_t>(id)];
        if (SegmentsCross(p, q, a, b)) {
          const double da = Cross2(q - p, a - p), db = Cross2(q - p, b - p);
          found = {id, a + (da / (da - db)) * (b - a)};
        } else if (const double d = SegmentDistance(q, a, b);
                   d < kChordCheck &&
                   !(travelled - along_[static_cast<std::size_t>(id)] < kSliverRound &&
                     Opposed(q - p, b - a) && AcrossSliver(q, a, b, d, inside))) {
          found = {id, q};
        }
      }
    });
    return found;
  }

 private:
  static double Cross2(V2 u, V2 v) { return u.x * v.y - u.y * v.x; }
  // Whether two chords run back along each other (within about 25 degrees).
  static bool Opposed(V2 u, V2 v) {
    const double lu = Length(u), lv = Length(v);
    return lu > 0.0 && lv > 0.0 && (u.x * v.x + u.y * v.y) < -0.9 * lu * lv;
  }
  // Whether the region lies between q and the chord a-b, `d` apart; a vertex come back onto the
  // chord (within twice a vertex's tolerance) has nothing between.
  template <typename Inside>
  static bool AcrossSliver(V2 q, V2 a, V2 b, double d, const Inside& inside) {
    if (d <= 2 * kVertexTolerance) return false;
    const V2 ab = b - a;
    const double l2 = ab.x * ab.x + ab.y * ab.y;
    const double u =
        l2 > 0.0 ? std::clamp(((q - a).x * ab.x + (q - a).y * ab.y) / l2, 0.0, 1.0) : 0.0;
    return inside(0.5 * (q + a + u * ab));
  }
  template <typename F>
  void ForCells(V2 a, V2 b, double pad, const F& f) const {
    const long long c0 = Cell(std::min(a.x, b.x) - pad), c1 = Cell(std::max(a.x, b.x) + pad);
    const long long r0 = Cell(std::min(a.y, b.y) - pad), r1 = Cell(std::max(a.y, b.y) + pad);
    for (long long r = r0; r <= r1; ++r) {
      for (long long c = c0; c <= c1; ++c) f((r << 32) ^ (c & 0xffffffffLL));
    }
  }
  long long Cell(double v) const { return static_cast<long long>(std::floor(v / cell_)); }
  double cell_;
  std::vector<std::pair<V2, V2>> chords_;
  std::vector<double> along_;
  std::unordered_map<long long, std::vector<int>> cells_;
};

// Illinois regula falsi that falls back on bisection: `lo` is outside the level, `hi` inside.
template <typename F>
double SideChange(const F& value, double lo, double vlo, double hi, double vhi, double tol) {
  int kept = 0;
  for (int i = 0; i < 200 && std::abs(hi - lo) > tol; ++i) {
    double x = (lo * vhi - hi * vlo) / (vhi - vlo);
    const double span = hi - lo;
    // Where the duration jumps the secant stalls near one end; halve instead.
    if (!std::isfinite(x) || std::abs(kept) >= 2 || (x - lo) / span < 0.01 ||
        (hi - x) / span < 0.01) {
      x = 0.5 * (lo + hi);
      kept = 0;
    }
    const double v = value(x);
    if (v >= 0.0) {
      hi = x;
      vhi = v;
      kept = kept > 0 ? kept + 1 : 1;
      if (kept >= 2) vlo *= 0.5;
    } else {
      lo = x;
      vlo = v;
      kept = kept < 0 ? kept - 1 : -1;
      if (kept <= -2) vhi *= 0.5;
    }
  }
  return 0.5 * (lo + hi);
}

struct SliverSpan {
  double near, far;  // along the normal: where the region begins and ends
};

// The first stretch of the region along the normal n through `at`, within twice the tolerance
// either side, its ends put on the line.
template <typename Inside>
std::optional<SliverSpan> SpanAcross(const Inside& inside, V2 at, V2 n) {
  const auto in = [&](double d) { return inside(at + d * n); };
  const auto edge = [&](double lo, double hi) {  // in(lo) != in(hi)
    const bool loIn = in(lo);
    while (hi - lo > 0.2 * kVertexTolerance) {
      const double mid = 0.5 * (lo + hi);
      (in(mid) == loIn ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
  };
  const double reach = 2 * kTracedLineTolerance;
  std::optional<double> near;
  bool prev = in(-reach);
  if (prev) return std::nullopt;  // no side of the region within reach
  for (double d = -reach + kSliverProbe; d <= reach; d += kSliverProbe) {
    const bool now = in(d);
    if (now && !prev) near = edge(d - kSliverProbe, d);
    if (!now && prev && near) return SliverSpan{*near, edge(d - kSliverProbe, d)};
    prev = now;
  }
  return std::nullopt;
}

struct SliverWalk {
  std::vector<V2> vertices;
  V2 tangent;
};

// The way on from p, where the region left of the tangent has narrowed to a sliver no checked
// step passes (its check points 5 mm inside lie beyond it). The sliver is crossed along the
// normal every millimetre: its own side followed until it widens to where the steps pass again
// or to its tip, where nothing of the region is left within reach across; round the tip the walk
// comes back along the sliver's other side until it is wide enough. Every vertex lies on the
// line to 0.1 mm but the tip, which lies inside the sliver within its width of both sides.
template <typename Inside>
std::optional<SliverWalk> WalkSliver(const Inside& inside, V2 p, V2 tangent) {
  const V2 t = Unit(tangent), n = Left(t);
  SliverWalk walk{{}, t};
  std::vector<V2> far;
  std::optional<V2> tip;
  for (double s = kSliverStation; s <= kSliverLength; s += kSliverStation) {
    const V2 at = p + s * t;
    const std::optional<SliverSpan> span = SpanAcross(inside, at, n);
    if (!span) {
      if (far.empty()) return std::nullopt;
      tip = 0.5 * (walk.vertices.back() + far.back());
      break;
    }
    walk.vertices.push_back(at + span->near * n);
    if (span->far - span->near > kSliverWidth) return walk;
    far.push_back(at + span->far * n);
  }
  if (!tip) return std::nullopt;
  walk.vertices.push_back(*tip);
  walk.vertices.insert(walk.vertices.end(), far.rbegin(), far.rend());
  walk.tangent = {-t.x, -t.y};
  for (double s = 0.0; s <= kSliverLength; s += kSliverStation) {
    const V2 at = p - s * t;
    const std::optional<SliverSpan> span = SpanAcross(inside, at, n);
    if (!span) return std::nullopt;
    walk.vertices.push_back(at + span->far * n);
    if (span->far - span->near > kSliverWidth) return walk;
  }
  return std::nullopt;
}

}  // namespace

IsochroneTracer::IsochroneTracer(const ExactShadowDurations& durations, const ToujiRange& range)
    : durations_(durations), x0_(range.txmin), y0_(range.tymin) {
  const double side = std::max(range.txmax - range.txmin, range.tymax - range.tymin);
  if (!(side > 0.0)) return;
  spacing_ = std::max(kSeedSpacing, side / (kMaxSeedNodes - 1));
  nodes_ = static_cast<int>(std::ceil(side / spacing_)) + 1;
}

double IsochroneTracer::Duration(double x, double y) const {
  ++evaluations_;
  return durations_.Hours(x, y);
}

bool IsochroneTracer::Reaches(double x, double y, double hours) const {
  return Duration(x, y) >= hours - kLevelSlackHours;
}

void IsochroneTracer::EvaluateSeeds() {
  if (!seeds_.empty() || nodes_ == 0) return;
  seeds_.assign(static_cast<std::size_t>(nodes_) * nodes_, 0.0);
  const int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  std::atomic<int> nextRow{0};
  const auto work = [&] {
    for (int r = nextRow++; r < nodes_; r = nextRow++) {
      for (int c = 0; c < nodes_; ++c) {
        seeds_[static_cast<std::size_t>(r) * nodes_ + c] =
            durations_.Hours(x0_ + c * spacing_, y0_ + r * spacing_);
      }
    }
  };
  std::vector<std::thread> pool;
  for (int i = 1; i < threads; ++i) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  evaluations_ += static_cast<long long>(seeds_.size());
}

bool IsochroneTracer::ChordHolds(const TAcadPoint& a, const TAcadPoint& b, double hours) const {
  const V2 pa = Of(a), pb = Of(b);
  const V2 along = pb - pa;
  if (Length(along) <= 2 * kMinStep) return true;
  const V2 n = Left(Unit(along));
  for (double u : {0.5, 0.25, 0.75}) {
    const V2 m = pa + u * along;
    const V2 in = m + kChordCheck * n, out = m - kChordCheck * n;
    if (!Reaches(in.x, in.y, hours) || Reaches(out.x, out.y, hours)) return false;
  }
  return true;
}

std::optional<TAcadPoint> IsochroneTracer::AroundCornerPoint(const TAcadPoint& at, double tx,
                                                             double ty, double hours,
                                                             double radius) const {
  const V2 p = Of(at);
  const V2 back{-tx, -ty};
  const auto point = [&](double angle) { return p + radius * Turn(back, -angle); };
  const auto reaches = [&](double angle) {
    const V2 q = point(angle);
    return Reaches(q.x, q.y, hours);
  };
  // Angles clockwise from the way back: just past it lies the line already drawn, inside.
  double prev = 0.0;
  bool prevIn = reaches(0.0);
  for (int k = 1; k <= kCircleSamples; ++k) {
    const double angle = 2 * kPi * k / kCircleSamples;
    const bool in = reaches(angle);
    if (prevIn && !in) {
      double lo = prev, hi = angle;  // lo inside, hi outside
      while ((hi - lo) * radius > 0.1 * kVertexTolerance) {
        const double mid = 0.5 * (lo + hi);
        (reaches(mid) ? lo : hi) = mid;
      }
      return At(point(0.5 * (lo + hi)));
    }
    prev = angle;
    prevIn = in;
  }
  return std::nullopt;
}

std::vector<TracedLine> IsochroneTracer::March(const TAcadPoint& start, double nx, double ny,
                                               double hours) const {
  const auto excess = [&](V2 p) { return Duration(p.x, p.y) - (hours - kLevelSlackHours); };
  // The point of the line on the normal through q, within `reach` of q.
  const auto AroundCorner = [&](V2 at, V2 t, double h, double radius) -> std::optional<V2> {
    const std::optional<TAcadPoint> q = AroundCornerPoint(At(at), t.x, t.y, h, radius);
    if (!q) return std::nullopt;
    return Of(*q);
  };
  const auto correct = [&](V2 q, V2 n, double reach) -> std::optional<V2> {
    const double v0 = excess(q);
    const bool inside0 = v0 >= 0.0;
    const double away = inside0 ? -1.0 : 1.0;  // toward the other side
    double prev = 0.0, vprev = v0;
    for (double d = std::max(1.0, 0.05 * reach); d <= 2 * reach; d *= 2) {
      const double s = away * d;
      const double v = excess(q + s * n);
      if ((v >= 0.0) != inside0) {
        const double lo = inside0 ? s : prev, vlo = inside0 ? v : vprev;
        const double hi = inside0 ? prev : s, vhi = inside0 ? vprev : v;
        const double root = SideChange([&](double x) { return excess(q + x * n); }, lo, vlo, hi,
                                       vhi, kVertexTolerance);
        return q + root * n;
      }
      prev = s;
      vprev = v;
    }
    return std::nullopt;
  };

  TracedLine line;
  line.points.push_back(start);
  OwnChords own(kFirstStep);
  std::vector<double> along{0.0};  // the path's length at each vertex
  std::size_t recent = 0;          // the first vertex within kOwnChordsBehind of the path's end
  const V2 first = Of(start);
  V2 p = first;
  V2 tangent = Unit(Turn({nx, ny}, -kPi / 2));
  double curvature = 0.0;  // signed, per mm
  double step = kFirstStep;
  double lastChord = 0.0;
  double travelled = 0.0;
  while (line.points.size() < kMaxVertices) {
    // Close when the start is within reach and the closing chord holds.
    const double home = Length(first - p);
    if (line.points.size() >= 4 && travelled > 2 * home && home <= 1.5 * step &&
        ChordHolds(At(p), start, hours)) {
      line.closed = true;
      break;
    }
    const V2 heading = Turn(tangent, 0.5 * curvature * step);
    const V2 n = Left(heading);
    const std::optional<V2> found = correct(p + step * heading, n, step);
    const bool forward = found && (*found - p).x * heading.x + (*found - p).y * heading.y > 0.0;
    // Where the region narrows to a sliver finer than the steps see, a step can lead straight
    // back to the vertex before; such a step is no way on.
    const auto goesBack = [&](const std::optional<V2>& q) {
      for (std::size_t k = 2; k <= 4 && k <= line.points.size(); ++k) {
        if (q && Length(*q - Of(line.points[line.points.size() - k])) < 0.25 * kMinStep) {
          return true;
        }
      }
      return false;
    };
    std::optional<V2> next = found;
    if (!found || !forward || goesBack(found) || !ChordHolds(At(p), At(*found), hours)) {
      if (step > kMinStep) {
        step = std::max(kMinStep, 0.5 * step);
        continue;
      }
      // A corner or a sharp tip: the way on is where a small circle round the vertex, swept
      // clockwise from just left of the way back, first leaves the region; a wider circle
      // steps over a sliver the small one cannot see, still within the line's tolerance.
      next = AroundCorner(p, tangent, hours, kMinStep);
      for (double radius = 2 * kMinStep; goesBack(next) && radius < kTracedLineTolerance;
           radius *= 2) {
        next = AroundCorner(p, tangent, hours, radius);
      }
      if (!next || goesBack(next)) {
        // A sliver narrower than the checks: walked across at each millimetre, along the last
        // chord (the tangent leans off it after the turn round a tip).
        const auto lastWay = [&] {
          return line.points.size() >= 2 ? p - Of(line.points[line.points.size() - 2]) : tangent;
        };
        const std::optional<SliverWalk> walk =
            WalkSliver([&](V2 q) { return Reaches(q.x, q.y, hours); }, p, lastWay());
        if (!walk) break;  // no way on: left open
        for (const V2& q : walk->vertices) {
          travelled += Length(q - p);
          own.Add(p, q, travelled);
          p = q;
          line.points.push_back(At(p));
          along.push_back(travelled);
        }
        tangent = walk->tangent;
        curvature = 0.0;
        lastChord = 0.0;
        step = kMinStep;
        continue;
      }
    }
    const V2 chord = *next - p;
    const double length = Length(chord);
    const V2 dir = Unit(chord);
    // The bend between the last two chords gives the curvature; the tangent at the new vertex
    // leans past the chord by half the chord's own bend.
    const V2 lastDir =
        line.points.size() >= 2 ? Unit(p - Of(line.points[line.points.size() - 2])) : dir;
    curvature = line.points.size() >= 2 && lastChord + length > 0.0
                    ? 2.0 * AngleBetween(lastDir, dir) / (lastChord + length)
                    : 0.0;
    tangent = Turn(dir, 0.5 * curvature * length);
    lastChord = length;
    travelled += length;
    // Passing the start within the tolerance closes the line there.
    if (line.points.size() >= 4 && travelled > 2 * kFirstStep &&
        SegmentDistance(first, p, *next) < kTracedLineTolerance) {
      line.closed = true;
      break;
    }
    // Running into its own earlier chords: the loop from there is a line of its own, closed
    // where it meets them, and the way in from the start is left open.
    // The chords just behind are left out: near a sharp tip the line comes back within a few
    // millimetres of itself.
    while (recent < line.points.size() && travelled - along[recent] > kOwnChordsBehind) ++recent;
    if (const auto met =
            own.Meets(p, *next, static_cast<int>(std::min(recent, line.points.size() - 1)) - 3,
                      travelled, [&](V2 q) { return Reaches(q.x, q.y, hours); })) {
      const auto [chord, where] = *met;
      TracedLine loop{{line.points.begin() + chord + 1, line.points.end()}, true};
      loop.points.push_back(At(where));
      line.points.resize(static_cast<std::size_t>(chord) + 2);
      line.closed = false;
      return {std::move(line), std::move(loop)};
    }
    own.Add(p, *next, travelled);
    p = *next;
    line.points.push_back(At(p));
    along.push_back(travelled);
    const double bend =
        std::abs(curvature) > 0.0 ? std::sqrt(8.0 * kSagitta / std::abs(curvature)) : kMaxStep;
    step = std::clamp(std::min(1.6 * step, bend), kMinStep, kMaxStep);
  }
  return {std::move(line)};
}

std::vector<TracedLine> IsochroneTracer::Trace(double hours, const std::function<bool()>& running) {
  EvaluateSeeds();
  return TraceSeeded(hours, running);
}

std::vector<std::vector<TracedLine>> IsochroneTracer::TraceLevels(
    const std::vector<double>& hours, const std::function<bool()>& running) {
  EvaluateSeeds();
  std::vector<std::vector<TracedLine>> levels(hours.size());
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stopped{false};
  const auto work = [&] {
    for (std::size_t i = next++; i < hours.size() && !stopped; i = next++) {
      levels[i] = TraceSeeded(hours[i], [&] { return !stopped.load(); });
    }
  };
  const int threads = static_cast<int>(std::clamp<std::size_t>(
      std::thread::hardware_concurrency(), 1, std::max<std::size_t>(1, hours.size())));
  std::vector<std::thread> pool;
  for (int i = 1; i < threads; ++i) pool.emplace_back(work);
  // The calling thread polls the stop while it traces its share.
  const auto polled = [&] {
    if (running && !running()) stopped = true;
    return !stopped.load();
  };
  for (std::size_t i = next++; i < hours.size() && polled(); i = next++) {
    levels[i] = TraceSeeded(hours[i], polled);
  }
  for (std::thread& t : pool) t.join();
  return levels;
}

std::vector<TracedLine> IsochroneTracer::TraceSeeded(double hours,
                                                     const std::function<bool()>& running) const {
  std::vector<TracedLine> lines;
  if (nodes_ == 0) return lines;
  TracedSegments traced(x0_, y0_, spacing_);
  const auto node = [&](int c, int r) { return V2{x0_ + c * spacing_, y0_ + r * spacing_}; };
  const auto inside = [&](int c, int r) {
    return seeds_[static_cast<std::size_t>(r) * nodes_ + c] >= hours - kLevelSlackHours;
  };
  const auto seedSide = [&](int c0, int r0, int c1, int r1) {
    if (inside(c0, r0) == inside(c1, r1)) return;
    const V2 a = node(c0, r0), b = node(c1, r1);
    if (traced.Crosses(a, b)) return;
    // From the outside end to the inside end.
    const V2 out = inside(c0, r0) ? b : a, in = inside(c0, r0) ? a : b;
    const auto excess = [&](double u) {
      const V2 p = out + u * (in - out);
      return Duration(p.x, p.y) - (hours - kLevelSlackHours);
    };
    const double u =
        SideChange(excess, 0.0, excess(0.0), 1.0, excess(1.0), kVertexTolerance / spacing_);
    const V2 start = out + u * (in - out);
    if (traced.Distance(start) < 2 * kTracedLineTolerance) return;
    const V2 normal = Unit(in - out);
    for (TracedLine& line : March(At(start), normal.x, normal.y, hours)) {
      if (line.points.size() < 2) continue;
      traced.Add(line);
      lines.push_back(std::move(line));
    }
  };
  for (int r = 0; r < nodes_; ++r) {
    if (running && !running()) break;
    for (int c = 0; c < nodes_; ++c) {
      if (c + 1 < nodes_) seedSide(c, r, c + 1, r);
      if (r + 1 < nodes_) seedSide(c, r, c, r + 1);
    }
  }
  return lines;
}

std::vector<TTempPoint> TracedContour(const TracedLine& line) {
  std::vector<TTempPoint> contour;
  contour.reserve(line.points.size());
  for (const TAcadPoint& p : line.points) {
    TTempPoint t;
    t.pt = p;
    contour.push_back(t);
  }
  return contour;
}

}  // namespace vorn
