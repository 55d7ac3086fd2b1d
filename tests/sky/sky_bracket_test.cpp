// The planned (inscribed) and conforming (circumscribed) sky factors bracket the exact sky factor,
// and the recalculation and the drawn diagram agree, over seeded random scenes: boxes, L-shapes,
// separate buildings, a podium with a tower, seen from in front of a face, on the diagonal and
// between buildings, at plane heights off the 250 mm sampling grid. The exact value is
// integrated in the test from the buildings themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/number_format.h"
#include "sky/sky_drawing.h"
#include "sky/sky_factor.h"
#include "sky/sky_fixtures.h"
#include "sky/sky_projection.h"

namespace vorn {
namespace {

using testing::Building;
using testing::Plan;
using testing::Prism;

struct Scene {
  std::string name;
  std::vector<Building> buildings;
  Plan point;
  double plane = 0.0;  // mm
  double north = 90.0;
  int typ = 0;  // the diagram drawn: 0 type A, 1 type B
  double radiusA = 25, radiusB = 100, scale = 200;
};

std::ostream& operator<<(std::ostream& os, const Scene& s) {
  os << s.name << ": point " << s.point.x << "," << s.point.y << " plane " << s.plane << " north "
     << s.north << " type " << (s.typ == 0 ? "A" : "B") << " radii " << s.radiusA << "/"
     << s.radiusB << " scale " << s.scale << "; buildings";
  for (const Building& b : s.buildings) {
    os << " [h " << b.height << ":";
    for (const Plan& c : b.footprint) os << " " << c.x << "," << c.y;
    os << "]";
  }
  return os;
}

LineList Edges(const Scene& s) {
  LineList edges;
  for (const Building& b : s.buildings) {
    const LineList e = Prism(b.footprint, b.height);
    edges.insert(edges.end(), e.begin(), e.end());
  }
  return edges;
}

struct Figures {
  bool recalculated = false, drawn = false;
  double planned = 0, conforming = 0;            // the recalculation (Button9)
  double drawnPlanned = 0, drawnConforming = 0;  // the diagram of the scene's type
};

// The recalculation's steps: the larger diagram, projection and trace, both variants.
void Recalculate(const Scene& s, Figures& f) {
  UnwatchedRun run;
  Workspace ws;
  ws.BuildingEdges = Edges(s);
  const double radius = (s.radiusA > s.radiusB ? s.radiusA : s.radiusB) * s.scale;
  const SkyProjectionParameters p{{s.point.x, s.point.y, 0}, s.plane, s.north, radius};
  f.recalculated = GetTenkuLine(ws, p, run) == SkyLineResult::kTraced &&
                   GetTenkuRitu(ws, {radius, s.scale}, f.planned, f.conforming);
}

// The drawing's steps: the diagram of the scene's type, its outline traced at the larger size,
// then each variant as the drawing computes it.
void Draw(const Scene& s, Figures& f) {
  UnwatchedRun run;
  Workspace ws;
  ws.BuildingEdges = Edges(s);
  const double radius = (s.typ == 0 ? s.radiusA : s.radiusB) * s.scale;
  const SkyProjectionParameters p{{s.point.x, s.point.y, 0}, s.plane, s.north, radius};
  DxfDocument dxf;
  if (WriteSkyDiagram(ws, p, SkyDiagramStyle{}, run, dxf) != SkyProjectionResult::kProjected) {
    return;
  }
  if (ws.AryLine.size() < 3 ||
      !TraceDiagramOutline(ws, OutlineScaleUp(s.typ, s.radiusA, s.radiusB), run)) {
    return;
  }
  const LineList outline = ws.AryLine;
  f.drawn = true;
  for (SkyVariant v : {SkyVariant::kInscribed, SkyVariant::kCircumscribed}) {
    ws.AryLine = outline;
    OutlineDrawingParameters d;
    d.radius = radius;
    d.scale = s.scale;
    d.textHeight = 2 * s.scale;
    d.northDegrees = s.north;
    d.variant = v;
    const OutlineDrawing drawing = DrawSkyOutline(ws, d);
    const bool ok = drawing.result && !drawing.result->triangles.empty();
    f.drawn = f.drawn && ok;
    if (ok)
      (v == SkyVariant::kInscribed ? f.drawnPlanned : f.drawnConforming) = drawing.result->factor;
  }
}

// How far the figures may stray from the exact value in the wrong direction: each triangle's
// area is rounded to 0.001 mm² on paper, and the exact value is integrated numerically.
constexpr double kRoundingSlack = 0.002;
// How far the two paths may differ when the drawn type is the smaller diagram: the same
// outline, measured and rounded at another size.
constexpr double kOtherSizeSlack = 0.005;

// Every failed expectation of a scene, or nothing.
std::string Check(const Scene& s) {
  Figures f;
  Recalculate(s, f);
  Draw(s, f);
  std::ostringstream out;
  if (!f.recalculated || !f.drawn) {
    out << "no result (recalculated " << f.recalculated << ", drawn " << f.drawn << ")";
    return out.str();
  }
  const double exact = testing::ExactSkyFactor(s.buildings, s.point.x, s.point.y, s.plane);
  const auto bracket = [&](const char* path, double planned, double conforming) {
    if (planned > exact + kRoundingSlack || conforming < exact - kRoundingSlack ||
        exact - planned > 0.5 || conforming - exact > 0.5) {
      out << path << ": planned " << FormatFixed(planned, 3) << " exact " << FormatFixed(exact, 3)
          << " conforming " << FormatFixed(conforming, 3) << "; ";
    }
  };
  bracket("recalculation", f.planned, f.conforming);
  bracket("drawn", f.drawnPlanned, f.drawnConforming);
  const bool sameSize = (s.typ == 0) == (s.radiusA > s.radiusB) || s.radiusA == s.radiusB;
  const auto agree = [&](double recalculated, double drawn) {
    return sameSize ? FormatFixed(recalculated, 3) == FormatFixed(drawn, 3)
                    : std::fabs(recalculated - drawn) < kOtherSizeSlack;
  };
  if (!agree(f.planned, f.drawnPlanned) || !agree(f.conforming, f.drawnConforming)) {
    out << "paths differ: recalculation " << FormatFixed(f.planned, 3) << "/"
        << FormatFixed(f.conforming, 3) << ", drawn " << FormatFixed(f.drawnPlanned, 3) << "/"
        << FormatFixed(f.drawnConforming, 3);
  }
  return out.str();
}

Building Block(double x0, double y0, double x1, double y1, double height) {
  return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, height};
}

// The two scenes of the bug report, at the planes it names.
struct Reported {
  Scene scene;
  double exact;  // computed independently of this test's integration
};

std::vector<Reported> ReportedScenes() {
  const Building box = Block(30000, 20000, 50000, 30000, 15000);
  std::vector<Reported> r;
  for (const auto& [plane, exact] : {std::pair{500.0, 79.831}, std::pair{1500.0, 80.685},
                                     std::pair{2500.0, -1.0}, std::pair{4000.0, 83.347}}) {
    for (int typ : {0, 1}) {
      r.push_back({{"box_south_" + std::to_string(static_cast<int>(plane)) + (typ ? "_B" : "_A"),
                    {box},
                    {40000, 12000},
                    plane,
                    90,
                    typ},
                   exact});
    }
  }
  for (int typ : {0, 1}) {
    r.push_back(
        {{std::string("two_blocks_diagonal_") + (typ ? "B" : "A"),
          {Block(30000, 30000, 42000, 38000, 9000), Block(90000, 32000, 98000, 50000, 21000)},
          {24000, 21000},
          0,
          90,
          typ},
         95.953});
  }
  // A low podium a few metres in front of the point: its roof edge bends sharply in the
  // diagram, so the true curve stands clear of the chords between the 250 mm samples.
  for (int typ : {0, 1}) {
    r.push_back({{std::string("podium_close_") + (typ ? "B" : "A"),
                  {Block(100000, 100000, 109000, 117000, 3500),
                   Block(103500, 103500, 105500, 113500, 52000)},
                  {104500, 97000},
                  1101,
                  90,
                  typ},
                 -1.0});
  }
  return r;
}

void PrintTo(const Reported& r, std::ostream* os) { *os << r.scene; }

class ReportedCase : public ::testing::TestWithParam<Reported> {};

TEST_P(ReportedCase, BracketsTheExactSkyFactorOnBothPaths) {
  const Reported& r = GetParam();
  if (r.exact >= 0) {
    // The test's own integration agrees with the independent figure.
    EXPECT_NEAR(
        testing::ExactSkyFactor(r.scene.buildings, r.scene.point.x, r.scene.point.y, r.scene.plane),
        r.exact, 0.0015);
  }
  EXPECT_EQ(Check(r.scene), "") << r.scene;
}

INSTANTIATE_TEST_SUITE_P(BugReport, ReportedCase, ::testing::ValuesIn(ReportedScenes()),
                         [](const auto& info) { return info.param.scene.name; });

// Seeded scenes. Coordinates are whole metres or half metres, as designers draw them, so that
// rays from the centre often pass exactly through the projected samples.
class SceneMaker {
 public:
  explicit SceneMaker(std::uint32_t seed) : gen_(seed) {}

