#include "compliance/conforming_buildings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <set>
#include <tuple>
#include <utility>

#include "geometry/run_monitor.h"
#include "geometry/workspace.h"
#include "sky/sky_projection.h"

namespace vorn {

namespace {

constexpr double kEps = 1e-7;              // metres
constexpr double kUnitsPerMetre = 1000.0;  // the sky projection reads millimetres
constexpr double kDiagramRadius = 100.0;   // paper mm: fine enough for the 0.1 mm triangles
constexpr double kDiagramScale = 100.0;

// c + gx·x + gy·y.
struct Linear {
  double c = 0.0, gx = 0.0, gy = 0.0;
  double At(const TAcadPoint& p) const { return c + gx * p.x + gy * p.y; }
  Linear operator-(const Linear& o) const { return {c - o.c, gx - o.gx, gy - o.gy}; }
};

// A part of the range where one plane is the limit: `selector` is least there.
struct Piece {
  Linear selector;
  Linear height;
};

struct Cell {
  std::vector<TAcadPoint> polygon;
  Linear height;
};

// The site side i: from vertex i to i + 1, outward unit normal.
struct Side {
  TAcadPoint a, b;
  double nx = 0.0, ny = 0.0;
};

Side SideOf(const std::vector<TAcadPoint>& boundary, std::size_t i) {
  Side s{boundary[i], boundary[(i + 1) % boundary.size()]};
  const double length = std::hypot(s.b.x - s.a.x, s.b.y - s.a.y);
  if (length > 0.0) {
    s.nx = (s.b.y - s.a.y) / length;
    s.ny = -(s.b.x - s.a.x) / length;
  }
  return s;
}

// The distance inside the side's line, as a plane.
Linear Inward(const Side& s) { return {s.a.x * s.nx + s.a.y * s.ny, -s.nx, -s.ny}; }

Linear Scaled(const Linear& l, double k, double add) { return {l.c * k + add, l.gx * k, l.gy * k}; }

// The polygon's part where f ≤ 0 (Sutherland–Hodgman).
std::vector<TAcadPoint> ClipBelow(const std::vector<TAcadPoint>& polygon, const Linear& f) {
  std::vector<TAcadPoint> out;
  const std::size_t n = polygon.size();
  for (std::size_t i = 0; i < n; ++i) {
    const TAcadPoint& p = polygon[i];
    const TAcadPoint& q = polygon[(i + 1) % n];
    const double fp = f.At(p), fq = f.At(q);
    if (fp <= kEps) out.push_back(p);
    if ((fp < -kEps && fq > kEps) || (fp > kEps && fq < -kEps)) {
      const double t = fp / (fp - fq);
      out.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), 0.0});
    }
  }
  return out;
}

double Area(const std::vector<TAcadPoint>& polygon) {
  double a = 0.0;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const TAcadPoint& p = polygon[i];
    const TAcadPoint& q = polygon[(i + 1) % polygon.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2.0;
}

// Each piece's cell: the range where its selector is least.
std::vector<Cell> CellsOf(const std::vector<TAcadPoint>& range, const std::vector<Piece>& pieces) {
  std::vector<Cell> cells;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    std::vector<TAcadPoint> polygon = range;
    for (std::size_t j = 0; j < pieces.size() && polygon.size() >= 3; ++j) {
      if (j != i) polygon = ClipBelow(polygon, pieces[i].selector - pieces[j].selector);
    }
    if (polygon.size() >= 3 && Area(polygon) > 1e-6) cells.push_back({polygon, pieces[i].height});
  }
  return cells;
}

bool OnOutline(const TAcadPoint& p, const std::vector<TAcadPoint>& polygon) {
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const TAcadPoint& a = polygon[i];
    const TAcadPoint& b = polygon[(i + 1) % polygon.size()];
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double length2 = ex * ex + ey * ey;
    if (length2 <= 0.0) continue;
    const double t = std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / length2, 0.0, 1.0);
    if (std::hypot(a.x + t * ex - p.x, a.y + t * ey - p.y) < 1e-6) return true;
  }
  return false;
}

