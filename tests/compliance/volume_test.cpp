// The shadow envelope against the closed form of a long east-west wall and against an oracle
// written from its definition (the textbook sun every 10 s, rays to shapely's lines); the fast
// form against the reference form; the envelope as a building through the shadow check; the
// volume, the windows, the cage and the contours.
#include "compliance/volume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "check_fixtures.h"
#include "compliance/relieved_boundary.h"
#include "compliance/shadow_check.h"
#include "python_checks.h"
#include "test_files.h"

namespace vorn::testing {
namespace {

SunState SolsticeSun(double latitudeDegrees, double latitudeMinutes, double northDegrees) {
  SunState sun;
  SetSunState(sun, SeasonDeclination(0), LatitudeRadians(latitudeDegrees, latitudeMinutes, 0.0),
              northDegrees);
  return sun;
}

ShadowLimits Limits(double plane, double first, double second, double firstHour = 8.0,
                    double lastHour = 16.0) {
  ShadowLimits limits;
  limits.planeMetres = plane;
  limits.firstLimitHours = first;
  limits.secondLimitHours = second;
  limits.firstHour = firstHour;
  limits.lastHour = lastHour;
  return limits;
}

// A wall s metres south of the north side of a site a kilometre wide: the closed form of the
// regulation notes, 1st-class mid-rise zone, 4 m plane, 4 h / 2.5 h, at 35 degrees north.
TEST(ShadowEnvelope, LongEastWestWallMeetsTheClosedForm) {
  const ShadowLimits limits = Limits(4.0, 4.0, 2.5);
  const ShadowEnvelope envelope(Rectangle(-500000, -300000, 500000, 0), limits,
                                SymmetricWindows(limits), SolsticeSun(35.0, 0.0, 90.0));
  for (double s : {0.0, 1.0, 2.5, 5.0, 12.0}) {
    SCOPED_TRACE(s);
    const double expected = 4.0 + std::min((5.0 + s) * 0.5406, (10.0 + s) * 0.4667);
    EXPECT_NEAR(envelope.Height({0.0, -s * 1000.0, 0.0}) / 1000.0, expected, 0.010);
  }
  EXPECT_NEAR(envelope.Height({0.0, 0.0, 0.0}), 6700.0, 10.0);
  EXPECT_NEAR(envelope.Height({0.0, -5000.0, 0.0}), 9410.0, 10.0);
}

struct EnvelopeCase {
  std::string name;
  std::vector<TAcadPoint> site;
  std::vector<RoadFrontage> roads;
  ShadowLimits limits;
  double latitude = 35.0, minutes = 40.0, north = 90.0;
  std::optional<std::array<double, 2>> starts;

