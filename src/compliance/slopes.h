// The height limits by slope (斜線制限) of a site, its front roads and its zone: the road slope
// with its 適用距離, setback relief, wide-road step, the regions of two or more roads, open
// space beyond a road and a site above its road; the adjacent slope with its relief above
// 20 m / 31 m; the north slope; the absolute height. Everything in metres, heights above the
// site's ground, plan coordinates in the drawing's axes.
//
// Use: describe the zone (SlopeConditions), the site and its roads (SlopeSite) and the planned
// building (its edges), measure the building's setbacks (MeasureSetbacks), build a
// SlopeEnvelope and ask it the limit of each slope at any point, or check the whole building
// (CheckSlopes). The envelope's LimitAt functions stand on their own: the conforming buildings
// and the buildable volume are made from them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "geometry/records.h"

namespace vorn {

// ---------------------------------------------------------------------------------------------
// The regulation as data.

enum class SlopeKind { kRoad, kAdjacent, kNorth };

// "road", "adjacent", "north": the report's names.
const char* SlopeKindName(SlopeKind kind);
// "道路斜線", "隣地斜線", "北側斜線".
const char* SlopeKindCaption(SlopeKind kind);

// The adjacent slope a zone has (法56条1項二号イ〜ニ).
enum class AdjacentClass {
  kNone,         // 低層住専・田園住居: not listed
  kResidential,  // イ: 20 m + 1.25, or 31 m + 2.5 where designated
  kCommercial,   // ロ: 31 m + 2.5
  kUnzoned,      // ニ: 1.25 or 2.5 as the 特定行政庁 decides
};

// The north slope a zone has (法56条1項三号).
enum class NorthClass {
  kNone,
  kLowRise,  // 5 m + 1.25
  kMidHigh,  // 10 m + 1.25, none where a shadow ordinance applies
};

// One row of 別表第三: the 容積率 bands (upper bounds in percent, the last unbounded) with their
// 適用距離, and the slope.
struct RoadSlopeRow {
  const char* row;                // 別表第三's 項: "一", "二", "三", "五"
  std::vector<double> farUpTo;    // percent, 以下; the last band has no bound
  std::vector<double> distances;  // metres, one per band
  double slope = 1.25;
};

// A zone (用途地域) with every slope value it brings.
struct SlopeZone {
  std::string name;       // 第一種低層住居専用地域 ... 指定なし
  std::string shortName;  // 一低層 ...
  const RoadSlopeRow* roadRow = nullptr;
  int roadWidthTenths = 4;  // 法52条2項: 容積率 ≤ W × this / 10 (W < 12 m)
  AdjacentClass adjacent = AdjacentClass::kNone;
  NorthClass north = NorthClass::kNone;
  bool absoluteHeight = false;      // 法55条: 10 m or 12 m
  bool wideRoadStep = false;        // 法56条3項: 1.5 beyond 1.25·W on a road of 12 m or more
  bool designatedRoadArea = false;  // 別表第三備考三 may designate it
};

// The zones in the order of 法別表第三, 指定なし last.
const std::vector<SlopeZone>& SlopeZoneTable();
// The zone of that Japanese name, or nothing.
const SlopeZone* FindSlopeZone(const std::string& name);

// 別表第三 rows 一, 二, 三 and 五.
const std::vector<RoadSlopeRow>& RoadSlopeTable();

// ---------------------------------------------------------------------------------------------
// What the designer states.

struct SlopeConditions {
  const SlopeZone* zone = nullptr;
  double farPercent = 200.0;          // designated 容積率 (法52条1項)
  bool adjacentDesignated25 = false;  // 法56条1項二号イ・ニ: 2.5 where designated
  bool designatedRoadArea = false;    // 別表第三備考三
  double unzonedRoadSlope = 1.25;     // 別表第三 五の項: 1.25 or 1.5
  double absoluteHeight = 10.0;       // 法55条: 10 or 12
  bool shadowOrdinance = false;       // 法56条1項三号: no north slope in 中高層 then
  double roadLevel = 0.0;             // the roads' centre height against the site's ground
  double trueNorthDegrees = 90.0;     // counter-clockwise from the drawing's +x
};

// Empty when the conditions make sense; otherwise why not.
std::string SlopeConditionsProblem(const SlopeConditions& conditions);

// ---------------------------------------------------------------------------------------------
// The site.

// A site side facing a front road.
struct SlopeRoad {
  std::size_t side = 0;        // side i runs from boundary vertex i to vertex i + 1
  double width = 0.0;          // the road's width
  double beyondWidth = 0.0;    // park, plaza or water beyond it (令134条)
  bool beyondIsWater = false;  // water or railway land: relieves the north slope (令135条の4)
};

struct SlopeSite {
  std::vector<TAcadPoint> boundary;  // counter-clockwise, metres
  std::vector<SlopeRoad> roads;      // every other side is an adjacent boundary
};

// The site with a road on the side nearest to each point (the shadow check's pick).
struct RoadPick {
  TAcadPoint nearSide;
  double width = 0.0;
  double beyondWidth = 0.0;
};
SlopeSite MakeSlopeSite(std::vector<TAcadPoint> boundary, const std::vector<RoadPick>& roads);

// A building edge in metres, z above the site's ground.
struct SlopeEdge {
  TAcadPoint a, b;
};
// The picked building's edges scaled from drawing units to metres.
std::vector<SlopeEdge> EdgesInMetres(const std::vector<TLineEnt>& edges, double unitsPerMetre);

// What the planned building brings to the limits: its smallest horizontal distance to each
// road side (法56条2項), and per side its parts above 20 m and 31 m (法56条1項二号).
struct SlopeSetbacks {
  std::vector<double> road;     // per SlopeSite::roads
  std::vector<double> above20;  // per boundary side; 0 when no part is above 20 m
  std::vector<double> above31;  // per boundary side; 0 when no part is above 31 m
};
SlopeSetbacks MeasureSetbacks(const SlopeSite& site, const std::vector<SlopeEdge>& building);

// ---------------------------------------------------------------------------------------------
// The limits.

// The 容積率 that 別表第三 reads: the designated one, capped by the widest road's width times
// the zone's factor when that road is under 12 m (法52条2項).
double AppliedFarPercent(const SlopeConditions& conditions, const SlopeSite& site);

// The road slope's values for the conditions: 適用距離, slope, base height.
struct RoadSlopeValues {
  double applicationDistance = 20.0;
  double slope = 1.25;
  bool wideRoadStep = false;
  double baseHeight = 0.0;  // the road centre above the site's ground, 令135条の2 applied
};
RoadSlopeValues RoadValuesOf(const SlopeConditions& conditions, const SlopeSite& site);

// Which roads count at a point (令132条) and as how wide.
struct RoadRegion {
  std::string name;                // "" with one road; "1項", "2項", "3項" with two or more
  std::vector<std::size_t> roads;  // indices into SlopeSite::roads
  double deemedWidth = 0.0;        // every counted road as this wide (0: as itself)
};

// One road's limit near a point as a plane: baseHeight + slope · (inward distance from the
// road's side + offset), offset the far side's distance plus the setback.
struct RoadPlane {
  double slope = 1.25;
  double offset = 0.0;
};

// One road's limit at a point, with what made it.
struct RoadLimit {
  double limit = 0.0;
  std::size_t road = 0;
  double distance = 0.0;  // from the moved far line
};

// The site's limits. Each LimitAt is nothing where the slope does not apply at that point
// (beyond every 適用距離, a zone without the slope, outside the site).
class SlopeEnvelope {
 public:
  SlopeEnvelope(SlopeConditions conditions, SlopeSite site, SlopeSetbacks setbacks);