// Edges once each, whichever way round.
class EdgeSet {
 public:
  void Add(const TAcadPoint& a, const TAcadPoint& b) {
    if (std::hypot(b.x - a.x, b.y - a.y, b.z - a.z) < 1e-6) return;
    auto key = std::make_pair(Key(a), Key(b));
    if (key.second < key.first) std::swap(key.first, key.second);
    if (seen_.insert(key).second) edges_.push_back({a, b});
  }
  std::vector<SlopeEdge> Take() { return std::move(edges_); }

 private:
  using PointKey = std::tuple<long long, long long, long long>;
  static PointKey Key(const TAcadPoint& p) {
    return {std::llround(p.x * 1e5), std::llround(p.y * 1e5), std::llround(p.z * 1e5)};
  }
  std::set<std::pair<PointKey, PointKey>> seen_;
  std::vector<SlopeEdge> edges_;
};

TAcadPoint At(const TAcadPoint& p, double z) { return {p.x, p.y, z}; }

using PlanKey = std::pair<long long, long long>;
PlanKey PlanKeyOf(const TAcadPoint& p) {
  return {std::llround(p.x * 1e5), std::llround(p.y * 1e5)};
}

// The sides of the union of convex parts that meet edge to edge: every part's side that no
// other part shares.
std::vector<std::pair<TAcadPoint, TAcadPoint>> UnionOutline(
    const std::vector<std::vector<TAcadPoint>>& parts) {
  std::map<std::pair<PlanKey, PlanKey>, int> count;
  const auto key = [](const TAcadPoint& p, const TAcadPoint& q) {
    auto k = std::make_pair(PlanKeyOf(p), PlanKeyOf(q));
    if (k.second < k.first) std::swap(k.first, k.second);
    return k;
  };
  for (const auto& part : parts) {
    for (std::size_t i = 0; i < part.size(); ++i)
      ++count[key(part[i], part[(i + 1) % part.size()])];
  }
  std::vector<std::pair<TAcadPoint, TAcadPoint>> outline;
  for (const auto& part : parts) {
    for (std::size_t i = 0; i < part.size(); ++i) {
      const TAcadPoint& p = part[i];
      const TAcadPoint& q = part[(i + 1) % part.size()];
      if (count[key(p, q)] == 1) outline.emplace_back(p, q);
    }
  }
  return outline;
}

bool OnOutline(const TAcadPoint& p, const std::vector<std::pair<TAcadPoint, TAcadPoint>>& outline) {
  for (const auto& [a, b] : outline) {
    if (OnOutline(p, std::vector<TAcadPoint>{a, b})) return true;
  }
  return false;
}

// The ground outline of the range, each cell's top outline, and a vertical edge at every top
// vertex on the range's outline up to the highest top there.
std::vector<SlopeEdge> BuildingEdges(const std::vector<std::vector<TAcadPoint>>& ranges,
                                     const std::vector<Cell>& cells) {
  EdgeSet edges;
  const auto outline = UnionOutline(ranges);
  for (const auto& [a, b] : outline) edges.Add(At(a, 0.0), At(b, 0.0));
  std::map<PlanKey, TAcadPoint> posts;
  for (const Cell& cell : cells) {
    const std::size_t n = cell.polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
      const TAcadPoint& p = cell.polygon[i];
      const TAcadPoint& q = cell.polygon[(i + 1) % n];
      edges.Add(At(p, cell.height.At(p)), At(q, cell.height.At(q)));
      if (!OnOutline(p, outline)) continue;
      const TAcadPoint top = At(p, cell.height.At(p));
      auto [it, inserted] = posts.emplace(PlanKeyOf(p), top);
      if (!inserted && top.z > it->second.z) it->second = top;
    }
  }
  for (const auto& [key, top] : posts) edges.Add(At(top, 0.0), top);
  return edges.Take();
}

std::vector<SkyCalculationPoint> Named(const std::vector<TAcadPoint>& positions,
                                       const std::string& prefix, double z) {
  std::vector<SkyCalculationPoint> points;
  for (const TAcadPoint& p : positions) {
    if (!points.empty() && std::hypot(points.back().at.x - p.x, points.back().at.y - p.y) < 1e-6) {
      continue;  // the end of one line is the start of the next
    }
    points.push_back({prefix + std::to_string(points.size() + 1), {p.x, p.y, z}});
  }
  return points;
}

