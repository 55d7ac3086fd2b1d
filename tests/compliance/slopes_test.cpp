// The height limits by slope against values worked out by hand from the articles: each row's
// expectation is the article's formula with the row's numbers, written out beside it.
#include "compliance/slopes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace vorn {
namespace {

constexpr double kNone = -1.0;  // the slope does not apply at the point

// A rectangular site [0, w] × [0, d]; side 0 runs along y = 0 (south), 1 along x = w (east),
// 2 along y = d (north), 3 along x = 0 (west).
enum Side : std::size_t { kSouth = 0, kEast = 1, kNorth = 2, kWest = 3 };

std::vector<TAcadPoint> Rectangle(double w, double d) {
  return {{0, 0, 0}, {w, 0, 0}, {w, d, 0}, {0, d, 0}};
}

// The twelve edges of a box [x0, x1] × [y0, y1] from the ground up to `height`.
std::vector<SlopeEdge> Box(double x0, double y0, double x1, double y1, double height) {
  const TAcadPoint c[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  std::vector<SlopeEdge> edges;
  for (int i = 0; i < 4; ++i) {
    const TAcadPoint a = c[i], b = c[(i + 1) % 4];
    edges.push_back({a, b});
    edges.push_back({{a.x, a.y, height}, {b.x, b.y, height}});
    edges.push_back({a, {a.x, a.y, height}});
  }
  return edges;
}

struct Site {
  double w = 30, d = 25;
  std::vector<SlopeRoad> roads;
};

SlopeConditions Zone(const char* name, double far) {
  SlopeConditions c;
  c.zone = FindSlopeZone(name);
  c.farPercent = far;
  return c;
}

SlopeEnvelope Envelope(const SlopeConditions& c, const Site& s,
                       const std::vector<SlopeEdge>& building) {
  SlopeSite site{Rectangle(s.w, s.d), s.roads};
  SlopeSetbacks setbacks = MeasureSetbacks(site, building);
  EXPECT_EQ(SlopeConditionsProblem(c), "");
  return SlopeEnvelope(c, site, setbacks);
}

void ExpectLimit(const std::optional<double>& got, double expected, const std::string& what) {
  if (expected == kNone) {
    EXPECT_FALSE(got.has_value()) << what << ": " << got.value_or(0);
  } else {
    ASSERT_TRUE(got.has_value()) << what;
    EXPECT_NEAR(*got, expected, 1e-9) << what;
  }
}

// ---------------------------------------------------------------------------------------------
// 別表第三: every row and band.

struct TableRow {
  const char* zone;
  double far;
  bool designated;  // 備考三
  double distance;
  double slope;
};

TEST(RoadSlopeTable, EveryBandOfEveryRowGivesItsDistanceAndSlope) {
  const TableRow rows[] = {
      // 一の項: 1.25; 20 / 25 / 30 / 35 m at ≤200, ≤300, ≤400, >400 %.
      {"第一種低層住居専用地域", 200, false, 20, 1.25},
      {"第二種低層住居専用地域", 201, false, 25, 1.25},
      {"田園住居地域", 300, false, 25, 1.25},
      {"第一種中高層住居専用地域", 400, false, 30, 1.25},
      {"第二種中高層住居専用地域", 500, false, 35, 1.25},
      {"第一種住居地域", 100, false, 20, 1.25},
      {"第二種住居地域", 350, false, 30, 1.25},
      {"準住居地域", 1000, false, 35, 1.25},
      // 備考三: 25→20, 30→25, 35→30 and 1.5 (中高層 from 400 %).
      {"第一種住居地域", 200, true, 20, 1.5},
      {"第一種住居地域", 300, true, 20, 1.5},
      {"第二種住居地域", 400, true, 25, 1.5},
      {"第一種中高層住居専用地域", 500, true, 30, 1.5},
      // 二の項: 1.5; 20 ... 50 m at ≤400, ≤600, ≤800, ≤1000, ≤1100, ≤1200, >1200 %.
      {"近隣商業地域", 400, false, 20, 1.5},
      {"近隣商業地域", 500, false, 25, 1.5},
      {"商業地域", 800, false, 30, 1.5},
      {"商業地域", 1000, false, 35, 1.5},
      {"商業地域", 1100, false, 40, 1.5},
      {"商業地域", 1200, false, 45, 1.5},
      {"商業地域", 1300, false, 50, 1.5},
      // 三の項: 1.5; 20 / 25 / 30 / 35 m.
      {"準工業地域", 200, false, 20, 1.5},
      {"工業地域", 300, false, 25, 1.5},
      {"工業専用地域", 400, false, 30, 1.5},
      {"準工業地域", 500, false, 35, 1.5},
      // 五の項: 20 / 25 / 30 m; 1.25 unless 1.5 is designated (below).
      {"指定なし", 200, false, 20, 1.25},
      {"指定なし", 300, false, 25, 1.25},
      {"指定なし", 400, false, 30, 1.25},
  };
  // A 12 m road: 法52条2項 does not cap the 容積率.
  const SlopeSite site{Rectangle(30, 30), {{kSouth, 12.0, 0.0, false}}};
  for (const TableRow& row : rows) {
    SlopeConditions c = Zone(row.zone, row.far);
    c.designatedRoadArea = row.designated;
    ASSERT_EQ(SlopeConditionsProblem(c), "") << row.zone << " " << row.far;
    const RoadSlopeValues v = RoadValuesOf(c, site);
    EXPECT_EQ(v.applicationDistance, row.distance) << row.zone << " " << row.far;
    EXPECT_EQ(v.slope, row.slope) << row.zone << " " << row.far;
  }
  SlopeConditions unzoned = Zone("指定なし", 200);
  unzoned.unzonedRoadSlope = 1.5;
  EXPECT_EQ(RoadValuesOf(unzoned, site).slope, 1.5);
}

TEST(RoadSlopeTable, TheRoadWidthCapsTheRatioUnderTwelveMetres) {
  const auto applied = [](const char* zone, double far, std::vector<double> widths) {
    SlopeSite site{Rectangle(30, 30), {}};
    std::size_t side = 0;
    for (double w : widths) site.roads.push_back({side++, w, 0.0, false});
    return AppliedFarPercent(Zone(zone, far), site);
  };
  EXPECT_DOUBLE_EQ(applied("第一種住居地域", 300, {6}), 240);             // 6 × 4/10
  EXPECT_DOUBLE_EQ(applied("商業地域", 600, {8}), 480);                   // 8 × 6/10
  EXPECT_DOUBLE_EQ(applied("指定なし", 400, {5}), 300);                   // 5 × 6/10
  EXPECT_DOUBLE_EQ(applied("第二種中高層住居専用地域", 200, {10}), 200);  // 400 > 200
  EXPECT_DOUBLE_EQ(applied("商業地域", 800, {4, 11.9}), 714);      // the widest: 11.9 × 6/10
  EXPECT_DOUBLE_EQ(applied("第一種住居地域", 500, {12, 4}), 500);  // 12 m: no cap
}

TEST(SlopeConditionsProblem, RefusesDesignationsTheArticlesDoNotAllow) {
  SlopeConditions c = Zone("第一種低層住居専用地域", 100);
  c.adjacentDesignated25 = true;
  EXPECT_NE(SlopeConditionsProblem(c), "");  // no adjacent slope there
  c = Zone("第一種中高層住居専用地域", 300);
  c.adjacentDesignated25 = true;
  EXPECT_NE(SlopeConditionsProblem(c), "");  // 中高層 with 30/10 or less
  c.farPercent = 400;
  EXPECT_EQ(SlopeConditionsProblem(c), "");
  c = Zone("第二種中高層住居専用地域", 300);
  c.designatedRoadArea = true;
  EXPECT_NE(SlopeConditionsProblem(c), "");  // 備考三: 中高層 only from 40/10
  c = Zone("商業地域", 600);
  c.designatedRoadArea = true;
  EXPECT_NE(SlopeConditionsProblem(c), "");
  c = Zone("第一種低層住居専用地域", 100);
  c.absoluteHeight = 11;
  EXPECT_NE(SlopeConditionsProblem(c), "");
  c = Zone("指定なし", 200);
  c.unzonedRoadSlope = 2.0;
  EXPECT_NE(SlopeConditionsProblem(c), "");
  c = Zone("商業地域", 0);
  EXPECT_NE(SlopeConditionsProblem(c), "");
  EXPECT_EQ(FindSlopeZone("商業"), nullptr);
}

// ---------------------------------------------------------------------------------------------
// The road slope at points of a table of sites.

struct RoadCase {
  const char* name;
  const char* zone;
  double far;
  double roadLevel;
  Site site;
  std::vector<SlopeEdge> building;
  TAcadPoint at;
  double expected;  // metres above the site's ground, or kNone
  const char* region;
};

TEST(RoadLimitAt, TheTableOfSites) {
  const Site oneRoad6{30, 25, {{kSouth, 6, 0, false}}};
  const Site road16{30, 40, {{kSouth, 16, 0, false}}};
  const Site park{30, 25, {{kSouth, 8, 10, false}}};
  // Two roads: 16 m on the south, 6 m on the west; 2·16 = 32 m < 35 m.
  const Site twoRoads{40, 45, {{kSouth, 16, 0, false}, {kWest, 6, 0, false}}};
  const auto flush = Box(5, 0, 15, 10, 5);     // on the road: no setback
  const auto setBack2 = Box(5, 2, 15, 12, 5);  // 2 m back
  const auto twoWays = Box(2, 3, 30, 40, 5);   // 3 m from the south road, 2 m from the west
  const RoadCase cases[] = {
      // 第一種住居 300 % on a 6 m road: 6 × 0.4 = 240 % → 25 m, 1.25. k·(x + W + s).
      {"one road", "第一種住居地域", 300, 0, oneRoad6, flush, {10, 4, 0}, 1.25 * (4 + 6), ""},
      {"one road at 25 m", "第一種住居地域", 300, 0, oneRoad6, flush, {10, 19, 0}, 1.25 * 25, ""},
      {"one road beyond", "第一種住居地域", 300, 0, oneRoad6, flush, {10, 19.5, 0}, kNone, ""},
      // 法56条2項: the line moves out by s = 2, the 25 m counted from it.
      {"setback", "第一種住居地域", 300, 0, oneRoad6, setBack2, {10, 4, 0}, 1.25 * (4 + 6 + 2), ""},
      {"setback far", "第一種住居地域", 300, 0, oneRoad6, setBack2, {10, 17, 0}, 1.25 * 25, ""},
      {"setback beyond", "第一種住居地域", 300, 0, oneRoad6, setBack2, {10, 17.5, 0}, kNone, ""},
      // 16 m road, 第一種住居 400 % (no cap): 30 m; s = 2; 1.5 from 1.25·(16 + 4) = 25 m on.
      {"16 m road near",
       "第一種住居地域",
       400,
       0,
       road16,
       setBack2,
       {10, 3, 0},
       1.25 * (3 + 16 + 2),
       ""},
      {"16 m road step", "第一種住居地域", 400, 0, road16, setBack2, {10, 7, 0}, 1.5 * 25, ""},
      {"16 m road beyond step",
       "第一種住居地域",
       400,
       0,
       road16,
       setBack2,
       {10, 10, 0},
       1.5 * 28,
       ""},
      {"16 m road beyond", "第一種住居地域", 400, 0, road16, setBack2, {10, 13, 0}, kNone, ""},
      // No step in 商業 (法56条3項 names the residential zones only): 商業 400 % → 20 m.
      {"16 m road commercial", "商業地域", 400, 0, road16, flush, {10, 4, 0}, 1.5 * 20, ""},
      // 令134条: 8 m road and 10 m park; 商業 600 % capped at 8 × 0.6 = 480 % → 25 m, 1.5.
      {"park", "商業地域", 600, 0, park, flush, {10, 5, 0}, 1.5 * (5 + 8 + 10), ""},
      {"park beyond", "商業地域", 600, 0, park, flush, {10, 7.5, 0}, kNone, ""},
      // 令135条の2: the site 2.4 m above the road: the road deemed (2.4 − 1)/2 = 0.7 m higher.
      // 第一種住居 200 % → 20 m.
      {"site above road",
       "第一種住居地域",
       200,
       -2.4,
       oneRoad6,
       flush,
       {10, 4, 0},
       -2.4 + 0.7 + 1.25 * 10,
       ""},
      {"site 0.5 above",
       "第一種住居地域",
       200,
       -0.5,
       oneRoad6,
       flush,
       {10, 4, 0},
       -0.5 + 1.25 * 10,
       ""},
      {"site below road", "第一種住居地域", 200, 1.0, oneRoad6, flush, {10, 4, 0}, 1.0 + 12.5, ""},
      // 令132条, 商業 600 % (16 m: no cap) → 25 m, 1.5; s = 3 (south), 2 (west).
      // 1項 within 32 m of the 16 m road: the 6 m road counts as 16 m.
      {"two roads, narrow as wide",
       "商業地域",
       600,
       0,
       twoRoads,
       twoWays,
       {4, 10, 0},
       1.5 * (4 + 16 + 2),
       "1項"},
      {"two roads, wide road",
       "商業地域",
       600,
       0,
       twoRoads,
       twoWays,
       {15, 5, 0},
       1.5 * (5 + 16 + 3),
       "1項"},
      // Beyond 32 m of the wide road and within 10 m of the narrow one's centre: 3項, as itself.
      {"two roads, narrow as itself",
       "商業地域",
       600,
       0,
       twoRoads,
       twoWays,
       {4, 36, 0},
       1.5 * (4 + 6 + 2),
       "3項"},
      // More than 10 m from the narrow road's centre (x + 3 > 10): 1項 again; 20 + 16 + 2 > 25.
      {"two roads, far from both",
       "商業地域",
       600,
       0,
       twoRoads,
       twoWays,
       {20, 36, 0},
       kNone,
       "1項"},
      // At x = 6.9 the narrow road's centre lies 9.9 m off: 3項; at 7.5, 10.5 m: 1項, where the
      // narrow road counted as 16 m reaches only to x = 25 − 16 − 2 = 7.
      {"two roads, 3項 to the centre line",
       "商業地域",
       600,
       0,
       twoRoads,
       twoWays,
       {6.9, 36, 0},
       1.5 * (6.9 + 6 + 2),
       "3項"},
      {"two roads, 1項 beyond the centre line",
       "商業地域",
       600,
       0,
       twoRoads,
       twoWays,
       {7.5, 36, 0},
       kNone,
       "1項"},
  };
  for (const RoadCase& k : cases) {
    SlopeConditions c = Zone(k.zone, k.far);
    c.roadLevel = k.roadLevel;
    const SlopeEnvelope e = Envelope(c, k.site, k.building);
    ExpectLimit(e.RoadLimitAt(k.at), k.expected, k.name);
    EXPECT_EQ(e.RegionAt(k.at).name, k.region) << k.name;
  }
}

TEST(RoadLimitAt, ThreeRoadsMakeTheSecondRegionOfTheArticle) {
  // 20 m south (A), 4 m east and 5 m west on a site 14 m wide, 60 m deep. At (7, 50): more
  // than 35 m from the south road, and 7 + 2.5 ≤ 10 m from the west road's centre: not 1項.
  // Within 2 × 5 = 10 m of the west road and 2 × 4 = 8 m of the east road: 2項, both roads
  // counted as 5 m wide.
  const Site site{14, 60, {{kSouth, 20, 0, false}, {kEast, 4, 0, false}, {kWest, 5, 0, false}}};
  const SlopeEnvelope e = Envelope(Zone("商業地域", 1300), site, Box(1, 1, 13, 59, 10));
  const TAcadPoint p{7, 50, 0};
  const RoadRegion region = e.RegionAt(p);
  EXPECT_EQ(region.name, "2項");
  EXPECT_EQ(region.deemedWidth, 5.0);
  // 1300 % → 50 m, 1.5; s = 1 both: 7 + 5 + 1 from either (the east road as itself would
  // give 7 + 4 + 1).
  ExpectLimit(e.RoadLimitAt(p), 1.5 * (7 + 5 + 1), "2項");
}

// ---------------------------------------------------------------------------------------------
// The adjacent slope.

struct AdjacentCase {
  const char* name;
  const char* zone;
  double far;
  bool designated;
  std::vector<SlopeEdge> building;
  TAcadPoint at;
  double expected;
};

TEST(AdjacentLimitAt, StartsHigherByTheSetbackOfThePartsAbove20And31Metres) {
  // Road on the south; the point 5 m from the east boundary (x = 30), far from the others.
  const Site site{30, 40, {{kSouth, 12, 0, false}}};
  std::vector<SlopeEdge> tower = Box(10, 5, 25, 30, 18);                  // 18 m, 5 m from the east
  for (const SlopeEdge& e : Box(12, 10, 22, 25, 36)) tower.push_back(e);  // 8 m from the east
  const AdjacentCase cases[] = {
      // Nothing above 20 m: 20 + 1.25 × 5.
      {"residential low",
       "第一種住居地域",
       300,
       false,
       Box(10, 5, 27, 30, 18),
       {25, 20, 0},
       20 + 1.25 * 5},
      // Parts above 20 m 3 m from the boundary: 20 + 1.25 × (5 + 3).
      {"residential above 20",
       "第一種住居地域",
       300,
       false,
       Box(10, 5, 27, 30, 25),
       {25, 20, 0},
       20 + 1.25 * (5 + 3)},
      // Only the upper block is above 20 m: its 8 m counts, not the lower block's 5 m.
      {"residential tower", "第一種住居地域", 300, false, tower, {25, 20, 0}, 20 + 1.25 * (5 + 8)},
      // 商業: 31 + 2.5; 30 m tall: no relief; 35 m: 4 m.
      {"commercial low", "商業地域", 600, false, Box(10, 5, 26, 30, 30), {25, 20, 0}, 31 + 2.5 * 5},
      {"commercial above 31",
       "商業地域",
       600,
       false,
       Box(10, 5, 26, 30, 35),
       {25, 20, 0},
       31 + 2.5 * (5 + 4)},
      // The tower's upper block (36 m) is 8 m from the east boundary.
      {"commercial tower", "準工業地域", 300, false, tower, {25, 20, 0}, 31 + 2.5 * (5 + 8)},
      // Designated 2.5 in a residential zone.
      {"residential designated",
       "第二種住居地域",
       300,
       true,
       Box(10, 5, 26, 30, 35),
       {25, 20, 0},
       31 + 2.5 * (5 + 4)},
      {"low-rise", "第一種低層住居専用地域", 100, false, Box(10, 5, 26, 30, 9), {25, 20, 0}, kNone},
  };
  for (const AdjacentCase& k : cases) {
    SlopeConditions c = Zone(k.zone, k.far);
    c.adjacentDesignated25 = k.designated;
    const SlopeEnvelope e = Envelope(c, site, k.building);
    ExpectLimit(e.AdjacentLimitAt(k.at), k.expected, k.name);
  }
}

// ---------------------------------------------------------------------------------------------
// The north slope.

// The distance due true north from p to the rectangle's boundary, north at `degrees`
// counter-clockwise from +x: the nearest wall the ray reaches.
double NorthRay(double w, double d, const TAcadPoint& p, double degrees) {
  const double dx = std::cos(degrees * M_PI / 180.0), dy = std::sin(degrees * M_PI / 180.0);
  double t = 1e30;
  if (dx > 1e-12) t = std::min(t, (w - p.x) / dx);
  if (dx < -1e-12) t = std::min(t, -p.x / dx);
  if (dy > 1e-12) t = std::min(t, (d - p.y) / dy);
  if (dy < -1e-12) t = std::min(t, -p.y / dy);
  return t;
}

TEST(NorthLimitAt, MeasuresDueTrueNorth) {
  const Site site{30, 20, {{kSouth, 6, 0, false}}};
  const TAcadPoint p{10, 8, 0};
  for (double north : {90.0, 70.0, 290.0, 200.0}) {
    SlopeConditions c = Zone("第一種低層住居専用地域", 100);
    c.trueNorthDegrees = north;
    const SlopeEnvelope e = Envelope(c, site, Box(5, 2, 20, 15, 8));
    const double t = NorthRay(30, 20, p, north);
    // Turned 200° from up (290°) the ray leaves through the south side, which faces the road:
    // the distance runs on across the road, 6 m measured square to it.
    const double across = north == 290.0 ? 6.0 / std::sin(70.0 * M_PI / 180.0) : 0.0;
    ExpectLimit(e.NorthLimitAt(p), 5 + 1.25 * (t + across), "north " + std::to_string(north));
  }
}

TEST(NorthLimitAt, ANorthRoadCountsToItsFarSideAndWaterHalfItsWidth) {
  Site site{30, 25, {{kNorth, 6, 0, false}}};
  const TAcadPoint p{10, 15, 0};
  const auto limit = [&](const char* zone, bool ordinance) {
    SlopeConditions c = Zone(zone, 200);
    c.shadowOrdinance = ordinance;
    return Envelope(c, site, Box(5, 2, 20, 18, 8)).NorthLimitAt(p);
  };
  ExpectLimit(limit("第一種低層住居専用地域", false), 5 + 1.25 * (10 + 6), "low-rise");
  ExpectLimit(limit("田園住居地域", false), 5 + 1.25 * (10 + 6), "rural");
  ExpectLimit(limit("第一種中高層住居専用地域", false), 10 + 1.25 * (10 + 6), "mid-high");
  ExpectLimit(limit("第二種中高層住居専用地域", true), kNone, "shadow ordinance");
  ExpectLimit(limit("第一種住居地域", false), kNone, "residential");
  // 令135条の4: water 4 m wide beyond the road moves its far side 2 m out; a park does not.
  site.roads[0].beyondWidth = 4;
  ExpectLimit(limit("第一種低層住居専用地域", false), 5 + 1.25 * (10 + 6), "park");
  site.roads[0].beyondIsWater = true;
  ExpectLimit(limit("第一種低層住居専用地域", false), 5 + 1.25 * (10 + 6 + 2), "water");
}

TEST(AbsoluteLimit, TenOrTwelveMetresInTheLowRiseZonesOnly) {
  const Site site{30, 20, {{kSouth, 6, 0, false}}};
  const auto building = Box(5, 5, 20, 15, 11);
  SlopeConditions c = Zone("第二種低層住居専用地域", 100);
  SlopeEnvelope ten = Envelope(c, site, building);
  ExpectLimit(ten.AbsoluteLimit(), 10, "10 m");
  SlopeCheckResult check = CheckSlopes(ten, building);
  EXPECT_FALSE(check.absoluteFits);
  EXPECT_NEAR(check.absoluteOverreach, 1.0, 1e-9);
  c.absoluteHeight = 12;
  EXPECT_TRUE(CheckSlopes(Envelope(c, site, building), building).absoluteFits);
  ExpectLimit(Envelope(Zone("第一種中高層住居専用地域", 200), site, building).AbsoluteLimit(),
              kNone, "mid-high");
}

// ---------------------------------------------------------------------------------------------
// The two published examination answers.

TEST(ExaminationAnswers, CommercialSiteOnA16MetreRoad) {
  // 商業 600 %: 25 m, 1.5. The building set back 3 m from the road and 1 m from the east
  // boundary, 40 m tall; A 3 m behind the road-side wall and 1 m inside the east wall.
  const Site site{20, 30, {{kSouth, 16, 0, false}}};
  const auto building = Box(2, 3, 19, 25, 40);
  const SlopeEnvelope e = Envelope(Zone("商業地域", 600), site, building);
  const TAcadPoint a{18, 6, 0};
  ExpectLimit(e.RoadLimitAt(a), 37.5, "road: (3 + 3 + 16 + 3) × 1.5");
  ExpectLimit(e.AdjacentLimitAt(a), 38.5, "adjacent: (1 + 1 + 1) × 2.5 + 31");
  ExpectLimit(e.LimitAt(a), 37.5, "lowest");
}

TEST(ExaminationAnswers, SecondMidHighSiteWhereTheNorthSlopeGoverns) {
  // 第二種中高層 200 % on a 10 m road: 10 × 0.4 = 400 % > 200 %, so 20 m. The wall 5 m back,
  // A 1 m behind it and 12 m from the north boundary; the building above 20 m 2 m from the
  // east boundary, A 1 m inside that wall.
  const Site site{20, 18, {{kSouth, 10, 0, false}}};
  const auto building = Box(2, 5, 18, 16, 22);
  const SlopeEnvelope e = Envelope(Zone("第二種中高層住居専用地域", 200), site, building);
  const TAcadPoint a{17, 6, 0};
  ExpectLimit(e.RoadLimitAt(a), kNone, "road: 5 + 10 + 5 + 1 = 21 > 20");
  ExpectLimit(e.NorthLimitAt(a), 25.0, "north: 12 × 1.25 + 10");
  ExpectLimit(e.AdjacentLimitAt(a), 26.25, "adjacent: (3 + 2) × 1.25 + 20");
  ExpectLimit(e.LimitAt(a), 25.0, "lowest");
}

// ---------------------------------------------------------------------------------------------
// The check of the planned building.

TEST(CheckSlopes, FindsTheHighestOverreachOfEachSlopeAndWhere) {
  // 第一種住居 300 % on a 6 m road (25 m, 1.25); a 15 m box on the road line.
  const Site site{30, 25, {{kSouth, 6, 0, false}}};
  const auto building = Box(5, 0, 15, 10, 15);
  const SlopeEnvelope e = Envelope(Zone("第一種住居地域", 300), site, building);
  const SlopeCheckResult r = CheckSlopes(e, building);
  ASSERT_EQ(r.checks.size(), 2u);  // road, adjacent
  const SlopeCheck& road = r.checks[0];
  EXPECT_EQ(road.slope, SlopeKind::kRoad);
  EXPECT_FALSE(road.fits);
  // On the road line the limit is 1.25 × 6 = 7.5 m.
  EXPECT_NEAR(road.overreach, 15 - 7.5, 1e-9);
  EXPECT_NEAR(road.worst.y, 0.0, 1e-9);
  EXPECT_NEAR(road.worst.z, 15.0, 1e-9);
  ASSERT_FALSE(road.parts.empty());
  // The top's overreaching runs reach back to where 1.25 × (y + 6) = 15: y = 6.
  double deepest = 0.0;
  for (const OverreachPart& part : road.parts) {
    deepest = std::max({deepest, part.from.y, part.to.y});
  }
  EXPECT_NEAR(deepest, 6.0, 1e-9);
  const SlopeCheck& adjacent = r.checks[1];
  EXPECT_EQ(adjacent.slope, SlopeKind::kAdjacent);
  EXPECT_TRUE(adjacent.fits);  // 15 m < 20 m
  EXPECT_EQ(adjacent.overreach, 0.0);
  EXPECT_FALSE(r.fits);
}

TEST(CheckSlopes, ChecksEachRegionOfTwoRoadsApart) {
  const Site site{40, 45, {{kSouth, 16, 0, false}, {kWest, 6, 0, false}}};
  // 30 m tall strip along the west road, 2 m from it, running north beyond the 1項 band.
  const auto building = Box(2, 3, 6, 44, 30);
  const SlopeEnvelope e = Envelope(Zone("商業地域", 600), site, building);
  const SlopeCheckResult r = CheckSlopes(e, building);
  std::vector<std::string> regions;
  for (const SlopeCheck& c : r.checks) {
    if (c.slope == SlopeKind::kRoad) regions.push_back(c.region);
  }
  EXPECT_EQ(regions, (std::vector<std::string>{"1項", "3項"}));
  // 3項: the west road as itself, 1.5 × (2 + 6 + 2) = 15 at the strip's west edge: 15 over.
  const SlopeCheck& third = r.checks[1];
  EXPECT_EQ(third.region, "3項");
  EXPECT_NEAR(third.overreach, 30 - 1.5 * (2 + 6 + 2), 1e-9);
  EXPECT_GT(third.worst.y, 32.0);
  // 1項: counted as 16 m: 1.5 × (2 + 16 + 2) = 30 → fits just.
  EXPECT_TRUE(r.checks[0].fits);
}

TEST(EdgeSamples, StraddleEveryLineWhereARoadLimitJumps) {
  // 商業 600 % (25 m), 16 m south road and 6 m west road, s = 3 and 2: the 1項 band ends at
  // y = 32; the west road as 16 m stops at x = 25 − 16 − 2 = 7, as itself at x = 17.
  const Site site{40, 45, {{kSouth, 16, 0, false}, {kWest, 6, 0, false}}};
  const auto building = Box(2, 3, 30, 40, 30);
  const SlopeEnvelope e = Envelope(Zone("商業地域", 600), site, building);
  const auto near = [](const std::vector<TAcadPoint>& points, double value, bool alongY) {
    int below = 0, above = 0;
    for (const TAcadPoint& p : points) {
      const double v = alongY ? p.y : p.x;
      if (v < value && v > value - 1e-6) ++below;
      if (v > value && v < value + 1e-6) ++above;
    }
    return below > 0 && above > 0;
  };
  // Samples 100 m apart: only the ends and the jumps.
  const auto northward = EdgeSamples(e, {{4, 20, 30}, {4, 40, 30}}, 100.0);
  EXPECT_TRUE(near(northward, 32.0, true));
  const auto eastward = EdgeSamples(e, {{2, 20, 30}, {30, 20, 30}}, 100.0);
  EXPECT_TRUE(near(eastward, 7.0, false));
  EXPECT_TRUE(near(eastward, 17.0, false));
  // So the coarse check finds what the fine one finds.
  const SlopeCheckResult coarse = CheckSlopes(e, building, 100.0);
  const SlopeCheckResult fine = CheckSlopes(e, building, 0.01);
  ASSERT_EQ(coarse.checks.size(), fine.checks.size());
  for (std::size_t i = 0; i < fine.checks.size(); ++i) {
    EXPECT_NEAR(coarse.checks[i].overreach, fine.checks[i].overreach, 1e-6) << i;
  }
}

TEST(ApplicationLines, LieTheApplicationDistanceFromTheMovedFarSide) {
  const Site site{30, 40, {{kSouth, 6, 0, false}}};
  const SlopeEnvelope e = Envelope(Zone("第一種住居地域", 300), site, Box(5, 2, 15, 12, 5));
  const auto lines = e.ApplicationLines();
  ASSERT_EQ(lines.size(), 1u);
  // 25 − 6 − 2 = 17 m into the site, across its whole width.
  EXPECT_NEAR(lines[0].a.y, 17, 1e-9);
  EXPECT_NEAR(lines[0].b.y, 17, 1e-9);
  EXPECT_NEAR(std::abs(lines[0].b.x - lines[0].a.x), 30, 1e-9);
}

}  // namespace
}  // namespace vorn
