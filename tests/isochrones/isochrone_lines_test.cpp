/*
 * Checks the isochrone pipeline stage by stage, on small buildings or hand-drawn grids.
 * GetToujiHani samples shadow counts into ws.DurationGrid and returns the plan range of the cells
 * that reach a level. TraceLevelContours then walks each region of a grid at or above a threshold,
 * hands each line to a callback and lowers the traced cells so the region is not found again.
 * SmoothContour, the DXF writers and NorthmostContourPoint shape and place the output, and
 * DrawToujikan runs the whole chain under a ScriptedMonitor, whose pump count and stop point the
 * tests script.
 */
#include "isochrones/isochrone_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/point_ops.h"
#include "isochrones/isochrone_fixtures.h"
#include "shadows/hourly_diagram.h"

namespace vorn {
namespace {

using testing::AddPrism;
using testing::Rect;
using testing::ScriptedMonitor;
using testing::SetTokyoSun;

TEST(Levels, TextsDurationsAndColours) {
  // The colours repeat 2 to 6 by index modulo 5, so index 13 gets 5.
  const int colours[kLevelCount] = {2, 3, 4, 5, 6, 2, 3, 4, 5, 6, 2, 3, 4, 5};
  for (int i = 0; i < kLevelCount; ++i) {
    EXPECT_EQ(LevelColour(i), colours[i]) << i;
    // Each level's text parses back to 1.5 plus half an hour per index, so index 13 is 8.0.
    EXPECT_DOUBLE_EQ(LevelDuration(LevelText(i)), 1.5 + 0.5 * i);
  }
  EXPECT_EQ(LevelText(0), "1.5Hr");
  EXPECT_EQ(LevelText(13), "8.0Hr");
}

TEST(Levels, ThresholdIsOneLessForALevelThatFillsThePeriod) {
  struct Case {
    double hours, stepMinutes, period, threshold;
  };
  // Threshold is hours times 60 over the step, less one once the level reaches the period: 8.0 h
  // at 1 min gives 480, lowered to 479; 3.5 h over a 3 h period gives 210, lowered to 209; 4.0 h
  // at 0.5 min gives 480 against a 960-instant period and stays.
  const Case cases[] = {
      {1.5, 1.0, 8.0, 90},        {8.0, 1.0, 8.0, 479}, {4.0, 0.5, 8.0, 480},
      {2.0, 10.0 / 60, 8.0, 720}, {3.0, 1.0, 3.0, 179}, {3.5, 1.0, 3.0, 209},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(LevelThreshold(c.hours, c.stepMinutes, c.period), c.threshold) << c.hours;
  }
}

TEST(GetToujiHani, BoxOfTheCoarseCellsWithItsMargins) {
  Workspace ws;
  SetTokyoSun(ws, 0, 90.0);
  AddPrism(ws, Rect(0, 0, 20000, 12000), 25000);
  ToujiHaniParameters p;
  p.planeHeight = 4000;
  int instants = 0;
  // The callback runs once per sampled instant; returning true lets the search go on.
  const auto range = GetToujiHani(ws, p, [&](int, double) {
    ++instants;
    return true;
  });
  ASSERT_TRUE(range.has_value());
  EXPECT_EQ(instants, 239);

  // The same box worked out here from the counts the search leaves behind.
  const PlanBox box = *GetVornHani(ws, 8.0, 16.0, 4000);
  // The expected box is rebuilt: 2.5% of the span is added below, then 2.44% of the widened span
  // above.
  const double x0 = box.xmin - (box.xmax - box.xmin) * 0.025;
  const double y0 = box.ymin - (box.ymax - box.ymin) * 0.025;
  const double x1 = box.xmax + (box.xmax - x0) * 0.0244;
  const double y1 = box.ymax + (box.ymax - y0) * 0.0244;
  // The grid is 480 cells square, sized by the longer side.
  const double cell = std::max(x1 - x0, y1 - y0) / 480;
  int cMin = 480, cMax = -1, rMin = 480, rMax = -1;
  for (int r = 0; r < 480; ++r) {
    for (int c = 0; c < 480; ++c) {
      // Cells with a count of at least 45 are the ones the range must enclose.
      if (GridCell(ws.DurationGrid, r, c) >= 45) {
        cMin = std::min(cMin, c), cMax = std::max(cMax, c);
        rMin = std::min(rMin, r), rMax = std::max(rMax, r);
      }
    }
  }
  ASSERT_GE(cMax, cMin);
  // The range is the reaching cells widened by 10 cells on each side in x.
  EXPECT_NEAR(range->txmin, x0 + cell * (cMin - 10), 1e-6);
  EXPECT_NEAR(range->txmax, x0 + cell * (cMax + 10), 1e-6);
  // Rows count down from the top, so y uses 480 minus the row; rMax = 300 gives tymin = y0 + 169
  // cells, and the top margin comes out as 9 cells past 480 - rMin.
  EXPECT_NEAR(range->tymin, y0 + cell * (480 - rMax - 11), 1e-6);
  EXPECT_NEAR(range->tymax, y0 + cell * (480 - rMin + 9), 1e-6);
  // The building itself is shaded all day: it lies inside the range.
  EXPECT_LT(range->txmin, 0.0);
  EXPECT_GT(range->txmax, 20000.0);
  EXPECT_LT(range->tymin, 0.0);
  EXPECT_GT(range->tymax, 12000.0);

  // "8.0Hr" needs 240 of 239 instants: no cell, a reversed range.
  p.level = 8.0;
  const auto reversed = GetToujiHani(ws, p, [](int, double) { return true; });
  EXPECT_LT(reversed->txmax, reversed->txmin);
  EXPECT_LT(reversed->tymax, reversed->tymin);
  // A reversed range gives a negative cell size.
  EXPECT_LT(reversed->CellFor(1200), 0.0);

  // With no building edges there is nothing to sample and no range is returned.
  Workspace empty;
  EXPECT_FALSE(GetToujiHani(empty, p, [](int, double) { return true; }).has_value());
}

// A small grid drawn as text: '#' is a cell shaded for 100 instants, '.' none.
class TraceGrid : public ::testing::Test {
 protected:
  static constexpr int kN = 24;
  // Rows are written from `top` down; an empty string leaves its row untouched, and only the first
  // n rows and columns matter to Trace.
  void Draw(const std::vector<std::string>& rows, int top = 0) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        GridCell(grid, top + r, c) = rows[r][c] == '#' ? 100 : 0;
      }
    }
  }
  // The origin stays at its default and the cell is 1, so a cell at row r and column c lands at x
  // = c + 0.5 and y = n - r.
  LevelTraceResult Trace(int n = kN) {
    LevelTraceParameters p;
    p.threshold = 50;
    p.n = n;
    p.cell = 1.0;
    p.levelText = "2.5Hr";
    p.smoothing = smoothing;
    BitRaster raster(n);
    return TraceLevelContours(
        grid, raster, p, monitor, [&](const std::string& m) { messages.push_back(m); },
        [&](const std::vector<TTempPoint>& c) { contours.push_back(c); });
  }
  // Counts the cells still at or above the threshold, which must fall to zero once every region is
  // consumed.
  int Reaching(int n = kN) const {
    int count = 0;
    for (int r = 0; r < n; ++r) {
      for (int c = 0; c < n; ++c) count += GridCell(grid, r, c) >= 50;
    }
    return count;
  }
  static bool HasPoint(const std::vector<TTempPoint>& contour, double x, double y) {
    return std::any_of(contour.begin(), contour.end(),
                       [&](const TTempPoint& p) { return p.pt.x == x && p.pt.y == y; });
  }

  // Sized 2000 by 2000 whatever n is, so tests with different n share one layout.
  std::vector<std::uint16_t> grid = std::vector<std::uint16_t>(2000u * 2000u, 0);
  ScriptedMonitor monitor;
  std::vector<std::string> messages;
  std::vector<std::vector<TTempPoint>> contours;
  std::optional<int> smoothing;
};

