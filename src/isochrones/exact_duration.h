// The exact shadow duration at a plan point: the total time within a period that the point lies
// in the building's shadow on the measurement plane, in continuous time.
//
// A point P on the plane is shaded at t when the ray from P toward the sun meets the curtain
// that hangs from a building edge down to the plane, which is the edge's shadow quadrilateral
// of the raster seen from the point. The ray meets the curtain's quadrilateral exactly when the
// sun vector S(t) lies on the same side of the four planes through P and the quadrilateral's
// sides, so each side gives a function g(t) = n . S(t) with a constant normal n, and the edge
// shades P while three of them (the fourth, through the bottom side on the plane, keeps its
// sign while the sun is up) share the sign the bottom side gives. Over a season's day the sun
// vector is c0 + c1 cos H + c2 sin H in the hour angle H, so each g is a sinusoid
// alpha + R cos(H - phi): it changes sign at most twice in a period shorter than a day, at
// H = phi -+ acos(-alpha / R), which for a season is the crossing itself (the sinusoid is the
// sun). For a date the same sinusoid, fitted over the period, brackets each crossing on its
// monotone half, and a bracketed Newton-bisection and then regula falsi on the true sun find
// it to well below 0.01 s. The point's shaded time is the length of the union over
// the edges of these intervals. Only the edges whose shadow can sweep over the point within the
// period are looked at (a grid of cells over each edge's swept region), and a sinusoid that
// keeps its sign over the period, as most do, is settled from its values and slopes at the
// period's ends without solving for a crossing.
#pragma once

#include <array>
#include <vector>

#include "geometry/records.h"
#include "geometry/workspace.h"

namespace vorn {

struct Vec3 {
  double x = 0.0, y = 0.0, z = 0.0;
};

// The unit vector toward the sun (drawing x, drawing y, up) as the shadows of GetSunPos fall,
// over one period, with its sinusoid in the hour angle.
class SunPath {
 public:
  SunPath(const SunState& sun, double firstHour, double lastHour);

  const SunState& State() const { return sun_; }
  double FirstHour() const { return t0_; }
  double LastHour() const { return t1_; }
  // The true vector at t (zero when there is no sun position at t).
  Vec3 Toward(double t) const;
  // The sinusoid: exact for a season, fitted over the period for a date.
  Vec3 Model(double t) const;
  // Whether the sinusoid is the sun itself (a season), so that no crossing needs the true sun.
  bool ModelIsExact() const { return !followsDate_; }
  double HourAngle(double t) const { return a_ + b_ * t; }
  double TimeOfHourAngle(double h) const { return (h - a_) / b_; }
  const std::array<Vec3, 3>& Coefficients() const { return c_; }
  // Whether the period spans less than half a turn of the hour angle, so that a sinusoid has at
  // most one extreme within it; cos and sin of the hour angle at the period's ends.
  bool UnderHalfTurn() const { return underHalfTurn_; }
  const std::array<double, 4>& EndAngles() const { return ends_; }
  // The longest shadow per unit of height within the period (infinite when the sun sets).
  double LongestRatio() const { return longestRatio_; }
  // The arcs of plan directions (each less than half a turn, counter-clockwise from `from` to
  // `to`) through which the sun's plan direction turns over the period, when it turns one way
  // only; then a curtain whose plan extent seen from a point meets none of them can never
  // stand between the point and the sun. Empty when the sun turns back.
  struct Arc {
    Vec3 from, to;  // plan unit vectors, z = 0
  };
  const std::vector<Arc>& SweptArcs() const { return arcs_; }

 private:
  const SunState& sun_;
  double t0_, t1_;
  bool followsDate_;
  double a_ = 0.0, b_ = 1.0;  // hour angle = a + b t
  std::array<Vec3, 3> c_{};   // S = c0 + c1 cos H + c2 sin H
  bool underHalfTurn_ = false;
  std::array<double, 4> ends_{};  // cos H0, sin H0, cos H1, sin H1
  double longestRatio_ = 0.0;
  std::vector<Arc> arcs_;
};

struct TimeSpan {
  double from = 0.0;
  double to = 0.0;
};

// The exact durations over one building and plane. Only edges with both ends above the plane
// cast a shadow, as in the raster.
class ExactShadowDurations {
 public:
  ExactShadowDurations(const LineList& edges, const SunState& sun, double planeHeight,
                       double firstHour, double lastHour);

  const SunPath& Sun() const { return path_; }
  double PeriodHours() const { return path_.LastHour() - path_.FirstHour(); }

  // The shaded spans of the period at (x, y), merged and in order, from the crossings.
  void ShadedSpans(double x, double y, std::vector<TimeSpan>& spans) const;
  // Their total, hours.
  double Hours(double x, double y) const;

  // The straightforward form: the ray from the point toward the sun (GetSunPos) tested against
  // every curtain every `scanSeconds`, each change of the answer bisected to 1 ms. Spans
  // shorter than the scan step can slip through it.
  double HoursReference(double x, double y, double scanSeconds = 10.0) const;
  bool ShadedReference(double x, double y, double t) const;

  std::size_t CastingEdges() const { return edges_.size(); }

 private:
  struct Edge {
    Vec3 a, b;  // plan ends, z the height above the plane
  };
  void EdgeSpans(const Edge& e, double x, double y, std::vector<TimeSpan>& out) const;
  void Candidates(double x, double y, std::vector<int>& out) const;
  void IndexEdgesByReach();

  SunPath path_;
  double h_;
  std::vector<Edge> edges_;
  std::vector<TimeSpan> sunUp_;
  // The cells of a uniform grid over the region each edge's shadow can sweep within the
  // period, and for each cell the edges whose region meets it (cellEdges_ from
  // cellStart_[cell] to cellStart_[cell + 1]).
  double gx0_ = 0.0, gy0_ = 0.0, cell_ = 1.0;
  int gnx_ = 0, gny_ = 0;
  std::vector<int> cellStart_;
  std::vector<int> cellEdges_;
  std::vector<int> unbounded_;  // edges whose shadow can reach anywhere
};

}  // namespace vorn
