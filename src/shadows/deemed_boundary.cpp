#include "shadows/deemed_boundary.h"

#include <optional>

#include "geometry/outline_kernel.h"
#include "geometry/outward_offset.h"

namespace vorn {

std::vector<DxfVertex> OffsetOutline(const LineList& outline, double d) {
  std::vector<TAcadPoint> polygon;
  for (const TLineEnt& s : outline) polygon.push_back(s.st);
  std::vector<DxfVertex> vertices;
  for (const BulgeVertex& v : OutwardOffset(polygon, d)) {
    vertices.push_back({v.pt.x, v.pt.y, v.bulge != 0.0 ? std::optional(v.bulge) : std::nullopt});
  }
  return vertices;
}

DeemedBoundary MakeKyoukaisen(Workspace& ws, RunMonitor& monitor, DxfDocument& doc) {
  DeemedBoundary boundary;
  if (ws.AryLine.size() <= 2) return boundary;
  const LineList outline = TraceLowerLeftRegion(ws.AryLine, monitor);
  boundary.result = BoundaryResult::kTraceFailed;
  if (outline.size() >= 3) {
    std::vector<std::vector<DxfVertex>> lines;
    for (int j = 1; j <= 2; ++j) lines.push_back(OffsetOutline(outline, j * kBoundaryStep));
    // An outline without area has no line around it; both lines or none are drawn.
    if (!lines[0].empty() && !lines[1].empty()) {
      for (const auto& vertices : lines) AddDxfPolyline(doc, kBoundaryLayer, vertices, true);
      boundary.result = BoundaryResult::kDrawn;
      boundary.lines = std::move(lines);
    }
  }
  ws.AryArc.clear();
  ws.AryLine.clear();
  return boundary;
}

}  // namespace vorn
