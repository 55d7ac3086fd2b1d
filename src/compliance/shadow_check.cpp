#include "compliance/shadow_check.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "compliance/exact_overreach.h"
#include "compliance/relieved_boundary.h"
#include "geometry/sun_position.h"
#include "isochrones/duration_raster.h"
#include "isochrones/exact_duration.h"
#include "isochrones/isochrone_lines.h"
#include "isochrones/traced_isochrones.h"
#include "shadows/shadow_time.h"

namespace vorn {

namespace {

// The finest evaluation step of the specific points (ten seconds with the 1/10 option) and the
// raster's finest step, in seconds of the one sampling.
constexpr int kFinestItem = 0;
constexpr int kCoarseSamples = 10;
// Points are grouped into squares this wide (drawing units) to share their edges.
constexpr double kGroupSide = 30000.0;
// Line points whose raster duration is within this much of the line's longest are counted
// exactly; the raster's cells blur the duration by about this much.
constexpr double kCandidateHours = 0.25;

struct Box {
  double xmin, ymin, xmax, ymax;
};

Box EdgeReach(const TLineEnt& e, double h, double ratio) {
  const double rise = std::max({e.st.z - h, e.ed.z - h, 0.0});
  const double reach = rise * ratio + 1.0;
  return {std::min(e.st.x, e.ed.x) - reach, std::min(e.st.y, e.ed.y) - reach,
          std::max(e.st.x, e.ed.x) + reach, std::max(e.st.y, e.ed.y) + reach};
}

bool Overlaps(const Box& a, const Box& b) {
  return a.xmin <= b.xmax && b.xmin <= a.xmax && a.ymin <= b.ymax && b.ymin <= a.ymax;
}

std::vector<double> SampleTimes(double firstHour, double stepMinutes,
                                const std::vector<int>& indices) {
  std::vector<double> times;
  times.reserve(indices.size());
  for (int i : indices) times.push_back(PointTimeSample(firstHour, stepMinutes, i));
  return times;
}

}  // namespace

ExactDurations::ExactDurations(const LineList& edges, const SunState& sun, double planeHeight,
                               double firstHour, double lastHour)
    : edges_(edges),
      sun_(sun),
      h_(planeHeight),
      firstHour_(firstHour),
      stepMinutes_(EvaluationStepMinutes(kFinestItem, true)),
      samples_(PointTimeSampleCount(firstHour, lastHour, stepMinutes_)) {
  for (int i = 0; i < samples_; i += kCoarseSamples / 2) {
    const SunPos pos =
        GetSunPos(sun_, PointTimeSample(firstHour_, stepMinutes_, i), sun_.SunDeclination);
    if (pos.ok) longestRatio_ = std::max(longestRatio_, pos.ratio);
  }
  const SunPos last =
      GetSunPos(sun_, PointTimeSample(firstHour_, stepMinutes_, samples_ - 1), sun_.SunDeclination);
  if (last.ok) longestRatio_ = std::max(longestRatio_, last.ratio);
  // The ratio grows toward the period's ends; a little room covers the samples between.
  longestRatio_ *= 1.01;
}

std::vector<double> ExactDurations::Hours(const std::vector<int>& counts) const {
  std::vector<double> hours;
  for (int c : counts) hours.push_back(c * stepMinutes_ / 60.0);
  return hours;
}

std::vector<double> ExactDurations::Reference(const std::vector<TAcadPoint>& points) const {
  std::vector<int> all(static_cast<std::size_t>(samples_));
  for (int i = 0; i < samples_; ++i) all[static_cast<std::size_t>(i)] = i;
  std::vector<uint8_t> states;
  ShadowStatesReference(edges_, sun_, h_, SampleTimes(firstHour_, stepMinutes_, all), points,
                        states);
  std::vector<int> counts(points.size(), 0);
  for (std::size_t s = 0; s < all.size(); ++s) {
    for (std::size_t k = 0; k < points.size(); ++k) counts[k] += states[s * points.size() + k];
  }
  return Hours(counts);
}

std::vector<double> ExactDurations::Fast(const std::vector<TAcadPoint>& points) const {
  std::vector<int> counts(points.size(), 0);
  if (samples_ <= 0 || points.empty()) return Hours(counts);
  std::vector<int> coarse;
  for (int i = 0; i < samples_; i += kCoarseSamples) coarse.push_back(i);
  if (coarse.back() != samples_ - 1) coarse.push_back(samples_ - 1);
  const std::vector<double> coarseTimes = SampleTimes(firstHour_, stepMinutes_, coarse);

  std::map<std::pair<long long, long long>, std::vector<std::size_t>> groups;
  for (std::size_t k = 0; k < points.size(); ++k) {
    groups[{static_cast<long long>(std::floor(points[k].x / kGroupSide)),
            static_cast<long long>(std::floor(points[k].y / kGroupSide))}]
        .push_back(k);
  }
  std::vector<Box> reach;
  reach.reserve(edges_.size());
  for (const TLineEnt& e : edges_) reach.push_back(EdgeReach(e, h_, longestRatio_));
  const int threads = ShadowStateThreads();

  for (const auto& [key, members] : groups) {
    std::vector<TAcadPoint> groupPoints;
    Box box{points[members[0]].x, points[members[0]].y, points[members[0]].x, points[members[0]].y};
    for (std::size_t k : members) {
      const TAcadPoint& p = points[k];
      groupPoints.push_back(p);
      box = {std::min(box.xmin, p.x), std::min(box.ymin, p.y), std::max(box.xmax, p.x),
             std::max(box.ymax, p.y)};
    }
    LineList nearby;
    for (std::size_t i = 0; i < edges_.size(); ++i) {
      if (Overlaps(reach[i], box)) nearby.push_back(edges_[i]);
    }
    if (nearby.empty()) continue;
    std::vector<uint8_t> states;
    ShadowStatesFast(nearby, sun_, h_, coarseTimes, groupPoints, states, threads);
    const std::size_t m = groupPoints.size();
    for (std::size_t g = 0; g < m; ++g) {
      int count = 0;
      std::vector<int> between;  // the samples inside windows whose ends differ
      for (std::size_t c = 0; c + 1 < coarse.size(); ++c) {
        const uint8_t a = states[c * m + g];
        const uint8_t b = states[(c + 1) * m + g];
        count += a;
        if (a == b) {
          count += a * (coarse[c + 1] - coarse[c] - 1);
        } else {
          for (int i = coarse[c] + 1; i < coarse[c + 1]; ++i) between.push_back(i);
        }
      }
      count += states[(coarse.size() - 1) * m + g];
      if (!between.empty()) {
        std::vector<uint8_t> fine;
        ShadowStatesFast(nearby, sun_, h_, SampleTimes(firstHour_, stepMinutes_, between),
                         {groupPoints[g]}, fine, 1);
        for (uint8_t s : fine) count += s;
      }
      counts[members[g]] = count;
    }
  }
  return Hours(counts);
}

std::vector<TAcadPoint> SampleBulgeLine(const std::vector<BulgeVertex>& line, double spacing) {
  std::vector<TAcadPoint> points;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const TAcadPoint& a = line[i].pt;
    const TAcadPoint& b = line[(i + 1) % line.size()].pt;
    const double chord = std::hypot(b.x - a.x, b.y - a.y);
    const double bulge = line[i].bulge;
    if (bulge == 0.0 || chord == 0.0) {
      const int steps = std::max(1, static_cast<int>(std::ceil(chord / spacing)));
      for (int k = 0; k < steps; ++k) {
        const double u = static_cast<double>(k) / steps;
        points.push_back({a.x + u * (b.x - a.x), a.y + u * (b.y - a.y), 0.0});
      }
      continue;
    }
    const double sweep = 4.0 * std::atan(bulge);
    const double radius = chord / (2.0 * std::sin(sweep / 2.0));
    const double ux = (b.x - a.x) / chord;
    const double uy = (b.y - a.y) / chord;
    const double back = radius * std::cos(sweep / 2.0);
    const double cx = (a.x + b.x) / 2.0 - uy * back;
    const double cy = (a.y + b.y) / 2.0 + ux * back;
    const double r = std::abs(radius);
    const double start = std::atan2(a.y - cy, a.x - cx);
    const int steps = std::max(1, static_cast<int>(std::ceil(r * std::abs(sweep) / spacing)));
    for (int k = 0; k < steps; ++k) {
      const double angle = start + sweep * k / steps;
      points.push_back({cx + r * std::cos(angle), cy + r * std::sin(angle), 0.0});
    }
  }
  return points;
}

