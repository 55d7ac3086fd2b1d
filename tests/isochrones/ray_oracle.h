// The shadow duration at a point from first principles: the textbook sun (declination, hour
// angle, latitude) and the ray from the point toward it tested against the walls of prisms
// above the plane, the changes of a scan bisected to 1e-4 s. A ray that climbs from a point
// outside a footprint can only enter the prism through a wall, so the walls are all the faces
// it needs there; inside a footprint the runs too know the building only by the walls under its
// edges (a point deep inside a long block sees the sun past them through the roof).
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "isochrones/isochrone_fixtures.h"

namespace vorn::testing {

struct Prism {
  Outline outline;  // counter-clockwise or not, closed implicitly
  double height = 0.0;
};

class RayOracle {
 public:
  RayOracle(std::vector<Prism> prisms, double latitudeDegrees, double declination,
            double northDegrees, double plane, double firstHour = 8.0, double lastHour = 16.0)
      : prisms_(std::move(prisms)),
        phi_(latitudeDegrees * kPi180),
        decl_(declination),
        north_(northDegrees * kPi180),
        plane_(plane),
        t0_(firstHour),
        t1_(lastHour) {
    for (const Prism& p : prisms_) {
      Box b{1e300, 1e300, -1e300, -1e300};
      for (const auto& [vx, vy] : p.outline) {
        b = {std::min(b.xmin, vx), std::min(b.ymin, vy), std::max(b.xmax, vx),
             std::max(b.ymax, vy)};
      }
      boxes_.push_back(b);
    }
  }

  struct Sun {
    double x, y, z;
  };
  // Toward the sun in drawing coordinates: local east, north and up turned to the drawing's
  // north.
  Sun SunAt(double t) const {
    const double hour = (t - 12.0) * 15.0 * kPi180;
    const double east = -std::cos(decl_) * std::sin(hour);
    const double northward =
        std::cos(phi_) * std::sin(decl_) - std::sin(phi_) * std::cos(decl_) * std::cos(hour);
    const double up =
        std::sin(phi_) * std::sin(decl_) + std::cos(phi_) * std::cos(decl_) * std::cos(hour);
    const double nx = std::cos(north_), ny = std::sin(north_);  // north
    const double ex = ny, ey = -nx;                             // east: north turned clockwise
    return {east * ex + northward * nx, east * ey + northward * ny, up};
  }

  // The first wall the ray meets (prisms and walls numbered in order), or -1.
  int Wall(double x, double y, const Sun& s) const {
    if (!(s.z > 0.0)) return -1;
    int id = 0;
    const double ratio = std::hypot(s.x, s.y) / s.z;
    for (const Prism& p : prisms_) {
      const double rise = p.height - plane_;
      const std::size_t n = p.outline.size();
      // A wall farther than its shadow reaches cannot be met.
      const Box& b = boxes_[static_cast<std::size_t>(&p - prisms_.data())];
      const double away = std::hypot(std::max({b.xmin - x, 0.0, x - b.xmax}),
                                     std::max({b.ymin - y, 0.0, y - b.ymax}));
      if (rise <= 0.0 || away > rise * ratio) {
        id += static_cast<int>(n);
        continue;
      }
      for (std::size_t i = 0; i < n; ++i, ++id) {
        const auto [ax, ay] = p.outline[i];
        const auto [bx, by] = p.outline[(i + 1) % n];
        // The wall's vertical plane and the ray: x + l s meets a + u (b - a).
        const double det = s.x * (-(by - ay)) - s.y * (-(bx - ax));
        if (det == 0.0) continue;
        const double dx = ax - x, dy = ay - y;
        const double l = (dx * (-(by - ay)) - dy * (-(bx - ax))) / det;
        const double u = (s.x * dy - s.y * dx) / det;
        if (l > 0.0 && u >= 0.0 && u <= 1.0 && l * s.z <= rise) return id;
      }
    }
    return -1;
  }
  bool Shaded(double x, double y, double t) const { return Wall(x, y, SunAt(t)) >= 0; }

  // Hours shaded: a scan every `scanSeconds`, each change bisected to 1e-4 s. Where the ray
  // meets one wall at a sample and another at the next, the sun may pass through a gap between
  // them: such steps are scanned again every `gapSeconds`.
  double Hours(double x, double y, double scanSeconds = 10.0, double gapSeconds = 0.05) const {
    Tally tally{x, y, t0_, Shaded(x, y, t0_), 0.0, t0_};
    int prevWall = Wall(x, y, SunAt(t0_));
    double prevT = t0_;
    const double step = scanSeconds / 3600.0;
    for (double t = std::min(t0_ + step, t1_);; t = std::min(t + step, t1_)) {
      const int wall = Wall(x, y, SunAt(t));
      if (wall >= 0 && prevWall >= 0 && wall != prevWall) {
        const double fine = gapSeconds / 3600.0;
        for (double u = prevT + fine; u < t; u += fine) Visit(tally, u);
      }
      Visit(tally, t);
      prevT = t;
      prevWall = wall;
      if (t >= t1_) break;
    }
    if (tally.shaded) tally.total += t1_ - tally.enter;
    return tally.total;
  }

 private:
  struct Tally {
    double x, y;
    double last;  // the previous sample
    bool shaded;
    double total;
    double enter = 0.0;
  };
  // The sample at t: a change since the last one is bisected.
  void Visit(Tally& tally, double t) const {
    const bool now = Shaded(tally.x, tally.y, t);
    if (now != tally.shaded) {
      double lo = tally.last, hi = t;
      while (hi - lo > 1e-4 / 3600.0) {
        const double m = 0.5 * (lo + hi);
        (Shaded(tally.x, tally.y, m) == tally.shaded ? lo : hi) = m;
      }
      const double at = 0.5 * (lo + hi);
      if (now) {
        tally.enter = at;
      } else {
        tally.total += at - tally.enter;
      }
      tally.shaded = now;
    }
    tally.last = t;
  }
  static constexpr double kPi180 = 3.14159265358979323846 / 180.0;
  struct Box {
    double xmin, ymin, xmax, ymax;
  };
  std::vector<Prism> prisms_;
  std::vector<Box> boxes_;
  double phi_, decl_, north_, plane_, t0_, t1_;
};

}  // namespace vorn::testing