TEST_F(TraceGrid, SquareIsTracedCounterClockwiseAndConsumed) {
  // The square covers rows 5 to 8 and columns 5 to 8; with n = 24, row 5 maps to y = 19 and column
  // 5 to x = 5.5.
  Draw({"", "", "", "", "", ".....####", ".....####", ".....####", ".....####"});
  const LevelTraceResult result = Trace();
  ASSERT_EQ(contours.size(), 1u);
  EXPECT_EQ(result.contours, 1);
  const auto& c = contours[0];
  // Twelve boundary cells, the last traced one left off; x has half a cell, y none.
  ASSERT_EQ(c.size(), 11u);
  // The walk starts at the top-left cell, runs down the left side, along the bottom, up the right
  // and back along the top.
  const double expected[][2] = {{5.5, 19}, {5.5, 18}, {5.5, 17}, {5.5, 16}, {6.5, 16}, {7.5, 16},
                                {8.5, 16}, {8.5, 17}, {8.5, 18}, {8.5, 19}, {7.5, 19}};
  for (std::size_t i = 0; i < c.size(); ++i) {
    EXPECT_EQ(c[i].pt.x, expected[i][0]) << i;
    EXPECT_EQ(c[i].pt.y, expected[i][1]) << i;
  }
  EXPECT_EQ(Reaching(), 0);
  // Traced cells fall just under the threshold of 50, so a later scan skips them.
  EXPECT_EQ(GridCell(grid, 6, 6), 49) << "lowered to floor(T) - 1";
  EXPECT_TRUE(messages.empty());
}

