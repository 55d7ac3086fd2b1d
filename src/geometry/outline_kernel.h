// The outline of a union of shadow quadrilaterals: merge collinear overlaps, split every
// segment at its crossings, drop repeats, then walk around the outside of the resulting planar
// graph taking the tightest turn. Lines in, outlines out; the kernel's scratch lists are its
// own (outline_steps.h). Only x and y take part.
//
// The steps that compare all pairs or search the whole list find their partners through a
// spatial index instead; they give exactly the outlines, bit for bit and in the same order,
// that the straightforward forms in namespace `reference` give, which stay as their measure.
#pragma once

#include <cstddef>
#include <vector>

#include "geometry/records.h"
#include "geometry/run_monitor.h"
#include "geometry/sun_position.h"

namespace vorn {

struct RegionTrace {
  int outlines = 0;
  bool traceFailed = false;      // a trace failed before the regions were exhausted
  std::size_t segmentsLeft = 0;  // planar segments left when the loop ended
  bool stopped = false;          // the run was stopped
};

struct ShadowRegions {
  bool finite = true;  // false: an input coordinate is not a finite number; nothing was traced
  std::vector<LineList> outlines;  // each separate region, the lower-left one first
  RegionTrace trace;
};

// Every separate region of the union of `lines` (the quadrilaterals of a shadow, the sides of
// a site), outlined counter-clockwise. Whether the run goes on is asked before each trace.
ShadowRegions TraceShadowRegions(const LineList& lines, RunMonitor& monitor);

// The outline of the region at the lower left of the union of `lines` only: empty when the
// lines are not finite or the walk around it did not close.
LineList TraceLowerLeftRegion(const LineList& lines, RunMonitor& monitor);

// The footprint of every building edge on the ground.
void AppendFootprints(const LineList& edges, LineList& out);
// The shadow edge of one building edge and the two sides joining it to the footprint.
void AppendEdgeShadow(const TLineEnt& edge, double h, double direction, double ratio,
                      LineList& out);

// The counter-clockwise turn at `vertex` from the way back to `prev` to `candidate`, in [0, 2π):
// the walk around an outline takes the smallest.
double TurnAngle(const TAcadPoint& prev, const TAcadPoint& vertex, const TAcadPoint& candidate);

// Whether p lies inside the closed outline `segments` or on it, by the parity of a ray's
// crossings; `reach` is at least the outline's size.
bool PointInOutline(const TAcadPoint& p, double reach, const LineList& segments);

enum class OutlineResult {
  Traced,
  TraceFailed,
  NoBuilding,
  InvalidTime,  // no sun position for this time: nothing was computed
  NotFinite,    // a building coordinate is not a finite number
};

struct ShadowOutline {
  OutlineResult result = OutlineResult::NoBuilding;
  LineList outline;   // when Traced
  double span = 0.0;  // the lines' greatest extent x 1000: a reach beyond the whole shadow
};

// The shadow of the building `edges` at time t over a plane at height h (mm): the outline of
// the region at the lower-left of the shadow when the result is Traced.
ShadowOutline MakeShadowOutline(const LineList& edges, const SunState& sun, double t, double h,
                                RunMonitor& monitor);

// The pieces of a trace of one's own (the sky diagram starts its walk where the covered
// horizon begins): the planar segments of `lines` (merged, split at crossings, repeats
// dropped), the lower-left corner of their bounding box, the segment end on its left edge
// nearest to a corner, the walk from `start` (coming from `from`) around the outside, and an
// outline without the segments it walked out and back.
LineList PlanarSegments(const LineList& lines, RunMonitor& monitor);
TAcadPoint LowerLeftCorner(const LineList& segments);
TAcadPoint TraceStartNear(const LineList& segments, const TAcadPoint& corner);
struct OutlineWalk {
  bool closed = false;
  LineList outline;  // as far as the walk came when it did not close
};
OutlineWalk WalkAround(const LineList& segments, const TAcadPoint& from, const TAcadPoint& start,
                       RunMonitor& monitor);
LineList WithoutReversePairs(LineList outline);

namespace reference {

ShadowRegions TraceShadowRegions(const LineList& lines, RunMonitor& monitor);
LineList TraceLowerLeftRegion(const LineList& lines, RunMonitor& monitor);
bool PointInOutline(const TAcadPoint& p, double reach, const LineList& segments);
ShadowOutline MakeShadowOutline(const LineList& edges, const SunState& sun, double t, double h,
                                RunMonitor& monitor);
LineList PlanarSegments(const LineList& lines, RunMonitor& monitor);
OutlineWalk WalkAround(const LineList& segments, const TAcadPoint& from, const TAcadPoint& start,
                       RunMonitor& monitor);
LineList WithoutReversePairs(LineList outline);

}  // namespace reference

}  // namespace vorn