namespace {

// The counters of the raster as the check reads them: the plan point a cell stands for (the
// point its count was painted at) and the cell holding a plan point.
struct CountRaster {
  const std::vector<std::uint16_t>& grid;
  RasterMapping map;

  TAcadPoint Centre(int row, int column) const {
    return {map.x0 + column * map.cell, map.y0 + (map.n - row) * map.cell, 0.0};
  }
  // The greatest count of the cell holding p and its eight neighbours: a point between cell
  // centres is not to miss the duration of the cell beside it.
  int CountNear(const TAcadPoint& p) const {
    const std::int64_t c0 = map.Column(p.x);
    const std::int64_t r0 = map.RowOf(p.y);
    int best = 0;
    for (std::int64_t r = r0 - 1; r <= r0 + 1; ++r) {
      for (std::int64_t c = c0 - 1; c <= c0 + 1; ++c) {
        if (r < 0 || c < 0 || r >= map.n || c >= map.n) continue;
        best = std::max<int>(best, GridCell(grid, static_cast<int>(r), static_cast<int>(c)));
      }
    }
    return best;
  }
};

// A connected part of the cells at or above a count and beyond a distance.
struct Component {
  std::vector<int> cells;  // row * n + column
  int deepest = -1;
  double depth = 0.0;
  int strongest = -1;
};

// The regions of cells that reach `threshold` and lie more than `distance` from the deemed
// boundary, joined through their sides.
std::vector<Component> OverreachComponents(const CountRaster& raster,
                                           const std::vector<TAcadPoint>& deemed, double distance,
                                           double threshold) {
  const int n = raster.map.n;
  const std::size_t cells = static_cast<std::size_t>(n) * n;
  // How far past the line each cell of the regions lies; negative for the other cells.
  std::vector<double> past(cells, -1.0);
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      if (GridCell(raster.grid, r, c) < threshold) continue;
      past[static_cast<std::size_t>(r) * n + c] =
          DistanceToPolygon(deemed, raster.Centre(r, c)) - distance;
    }
  }
  const auto inRegion = [&](int k) { return past[static_cast<std::size_t>(k)] > 0.0; };
  std::vector<bool> taken(cells, false);
  std::vector<Component> components;
  std::vector<int> stack;
  for (int start = 0; start < n * n; ++start) {
    if (!inRegion(start) || taken[static_cast<std::size_t>(start)]) continue;
    Component part;
    taken[static_cast<std::size_t>(start)] = true;
    stack.push_back(start);
    while (!stack.empty()) {
      const int cell = stack.back();
      stack.pop_back();
      part.cells.push_back(cell);
      const int r = cell / n;
      const int c = cell % n;
      const double depth = past[static_cast<std::size_t>(cell)];
      if (part.deepest < 0 || depth > part.depth) {
        part.depth = depth;
        part.deepest = cell;
      }
      if (part.strongest < 0 ||
          GridCell(raster.grid, r, c) > raster.grid[static_cast<std::size_t>(part.strongest)]) {
        part.strongest = cell;
      }
      const int next[4][2] = {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
      for (const auto& rc : next) {
        if (rc[0] < 0 || rc[1] < 0 || rc[0] >= n || rc[1] >= n) continue;
        const int k = rc[0] * n + rc[1];
        if (inRegion(k) && !taken[static_cast<std::size_t>(k)]) {
          taken[static_cast<std::size_t>(k)] = true;
          stack.push_back(k);
        }
      }
    }
    components.push_back(std::move(part));
  }
  return components;
}