TEST_F(TraceGrid, LShapeAndSpur) {
  Draw({"", "", "", "", "..####", "..####", "..########", "..##########", "..########"});
  Trace();
  ASSERT_EQ(contours.size(), 1u);
  // The spur's tip (column 11, row 7) is not part of the line, its base is; the inner corner
  // of the L is; everything is consumed.
  EXPECT_FALSE(HasPoint(contours[0], 11.5, 17));
  EXPECT_TRUE(HasPoint(contours[0], 10.5, 17));
  EXPECT_TRUE(HasPoint(contours[0], 5.5, 19));
  EXPECT_TRUE(HasPoint(contours[0], 6.5, 18));
  EXPECT_EQ(Reaching(), 0);
}

TEST_F(TraceGrid, TwoRegionsGiveTwoLines) {
  // The two squares do not touch, so each is found and traced on its own.
  Draw({"", "", "", "..####", "..####", "..####", "", "", "", "", ".........#####",
        ".........#####", ".........#####"});
  Trace();
  EXPECT_EQ(contours.size(), 2u);
  EXPECT_EQ(Reaching(), 0);
}

TEST_F(TraceGrid, RegionAtTheBorderEndsTheLevelWithAMessage) {
  // With n = 20 the upper region, met first, lies against the right edge, and that ends the level:
  // the lower square is not traced either.
  Draw({"", "", "", "", "", "...............####", "...............####", "...............####", "",
        "", "", "", "...####", "...####", "...####"});
  const LevelTraceResult result = Trace(20);
  EXPECT_TRUE(result.borderReached);
  EXPECT_TRUE(contours.empty());
  ASSERT_EQ(messages.size(), 1u);
  // The single message names the level text.
  EXPECT_EQ(messages[0], "等時間：2.5Hr 時刻範囲を超えているため、作成しません．(1) ");
}

