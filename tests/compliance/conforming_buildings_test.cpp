// The conforming buildings against sky factors worked out here from the geometry the statute
// describes (never from the builder's edges): the highest covered elevation per azimuth,
// integrated as ½·sin²h over the azimuth, and the closed forms of a straight road's slope
// plane and of a finite slope block. The calculation points against positions laid out here
// from 令135条の9〜11.
#include "compliance/conforming_buildings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace vorn {
namespace {

constexpr double kPi = std::numbers::pi;

// Rs = 1 − (1/2π)∫ sin²h(φ) dφ in percent, h the highest covered elevation at azimuth φ.
double ExactSkyFactor(const std::function<double(double)>& elevation, int steps = 200000) {
  double covered = 0.0;
  for (int i = 0; i < steps; ++i) {
    const double phi = (i + 0.5) * 2.0 * kPi / steps;
    const double s = std::sin(elevation(phi));
    covered += s * s;
  }
  return 100.0 * (1.0 - covered / steps);
}

// A sloped plane h = k·x through the observer's line seen from that line: tan h = k·cos φ.
double SlopePlaneFactor(double k) { return 100.0 * 0.5 * (1.0 + 1.0 / std::sqrt(1.0 + k * k)); }

// The finite slope block x ∈ [W, X], y ∈ [a, b], top k·x, from the origin.
double FiniteBlockFactor(double k, double w, double x, double a, double b) {
  const double lo = a < 0 ? std::atan2(a, w) : std::atan2(a, x);
  const double hi = b > 0 ? std::atan2(b, w) : std::atan2(b, x);
  const double c = std::sqrt(1.0 + k * k);
  const auto f = [&](double phi) { return phi - std::atan(std::tan(phi) / c) / c; };
  return 100.0 * (1.0 - (f(hi) - f(lo)) / (2.0 * kPi));
}

// The highest elevation over an upright box (x0..x1, y0..y1, top z) from (px, py) at height e:
// the top at the nearest point where the ray enters the footprint.
double BoxElevation(double phi, double px, double py, double e, double x0, double x1, double y0,
                    double y1, double z) {
  const double dx = std::cos(phi), dy = std::sin(phi);
  double t0 = 0.0, t1 = 1e9;
  for (const auto& [p, d, lo, hi] : {std::tuple{px, dx, x0, x1}, std::tuple{py, dy, y0, y1}}) {
    if (std::abs(d) < 1e-15) {
      if (p < lo || p > hi) return 0.0;
      continue;
    }
    double ta = (lo - p) / d, tb = (hi - p) / d;
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
  }
  if (t0 > t1 || t0 <= 0.0) return 0.0;
  return std::atan2(z - e, t0);
}

std::vector<SlopeEdge> Box(double x0, double x1, double y0, double y1, double z) {
  const std::vector<TAcadPoint> c = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  std::vector<SlopeEdge> edges;
  for (std::size_t i = 0; i < 4; ++i) {
    const TAcadPoint& p = c[i];
    const TAcadPoint& q = c[(i + 1) % 4];
    edges.push_back({p, q});
    edges.push_back({{p.x, p.y, z}, {q.x, q.y, z}});
    edges.push_back({p, {p.x, p.y, z}});
  }
  return edges;
}

SlopeEnvelope Envelope(const char* zone, double far, std::vector<TAcadPoint> boundary,
                       std::vector<SlopeRoad> roads, const std::vector<SlopeEdge>& building,
                       double north = 90.0) {
  SlopeConditions c;
  c.zone = FindSlopeZone(zone);
  c.farPercent = far;
  c.trueNorthDegrees = north;
  SlopeSite site{std::move(boundary), std::move(roads)};
  SlopeSetbacks setbacks = MeasureSetbacks(site, building);
  return SlopeEnvelope(c, site, setbacks);
}

const ConformingBuilding& BuildingOf(const std::vector<ConformingBuilding>& all, SlopeKind kind) {
  const auto it = std::find_if(all.begin(), all.end(),
                               [&](const ConformingBuilding& b) { return b.slope == kind; });
  if (it == all.end()) throw std::runtime_error(std::string("no ") + SlopeKindName(kind));
  return *it;
}

const SkyVerdictRow& RowNamed(const SlopeSkyCheck& check, const std::string& name) {
  for (const SkyVerdictRow& r : check.verdict.rows) {
    if (r.point.name == name) return r;
  }
  ADD_FAILURE() << "no point " << name;
  return check.verdict.rows.front();
}

// ---------------------------------------------------------------------------------------------

TEST(EvenlySpaced, TakesCeilOfLengthOverPitchIntervalsWithBothEnds) {
  const auto points = EvenlySpaced({0, 0, 0}, {20, 0, 0}, 3.0);
  ASSERT_EQ(points.size(), 8u);  // ceil(20/3) = 7 intervals
  for (std::size_t i = 0; i < points.size(); ++i) EXPECT_NEAR(points[i].x, 20.0 * i / 7.0, 1e-12);
  EXPECT_EQ(EvenlySpaced({0, 0, 0}, {16, 0, 0}, 8.0).size(), 3u);  // exactly two pitches
  EXPECT_EQ(EvenlySpaced({0, 0, 0}, {0.5, 0, 0}, 8.0).size(), 2u);
}

// A long straight road: from the middle of its far side the conforming building's top is the
// plane through the observer's line whatever the road's width.
struct StraightRoadCase {
  const char* zone;
  double far;
  double width;
  double setback;   // of the planned building from the road
  double expected;  // percent, with no setback
};

class StraightRoad : public ::testing::TestWithParam<StraightRoadCase> {};

TEST_P(StraightRoad, ConformingFactorIsTheSlopePlanesAndBracketsThePlanned) {
  const StraightRoadCase& c = GetParam();
  // 150 m either side: the finite ends lift the factor by less than 0.01 points.
  const std::vector<TAcadPoint> site = {{-150, 0, 0}, {150, 0, 0}, {150, 30, 0}, {-150, 30, 0}};
  // The planned box 12 m high, 16 m wide, in front of the middle point.
  const double s = c.setback;
  const auto planned = Box(-8, 8, s, 12 + s, 12);
  const SlopeEnvelope e = Envelope(c.zone, c.far, site, {{0, c.width}}, planned);
  ASSERT_DOUBLE_EQ(e.RoadValues().applicationDistance, 20.0);
  const double k = e.RoadValues().slope;
  ASSERT_NEAR(SlopePlaneFactor(k), c.expected, 5e-5);

  auto buildings = MakeConformingBuildings(e);
  ConformingBuilding road = BuildingOf(buildings, SlopeKind::kRoad);
  // From the middle of the far side the top is h = k·(x + s) from the wall at x = W + s on:
  // the highest elevation is at the wall, tan h = k·(W + 2s)/(W + s)·cos φ, a slope plane's;
  // with no setback the plane through the observer's line whatever the width.
  const double w = c.width;
  road.points = {{"M", {0.0, -w, 0.0}}};
  const auto checks = CompareSkyFactors({road}, planned, 90.0, 0.0);
  ASSERT_EQ(checks.size(), 1u);
  const SkyVerdictRow& m = checks[0].verdict.rows.at(0);
  ASSERT_TRUE(m.point.planned && m.point.conforming);
  const double exactConforming = SlopePlaneFactor(k * (w + 2 * s) / (w + s));
  EXPECT_GE(*m.point.conforming + 1e-9, exactConforming);
  EXPECT_LE(*m.point.conforming - exactConforming, 0.5);
  const double exactPlanned =
      ExactSkyFactor([&](double phi) { return BoxElevation(phi, 0, -w, 0, -8, 8, s, 12 + s, 12); });
  EXPECT_LE(*m.point.planned, exactPlanned + 1e-9);
  EXPECT_LE(exactPlanned - *m.point.planned, 0.5);
}

INSTANTIATE_TEST_SUITE_P(
    Slopes, StraightRoad,
    ::testing::Values(StraightRoadCase{"第一種中高層住居専用地域", 200, 6.0, 0.0, 81.2348},
                      StraightRoadCase{"第一種中高層住居専用地域", 200, 4.0, 0.0, 81.2348},
                      StraightRoadCase{"第一種中高層住居専用地域", 200, 6.0, 2.5, 81.2348},
                      StraightRoadCase{"商業地域", 400, 8.0, 0.0, 77.7350},
                      StraightRoadCase{"商業地域", 400, 11.0, 0.0, 77.7350},
                      StraightRoadCase{"商業地域", 400, 8.0, 1.0, 77.7350}));

// A finite frontage with no setback: every point of the far side against the closed form of
// the block x ∈ [W, 20 m] over the frontage.
TEST(FiniteRoadBlock, EveryPointAgainstTheClosedForm) {
  const double w = 6.0;
  const std::vector<TAcadPoint> site = {{0, 0, 0}, {20, 0, 0}, {20, 40, 0}, {0, 40, 0}};
  const auto planned = Box(0, 20, 0, 10, 9);  // on the road boundary: no setback
  const SlopeEnvelope e = Envelope("第一種中高層住居専用地域", 200, site, {{0, w}}, planned);
  ASSERT_DOUBLE_EQ(e.RoadValues().applicationDistance, 20.0);
  const auto buildings = MakeConformingBuildings(e);
  const auto checks =
      CompareSkyFactors({BuildingOf(buildings, SlopeKind::kRoad)}, planned, 90.0, 0);
  ASSERT_EQ(checks.size(), 1u);
  ASSERT_EQ(checks[0].verdict.rows.size(), 8u);
  for (const SkyVerdictRow& r : checks[0].verdict.rows) {
    SCOPED_TRACE(r.point.name);
    ASSERT_TRUE(r.point.conforming && r.point.planned);
    // The block's x runs inward from the far side: site y = x − W.
    const double exact = FiniteBlockFactor(1.25, w, 20.0, -r.point.x, 20.0 - r.point.x);
    EXPECT_GE(*r.point.conforming + 1e-9, exact);
    EXPECT_LE(*r.point.conforming - exact, 0.5);
    const double exactPlanned = ExactSkyFactor(
        [&](double phi) { return BoxElevation(phi, r.point.x, r.point.y, 0, 0, 20, 0, 10, 9); });
    EXPECT_LE(*r.point.planned, exactPlanned + 1e-9);
    EXPECT_LE(exactPlanned - *r.point.planned, 0.5);
  }
}

TEST(FiniteRoadBlock, ClosedFormMatchesTheIntegral) {
  // The closed form against the azimuth integral of the same block: road normal along +x, the
  // top k·x at the point where the ray enters the block.
  const double k = 1.25, w = 6, x = 26, a = -10, b = 10;
  const double integral = ExactSkyFactor([&](double phi) {
    if (BoxElevation(phi, 0, 0, -1, w, x, a, b, 0) == 0.0) return 0.0;  // misses the block
    const double dx = std::cos(phi), dy = std::sin(phi);
    double t = w / dx;
    if (dx <= 0 || t * dy < a || t * dy > b) t = (dy > 0 ? b : a) / dy;
    return std::atan2(k * t * dx, t);
  });
  EXPECT_NEAR(FiniteBlockFactor(k, w, x, a, b), 83.220, 1e-3);
  EXPECT_NEAR(integral, 83.220, 2e-3);
}

// The adjacent and north buildings are planes through their point lines as well: from the
// middle of a long side's line they give the slope plane's factor.
TEST(AdjacentAndNorth, LongSideGivesTheSlopePlanesFactor) {
  const std::vector<TAcadPoint> site = {{-150, 0, 0}, {150, 0, 0}, {150, 30, 0}, {-150, 30, 0}};
  const auto planned = Box(-5, 5, 5, 15, 8);
  struct Case {
    const char* zone;
    double far;
    SlopeKind kind;
    double offset;
    double k;
  };
  for (const Case& c : {Case{"第一種中高層住居専用地域", 200, SlopeKind::kAdjacent, 16.0, 1.25},
                        Case{"商業地域", 400, SlopeKind::kAdjacent, 12.4, 2.5},
                        Case{"第一種低層住居専用地域", 100, SlopeKind::kNorth, 4.0, 1.25},
                        Case{"第一種中高層住居専用地域", 200, SlopeKind::kNorth, 8.0, 1.25}}) {
    SCOPED_TRACE(std::string(c.zone) + " " + SlopeKindName(c.kind));
    const SlopeEnvelope e = Envelope(c.zone, c.far, site, {{0, 6.0}}, planned);
    ConformingBuilding b = BuildingOf(MakeConformingBuildings(e), c.kind);
    b.points = {{"M", {0.0, 30.0 + c.offset, 0.0}}};
    const auto checks = CompareSkyFactors({b}, planned, 90.0, 0.0);
    const SkyVerdictRow& m = checks.at(0).verdict.rows.at(0);
    ASSERT_TRUE(m.point.conforming);
    const double exact = SlopePlaneFactor(c.k);
    EXPECT_GE(*m.point.conforming + 1e-9, exact);
    EXPECT_LE(*m.point.conforming - exact, 0.5);
    const double exactPlanned = ExactSkyFactor(
        [&](double phi) { return BoxElevation(phi, 0, 30 + c.offset, 0, -5, 5, 5, 15, 8); });
    ASSERT_TRUE(m.point.planned);
    EXPECT_LE(*m.point.planned, exactPlanned + 1e-9);
    EXPECT_LE(exactPlanned - *m.point.planned, 0.5);
  }
}

// The top of every conforming building follows the envelope's own limit at its vertices.
TEST(ConformingBuilding, TopsFollowTheLimits) {
  const std::vector<TAcadPoint> site = {{0, 0, 0}, {24, 0, 0}, {30, 18, 0}, {4, 26, 0}};
  const auto planned = Box(6, 18, 4, 16, 24);
  const SlopeEnvelope e = Envelope("第一種中高層住居専用地域", 300, site, {{0, 6.0}}, planned, 120);
  const auto buildings = MakeConformingBuildings(e);
  ASSERT_EQ(buildings.size(), 3u);
  for (const ConformingBuilding& b : buildings) {
    SCOPED_TRACE(SlopeKindName(b.slope));
    int tops = 0;
    for (const SlopeEdge& edge : b.edges) {
      for (const TAcadPoint& p : {edge.a, edge.b}) {
        if (p.z <= 0.0) continue;
        const bool vertical = std::hypot(edge.a.x - edge.b.x, edge.a.y - edge.b.y) < 1e-9;
        if (vertical && p.z < std::max(edge.a.z, edge.b.z)) continue;
        ++tops;
        // Nudged inside, where the limit is defined without doubt.
        const TAcadPoint inside{p.x + (15 - p.x) * 1e-7, p.y + (13 - p.y) * 1e-7, 0};
        const auto limit = e.LimitAt(b.slope, inside);
        if (b.slope == SlopeKind::kRoad && !limit) continue;  // the range's far end
        ASSERT_TRUE(limit) << p.x << "," << p.y;
        EXPECT_NEAR(p.z, *limit, 1e-4) << p.x << "," << p.y;
      }
    }
    EXPECT_GT(tops, 4);
  }
}

// ---------------------------------------------------------------------------------------------
// The calculation points.

TEST(CalculationPoints, RoadAdjacentAndNorthLines) {
  // 30 m frontage on a 7 m road, 20 m deep; true north +y.
  const std::vector<TAcadPoint> site = {{0, 0, 0}, {30, 0, 0}, {30, 20, 0}, {0, 20, 0}};
  const SlopeEnvelope e =
      Envelope("第一種中高層住居専用地域", 200, site, {{0, 7.0}}, Box(2, 28, 2, 18, 15));
  const auto buildings = MakeConformingBuildings(e);

  const ConformingBuilding& road = BuildingOf(buildings, SlopeKind::kRoad);
  // W/2 = 3.5: ceil(30/3.5) = 9 intervals, on y = −7 at the road centre's height.
  ASSERT_EQ(road.points.size(), 10u);
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_NEAR(road.points[i].at.x, 30.0 * i / 9.0, 1e-9);
    EXPECT_NEAR(road.points[i].at.y, -7.0, 1e-9);
    EXPECT_EQ(road.points[i].name, "D" + std::to_string(i + 1));
  }

