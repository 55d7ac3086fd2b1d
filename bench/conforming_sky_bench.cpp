// What the slope check computes beyond the limits: the conforming buildings of all three
// slopes, the planned building cut to each range and both sky factors at every calculation
// point, on a site laid out for 40 points (10 road, 13 adjacent, 17 north).
#include <benchmark/benchmark.h>

#include <vector>

#include "compliance/conforming_buildings.h"
#include "compliance/slopes.h"

namespace vorn {
namespace {

void AddBox(std::vector<SlopeEdge>& edges, double x0, double x1, double y0, double y1, double z) {
  const TAcadPoint c[] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  for (int i = 0; i < 4; ++i) {
    const TAcadPoint& p = c[i];
    const TAcadPoint& q = c[(i + 1) % 4];
    edges.push_back({p, q});
    edges.push_back({{p.x, p.y, z}, {q.x, q.y, z}});
    edges.push_back({p, {p.x, p.y, z}});
  }
}

// 32 m × 20 m in 第一種中高層住居専用地域 on a 7.5 m road: road points 3.75 m apart over 32 m
// (10), adjacent 8 m apart on three sides (4 + 5 + 4), north 2 m apart over 32 m (17).
struct Study {
  std::vector<SlopeEdge> planned;
  SlopeEnvelope envelope;
};

Study MakeStudy() {
  std::vector<SlopeEdge> planned;
  AddBox(planned, 3, 29, 4, 16, 12);
  AddBox(planned, 20, 27, 6, 13, 24);
  SlopeConditions c;
  c.zone = FindSlopeZone("第一種中高層住居専用地域");
  c.farPercent = 200;
  c.trueNorthDegrees = 90;
  SlopeSite site{{{0, 0, 0}, {32, 0, 0}, {32, 20, 0}, {0, 20, 0}}, {{0, 7.5, 0.0, false}}};
  SlopeSetbacks setbacks = MeasureSetbacks(site, planned);
  return {planned, SlopeEnvelope(c, site, setbacks)};
}

void BM_SlopesWithSkyFactorsAt40Points(benchmark::State& state) {
  const Study study = MakeStudy();
  std::size_t points = 0;
  bool ok = false;
  for (auto _ : state) {
    const SlopeCheckResult result = CheckSlopes(study.envelope, study.planned);
    const std::vector<ConformingBuilding> buildings = MakeConformingBuildings(study.envelope);
    const std::vector<SlopeSkyCheck> checks =
        CompareSkyFactors(buildings, study.planned, 90.0, 0.0);
    points = 0;
    ok = result.fits;
    for (const SlopeSkyCheck& check : checks) points += check.verdict.rows.size();
    benchmark::DoNotOptimize(checks);
  }
  state.counters["points"] = static_cast<double>(points);
  state.counters["fits"] = ok ? 1 : 0;
}
BENCHMARK(BM_SlopesWithSkyFactorsAt40Points)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn
