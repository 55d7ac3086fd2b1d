// The buildable volume in the CAD: the site and the sides facing roads picked as the shadow
// check picks them, the envelope of the shadow regulation (and of the slope limits when a
// zone's are given) computed over the site, and its contours, wire cage and text block drawn
// under one undo mark.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/slope_commands.h"
#include "compliance/shadow_limits.h"
#include "compliance/slopes.h"
#include "compliance/volume.h"
#include "compliance/volume_drawing.h"
#include "geometry/records.h"

namespace vorn {

class TForm1;

// What the volume is asked, every value already read and checked for number form.
struct VolumeRequest {
  ShadowLimits limits;
  std::string zone;                // the zone class as its list shows it; empty when typed
  std::string zoneRow;             // its row of the regulation's table
  std::vector<double> roadWidths;  // drawing units, in the order their sides are picked
  // The slope limits' front roads (metres), the k-th on the k-th side picked; where they are
  // more than the roads above, their sides are picked after them and relieve no shadow line.
  std::vector<double> slopeRoadWidths;
  std::optional<std::array<double, 2>> windowStarts;  // hours; empty: the symmetric windows
  std::vector<TAcadPoint> probes;                     // drawing units
  double textHeight = 300.0;                          // drawing units
  double cell = kVolumeCell;
  // The slope limits over the site picked and the points picked on its road sides; empty:
  // the volume under the shadow regulation alone.
  std::function<SlopeLimitProvider(const std::vector<TAcadPoint>& site,
                                   const std::vector<TAcadPoint>& roadPoints)>
      slopesFor;
};

// The volume: refuses without a CAD or with limits or windows that make no sense (the
// message says which); asks for the site, then for a point on each road's side; on success
// draws and returns the report and tells the volume and the highest point.
std::optional<VolumeReport> RunVolumeStudy(TForm1& form, const VolumeRequest& request);

// The limits of `conditions` over the site (drawing units) with a front road on the side nearest
// to each road point, as the volume takes them: no building stands yet, so no setback counts.
SlopeLimitProvider SlopeLimitsOver(const SlopeConditions& conditions,
                                   const std::vector<TAcadPoint>& site,
                                   const std::vector<TAcadPoint>& roadPoints,
                                   const std::vector<SlopeRequest::Road>& roads);

// "逆日影 : 体積 1234.5m3 最高点 12.34m".
std::string VolumeMessage(const VolumeReport& report);

}  // namespace vorn