  // Adjacent 1.25: 16 m outside the right, top and left sides, 8 m apart at most, each line
  // ended square to its side (the corner rule): right 20 m → 3 intervals, top 30 m → 4, left 3.
  const ConformingBuilding& adjacent = BuildingOf(buildings, SlopeKind::kAdjacent);
  std::vector<TAcadPoint> expected;
  for (int i = 0; i <= 3; ++i) expected.push_back({46, 20.0 * i / 3, 0});
  for (int i = 0; i <= 4; ++i) expected.push_back({30 - 30.0 * i / 4, 36, 0});
  for (int i = 0; i <= 3; ++i) expected.push_back({-16, 20 - 20.0 * i / 3, 0});
  ASSERT_EQ(adjacent.points.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(adjacent.points[i].at.x, expected[i].x, 1e-9) << i;
    EXPECT_NEAR(adjacent.points[i].at.y, expected[i].y, 1e-9) << i;
    EXPECT_EQ(adjacent.points[i].at.z, 0.0);
  }

  // North (中高層): 8 m due north of the top side, 2 m apart at most: 15 intervals.
  const ConformingBuilding& north = BuildingOf(buildings, SlopeKind::kNorth);
  ASSERT_EQ(north.points.size(), 16u);
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_NEAR(north.points[i].at.x, 30 - 2.0 * i, 1e-9);
    EXPECT_NEAR(north.points[i].at.y, 28, 1e-9);
  }
}