// The cell of the greatest count more than `distance` from the deemed boundary, if any count.
std::optional<int> StrongestBeyond(const CountRaster& raster, const std::vector<TAcadPoint>& deemed,
                                   double distance) {
  const int n = raster.map.n;
  std::optional<int> strongest;
  std::uint16_t best = 0;
  for (int k = 0; k < n * n; ++k) {
    const std::uint16_t count = raster.grid[static_cast<std::size_t>(k)];
    if (count <= best) continue;
    if (DistanceToPolygon(deemed, raster.Centre(k / n, k % n)) > distance) {
      best = count;
      strongest = k;
    }
  }
  return strongest;
}

std::vector<std::vector<TAcadPoint>> TraceRegions(std::vector<std::uint16_t> grid,
                                                  const RasterMapping& map, double threshold,
                                                  RunMonitor& monitor) {
  std::vector<std::vector<TAcadPoint>> outlines;
  BitRaster raster(map.n);
  LevelTraceParameters level;
  level.threshold = threshold;
  level.n = map.n;
  level.x0 = map.x0;
  level.y0 = map.y0;
  level.cell = map.cell;
  level.borderMessage = false;
  TraceLevelContours(
      grid, raster, level, monitor, [](const std::string&) {},
      [&](const std::vector<TTempPoint>& contour) {
        std::vector<TAcadPoint> outline;
        for (const TTempPoint& p : contour) outline.push_back(p.pt);
        outlines.push_back(std::move(outline));
      });
  return outlines;
}