  double Uniform(double lo, double hi) {
    return lo + (hi - lo) * (static_cast<double>(gen_()) / 4294967296.0);
  }
  int Pick(int n) { return static_cast<int>(gen_() % static_cast<std::uint32_t>(n)); }
  double Metres(double lo, double hi) { return std::round(Uniform(lo, hi) * 2) * 500.0; }

  Scene Make(int index) {
    Scene s;
    s.plane = 250.0 * Pick(40) + 1 + Pick(249);  // never on the 250 mm grid
    static const double kNorths[] = {90, 0, 75, 120, 200, 33.5, 270};
    s.north = kNorths[Pick(7)];
    s.typ = Pick(2);
    static const double kRadii[][3] = {{25, 100, 200}, {100, 50, 300}, {60, 60, 100}};
    const auto& radii = kRadii[Pick(3)];
    s.radiusA = radii[0];
    s.radiusB = radii[1];
    s.scale = radii[2];
    const double low = s.plane / 1000 + 3;
    const double ox = 100000, oy = 100000;  // the first building's south-west corner
    const double w = Metres(6, 30), d = Metres(6, 25), h = Metres(low, low + 35);
    static const char* kKinds[] = {"box_face",   "box_diagonal", "l_shape",
                                   "two_blocks", "three_blocks", "podium_tower"};
    const int kind = index % 6;
    s.name = std::string(kKinds[kind]) + "_" + std::to_string(index);
    switch (kind) {
      case 0:
      case 1:
        s.buildings = {Block(ox, oy, ox + w, oy + d, h)};
        break;
      case 2: {
        const double cw = Metres(3, w / 1000 - 2), cd = Metres(3, d / 1000 - 2);
        s.buildings = {{{{ox, oy},
                         {ox + w, oy},
                         {ox + w, oy + d},
                         {ox + w - cw, oy + d},
                         {ox + w - cw, oy + d - cd},
                         {ox, oy + d - cd}},
                        h}};
        break;
      }
      case 3:
      case 4: {
        s.buildings = {Block(ox, oy, ox + w, oy + d, h)};
        double x = ox + w;
        for (int k = kind - 2; k > 0; --k) {
          x += Metres(4, 50);
          const double w2 = Metres(6, 20), d2 = Metres(6, 25), y2 = oy + Metres(-8, 12);
          s.buildings.push_back(Block(x, y2, x + w2, y2 + d2, Metres(low, low + 40)));
          x += w2;
        }
        break;
      }
      default: {
        const double podium = Metres(low - 2, low + 6);
        const double inset = Metres(2, std::min(w, d) / 2000 - 1);
        s.buildings = {Block(ox, oy, ox + w, oy + d, podium),
                       Block(ox + inset, oy + inset, ox + w - inset, oy + d - inset,
                             Metres(podium / 1000 + 10, podium / 1000 + 50))};
      }
    }
    PlacePoint(s, kind);
    return s;
  }

