/*
 * Turns a completed shadow regulation check into drawing entities and into a JSON report.
 * CheckSummaryLines builds the text block from the result, the limits and the zone. The caller
 * passes those lines to AppendShadowCheck, which draws, for each checked line, the line itself,
 * its limit isochrones, and its overreach outlines with a hatch, then sets the text to the right
 * of them. ShadowCheckJson writes the same result, with the limits it was checked against, for the
 * batch tool.
 */
#include "compliance/check_drawing.h"

#include <algorithm>
#include <cmath>

#include "base/json_text.h"
#include "base/number_format.h"
#include "compliance/relieved_boundary.h"

namespace vorn {

namespace {

std::string Hours(double hours) { return FormatFixed(hours, 2); }
std::string Place(const TAcadPoint& p) {
  return "(" + FormatFixed(p.x, 1) + ", " + FormatFixed(p.y, 1) + ")";
}
// Distances are held in drawing units and converted to metres here before formatting.
std::string Metres(double units) { return FormatGeneral(units / kUnitsPerMetre); }

// Each kind of entity the check draws goes through one of these.
void AppendClosedLine(DxfDocument& doc, const std::string& layer,
                      const std::vector<BulgeVertex>& line, int colour) {
  std::vector<DxfVertex> vertices;
  for (const BulgeVertex& v : line) {
    // A zero bulge becomes nullopt, so straight segments carry no bulge value and only arcs keep
    // theirs.
    vertices.push_back({v.pt.x, v.pt.y, v.bulge != 0.0 ? std::optional(v.bulge) : std::nullopt});
  }
  DxfLineStyle style;
  style.colour = colour;
  AddDxfPolyline(doc, layer, vertices, true, style);
}

void AppendClosedLine(DxfDocument& doc, const std::string& layer,
                      const std::vector<TAcadPoint>& outline, int colour) {
  std::vector<BulgeVertex> line;
  // Straight outlines reuse the bulge overload with every bulge set to zero.
  for (const TAcadPoint& p : outline) line.push_back({p, 0.0});
  AppendClosedLine(doc, layer, line, colour);
}

void AppendSegment(DxfDocument& doc, const std::string& layer, const TAcadPoint& a,
                   const TAcadPoint& b, int colour) {
  DxfLineStyle style;
  style.colour = colour;
  AddDxfLine(doc, layer, a, b, style);
}

void AppendText(DxfDocument& doc, const std::string& layer, const TAcadPoint& at, double height,
                const std::string& text) {
  DxfText t;
  t.layer = layer;
  t.position = at;
  t.height = height;
  t.text = text;
  AddDxfText(doc, t);
}

// Lines at 45 degrees `spacing` apart over the inside of the outlines (even-odd, so holes stay
// clear).
void AppendHatch(DxfDocument& doc, const std::string& layer,
                 const std::vector<std::vector<TAcadPoint>>& outlines, double spacing, int colour) {
  // The factor s is cos 45°, so toUv is a 45° rotation and toXy is its inverse. For example, point
  // (1,1) maps to u=√2, v=0, and toXy(√2, 0) gives (1,1) back.
  const double s = std::sqrt(0.5);
  // u along the hatch lines, v across them.
  const auto toUv = [&](const TAcadPoint& p) {
    return std::pair{s * (p.x + p.y), s * (p.y - p.x)};
  };
  const auto toXy = [&](double u, double v) { return TAcadPoint{s * (u - v), s * (u + v), 0.0}; };
  double vmin = 0.0, vmax = 0.0;
  bool any = false;
  for (const auto& outline : outlines) {
    for (const TAcadPoint& p : outline) {
      const double v = toUv(p).second;
      // The first vertex seeds both bounds, so the 0.0 starting values never take part in the
      // range.
      vmin = any ? std::min(vmin, v) : v;
      vmax = any ? std::max(vmax, v) : v;
      any = true;
    }
  }
  // Nothing is drawn when no vertex exists or when spacing is zero, negative or NaN. The negated
  // comparison is false for NaN, so NaN also returns here.
  if (!any || !(spacing > 0.0)) return;
  // Hatch lines sit half a spacing off the multiples of spacing. With vmin=120 and spacing=500,
  // the first line is at v=250, then 750, and so on while v < vmax.
  for (double v = std::floor(vmin / spacing) * spacing + spacing / 2; v < vmax; v += spacing) {
    std::vector<double> crossings;
    for (const auto& outline : outlines) {
      for (std::size_t i = 0; i < outline.size(); ++i) {
        const auto [ua, va] = toUv(outline[i]);
        const auto [ub, vb] = toUv(outline[(i + 1) % outline.size()]);
        // An edge counts only when its ends fall on opposite sides of v. A vertex lying exactly on
        // the line is therefore counted once, and vb−va is never zero in the division below.
        if ((va > v) == (vb > v)) continue;
        crossings.push_back(ua + (v - va) / (vb - va) * (ub - ua));
      }
    }
    // Sorted crossings from all outlines together pair off as enter and exit. A hole's crossings
    // fall between its outer outline's crossings and leave a gap. An unpaired last crossing is
    // dropped.
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
      AppendSegment(doc, layer, toXy(crossings[k], v), toXy(crossings[k + 1], v), colour);
    }
  }
}

}  // namespace