std::optional<RasterMapping> CheckRaster(Workspace& ws, const ShadowLimits& limits,
                                         const std::vector<BulgeVertex>& outerLine, int n,
                                         RunMonitor& monitor) {
  ToujiHaniParameters hani;
  hani.firstHour = limits.firstHour;
  hani.lastHour = limits.lastHour;
  hani.planeHeight = limits.planeMetres * kUnitsPerMetre;
  hani.level = limits.secondLimitHours / 2.0;
  const std::optional<ToujiRange> shaded = GetToujiHani(ws, hani, [&](int, double) {
    monitor.ProcessMessages();
    return monitor.Running();
  });
  if (!monitor.Running()) return std::nullopt;
  ToujiRange range{outerLine[0].pt.x, outerLine[0].pt.y, outerLine[0].pt.x, outerLine[0].pt.y};
  for (const BulgeVertex& v : outerLine) {
    range = {std::min(range.txmin, v.pt.x), std::min(range.tymin, v.pt.y),
             std::max(range.txmax, v.pt.x), std::max(range.tymax, v.pt.y)};
  }
  // Arcs bulge past their vertices by at most the line's distance; the margin covers them.
  const double margin = 0.1 * std::max(range.txmax - range.txmin, range.tymax - range.tymin);
  range = {range.txmin - margin, range.tymin - margin, range.txmax + margin, range.tymax + margin};
  if (shaded && shaded->txmin < shaded->txmax) {
    range = {std::min(range.txmin, shaded->txmin), std::min(range.tymin, shaded->tymin),
             std::max(range.txmax, shaded->txmax), std::max(range.tymax, shaded->tymax)};
  }
  return RasterMapping{range.txmin, range.tymin, range.CellFor(n), n};
}

// The points along the line whose raster duration comes near the line's longest (all of
// them count exactly; the raster only chooses them).
std::vector<TAcadPoint> LineCandidates(const CountRaster& raster, const LineCheck& line,
                                       double nearCounts) {
  const std::vector<TAcadPoint> along = SampleBulgeLine(line.line, raster.map.cell);
  std::vector<int> counts;
  int longest = 0;
  for (const TAcadPoint& p : along) {
    counts.push_back(raster.CountNear(p));
    longest = std::max(longest, counts.back());
  }
  // A line the shadow never reaches needs one point to say so.
  if (longest == 0) return {along.front()};
  std::vector<TAcadPoint> candidates;
  for (std::size_t k = 0; k < along.size(); ++k) {
    if (counts[k] >= longest - nearCounts) candidates.push_back(along[k]);
  }
  return candidates;
}

