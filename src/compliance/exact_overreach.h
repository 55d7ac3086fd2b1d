// The overreaching regions of the shadow check from traced lines: the part of a level's region
// (given by its lines, each with the region on its left) beyond a check line, as closed loops
// with the region on their left, and per part its area and its deepest point past the line.
#pragma once

#include <vector>

#include "geometry/records.h"

namespace vorn {

using Loop = std::vector<TAcadPoint>;

// The loops of region R (even-odd over `region`) minus the inside of the simple
// counter-clockwise polygon `line`. Crossings are taken as transversal; the pieces of the
// region's loops outside the line and of the line inside the region are chained at them.
std::vector<Loop> RegionBeyond(const std::vector<Loop>& region, const Loop& line);

double SignedArea(const Loop& loop);

// One connected part: an outer loop (counter-clockwise) with the holes inside it.
struct LoopPart {
  Loop outer;
  std::vector<Loop> holes;
  double area = 0.0;
};
std::vector<LoopPart> GroupLoops(const std::vector<Loop>& loops);

}  // namespace vorn
