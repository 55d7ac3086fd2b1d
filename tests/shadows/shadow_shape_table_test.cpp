// The shadow shape table against the textbook sun: every angle within 0.001 degrees and every
// shadow tip within 1 mm, the vertices it numbers, and its text and drawing.
#include "shadows/shadow_shape_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/sun_position.h"
#include "textbook_sun.h"

namespace vorn::testing {
namespace {

TLineEnt Edge(const TAcadPoint& a, const TAcadPoint& b) {
  TLineEnt e;
  e.st = a;
  e.ed = b;
  return e;
}

// A gabled house 16 m x 10 m, eaves at 9 m and the ridge at 13 m along its length, with a
// low shed (2.5 m, below the plane) against its south side: floor, eaves, verticals, gables
// and ridge, as the building pick leaves them.
LineList GabledHouse() {
  LineList edges;
  const TAcadPoint c[4] = {{0, 0, 0}, {16000, 0, 0}, {16000, 10000, 0}, {0, 10000, 0}};
  for (int i = 0; i < 4; ++i) {
    TAcadPoint a = c[i], b = c[(i + 1) % 4];
    edges.push_back(Edge(a, b));
    a.z = b.z = 9000;
    edges.push_back(Edge(a, b));
    edges.push_back(Edge(c[i], a));
  }
  const TAcadPoint west{0, 5000, 13000}, east{16000, 5000, 13000};
  edges.push_back(Edge(west, east));
  edges.push_back(Edge({0, 0, 9000}, west));
  edges.push_back(Edge({0, 10000, 9000}, west));
  edges.push_back(Edge({16000, 0, 9000}, east));
  edges.push_back(Edge({16000, 10000, 9000}, east));
  edges.push_back(Edge({2000, -3000, 2500}, {8000, -3000, 2500}));
  return edges;
}

struct Case {
  const char* name;
  double latitude;  // degrees
  double north;     // degrees counter-clockwise from +x
  double first, last, step;
  double plane;  // mm
  std::size_t vertices;
};

TEST(ShadowShapeTable, AnglesAndTipsAgreeWithTheTextbookSun) {
  const Case cases[] = {
      // Sapporo, true north turned 35 degrees from the drawing's up, its 9-15 h period.
      {"sapporo", 43.0 + 4.0 / 60.0, 125.0, 9.0, 15.0, 0.5, 4000.0, 6},
      {"tokyo", 35.0 + 41.0 / 60.0, 90.0, 8.0, 16.0, 0.25, 1500.0, 8},
  };
  const LineList edges = GabledHouse();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SunState sun;
    SetSunState(sun, SeasonDeclination(0), c.latitude * kTextbookPi / 180.0, c.north);
    const ShadowShapeTable table =
        MakeShadowShapeTable(sun, edges, c.plane, c.first, c.last, c.step);
    ASSERT_EQ(table.times.size(), static_cast<std::size_t>((c.last - c.first) / c.step + 1.5));
    // Four eaves and the ridge's two ends, and the shed's when it rises above the plane.
    ASSERT_EQ(table.vertices.size(), c.vertices);
    for (const ShapeTableTime& time : table.times) {
      const TextbookSun textbook = SunAt(c.latitude, time.t);
      EXPECT_NEAR(time.azimuthDegrees, textbook.AzimuthDegrees(), 0.001) << time.t;
      EXPECT_NEAR(time.altitudeDegrees, textbook.AltitudeDegrees(), 0.001) << time.t;
      EXPECT_NEAR(time.ratio, textbook.Ratio(), 1e-6) << time.t;
      for (std::size_t k = 0; k < table.vertices.size(); ++k) {
        const ShapeVertex& v = table.vertices[k];
        const PlanXY tip = TextbookShadowTip(textbook, c.north, v.at.x, v.at.y, v.at.z - c.plane);
        EXPECT_NEAR(time.tips[k].x, tip.x, 1.0) << time.t << " vertex " << v.number;
        EXPECT_NEAR(time.tips[k].y, tip.y, 1.0) << time.t << " vertex " << v.number;
        EXPECT_NEAR(ShadowLength(v, time), std::hypot(tip.x - v.at.x, tip.y - v.at.y), 1.0);
      }
    }
  }
}

TEST(ShadowShapeTable, NumbersEachTopCornerOnceInTheOrderTheEdgesReachIt) {
  const std::vector<ShapeVertex> vertices = TopVertices(GabledHouse(), 4000.0);
  const TAcadPoint expected[] = {{0, 0, 9000},     {16000, 0, 9000}, {16000, 10000, 9000},
                                 {0, 10000, 9000}, {0, 5000, 13000}, {16000, 5000, 13000}};
  ASSERT_EQ(vertices.size(), 6u);
  for (std::size_t k = 0; k < vertices.size(); ++k) {
    EXPECT_EQ(vertices[k].number, static_cast<int>(k) + 1);
    EXPECT_EQ(vertices[k].at.x, expected[k].x);
    EXPECT_EQ(vertices[k].at.y, expected[k].y);
    EXPECT_EQ(vertices[k].at.z, expected[k].z);
    EXPECT_EQ(vertices[k].heightAbove, expected[k].z - 4000.0);
  }
  // A plane above the eaves leaves the ridge alone; one above everything, nothing.
  EXPECT_EQ(TopVertices(GabledHouse(), 9000.0).size(), 2u);
  EXPECT_TRUE(TopVertices(GabledHouse(), 13000.0).empty());
}

TEST(ShadowShapeTable, TextHasTheColumnNamesAndOneRowPerTimeAndVertex) {
  SunState sun;
  SetSunState(sun, SeasonDeclination(0), 36.0 * kTextbookPi / 180.0, 90.0);
  const ShadowShapeTable table = MakeShadowShapeTable(sun, GabledHouse(), 4000.0, 8.0, 16.0, 1.0);
  const std::string text = ShadowShapeTableText(table);
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "時刻\t方位角\t高度\t影倍率\t点\tX\tY\t高さ\t影の長さ\t影端X\t影端Y");
  std::getline(lines, line);
  // 08:00, vertex 1 at (0, 0) 5 m above the plane.
  EXPECT_EQ(line.substr(0, 6), "08:00\t");
  EXPECT_NE(line.find("\t1\t0.0\t0.0\t5.000\t"), std::string::npos) << line;
  std::size_t rows = 1;
  while (std::getline(lines, line)) {
    ++rows;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 10) << line;
  }
  EXPECT_EQ(rows, 9u * 6u);
  // Noon: due south, written without a sign.
  EXPECT_NE(text.find("12:00\t0.0000\t"), std::string::npos);
}