  std::vector<TAcadPoint> Deemed() const { return RelievedBoundary(site, roads); }
  std::array<LitWindow, 2> Windows() const {
    return starts ? ShiftedWindows(limits, *starts) : SymmetricWindows(limits);
  }
  ShadowEnvelope Envelope() const {
    return ShadowEnvelope(Deemed(), limits, Windows(), SolsticeSun(latitude, minutes, north));
  }
};

std::vector<TAcadPoint> LShape() {
  return {{0, 0, 0},         {30000, 0, 0},     {30000, 12000, 0},
          {14000, 12000, 0}, {14000, 26000, 0}, {0, 26000, 0}};
}

EnvelopeCase Case(std::string name, std::vector<TAcadPoint> site, ShadowLimits limits,
                  std::vector<RoadFrontage> roads = {}) {
  EnvelopeCase c;
  c.name = std::move(name);
  c.site = std::move(site);
  c.limits = limits;
  c.roads = std::move(roads);
  return c;
}

std::vector<EnvelopeCase> EnvelopeCases() {
  std::vector<EnvelopeCase> cases;
  cases.push_back(Case("rectangle", Rectangle(0, 0, 24000, 18000), Limits(4.0, 3.0, 2.0)));
  cases.push_back(Case("L-shaped site", LShape(), Limits(1.5, 4.0, 2.5)));
  // A road 8 m wide along the north side and one 12 m wide along the east side.
  cases.push_back(Case("road on two sides", Rectangle(0, 0, 20000, 16000), Limits(6.5, 5.0, 3.0),
                       {{{10000, 16500, 0}, 8000.0}, {{20500, 8000, 0}, 12000.0}}));
  EnvelopeCase turned = Case("true north turned", LShape(), Limits(4.0, 4.0, 2.5));
  turned.north = 62.0;
  cases.push_back(turned);
  // Sapporo, 43 degrees 4 minutes north: 9-15 h with the northern island's hours of 2 (2).
  EnvelopeCase sapporo =
      Case("Sapporo", Rectangle(0, 0, 22000, 15000), Limits(4.0, 3.0, 2.0, 9.0, 15.0));
  sapporo.latitude = 43.0;
  sapporo.minutes = 4.0;
  sapporo.north = 100.0;
  cases.push_back(sapporo);
  EnvelopeCase shifted =
      Case("shifted windows", Rectangle(0, 0, 24000, 18000), Limits(4.0, 3.0, 2.0));
  shifted.starts = std::array<double, 2>{8.5, 10.0};
  cases.push_back(shifted);
  return cases;
}

// The oracle's heights at the points.
std::vector<double> OracleHeights(const EnvelopeCase& c, const std::vector<TAcadPoint>& points) {
  std::ostringstream input;
  input.precision(17);
  const auto pairs = [&](const std::vector<TAcadPoint>& list) {
    input << "[";
    for (std::size_t k = 0; k < list.size(); ++k) {
      input << (k ? "," : "") << "[" << list[k].x << "," << list[k].y << "]";
    }
    input << "]";
  };
  const std::array<LitWindow, 2> w = c.Windows();
  input << "{\"lat\": " << c.latitude + c.minutes / 60.0 << ", \"north\": " << c.north
        << ", \"plane\": " << c.limits.planeMetres * 1000.0 << ", \"windows\": [[" << w[0].start
        << "," << w[0].end << "],[" << w[1].start << "," << w[1].end << "]], \"deemed\": ";
  pairs(c.Deemed());
  input << ", \"points\": ";
  pairs(points);
  input << "}";
  const TempFolder temp;
  WriteFile(temp / "case.json", input.str());
  const PythonRun run =
      RunCheck("compliance/volume_oracle.py", "< " + (temp / "case.json").string());
  EXPECT_EQ(run.status, 0) << run.output;
  std::vector<double> heights;
  const std::size_t open = run.output.find('[');
  if (run.status != 0 || open == std::string::npos) return heights;
  std::istringstream numbers(run.output.substr(open + 1));
  double h = 0.0;
  char separator = 0;
  while (numbers >> h) {
    heights.push_back(h);
    if (!(numbers >> separator) || separator != ',') break;
  }
  return heights;
}

std::vector<TAcadPoint> GridPoints(const std::vector<TAcadPoint>& site, double cell) {
  const VolumeGrid grid = MakeVolumeGrid(site, cell);
  std::vector<TAcadPoint> points;
  for (int j = 0; j < grid.rows; ++j) {
    for (int i = 0; i < grid.columns; ++i) {
      if (grid.area[grid.Index(i, j)] > 0.0) points.push_back(grid.Centre(i, j));
    }
  }
  return points;
}

TEST(ShadowEnvelope, AgreesWithAnOracleFromTheDefinitionAtEveryGridPoint) {
  VORN_SKIP_WITHOUT_PYTHON();
  for (const EnvelopeCase& c : EnvelopeCases()) {
    SCOPED_TRACE(c.name);
    const ShadowEnvelope envelope = c.Envelope();
    const std::vector<TAcadPoint> points = GridPoints(c.site, 3000.0);
    const std::vector<double> oracle = OracleHeights(c, points);
    ASSERT_EQ(oracle.size(), points.size());
    double worst = 0.0;
    for (std::size_t k = 0; k < points.size(); ++k) {
      const double h = envelope.Height(points[k]);
      // The oracle's instants every 10 s can only miss the least value, never go below it.
      EXPECT_NEAR(h, oracle[k], 10.0) << points[k].x << "," << points[k].y;
      EXPECT_LE(h, oracle[k] + 1.0) << points[k].x << "," << points[k].y;
      worst = std::max(worst, std::abs(h - oracle[k]));
    }
    RecordProperty(c.name, std::to_string(worst));
  }
}

TEST(ShadowEnvelope, FastFormAgreesWithTheReferenceForm) {
  NeverStop monitor;
  for (const EnvelopeCase& c : EnvelopeCases()) {
    SCOPED_TRACE(c.name);
    const ShadowEnvelope envelope = c.Envelope();
    const VolumeGrid grid = MakeVolumeGrid(c.site, 4000.0);
    const std::vector<double> fast = ShadowHeights(envelope, grid, EnvelopeForm::kFast, monitor);
    const std::vector<double> reference =
        ShadowHeights(envelope, grid, EnvelopeForm::kReference, monitor);
    ASSERT_EQ(fast.size(), reference.size());
    for (std::size_t k = 0; k < fast.size(); ++k) {
      if (std::isnan(reference[k])) {
        EXPECT_TRUE(std::isnan(fast[k]));
        continue;
      }
      EXPECT_NEAR(fast[k], reference[k], 1.0) << k;
    }
  }
}

// The envelope as a building (its cage at the grid's every point) under the shadow check.
ShadowCheckResult CheckCage(const EnvelopeCase& c, double raise) {
  NeverStop monitor;
  const ShadowEnvelope envelope = c.Envelope();
  const VolumeResult volume = ComputeVolume(c.site, envelope, {}, 1000.0, monitor);
  Workspace ws;
  ws.BuildingEdges = EnvelopeCage(c.site, volume, envelope, {}, 3);
  for (TLineEnt& e : ws.BuildingEdges) {
    e.st.z += raise;
    e.ed.z += raise;
  }
  ws.sun = SolsticeSun(c.latitude, c.minutes, c.north);
  return RunShadowCheck(ws, c.Deemed(), c.limits, monitor);
}

bool Overreaches(const ShadowCheckResult& result) {
  for (const LineCheck& line : result.lines) {
    if (!line.overreaches.empty()) return true;
  }
  return false;
}

// At the envelope the shadow touches the lines at the windows' ends; the check's raster may
// paint the one row of cells the line runs through, but nothing a cell deep is shaded so long,
// and no point beyond is shaded for the limit when counted exactly.
void ExpectAtMostTheLinesCells(const ShadowCheckResult& result) {
  for (const LineCheck& line : result.lines) {
    EXPECT_LT(line.overreachDepth, result.cell) << line.distance;
    for (const Overreach& over : line.overreaches) {
      EXPECT_LT(over.deepest.hours, line.limitHours) << line.distance;
    }
  }
}

TEST(ShadowEnvelope, TheEnvelopeAsABuildingPassesTheShadowCheckAndNotWhenRaised) {
  for (const EnvelopeCase& c : {EnvelopeCases()[0], EnvelopeCases()[2]}) {
    SCOPED_TRACE(c.name);
    const ShadowCheckResult atEnvelope = CheckCage(c, 0.0);
    ASSERT_EQ(atEnvelope.end, ShadowCheckEnd::kCompleted);
    EXPECT_TRUE(atEnvelope.ok);
    ExpectAtMostTheLinesCells(atEnvelope);
    const ShadowCheckResult lowered = CheckCage(c, -10.0);
    EXPECT_FALSE(Overreaches(lowered));
    EXPECT_TRUE(lowered.ok);
    const ShadowCheckResult raised = CheckCage(c, 300.0);
    EXPECT_TRUE(Overreaches(raised));
    EXPECT_FALSE(raised.ok);
  }
}

TEST(ShadowEnvelope, WindowsAreTheLimitsHalvedOrShiftedWithinThePeriod) {
  const ShadowLimits limits = Limits(4.0, 3.0, 2.0);
  const std::array<LitWindow, 2> symmetric = SymmetricWindows(limits);
  EXPECT_DOUBLE_EQ(symmetric[0].start, 9.5);
  EXPECT_DOUBLE_EQ(symmetric[0].end, 14.5);
  EXPECT_DOUBLE_EQ(symmetric[1].start, 9.0);
  EXPECT_DOUBLE_EQ(symmetric[1].end, 15.0);
  const std::array<LitWindow, 2> shifted = ShiftedWindows(limits, {8.0, 10.0});
  EXPECT_DOUBLE_EQ(shifted[0].end, 13.0);
  EXPECT_DOUBLE_EQ(shifted[1].end, 16.0);
  EXPECT_EQ(WindowsProblem(limits, shifted), "");
  EXPECT_NE(WindowsProblem(limits, ShiftedWindows(limits, {7.5, 9.0})), "");
  EXPECT_NE(WindowsProblem(limits, ShiftedWindows(limits, {9.0, 10.5})), "");
}

TEST(ShadowEnvelope, TellsWhichBuildingsTheRuleBinds) {
  EXPECT_NE(SubjectHeightNote("一", 1.5).find("7m"), std::string::npos);
  EXPECT_NE(SubjectHeightNote("四イ", 1.5).find("7m"), std::string::npos);
  EXPECT_NE(SubjectHeightNote("二", 4.0).find("10m"), std::string::npos);
  EXPECT_NE(SubjectHeightNote("", 6.5).find("10m"), std::string::npos);
  EXPECT_EQ(SubjectHeightNote("", 3.0), "");
}

TEST(Volume, IsTheSiteUnderTheLowestLimit) {
  NeverStop monitor;
  const EnvelopeCase c = EnvelopeCases()[0];
  const ShadowEnvelope envelope = c.Envelope();
  // A flat absolute height below the envelope everywhere: the volume is the site's prism.
  const SlopeLimitProvider flat = [](const TAcadPoint&) {
    SlopeHeights h;
    h.absolute = 5000.0;
    return h;
  };
  const VolumeResult capped = ComputeVolume(c.site, envelope, flat, 500.0, monitor);
  ASSERT_EQ(capped.end, VolumeEnd::kCompleted);
  EXPECT_NEAR(capped.volume, 24000.0 * 18000.0 * 5000.0, 1e-3 * 24000.0 * 18000.0 * 5000.0);
  EXPECT_DOUBLE_EQ(capped.highest.z, 5000.0);

  const VolumeResult free = ComputeVolume(c.site, envelope, {}, 500.0, monitor);
  double highest = 0.0;
  for (const TAcadPoint& p : GridPoints(c.site, 500.0)) {
    if (p.x > 0 && p.x < 24000 && p.y > 0 && p.y < 18000)
      highest = std::max(highest, envelope.Height(p));
  }
  // Climbed from the highest centre: at least as high, and no point about it is higher.
  EXPECT_GE(free.highest.z, highest);
  for (double dx : {-3.0, 0.0, 3.0}) {
    for (double dy : {-3.0, 0.0, 3.0}) {
      EXPECT_LE(envelope.Height({free.highest.x + dx, free.highest.y + dy, 0.0}),
                free.highest.z + 1.0);
    }
  }
  // The envelope rises toward the south: its highest point is on the south side.
  EXPECT_LT(free.highest.y, 2000.0);
  // Every cell is counted by its area within the site: an L-shaped site's area comes back.
  const VolumeGrid grid = MakeVolumeGrid(LShape(), 700.0);
  double area = 0.0;
  for (double a : grid.area) area += a;
  EXPECT_NEAR(area, 30000.0 * 12000.0 + 14000.0 * 14000.0, 1.0);
}

// shapely reads the contours: every point within the site, every open line ending on its
// outline (the lines are cut at it, not left short of it or beyond it).
constexpr const char* kContoursInSite = R"(
import json, sys
from shapely.geometry import Point, Polygon
case = json.load(sys.stdin)
site = Polygon(case["site"])
problems = []
for line in case["contours"]:
    for x, y in line["points"]:
        if site.distance(Point(x, y)) > 1e-6:
            problems.append("off the site at %r,%r" % (x, y))
    if not line["closed"]:
        for x, y in (line["points"][0], line["points"][-1]):
            if site.exterior.distance(Point(x, y)) > 1e-6:
                problems.append("an end short of the outline at %r,%r" % (x, y))
print("\n".join(problems[:20]) if problems else "ok")
)";

std::string ContoursJson(const std::vector<TAcadPoint>& site,
                         const std::vector<Contour>& contours) {
  std::ostringstream json;
  json.precision(17);
  const auto pairs = [&](const std::vector<TAcadPoint>& list) {
    json << "[";
    for (std::size_t k = 0; k < list.size(); ++k) {
      json << (k ? "," : "") << "[" << list[k].x << "," << list[k].y << "]";
    }
    json << "]";
  };
  json << "{\"site\": ";
  pairs(site);
  json << ", \"contours\": [";
  for (std::size_t k = 0; k < contours.size(); ++k) {
    json << (k ? "," : "") << "{\"closed\": " << (contours[k].closed ? "true" : "false")
         << ", \"points\": ";
    pairs(contours[k].points);
    json << "}";
  }
  json << "]}";
  return json.str();
}

TEST(Volume, ContoursFollowTheLimitAtEveryMetreCutExactlyAtTheSite) {
  NeverStop monitor;
  const std::vector<EnvelopeCase> cases = EnvelopeCases();
  // The rectangle, the L-shaped site (a corner turning inward), two roads and a turned north.
  for (const EnvelopeCase& c : {cases[0], cases[1], cases[2], cases[3]}) {
    SCOPED_TRACE(c.name);
    const ShadowEnvelope envelope = c.Envelope();
    const VolumeResult result = ComputeVolume(c.site, envelope, {}, 500.0, monitor);
    const std::vector<Contour> contours = LimitContours(
        c.site, result, [&](const TAcadPoint& p) { return envelope.Height(p); }, 1000.0);
    ASSERT_FALSE(contours.empty());
    // The envelope at a node of the squares the lines are traced in: off the site, at the
    // nearest point of its outline.
    const auto node = [&](int i, int j) {
      const TAcadPoint p{result.grid.x0 + i * 500.0, result.grid.y0 + j * 500.0, 0.0};
      if (DistanceToPolygon(c.site, p) == 0.0) return envelope.Height(p);
      TAcadPoint nearest = p;
      double best = 1e300;
      for (std::size_t k = 0; k < c.site.size(); ++k) {
        const TAcadPoint& a = c.site[k];
        const TAcadPoint& b = c.site[(k + 1) % c.site.size()];
        const double u = std::clamp(((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) /
                                        ((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y)),
                                    0.0, 1.0);
        const TAcadPoint q{a.x + u * (b.x - a.x), a.y + u * (b.y - a.y), 0.0};
        if (std::hypot(q.x - p.x, q.y - p.y) < best) {
          best = std::hypot(q.x - p.x, q.y - p.y);
          nearest = q;
        }
      }
      return envelope.Height(nearest);
    };
    bool open = false;
    for (const Contour& contour : contours) {
      EXPECT_DOUBLE_EQ(std::fmod(contour.level, 1000.0), 0.0);
      ASSERT_GE(contour.points.size(), 2u);
      open = open || !contour.closed;
      if (!contour.closed) {
        // Where a line ends on the outline, it ends on its level, unless the outline does not
        // reach the level within two cells of it (a line the grid's interpolation carried
        // out to the outline): every 10 mm of its side about the end on one side of the level.
        for (const TAcadPoint& end : {contour.points.front(), contour.points.back()}) {
          if (std::abs(envelope.Height(end) - contour.level) <= 1.0) continue;
          for (std::size_t k = 0; k < c.site.size(); ++k) {
            const TAcadPoint& a = c.site[k];
            const TAcadPoint& b = c.site[(k + 1) % c.site.size()];
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            const double along =
                ((end.x - a.x) * (b.x - a.x) + (end.y - a.y) * (b.y - a.y)) / length;
            const double off =
                std::abs((end.x - a.x) * (b.y - a.y) - (end.y - a.y) * (b.x - a.x)) / length;
            if (off > 1e-6 || along < 0.0 || along > length) continue;
            const bool above = envelope.Height(end) > contour.level;
            for (double d = std::max(0.0, along - 1000.0); d <= std::min(length, along + 1000.0);
                 d += 10.0) {
              const TAcadPoint q{a.x + d / length * (b.x - a.x), a.y + d / length * (b.y - a.y),
                                 0.0};
              EXPECT_EQ(envelope.Height(q) > contour.level, above)
                  << "the outline reaches " << contour.level << " at " << q.x << "," << q.y;
            }
          }
        }
      }
      for (std::size_t k = 0; k < contour.points.size(); ++k) {
        const TAcadPoint& p = contour.points[k];
        if (!contour.closed && (k == 0 || k + 1 == contour.points.size())) continue;
        // Each point on its level between the heights of the square it lies in.
        const int i = static_cast<int>(std::floor((p.x - result.grid.x0) / 500.0));
        const int j = static_cast<int>(std::floor((p.y - result.grid.y0) / 500.0));
        const double corners[4] = {node(i, j), node(i + 1, j), node(i, j + 1), node(i + 1, j + 1)};
        if (DistanceToPolygon(c.site, p) == 0.0 && c.name == "rectangle") {
          // Where one instant governs the envelope is near plane: the grid's interpolation.
          EXPECT_NEAR(envelope.Height(p), contour.level, 30.0) << p.x << "," << p.y;
        }
        EXPECT_GE(contour.level, *std::min_element(corners, corners + 4) - 1e-6)
            << p.x << "," << p.y;
        EXPECT_LE(contour.level, *std::max_element(corners, corners + 4) + 1e-6)
            << p.x << "," << p.y;
      }
    }
    EXPECT_TRUE(open);
    VORN_SKIP_WITHOUT_PYTHON();
    const TempFolder temp;
    WriteFile(temp / "check.py", kContoursInSite);
    WriteFile(temp / "contours.json", ContoursJson(c.site, contours));
    const PythonRun run = RunPython("\"" + (temp / "check.py").string() + "\" < \"" +
                                    (temp / "contours.json").string() + "\"");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "ok\n");
  }
}

TEST(Volume, CageEdgesStandOnTheSiteAtTheLimitAndNeverAboveIt) {
  NeverStop monitor;
  const EnvelopeCase c = EnvelopeCases()[1];
  const ShadowEnvelope envelope = c.Envelope();
  const VolumeResult result = ComputeVolume(c.site, envelope, {}, 500.0, monitor);
  const VolumeGrid& grid = result.grid;
  const LineList cage = EnvelopeCage(c.site, result, envelope, {}, 2);
  ASSERT_FALSE(cage.empty());
  // Every other grid line of the L (30 m x 26 m at 0.5 m: 60 and 52 lines) and its outline:
  // the lines keep only the points they bend at, far fewer edges than grid points on them.
  EXPECT_LT(cage.size(), 30u * 52u + 26u * 60u);
  int between = 0;
  for (const TLineEnt& e : cage) {
    for (const TAcadPoint& p : {e.st, e.ed}) {
      EXPECT_LE(DistanceToPolygon(c.site, p), 1e-6);
      EXPECT_NEAR(p.z, envelope.Height(p), 1e-6);
    }
    // The grid's points an edge of a grid line passes over: never above it, at most the
    // tolerance below.
    const bool alongX = e.st.y == e.ed.y;
    const double fixed = alongX ? e.st.y : e.st.x;
    const double line = (fixed - (alongX ? grid.y0 : grid.x0)) / grid.cell;
    if (std::abs(line - std::round(line)) > 1e-9) continue;  // a side of the site
    const double from = std::min(alongX ? e.st.x : e.st.y, alongX ? e.ed.x : e.ed.y);
    const double to = std::max(alongX ? e.st.x : e.st.y, alongX ? e.ed.x : e.ed.y);
    const double origin = alongX ? grid.x0 : grid.y0;
    for (int g = static_cast<int>(std::floor((from - origin) / grid.cell)) + 1;
         origin + g * grid.cell < to - 1e-9; ++g) {
      const double at = origin + g * grid.cell;
      if (at <= from + 1e-9) continue;
      const int row = static_cast<int>(std::lround(line));
      const double h = result.combined[alongX ? grid.Index(g, row) : grid.Index(row, g)];
      const double u = (at - from) / (to - from);
      const bool forward = (alongX ? e.st.x : e.st.y) == from;
      const double z = forward ? e.st.z + u * (e.ed.z - e.st.z) : e.ed.z + u * (e.st.z - e.ed.z);
      EXPECT_LE(z, h + 1e-6) << at << " on " << fixed;
      EXPECT_GE(z, h - kCageTolerance - 1e-6) << at << " on " << fixed;
      ++between;
    }
  }
  EXPECT_GT(between, 0);
}

TEST(Volume, CageSpacingGrowsWithTheSite) {
  struct Case {
    double side, longer, cell;
    int stride;
  };
  const Case cases[] = {
      {20000, 15000, 500, 2},     // 1 m
      {40000, 40000, 250, 4},     // 1 m: 40 lines
      {80000, 70000, 500, 4},     // 2 m: the sample, 40 + 35 lines
      {80000, 70000, 250, 8},     // 2 m
      {81000, 10000, 500, 10},    // 5 m
      {400000, 300000, 500, 20},  // 10 m
      {5000, 5000, 4000, 1},      // never under a cell
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CageStride(Rectangle(0, 0, c.side, c.longer), c.cell), c.stride)
        << c.side << " " << c.cell;
  }
}

TEST(Volume, StopsWhenAsked) {
  class StopAtOnce final : public RunMonitor {
   public:
    bool Running() override { return false; }
    void AdvanceProgress() override {}
    void ProcessMessages() override {}
    void ShowMessage(const std::string&) override {}
  } stop;
  const EnvelopeCase c = EnvelopeCases()[0];
  EXPECT_EQ(ComputeVolume(c.site, c.Envelope(), {}, 500.0, stop).end, VolumeEnd::kStopped);
}

}  // namespace
}  // namespace vorn::testing