  const SlopeConditions& Conditions() const { return c_; }
  const SlopeSite& Site() const { return site_; }
  const SlopeSetbacks& Setbacks() const { return setbacks_; }
  const RoadSlopeValues& RoadValues() const { return road_; }
  double FarApplied() const { return farApplied_; }

  bool HasSlope(SlopeKind kind) const;
  bool Inside(const TAcadPoint& p) const;

  // The 令132条 region of a point (empty name with one road).
  RoadRegion RegionAt(const TAcadPoint& p) const;
  // The inward distances from a road's side where RegionAt may change: the 1項 and 2項
  // reaches and the 10 m from its centre line.
  std::vector<double> RegionLines(std::size_t road) const;
  // The regions the site has, in order.
  std::vector<std::string> RoadRegionNames() const;

  // 法56条1項一号 with 2項〜4項, 令132条, 134条, 135条の2.
  std::optional<RoadLimit> RoadLimitDetailAt(const TAcadPoint& p) const;
  // One road's plane at a point with every road deemed `deemedWidth` wide (0: as itself), or
  // nothing beyond its 適用距離. Constant between the 適用距離 and step lines.
  std::optional<RoadPlane> RoadPlaneAt(std::size_t road, double deemedWidth,
                                       const TAcadPoint& p) const;
  // The inward distance of a point from a boundary side's line.
  double InwardDistance(std::size_t side, const TAcadPoint& p) const;
  std::optional<double> RoadLimitAt(const TAcadPoint& p) const;
  // 法56条1項二号.
  std::optional<double> AdjacentLimitAt(const TAcadPoint& p) const;
  // 法56条1項三号, 令135条の4.
  std::optional<double> NorthLimitAt(const TAcadPoint& p) const;
  // 法55条.
  std::optional<double> AbsoluteLimit() const;
  // The lowest of them all.
  std::optional<double> LimitAt(const TAcadPoint& p) const;
  std::optional<double> LimitAt(SlopeKind kind, const TAcadPoint& p) const;

