// The kernel's scratch lists beside a building and its sun: what the step-by-step tests drive
// the single steps and the whole shadow outline through, so that they can look at every list.
#pragma once

#include "geometry/outline_steps.h"
#include "geometry/workspace.h"

namespace vorn {

struct ShadowScratch : OutlineScratch {
  LineList BuildingEdges;
  SunState sun;
};

// The shadow outline of ws's building, left in ws's lists.
inline OutlineResult MakeShadowOutline(ShadowScratch& ws, double t, double h, RunMonitor& monitor) {
  return vorn::MakeShadowOutline(static_cast<OutlineScratch&>(ws), ws.BuildingEdges, ws.sun, t, h,
                                 monitor);
}

namespace reference {

inline OutlineResult MakeShadowOutline(ShadowScratch& ws, double t, double h, RunMonitor& monitor) {
  return vorn::reference::MakeShadowOutline(static_cast<OutlineScratch&>(ws), ws.BuildingEdges,
                                            ws.sun, t, h, monitor);
}

}  // namespace reference

}  // namespace vorn