 private:
  // South of the buildings (the plan turned by a multiple of 90° would change nothing): in
  // front of the middle of the first face, on the first building's diagonal, or anywhere.
  void PlacePoint(Scene& s, int kind) {
    double x0 = 1e300, x1 = -1e300, y0 = 1e300;
    for (const Building& b : s.buildings) {
      for (const Plan& c : b.footprint) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
      }
    }
    const Plan first = s.buildings[0].footprint[0];
    const Plan second = s.buildings[0].footprint[1];
    const double away = Metres(2, Pick(2) ? 12 : 60);
    switch (Pick(kind == 1 ? 1 : 4)) {
      case 0:
        if (kind == 1) {
          s.point = {first.x - away, first.y - away};
        } else {
          s.point = {(first.x + second.x) / 2, y0 - away};
        }
        break;
      case 1:
        s.point = {first.x - away, y0 - away};
        break;
      case 2:  // between the first two buildings, or under the middle of the group
        s.point = {
            s.buildings.size() > 1 ? (second.x + s.buildings[1].footprint[0].x) / 2 : (x0 + x1) / 2,
            y0 - away};
        break;
      default:
        s.point = {Metres(x0 / 1000 - 20, x1 / 1000 + 20), y0 - away};
    }
  }

  std::mt19937 gen_;
};

TEST(SkyBracket, SeededScenesBracketTheExactValueAndBothPathsAgree) {
  int failed = 0;
  for (int i = 0; i < 210; ++i) {
    const Scene s = SceneMaker(1000u + static_cast<std::uint32_t>(i)).Make(i);
    const std::string problem = Check(s);
    if (!problem.empty()) {
      ++failed;
      ADD_FAILURE() << problem << "\n  " << s;
    }
  }
  RecordProperty("failed", failed);
}

}  // namespace
}  // namespace vorn