std::vector<std::string> CheckSummaryLines(const ShadowCheckResult& result,
                                           const ShadowLimits& limits, const std::string& zone) {
  // An empty zone means the limits were typed directly, and the text says so instead of naming a
  // zone.
  std::vector<std::string> lines = {
      "日影規制の検討", "区域 : " + (zone.empty() ? std::string("規制時間の直接指定") : zone),
      "測定面 : 平均地盤面 + " + FormatGeneral(limits.planeMetres) + "m",
      "時間帯 : 冬至日 真太陽時 " + FormatGeneral(limits.firstHour) + "時～" +
          FormatGeneral(limits.lastHour) + "時",
      "規制時間 : 5mライン " + FormatGeneral(limits.firstLimitHours) + "時間 / 10mライン " +
          FormatGeneral(limits.secondLimitHours) + "時間"};
  // The traced-method line is added only for the exact method.
  if (result.method == OverreachMethod::kExact) lines.push_back(kTracedSummaryLine);
  for (const LineCheck& line : result.lines) {
    lines.push_back(Metres(line.distance) + "mライン 最長 " + Hours(line.longest.hours) + "時間 " +
                    Place(line.longest.at) + " " + (line.ok ? kVerdictOk : kVerdictNg));
  }
  lines.push_back(std::string("判定 : ") + (result.ok ? kVerdictOk : kVerdictNg));
  return lines;
}

void AppendShadowCheck(DxfDocument& doc, const ShadowCheckResult& result,
                       const std::vector<std::string>& summary, const CheckDrawingStyle& style) {
  // The deemed boundary is drawn first, on the main layer.
  AppendClosedLine(doc, style.layer, result.deemed, kDeemedBoundaryColour);
  // The text block stands right of everything drawn, level with the outer line's top.
  double xmax = result.deemed.empty() ? 0.0 : result.deemed.front().x;
  double ymax = result.deemed.empty() ? 0.0 : result.deemed.front().y;
  const auto reach = [&](const TAcadPoint& p) { xmax = std::max(xmax, p.x); };
  for (std::size_t j = 0; j < result.lines.size(); ++j) {
    const LineCheck& line = result.lines[j];
    // The index picks the colour pair by alternating: the first line uses 3 and 6, the second 5
    // and 4, and a third wraps back to 3 and 6.
    AppendClosedLine(doc, style.layer, line.line, kCheckLineColours[j % 2]);
    for (const auto& outline : line.isochrones) {
      AppendClosedLine(doc, style.layer, outline, kLimitIsochroneColours[j % 2]);
      for (const TAcadPoint& p : outline) reach(p);
    }
    for (const auto& outline : line.overreachOutlines) {
      AppendClosedLine(doc, style.overreachLayer, outline, kOverreachColour);
    }
    // One hatch covers all of a line's overreach outlines together, so the even-odd rule applies
    // across them.
    AppendHatch(doc, style.overreachLayer, line.overreachOutlines, style.hatchSpacing,
                kOverreachColour);
    for (const BulgeVertex& v : line.line) {
      reach(v.pt);
      ymax = std::max(ymax, v.pt.y);
    }
  }
  const double h = style.textHeight;
  for (std::size_t k = 0; k < summary.size(); ++k) {
    // With h=300, text starts 600 units right of xmax, and rows sit at ymax, ymax−480, ymax−960
    // and so on.
    AppendText(doc, style.layer, {xmax + 2.0 * h, ymax - 1.6 * h * static_cast<double>(k), 0.0}, h,
               summary[k]);
  }
}

std::string ShadowCheckJson(const ShadowCheckReport& report) {
  const ShadowCheckResult& result = report.result;
  const ShadowLimits& limits = report.limits;
  JsonValue json;
  // The verdict is ASCII "OK"/"NG" here, unlike the Japanese words in the drawing.
  json["verdict"] = result.ok ? "OK" : "NG";
  // The "method" key is absent unless the method is exact.
  if (result.method == OverreachMethod::kExact) json["method"] = "exact";
  json["plane_m"] = limits.planeMetres;
  json["period"] = {limits.firstHour, limits.lastHour};
  json["limits_h"] = {limits.firstLimitHours, limits.secondLimitHours};
  json["lines"] = JsonValue::array();
  for (const LineCheck& line : result.lines) {
    JsonValue entry;
    entry["distance_m"] = line.distance / kUnitsPerMetre;
    entry["limit_h"] = line.limitHours;
    entry["longest_h"] = line.longest.hours;
    entry["at"] = {line.longest.at.x, line.longest.at.y};
    entry["verdict"] = line.ok ? "OK" : "NG";
    // The area is divided by the square of the units per metre, giving square metres.
    entry["overreach_m2"] = line.overreachArea / (kUnitsPerMetre * kUnitsPerMetre);
    entry["overreach_depth_m"] = line.overreachDepth / kUnitsPerMetre;
    json["lines"].push_back(std::move(entry));
  }
  // The period and the lines' distances as typed; hours to the thousandth, the longest to the
  // ten-thousandth, places to the tenth of a unit.
  const JsonLayout layout{{{"plane_m", 3},
                           {"limits_h", 3},
                           {"limit_h", 3},
                           {"longest_h", 4},
                           {"at", 1},
                           {"overreach_m2", 3},
                           {"overreach_depth_m", 3}},
                          {}};
  // A newline is appended so the report ends as a complete text line.
  return JsonText(json, layout) + "\n";
}

}  // namespace vorn
