// The buildable volume: the greatest heights the shadow regulation leaves on the site (worked
// back from the 5 m and 10 m lines), lowered to the slope limits and the absolute height, with
// the volume, the highest point, contour lines and the wire cage of the envelope.
//
// The shadow envelope at a point P: H(P) = plane + min over the two bands b and the instants t
// of b's lit window of tan(altitude(t)) * s_b(P, t), s_b being the distance from P, in the
// direction the shadow falls at t, to the first point beyond b's line (the 5 m line for the
// first band, the 10 m line for the second: every point farther than that from the deemed
// boundary). Band b must stay lit from first + T_b / 2 to last - T_b / 2 of true solar time on
// the winter solstice, so any point beyond its line is shaded at most T_b / 2 at each end of
// the period.
//
// How the minimum over the day is found to well within 10 mm: between the instants at which the
// shadow's direction passes a corner of the line, tan(altitude) * s is continuous and smooth
// but for its peaks (where the ray crosses a corner that turns inward); its least values are at
// the window's ends, at smooth dips, or in the limit at those corner instants. So each band's
// window is sampled every two minutes, every dip of the samples is narrowed by golden section
// on the sun interpolated from a table kept every second, and at each corner instant the
// distance to the corner itself counts. The reference form samples every second and finds the
// corner instants by bisection.
//
// Between the grid's points: for a fixed instant s is linear or concave in P where the ray
// leaves band b's region across one side or arc of its line, so where one instant governs,
// linear interpolation stays below H; where a corner governs, H grows like
// tan(altitude) * |V - P|, curved at most tan(altitude) / 5 m (no corner is nearer to the site
// than the 5 m line), and a cell c misses it by at most c^2 tan(altitude) / 40 m: 6 mm at
// c = 0.5 m with the highest winter sun in Japan (tan 42.6 degrees at 24 degrees north). That
// argument holds for a convex deemed boundary. Where the boundary turns inward, a ray may leave
// the band, cross it again and leave it once more, so s jumps as P moves: on an L-shaped site the
// interpolated limit was found up to 46 mm above H along the inner sides near the inward corner
// at 0.5 m. The grid's points themselves stay within 10 mm of the definition everywhere.
#pragma once

#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "compliance/shadow_limits.h"
#include "geometry/records.h"
#include "geometry/run_monitor.h"
#include "geometry/workspace.h"

namespace vorn {

// The grid cells the volume is computed on (drawing units): the default, and the finest.
inline constexpr double kVolumeCell = 500.0;
inline constexpr double kFinestVolumeCell = 250.0;

// Hours of true solar time during which a band's plane beyond its line must stay lit.
struct LitWindow {
  double start = 0.0;
  double end = 0.0;
};

// Band b lit from first + T_b / 2 to last - T_b / 2.
std::array<LitWindow, 2> SymmetricWindows(const ShadowLimits& limits);

// The windows of the same lengths (the period less each limit) starting at `starts`.
std::array<LitWindow, 2> ShiftedWindows(const ShadowLimits& limits,
                                        const std::array<double, 2>& starts);

// Nothing when both windows lie within the period; otherwise why not.
std::string WindowsProblem(const ShadowLimits& limits, const std::array<LitWindow, 2>& windows);

// Which buildings the rule binds, for the zone row of the regulation's table ("一" ... "四ロ"),
// or, without a row, for the plane (1.5 m is only used by the rows of the 7 m eaves rule, 4 m
// and 6.5 m only by those of the 10 m rule); empty when neither tells.
std::string SubjectHeightNote(const std::string& zoneRow, double planeMetres);

// The shadow envelope over a deemed boundary under given limits, windows and sun (the winter
// solstice in true solar time, as the check sets it). Heights in drawing units above the
// average ground.
class ShadowEnvelope {
 public:
  ShadowEnvelope(const std::vector<TAcadPoint>& deemed, const ShadowLimits& limits,
                 const std::array<LitWindow, 2>& windows, const SunState& sun);

  double Height(const TAcadPoint& p) const;
  // The same, starting from the instants that gave a neighbouring point its height (and left
  // with this point's): the same value, found with fewer rays.
  struct EnvelopeHint {
    double t[2] = {std::numeric_limits<double>::quiet_NaN(),
                   std::numeric_limits<double>::quiet_NaN()};
  };
  double Height(const TAcadPoint& p, EnvelopeHint& hint) const;
  // The same by every second of the windows against every side, without the table.
  double HeightReference(const TAcadPoint& p) const;

  const std::vector<TAcadPoint>& Deemed() const { return deemed_; }
  const ShadowLimits& Limits() const { return limits_; }
  const std::array<LitWindow, 2>& Windows() const { return windows_; }

  // The sun in the shadow's terms: unit direction the shadow falls and tan(altitude).
  struct Ray {
    double t = 0.0;
    double ux = 0.0, uy = 0.0;
    double k = 0.0;
  };
  // A side of the deemed boundary: its start and unit direction.
  struct Side {
    TAcadPoint a;
    double ex = 0.0, ey = 0.0, length = 0.0;
  };
  static std::vector<Side> SidesOf(const std::vector<TAcadPoint>& polygon);

