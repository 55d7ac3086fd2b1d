// Buildings for the benchmarks, made of plain edges as the building pick leaves them.
#pragma once

#include <cmath>
#include <vector>

#include "geometry/point_ops.h"
#include "geometry/records.h"

namespace vorn {

// A prism standing on z = 0: the floor and roof edges of every side and a vertical edge at
// every corner.
inline void AddPrism(LineList& edges, const std::vector<TAcadPoint>& corners, double height) {
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const TAcadPoint& a = corners[i];
    const TAcadPoint& b = corners[(i + 1) % corners.size()];
    for (double z : {0.0, height}) {
      TLineEnt e;
      e.st = {a.x, a.y, z};
      e.ed = {b.x, b.y, z};
      edges.push_back(e);
    }
    TLineEnt v;
    v.st = {a.x, a.y, 0};
    v.ed = {a.x, a.y, height};
    edges.push_back(v);
  }
}

// A housing estate: houses 12 m x 9 m with rounded corners (33 footprint corners, 99 edges),
// 8 to 12 m high, six to a row, in rows 22 m apart; and the site round them.
struct HousingEstate {
  LineList edges;
  std::vector<TAcadPoint> site;
};

inline HousingEstate MakeHousingEstate(int houses) {
  HousingEstate e;
  const int columns = 6;
  const int rows = (houses + columns - 1) / columns;
  for (int k = 0; k < houses; ++k) {
    const double cx = 10000.0 + 22000.0 * (k % columns);
    const double cy = 10000.0 + 22000.0 * (k / columns);
    std::vector<TAcadPoint> corners;
    for (int i = 0; i < 33; ++i) {
      const double a = 2.0 * kPi * i / 33.0;
      // A superellipse: nearly a rectangle, its corners rounded.
      const double c = std::cos(a), s = std::sin(a);
      corners.push_back({cx + 6000.0 * std::copysign(std::pow(std::abs(c), 0.3), c),
                         cy + 4500.0 * std::copysign(std::pow(std::abs(s), 0.3), s), 0.0});
    }
    AddPrism(e.edges, corners, 8000.0 + 1000.0 * (k % 5));
  }
  e.site = {{0, 0, 0},
            {22000.0 * columns - 2000.0, 0, 0},
            {22000.0 * columns - 2000.0, 22000.0 * rows - 2000.0, 0},
            {0, 22000.0 * rows - 2000.0, 0}};
  return e;
}

}  // namespace vorn