TEST(ShadowShapeTable, DrawingHoldsTheTitleTheHeadersAndTheVertexNumbers) {
  SunState sun;
  SetSunState(sun, SeasonDeclination(0), 36.0 * kTextbookPi / 180.0, 90.0);
  const ShadowShapeTable table = MakeShadowShapeTable(sun, GabledHouse(), 4000.0, 9.0, 10.0, 1.0);
  DxfDocument doc;
  AppendShadowShapeTable(doc, table, {50000, 40000, 0}, 250.0, "VORN_JIKOKU");
  std::string all;
  for (const std::string& item : doc.Items()) all += item + "\r\n";
  for (const char* text : {"日影形状算定表", "影の長さ", "影端X", "09:00", "10:00"}) {
    EXPECT_NE(all.find(std::string("  1\r\n") + text + "\r\n"), std::string::npos) << text;
  }
  // Each vertex number stands beside its corner.
  EXPECT_NE(all.find(" 10\r\n16075\r\n 20\r\n5075\r\n"), std::string::npos);
  // One horizontal rule above each of the 13 rows and one below the last, 12 vertical rules.
  std::size_t lineCount = 0;
  for (std::size_t pos = 0;
       (pos = all.find("LINE\r\n  8\r\nVORN_JIKOKU", pos)) != std::string::npos; ++pos) {
    ++lineCount;
  }
  EXPECT_EQ(lineCount, 14u + 12u);
}

}  // namespace
}  // namespace vorn::testing