void Append(std::vector<TAcadPoint>& to, const std::vector<TAcadPoint>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

TAcadPoint Moved(const TAcadPoint& p, double dx, double dy, double d) {
  return {p.x + dx * d, p.y + dy * d, 0.0};
}

// 令135条の6: the site from the planned building's setback to the 適用距離, raised to the road
// slope; 令135条の9: the points on the road's far side at the road centre's height.
std::optional<ConformingBuilding> RoadBuilding(const SlopeEnvelope& e) {
  const SlopeSite& site = e.Site();
  if (!e.HasSlope(SlopeKind::kRoad) || site.roads.size() != 1) return std::nullopt;
  const SlopeRoad& road = site.roads.front();
  const RoadSlopeValues& v = e.RoadValues();
  const double setback = e.Setbacks().road.empty() ? 0.0 : e.Setbacks().road.front();
  const double farSide = road.width + road.beyondWidth;
  const Side side = SideOf(site.boundary, road.side);
  const Linear inward = Inward(side);
  ConformingBuilding b;
  b.slope = SlopeKind::kRoad;
  std::vector<TAcadPoint> range =
      ClipBelow(site.boundary, Scaled(inward, -1.0, setback));  // inward ≥ setback
  range = ClipBelow(range, Scaled(inward, 1.0, farSide + setback - v.applicationDistance));
  if (range.size() < 3) return std::nullopt;
  b.ranges = {range};
  // d, the distance from the moved far line; 法56条3項 steps the slope up to 1.5 from 1.25·(W+2s).
  const Linear d = Scaled(inward, 1.0, farSide + setback);
  std::vector<Cell> cells;
  if (v.wideRoadStep && road.width >= 12.0) {
    const double step = 1.25 * (road.width + 2.0 * setback);
    const Linear beforeStep = Scaled(d, 1.0, -step);
    const Linear afterStep = Scaled(d, -1.0, step);
    const auto near = ClipBelow(range, beforeStep);
    const auto far = ClipBelow(range, afterStep);
    if (near.size() >= 3) cells.push_back({near, Scaled(d, v.slope, v.baseHeight)});
    if (far.size() >= 3) cells.push_back({far, Scaled(d, 1.5, v.baseHeight)});
  } else {
    cells.push_back({range, Scaled(d, v.slope, v.baseHeight)});
  }
  b.edges = BuildingEdges(b.ranges, cells);
  const double w = road.width;
  b.points = Named(
      EvenlySpaced(Moved(side.a, side.nx, side.ny, w), Moved(side.b, side.nx, side.ny, w), w / 2.0),
      "D", v.baseHeight);
  return b;
}

// The site's convex parts between every line where a road's region, 適用距離 or wide-road step
// begins (令132条, 法56条1項一号, 3項): within a part the region and each road's plane are fixed.
std::vector<std::vector<TAcadPoint>> RoadParts(const SlopeEnvelope& e) {
  const SlopeSite& site = e.Site();
  const RoadSlopeValues& v = e.RoadValues();
  std::vector<double> deemed = {0.0};
  for (const SlopeRoad& r : site.roads) deemed.push_back(r.width);
  std::vector<std::vector<TAcadPoint>> parts = {site.boundary};
  const auto splitAt = [&parts](const Linear& f) {
    std::vector<std::vector<TAcadPoint>> next;
    for (const auto& part : parts) {
      for (const Linear& g : {f, Scaled(f, -1.0, 0.0)}) {
        auto piece = ClipBelow(part, g);
        if (piece.size() >= 3 && Area(piece) > 1e-6) next.push_back(std::move(piece));
      }
    }
    parts = std::move(next);
  };
  for (std::size_t j = 0; j < site.roads.size(); ++j) {
    const SlopeRoad& road = site.roads[j];
    const double setback = e.Setbacks().road[j];
    std::vector<double> at = e.RegionLines(j);
    at.push_back(setback);
    for (double w : deemed) {
      const double farSide = std::max(w, road.width + road.beyondWidth);
      at.push_back(v.applicationDistance - farSide - setback);
      if (v.wideRoadStep && std::max(w, road.width) >= 12.0) {
        at.push_back(1.25 * (std::max(w, road.width) + 2.0 * setback) - farSide - setback);
      }
    }
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end(),
                         [](double a, double b) { return std::abs(a - b) < 1e-9; }),
             at.end());
    const Linear inward = Inward(SideOf(site.boundary, road.side));
    for (double c : at) splitAt(Scaled(inward, 1.0, -c));
  }
  return parts;
}

