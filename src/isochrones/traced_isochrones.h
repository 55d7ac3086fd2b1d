// The isochronal shadow lines traced on the exact durations (追跡法): for a level of L hours,
// the boundary of the points shaded at least L hours over the whole period, followed along the
// line rather than read off a raster.
//
// How the lines stay within 10 mm of the true line:
// - Every piece is found: the exact duration is evaluated once on a grid of seed points (at
//   most 0.5 m apart over the range), and every grid side whose ends lie on the two sides of a
//   level starts a trace unless a line of that level already crosses it.
// - Every vertex lies on the line: the corrector searches along the normal of the predicted
//   step for a change of side and closes the bracket to 0.5 mm (regula falsi on the duration,
//   bisection where the duration jumps, as it does across the building's outline).
// - Every chord is checked before it is kept: at its quarter, half and three-quarter points
//   the line must cross the chord's normal within 5 mm (the point 5 mm to the chord's left
//   inside the region, the point 5 mm to its right outside). A chord that fails is halved,
//   down to 4 mm. Steps grow again with the curvature the last vertices show (a sagitta of at
//   most 2 mm), so between the checked points of a kept chord the line's bend adds at most the
//   sagitta to the 5 mm.
// - Corners, where the line meets the building's outline or another piece of line and no
//   chord of 4 mm passes, are taken by sweeping a circle of 4 mm round the last vertex from the
//   way back until it leaves the region: the vertices on each side of a corner lie within 4 mm
//   of it, so the chord cuts the corner by less than that. Where the region narrows to a sliver
//   the circle cannot see (the end of a wall of no thickness), circles of 8 mm step over it.
// - Where no circle finds a way on, the region ahead is a sliver narrower than the checks: it is
//   crossed along the normal every millimetre, each side's crossing put on the line to 0.1 mm;
//   the trace follows its own side until the sliver is 12 mm wide (where the checked steps pass
//   again) or to the tip, where nothing of the region lies within 20 mm across, and from the tip
//   comes back along the other side until it is 12 mm wide. The line between two crossings a
//   millimetre apart bends by far less than the tolerance, and the tip's vertex lies inside the
//   sliver, within its width of both sides.
// - Where the region's boundary touches itself (a pocket inside a building's outline that opens
//   through a wall of no thickness), the march can come back onto its own earlier chords away
//   from its start: it stops there, the loop it went round closed where the new chord meets the
//   old one (within 5 mm of a checked chord), the way in from the start left open. Coming back
//   alongside its own chord, opposed to it, with the region between (a sliver too narrow for a
//   checked step, as along a wall of no thickness toward its end) within a metre of path of it
//   is no meeting: the march has gone round the sliver's tip and follows its other side, and
//   the whole sliver lies within its width (under 5 mm there) of both sides' chords.
// The oracle test of the traced lines holds every line to 10 mm along its normals.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

#include "geometry/records.h"
#include "geometry/run_monitor.h"
#include "isochrones/exact_duration.h"
#include "isochrones/isochrone_lines.h"

namespace vorn {

inline constexpr double kTracedLineTolerance = 10.0;  // mm, to the true line
inline constexpr double kChordCheck = 5.0;            // mm, each side of a chord's check points
inline constexpr double kVertexTolerance = 0.5;       // mm, a vertex from the line
inline constexpr double kSeedSpacing = 500.0;         // mm, at most, between seed points

// One traced line, counter-clockwise with its region on the left; closed unless the trace could
// not come back to its start (a line running out of the range, or a stop).
struct TracedLine {
  std::vector<TAcadPoint> points;
  bool closed = false;
};

class IsochroneTracer {
 public:
  // The seed grid covers the range's square (its larger extent); `stop` is polled while tracing.
  IsochroneTracer(const ExactShadowDurations& durations, const ToujiRange& range);

  // Whether (x, y) is shaded at least `hours` (the level's own tolerance of a few ms included).
  bool Reaches(double x, double y, double hours) const;

  // Every line of the level; nothing more when `running` turns false.
  std::vector<TracedLine> Trace(double hours, const std::function<bool()>& running = {});
  // Every line of each level, the levels shared among worker threads; `running` is asked only on
  // the calling thread, and a stop ends every thread's level (those levels then hold less).
  std::vector<std::vector<TracedLine>> TraceLevels(const std::vector<double>& hours,
                                                   const std::function<bool()>& running = {});

  long long Evaluations() const { return evaluations_; }
  double SeedSpacing() const { return spacing_; }

 private:
  double Duration(double x, double y) const;
  void EvaluateSeeds();
  std::vector<TracedLine> TraceSeeded(double hours, const std::function<bool()>& running) const;
  // The line through `start`; a second, closed line when the march runs into itself (the first
  // then ends, open, where it did).
  std::vector<TracedLine> March(const TAcadPoint& start, double nx, double ny, double hours) const;
  std::optional<TAcadPoint> AroundCornerPoint(const TAcadPoint& at, double tx, double ty,
                                              double hours, double radius) const;
  bool ChordHolds(const TAcadPoint& a, const TAcadPoint& b, double hours) const;

  const ExactShadowDurations& durations_;
  double x0_ = 0.0, y0_ = 0.0, spacing_ = kSeedSpacing;
  int nodes_ = 0;  // a side
  std::vector<double> seeds_;
  mutable std::atomic<long long> evaluations_{0};
};

// The lines of one level in the shape the isochrone output takes (pt.x and pt.y used).
std::vector<TTempPoint> TracedContour(const TracedLine& line);

}  // namespace vorn