// A stray cell or two that the scan meets first no longer ends the level: they are cleared
// and the square after them still gets its line.
TEST_F(TraceGrid, StrayCellsBeforeARegionAreClearedAndTheSearchGoesOn) {
  // Each picture puts one to three stray cells at row 2 or 3 ahead of the same square at rows 6 to
  // 8, columns 6 to 9.
  const std::vector<std::vector<std::string>> pictures = {
      {"", "", "...#", "", "", "", "......####", "......####", "......####"},
      {"", "", "...##", "", "", "", "......####", "......####", "......####"},
      {"", "", "...###", "", "", "", "......####", "......####", "......####"},
      {"", "", "...#", "....#", "", "", "......####", "......####", "......####"},
  };
  for (const auto& picture : pictures) {
    // The grid and the collected lines are reset so each picture is traced from scratch.
    std::fill(grid.begin(), grid.end(), 0);
    contours.clear();
    Draw(picture);
    const LevelTraceResult r = Trace();
    EXPECT_LE(r.strayRegions, 1) << picture[2];
    ASSERT_EQ(contours.size(), 1u) << picture[2];
    // (6.5, 18) is the square's top-left cell, row 6 and column 6, so the line belongs to the
    // square and not to a stray.
    EXPECT_TRUE(HasPoint(contours[0], 6.5, 18)) << picture[2];
    EXPECT_EQ(Reaching(), 0) << picture[2];
  }
}

TEST_F(TraceGrid, MoreThanFiftyRegionsAreCutWithAMessage) {
  constexpr int n = 48;
  int squares = 0;
  // The 2 by 2 squares sit 4 cells apart, leaving gaps between them, and filling stops once 51 are
  // placed.
  for (int r = 2; r + 2 < n - 2 && squares < 51; r += 4) {
    for (int c = 2; c + 2 < n - 2 && squares < 51; c += 4, ++squares) {
      for (int dr = 0; dr < 2; ++dr) {
        for (int dc = 0; dc < 2; ++dc) GridCell(grid, r + dr, c + dc) = 100;
      }
    }
  }
  ASSERT_EQ(squares, 51);
  const LevelTraceResult result = Trace(n);
  // Only 50 lines come out; the 51st region is cut and the flag is set.
  EXPECT_EQ(result.contours, 50);
  EXPECT_TRUE(result.regionLimit);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("2.5Hr"), std::string::npos);
  EXPECT_NE(messages[0].find("50"), std::string::npos);
}

TEST_F(TraceGrid, StopEndsTheLevelWithoutOutput) {
  Draw({"", "", "", "", "", ".....####", ".....####", ".....####", ".....####"});
  // Six rows searched, then the walk's first look at the messages.
  monitor.stopAtPump = 7;
  const LevelTraceResult result = Trace();
  EXPECT_TRUE(result.stopped);
  EXPECT_TRUE(contours.empty());
  // No pump follows the one that cleared `running`, and the square's line is never handed on.
  EXPECT_EQ(monitor.pumps, 7);
}

TEST_F(TraceGrid, ALongWalkLooksAtTheMessagesNowAndThenAndStopsInTheMiddle) {
  // A square of 150 cells a side from row and column 10: a walk of 596 cells.
  constexpr int n = 200;
  for (int r = 10; r < 160; ++r) {
    for (int c = 10; c < 160; ++c) GridCell(grid, r, c) = 100;
  }
  // Kept so the second trace starts from the same counts the first one consumed.
  const std::vector<std::uint16_t> drawn = grid;
  const LevelTraceResult whole = Trace(n);
  ASSERT_EQ(contours.size(), 1u);
  EXPECT_FALSE(whole.stopped);
  // Every searched row once (the region's row twice, the second search ends at the row below
  // the consumed region's last), the walk once per 256 of its cells.
  const int walkPumps = monitor.pumps - 11 - (n - 1 - 10);
  // 596 cells at one look per 256 plus one at the start give 3; the bound of 4 leaves room for one
  // more.
  EXPECT_GE(walkPumps, 3);
  EXPECT_LE(walkPumps, 4);

  grid = drawn;
  contours.clear();
  monitor.pumps = 0;
  monitor.stopAtPump = 13;  // eleven rows searched, the walk's start, then 256 cells on
  const LevelTraceResult stopped = Trace(n);
  EXPECT_TRUE(stopped.stopped);
  EXPECT_TRUE(contours.empty());
  // Pumps stop at 13 exactly, so the trace returns as soon as the monitor stops running.
  EXPECT_EQ(monitor.pumps, 13);
}