  // The adjacent slope's start height and rise (20 m, 1.25 or 31 m, 2.5).
  double AdjacentBase() const;
  double AdjacentRise() const;
  // The north slope's start height (5 m or 10 m).
  double NorthBase() const;

  // Where the road slope stops: per road, the line 適用距離 from its moved far line, as two
  // points on it spanning the site; and where the wide-road step lies.
  struct RoadLine {
    std::size_t road = 0;
    TAcadPoint a, b;
  };
  std::vector<RoadLine> ApplicationLines() const;

 private:
  double RoadLimitFor(std::size_t road, double deemedWidth, const TAcadPoint& p,
                      double* distance) const;
  std::optional<double> NorthDistance(const TAcadPoint& p) const;

  SlopeConditions c_;
  SlopeSite site_;
  SlopeSetbacks setbacks_;
  RoadSlopeValues road_;
  double farApplied_ = 0.0;
  std::vector<bool> roadSide_;  // per boundary side
};

// ---------------------------------------------------------------------------------------------
// The check of the planned building.

// A run of a building edge above one limit, in plan.
struct OverreachPart {
  TAcadPoint from, to;  // plan, metres
  double overreach = 0.0;
  TAcadPoint worst;  // with z
};

struct SlopeCheck {
  SlopeKind slope = SlopeKind::kRoad;
  std::string region;
  bool fits = true;
  double overreach = 0.0;   // the highest, metres; 0 when it fits
  TAcadPoint worst;         // where, with its height
  double worstLimit = 0.0;  // the limit there
  bool checked = false;     // some building point lies where the slope applies
  std::vector<OverreachPart> parts;
};

struct SlopeCheckResult {
  std::vector<SlopeCheck> checks;
  bool absoluteFits = true;
  double absoluteOverreach = 0.0;
  TAcadPoint absoluteWorst;
  bool fits = true;  // every check and the absolute height
};

// Points along every edge no more than `spacing` apart, the ends included, plus each crossing
// of the road slope's 適用距離 and step lines, where the limits jump.
std::vector<TAcadPoint> EdgeSamples(const SlopeEnvelope& envelope, const SlopeEdge& edge,
                                    double spacing);

// Every slope of the zone (and every road region) against the building's edges.
SlopeCheckResult CheckSlopes(const SlopeEnvelope& envelope, const std::vector<SlopeEdge>& building,
                             double spacing = 0.05);

}  // namespace vorn
