// The longest point on the measurement lines of a checked site: the reference search (every
// 100 mm of the line) beside the fast one (every metre, closing in on the samples near the
// best), and the whole list of a line's points at the default pitch.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_buildings.h"
#include "compliance/line_times.h"
#include "compliance/shadow_check.h"
#include "geometry/sun_position.h"

namespace vorn {
namespace {

class NeverStop final : public RunMonitor {
 public:
  bool Running() override { return true; }
  void AdvanceProgress() override {}
  void ProcessMessages() override {}
  void ShowMessage(const std::string&) override {}
};

// Two blocks, 25 m and 18 m high, on a 50 m x 30 m site: lines of about 210 m and 240 m.
struct CheckedSite {
  Workspace ws;
  ShadowCheckResult result;
};

const CheckedSite& Site() {
  static const CheckedSite site = [] {
    CheckedSite s;
    AddPrism(s.ws.BuildingEdges,
             {{5000, 5000, 0}, {20000, 5000, 0}, {20000, 15000, 0}, {5000, 15000, 0}}, 25000.0);
    AddPrism(s.ws.BuildingEdges,
             {{30000, 10000, 0}, {42000, 10000, 0}, {42000, 18000, 0}, {30000, 18000, 0}}, 18000.0);
    SetSunState(s.ws.sun, SeasonDeclination(0), LatitudeRadians(35, 41, 0), 90.0);
    NeverStop monitor;
    s.result = RunShadowCheck(s.ws, {{0, 0, 0}, {50000, 0, 0}, {50000, 30000, 0}, {0, 30000, 0}},
                              ShadowLimits{}, monitor);
    return s;
  }();
  return site;
}

void LongestOnTheOuterLine(benchmark::State& state, LineSearch search) {
  const CheckedSite& site = Site();
  const ExactDurations exact(site.ws.BuildingEdges, site.ws.sun, 4000.0, 8.0, 16.0);
  const LinePath path(site.result.lines[1].line);
  int seconds = 0;
  for (auto _ : state) seconds = FindLongestOnLine(exact, path, search).seconds;
  state.counters["seconds"] = seconds;
  state.counters["line_m"] = path.Length() / 1000.0;
}
void BM_LongestOnLineReference(benchmark::State& state) {
  LongestOnTheOuterLine(state, LineSearch::kReference);
}
void BM_LongestOnLineFast(benchmark::State& state) {
  LongestOnTheOuterLine(state, LineSearch::kFast);
}
BENCHMARK(BM_LongestOnLineReference)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LongestOnLineFast)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_LineTimesBothLines(benchmark::State& state) {
  const CheckedSite& site = Site();
  const ExactDurations exact(site.ws.BuildingEdges, site.ws.sun, 4000.0, 8.0, 16.0);
  std::size_t points = 0;
  for (auto _ : state) points = LineTimes(exact, site.result, {}).size();
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_LineTimesBothLines)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace vorn
