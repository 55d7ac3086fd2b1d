// The deemed boundary lines (みなし境界線): two closed lines 5 m and 10 m outside a site's
// outline, rounded about the outline's vertices where it turns outward and sharp where it turns
// inward or comes back within the distance of itself.
#pragma once

#include <vector>

#include "dxf/dxf_document.h"
#include "geometry/records.h"
#include "geometry/run_monitor.h"
#include "geometry/workspace.h"

namespace vorn {

inline constexpr const char* kPromptSelectSite = "敷地の線分、ポリラインを選択 : \r\n";
inline constexpr const char* kPromptBoundaryFailed = "\r\nみなし境界線の作成に失敗しました.\r\n";
inline constexpr const char* kBoundaryLayer = "0";
// The distances of the two lines outside the site, mm.
inline constexpr double kBoundaryStep = 5000.0;

// The closed line `d` outside a traced outline: the outer boundary of every point within d of
// the site, a bulge on each vertex that starts an arc. When the outline's first corner is kept
// whole, the vertices start at the end of the first moved segment.
std::vector<DxfVertex> OffsetOutline(const LineList& outline, double d);

enum class BoundaryResult {
  kTooFewSegments,  // nothing to do, no message
  kTraceFailed,     // the site outline could not be traced
  kDrawn,
};

struct DeemedBoundary {
  BoundaryResult result = BoundaryResult::kTooFewSegments;
  std::vector<std::vector<DxfVertex>> lines;  // 5 m, then 10 m outside; both or none
};

// Traces the outline of the segments in AryLine and appends both lines (layer "0", closed) to
// `doc`, whose frame the caller writes. Empties AryArc and AryLine afterwards.
DeemedBoundary MakeKyoukaisen(Workspace& ws, RunMonitor& monitor, DxfDocument& doc);

}  // namespace vorn
