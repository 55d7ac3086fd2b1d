// The working lists and scalars that the computations share. The application owns one
// Workspace (held by the main form) and passes it by reference; each use overwrites it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "geometry/records.h"

namespace vorn {

// A day of the year for which the sun moves as it does in the sky, rather than along the fixed
// declination of a season; the typed times are clock times of a standard time zone when
// standardTime is set, true solar time otherwise.
struct SunDay {
  double julianDay = 0.0;    // at 0h UT of the date
  double longitude = 135.0;  // of the site, degrees east
  double meridian = 135.0;   // of the standard time zone, degrees east
  bool standardTime = false;
};

// Sun values set by each run before it asks for sun positions.
struct SunState {
  double SunDeclination = 0.0;
  double NorthAngle = 0.0;
  double SinLat = 0.0;
  double CosLat = 1.0;
  double SinDecl = 0.0;
  double CosDecl = 1.0;
  std::optional<SunDay> day;  // empty for the seasons
};

struct Workspace {
  LineList BuildingEdges;
  // The conforming building of the sky-factor comparison, picked apart from the planned one
  // in BuildingEdges; empty until picked.
  LineList ConformingEdges;
  LineList AryLine;
  std::vector<TTempPoint> AryPoint;
  std::vector<TArcEnt> AryArc;
  std::vector<TTextEnt> AryText;
  std::vector<TCircleEnt> AryCircle;
  std::vector<TEllipseEnt> AryEllipse;
  std::vector<TLwpEnt> AryLwp;
  std::vector<TLwpEle> AryLwpEle;
  std::vector<TFaceEnt> AryFace;
  std::vector<TInsertEnt> AryInsert;
  std::vector<TPointEnt> AryPointEnt;
  std::vector<TTateiti> AryTateiti;

  // The projected sky segments as the sky outline trace found them, at the outline's size:
  // each chord joins two samples of one building edge, and the conforming sky factor needs
  // the true curve between them, which the traced outline no longer shows.
  LineList SkyChords;

  // The isochrone runs' shadow counters: 2000 x 2000, row-major, sized once by the first run
  // that needs them (src/isochrones/duration_raster.h) and overwritten by every run.
  std::vector<std::uint16_t> DurationGrid;

  SunState sun;

  // The wall last picked for the wall shadows: plan ends, z the height of its top at each end.
  TLineEnt WallLine;

  // Empties the entity lists once acquisition has turned them into lines.
  void ClearAryEnt() {
    AryArc.clear();
    AryCircle.clear();
    AryEllipse.clear();
    AryLwp.clear();
    AryInsert.clear();
    AryText.clear();
  }
};

}  // namespace vorn