// The line's limit isochrones and overreaches from the raster, and the points beyond it that
// are to be counted exactly: the raster's longest, and the deepest and the longest cell of
// every overreach.
std::vector<TAcadPoint> FindOverreaches(const CountRaster& raster,
                                        const std::vector<TAcadPoint>& deemed, double threshold,
                                        LineCheck& line, RunMonitor& monitor) {
  const int n = raster.map.n;
  const double cellArea = raster.map.cell * raster.map.cell;
  line.isochrones = TraceRegions(raster.grid, raster.map, threshold, monitor);
  std::vector<TAcadPoint> candidates;
  if (const std::optional<int> k = StrongestBeyond(raster, deemed, line.distance)) {
    candidates.push_back(raster.Centre(*k / n, *k % n));
  }
  std::vector<std::uint16_t> mask(raster.grid.size(), 0);
  for (const Component& part : OverreachComponents(raster, deemed, line.distance, threshold)) {
    Overreach over;
    over.area = static_cast<double>(part.cells.size()) * cellArea;
    over.depth = part.depth;
    over.deepest.at = raster.Centre(part.deepest / n, part.deepest % n);
    candidates.push_back(over.deepest.at);
    candidates.push_back(raster.Centre(part.strongest / n, part.strongest % n));
    for (int cell : part.cells) mask[static_cast<std::size_t>(cell)] = 1;
    line.overreachArea += over.area;
    line.overreachDepth = std::max(line.overreachDepth, over.depth);
    line.overreaches.push_back(over);
  }
  if (!line.overreaches.empty()) {
    line.overreachOutlines = TraceRegions(std::move(mask), raster.map, 1.0, monitor);
  }
  return candidates;
}

// Arcs of the check lines are followed this closely (drawing units) when a traced region is cut
// at them: a chord of 100 mm on a 5 m arc strays from it by a quarter of a millimetre.
constexpr double kArcChord = 100.0;

// The line's limit isochrones and overreaches from the lines traced on the exact durations:
// the traced region of the limit beyond the line, cut at the line, each part's area that of
// its polygons and its depth the farthest of their vertices past the line. The deepest points
// join the points counted exactly.
std::vector<TAcadPoint> TracedOverreaches(IsochroneTracer& tracer,
                                          const std::vector<TAcadPoint>& deemed, LineCheck& line,
                                          RunMonitor& monitor) {
  std::vector<Loop> region;
  for (const TracedLine& traced : tracer.Trace(line.limitHours, [&] {
         monitor.ProcessMessages();
         return monitor.Running();
       })) {
    region.push_back(traced.points);
  }
  line.isochrones = region;
  line.overreaches.clear();
  line.overreachOutlines.clear();
  line.overreachArea = 0.0;
  line.overreachDepth = 0.0;
  std::vector<TAcadPoint> deepest;
  for (const LoopPart& part :
       GroupLoops(RegionBeyond(region, SampleBulgeLine(line.line, kArcChord)))) {
    Overreach over;
    over.area = part.area;
    std::vector<const Loop*> loops = {&part.outer};
    for (const Loop& hole : part.holes) loops.push_back(&hole);
    bool first = true;
    for (const Loop* loop : loops) {
      for (const TAcadPoint& p : *loop) {
        const double past = DistanceToPolygon(deemed, p) - line.distance;
        if (first || past > over.depth) {
          over.depth = past;
          over.deepest.at = p;
          first = false;
        }
      }
    }
    over.depth = std::max(over.depth, 0.0);
    deepest.push_back(over.deepest.at);
    line.overreachOutlines.push_back(part.outer);
    for (const Loop& hole : part.holes) line.overreachOutlines.push_back(hole);
    line.overreachArea += over.area;
    line.overreachDepth = std::max(line.overreachDepth, over.depth);
    line.overreaches.push_back(over);
  }
  return deepest;
}

// A point counted exactly, with its distance past the deemed boundary.
struct Evaluated {
  TAcadPoint at;
  double distance = 0.0;
  double hours = 0.0;
};

