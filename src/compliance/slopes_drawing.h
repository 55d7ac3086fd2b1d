// What the slope check leaves behind: the overreaching parts of the planned building marked in
// plan per slope with their overreach, the 適用距離 lines of the roads, a text block per slope
// in the drawing, and the batch tool's JSON report with the limits at the probed points.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "compliance/conforming_buildings.h"
#include "compliance/slopes.h"
#include "dxf/dxf_document.h"

namespace vorn {

// The limits at a probed point (metres above the site's ground; nothing where a slope does
// not apply there).
struct SlopeProbe {
  TAcadPoint at;  // drawing units
  std::optional<double> road, adjacent, north, absolute, lowest;
};

// A completed check with what it was asked.
struct SlopeCheckReport {
  SlopeEnvelope envelope;
  SlopeCheckResult result;
  std::vector<SlopeProbe> probes;
  double unitsPerMetre = 1000.0;               // of the drawing
  std::vector<ConformingBuilding> conforming;  // one per slope that has one
  std::vector<SlopeSkyCheck> sky;              // their sky factors against the planned building
};

// The sky-factor comparison of a check's slope and region, or nothing.
const SlopeSkyCheck* SkyCheckOf(const SlopeCheckReport& report, const SlopeCheck& check);
// A slope is met when the planned building fits it or passes the sky-factor comparison.
bool SlopeMet(const SlopeCheckReport& report, const SlopeCheck& check);

// The layer of a slope's conforming building and its calculation points: "VORN_TEKIGOU_DOURO",
// "_RINCHI", "_KITA", with the region's number appended where the slope has several (a road
// building of 令132条's 項 N takes N).
std::string ConformingLayer(SlopeKind kind, std::size_t region, std::size_t regions);
std::vector<std::string> ConformingLayers(const SlopeCheckReport& report);

// The limits at a point given in drawing units.
SlopeProbe ProbeAt(const SlopeEnvelope& envelope, const TAcadPoint& at, double unitsPerMetre);

// The colours (ACI) of the overreach marks per slope and of the 適用距離 lines.
int SlopeColour(SlopeKind kind);
inline constexpr int kApplicationLineColour = 3;

struct SlopeDrawingStyle {
  std::string layer = "VORN_SHASEN";  // the 適用距離 lines and the text blocks
  double textHeight = 300.0;          // drawing units
  double unitsPerMetre = 1000.0;
};

// The layer of a slope's overreach marks: "VORN_SHASEN_DOURO", "_RINCHI", "_KITA".
std::string OverreachLayer(SlopeKind kind);

// The text block of one slope: the zone, the 容積率 designated and applied, the roads and
// setbacks (road), the relieving setbacks (adjacent), true north (north), and per region the
// verdict or the overreach with its place. The absolute height has a block of its own.
std::vector<std::string> SlopeSummaryLines(const SlopeCheckReport& report, SlopeKind kind);
std::vector<std::string> AbsoluteHeightLines(const SlopeCheckReport& report);

// The conforming buildings in 3D and their points as circle-and-name marks, each on its layer.
void AppendConformingBuildings(DxfDocument& doc, const SlopeCheckReport& report,
                               const SlopeDrawingStyle& style);

// Everything of a completed check into `doc` (whose frame the caller writes).
void AppendSlopeCheck(DxfDocument& doc, const SlopeCheckReport& report,
                      const SlopeDrawingStyle& style);

// "適合" when every slope is met and the absolute height holds, else "不適合".
std::string SlopeVerdict(const SlopeCheckReport& report);

// The batch tool's report:
// {"zone", "far_percent", "far_applied_percent", "verdict", "probes": [{"x", "y", "road_m",
//  "adjacent_m", "north_m", "absolute_m", "limit_m"}], "checks": [{"slope", "region", "fits",
//  "overreach_m", "verdict", "closest", "points": [{"name", "x", "y", "z_m", "planned",
//  "conforming", "verdict"}]}]}; x and y in drawing units, the sky factors rounded as printed.
std::string SlopeCheckJson(const SlopeCheckReport& report);

}  // namespace vorn