TAcadPoint Centroid(const std::vector<TAcadPoint>& polygon) {
  TAcadPoint c{0.0, 0.0, 0.0};
  for (const TAcadPoint& p : polygon) c.x += p.x, c.y += p.y;
  c.x /= static_cast<double>(polygon.size());
  c.y /= static_cast<double>(polygon.size());
  return c;
}

// Where a region's building faces one road: the span of its parts along the road's side.
struct Frontage {
  double from = std::numeric_limits<double>::infinity();
  double to = -std::numeric_limits<double>::infinity();
  double farWidth = 0.0;  // the road as wide as the region deems it
};

// 令135条の6第3項, 135条の9第3項: per 令132条 region the site's part where the road slope
// applies raised to it, and the points on each road's far side (taken as wide as the region
// deems it) over the span the region's part faces, at most half that width apart.
std::vector<ConformingBuilding> RoadBuildingsByRegion(const SlopeEnvelope& e) {
  const SlopeSite& site = e.Site();
  const RoadSlopeValues& v = e.RoadValues();
  struct Region {
    std::vector<std::vector<TAcadPoint>> parts;
    std::vector<Cell> cells;
    std::map<std::size_t, Frontage> frontages;
  };
  std::map<std::string, Region> regions;
  for (const auto& part : RoadParts(e)) {
    const TAcadPoint c = Centroid(part);
    const RoadRegion region = e.RegionAt(c);
    Region& r = regions[region.name];
    std::vector<Piece> pieces;
    for (std::size_t j : region.roads) {
      const auto plane = e.RoadPlaneAt(j, region.deemedWidth, c);
      if (!plane) continue;
      const Side side = SideOf(site.boundary, site.roads[j].side);
      const Linear h =
          Scaled(Inward(side), plane->slope, v.baseHeight + plane->slope * plane->offset);
      pieces.push_back({h, h});
      // The frontage counts the whole part where the slope applies, setback strips included.
      Frontage& f = r.frontages[j];
      const double length = std::hypot(side.b.x - side.a.x, side.b.y - side.a.y);
      for (const TAcadPoint& p : part) {
        const double along =
            ((p.x - side.a.x) * (side.b.x - side.a.x) + (p.y - side.a.y) * (side.b.y - side.a.y)) /
            length;
        f.from = std::min(f.from, std::clamp(along, 0.0, length));
        f.to = std::max(f.to, std::clamp(along, 0.0, length));
      }
      f.farWidth = std::max(f.farWidth, std::max(region.deemedWidth, site.roads[j].width));
    }
    bool setBack = true;  // the setback lines are among the cuts: a part is wholly in or out
    for (std::size_t j = 0; j < site.roads.size(); ++j) {
      setBack = setBack && e.InwardDistance(site.roads[j].side, c) >= e.Setbacks().road[j];
    }
    if (pieces.empty() || !setBack) continue;
    r.parts.push_back(part);
    for (Cell& cell : CellsOf(part, pieces)) r.cells.push_back(std::move(cell));
  }
  std::vector<ConformingBuilding> buildings;
  for (const char* name : {"1項", "2項", "3項"}) {
    const auto it = regions.find(name);
    if (it == regions.end() || it->second.parts.empty()) continue;
    const Region& r = it->second;
    ConformingBuilding b;
    b.slope = SlopeKind::kRoad;
    b.region = name;
    b.ranges = r.parts;
    b.edges = BuildingEdges(b.ranges, r.cells);
    std::vector<TAcadPoint> line;
    for (const auto& [j, f] : r.frontages) {
      if (f.to - f.from < 1e-6) continue;
      const Side side = SideOf(site.boundary, site.roads[j].side);
      const double length = std::hypot(side.b.x - side.a.x, side.b.y - side.a.y);
      const double ux = (side.b.x - side.a.x) / length, uy = (side.b.y - side.a.y) / length;
      const TAcadPoint from{side.a.x + ux * f.from, side.a.y + uy * f.from, 0.0};
      const TAcadPoint to{side.a.x + ux * f.to, side.a.y + uy * f.to, 0.0};
      Append(line, EvenlySpaced(Moved(from, side.nx, side.ny, f.farWidth),
                                Moved(to, side.nx, side.ny, f.farWidth), f.farWidth / 2.0));
    }
    b.points = Named(line, "D", v.baseHeight);
    buildings.push_back(std::move(b));
  }
  return buildings;
}

