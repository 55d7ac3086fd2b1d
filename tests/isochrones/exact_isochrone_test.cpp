// The exact durations and the traced isochrones against the ray oracle of ray_oracle.h: the
// sun of the runs against the textbook sun, the fast durations against the oracle's and the
// library's straightforward form, every traced line held to 10 mm of the oracle's line along
// its normals, no piece of the oracle's lines left out, and the raster's counts at its cell
// centres against the exact durations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/number_format.h"
#include "geometry/point_ops.h"
#include "isochrones/duration_raster.h"
#include "isochrones/exact_duration.h"
#include "isochrones/isochrone_fixtures.h"
#include "isochrones/isochrone_lines.h"
#include "isochrones/ray_oracle.h"
#include "isochrones/traced_isochrones.h"

namespace vorn {
namespace {

using testing::Outline;
using testing::Prism;
using testing::RayOracle;
using testing::Rect;

constexpr double kPlane = 4000.0;
constexpr double kLatitude = 35.0 + 41.0 / 60.0;
constexpr double kSecond = 1.0 / 3600.0;

struct Site {
  std::string name;
  std::vector<Prism> prisms;
  double north = 90.0;
  int season = 0;
  double plane = kPlane;
};

Outline Polygon(double cx, double cy, double r, int sides) {
  Outline o;
  for (int i = 0; i < sides; ++i) {
    const double a = 2 * kPi * i / sides;
    o.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return o;
}

// The sample site's buildings (examples/make_sample_site.py), the round stair as a 24-gon; the
// 3 m wall stays below the 4 m plane.
Site SampleSite() {
  return {"sample",
          {{{{25000, 20000},
             {55000, 20000},
             {55000, 30000},
             {35000, 30000},
             {35000, 40000},
             {25000, 40000}},
            15000},
           {Rect(60000, 20000, 12000, 12000), 40000},
           {{{76000, 18000}, {76000, 34000}}, 3000},
           {Polygon(23000, 30000, 3000, 24), 20000}},
          90.0,
          0};
}

std::vector<Site> OwnSites() {
  return {
      // Its wings and a lower north wing hold a courtyard open to the east.
      {"L with a courtyard",
       {{{{0, 0}, {30000, 0}, {30000, 10000}, {10000, 10000}, {10000, 30000}, {0, 30000}}, 18000},
        {Rect(10000, 22000, 20000, 8000), 10000}},
       90.0,
       0},
      {"two towers",
       {{Rect(0, 0, 10000, 10000), 45000}, {Rect(32000, 0, 10000, 10000), 45000}},
       90.0,
       0},
      {"north 200", {{Rect(0, 0, 20000, 12000), 25000}}, 200.0, 0},
  };
}

Workspace MakeWorkspace(const Site& site) {
  Workspace ws;
  testing::SetTokyoSun(ws, site.season, site.north);
  for (const Prism& p : site.prisms) {
    if (p.outline.size() == 2) {  // a wall: its base and top and the verticals
      for (double z : {0.0, p.height}) {
        TLineEnt e;
        e.st = {p.outline[0].first, p.outline[0].second, z};
        e.ed = {p.outline[1].first, p.outline[1].second, z};
        ws.BuildingEdges.push_back(e);
      }
      continue;
    }
    testing::AddPrism(ws, p.outline, p.height);
  }
  return ws;
}

RayOracle MakeOracle(const Site& site) {
  return RayOracle(site.prisms, kLatitude, SeasonDeclination(site.season), site.north, site.plane);
}

// On a 1.5 m plane the sample's free-standing wall (of no thickness) stands above the plane;
// under true north 110 the region of 5 h on its west face narrows to a sliver a few millimetres
// wide that ends just short of the wall's end, too narrow for a checked step.
Site SampleOnALowPlane() {
  Site site = SampleSite();
  site.name = "sample on a 1.5 m plane";
  site.north = 110.0;
  site.plane = 1500.0;
  return site;
}

// Every site the traced lines are held to: the sample, the shapes of our own, the sample on a
// low plane.
std::vector<Site> TracedSites() {
  std::vector<Site> sites = OwnSites();
  sites.insert(sites.begin(), SampleSite());
  sites.push_back(SampleOnALowPlane());
  return sites;
}

ToujiRange RangeOf(Workspace& ws, double plane = kPlane) {
  ToujiHaniParameters hani;
  hani.planeHeight = plane;
  return *GetToujiHani(ws, hani, [](int, double) { return true; });
}

TEST(ExactDuration, SunPathIsTheRunsSunAndTheTextbookSun) {
  for (int season : {0, 1, 2}) {
    for (double north : {90.0, 200.0}) {
      Site site{"", {}, north, season};
      Workspace ws = MakeWorkspace(site);
      const RayOracle oracle = MakeOracle(site);
      const SunPath path(ws.sun, 8.0, 16.0);
      for (double t = 8.0; t <= 16.0; t += 1.0 / 64) {
        const Vec3 model = path.Model(t), sun = path.Toward(t);
        const auto textbook = oracle.SunAt(t);
        EXPECT_NEAR(model.x, sun.x, 1e-12);
        EXPECT_NEAR(model.y, sun.y, 1e-12);
        EXPECT_NEAR(model.z, sun.z, 1e-12);
        EXPECT_NEAR(sun.x, textbook.x, 1e-12) << season << " " << north << " " << t;
        EXPECT_NEAR(sun.y, textbook.y, 1e-12);
        EXPECT_NEAR(sun.z, textbook.z, 1e-12);
      }
    }
  }
}

// Points over the range of each site: the crossings of the fast form against the oracle's and
// the library's scans, to 0.01 s.
TEST(ExactDuration, FastFormAgreesWithTheRayOracleAndTheReference) {
  std::vector<Site> sites = OwnSites();
  sites.push_back(SampleSite());
  for (const Site& site : sites) {
    Workspace ws = MakeWorkspace(site);
    const RayOracle oracle = MakeOracle(site);
    const ToujiRange range = RangeOf(ws);
    const ExactShadowDurations exact(ws.BuildingEdges, ws.sun, kPlane, 8.0, 16.0);
    int shaded = 0;
    const int n = 17;
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        // Off the seed grid's rows and columns and the buildings' lines.
        const double x = range.txmin + (range.txmax - range.txmin) * (i + 0.37) / n;
        const double y = range.tymin + (range.tymax - range.tymin) * (j + 0.61) / n;
        const double fast = exact.Hours(x, y);
        const double truth = oracle.Hours(x, y, 5.0);
        const double reference = exact.HoursReference(x, y, 5.0);
        shaded += fast > 0.0;
        EXPECT_NEAR(fast, truth, 0.01 * kSecond) << site.name << " at " << x << ", " << y;
        EXPECT_NEAR(fast, reference, 0.01 * kSecond) << site.name << " at " << x << ", " << y;
      }
    }
    EXPECT_GT(shaded, n * n / 10) << site.name;
  }
}

// On a date in clock time the sun leaves the season's sinusoid: the crossings are found on the
// true sun.
TEST(ExactDuration, FastFormFollowsTheSunOfADate) {
  Site site = OwnSites()[1];
  Workspace ws = MakeWorkspace(site);
  ws.sun.day = MakeSunDay(CivilDate{2026, 2, 20}, 139.7, 135.0, true);
  const ExactShadowDurations exact(ws.BuildingEdges, ws.sun, kPlane, 8.0, 16.0);
  int shaded = 0;
  for (int i = 0; i < 12; ++i) {
    for (int j = 0; j < 12; ++j) {
      const double x = -20000.0 + 6000.0 * i + 123.0, y = -5000.0 + 6000.0 * j + 77.0;
      const double fast = exact.Hours(x, y);
      shaded += fast > 0.0;
      EXPECT_NEAR(fast, exact.HoursReference(x, y, 5.0), 0.01 * kSecond) << x << ", " << y;
    }
  }
  EXPECT_GT(shaded, 20);
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

double LevelHours(int item) { return 1.5 + 0.5 * item; }

// Points on a traced line to check, each with the normal toward the line's region: the middles
// of up to `most` of its chords spread along it, and of every chord next to a vertex where the
// line turns by more than 20 degrees (the corners).
struct CheckPoint {
  double x, y, nx, ny;
};
std::vector<CheckPoint> CheckPoints(const TracedLine& line, std::size_t most) {
  const std::size_t n = line.points.size();
  const std::size_t chords = line.closed ? n : n - 1;
  const auto normal = [&](std::size_t i) {
    const TAcadPoint& a = line.points[i % n];
    const TAcadPoint& b = line.points[(i + 1) % n];
    const double l = std::hypot(b.x - a.x, b.y - a.y);
    return std::pair<double, double>{-(b.y - a.y) / l, (b.x - a.x) / l};
  };
  const auto turns = [&](std::size_t i) {  // at vertex i + 1, between chords i and i + 1
    if (i + 1 >= chords) return false;
    const auto [ax, ay] = normal(i);
    const auto [bx, by] = normal(i + 1);
    return ax * bx + ay * by < std::cos(20 * kPi / 180);
  };
  std::vector<CheckPoint> out;
  const std::size_t every = std::max<std::size_t>(1, chords / most);
  for (std::size_t i = 0; i < chords; ++i) {
    if (i % every != 0 && !turns(i) && !(i > 0 && turns(i - 1))) continue;
    const TAcadPoint& a = line.points[i];
    const TAcadPoint& b = line.points[(i + 1) % n];
    const auto [nx, ny] = normal(i);
    out.push_back({0.5 * (a.x + b.x), 0.5 * (a.y + b.y), nx, ny});
  }
  return out;
}

// Whether the true line crosses the normal through the check point within 10 mm: the point
// 10 mm to the left is in the region and the one 10 mm to the right is not, or, where the line
// meets another piece or the building's outline within that reach, the points between them are
// not all on one side.
template <typename Reaches>
bool TrueLineCrossesNormal(const CheckPoint& c, const Reaches& reaches, bool& in, bool& out) {
  const double d = kTracedLineTolerance;
  const auto along = [&](double s) { return reaches(c.x + s * c.nx, c.y + s * c.ny); };
  in = along(d);
  out = !along(-d);
  bool crossed = in && out;
  for (double s = -0.95 * d; !crossed && s < d; s += 0.05 * d) crossed = along(s) != in;
  return crossed;
}

TEST(TracedIsochrones, EveryLineLiesWithinTenMillimetresOfTheTrueLine) {
  for (const Site& site : TracedSites()) {
    Workspace ws = MakeWorkspace(site);
    const RayOracle oracle = MakeOracle(site);
    const ToujiRange range = RangeOf(ws, site.plane);
    const ExactShadowDurations exact(ws.BuildingEdges, ws.sun, site.plane, 8.0, 16.0);
    IsochroneTracer tracer(exact, range);
    int lines = 0, checked = 0;
    for (int item = kLevelCount - 1; item >= 0; --item) {
      const double hours = LevelHours(item);
      const auto reaches = [&](double x, double y) { return oracle.Hours(x, y) >= hours - 1e-6; };
      for (const TracedLine& line : tracer.Trace(hours)) {
        ++lines;
        EXPECT_TRUE(line.closed) << site.name << " " << hours << "Hr from " << line.points[0].x
                                 << ", " << line.points[0].y;
        int misses = 0;
        for (const CheckPoint& c : CheckPoints(line, 40)) {
          ++checked;
          bool in = false, out = false;
          if (!TrueLineCrossesNormal(c, reaches, in, out) && ++misses <= 3) {
            ADD_FAILURE() << site.name << " " << hours << "Hr: the true line is not within "
                          << kTracedLineTolerance << " mm of (" << c.x << ", " << c.y << ") along ("
                          << c.nx << ", " << c.ny << "): " << (in ? "" : "inside side not reached ")
                          << (out ? "" : "outside side reached");
          }
        }
      }
    }
    EXPECT_GE(lines, kLevelCount) << site.name;
    EXPECT_GT(checked, 40 * kLevelCount) << site.name;
    if (site.name == "two towers") {
      EXPECT_GT(lines, kLevelCount) << "islands between the towers";
    }
  }
}

// Along the sample's wall on a 1.5 m plane every line must still close, round the sliver's tip
// and come back along the wall, and stay within 10 mm, the sliver's chords included. The seed
// grid is shifted a few ways: where a line starts decides whether it meets the sliver heading
// into it, round its tip or out of it along the wall.
TEST(TracedIsochrones, LinesRoundASliverNarrowerThanTheirChecks) {
  const Site site = SampleOnALowPlane();
  Workspace ws = MakeWorkspace(site);
  const RayOracle oracle = MakeOracle(site);
  const ExactShadowDurations exact(ws.BuildingEdges, ws.sun, site.plane, 8.0, 16.0);
  // The seed grid's origins (modulo its 0.5 m spacing): the range's own and those of the batch's
  // ranges for 2.0, 3.5 and 5.0 h and for 3.5 and 5.0 h, where the line meets the sliver heading
  // into it and out of it along the wall.
  const std::pair<double, double> origins[] = {
      {-1.0, -1.0}, {203.9076, 297.3331}, {213.5908, 297.3331}};
  for (const auto& [ox, oy] : origins) {
    ToujiRange range = RangeOf(ws, site.plane);
    const auto align = [](double v, double origin) {
      return origin < 0.0 ? v : std::floor((v - origin) / 500.0) * 500.0 + origin;
    };
    range.txmin = align(range.txmin, ox);
    range.tymin = align(range.tymin, oy);
    IsochroneTracer tracer(exact, range);
    for (const double hours : {4.5, 5.0, 5.5}) {
      const auto reaches = [&](double x, double y) { return oracle.Hours(x, y) >= hours - 1e-6; };
      const std::vector<TracedLine> lines = tracer.Trace(hours);
      EXPECT_FALSE(lines.empty()) << hours;
      for (const TracedLine& line : lines) {
        EXPECT_TRUE(line.closed) << hours << "Hr from " << line.points[0].x << ", "
                                 << line.points[0].y;
        int misses = 0;
        for (const CheckPoint& c : CheckPoints(line, 400)) {
          bool in = false, out = false;
          if (!TrueLineCrossesNormal(c, reaches, in, out) && ++misses <= 3) {
            ADD_FAILURE() << hours << "Hr: the true line is not within " << kTracedLineTolerance
                          << " mm of (" << c.x << ", " << c.y << ") along (" << c.nx << ", " << c.ny
                          << ") with the seeds from " << range.txmin << ", " << range.tymin;
          }
        }
      }
    }
  }
}

// A house of rounded corners whose roof stands 5 m above the plane: near its north wall the
// winter sun passes over the roof onto points within its outline, so a pocket of shorter
// durations lies inside the outline, open to the west and east through the walls, and the
// boundary of the longer levels touches itself at the pocket's ends. The march must not run
// round the loop it meets there again and again (it did, up to the vertex limit): every line
// of every level passes each of its places once, and stays within 10 mm of the true line.
TEST(TracedIsochrones, LinesWhoseRegionTouchesItselfPassEachPlaceOnce) {
  Outline house;
  for (int i = 0; i < 33; ++i) {
    const double a = 2.0 * kPi * i / 33.0, c = std::cos(a), s = std::sin(a);
    house.push_back({6000.0 * std::copysign(std::pow(std::abs(c), 0.3), c),
                     4500.0 * std::copysign(std::pow(std::abs(s), 0.3), s)});
  }
  const Site site{"pocket", {{house, 9000.0}}, 90.0, 0};
  Workspace ws = MakeWorkspace(site);
  const RayOracle oracle = MakeOracle(site);
  const ExactShadowDurations exact(ws.BuildingEdges, ws.sun, kPlane, 8.0, 16.0);
  IsochroneTracer tracer(exact, RangeOf(ws));
  int touching = 0;
  for (int item = 0; item < kLevelCount; ++item) {
    const double hours = LevelHours(item);
    const auto reaches = [&](double x, double y) { return oracle.Hours(x, y) >= hours - 1e-6; };
    const std::vector<TracedLine> lines = tracer.Trace(hours);
    touching += lines.size() > 2;
    for (const TracedLine& line : lines) {
      // A vertex within a millimetre of one more than 100 mm before it along the line.
      double travelled = 0.0;
      std::vector<double> along{0.0};
      for (std::size_t k = 1; k < line.points.size(); ++k) {
        const TAcadPoint& p = line.points[k];
        travelled += std::hypot(p.x - line.points[k - 1].x, p.y - line.points[k - 1].y);
        along.push_back(travelled);
        for (std::size_t j = 0; j < k && along[j] < travelled - 100.0; ++j) {
          const TAcadPoint& q = line.points[j];
          ASSERT_GT(std::hypot(p.x - q.x, p.y - q.y), 1.0)
              << hours << "Hr: the line passes (" << p.x << ", " << p.y << ") again";
        }
      }
      int misses = 0;
      for (const CheckPoint& c : CheckPoints(line, 40)) {
        bool in = false, out = false;
        if (!TrueLineCrossesNormal(c, reaches, in, out) && ++misses <= 3) {
          ADD_FAILURE() << hours << "Hr: the true line is not within 10 mm of (" << c.x << ", "
                        << c.y << ")";
        }
      }
    }
  }
  EXPECT_GT(touching, 0) << "levels whose region touches itself";
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// The oracle's lines sampled every 0.5 m: wherever its durations at the two ends of a side of
// a half-metre grid (set off from the tracer's seeds by a quarter of theirs) lie on the two
// sides of a level, a traced line of that level crosses the side or passes within 10 mm of it.
TEST(TracedIsochrones, NoPieceOfTheTrueLinesIsLeftOut) {
  for (const Site& site : TracedSites()) {
    Workspace ws = MakeWorkspace(site);
    const RayOracle oracle = MakeOracle(site);
    const ToujiRange range = RangeOf(ws, site.plane);
    const ExactShadowDurations exact(ws.BuildingEdges, ws.sun, site.plane, 8.0, 16.0);
    IsochroneTracer tracer(exact, range);
    const double spacing = 500.0;
    const double x0 = range.txmin + 0.25 * tracer.SeedSpacing();
    const double y0 = range.tymin + 0.25 * tracer.SeedSpacing();
    const int nx = static_cast<int>((range.txmax - x0) / spacing) + 1;
    const int ny = static_cast<int>((range.tymax - y0) / spacing) + 1;
    std::vector<double> hours(static_cast<std::size_t>(nx) * ny);
    for (int j = 0; j < ny; ++j) {
      for (int i = 0; i < nx; ++i) {
        hours[static_cast<std::size_t>(j) * nx + i] =
            oracle.Hours(x0 + i * spacing, y0 + j * spacing, 30.0, 1.0);
      }
    }
    int sides = 0;
    for (int item = 0; item < kLevelCount; ++item) {
      const double level = LevelHours(item) - 1e-6;
      const std::vector<TracedLine> lines = tracer.Trace(LevelHours(item));
      const auto near = [&](double ax, double ay, double bx, double by) {
        for (const TracedLine& line : lines) {
          const std::size_t n = line.points.size();
          for (std::size_t k = 0; k < n; ++k) {
            const TAcadPoint& p = line.points[k];
            const TAcadPoint& q = line.points[(k + 1) % n];
            const auto cross = [](double ux, double uy, double vx, double vy) {
              return ux * vy - uy * vx;
            };
            const double d1 = cross(bx - ax, by - ay, p.x - ax, p.y - ay);
            const double d2 = cross(bx - ax, by - ay, q.x - ax, q.y - ay);
            const double d3 = cross(q.x - p.x, q.y - p.y, ax - p.x, ay - p.y);
            const double d4 = cross(q.x - p.x, q.y - p.y, bx - p.x, by - p.y);
            if ((d1 > 0) != (d2 > 0) && (d3 > 0) != (d4 > 0)) return true;
            const double lx = q.x - p.x, ly = q.y - p.y;
            for (const auto& [ex, ey] : {std::pair{ax, ay}, std::pair{bx, by}}) {
              const double u = std::clamp(
                  ((ex - p.x) * lx + (ey - p.y) * ly) / std::max(lx * lx + ly * ly, 1e-12), 0.0,
                  1.0);
              if (std::hypot(ex - p.x - u * lx, ey - p.y - u * ly) < kTracedLineTolerance) {
                return true;
              }
            }
          }
        }
        return false;
      };
      int missing = 0;
      const auto side = [&](int i0, int j0, int i1, int j1) {
        const bool a = hours[static_cast<std::size_t>(j0) * nx + i0] >= level;
        const bool b = hours[static_cast<std::size_t>(j1) * nx + i1] >= level;
        if (a == b) return;
        ++sides;
        const double ax = x0 + i0 * spacing, ay = y0 + j0 * spacing;
        const double bx = x0 + i1 * spacing, by = y0 + j1 * spacing;
        if (!near(ax, ay, bx, by) && ++missing <= 3) {
          ADD_FAILURE() << site.name << " " << LevelHours(item) << "Hr: no traced line between ("
                        << ax << ", " << ay << ") and (" << bx << ", " << by << ")";
        }
      };
      for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
          if (i + 1 < nx) side(i, j, i + 1, j);
          if (j + 1 < ny) side(i, j, i, j + 1);
        }
      }
    }
    EXPECT_GT(sides, 1000) << site.name;
  }
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// The raster of the sample at 10 s against the exact durations at every cell centre. The raster
// paints each instant's shadow with its corners rounded to pixels and its outline pixels added,
// which moves the shadow's edge by up to about two pixels either way. And the count is a sum
// over the point's shaded spans, each sampled on its own: a span of length L holds floor(L/d)
// or ceil(L/d) of the instants d apart, depending on where its two ends fall between them, so
// each span's count times d misses L by less than one step, and the misses of separate spans
// (a point shaded in the morning by one building and in the afternoon by another) do not cancel
// but add. The bound is therefore one step for each span, not one step for the point: a point
// with three spans may rightly count close to three steps more or less than its exact time.
// So the count times the step lies, within one step a span, between the time every point
// within two pixels of the centre is shaded and the time some point of them is; where those
// agree to a step the cell is held to one step a span of its own duration.
double SpanHours(const std::vector<TimeSpan>& spans) {
  double total = 0.0;
  for (const TimeSpan& s : spans) total += s.to - s.from;
  return total;
}

std::vector<TimeSpan> Unite(std::vector<TimeSpan> a, const std::vector<TimeSpan>& b) {
  a.insert(a.end(), b.begin(), b.end());
  std::sort(a.begin(), a.end(),
            [](const TimeSpan& p, const TimeSpan& q) { return p.from < q.from; });
  std::vector<TimeSpan> out;
  for (const TimeSpan& s : a) {
    if (!out.empty() && s.from <= out.back().to) {
      out.back().to = std::max(out.back().to, s.to);
    } else {
      out.push_back(s);
    }
  }
  return out;
}

std::vector<TimeSpan> Meet(const std::vector<TimeSpan>& a, const std::vector<TimeSpan>& b) {
  std::vector<TimeSpan> out;
  for (const TimeSpan& p : a) {
    for (const TimeSpan& q : b) {
      if (std::min(p.to, q.to) > std::max(p.from, q.from)) {
        out.push_back({std::max(p.from, q.from), std::min(p.to, q.to)});
      }
    }
  }
  return out;
}

TEST(ExactDuration, RasterCountsAgreeWithTheExactDurationsWithinOneStep) {
  Workspace ws = MakeWorkspace(SampleSite());
  const ToujiRange range = RangeOf(ws);
  const int n = 200;
  Sampling s;
  s.stepMinutes = EvalSecondsTable[0] / 60.0;
  s.planeHeight = kPlane;
  s.map = RasterMapping{range.txmin, range.tymin, range.CellFor(n), n};
  ClearDurationGrid(ws);
  ASSERT_TRUE(SampleDurations(ws, s, AccumulationMethod::kFast, [](int, double) { return true; }));
  const ExactShadowDurations exact(ws.BuildingEdges, ws.sun, kPlane, 8.0, 16.0);
  const double step = s.stepMinutes / 60.0;
  int flat = 0, shaded = 0, misses = 0;
  std::vector<TimeSpan> spans, near;
  // The outermost two rings are left out: the raster clips shadows reaching past its edge onto
  // them, and the lines never read them (a region reaching the border is not drawn).
  for (int r = 2; r < n - 2; ++r) {
    for (int c = 2; c < n - 2; ++c) {
      const double x = s.map.x0 + c * s.map.cell, y = s.map.y0 + (n - r) * s.map.cell;
      const double counted = GridCell(ws.DurationGrid, r, c) * step;
      exact.ShadedSpans(x, y, spans);
      const double centre = SpanHours(spans);
      std::vector<TimeSpan> some = spans, every = spans;
      for (int k = 0; k < 16; ++k) {
        const double a = k * kPi / 8, reach = 2.0 * s.map.cell;
        exact.ShadedSpans(x + reach * std::cos(a), y + reach * std::sin(a), near);
        some = Unite(some, near);
        every = Meet(every, near);
      }
      const double lo = SpanHours(every), hi = SpanHours(some);
      const double slack = step * static_cast<double>(std::max<std::size_t>(1, some.size())) + 1e-9;
      shaded += centre > 0.0;
      const bool isFlat = hi - lo <= step;
      flat += isFlat && centre > 0.0;
      const bool ok = isFlat ? std::abs(counted - centre) <= slack
                             : counted >= lo - slack && counted <= hi + slack;
      if (!ok && ++misses <= 5) {
        ADD_FAILURE() << "cell " << r << ", " << c << " at (" << x << ", " << y << "): counted "
                      << counted * 3600 << " s, exact " << centre * 3600 << " s, nearby "
                      << lo * 3600 << " - " << hi * 3600 << " s";
      }
    }
  }
  EXPECT_GT(shaded, n * n / 4);
  EXPECT_GT(flat, n * n / 50) << "cells held to one step of their own duration";
}

}  // namespace
}  // namespace vorn
