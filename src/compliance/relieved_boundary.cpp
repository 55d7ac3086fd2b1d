/*
 * Moves the road-facing sides of a site polygon outward and rebuilds the polygon from the moved
 * side lines. Each frontage goes to the side nearest its point, and that side's shift is the
 * largest ReliefDistance among its frontages. The polygon is first made counter-clockwise, so
 * outward is always to the right of a side. Each new vertex is where the moved lines of the two
 * sides meeting at an old vertex cross.
 */
#include "compliance/relieved_boundary.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/point_ops.h"

namespace vorn {

namespace {

double SignedArea2(const std::vector<TAcadPoint>& polygon) {
  double area2 = 0.0;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const TAcadPoint& a = polygon[i];
    const TAcadPoint& b = polygon[(i + 1) % polygon.size()];
    area2 += a.x * b.y - b.x * a.y;
  }
  return area2;
}

// A side's line moved out: a point on it and its unit direction.
struct MovedLine {
  TAcadPoint at;
  double dx = 0.0, dy = 0.0;
  double shift = 0.0;
};

MovedLine MoveSide(const TAcadPoint& a, const TAcadPoint& b, double shift) {
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  MovedLine line;
  line.dx = (b.x - a.x) / length;
  line.dy = (b.y - a.y) / length;
  line.shift = shift;
  // Outward of a counter-clockwise polygon is to the right of its sides.
  line.at = {a.x + shift * line.dy, a.y - shift * line.dx, 0.0};
  return line;
}

}  // namespace

// Half the width up to 10 m, and beyond that the width less 5 m. For example, 8 m gives 4 m and 16
// m gives 11 m, and both rules give 5 m at exactly 10 m.
double ReliefDistance(double width) {
  const double tenMetres = 10.0 * kUnitsPerMetre;
  return width <= tenMetres ? width / 2.0 : width - 5.0 * kUnitsPerMetre;
}

std::vector<TAcadPoint> CounterClockwise(std::vector<TAcadPoint> polygon) {
  // Reversing all but the first vertex flips the direction while keeping the same starting vertex.
  if (SignedArea2(polygon) < 0.0) std::reverse(polygon.begin() + 1, polygon.end());
  return polygon;
}

std::size_t NearestSide(const std::vector<TAcadPoint>& polygon, const TAcadPoint& p) {
  std::size_t nearest = 0;
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const double d = DistanceToSegment(p, polygon[i], polygon[(i + 1) % polygon.size()]);
    if (d < best) {
      best = d;
      nearest = i;
    }
  }
  return nearest;
}

std::vector<TAcadPoint> RelievedBoundary(const std::vector<TAcadPoint>& polygon,
                                         const std::vector<RoadFrontage>& frontages) {
  const std::vector<TAcadPoint> site = CounterClockwise(polygon);
  const std::size_t n = site.size();
  if (n < 3) return site;
  std::vector<double> shift(n, 0.0);
  for (const RoadFrontage& f : frontages) {
    // Side i runs from vertex i to vertex i+1. On a tie, NearestSide keeps the lower index.
    double& s = shift[NearestSide(site, f.nearSide)];
    s = std::max(s, ReliefDistance(f.width));
  }
  std::vector<MovedLine> lines;
  for (std::size_t i = 0; i < n; ++i)
    lines.push_back(MoveSide(site[i], site[(i + 1) % n], shift[i]));

  std::vector<TAcadPoint> moved;
  const auto add = [&](const TAcadPoint& p) {
    if (moved.empty() || std::hypot(p.x - moved.back().x, p.y - moved.back().y) > 1e-9) {
      moved.push_back(p);
    }
  };
  for (std::size_t j = 0; j < n; ++j) {
    const MovedLine& in = lines[(j + n - 1) % n];
    const MovedLine& out = lines[j];
    const double cross = in.dx * out.dy - in.dy * out.dx;
    // Parallel neighbours have no single crossing, so each moved side ends square at the old
    // vertex. This leaves a step wherever their shifts differ.
    if (std::abs(cross) < 1e-9) {
      // Sides in line: each keeps its own shift at the shared vertex.
      add({site[j].x + in.shift * in.dy, site[j].y - in.shift * in.dx, 0.0});
      add({site[j].x + out.shift * out.dy, site[j].y - out.shift * out.dx, 0.0});
      continue;
    }
    const double wx = out.at.x - in.at.x;
    const double wy = out.at.y - in.at.y;
    // t is the distance along the in line, from in.at, to where it meets the out line.
    const double t = (wx * out.dy - wy * out.dx) / cross;
    add({in.at.x + t * in.dx, in.at.y + t * in.dy, 0.0});
  }
  // After near points are merged, the first and last vertex may coincide, so the closing duplicate
  // is dropped.
  if (moved.size() > 1 &&
      std::hypot(moved.front().x - moved.back().x, moved.front().y - moved.back().y) <= 1e-9) {
    moved.pop_back();
  }
  return moved;
}

double DistanceToPolygon(const std::vector<TAcadPoint>& polygon, const TAcadPoint& p) {
  // A point inside the polygon is at distance zero, as is any point when the polygon has fewer
  // than three vertices.
  if (polygon.size() < 3 || InsidePolygon(polygon, p)) return 0.0;
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    best = std::min(best, DistanceToSegment(p, polygon[i], polygon[(i + 1) % polygon.size()]));
  }
  return best;
}

}  // namespace vorn