// The longest exact duration at or beyond the line, the duration at each overreach's deepest
// point, and the line's verdict.
void Judge(const std::vector<Evaluated>& evaluated, LineCheck& line) {
  for (Overreach& over : line.overreaches) {
    for (const Evaluated& e : evaluated) {
      if (e.at.x == over.deepest.at.x && e.at.y == over.deepest.at.y) over.deepest.hours = e.hours;
    }
  }
  // Points on the line lie at its distance up to rounding.
  const double atLine = line.distance * (1.0 - 1e-6);
  bool found = false;
  for (const Evaluated& e : evaluated) {
    if (e.distance < atLine) continue;
    if (!found || e.hours > line.longest.hours) line.longest = {e.at, e.hours};
    found = true;
  }
  line.ok = line.longest.hours < line.limitHours;
}

}  // namespace

ShadowCheckResult RunShadowCheck(Workspace& ws, const std::vector<TAcadPoint>& deemedIn,
                                 const ShadowLimits& limits, RunMonitor& monitor,
                                 OverreachMethod method) {
  ShadowCheckResult result;
  result.method = method;
  result.deemed = CounterClockwise(deemedIn);
  const double limitsHours[2] = {limits.firstLimitHours, limits.secondLimitHours};
  for (int j = 0; j < 2; ++j) {
    LineCheck line;
    line.distance = (j + 1) * 5.0 * kUnitsPerMetre;
    line.limitHours = limitsHours[j];
    line.line = OutwardOffset(result.deemed, line.distance);
    if (line.line.empty()) return result;
    result.lines.push_back(std::move(line));
  }

  const int n = MeshSizeFor(kFinestItem);
  const double stepMinutes = EvalSecondsFor(kFinestItem) / 60.0;
  const std::optional<RasterMapping> map =
      CheckRaster(ws, limits, result.lines[1].line, n, monitor);
  result.end = ShadowCheckEnd::kStopped;
  if (!map) return result;
  result.cell = map->cell;
  ClearDurationGrid(ws);
  Sampling sampling;
  sampling.firstHour = limits.firstHour;
  sampling.lastHour = limits.lastHour;
  sampling.stepMinutes = stepMinutes;
  sampling.planeHeight = limits.planeMetres * kUnitsPerMetre;
  sampling.map = *map;
  const bool sampled = SampleDurations(ws, sampling, AccumulationMethod::kFast, [&](int, double) {
    monitor.ProcessMessages();
    return monitor.Running();
  });
  if (!sampled) return result;

  const CountRaster raster{ws.DurationGrid, *map};
  const double period = limits.lastHour - limits.firstHour;
  std::vector<TAcadPoint> candidates;
  for (LineCheck& line : result.lines) {
    const double threshold = LevelThreshold(line.limitHours, stepMinutes, period);
    for (const auto& points : {LineCandidates(raster, line, kCandidateHours * 60.0 / stepMinutes),
                               FindOverreaches(raster, result.deemed, threshold, line, monitor)}) {
      candidates.insert(candidates.end(), points.begin(), points.end());
    }
  }
  if (method == OverreachMethod::kExact) {
    const ExactShadowDurations durations(ws.BuildingEdges, ws.sun, sampling.planeHeight,
                                         limits.firstHour, limits.lastHour);
    IsochroneTracer tracer(durations, ToujiRange{map->x0, map->y0, map->x0 + map->n * map->cell,
                                                 map->y0 + map->n * map->cell});
    for (LineCheck& line : result.lines) {
      const std::vector<TAcadPoint> points =
          TracedOverreaches(tracer, result.deemed, line, monitor);
      candidates.insert(candidates.end(), points.begin(), points.end());
    }
    if (!monitor.Running()) return result;
  }

  const ExactDurations exact(ws.BuildingEdges, ws.sun, sampling.planeHeight, limits.firstHour,
                             limits.lastHour);
  const std::vector<double> hours = exact.Fast(candidates);
  result.exactPoints = static_cast<int>(candidates.size());
  std::vector<Evaluated> evaluated;
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    evaluated.push_back({candidates[k], DistanceToPolygon(result.deemed, candidates[k]), hours[k]});
  }
  for (LineCheck& line : result.lines) {
    Judge(evaluated, line);
    result.ok = result.ok && line.ok;
  }
  result.end = ShadowCheckEnd::kCompleted;
  return result;
}

}  // namespace vorn
