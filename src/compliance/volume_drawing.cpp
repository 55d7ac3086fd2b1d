#include "compliance/volume_drawing.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/json_text.h"
#include "base/number_format.h"
#include "compliance/relieved_boundary.h"
#include "geometry/sun_position.h"

namespace vorn {

namespace {

std::string Metres(double units) { return FormatFixed(units / kUnitsPerMetre, 2); }

std::string Window(const LitWindow& w) { return TimeToHM(w.start) + "～" + TimeToHM(w.end); }

JsonValue JsonHeight(const std::optional<double>& units) {
  return units ? JsonValue(*units / kUnitsPerMetre) : JsonValue();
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
  JsonValue json;
  json["plane_m"] = limits.planeMetres;
  json["period"] = {limits.firstHour, limits.lastHour};
  json["limits_h"] = {limits.firstLimitHours, limits.secondLimitHours};
  json["windows"] = JsonValue::array();
  for (const LitWindow& w : report.windows)
    json["windows"].push_back(JsonValue::array({w.start, w.end}));
  json["volume_m3"] = report.result.volume / std::pow(kUnitsPerMetre, 3);
  json["highest_m"] = report.result.highest.z / kUnitsPerMetre;
  json["probes"] = JsonValue::array();
  for (const PointLimits& p : report.probes) {
    JsonValue probe;
    probe["x"] = p.at.x;
    probe["y"] = p.at.y;
    probe["shadow_m"] = JsonHeight(p.shadow);
    probe["road_m"] = JsonHeight(p.slopes.road);
    probe["adjacent_m"] = JsonHeight(p.slopes.adjacent);
    probe["north_m"] = JsonHeight(p.slopes.north);
    probe["absolute_m"] = JsonHeight(p.slopes.absolute);
    probe["limit_m"] = JsonHeight(p.Combined());
    json["probes"].push_back(std::move(probe));
  }
  // The period as typed; hours to the thousandth, the lit windows to the ten-thousandth, places
  // to the tenth of a unit, heights and the volume to the thousandth.
  const JsonLayout layout{{{"plane_m", 3},
                           {"limits_h", 3},
                           {"windows", 4},
                           {"volume_m3", 3},
                           {"highest_m", 3},
                           {"x", 1},
                           {"y", 1},
                           {"shadow_m", 3},
                           {"road_m", 3},
                           {"adjacent_m", 3},
                           {"north_m", 3},
                           {"absolute_m", 3},
                           {"limit_m", 3}},
                          {}};
  return JsonText(json, layout) + "\n";
}

}  // namespace vorn
