// The sun as the textbooks give it, for tests to check the program's shadows against: the
// unit vector toward the sun in east, north and up from the latitude, the declination and the
// hour angle of true solar time, and where the shadow of a point falls on a level plane.
#pragma once

#include <cmath>

namespace vorn::testing {

inline constexpr double kTextbookPi = 3.14159265358979323846;

struct TextbookSun {
  double east = 0.0, north = 0.0, up = 0.0;  // unit vector toward the sun

  double AltitudeDegrees() const { return std::asin(up) * 180.0 / kTextbookPi; }
  // From due south, positive toward the west.
  double AzimuthDegrees() const { return std::atan2(-east, -north) * 180.0 / kTextbookPi; }
  double Ratio() const { return std::hypot(east, north) / up; }
};

// Winter solstice unless told: declination -23.45 degrees.
inline TextbookSun SunAt(double latitudeDegrees, double hours, double declinationDegrees = -23.45) {
  const double phi = latitudeDegrees * kTextbookPi / 180.0;
  const double delta = declinationDegrees * kTextbookPi / 180.0;
  const double hourAngle = (hours - 12.0) * 15.0 * kTextbookPi / 180.0;
  return {-std::cos(delta) * std::sin(hourAngle),
          std::sin(delta) * std::cos(phi) - std::cos(delta) * std::cos(hourAngle) * std::sin(phi),
          std::sin(delta) * std::sin(phi) + std::cos(delta) * std::cos(hourAngle) * std::cos(phi)};
}

struct PlanXY {
  double x = 0.0, y = 0.0;
};

// The shadow of (x, y) at `rise` above the plane, in a drawing whose true north points
// `northDegrees` counter-clockwise from +x: away from the sun by rise over the sun's slope.
inline PlanXY TextbookShadowTip(const TextbookSun& sun, double northDegrees, double x, double y,
                                double rise) {
  const double theta = northDegrees * kTextbookPi / 180.0;
  const double e = -sun.east / sun.up * rise;
  const double n = -sun.north / sun.up * rise;
  // East lies a right angle clockwise of north.
  return {x + n * std::cos(theta) + e * std::sin(theta),
          y + n * std::sin(theta) - e * std::cos(theta)};
}

}  // namespace vorn::testing
