// What the shadow regulation check leaves behind: the deemed boundary, the two lines, the two
// limit isochrones, the overreaching regions hatched on a layer of their own and a text block
// of the verdict in the drawing, and the report of the batch tool.
#pragma once

#include <string>
#include <vector>

#include "compliance/shadow_check.h"
#include "compliance/shadow_limits.h"
#include "dxf/dxf_document.h"

namespace vorn {

inline constexpr const char* kVerdictOk = "適合";
inline constexpr const char* kVerdictNg = "不適合";

// The colours (ACI) of what the check draws, so that a legend can name them.
inline constexpr int kDeemedBoundaryColour = 7;
inline constexpr int kCheckLineColours[2] = {3, 5};       // the 5 m line, the 10 m line
inline constexpr int kLimitIsochroneColours[2] = {6, 4};  // of their limits
inline constexpr int kOverreachColour = 1;

struct CheckDrawingStyle {
  std::string layer = "VORN_NICHIEI";
  std::string overreachLayer = "VORN_NICHIEI_NG";
  double textHeight = 300.0;
  double hatchSpacing = 500.0;  // between the hatch lines
};

// The line of the text block that says the isochrones and overreaches were traced exactly.
inline constexpr const char* kTracedSummaryLine = "等時間線 : 追跡法（10mm以内）";

// The text block: the zone (empty when the limits were typed), the plane, the period, the
// limits, the method when the lines were traced, the longest duration beyond each line with
// its place, and the verdict.
std::vector<std::string> CheckSummaryLines(const ShadowCheckResult& result,
                                           const ShadowLimits& limits, const std::string& zone);

// Everything of a completed check into `doc` (whose frame the caller writes).
void AppendShadowCheck(DxfDocument& doc, const ShadowCheckResult& result,
                       const std::vector<std::string>& summary, const CheckDrawingStyle& style);

// A completed check with what it was asked: the limits and the zone class (empty when the
// limits were typed).
struct ShadowCheckReport {
  ShadowCheckResult result;
  ShadowLimits limits;
  std::string zone;
};

// The batch tool's report: the verdict, "method": "exact" when the lines were traced, the
// plane, the period, the limits and per line its distance, limit, longest duration and place,
// verdict and overreach, as JSON.
std::string ShadowCheckJson(const ShadowCheckReport& report);

}  // namespace vorn
