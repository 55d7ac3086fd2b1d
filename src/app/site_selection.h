// The site picked on screen, for the commands that draw around it.
#pragma once

#include <vector>

#include "cad/cad_interface.h"
#include "geometry/records.h"
#include "geometry/run_monitor.h"
#include "geometry/workspace.h"

namespace vorn {

// The site's entities into AryLine as plan segments. The texts of the selection stay in
// AryText. Returns whether anything was read.
bool ReadSite(cad::CadDocument& document, Workspace& ws);

// The site's outline, counter-clockwise, from the segments in AryLine; empty when it could
// not be traced. Leaves AryArc and AryLine empty.
std::vector<TAcadPoint> SiteOutline(Workspace& ws, RunMonitor& monitor);

}  // namespace vorn
