#include "compliance/slopes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "compliance/relieved_boundary.h"
#include "geometry/point_ops.h"

namespace vorn {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Lengths closer than this are one (metres): far below any drawing's precision.
constexpr double kTolerance = 1e-9;

// 別表第三: the (ろ) bands are 以下 their bound, the last one above the one before.
std::vector<RoadSlopeRow> MakeRoadRows() {
  return {
      {"一", {200, 300, 400}, {20, 25, 30, 35}, 1.25},
      {"二", {400, 600, 800, 1000, 1100, 1200}, {20, 25, 30, 35, 40, 45, 50}, 1.5},
      {"三", {200, 300, 400}, {20, 25, 30, 35}, 1.5},
      {"五", {200, 300}, {20, 25, 30}, 1.25},  // the slope: 1.25 or 1.5 as designated
  };
}

std::vector<SlopeZone> MakeZones() {
  const std::vector<RoadSlopeRow>& rows = RoadSlopeTable();
  const RoadSlopeRow* one = &rows[0];
  const RoadSlopeRow* two = &rows[1];
  const RoadSlopeRow* three = &rows[2];
  const RoadSlopeRow* five = &rows[3];
  using A = AdjacentClass;
  using N = NorthClass;
  // name, short, 別表第三 row, 法52条2項 tenths, adjacent, north, 法55条, 法56条3項, 備考三
  return {
      {"第一種低層住居専用地域", "一低層", one, 4, A::kNone, N::kLowRise, true, false, false},
      {"第二種低層住居専用地域", "二低層", one, 4, A::kNone, N::kLowRise, true, false, false},
      {"田園住居地域", "田園住居", one, 4, A::kNone, N::kLowRise, true, false, false},
      {"第一種中高層住居専用地域", "一中高層", one, 4, A::kResidential, N::kMidHigh, false, true,
       true},
      {"第二種中高層住居専用地域", "二中高層", one, 4, A::kResidential, N::kMidHigh, false, true,
       true},
      {"第一種住居地域", "一住居", one, 4, A::kResidential, N::kNone, false, true, true},
      {"第二種住居地域", "二住居", one, 4, A::kResidential, N::kNone, false, true, true},
      {"準住居地域", "準住居", one, 4, A::kResidential, N::kNone, false, true, true},
      {"近隣商業地域", "近商", two, 6, A::kCommercial, N::kNone, false, false, false},
      {"商業地域", "商業", two, 6, A::kCommercial, N::kNone, false, false, false},
      {"準工業地域", "準工", three, 6, A::kCommercial, N::kNone, false, false, false},
      {"工業地域", "工業", three, 6, A::kCommercial, N::kNone, false, false, false},
      {"工業専用地域", "工専", three, 6, A::kCommercial, N::kNone, false, false, false},
      {"指定なし", "指定なし", five, 6, A::kUnzoned, N::kNone, false, false, false},
  };
}

bool IsMidHigh(const SlopeZone& zone) { return zone.north == NorthClass::kMidHigh; }

struct Side {
  TAcadPoint a, b;
  double nx = 0.0, ny = 0.0;  // outward unit normal (right of a counter-clockwise side)
};

Side SideOf(const std::vector<TAcadPoint>& boundary, std::size_t i) {
  Side s;
  s.a = boundary[i];
  s.b = boundary[(i + 1) % boundary.size()];
  const double length = std::hypot(s.b.x - s.a.x, s.b.y - s.a.y);
  if (length > 0.0) {
    s.nx = (s.b.y - s.a.y) / length;
    s.ny = -(s.b.x - s.a.x) / length;
  }
  return s;
}

double Cross(const TAcadPoint& o, const TAcadPoint& a, const TAcadPoint& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool SegmentsCross(const TAcadPoint& a, const TAcadPoint& b, const TAcadPoint& c,
                   const TAcadPoint& d) {
  const double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 &&
         d4 != 0;
}

// Horizontal distance between two segments.
double SegmentsDistance(const TAcadPoint& a, const TAcadPoint& b, const TAcadPoint& c,
                        const TAcadPoint& d) {
  if (SegmentsCross(a, b, c, d)) return 0.0;
  return std::min({DistanceToSegment(a, c, d), DistanceToSegment(b, c, d),
                   DistanceToSegment(c, a, b), DistanceToSegment(d, a, b)});
}

// The part of an edge above `height`, if any.
std::optional<SlopeEdge> PartAbove(const SlopeEdge& e, double height) {
  const bool aAbove = e.a.z > height, bAbove = e.b.z > height;
  if (!aAbove && !bAbove) return std::nullopt;
  if (aAbove && bAbove) return e;
  const double t = (height - e.a.z) / (e.b.z - e.a.z);
  const TAcadPoint cut{e.a.x + t * (e.b.x - e.a.x), e.a.y + t * (e.b.y - e.a.y), height};
  return aAbove ? SlopeEdge{e.a, cut} : SlopeEdge{cut, e.b};
}

double SmallestDistanceAbove(const std::vector<SlopeEdge>& building, double height,
                             const Side& side) {
  double best = kInfinity;
  for (const SlopeEdge& e : building) {
    if (const auto part = PartAbove(e, height)) {
      best = std::min(best, SegmentsDistance(part->a, part->b, side.a, side.b));
    }
  }
  return std::isfinite(best) ? best : 0.0;
}

// 令132条2項: within twice the width, or 10 m less half the width for a road under 4 m.
double SecondRegionReach(double width) {
  return std::min(width < 4.0 ? 10.0 - width / 2.0 : 2.0 * width, 35.0);
}

}  // namespace

const char* SlopeKindName(SlopeKind kind) {
  switch (kind) {
    case SlopeKind::kRoad:
      return "road";
    case SlopeKind::kAdjacent:
      return "adjacent";
    case SlopeKind::kNorth:
      return "north";
  }
  return "";
}

const char* SlopeKindCaption(SlopeKind kind) {
  switch (kind) {
    case SlopeKind::kRoad:
      return "道路斜線";
    case SlopeKind::kAdjacent:
      return "隣地斜線";
    case SlopeKind::kNorth:
      return "北側斜線";
  }
  return "";
}

const std::vector<RoadSlopeRow>& RoadSlopeTable() {
  static const std::vector<RoadSlopeRow> kRows = MakeRoadRows();
  return kRows;
}

const std::vector<SlopeZone>& SlopeZoneTable() {
  static const std::vector<SlopeZone> kZones = MakeZones();
  return kZones;
}

const SlopeZone* FindSlopeZone(const std::string& name) {
  for (const SlopeZone& zone : SlopeZoneTable()) {
    if (zone.name == name) return &zone;
  }
  return nullptr;
}

std::string SlopeConditionsProblem(const SlopeConditions& c) {
  if (c.zone == nullptr) return "no zone";
  const SlopeZone& zone = *c.zone;
  if (!(c.farPercent > 0.0 && c.farPercent < 10000.0)) {
    return "the designated floor area ratio must be above 0 %";
  }
  if (c.adjacentDesignated25) {
    if (zone.adjacent == AdjacentClass::kNone) return zone.name + " has no adjacent slope";
    // 法56条1項二号イ: not in 中高層 zones whose 容積率 is at most 30/10.
    if (IsMidHigh(zone) && c.farPercent <= 300.0) {
      return "the adjacent slope 2.5 cannot be designated in " + zone.name +
             " with a floor area ratio of 300 % or less";
    }
  }
  if (c.designatedRoadArea) {
    // 別表第三備考三: 中高層 zones only with a 容積率 of 40/10 or more.
    if (!zone.designatedRoadArea || (IsMidHigh(zone) && c.farPercent < 400.0)) {
      return "the road slope area of 別表第三備考三 cannot be designated in " + zone.name +
             (IsMidHigh(zone) ? " with a floor area ratio under 400 %" : "");
    }
  }
  if (c.unzonedRoadSlope != 1.25 && c.unzonedRoadSlope != 1.5) {
    return "the road slope where no zone is designated must be 1.25 or 1.5";
  }
  if (c.absoluteHeight != 10.0 && c.absoluteHeight != 12.0) {
    return "the absolute height must be 10 m or 12 m";
  }
  if (!std::isfinite(c.roadLevel) || std::abs(c.roadLevel) > 1000.0) {
    return "the road level must be a height in metres";
  }
  if (!std::isfinite(c.trueNorthDegrees)) return "true north must be an angle";
  return {};
}

SlopeSite MakeSlopeSite(std::vector<TAcadPoint> boundary, const std::vector<RoadPick>& roads) {
  SlopeSite site;
  site.boundary = CounterClockwise(std::move(boundary));
  for (const RoadPick& pick : roads) {
    site.roads.push_back(
        {NearestSide(site.boundary, pick.nearSide), pick.width, pick.beyondWidth, false});
  }
  return site;
}

std::vector<SlopeEdge> EdgesInMetres(const std::vector<TLineEnt>& edges, double unitsPerMetre) {
  std::vector<SlopeEdge> out;
  out.reserve(edges.size());
  const auto scaled = [&](const TAcadPoint& p) {
    return TAcadPoint{p.x / unitsPerMetre, p.y / unitsPerMetre, p.z / unitsPerMetre};
  };
  for (const TLineEnt& e : edges) out.push_back({scaled(e.st), scaled(e.ed)});
  return out;
}

SlopeSetbacks MeasureSetbacks(const SlopeSite& site, const std::vector<SlopeEdge>& building) {
  SlopeSetbacks s;
  for (const SlopeRoad& road : site.roads) {
    const Side side = SideOf(site.boundary, road.side);
    double best = kInfinity;
    for (const SlopeEdge& e : building) {
      best = std::min(best, SegmentsDistance(e.a, e.b, side.a, side.b));
    }
    s.road.push_back(std::isfinite(best) ? best : 0.0);
  }
  for (std::size_t i = 0; i < site.boundary.size(); ++i) {
    const Side side = SideOf(site.boundary, i);
    s.above20.push_back(SmallestDistanceAbove(building, 20.0, side));
    s.above31.push_back(SmallestDistanceAbove(building, 31.0, side));
  }
  return s;
}

double AppliedFarPercent(const SlopeConditions& c, const SlopeSite& site) {
  double widest = 0.0;
  for (const SlopeRoad& road : site.roads) widest = std::max(widest, road.width);
  if (site.roads.empty() || widest >= 12.0 || c.zone == nullptr) return c.farPercent;
  // In tenths, so that a 6 m road's 240 % is 240 and not a hair above it.
  return std::min(c.farPercent, widest * c.zone->roadWidthTenths * 10.0);
}

RoadSlopeValues RoadValuesOf(const SlopeConditions& c, const SlopeSite& site) {
  RoadSlopeValues v;
  const RoadSlopeRow& row = *c.zone->roadRow;
  const double far = AppliedFarPercent(c, site);
  std::size_t band = 0;
  // The 容積率 may carry the rounding of its computation: a hair above a bound is the bound.
  while (band < row.farUpTo.size() && far > row.farUpTo[band] + 1e-9) ++band;
  v.applicationDistance = row.distances[band];
  v.slope = row.slope;
  if (c.zone->adjacent == AdjacentClass::kUnzoned) v.slope = c.unzonedRoadSlope;
  if (c.designatedRoadArea && c.zone->designatedRoadArea) {
    // 備考三: 25→20, 30→25, 35→30 m and 1.5.
    if (v.applicationDistance > 20.0) v.applicationDistance -= 5.0;
    v.slope = 1.5;
  }
  v.wideRoadStep = c.zone->wideRoadStep;
  const double siteAboveRoad = -c.roadLevel;
  v.baseHeight = c.roadLevel + (siteAboveRoad >= 1.0 ? (siteAboveRoad - 1.0) / 2.0 : 0.0);
  return v;
}

SlopeEnvelope::SlopeEnvelope(SlopeConditions conditions, SlopeSite site, SlopeSetbacks setbacks)
    : c_(std::move(conditions)), site_(std::move(site)), setbacks_(std::move(setbacks)) {
  road_ = RoadValuesOf(c_, site_);
  farApplied_ = AppliedFarPercent(c_, site_);
  roadSide_.assign(site_.boundary.size(), false);
  for (const SlopeRoad& r : site_.roads) roadSide_[r.side] = true;
  setbacks_.road.resize(site_.roads.size(), 0.0);
  setbacks_.above20.resize(site_.boundary.size(), 0.0);
  setbacks_.above31.resize(site_.boundary.size(), 0.0);
}

bool SlopeEnvelope::HasSlope(SlopeKind kind) const {
  switch (kind) {
    case SlopeKind::kRoad:
      return !site_.roads.empty();
    case SlopeKind::kAdjacent:
      return c_.zone->adjacent != AdjacentClass::kNone;
    case SlopeKind::kNorth:
      return c_.zone->north == NorthClass::kLowRise ||
             (c_.zone->north == NorthClass::kMidHigh && !c_.shadowOrdinance);
  }
  return false;
}

bool SlopeEnvelope::Inside(const TAcadPoint& p) const {
  if (site_.boundary.size() < 3) return false;
  if (InsidePolygon(site_.boundary, p)) return true;
  return DistanceToPolygon(site_.boundary, p) <= 1e-6;
}

double SlopeEnvelope::InwardDistance(std::size_t side, const TAcadPoint& p) const {
  const Side s = SideOf(site_.boundary, side);
  return -((p.x - s.a.x) * s.nx + (p.y - s.a.y) * s.ny);
}

RoadRegion SlopeEnvelope::RegionAt(const TAcadPoint& p) const {
  RoadRegion region;
  const std::size_t n = site_.roads.size();
  if (n == 0) return region;
  if (n == 1) {
    region.roads = {0};
    return region;
  }
  std::size_t widest = 0;
  for (std::size_t j = 1; j < n; ++j) {
    if (site_.roads[j].width > site_.roads[widest].width) widest = j;
  }
  const double a = site_.roads[widest].width;
  const auto x = [&](std::size_t j) { return InwardDistance(site_.roads[j].side, p); };
  bool beyondOthers = true;  // more than 10 m from every other road's centre line
  for (std::size_t j = 0; j < n; ++j) {
    if (j != widest && x(j) + site_.roads[j].width / 2.0 <= 10.0 + kTolerance) beyondOthers = false;
  }
  if (x(widest) <= std::min(2.0 * a, 35.0) + kTolerance || beyondOthers) {
    region.name = "1項";
    for (std::size_t j = 0; j < n; ++j) region.roads.push_back(j);
    region.deemedWidth = a;
    return region;
  }
  std::vector<std::size_t> near;
  double nearWidest = 0.0;
  for (std::size_t j = 0; j < n; ++j) {
    if (x(j) <= SecondRegionReach(site_.roads[j].width) + kTolerance) {
      near.push_back(j);
      nearWidest = std::max(nearWidest, site_.roads[j].width);
    }
  }
  if (near.size() >= 2) {
    region.name = "2項";
    region.roads = near;
    region.deemedWidth = nearWidest;
    return region;
  }
  // Outside both: the roads whose 10 m band holds the point, each as it is.
  region.name = "3項";
  for (std::size_t j = 0; j < n; ++j) {
    if (j != widest && x(j) + site_.roads[j].width / 2.0 <= 10.0 + kTolerance) {
      region.roads.push_back(j);
    }
  }
  return region;
}

std::vector<double> SlopeEnvelope::RegionLines(std::size_t j) const {
  const double width = site_.roads[j].width;
  return {std::min(2.0 * width, 35.0), 10.0 - width / 2.0, SecondRegionReach(width)};
}

std::vector<std::string> SlopeEnvelope::RoadRegionNames() const {
  if (site_.roads.empty()) return {};
  if (site_.roads.size() == 1) return {""};
  double xmin = kInfinity, ymin = kInfinity, xmax = -kInfinity, ymax = -kInfinity;
  for (const TAcadPoint& v : site_.boundary) {
    xmin = std::min(xmin, v.x);
    ymin = std::min(ymin, v.y);
    xmax = std::max(xmax, v.x);
    ymax = std::max(ymax, v.y);
  }
  const int steps = 200;
  bool seen[3] = {false, false, false};
  const char* names[3] = {"1項", "2項", "3項"};
  for (int i = 0; i <= steps; ++i) {
    for (int k = 0; k <= steps; ++k) {
      const TAcadPoint p{xmin + (xmax - xmin) * i / steps, ymin + (ymax - ymin) * k / steps, 0.0};
      if (!InsidePolygon(site_.boundary, p)) continue;
      const std::string name = RegionAt(p).name;
      for (int r = 0; r < 3; ++r) seen[r] = seen[r] || name == names[r];
    }
  }
  std::vector<std::string> out;
  for (int r = 0; r < 3; ++r) {
    if (seen[r]) out.push_back(names[r]);
  }
  if (out.empty()) out.push_back("1項");
  return out;
}

std::optional<RoadPlane> SlopeEnvelope::RoadPlaneAt(std::size_t j, double deemedWidth,
                                                    const TAcadPoint& p) const {
  const SlopeRoad& road = site_.roads[j];
  const double setback = setbacks_.road[j];
  // 令134条: the far side of the open space beyond; 令132条: the road as wide as the widest.
  const double farSide = std::max(deemedWidth, road.width + road.beyondWidth);
  const double d = InwardDistance(road.side, p) + farSide + setback;
  if (d > road_.applicationDistance + kTolerance) return std::nullopt;
  const double width = std::max(deemedWidth, road.width);
  RoadPlane plane{road_.slope, farSide + setback};
  // 法56条3項, 4項: 1.5 from 1.25·(W + 2s) on, the envelope stepping up there.
  if (road_.wideRoadStep && width >= 12.0 && d >= 1.25 * (width + 2.0 * setback) - kTolerance) {
    plane.slope = 1.5;
  }
  return plane;
}

double SlopeEnvelope::RoadLimitFor(std::size_t j, double deemedWidth, const TAcadPoint& p,
                                   double* distance) const {
  const auto plane = RoadPlaneAt(j, deemedWidth, p);
  if (!plane) return kInfinity;
  const double d = InwardDistance(site_.roads[j].side, p) + plane->offset;
  if (distance != nullptr) *distance = d;
  return road_.baseHeight + plane->slope * d;
}

std::optional<RoadLimit> SlopeEnvelope::RoadLimitDetailAt(const TAcadPoint& p) const {
  if (!HasSlope(SlopeKind::kRoad) || !Inside(p)) return std::nullopt;
  const RoadRegion region = RegionAt(p);
  std::optional<RoadLimit> best;
  for (std::size_t j : region.roads) {
    double d = 0.0;
    const double limit = RoadLimitFor(j, region.deemedWidth, p, &d);
    if (std::isfinite(limit) && (!best || limit < best->limit)) best = RoadLimit{limit, j, d};
  }
  return best;
}

std::optional<double> SlopeEnvelope::RoadLimitAt(const TAcadPoint& p) const {
  const auto detail = RoadLimitDetailAt(p);
  if (!detail) return std::nullopt;
  return detail->limit;
}

double SlopeEnvelope::AdjacentBase() const {
  switch (c_.zone->adjacent) {
    case AdjacentClass::kCommercial:
      return 31.0;
    case AdjacentClass::kResidential:
    case AdjacentClass::kUnzoned:
      return c_.adjacentDesignated25 ? 31.0 : 20.0;
    case AdjacentClass::kNone:
      break;
  }
  return 0.0;
}

double SlopeEnvelope::AdjacentRise() const { return AdjacentBase() == 31.0 ? 2.5 : 1.25; }

std::optional<double> SlopeEnvelope::AdjacentLimitAt(const TAcadPoint& p) const {
  if (!HasSlope(SlopeKind::kAdjacent) || !Inside(p)) return std::nullopt;
  const double base = AdjacentBase();
  const double rise = AdjacentRise();
  const std::vector<double>& relief = base == 31.0 ? setbacks_.above31 : setbacks_.above20;
  double best = kInfinity;
  for (std::size_t i = 0; i < site_.boundary.size(); ++i) {
    if (roadSide_[i]) continue;
    const Side s = SideOf(site_.boundary, i);
    best = std::min(best, base + rise * (DistanceToSegment(p, s.a, s.b) + relief[i]));
  }
  if (!std::isfinite(best)) return std::nullopt;
  return best;
}

double SlopeEnvelope::NorthBase() const {
  return c_.zone->north == NorthClass::kLowRise ? 5.0 : 10.0;
}

std::optional<double> SlopeEnvelope::NorthDistance(const TAcadPoint& p) const {
  const double angle = c_.trueNorthDegrees * std::numbers::pi / 180.0;
  const double dx = std::cos(angle), dy = std::sin(angle);
  std::optional<double> bestT, bestDistance;
  for (std::size_t i = 0; i < site_.boundary.size(); ++i) {
    const Side s = SideOf(site_.boundary, i);
    const double outward = dx * s.nx + dy * s.ny;
    if (outward <= 1e-12) continue;  // the ray only leaves through sides that face it
    const double ex = s.b.x - s.a.x, ey = s.b.y - s.a.y;
    const double denominator = dx * ey - dy * ex;
    if (std::abs(denominator) < 1e-15) continue;
    const double t = ((s.a.x - p.x) * ey - (s.a.y - p.y) * ex) / denominator;
    const double u = ((s.a.x - p.x) * dy - (s.a.y - p.y) * dx) / denominator;
    if (t < -1e-7 || u < -1e-9 || u > 1.0 + 1e-9) continue;
    double distance = std::max(t, 0.0);
    for (const SlopeRoad& road : site_.roads) {
      if (road.side != i) continue;
      // Across the north road to its far side (令135条の4: water beyond moves it half its width).
      distance += (road.width + (road.beyondIsWater ? road.beyondWidth / 2.0 : 0.0)) / outward;
    }
    if (!bestT || t < *bestT - 1e-9) {
      bestT = t;
      bestDistance = distance;
    } else if (std::abs(t - *bestT) <= 1e-9) {
      bestDistance = std::min(*bestDistance, distance);
    }
  }
  return bestDistance;
}

std::optional<double> SlopeEnvelope::NorthLimitAt(const TAcadPoint& p) const {
  if (!HasSlope(SlopeKind::kNorth) || !Inside(p)) return std::nullopt;
  const auto distance = NorthDistance(p);
  if (!distance) return std::nullopt;
  return NorthBase() + 1.25 * *distance;
}

std::optional<double> SlopeEnvelope::AbsoluteLimit() const {
  if (!c_.zone->absoluteHeight) return std::nullopt;
  return c_.absoluteHeight;
}

std::optional<double> SlopeEnvelope::LimitAt(SlopeKind kind, const TAcadPoint& p) const {
  switch (kind) {
    case SlopeKind::kRoad:
      return RoadLimitAt(p);
    case SlopeKind::kAdjacent:
      return AdjacentLimitAt(p);
    case SlopeKind::kNorth:
      return NorthLimitAt(p);
  }
  return std::nullopt;
}

std::optional<double> SlopeEnvelope::LimitAt(const TAcadPoint& p) const {
  std::optional<double> lowest = Inside(p) ? AbsoluteLimit() : std::nullopt;
  for (SlopeKind kind : {SlopeKind::kRoad, SlopeKind::kAdjacent, SlopeKind::kNorth}) {
    const auto limit = LimitAt(kind, p);
    if (limit && (!lowest || *limit < *lowest)) lowest = limit;
  }
  return lowest;
}

std::vector<SlopeEnvelope::RoadLine> SlopeEnvelope::ApplicationLines() const {
  std::vector<RoadLine> lines;
  double widest = 0.0;
  for (const SlopeRoad& road : site_.roads) widest = std::max(widest, road.width);
  for (std::size_t j = 0; j < site_.roads.size(); ++j) {
    const SlopeRoad& road = site_.roads[j];
    std::vector<double> farSides = {road.width + road.beyondWidth};
    if (site_.roads.size() > 1 && widest > farSides[0]) farSides.push_back(widest);
    const Side s = SideOf(site_.boundary, road.side);
    const double ux = -s.ny, uy = s.nx;  // along the side
    for (double farSide : farSides) {
      const double inward = road_.applicationDistance - farSide - setbacks_.road[j];
      if (inward <= 0.0) continue;
      const TAcadPoint origin{s.a.x - inward * s.nx, s.a.y - inward * s.ny, 0.0};
      // The line clipped to the site: its crossings with the boundary, outermost pair.
      double lo = kInfinity, hi = -kInfinity;
      for (std::size_t i = 0; i < site_.boundary.size(); ++i) {
        const Side e = SideOf(site_.boundary, i);
        const double ex = e.b.x - e.a.x, ey = e.b.y - e.a.y;
        const double denominator = ux * ey - uy * ex;
        if (std::abs(denominator) < 1e-15) continue;
        const double t = ((e.a.x - origin.x) * ey - (e.a.y - origin.y) * ex) / denominator;
        const double u = ((e.a.x - origin.x) * uy - (e.a.y - origin.y) * ux) / denominator;
        if (u < -1e-9 || u > 1.0 + 1e-9) continue;
        lo = std::min(lo, t);
        hi = std::max(hi, t);
      }
      if (!(hi > lo)) continue;
      lines.push_back({j,
                       {origin.x + lo * ux, origin.y + lo * uy, 0.0},
                       {origin.x + hi * ux, origin.y + hi * uy, 0.0}});
    }
  }
  return lines;
}

std::vector<TAcadPoint> EdgeSamples(const SlopeEnvelope& envelope, const SlopeEdge& edge,
                                    double spacing) {
  const double length = std::hypot(edge.b.x - edge.a.x, edge.b.y - edge.a.y);
  const int n = std::max(1, static_cast<int>(std::ceil(length / spacing)));
  std::vector<double> ts;
  for (int i = 0; i <= n; ++i) ts.push_back(static_cast<double>(i) / n);
  // Where an inward distance from a road side passes a value at which a road limit jumps or
  // a region ends, a sample on each side of it.
  const SlopeSite& site = envelope.Site();
  const RoadSlopeValues& v = envelope.RoadValues();
  double widest = 0.0;
  for (const SlopeRoad& r : site.roads) widest = std::max(widest, r.width);
  for (std::size_t j = 0; j < site.roads.size(); ++j) {
    const SlopeRoad& r = site.roads[j];
    const double s = envelope.Setbacks().road[j];
    std::vector<double> values = {std::min(2.0 * widest, 35.0), 10.0 - r.width / 2.0,
                                  SecondRegionReach(r.width)};
    for (double far : {r.width + r.beyondWidth, std::max(widest, r.width + r.beyondWidth)}) {
      values.push_back(v.applicationDistance - far - s);
      for (double w : {r.width, widest}) values.push_back(1.25 * (w + 2.0 * s) - far - s);
    }
    const Side side = SideOf(site.boundary, r.side);
    const double xa = -((edge.a.x - side.a.x) * side.nx + (edge.a.y - side.a.y) * side.ny);
    const double xb = -((edge.b.x - side.a.x) * side.nx + (edge.b.y - side.a.y) * side.ny);
    if (std::abs(xb - xa) < 1e-12) continue;
    for (double value : values) {
      const double t = (value - xa) / (xb - xa);
      const double straddle = 1e-7 / std::max(length, 1e-7);  // 0.1 µm each side
      for (double u : {t - straddle, t + straddle}) {
        if (u > 0.0 && u < 1.0) ts.push_back(u);
      }
    }
  }
  std::sort(ts.begin(), ts.end());
  std::vector<TAcadPoint> points;
  for (double t : ts) {
    points.push_back({edge.a.x + t * (edge.b.x - edge.a.x), edge.a.y + t * (edge.b.y - edge.a.y),
                      edge.a.z + t * (edge.b.z - edge.a.z)});
  }
  return points;
}

namespace {

// The overreaching runs of one edge against one check, gathered as its samples pass. A run
// starts and ends where the overreach passes zero between two samples (the limit runs
// straight between them, the jumps being sampled on both sides).
struct RunTracker {
  std::optional<OverreachPart> open;
  std::optional<std::pair<TAcadPoint, double>> previous;  // the last sample and its overreach