bool IsRoadSide(const SlopeSite& site, std::size_t i) {
  return std::any_of(site.roads.begin(), site.roads.end(),
                     [&](const SlopeRoad& r) { return r.side == i; });
}

// 令135条の7: the whole site raised to the adjacent slope with the relief above 20 m / 31 m;
// 令135条の10: the points 16 m / 12.4 m outside every adjacent side at ground level.
std::optional<ConformingBuilding> AdjacentBuilding(const SlopeEnvelope& e) {
  if (!e.HasSlope(SlopeKind::kAdjacent)) return std::nullopt;
  const SlopeSite& site = e.Site();
  const double base = e.AdjacentBase(), rise = e.AdjacentRise();
  const std::vector<double>& relief = base == 31.0 ? e.Setbacks().above31 : e.Setbacks().above20;
  ConformingBuilding b;
  b.slope = SlopeKind::kAdjacent;
  b.ranges = {site.boundary};
  std::vector<Piece> pieces;
  std::vector<TAcadPoint> line;
  const double offset = rise == 2.5 ? 12.4 : 16.0;
  const double pitch = rise == 2.5 ? 6.2 : 8.0;
  for (std::size_t i = 0; i < site.boundary.size(); ++i) {
    if (IsRoadSide(site, i)) continue;
    const Side s = SideOf(site.boundary, i);
    const Linear h = Scaled(Inward(s), rise, base + rise * (i < relief.size() ? relief[i] : 0.0));
    pieces.push_back({h, h});
    Append(line,
           EvenlySpaced(Moved(s.a, s.nx, s.ny, offset), Moved(s.b, s.nx, s.ny, offset), pitch));
  }
  if (pieces.empty()) return std::nullopt;
  b.edges = BuildingEdges(b.ranges, CellsOf(site.boundary, pieces));
  b.points = Named(line, "R", 0.0);
  return b;
}

// 令135条の8: the whole site raised to the north slope, the distance taken due true north to
// the side the north ray leaves by (across a north road to its far side); 令135条の11: the points
// 4 m / 8 m due true north of every north-facing adjacent side at ground level.
std::optional<ConformingBuilding> NorthBuilding(const SlopeEnvelope& e) {
  if (!e.HasSlope(SlopeKind::kNorth)) return std::nullopt;
  const SlopeSite& site = e.Site();
  const double angle = e.Conditions().trueNorthDegrees * std::numbers::pi / 180.0;
  const double nx = std::cos(angle), ny = std::sin(angle);
  const double base = e.NorthBase();
  const double offset = base == 5.0 ? 4.0 : 8.0;
  const double pitch = base == 5.0 ? 1.0 : 2.0;
  ConformingBuilding b;
  b.slope = SlopeKind::kNorth;
  b.ranges = {site.boundary};
  std::vector<Piece> pieces;
  std::vector<TAcadPoint> line;
  for (std::size_t i = 0; i < site.boundary.size(); ++i) {
    const Side s = SideOf(site.boundary, i);
    const double outward = nx * s.nx + ny * s.ny;
    if (outward <= 1e-12) continue;
    const Linear t = Scaled(Inward(s), 1.0 / outward, 0.0);  // along the north ray
    double across = 0.0;
    for (const SlopeRoad& road : site.roads) {
      if (road.side == i)
        across += road.width + (road.beyondIsWater ? road.beyondWidth / 2.0 : 0.0);
    }
    pieces.push_back({t, Scaled(t, 1.25, base + 1.25 * across / outward)});
    if (!IsRoadSide(site, i)) {
      Append(line, EvenlySpaced(Moved(s.a, nx, ny, offset), Moved(s.b, nx, ny, offset), pitch));
    }
  }
  if (pieces.empty()) return std::nullopt;
  b.edges = BuildingEdges(b.ranges, CellsOf(site.boundary, pieces));
  b.points = Named(line, "N", 0.0);
  return b;
}