// Each coordinate pair becomes a point at z = 0, the other fields zero or default.
std::vector<TTempPoint> Points(const std::vector<std::pair<double, double>>& xy) {
  std::vector<TTempPoint> out;
  for (auto [x, y] : xy) out.push_back(TTempPoint{0, {x, y, 0}, {}});
  return out;
}

// Keeps x and y only, so results compare as plain pairs.
std::vector<std::pair<double, double>> Coordinates(const std::vector<TTempPoint>& points) {
  std::vector<std::pair<double, double>> out;
  for (const TTempPoint& p : points) out.push_back({p.pt.x, p.pt.y});
  return out;
}

TEST(SmoothContour, Cases) {
  using XY = std::vector<std::pair<double, double>>;
  XY square;  // counter-clockwise, unit steps, side 4
  for (int i = 0; i < 4; ++i) square.push_back({double(i), 0});
  for (int i = 0; i < 4; ++i) square.push_back({4, double(i)});
  for (int i = 0; i < 4; ++i) square.push_back({4.0 - i, 4});
  for (int i = 0; i < 4; ++i) square.push_back({0, 4.0 - i});
  // A notch one unit deep in the bottom side: the smoothing cuts across it.
  const XY notched = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {3, 1}, {3, 0}, {4, 0},
                      {5, 0}, {6, 0}, {6, 3}, {3, 3}, {0, 3}, {0, 2}, {0, 1}};
  struct Case {
    const char* name;
    XY in;
    int s;
    XY out;
  };
  // Each case gives the input, the coefficient passed to SmoothContour and the exact points
  // expected after it, in order.
  const std::vector<Case> cases = {
      {"six points with coefficient 4 stay as traced", XY(square.begin(), square.begin() + 6), 4,
       XY(square.begin(), square.begin() + 6)},
      {"square keeps its corners and its last point",
       square,
       2,
       {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 2}}},
      {"notch is cut", notched, 4, {{0, 0}, {6, 0}, {6, 3}, {0, 3}, {0, 2}}},
  };
  for (const Case& c : cases) {
    std::vector<TTempPoint> contour = Points(c.in);
    SmoothContour(contour, c.s);
    EXPECT_EQ(Coordinates(contour), c.out) << c.name;
  }
}

TEST(IsochroneOutput, PolylineAndLabelInTheLevelColour) {
  DxfDocument doc;
  IsochroneOutput out;
  out.layer = "等時間";
  out.textHeight = "300";
  out.planeHeight = 4000;
  out.northDegrees = 90;
  // Level index 13 gives colour 5 and the label "8.0Hr"; the polyline's elevation is the plane
  // height, 4000.
  AppendIsochroneContour(doc, Points({{0, 0}, {10, 0}, {10, 5}, {3, 5}}), 13, out);
  // Items are group code and value pairs joined by CRLF; the vertices follow the input order and
  // the label sits at (3, 5), which ties on y with (10, 5) and comes later.
  const std::vector<std::string> expected = {
      "  0\r\nPOLYLINE\r\n  8\r\n等時間", " 62\r\n5", " 66\r\n     1\r\n 10\r\n0.0",
      " 20\r\n0.0\r\n 30\r\n4000", " 70\r\n     1", "  0\r\nVERTEX\r\n  8\r\n等時間", " 10\r\n0",
      " 20\r\n0", "  0\r\nVERTEX\r\n  8\r\n等時間", " 10\r\n10", " 20\r\n0",
      "  0\r\nVERTEX\r\n  8\r\n等時間", " 10\r\n10", " 20\r\n5", "  0\r\nVERTEX\r\n  8\r\n等時間",
      " 10\r\n3", " 20\r\n5", "  0\r\nSEQEND",
      // the later of the two northmost vertices
      "  0\r\nTEXT\r\n  8\r\n等時間", " 62\r\n5", " 10\r\n3", " 20\r\n5", " 40\r\n300",
      "  1\r\n8.0Hr", " 41\r\n0.8"};
  EXPECT_EQ(doc.Items(), expected);

  DxfDocument mesh;
  // The note is placed at the range's first two values and prints the mesh size with one decimal,
  // so 12.34 shows as 12.3.
  AppendMeshSizeText(mesh, ToujiRange{-1500.5, 200, 0, 0}, 12.34, out);
  const std::vector<std::string> meshItems = {
      "  0\r\nTEXT\r\n  8\r\n等時間", " 10\r\n-1500.5", " 20\r\n200", " 40\r\n300",
      "  1\r\n12.3 mm/mesh",          " 41\r\n0.8"};
  EXPECT_EQ(mesh.Items(), meshItems);
}