 private:
  struct Band {
    double distance = 0.0;
    LitWindow window;
    std::vector<TAcadPoint> corners;  // the vertices of the band's line
    std::vector<Ray> coarse;          // the window every two minutes and its ends
    std::vector<double> angle;        // the coarse rays' directions, unwrapped
  };
  // A point with whether it lies inside the deemed boundary and how deep (negative outside).
  struct PointPlace {
    TAcadPoint p;
    bool inside = false;
    double depth = 0.0;
  };
  // The least rise of the band at the point, or `best` when that is lower; `hint` is the
  // instant to try first and is left with the least instant found.
  double BandRise(const Band& band, const PointPlace& at, double best, double& hint) const;
  double BandRiseReference(const Band& band, const TAcadPoint& p) const;
  Ray RayAt(double t) const;  // from the table
  Ray RayReference(double t) const;
  double Exit(const TAcadPoint& p, bool inside, double ux, double uy, double distance) const;
  double ExitReference(const TAcadPoint& p, double ux, double uy, double distance) const;
  double CornerTime(const Band& band, double bearing) const;

  std::vector<TAcadPoint> deemed_;
  ShadowLimits limits_;
  std::array<LitWindow, 2> windows_;
  SunState sun_;
  std::vector<Side> sides_;  // of the deemed boundary
  bool convex_ = false;      // the deemed boundary turns left at every corner
  std::vector<Ray> table_;   // the period every second
  std::array<Band, 2> bands_;
};

// The slope limits and the absolute height at a point (drawing units above the average ground),
// each empty where it does not apply.
struct SlopeHeights {
  std::optional<double> road, adjacent, north, absolute;
};
using SlopeLimitProvider = std::function<SlopeHeights(const TAcadPoint&)>;

// Every limit at a point and the lowest of them.
struct PointLimits {
  TAcadPoint at;
  double shadow = 0.0;
  SlopeHeights slopes;
  double Combined() const;
};
PointLimits LimitsAt(const ShadowEnvelope& envelope, const SlopeLimitProvider& slopes,
                     const TAcadPoint& p);

// The site's cells: centres x0 + i * cell, y0 + j * cell; each cell's area within the site.
struct VolumeGrid {
  double x0 = 0.0, y0 = 0.0, cell = 0.0;
  int columns = 0, rows = 0;
  std::vector<double> area;  // row-major, 0 where the cell misses the site

  TAcadPoint Centre(int column, int row) const {
    return {x0 + column * cell, y0 + row * cell, 0.0};
  }
  std::size_t Index(int column, int row) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
           static_cast<std::size_t>(column);
  }
};

VolumeGrid MakeVolumeGrid(const std::vector<TAcadPoint>& site, double cell);

enum class VolumeEnd { kCompleted, kStopped };

struct VolumeResult {
  VolumeEnd end = VolumeEnd::kStopped;
  VolumeGrid grid;
  std::vector<double> shadow;    // per cell centre; NaN where the cell misses the site
  std::vector<double> combined;  // the lowest limit per cell centre; NaN likewise
  double volume = 0.0;           // drawing units cubed
  TAcadPoint highest;            // z: its height
};

// The shadow heights of every cell of the site, in the fast form or the reference form.
enum class EnvelopeForm { kFast, kReference };
std::vector<double> ShadowHeights(const ShadowEnvelope& envelope, const VolumeGrid& grid,
                                  EnvelopeForm form, RunMonitor& monitor);

// The volume of `site` under the envelope and the slope limits (none when `slopes` is empty).
VolumeResult ComputeVolume(const std::vector<TAcadPoint>& site, const ShadowEnvelope& envelope,
                           const SlopeLimitProvider& slopes, double cell, RunMonitor& monitor);

// The wire cage's spacing: the least of 1, 2, 5, 10, 20 and 50 m that puts at most 40 lines
// across the site's longer extent, as a number of cells (at least one): 1 m up to a 40 m site,
// 2 m up to 80 m (the sample's 80 m x 70 m: 40 + 35 lines), 5 m up to 200 m.
inline constexpr double kCageSpacingsMetres[] = {1.0, 2.0, 5.0, 10.0, 20.0, 50.0};
inline constexpr double kCageLinesAcross = 40.0;
int CageStride(const std::vector<TAcadPoint>& site, double cell);

// How far below the limit a cage line may run where it leaves out the grid's points between
// its bends (drawing units); it never runs above the limit at them.
inline constexpr double kCageTolerance = 5.0;

// The wire cage of the combined limit: the grid's lines every `stride` cells across the site,
// cut at the site's sides, and the site's outline, at the combined height, as 3D edges. Each
// line keeps the grid's points it bends at (see kCageTolerance), so the cage stays light.
LineList EnvelopeCage(const std::vector<TAcadPoint>& site, const VolumeResult& result,
                      const ShadowEnvelope& envelope, const SlopeLimitProvider& slopes, int stride);

// The contour lines of the combined limit at every multiple of `step` (drawing units), traced
// over the grid and a ring of nodes about it (off the site each takes `limitAt` at its nearest
// point of the site) and cut exactly at the site's outline.
struct Contour {
  double level = 0.0;
  std::vector<TAcadPoint> points;
  bool closed = false;
};
std::vector<Contour> LimitContours(const std::vector<TAcadPoint>& site, const VolumeResult& result,
                                   const std::function<double(const TAcadPoint&)>& limitAt,
                                   double step);

}  // namespace vorn
