// The part of a traced region beyond a check line: pieces of the region's loops outside the
// line and of the line inside the region, chained into loops (outer ones counter-clockwise,
// holes clockwise), against areas worked out by hand.
#include "compliance/exact_overreach.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vorn {
namespace {

Loop Square(double x0, double y0, double x1, double y1) {
  return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
}

double TotalArea(const std::vector<LoopPart>& parts) {
  double total = 0.0;
  for (const LoopPart& p : parts) total += p.area;
  return total;
}

TEST(ExactOverreach, ARegionCutByTheLineKeepsThePartBeyondIt) {
  // The region 0..10 x 0..10, the line's inside 0..5 x -1..11: 50 beyond.
  const auto parts = GroupLoops(RegionBeyond({Square(0, 0, 10, 10)}, Square(0, -1, 5, 11)));
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_NEAR(parts[0].area, 50.0, 1e-9);
  for (const TAcadPoint& p : parts[0].outer) EXPECT_GE(p.x, 5.0 - 1e-9);
}

TEST(ExactOverreach, TheLineCutsARegionInTwoAndAHoleStaysWithItsPart) {
  // A band 0..30 x 0..10 with a hole 22..26 x 4..6; the line's inside 10..20 x -5..15.
  Loop hole = Square(22, 4, 26, 6);
  std::reverse(hole.begin(), hole.end());
  const auto parts = GroupLoops(RegionBeyond({Square(0, 0, 30, 10), hole}, Square(10, -5, 20, 15)));
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_NEAR(TotalArea(parts), 100.0 + 100.0 - 8.0, 1e-9);
  int withHole = 0;
  for (const LoopPart& p : parts) withHole += static_cast<int>(p.holes.size());
  EXPECT_EQ(withHole, 1);
}

TEST(ExactOverreach, ALineInsideTheRegionLeavesAHoleAndARegionInsideTheLineNothing) {
  EXPECT_NEAR(TotalArea(GroupLoops(RegionBeyond({Square(0, 0, 10, 10)}, Square(2, 2, 4, 4)))), 96.0,
              1e-9);
  EXPECT_TRUE(RegionBeyond({Square(2, 2, 4, 4)}, Square(0, 0, 10, 10)).empty());
  EXPECT_NEAR(TotalArea(GroupLoops(RegionBeyond({Square(20, 0, 30, 10)}, Square(0, 0, 10, 10)))),
              100.0, 1e-9);
}

}  // namespace
}  // namespace vorn