TEST(IsochroneOutput, LabelSitsAtTheVertexFurthestTowardTrueNorth) {
  const auto pts = Points({{0, 0}, {10, 0}, {10, 5}, {0, 5}});
  // North at 90 degrees is +y, so of (10, 5) and (0, 5) the later, x = 0, wins.
  EXPECT_EQ(NorthmostContourPoint(pts, 90).x, 0);        // greatest y, the later one
  EXPECT_EQ(NorthmostContourPoint(pts, 0).x, 10);        // north along +x
  const TAcadPoint p = NorthmostContourPoint(pts, 225);  // north toward -x, -y
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
}

// Contours of a raster lie on whole cells, so level vertices are common; drawn here with north
// up, where the northmost can be read off exactly, then turned as the site drawing is.
TEST(IsochroneOutput, LevelVerticesTieOnEveryTurnOfTheDrawing) {
  struct Case {
    double northDegrees;
    std::vector<std::pair<double, double>> upright;
  };
  const std::vector<std::pair<double, double>> box = {
      {-3000, 1000}, {9000, 1000}, {9000, 7500}, {-3000, 7500}};
  const std::vector<std::pair<double, double>> crown = {
      {0, 0}, {6000, 0}, {6000, 4000}, {4500, 3000}, {3000, 4000}, {1500, 3000}, {0, 4000}};
  const Case cases[] = {{0, box},  {90, box},    {180, box}, {270, box},   {-90, box},
                        {45, box}, {212.5, box}, {0, crown}, {180, crown}, {301.25, crown}};
  for (const Case& c : cases) {
    // The last vertex with the greatest upright y.
    std::size_t expected = 0;
    for (std::size_t i = 0; i < c.upright.size(); ++i) {
      // Using >= lets a later vertex of equal y replace an earlier one, matching the rule under
      // test.
      if (c.upright[i].second >= c.upright[expected].second) expected = i;
    }
    // Turned by north - 90 degrees about a point far from the origin, as sites lie.
    const double turn = (c.northDegrees - 90.0) * kPi / 180.0;
    std::vector<std::pair<double, double>> drawn;
    for (const auto& [x, y] : c.upright) {
      // Level vertices keep their tie only up to rounding once turned, so exact equality checks
      // that the same vertex is still chosen.
      drawn.emplace_back(-48000.0 + x * std::cos(turn) - y * std::sin(turn),
                         131000.0 + x * std::sin(turn) + y * std::cos(turn));
    }
    const TAcadPoint label = NorthmostContourPoint(Points(drawn), c.northDegrees);
    EXPECT_EQ(label.x, drawn[expected].first) << c.northDegrees << " vertex " << expected;
    EXPECT_EQ(label.y, drawn[expected].second) << c.northDegrees << " vertex " << expected;
  }
}

// Samples 9 to 15 hours and ticks indices 1 and 5, the 2.0Hr and 4.0Hr levels; stepItem 2 picks
// the mesh size checked below.
GroundIsochroneParameters TwoLevels(AccumulationMethod sampling) {
  GroundIsochroneParameters p;
  p.firstHour = 9.0;
  p.lastHour = 15.0;
  p.planeHeight = 1500;
  p.stepItem = 2;
  for (int i = 0; i < kLevelCount; ++i) p.levels.push_back(LevelText(i));
  p.ticked.assign(kLevelCount, false);
  p.ticked[1] = true;  // 2.0Hr
  p.ticked[5] = true;  // 4.0Hr
  p.sampling = sampling;
  return p;
}

