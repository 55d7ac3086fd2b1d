#include "compliance/volume_drawing.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/number_format.h"
#include "compliance/relieved_boundary.h"
#include "geometry/sun_position.h"

namespace vorn {

namespace {

std::string Metres(double units) { return FormatFixed(units / kUnitsPerMetre, 2); }

std::string Window(const LitWindow& w) { return TimeToHM(w.start) + "～" + TimeToHM(w.end); }

std::string JsonNumber(double v, int decimals) { return FormatFixed(v, decimals); }

std::string JsonHeight(const std::optional<double>& units) {
  return units ? JsonNumber(*units / kUnitsPerMetre, 3) : "null";
}

}  // namespace

std::vector<std::string> VolumeSummaryLines(const VolumeReport& report) {
  const ShadowLimits& limits = report.limits;
  const VolumeResult& result = report.result;
  std::vector<std::string> lines = {
      "逆日影（建築可能ボリューム）",
      "区域 : " + (report.zone.empty() ? std::string("規制時間の直接指定") : report.zone),
      "測定面 : 平均地盤面 + " + FormatGeneral(limits.planeMetres) + "m",
      "規制時間 : 5mライン " + FormatGeneral(limits.firstLimitHours) + "時間 / 10mライン " +
          FormatGeneral(limits.secondLimitHours) + "時間",
      "時間帯 : 冬至日 真太陽時 " + FormatGeneral(limits.firstHour) + "時～" +
          FormatGeneral(limits.lastHour) + "時",
      "日照を確保する時間 : 5mライン " + Window(report.windows[0]) + " / 10mライン " +
          Window(report.windows[1]),
      std::string("制限 : 日影") + (report.withSlopes ? "・斜線・絶対高さ" : "のみ"),
      "体積 : " + FormatFixed(result.volume / std::pow(kUnitsPerMetre, 3), 1) + "m3",
      "最高点 : " + Metres(result.highest.z) + "m (" + FormatFixed(result.highest.x, 1) + ", " +
          FormatFixed(result.highest.y, 1) + ")"};
  if (!report.note.empty()) lines.push_back(report.note);
  return lines;
}

void AppendVolume(DxfDocument& doc, const VolumeReport& report, double textHeight) {
  DxfLineStyle contourStyle;
  contourStyle.colour = kContourColour;
  for (const Contour& contour : report.contours) {
    std::vector<DxfVertex> vertices;
    for (const TAcadPoint& p : contour.points) vertices.push_back({p.x, p.y, std::nullopt});
    AddDxfPolyline(doc, kVolumeLayer, vertices, contour.closed, contourStyle, contour.level);
    const TAcadPoint& middle = contour.points[contour.points.size() / 2];
    DxfText label;
    label.layer = kVolumeLayer;
    label.position = TAcadPoint{middle.x, middle.y, 0.0};
    label.height = textHeight * 0.6;
    label.text = FormatGeneral(contour.level / kUnitsPerMetre) + "m";
    label.colour = kContourColour;
    AddDxfText(doc, label);
  }
  DxfLineStyle cageStyle;
  cageStyle.colour = kCageColour;
  for (const TLineEnt& e : report.cage) {
    AddDxfLine(doc, DxfLine{kVolumeCageLayer, DxfPoint(e.st), DxfPoint(e.ed), cageStyle});
  }
  // The text block stands right of the site, level with its top.
  double xmax = 0.0, ymax = 0.0;
  for (std::size_t k = 0; k < report.site.size(); ++k) {
    xmax = k == 0 ? report.site[k].x : std::max(xmax, report.site[k].x);
    ymax = k == 0 ? report.site[k].y : std::max(ymax, report.site[k].y);
  }
  const std::vector<std::string> summary = VolumeSummaryLines(report);
  for (std::size_t k = 0; k < summary.size(); ++k) {
    DxfText t;
    t.layer = kVolumeLayer;
    t.position =
        TAcadPoint{xmax + 2.0 * textHeight, ymax - 1.6 * textHeight * static_cast<double>(k), 0.0};
    t.height = textHeight;
    t.text = summary[k];
    AddDxfText(doc, t);
  }
}

std::string VolumeJson(const VolumeReport& report) {
  const ShadowLimits& limits = report.limits;
  std::string json = "{\"plane_m\": " + JsonNumber(limits.planeMetres, 3) + ", ";
  json += "\"period\": [" + FormatGeneral(limits.firstHour) + ", " +
          FormatGeneral(limits.lastHour) + "], ";
  json += "\"limits_h\": [" + JsonNumber(limits.firstLimitHours, 3) + ", " +
          JsonNumber(limits.secondLimitHours, 3) + "], ";
  json += "\"windows\": [";
  for (std::size_t b = 0; b < report.windows.size(); ++b) {
    json += (b ? ", [" : "[") + JsonNumber(report.windows[b].start, 4) + ", " +
            JsonNumber(report.windows[b].end, 4) + "]";
  }
  json += "], ";
  json +=
      "\"volume_m3\": " + JsonNumber(report.result.volume / std::pow(kUnitsPerMetre, 3), 3) + ", ";
  json += "\"highest_m\": " + JsonNumber(report.result.highest.z / kUnitsPerMetre, 3) + ", ";
  json += "\"probes\": [";
  for (std::size_t k = 0; k < report.probes.size(); ++k) {
    const PointLimits& p = report.probes[k];
    json += k ? ", {" : "{";
    json += "\"x\": " + JsonNumber(p.at.x, 1) + ", \"y\": " + JsonNumber(p.at.y, 1) + ", ";
    json += "\"shadow_m\": " + JsonHeight(p.shadow) + ", ";
    json += "\"road_m\": " + JsonHeight(p.slopes.road) + ", ";
    json += "\"adjacent_m\": " + JsonHeight(p.slopes.adjacent) + ", ";
    json += "\"north_m\": " + JsonHeight(p.slopes.north) + ", ";
    json += "\"absolute_m\": " + JsonHeight(p.slopes.absolute) + ", ";
    json += "\"limit_m\": " + JsonHeight(p.Combined()) + "}";
  }
  json += "]}\n";
  return json;
}

}  // namespace vorn
