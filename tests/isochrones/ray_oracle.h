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
        t1_(lastHour) {}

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

  bool Shaded(double x, double y, const Sun& s) const {
    if (!(s.z > 0.0)) return false;
    for (const Prism& p : prisms_) {
      const double rise = p.height - plane_;
      if (rise <= 0.0) continue;
      const std::size_t n = p.outline.size();
      for (std::size_t i = 0; i < n; ++i) {
        const auto [ax, ay] = p.outline[i];
        const auto [bx, by] = p.outline[(i + 1) % n];
        // The wall's vertical plane and the ray: x + l s meets a + u (b - a).
        const double det = s.x * (-(by - ay)) - s.y * (-(bx - ax));
        if (det == 0.0) continue;
        const double dx = ax - x, dy = ay - y;
        const double l = (dx * (-(by - ay)) - dy * (-(bx - ax))) / det;
        const double u = (s.x * dy - s.y * dx) / det;
        if (l > 0.0 && u >= 0.0 && u <= 1.0 && l * s.z <= rise) return true;
      }
    }
    return false;
  }
  bool Shaded(double x, double y, double t) const { return Shaded(x, y, SunAt(t)); }

  // Hours shaded, the scan every `scanSeconds`, each change bisected to 1e-4 s.
  double Hours(double x, double y, double scanSeconds = 10.0) const {
    const double step = scanSeconds / 3600.0, tol = 1e-4 / 3600.0;
    double total = 0.0, enter = t0_, prevT = t0_;
    bool prev = Shaded(x, y, t0_);
    for (double t = std::min(t0_ + step, t1_);; t = std::min(t + step, t1_)) {
      const bool now = Shaded(x, y, t);
      if (now != prev) {
        double lo = prevT, hi = t;
        while (hi - lo > tol) {
          const double m = 0.5 * (lo + hi);
          (Shaded(x, y, m) == prev ? lo : hi) = m;
        }
        const double at = 0.5 * (lo + hi);
        if (now) {
          enter = at;
        } else {
          total += at - enter;
        }
        prev = now;
      }
      prevT = t;
      if (t >= t1_) break;
    }
    if (prev) total += t1_ - enter;
    return total;
  }

 private:
  static constexpr double kPi180 = 3.14159265358979323846 / 180.0;
  std::vector<Prism> prisms_;
  double phi_, decl_, north_, plane_, t0_, t1_;
};

}  // namespace vorn::testing
