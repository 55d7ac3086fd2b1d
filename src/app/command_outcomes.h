// What each study's last run gave, beside how it ended: the values the window shows in its
// grids and labels, for callers that are not the window (vorn-batch, tests) to read as values.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dxf/dxf_document.h"
#include "geometry/records.h"
#include "geometry/run_outcome.h"
#include "isochrones/isochrone_lines.h"
#include "shadows/deemed_boundary.h"
#include "shadows/shadow_time.h"
#include "shadows/sun_table.h"
#include "sky/sky_verdict.h"

namespace vorn {

// A result grid as the window shows it, header row first: the text its copy command gives.
struct ResultTable {
  std::vector<std::vector<std::string>> rows;
};

struct HourlyOutcome {
  RunOutcome run;
  // The sun of the hours the diagram was drawn for, from the same sun values.
  std::optional<SunTable> sun;
};

struct IsochroneOutcome {
  RunOutcome run;
  std::vector<IsochroneLevelRegions> levels;  // each ticked level traced, longest first
  std::optional<double> meshSize;             // the cell of a drawn diagram, mm
  std::string statusText;                     // the run's last status line
};

struct WallOutcome {
  RunOutcome run;
};

// The specific points' shadow times: the times stand in StudyResults::specificPoints.
struct PointTimesOutcome {
  RunOutcome run;
};

// The measurement points' sky factors: the factors stand in StudyResults::measurementPoints.
struct SkyFactorsOutcome {
  RunOutcome run;
  // The planned building against the conforming one, from the factors to the thousandth as
  // the grid shows them (計画 rounded down, 適合 up), so a verdict on the edge reads as printed;
  // nothing without a conforming building.
  std::optional<SkyVerdict> verdict;
};

struct BoundaryOutcome {
  RunOutcome run;
  std::optional<BoundaryResult> result;       // empty when no site was read
  std::vector<std::vector<DxfVertex>> lines;  // 5 m and 10 m outside the site
};

// The sun table of the last run that made one, as it was printed and drawn.
struct SunTableOutcome {
  RunOutcome run;
  std::optional<SunTable> table;
};

// Each study's values from its last run.
struct StudyResults {
  HourlyOutcome hourly;
  IsochroneOutcome isochrones;
  WallOutcome wall;
  PointTimesOutcome pointTimes;
  SkyFactorsOutcome skyFactors;
  BoundaryOutcome boundary;
  SunTableOutcome sunTable;
  // Both result grids as the last command that filled them left them: the measurement points
  // with their sky factors (and verdicts), the specific points with their shadow times.
  ResultTable measurementPoints;
  ResultTable specificPoints;
};

}  // namespace vorn
