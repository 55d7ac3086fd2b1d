// The shadow envelope against the closed form of a long east-west wall and against an oracle
// written from its definition (the textbook sun every 10 s, rays to shapely's lines); the fast
// form against the reference form; the envelope as a building through the shadow check; the
// volume, the windows, the cage and the contours.
#include "compliance/volume.h"

#include <gtest/gtest.h>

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

TEST(Volume, ContoursFollowTheLimitAtEveryMetre) {
  NeverStop monitor;
  const EnvelopeCase c = EnvelopeCases()[0];
  const ShadowEnvelope envelope = c.Envelope();
  const VolumeResult result = ComputeVolume(c.site, envelope, {}, 500.0, monitor);
  const std::vector<Contour> contours = LimitContours(result, 1000.0);
  ASSERT_FALSE(contours.empty());
  for (const Contour& contour : contours) {
    EXPECT_DOUBLE_EQ(std::fmod(contour.level, 1000.0), 0.0);
    ASSERT_GE(contour.points.size(), 2u);
    for (const TAcadPoint& p : contour.points) {
      // Within the grid's interpolation of the envelope.
      EXPECT_NEAR(envelope.Height(p), contour.level, 30.0) << p.x << "," << p.y;
    }
  }
}

TEST(Volume, CageEdgesStandOnTheSiteAtTheLimit) {
  NeverStop monitor;
  const EnvelopeCase c = EnvelopeCases()[1];
  const ShadowEnvelope envelope = c.Envelope();
  const VolumeResult result = ComputeVolume(c.site, envelope, {}, 1000.0, monitor);
  const LineList cage = EnvelopeCage(c.site, result, envelope, {}, 2);
  ASSERT_FALSE(cage.empty());
  for (const TLineEnt& e : cage) {
    for (const TAcadPoint& p : {e.st, e.ed}) {
      EXPECT_LE(DistanceToPolygon(c.site, p), 1e-6);
      EXPECT_NEAR(p.z, envelope.Height(p), 1e-6);
    }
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
