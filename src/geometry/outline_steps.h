// The single steps of the outline kernel and the scratch lists they pass between them. Private
// to the kernel (src/geometry) and its tests, which compare the fast and the straightforward
// forms step by step; everyone else calls the value functions of outline_kernel.h.
//
// Every step overwrites the lists it works on; only x and y take part.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "geometry/outline_kernel.h"
#include "geometry/records.h"
#include "geometry/run_monitor.h"
#include "geometry/sun_position.h"

namespace vorn {

struct OutlineScratch {
  LineList AryLine;  // the input lines, and then each traced outline
  LineList ArySeg;   // the planar segments the outlines are traced on
  std::vector<TTempPoint> AryPoint;
  LineList AryMerge;
  LineList AryKeep;
  double BuildingSpan = 0.0;
  TAcadPoint MinCorner;
  TAcadPoint TraceFrom;
  TAcadPoint TraceStart;
};

// The single steps, in the order of the standard sequence (the fast forms). Those that pass
// over a whole list move the run's kernel progress bar, when it hands one out, as they go.
void MergeCollinear(OutlineScratch& ws, RunMonitor& monitor);
void GetBuildingSpan(OutlineScratch& ws);
void SplitSegments(OutlineScratch& ws, RunMonitor& monitor);
void SortPointsByDist(std::vector<TTempPoint>& points, const TAcadPoint& from);
void RemoveDuplicates(OutlineScratch& ws, RunMonitor& monitor);
void GetMinCorner(OutlineScratch& ws);
TAcadPoint FindTraceStart(const OutlineScratch& ws);
bool TraceOutline(OutlineScratch& ws, RunMonitor& monitor);
void RemoveEnclosed(OutlineScratch& ws);
void PruneDangling(OutlineScratch& ws);
void RemoveReversePairs(OutlineScratch& ws);

// AryLine's input segments to the planar set ArySeg: merge, span (x 1000), split, de-duplicate.
// Returns false, with both lists emptied, when an input coordinate is not a finite number.
bool PrepareSegments(OutlineScratch& ws, RunMonitor& monitor);

// Traces the outline of the region at the lowest point of the left edge of ArySeg's bounding
// box into AryLine.
bool TraceNextOutline(OutlineScratch& ws, RunMonitor& monitor);

// Removes the region just traced from ArySeg with everything it encloses, then the dangling
// segments that leaves behind.
void DropTracedRegion(OutlineScratch& ws);

// Traces every separate region of ArySeg (prepared by PrepareSegments), handing each outline
// to onOutline while it is in AryLine. Whether the run goes on is asked before each trace.
RegionTrace TraceAllRegions(OutlineScratch& ws, RunMonitor& monitor,
                            const std::function<void(const LineList& outline)>& onOutline);

// The shadow of `edges` at time t over a plane at height h (mm): AryLine holds the outline of
// the region at the lower-left of the shadow when the result is Traced.
OutlineResult MakeShadowOutline(OutlineScratch& ws, const LineList& edges, const SunState& sun,
                                double t, double h, RunMonitor& monitor);

// The straightforward forms: every pair compared, every vertex searched through the whole list.
// Quadratic; what the fast forms are checked and measured against.
namespace reference {

void MergeCollinear(OutlineScratch& ws, RunMonitor& monitor);
void GetBuildingSpan(OutlineScratch& ws);
void SplitSegments(OutlineScratch& ws, RunMonitor& monitor);
void SortPointsByDist(std::vector<TTempPoint>& points, const TAcadPoint& from);
void RemoveDuplicates(OutlineScratch& ws, RunMonitor& monitor);
bool TraceOutline(OutlineScratch& ws, RunMonitor& monitor);
void RemoveEnclosed(OutlineScratch& ws);
void PruneDangling(OutlineScratch& ws);
void RemoveReversePairs(OutlineScratch& ws);

bool PrepareSegments(OutlineScratch& ws, RunMonitor& monitor);
bool TraceNextOutline(OutlineScratch& ws, RunMonitor& monitor);
void DropTracedRegion(OutlineScratch& ws);
RegionTrace TraceAllRegions(OutlineScratch& ws, RunMonitor& monitor,
                            const std::function<void(const LineList& outline)>& onOutline);
OutlineResult MakeShadowOutline(OutlineScratch& ws, const LineList& edges, const SunState& sun,
                                double t, double h, RunMonitor& monitor);

}  // namespace reference

}  // namespace vorn
