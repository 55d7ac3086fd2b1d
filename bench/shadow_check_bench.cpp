// The shadow regulation check: the whole `vorn-batch … shadow-check` on the sample site at the
// finest step; the check alone on generated housing estates of 1 to 30 buildings of 99 edges
// each (about 3,000 edges at 30), to see how its cost grows; and the exact durations at points
// in the reference form (every second against every edge) beside the fast form.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench_buildings.h"
#include "cli/batch_run.h"
#include "compliance/shadow_check.h"
#include "geometry/point_ops.h"
#include "geometry/sun_position.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

class NeverStop final : public RunMonitor {
 public:
  bool Running() override { return true; }
  void AdvanceProgress() override {}
  void ProcessMessages() override {}
  void ShowMessage(const std::string&) override {}
};

void BM_BatchShadowCheck(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path() / "vorn-shadow-check-bench";
  fs::create_directories(folder);
  const std::vector<std::string> args = {std::string(VORN_SOURCE_DIR) + "/examples/sample_site.dxf",
                                         "shadow-check",
                                         "--building-layer",
                                         "建物",
                                         "--site-layer",
                                         "敷地",
                                         "--lat",
                                         "35:41:00",
                                         "--north",
                                         "90",
                                         "--plane",
                                         "4",
                                         "--limits",
                                         "3,2",
                                         "--road",
                                         "50000,9000,6",
                                         "-o",
                                         (folder / "out.dxf").string(),
                                         "--work-dir",
                                         (folder / "work").string()};
  for (auto _ : state) {
    std::ostringstream out, err;
    if (cli::BatchMain(args, out, err) != 0) state.SkipWithError(err.str().c_str());
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_BatchShadowCheck)->Unit(benchmark::kMillisecond)->Iterations(2);

// The housing estate of bench_buildings.h under the winter sun at 35°41'.
struct Estate {
  Workspace ws;
  std::vector<TAcadPoint> site;
};

Estate MakeEstate(int houses) {
  HousingEstate built = MakeHousingEstate(houses);
  Estate e;
  e.ws.BuildingEdges = std::move(built.edges);
  e.site = std::move(built.site);
  SetSunState(e.ws.sun, SeasonDeclination(0), LatitudeRadians(35, 41, 0), 90.0);
  return e;
}

void BM_ShadowCheckEstate(benchmark::State& state) {
  Estate e = MakeEstate(static_cast<int>(state.range(0)));
  NeverStop monitor;
  int exact = 0;
  for (auto _ : state) {
    const ShadowCheckResult result = RunShadowCheck(e.ws, e.site, ShadowLimits{}, monitor);
    exact = result.exactPoints;
  }
  state.counters["edges"] = static_cast<double>(e.ws.BuildingEdges.size());
  state.counters["exact_points"] = exact;
}
BENCHMARK(BM_ShadowCheckEstate)
    ->Arg(1)
    ->Arg(6)
    ->Arg(12)
    ->Arg(30)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Twelve points on the 5 m line of a six-house estate.
void ExactDurationsAt(benchmark::State& state, bool fast) {
  Estate e = MakeEstate(6);
  std::vector<TAcadPoint> points;
  for (int i = 0; i < 12; ++i) points.push_back({5000.0 + 10000.0 * i, 25000.0, 0.0});
  const ExactDurations exact(e.ws.BuildingEdges, e.ws.sun, 4000.0, 8.0, 16.0);
  for (auto _ : state)
    benchmark::DoNotOptimize(fast ? exact.Fast(points) : exact.Reference(points));
  state.counters["edges"] = static_cast<double>(e.ws.BuildingEdges.size());
}
void BM_ExactDurationsReference(benchmark::State& state) { ExactDurationsAt(state, false); }
void BM_ExactDurationsFast(benchmark::State& state) { ExactDurationsAt(state, true); }
BENCHMARK(BM_ExactDurationsReference)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExactDurationsFast)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vorn
