// The height limits by slope in the CAD: the site and the sides facing roads picked as the
// shadow check picks them, the planned building (the last building pick) checked against every
// slope of the zone, and the overreaching parts, the 適用距離 lines and a text block per slope
// drawn under one undo mark.
#pragma once

#include <string>
#include <vector>

#include "compliance/slopes.h"
#include "geometry/records.h"

namespace vorn {

class TForm1;
struct SlopeCheckReport;

// What the check is asked, every value already read and checked for number form.
struct SlopeRequest {
  SlopeConditions conditions;
  struct Road {
    double width = 0.0;        // metres
    double beyondWidth = 0.0;  // metres of park, plaza or water beyond it
  };
  std::vector<Road> roads;         // in the order their sides are picked
  std::vector<TAcadPoint> probes;  // drawing units: the limits reported there
  double textHeight = 300.0;       // drawing units
  double skyMargin = 0.0;          // points the planned sky factor must lead by
  bool conformingOnly = false;     // draw the conforming buildings and their points, nothing else
};

inline constexpr const char* kSlopeLayer = "VORN_SHASEN";

// The 斜線 page's zone, 容積率, designations, road level and roads, with true north and the text
// height, as the slope check and the buildable volume take them. Throws the box's own error for
// a box that is not as asked.
SlopeRequest ReadSlopePage(const TForm1& form);

// The check: refuses without a building or a CAD, or with conditions that make no sense (the
// message says which); asks for the site, then for a point on each road's side; on success
// leaves the report in form.LastSlopeCheck and tells the verdict.
void RunSlopeCheck(TForm1& form, const SlopeRequest& request);

// "適合建物 : 道路斜線（1項） 14点" and so on: what 適合建物作成 drew.
std::string ConformingBuildingsMessage(const SlopeCheckReport& report);

// "斜線制限 : 適合" and a line per slope and region.
std::string SlopeVerdictMessage(const SlopeCheckReport& report);

}  // namespace vorn
