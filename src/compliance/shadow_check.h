// The shadow regulation check: how long the building shades the plane beyond the 5 m and
// 10 m lines outside the deemed boundary, against the zone's two limits. The isochrone raster
// finds where the limits are reached; the verdict rests on exact durations at points, counted
// as the shadow time at specific points counts them at its finest step.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "compliance/shadow_limits.h"
#include "geometry/outward_offset.h"
#include "geometry/records.h"
#include "geometry/run_monitor.h"
#include "geometry/workspace.h"

namespace vorn {

// The exact shadow durations at points: the period sampled every second from its start, a
// point shaded at an instant when some edge's shadow quadrilateral holds it.
class ExactDurations {
 public:
  ExactDurations(const LineList& edges, const SunState& sun, double planeHeight, double firstHour,
                 double lastHour);

  double StepHours() const { return stepMinutes_ / 60.0; }

  // Every sample of every point against every edge.
  std::vector<double> Reference(const std::vector<TAcadPoint>& points) const;
  // The same hours: points grouped by place, each group against the edges whose shadow can
  // reach it, the day first sampled every ten seconds and every second only where a point's
  // state changed between two of those samples.
  std::vector<double> Fast(const std::vector<TAcadPoint>& points) const;

 private:
  std::vector<double> Hours(const std::vector<int>& counts) const;
  const LineList& edges_;
  const SunState& sun_;
  double h_;
  double firstHour_;
  double stepMinutes_;
  int samples_;
  double longestRatio_ = 0.0;  // the longest shadow per unit of height within the period
};

// A duration found at a place.
struct DurationAt {
  TAcadPoint at;
  double hours = 0.0;
};

// One connected part of a limit region beyond a line.
struct Overreach {
  double area = 0.0;   // drawing units squared
  double depth = 0.0;  // greatest distance beyond the line
  DurationAt deepest;  // the exact duration at the deepest point
};

struct LineCheck {
  double distance = 0.0;  // drawing units outside the deemed boundary
  double limitHours = 0.0;
  std::vector<BulgeVertex> line;
  std::vector<std::vector<TAcadPoint>> isochrones;  // of the limit, on the whole raster
  std::vector<Overreach> overreaches;
  std::vector<std::vector<TAcadPoint>> overreachOutlines;  // traced boundaries of them all
  double overreachArea = 0.0;
  double overreachDepth = 0.0;
  DurationAt longest;  // the longest exact duration at or beyond the line
  bool ok = true;
};

enum class ShadowCheckEnd { kCompleted, kStopped, kNoBoundary };

// Where the limit isochrones and the overreaching regions come from: the raster's counters, or
// the lines traced on the exact durations (within 10 mm), whose regions' areas and depths are
// then those of the traced polygons.
enum class OverreachMethod { kRaster, kExact };

struct ShadowCheckResult {
  ShadowCheckEnd end = ShadowCheckEnd::kNoBoundary;
  std::vector<TAcadPoint> deemed;  // counter-clockwise
  std::vector<LineCheck> lines;    // the 5 m line, then the 10 m line
  bool ok = true;
  double cell = 0.0;    // the raster's cell
  int exactPoints = 0;  // how many points had their durations counted exactly
  OverreachMethod method = OverreachMethod::kRaster;
};

// The check of ws.BuildingEdges (the sun values of ws.sun set for the winter solstice) against
// `limits` beyond the lines 5 m and 10 m outside `deemed`. Overwrites ws.DurationGrid. The
// monitor is asked before every instant of the raster's sampling whether to go on.
ShadowCheckResult RunShadowCheck(Workspace& ws, const std::vector<TAcadPoint>& deemed,
                                 const ShadowLimits& limits, RunMonitor& monitor,
                                 OverreachMethod method = OverreachMethod::kRaster);

// The line's vertices with its arcs sampled at most `spacing` apart (closed, first not repeated).
std::vector<TAcadPoint> SampleBulgeLine(const std::vector<BulgeVertex>& line, double spacing);

}  // namespace vorn