// The parameter interval of a–b inside the convex polygon, with the side that cut each end.
struct Cut {
  double t0 = 0.0, t1 = 1.0;
  int side0 = -1, side1 = -1;
};

std::optional<Cut> CutToRange(const TAcadPoint& a, const TAcadPoint& b,
                              const std::vector<TAcadPoint>& range) {
  Cut c;
  for (std::size_t i = 0; i < range.size(); ++i) {
    const Side s = SideOf(range, i);
    const Linear outside = Scaled(Inward(s), -1.0, 0.0);  // > 0 beyond the side
    const double fa = outside.At(a), fb = outside.At(b);
    if (fa > kEps && fb > kEps) return std::nullopt;
    if (fa > kEps || fb > kEps) {
      const double t = fa / (fa - fb);
      if (fa > kEps && t > c.t0) {
        c.t0 = t;
        c.side0 = static_cast<int>(i);
      } else if (fb > kEps && t < c.t1) {
        c.t1 = t;
        c.side1 = static_cast<int>(i);
      }
    }
  }
  if (c.t1 - c.t0 < 1e-9) return std::nullopt;
  return c;
}

TAcadPoint Lerp(const TAcadPoint& a, const TAcadPoint& b, double t) {
  return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}

// Nothing above the point's plane leaves the whole sky open.
std::optional<double> FactorOf(Workspace& ws, const SkyProjectionParameters& p, SkyVariant variant,
                               RunMonitor& run) {
  const BuildingSkyFactor f = SkyFactorOf(ws, p, kDiagramScale, variant, run);
  if (f.line == SkyLineResult::kTooFewSegments) return 100.0;
  return f.factor;
}

}  // namespace

std::vector<TAcadPoint> EvenlySpaced(const TAcadPoint& a, const TAcadPoint& b, double pitch) {
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  const int n = std::max(1, static_cast<int>(std::ceil(length / pitch - 1e-9)));
  std::vector<TAcadPoint> points;
  for (int i = 0; i <= n; ++i) {
    const double t = static_cast<double>(i) / n;
    points.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), 0.0});
  }
  return points;
}

std::vector<ConformingBuilding> MakeConformingBuildings(const SlopeEnvelope& envelope) {
  std::vector<ConformingBuilding> buildings;
  if (envelope.HasSlope(SlopeKind::kRoad) && envelope.Site().roads.size() >= 2) {
    buildings = RoadBuildingsByRegion(envelope);
  }
  for (auto make : {RoadBuilding, AdjacentBuilding, NorthBuilding}) {
    if (auto b = make(envelope)) buildings.push_back(std::move(*b));
  }
  return buildings;
}

std::vector<SlopeEdge> ClipToRange(const std::vector<SlopeEdge>& building,
                                   const std::vector<TAcadPoint>& range) {
  EdgeSet edges;
  std::map<int, std::vector<TAcadPoint>> cutsBySide;
  for (const SlopeEdge& edge : building) {
    const auto cut = CutToRange(edge.a, edge.b, range);
    if (!cut) continue;
    const TAcadPoint a = Lerp(edge.a, edge.b, cut->t0), b = Lerp(edge.a, edge.b, cut->t1);
    edges.Add(a, b);
    for (const auto& [side, p] : {std::make_pair(cut->side0, a), std::make_pair(cut->side1, b)}) {
      if (side < 0 || p.z <= kEps) continue;
      edges.Add(At(p, 0.0), p);
      cutsBySide[side].push_back(p);
    }
  }
  // The cut face's top: consecutive cuts along the side at one height.
  for (auto& [side, cuts] : cutsBySide) {
    const Side s = SideOf(range, static_cast<std::size_t>(side));
    const auto along = [&](const TAcadPoint& p) {
      return (p.x - s.a.x) * s.ny - (p.y - s.a.y) * s.nx;
    };
    std::sort(cuts.begin(), cuts.end(), [&](const TAcadPoint& p, const TAcadPoint& q) {
      return std::abs(p.z - q.z) > 1e-6 ? p.z < q.z : along(p) < along(q);
    });
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
      if (std::abs(cuts[i].z - cuts[i + 1].z) <= 1e-6) edges.Add(cuts[i], cuts[i + 1]);
    }
  }
  return edges.Take();
}

