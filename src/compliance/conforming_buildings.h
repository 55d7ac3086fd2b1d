// The conforming buildings of the sky-factor comparison (法56条7項): per slope, the site raised to
// that slope's limit within the range where the slope applies (令135条の6〜8), the planned
// building cut to the same range, the calculation points (令135条の9〜11) and the sky factors of
// both buildings there with the verdict.
//
// Plan coordinates and heights in metres above the site's ground, as in slopes.h. The site is
// taken as convex: the ranges are cut from it by half-planes and the calculation lines are the
// boundary sides moved out, each ended square to its side (no arcs round the corners). With two
// or more front roads the site is cut along every line where a 令132条 region, a 適用距離 or a
// wide-road step begins, so that each convex part lies in one region under fixed road planes;
// each region's parts make one road conforming building.
#pragma once

#include <string>
#include <vector>

#include "compliance/slopes.h"
#include "sky/sky_verdict.h"

namespace vorn {

struct SkyCalculationPoint {
  std::string name;  // "D1", "R1", "N1" ... along each slope's lines
  TAcadPoint at;     // plan, metres; z the point's height above the site's ground
};

struct ConformingBuilding {
  SlopeKind slope = SlopeKind::kRoad;
  std::string region;                           // as the slope check names it
  std::vector<std::vector<TAcadPoint>> ranges;  // the range's plan in convex parts, ccw
  std::vector<SlopeEdge> edges;                 // ground outline, vertical edges and top edges
  std::vector<SkyCalculationPoint> points;
};

// n = ceil(L / pitch) equal intervals from a to b, both ends included.
std::vector<TAcadPoint> EvenlySpaced(const TAcadPoint& a, const TAcadPoint& b, double pitch);

// One conforming building per slope the zone has, the road's one per 令132条 region where the
// site has two or more front roads (in the order 1項, 2項, 3項).
std::vector<ConformingBuilding> MakeConformingBuildings(const SlopeEnvelope& envelope);

// The planned building's part inside a convex range: every edge cut at the range's sides, each
// cut closed by a vertical edge from the ground and by a top edge along the side between cuts at
// the same height.
std::vector<SlopeEdge> ClipToRange(const std::vector<SlopeEdge>& building,
                                   const std::vector<TAcadPoint>& range);
// The same over a range of convex parts: the union of the parts' cuts.
std::vector<SlopeEdge> ClipToRanges(const std::vector<SlopeEdge>& building,
                                    const std::vector<std::vector<TAcadPoint>>& ranges);

// Edges in metres as drawing edges, and back.
LineList ToDrawingEdges(const std::vector<SlopeEdge>& edges, double unitsPerMetre);

// The sky-factor comparison of one slope.
struct SlopeSkyCheck {
  SlopeKind slope = SlopeKind::kRoad;
  std::string region;
  SkyVerdict verdict;  // points in metres, planeMetres the point's height
};

// Both sky factors at every point of every conforming building (planned inscribed, conforming
// circumscribed, rounded as printed) and the verdict with `marginPoints`.
std::vector<SlopeSkyCheck> CompareSkyFactors(const std::vector<ConformingBuilding>& buildings,
                                             const std::vector<SlopeEdge>& planned,
                                             double trueNorthDegrees, double marginPoints);

}  // namespace vorn
