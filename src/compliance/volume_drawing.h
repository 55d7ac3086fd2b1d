// What the buildable volume leaves behind: contour lines of the lowest limit every metre with
// their heights, the wire cage of the envelope in 3D, a text block of the conditions and the
// result, and the batch tool's JSON report.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "compliance/shadow_limits.h"
#include "compliance/volume.h"
#include "dxf/dxf_document.h"

namespace vorn {

inline constexpr const char* kVolumeLayer = "VORN_GYAKU";
inline constexpr const char* kVolumeCageLayer = "VORN_GYAKU_3D";
inline constexpr int kContourColour = 3;
inline constexpr int kCageColour = 4;

// A completed volume with what it was asked.
struct VolumeReport {
  ShadowLimits limits;
  std::array<LitWindow, 2> windows;
  std::string zone;  // the zone class as its list shows it; empty when the limits were typed
  std::string note;  // which buildings the shadow rule binds (SubjectHeightNote)
  bool withSlopes = false;
  std::vector<TAcadPoint> site;
  VolumeResult result;
  std::vector<PointLimits> probes;
  LineList cage;
  std::vector<Contour> contours;
};

// The text block: zone, plane, limits, period, windows, volume, highest point, the note.
std::vector<std::string> VolumeSummaryLines(const VolumeReport& report);

// Everything into `doc` (whose frame the caller writes).
void AppendVolume(DxfDocument& doc, const VolumeReport& report, double textHeight);

// {"plane_m", "period", "limits_h", "windows", "volume_m3", "highest_m", "probes": [{"x", "y",
// "shadow_m", "road_m", "adjacent_m", "north_m", "absolute_m", "limit_m"}]}, heights in metres
// above the site's ground, null where a limit does not apply.
std::string VolumeJson(const VolumeReport& report);

}  // namespace vorn