  static TAcadPoint Crossing(const TAcadPoint& a, double overA, const TAcadPoint& b, double overB) {
    const double f = overA / (overA - overB);
    return {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), 0.0};
  }

  void Add(SlopeCheck& check, const TAcadPoint& p, double over) {
    if (over > 1e-6) {
      if (!open) {
        TAcadPoint from{p.x, p.y, 0.0};
        if (previous) from = Crossing(previous->first, previous->second, p, over);
        open = OverreachPart{from, from, over, p};
      }
      open->to = {p.x, p.y, 0.0};
      if (over > open->overreach) {
        open->overreach = over;
        open->worst = p;
      }
    } else if (open && previous) {
      open->to = Crossing(previous->first, previous->second, p, over);
      Close(check);
    }
    previous = {p, over};
  }
  void Close(SlopeCheck& check) {
    if (open) check.parts.push_back(*open);
    open.reset();
    previous.reset();
  }
};

void Record(SlopeCheck& check, const TAcadPoint& p, double limit) {
  const double over = p.z - limit;
  if (!check.checked || over > check.overreach) {
    check.overreach = over;
    check.worst = p;
    check.worstLimit = limit;
  }
  check.checked = true;
}

}  // namespace

SlopeCheckResult CheckSlopes(const SlopeEnvelope& envelope, const std::vector<SlopeEdge>& building,
                             double spacing) {
  SlopeCheckResult result;
  struct Slot {
    SlopeKind kind;
    std::string region;
  };
  std::vector<Slot> slots;
  for (SlopeKind kind : {SlopeKind::kRoad, SlopeKind::kAdjacent, SlopeKind::kNorth}) {
    if (!envelope.HasSlope(kind)) continue;
    if (kind == SlopeKind::kRoad) {
      for (const std::string& name : envelope.RoadRegionNames()) slots.push_back({kind, name});
    } else {
      slots.push_back({kind, ""});
    }
  }
  for (const Slot& slot : slots) {
    SlopeCheck check;
    check.slope = slot.kind;
    check.region = slot.region;
    result.checks.push_back(check);
  }
  const auto slotOf = [&](SlopeKind kind, const std::string& region) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < slots.size(); ++i) {
      if (slots[i].kind == kind && slots[i].region == region) return i;
    }
    return std::nullopt;
  };
  const std::optional<double> absolute = envelope.AbsoluteLimit();
  double highest = -kInfinity;
  for (const SlopeEdge& edge : building) {
    std::vector<RunTracker> runs(slots.size());
    for (const TAcadPoint& p : EdgeSamples(envelope, edge, spacing)) {
      if (p.z > highest) {
        highest = p.z;
        result.absoluteWorst = p;
      }
      std::vector<bool> touched(slots.size(), false);
      for (SlopeKind kind : {SlopeKind::kRoad, SlopeKind::kAdjacent, SlopeKind::kNorth}) {
        const std::optional<double> limit = envelope.LimitAt(kind, p);
        if (!limit) continue;
        const std::string region = kind == SlopeKind::kRoad ? envelope.RegionAt(p).name : "";
        const auto slot = slotOf(kind, region);
        if (!slot) continue;
        Record(result.checks[*slot], p, *limit);
        runs[*slot].Add(result.checks[*slot], p, p.z - *limit);
        touched[*slot] = true;
      }
      for (std::size_t i = 0; i < slots.size(); ++i) {
        if (!touched[i]) runs[i].Close(result.checks[i]);
      }
    }
    for (std::size_t i = 0; i < slots.size(); ++i) runs[i].Close(result.checks[i]);
  }
  result.fits = true;
  for (SlopeCheck& check : result.checks) {
    check.fits = !check.checked || check.overreach <= 1e-6;
    if (check.fits) check.overreach = 0.0;
    result.fits = result.fits && check.fits;
  }
  if (absolute && std::isfinite(highest) && highest > *absolute + 1e-6) {
    result.absoluteFits = false;
    result.absoluteOverreach = highest - *absolute;
    result.fits = false;
  }
  return result;
}

}  // namespace vorn