TEST(GroundIsochrones, EachTickedLevelIsTracedFromTheLongestAndTheMeshIsNoted) {
  std::vector<std::string> items[2];
  for (const AccumulationMethod method :
       {AccumulationMethod::kFast, AccumulationMethod::kReference}) {
    Workspace ws;
    SetTokyoSun(ws, 0, 90.0);
    AddPrism(ws, Rect(0, 0, 20000, 12000), 25000);
    ScriptedMonitor monitor;
    DxfDocument doc;
    // Runs the whole chain: range search, sampling, a trace for each ticked level and the DXF
    // output.
    const GroundIsochroneRun run = DrawToujikan(ws, TwoLevels(method), monitor, doc);
    ASSERT_EQ(run.end, GroundIsochroneEnd::kDrawn);
    ASSERT_TRUE(run.range.has_value());
    // The cell is the range's side split by the mesh count for step item 2.
    EXPECT_DOUBLE_EQ(run.cell, run.range->CellFor(MeshSizeFor(2)));
    ASSERT_EQ(run.levels.size(), 2u);
    // Ticked levels come out longest first, 4.0Hr before 2.0Hr.
    EXPECT_EQ(run.levels[0].duration, "4.0Hr");
    EXPECT_EQ(run.levels[1].duration, "2.0Hr");
    for (const auto& level : run.levels) EXPECT_FALSE(level.contours.empty()) << level.duration;
    EXPECT_EQ(monitor.mesh, MeshSizeCaption(run.cell));
    ASSERT_FALSE(monitor.phases.empty());
    // The first phase line shows the first sampled time; the last one reports the time taken.
    EXPECT_EQ(monitor.phases.front(), "時刻：09:01");
    EXPECT_EQ(monitor.phases.back().rfind("所要時間 : ", 0), 0u);
    EXPECT_EQ(run.phase, monitor.phases.back()) << "the run keeps its last word";
    EXPECT_NE(std::find(monitor.phases.begin(), monitor.phases.end(), "等時間：4.0Hr"),
              monitor.phases.end());
    EXPECT_TRUE(monitor.messages.empty());
    EXPECT_TRUE(std::any_of(doc.Items().begin(), doc.Items().end(), [](const std::string& item) {
      return item.find(" mm/mesh") != std::string::npos;
    })) << "the mesh-size note";
    // Each method's DXF items are kept so the two runs can be compared item by item.
    items[method == AccumulationMethod::kFast ? 0 : 1] = doc.Items();
  }
  // The fast sampling draws what the reference one does.
  EXPECT_EQ(items[0], items[1]);
}

TEST(GroundIsochrones, AStopWhileSamplingDrawsNoLevel) {
  Workspace ws;
  SetTokyoSun(ws, 0, 90.0);
  AddPrism(ws, Rect(0, 0, 20000, 12000), 25000);
  ScriptedMonitor monitor;
  monitor.stopAtPump = 250;  // past the range search's pumps, inside the sampling
  DxfDocument doc;
  const GroundIsochroneRun run =
      DrawToujikan(ws, TwoLevels(AccumulationMethod::kFast), monitor, doc);
  // Stopped during sampling, the run writes nothing at all, not even the mesh-size note.
  EXPECT_EQ(run.end, GroundIsochroneEnd::kStopped);
  EXPECT_TRUE(run.levels.empty());
  EXPECT_TRUE(doc.Items().empty());
  // The last phase shown is still a sampling time, and the run reports it as its own.
  EXPECT_EQ(monitor.phases.back().rfind("時刻：", 0), 0u);
  EXPECT_EQ(run.phase, monitor.phases.back());
}

}  // namespace
}  // namespace vorn