std::vector<SlopeEdge> ClipToRanges(const std::vector<SlopeEdge>& building,
                                    const std::vector<std::vector<TAcadPoint>>& ranges) {
  EdgeSet edges;
  for (const auto& range : ranges) {
    for (const SlopeEdge& e : ClipToRange(building, range)) edges.Add(e.a, e.b);
  }
  return edges.Take();
}

LineList ToDrawingEdges(const std::vector<SlopeEdge>& edges, double unitsPerMetre) {
  LineList lines;
  int32_t id = 0;
  const auto scaled = [&](const TAcadPoint& p) {
    return TAcadPoint{p.x * unitsPerMetre, p.y * unitsPerMetre, p.z * unitsPerMetre};
  };
  for (const SlopeEdge& e : edges) {
    TLineEnt line;
    line.id = ++id;
    line.st = scaled(e.a);
    line.ed = scaled(e.b);
    lines.push_back(line);
  }
  return lines;
}

std::vector<SlopeSkyCheck> CompareSkyFactors(const std::vector<ConformingBuilding>& buildings,
                                             const std::vector<SlopeEdge>& planned,
                                             double trueNorthDegrees, double marginPoints) {
  // The projection takes the drawing to lie in the positive quadrant: everything is moved there.
  double minX = 0.0, minY = 0.0;
  const auto reach = [&](const TAcadPoint& p) {
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
  };
  for (const SlopeEdge& e : planned) reach(e.a), reach(e.b);
  for (const ConformingBuilding& b : buildings) {
    for (const SlopeEdge& e : b.edges) reach(e.a), reach(e.b);
    for (const SkyCalculationPoint& p : b.points) reach(p.at);
  }
  const TAcadPoint shift{1.0 - minX, 1.0 - minY, 0.0};
  const auto shifted = [&](std::vector<SlopeEdge> edges) {
    for (SlopeEdge& e : edges) {
      for (TAcadPoint* p : {&e.a, &e.b}) p->x += shift.x, p->y += shift.y;
    }
    return edges;
  };

  std::vector<SlopeSkyCheck> checks;
  UnwatchedRun run;
  Workspace ws;
  for (const ConformingBuilding& b : buildings) {
    LineList conforming = ToDrawingEdges(shifted(b.edges), kUnitsPerMetre);
    ws.BuildingEdges = ToDrawingEdges(shifted(ClipToRanges(planned, b.ranges)), kUnitsPerMetre);
    std::vector<SkyVerdictPoint> points;
    for (const SkyCalculationPoint& point : b.points) {
      SkyProjectionParameters p;
      p.measurementPoint = {(point.at.x + shift.x) * kUnitsPerMetre,
                            (point.at.y + shift.y) * kUnitsPerMetre, 0.0};
      p.planeHeight = point.at.z * kUnitsPerMetre;
      p.northDegrees = trueNorthDegrees;
      p.radius = kDiagramRadius * kDiagramScale;
      SkyVerdictPoint v{point.name, point.at.x, point.at.y, point.at.z, std::nullopt, std::nullopt};
      v.planned = FactorOf(ws, p, SkyVariant::kInscribed, run);
      {
        BuildingInPlace swapped(ws, conforming);
        v.conforming = FactorOf(ws, p, SkyVariant::kCircumscribed, run);
      }
      points.push_back(v);
    }
    checks.push_back({b.slope, b.region, JudgeSkyFactors(points, marginPoints)});
  }
  return checks;
}

}  // namespace vorn
