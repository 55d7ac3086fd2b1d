// The shadow regulation's conditions as page 設定２ holds them, read alike by the shadow check
// and the buildable volume beside it.
#pragma once

#include <string>
#include <vector>

#include "compliance/shadow_limits.h"

namespace vorn {

class TForm1;

struct ShadowCheckBoxes {
  ShadowLimits limits;             // the zone class's plane and period, or the run's
  std::string zone;                // the zone list's item, empty when none is chosen
  std::string zoneRow;             // that class's row of the regulation's table
  std::vector<double> roadWidths;  // drawing units, one per road side to pick
};

// Reads the zone list, the limits box and the road widths; the form's shadow parameters must
// have been read first (they give the plane and period without a zone). Throws RangeError with
// the page's own message for a limits or roads box that is not as asked.
ShadowCheckBoxes ReadShadowCheckBoxes(const TForm1& form);

}  // namespace vorn
