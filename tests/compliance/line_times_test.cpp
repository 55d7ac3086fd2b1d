// The times on the measurement lines against brute force: the ray from each point toward the
// textbook sun tested against the building's blocks every second of the period.
#include "compliance/line_times.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "check_fixtures.h"
#include "compliance/relieved_boundary.h"
#include "textbook_sun.h"

namespace vorn::testing {
namespace {

struct LineCase {
  const char* name;
  std::vector<TAcadPoint> site;
  std::vector<Prism> prisms;  // rectangular footprints: the ray test takes them as boxes
  double latitude;            // degrees
  double north;               // degrees counter-clockwise from +x
  ShadowLimits limits;
};

std::vector<LineCase> Cases() {
  ShadowLimits tokyo;  // 3 h / 2 h on 4 m, 8-16 h
  ShadowLimits sapporo;
  sapporo.firstHour = 9.0;
  sapporo.lastHour = 15.0;
  sapporo.planeMetres = 6.5;
  sapporo.firstLimitHours = 4.0;
  sapporo.secondLimitHours = 2.5;
  return {
      {"tall block near the north side",
       Rectangle(0, 0, 40000, 20000),
       {{Rectangle(8000, 6000, 32000, 14000), 25000}},
       35.0 + 40.0 / 60.0,
       90.0,
       tokyo},
      {"two towers, north turned 35 degrees, Sapporo",
       Rectangle(0, 0, 50000, 30000),
       {{Rectangle(5000, 5000, 15000, 15000), 30000},
        {Rectangle(30000, 10000, 42000, 18000), 18000}},
       43.0 + 4.0 / 60.0,
       125.0,
       sapporo},
  };
}

struct Box3 {
  double x0, y0, x1, y1, height;
};

// Seconds in the shadow of the boxes at p on the plane, every second from the period's start
// as the check counts them: does the ray toward the sun pass through a box?
int BruteForceSeconds(const std::vector<Box3>& boxes, const LineCase& c, const TAcadPoint& p) {
  const double h = c.limits.planeMetres * 1000.0;
  const double theta = c.north * kTextbookPi / 180.0;
  const int samples =
      static_cast<int>(std::trunc((c.limits.lastHour - c.limits.firstHour) * 60.0 / (1.0 / 60.0)));
  int shaded = 0;
  for (int i = 0; i < samples; ++i) {
    const TextbookSun sun = SunAt(c.latitude, c.limits.firstHour + i / 3600.0);
    if (sun.up <= 0.0) continue;
    const double d[3] = {sun.north * std::cos(theta) + sun.east * std::sin(theta),
                         sun.north * std::sin(theta) - sun.east * std::cos(theta), sun.up};
    for (const Box3& b : boxes) {
      const double lo[3] = {b.x0, b.y0, 0.0}, hi[3] = {b.x1, b.y1, b.height};
      const double o[3] = {p.x, p.y, h};
      double enter = 0.0, leave = 1e300;
      for (int k = 0; k < 3; ++k) {
        if (d[k] == 0.0) {
          if (o[k] < lo[k] || o[k] > hi[k]) leave = -1.0;
          continue;
        }
        const double t0 = (lo[k] - o[k]) / d[k], t1 = (hi[k] - o[k]) / d[k];
        enter = std::max(enter, std::min(t0, t1));
        leave = std::min(leave, std::max(t0, t1));
      }
      if (enter <= leave) {
        ++shaded;
        break;
      }
    }
  }
  return shaded;
}

std::vector<Box3> Boxes(const LineCase& c) {
  std::vector<Box3> boxes;
  for (const Prism& p : c.prisms) {
    boxes.push_back(
        {p.footprint[0].x, p.footprint[0].y, p.footprint[2].x, p.footprint[2].y, p.height});
  }
  return boxes;
}

struct CheckedCase {
  Workspace ws;
  ShadowCheckResult result;
};

CheckedCase Check(const LineCase& c) {
  CheckedCase checked;
  checked.ws.BuildingEdges = PrismEdges(c.prisms);
  SetSunState(checked.ws.sun, SeasonDeclination(0), c.latitude * kTextbookPi / 180.0, c.north);
  NeverStop monitor;
  checked.result = RunShadowCheck(checked.ws, c.site, c.limits, monitor);
  return checked;
}

ExactDurations Exact(const CheckedCase& checked, const LineCase& c) {
  return ExactDurations(checked.ws.BuildingEdges, checked.ws.sun, c.limits.planeMetres * 1000.0,
                        c.limits.firstHour, c.limits.lastHour);
}

TEST(LineTimes, EveryListedPointCountsWhatTheRayTowardTheSunCounts) {
  for (const LineCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const CheckedCase checked = Check(c);
    ASSERT_EQ(checked.result.end, ShadowCheckEnd::kCompleted);
    const ExactDurations exact = Exact(checked, c);
    LineTimesParameters params;
    params.pitch = 7000.0;
    const std::vector<LinePoint> points = LineTimes(exact, checked.result, params);
    const std::vector<Box3> boxes = Boxes(c);
    for (const LinePoint& p : points) {
      EXPECT_EQ(p.seconds, BruteForceSeconds(boxes, c, p.at))
          << "point " << p.number << " at " << p.at.x << "," << p.at.y;
      EXPECT_EQ(p.ok, p.seconds < p.limitHours * 3600.0);
    }
  }
}

TEST(LineTimes, TheLongestPointHoldsTheLongestTimeOfAFineSamplingOfItsLine) {
  for (const LineCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const CheckedCase checked = Check(c);
    ASSERT_EQ(checked.result.lines.size(), 2u);
    const ExactDurations exact = Exact(checked, c);
    const std::vector<LinePoint> points = LineTimes(exact, checked.result, {});
    const std::vector<Box3> boxes = Boxes(c);
    for (const LineCheck& line : checked.result.lines) {
      const auto metres = static_cast<int>(line.distance / 1000.0);
      SCOPED_TRACE(metres);
      int sampled = 0;
      for (const TAcadPoint& p : SampleBulgeLine(line.line, 100.0)) {
        sampled = std::max(sampled, BruteForceSeconds(boxes, c, p));
      }
      std::vector<const LinePoint*> longest;
      for (const LinePoint& p : points) {
        if (p.lineMetres == metres && p.longest) longest.push_back(&p);
      }
      ASSERT_EQ(longest.size(), 1u);
      // Not shorter than the sampling's longest; longer only where the sampling stepped over a
      // peak, and then truly so at the point found.
      EXPECT_GE(longest[0]->seconds, sampled - 1);
      EXPECT_EQ(longest[0]->seconds, BruteForceSeconds(boxes, c, longest[0]->at));
      EXPECT_GT(sampled, 0);
    }
  }
}

TEST(LineTimes, TheFastSearchFindsTheTimeTheReferenceSearchFinds) {
  for (const LineCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const CheckedCase checked = Check(c);
    const ExactDurations exact = Exact(checked, c);
    for (const LineCheck& line : checked.result.lines) {
      // Along a ridge of equal durations the whole seconds counted flicker by one with the
      // phase of the samples in the shadow's period, so the two may settle a second apart.
      const LinePath path(line.line);
      EXPECT_NEAR(FindLongestOnLine(exact, path, LineSearch::kFast).seconds,
                  FindLongestOnLine(exact, path, LineSearch::kReference).seconds, 1);
    }
  }
}

TEST(LineTimes, ListsEveryVertexAndNoGapWiderThanThePitch) {
  const LineCase c = Cases()[0];
  const CheckedCase checked = Check(c);
  const ExactDurations exact = Exact(checked, c);
  LineTimesParameters params;
  params.pitch = 3000.0;
  const std::vector<LinePoint> points = LineTimes(exact, checked.result, params);
  for (std::size_t k = 0; k < points.size(); ++k)
    EXPECT_EQ(points[k].number, static_cast<int>(k) + 1);
  for (std::size_t j = 0; j < 2; ++j) {
    const LineCheck& line = checked.result.lines[j];
    std::vector<LinePoint> own;
    for (const LinePoint& p : points) {
      if (p.lineMetres == static_cast<int>(5 * (j + 1))) own.push_back(p);
    }
    for (const BulgeVertex& v : line.line) {
      EXPECT_TRUE(std::any_of(own.begin(), own.end(),
                              [&](const LinePoint& p) {
                                return p.vertex &&
                                       std::hypot(p.at.x - v.pt.x, p.at.y - v.pt.y) < 1e-6;
                              }))
          << v.pt.x << "," << v.pt.y;
    }
    for (std::size_t k = 0; k < own.size(); ++k) {
      const TAcadPoint& a = own[k].at;
      const TAcadPoint& b = own[(k + 1) % own.size()].at;
      // Straight chords are no longer than the arc between their ends.
      EXPECT_LE(std::hypot(b.x - a.x, b.y - a.y), params.pitch + 1e-6) << k;
    }
  }
}

TEST(LineTimes, TextHasTheColumnNamesAndOneRowPerPoint) {
  std::vector<LinePoint> points(2);
  points[0] = {1, {12345.67, -8.04, 0}, 5, 3 * 3600 + 2 * 60 + 9, 3.0, false, true, false};
  points[1] = {2, {0, 0, 0}, 10, 2 * 3600 - 1, 2.5, true, false, true};
  EXPECT_EQ(LineTimesText(points),
            "点\tX\tY\tライン\t日影時間\t規制時間\t判定\n"
            "1\t12345.7\t-8.0\t5\t3:02:09\t3\tNG\n"
            "2\t0.0\t0.0\t10\t1:59:59\t2.5\tOK\n");
  EXPECT_EQ(SecondsHM(2 * 3600 - 1), "1:59");
  DxfDocument doc;
  AppendLineTimeMarks(doc, points, "VORN_NICHIEI", 300.0);
  std::string all;
  for (const std::string& item : doc.Items()) all += item + "\r\n";
  EXPECT_NE(all.find("  1\r\n3:02\r\n"), std::string::npos);
  EXPECT_NE(all.find("  1\r\n1:59\r\n"), std::string::npos);
  EXPECT_EQ(std::count(doc.Items().begin(), doc.Items().end(),
                       std::string("  0\r\nCIRCLE\r\n  8\r\nVORN_NICHIEI")),
            2);
}

}  // namespace
}  // namespace vorn::testing