TEST(CalculationPoints, NorthLineFollowsTwoNorthFacingSidesDueNorth) {
  // A roof-shaped north boundary with its ridge at (10, 25); true north +y; 低層: 4 m, 1 m.
  const std::vector<TAcadPoint> site = {
      {0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {10, 25, 0}, {0, 20, 0}};
  const SlopeEnvelope e =
      Envelope("第一種低層住居専用地域", 100, site, {{0, 6.0}}, Box(2, 18, 2, 18, 7));
  const std::vector<ConformingBuilding> buildings = MakeConformingBuildings(e);
  const ConformingBuilding& north = BuildingOf(buildings, SlopeKind::kNorth);
  // Each side's length √125 ≈ 11.18 → 12 intervals; the shared end once.
  ASSERT_EQ(north.points.size(), 25u);
  const double n = 12;
  for (std::size_t i = 0; i <= 12; ++i) {
    EXPECT_NEAR(north.points[i].at.x, 20 - 10 * i / n, 1e-9);
    EXPECT_NEAR(north.points[i].at.y, 24 + 5 * i / n, 1e-9);
  }
  EXPECT_NEAR(north.points[12].at.x, 10, 1e-9);
  EXPECT_NEAR(north.points[12].at.y, 29, 1e-9);
  EXPECT_NEAR(north.points[24].at.x, 0, 1e-9);
  EXPECT_NEAR(north.points[24].at.y, 24, 1e-9);
}

// ---------------------------------------------------------------------------------------------
// Two front roads: one road building per 令132条 region.

// A 30 m square corner site: an 8 m road south (the widest), a 4 m road east; the planned
// building 3 m back from the south road and 4 m from the east one. 容積率 200 %: 適用距離 20 m.
// Worked from 令132条: 1項 is y ≤ 2·8 = 16 and x < 22 (more than 10 m from the east road's
// centre line); the rest, y > 16 and x ≥ 22, is 3項 with the east road alone at its own width.
struct CornerSite {
  std::vector<TAcadPoint> boundary = {{0, 0, 0}, {30, 0, 0}, {30, 30, 0}, {0, 30, 0}};
  std::vector<SlopeEdge> planned = Box(2, 26, 3, 27, 15);
  SlopeEnvelope envelope =
      Envelope("第一種中高層住居専用地域", 200, boundary, {{0, 8.0}, {1, 4.0}}, planned);
};

const ConformingBuilding& RegionBuilding(const std::vector<ConformingBuilding>& all,
                                         const std::string& region) {
  for (const ConformingBuilding& b : all) {
    if (b.slope == SlopeKind::kRoad && b.region == region) return b;
  }
  throw std::runtime_error("no road building in " + region);
}

// The highest elevation of the region's limit over the site's part set back from both roads,
// marched along the ray every 2 cm: the envelope's own limit, not the builder's edges.
double RegionLimitElevation(const SlopeEnvelope& e, const std::string& region, double phi,
                            const TAcadPoint& from) {
  const double dx = std::cos(phi), dy = std::sin(phi);
  double best = 0.0;
  for (double t = 0.01; t < 60.0; t += 0.02) {
    const TAcadPoint p{from.x + t * dx, from.y + t * dy, 0};
    if (p.x < 0 || p.x > 26 || p.y < 3 || p.y > 30) continue;  // inside the setbacks
    if (e.RegionAt(p).name != region) continue;
    if (const auto limit = e.RoadLimitAt(p)) best = std::max(best, std::atan2(*limit - from.z, t));
  }
  return best;
}

TEST(TwoRoads, OneBuildingPerRegionWithItsPoints) {
  const CornerSite s;
  const auto buildings = MakeConformingBuildings(s.envelope);
  std::vector<std::string> regions;
  for (const ConformingBuilding& b : buildings) {
    if (b.slope == SlopeKind::kRoad) regions.push_back(b.region);
  }
  EXPECT_EQ(regions, (std::vector<std::string>{"1項", "3項"}));

  // 1項: the south road applies to y ≤ 20 − 8 − 3 = 9 over the whole frontage (its far side
  // at y = −8, W/2 = 4: 8 intervals over 30 m); the east road, deemed 8 m, to x ≥ 20 − 8 − 4 =
  // 8 m from it, where 1項 runs to y = 16 (far side x = 38, 4 intervals).
  std::vector<TAcadPoint> expected;
  for (int i = 0; i <= 8; ++i) expected.push_back({30.0 * i / 8, -8, 0});
  for (int i = 0; i <= 4; ++i) expected.push_back({38, 4.0 * i, 0});
  const ConformingBuilding& first = RegionBuilding(buildings, "1項");
  ASSERT_EQ(first.points.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(first.points[i].at.x, expected[i].x, 1e-9) << i;
    EXPECT_NEAR(first.points[i].at.y, expected[i].y, 1e-9) << i;
    EXPECT_EQ(first.points[i].name, "D" + std::to_string(i + 1));
  }
  // 3項: the east road as it is (far side x = 34, W/2 = 2) over y = 16..30: 7 intervals.
  const ConformingBuilding& third = RegionBuilding(buildings, "3項");
  ASSERT_EQ(third.points.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_NEAR(third.points[i].at.x, 34, 1e-9);
    EXPECT_NEAR(third.points[i].at.y, 16 + 2.0 * i, 1e-9);
  }
  // Every building vertex within its region's setback range, its top at the region's limit.
  for (const ConformingBuilding* b : {&first, &third}) {
    for (const SlopeEdge& edge : b->edges) {
      for (const TAcadPoint& p : {edge.a, edge.b}) {
        EXPECT_GE(p.x, -1e-9);
        EXPECT_LE(p.x, 26 + 1e-9);
        EXPECT_GE(p.y, 3 - 1e-9);
      }
    }
  }
}

TEST(TwoRoads, RegionFactorsBracketTheRegionsLimitAndThePlannedPart) {
  const CornerSite s;
  const auto buildings = MakeConformingBuildings(s.envelope);
  struct Probe {
    std::string region;
    std::string point;
    // The planned box's part in the region, as boxes.
    std::vector<std::array<double, 4>> planned;
  };
  const std::vector<Probe> probes = {
      {"1項", "D5", {{2, 26, 3, 9}, {22, 26, 9, 16}}},   // (15, −8), facing the L's long arm
      {"1項", "D12", {{2, 26, 3, 9}, {22, 26, 9, 16}}},  // (38, 8), beside the L's short arm
      {"3項", "D4", {{22, 26, 16, 27}}},                 // (34, 22)
  };
  for (const Probe& probe : probes) {
    SCOPED_TRACE(probe.region + " " + probe.point);
    const ConformingBuilding& b = RegionBuilding(buildings, probe.region);
    const auto checks = CompareSkyFactors({b}, s.planned, 90.0, 0.0);
    const SkyVerdictRow& row = RowNamed(checks.at(0), probe.point);
    const TAcadPoint at{row.point.x, row.point.y, row.point.planeMetres};
    // Every 0.1°: the silhouette's jumps cost the midpoint rule a few hundredths at most.
    const double exact = ExactSkyFactor(
        [&](double phi) { return RegionLimitElevation(s.envelope, probe.region, phi, at); }, 3600);
    ASSERT_TRUE(row.point.conforming);
    EXPECT_GE(*row.point.conforming, exact - 0.05);
    EXPECT_LE(*row.point.conforming - exact, 0.5);
    const double exactPlanned = ExactSkyFactor([&](double phi) {
      double e = 0.0;
      for (const auto& [x0, x1, y0, y1] : probe.planned) {
        e = std::max(e, BoxElevation(phi, at.x, at.y, at.z, x0, x1, y0, y1, 15));
      }
      return e;
    });
    ASSERT_TRUE(row.point.planned);
    EXPECT_LE(*row.point.planned, exactPlanned + 1e-9);
    EXPECT_LE(exactPlanned - *row.point.planned, 0.5);
  }
}

// ---------------------------------------------------------------------------------------------
// The planned building cut to a range.

TEST(ClipToRange, BoxAcrossTheRangeIsTheBoxCut) {
  const std::vector<TAcadPoint> range = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  const auto cut = ClipToRange(Box(5, 15, 2, 8, 6), range);
  // The box 5..10 × 2..8: 11 edges, the cut face closed by two posts and a top (no ground edge).
  EXPECT_EQ(cut.size(), 11u);
  for (const SlopeEdge& edge : cut) {
    for (const TAcadPoint& p : {edge.a, edge.b}) {
      EXPECT_LE(p.x, 10.0 + 1e-9);
      EXPECT_GE(p.x, 5.0 - 1e-9);
    }
  }
  // From the left, the sky factor of the cut box is the cut box's exactly bracketed.
  ConformingBuilding b{SlopeKind::kRoad, "", {range}, Box(0, 1, 0, 1, 0.5), {{"P", {20, 5, 0}}}};
  const auto checks = CompareSkyFactors({b}, Box(5, 15, 2, 8, 6), 90.0, 0.0);
  const auto& row = checks.at(0).verdict.rows.at(0);
  const double exact =
      ExactSkyFactor([&](double phi) { return BoxElevation(phi, 20, 5, 0, 5, 10, 2, 8, 6); });
  ASSERT_TRUE(row.point.planned);
  EXPECT_LE(*row.point.planned, exact + 1e-9);
  EXPECT_LE(exact - *row.point.planned, 0.5);
}

TEST(ClipToRange, NothingInsideLeavesTheSkyOpen) {
  const std::vector<TAcadPoint> range = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  EXPECT_TRUE(ClipToRange(Box(20, 30, 2, 8, 6), range).empty());
  ConformingBuilding b{SlopeKind::kRoad, "", {range}, Box(2, 8, 2, 8, 5), {{"P", {5, -5, 0}}}};
  const auto checks = CompareSkyFactors({b}, Box(20, 30, 2, 8, 6), 90.0, 0.0);
  const auto& row = checks.at(0).verdict.rows.at(0);
  ASSERT_TRUE(row.point.planned);
  EXPECT_DOUBLE_EQ(*row.point.planned, 100.0);
  EXPECT_TRUE(row.ok);
}

// ---------------------------------------------------------------------------------------------
// The verdict.

TEST(SkyFactorVerdict, BreaksTheRoadSlopeYetPassesBySkyFactorAndAMarginCanFailIt) {
  // A slim tower over the road slope on a wide site passes; a wall over the whole frontage
  // above the slope fails.
  const std::vector<TAcadPoint> site = {{0, 0, 0}, {40, 0, 0}, {40, 30, 0}, {0, 30, 0}};
  const auto tower = Box(17, 23, 4, 10, 22);
  const SlopeEnvelope te = Envelope("第一種中高層住居専用地域", 200, site, {{0, 6.0}}, tower);
  const auto over = CheckSlopes(te, tower);
  const auto roadCheck =
      std::find_if(over.checks.begin(), over.checks.end(),
                   [](const SlopeCheck& c) { return c.slope == SlopeKind::kRoad; });
  ASSERT_NE(roadCheck, over.checks.end());
  EXPECT_FALSE(roadCheck->fits);  // 22 m > 1.25 × (6 + 4 + 4) = 17.5 m
  auto buildings = MakeConformingBuildings(te);
  const auto pass = CompareSkyFactors({BuildingOf(buildings, SlopeKind::kRoad)}, tower, 90.0, 0.0);
  EXPECT_TRUE(pass.at(0).verdict.ok);
  ASSERT_GE(pass.at(0).verdict.closest, 0);
  // A margin larger than the least difference fails it at the 近接点.
  const auto& closest = pass.at(0).verdict.rows.at(pass.at(0).verdict.closest).point;
  const double least = *closest.planned - *closest.conforming;
  const auto strict =
      CompareSkyFactors({BuildingOf(buildings, SlopeKind::kRoad)}, tower, 90.0, least + 0.01);
  EXPECT_FALSE(strict.at(0).verdict.ok);

  const auto wall = Box(1, 39, 4, 12, 22);
  const SlopeEnvelope we = Envelope("第一種中高層住居専用地域", 200, site, {{0, 6.0}}, wall);
  const auto fail = CompareSkyFactors({BuildingOf(MakeConformingBuildings(we), SlopeKind::kRoad)},
                                      wall, 90.0, 0.0);
  EXPECT_FALSE(fail.at(0).verdict.ok);
  EXPECT_FALSE(RowNamed(fail.at(0), "D4").ok);
}

}  // namespace
}  // namespace vorn
