// The buildable volume: the sample site (80 m x 70 m, a 6 m road on its south side, 4 m plane,
// 3 h / 2 h) at the finest grid of 0.25 m in the fast form; the fast form beside the reference
// form on a 4 m grid of it; and square sites of 20 m to 160 m at the finest grid, to see how the
// cost grows with the area (linearly: every grid point costs about the same number of rays).
//
// Measured on the 2-core development machine at a load of about 18 (so the wall times there are
// not the program's): the sample at the finest grid (89,600 points) took 1.69 s of CPU on its two
// threads, 0.85 s of wall time on two free cores; the squares took 0.06, 0.24, 0.98 and 4.7 s of
// CPU for 400, 1,600, 6,400 and 25,600 m2, about 0.18 ms of CPU per square metre at 0.25 m. Before
// a point's least instants were taken from its neighbour's, its samples bounded from below and
// a convex deemed boundary's exit found without sorting, the sample took 2.9 s.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "compliance/relieved_boundary.h"
#include "compliance/volume.h"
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

std::vector<TAcadPoint> Square(double x0, double y0, double side) {
  return {{x0, y0, 0}, {x0 + side, y0, 0}, {x0 + side, y0 + side, 0}, {x0, y0 + side, 0}};
}

std::vector<TAcadPoint> SampleSite() {
  return {{10000, 10000, 0}, {90000, 10000, 0}, {90000, 80000, 0}, {10000, 80000, 0}};
}

ShadowEnvelope EnvelopeOver(const std::vector<TAcadPoint>& site,
                            const std::vector<RoadFrontage>& roads) {
  ShadowLimits limits;  // 4 m, 3 h / 2 h, 8-16 h
  SunState sun;
  SetSunState(sun, SeasonDeclination(0), LatitudeRadians(35, 41, 0), 90.0);
  return ShadowEnvelope(RelievedBoundary(site, roads), limits, SymmetricWindows(limits), sun);
}

void BM_VolumeSampleSiteFinest(benchmark::State& state) {
  const std::vector<TAcadPoint> site = SampleSite();
  const ShadowEnvelope envelope = EnvelopeOver(site, {{{50000, 9000, 0}, 6000.0}});
  NeverStop monitor;
  double volume = 0.0;
  for (auto _ : state) {
    volume = ComputeVolume(site, envelope, {}, kFinestVolumeCell, monitor).volume;
  }
  state.counters["m3"] = volume / 1e9;
  state.counters["points"] =
      static_cast<double>(MakeVolumeGrid(site, kFinestVolumeCell).area.size());
}
BENCHMARK(BM_VolumeSampleSiteFinest)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void EnvelopeForms(benchmark::State& state, EnvelopeForm form) {
  const std::vector<TAcadPoint> site = SampleSite();
  const ShadowEnvelope envelope = EnvelopeOver(site, {{{50000, 9000, 0}, 6000.0}});
  const VolumeGrid grid = MakeVolumeGrid(site, 4000.0);
  NeverStop monitor;
  for (auto _ : state) benchmark::DoNotOptimize(ShadowHeights(envelope, grid, form, monitor));
  state.counters["points"] = static_cast<double>(grid.area.size());
}
void BM_EnvelopeFast(benchmark::State& state) { EnvelopeForms(state, EnvelopeForm::kFast); }
void BM_EnvelopeReference(benchmark::State& state) {
  EnvelopeForms(state, EnvelopeForm::kReference);
}
BENCHMARK(BM_EnvelopeFast)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_EnvelopeReference)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_VolumeBySiteSide(benchmark::State& state) {
  const double side = static_cast<double>(state.range(0)) * 1000.0;
  const std::vector<TAcadPoint> site = Square(0, 0, side);
  const ShadowEnvelope envelope = EnvelopeOver(site, {});
  NeverStop monitor;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ComputeVolume(site, envelope, {}, kFinestVolumeCell, monitor));
  }
  state.counters["m2"] = side * side / 1e6;
}
BENCHMARK(BM_VolumeBySiteSide)
    ->Arg(20)
    ->Arg(40)
    ->Arg(80)
    ->Arg(160)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
}  // namespace vorn
