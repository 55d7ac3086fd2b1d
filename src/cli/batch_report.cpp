/*
 * Builds the HTML study report of a batch run, with one sheet for each command. BatchReport keeps
 * the handles present when the drawing was opened. BeforeCommand snapshots the handles before each
 * command, and AfterCommand compares against that snapshot to tell the site's entities from those
 * the command added. AfterCommand then fills the section's tables through the command's BatchSheet
 * callbacks, renders a figure centred on the relevant entities, and builds the legend and the
 * title block from the form's fields. The const BatchSheet values below record, for each command,
 * which tables, conditions, legend, measurement plane and step its sheet shows. Html renders every
 * collected section once the run is over.
 */
#include "cli/batch_report.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <variant>

#include "app/command_outcomes.h"
#include "app/file_io.h"
#include "app/number_box.h"
#include "app/result_grids.h"
#include "base/number_format.h"
#include "cad/host/drawing_scene.h"
#include "cad/host/drawing_svg.h"
#include "cli/batch_commands.h"
#include "compliance/check_drawing.h"
#include "compliance/relieved_boundary.h"
#include "compliance/slopes_drawing.h"
#include "compliance/volume_drawing.h"
#include "isochrones/isochrone_lines.h"
#include "report/report_figure.h"
#include "shadows/sun_table.h"
#include "vorn/version.h"

namespace vorn::cli {
namespace {

using cad::host::DrawingScene;
using cad::host::HostDocument;
using report::LegendEntry;
using report::TitleEntry;

// Gathers every model-space entity's handle. It serves both as the site set at opening and as the
// snapshot before each command, so later tests go by handle rather than by index.
std::set<std::string> Handles(const HostDocument& document) {
  std::set<std::string> handles;
  for (const auto& e : document.modelSpace) handles.insert(e.entity.common.handle);
  return handles;
}

// Returns one flag per model-space entity in model-space order, so flag i always matches
// document.modelSpace[i]. The predicate sees only the entity's common fields.
template <typename Predicate>
std::vector<bool> Marked(const HostDocument& document, Predicate marks) {
  std::vector<bool> marked;
  marked.reserve(document.modelSpace.size());
  for (const auto& e : document.modelSpace) marked.push_back(marks(e.entity.common));
  return marked;
}

// Element-wise OR. The result has a's length, and entries past b's end keep a's value. a is taken
// by value, so the caller's vector is not changed.
std::vector<bool> Either(std::vector<bool> a, const std::vector<bool>& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) a[i] = a[i] || b[i];
  return a;
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// "8.5" as "8:30"; the text as typed when it is not a number.
std::string ClockText(const std::string& hours) {
  // Rounds to whole minutes before splitting: "8.5" gives 510 minutes and "8:30", "9.25" gives 555
  // and "9:15", and "8.999" gives 540 and "9:00".
  const std::optional<double> h = ParseDouble(hours);
  if (!h || !std::isfinite(*h)) return hours;
  const long minutes = std::lround(*h * 60.0);
  const long m = minutes % 60;
  return std::to_string(minutes / 60) + ":" + (m < 10 ? "0" : "") + std::to_string(m);
}

// A step in hours as "1時間" or "30分".
std::string StepText(const std::string& hours) {
  const std::optional<double> h = ParseDouble(hours);
  if (!h || !std::isfinite(*h)) return hours;
  // A whole number of hours keeps the hour unit, so "1" gives 1 with the hour suffix. Anything
  // else becomes minutes rounded to a tenth: 0.5 gives round(300)/10 = 30, and 0.25 gives 15, each
  // with the minute suffix.
  if (*h == std::trunc(*h)) return FormatGeneral(*h) + "時間";
  return FormatGeneral(std::round(*h * 600.0) / 10.0) + "分";
}

std::string RadioText(const TRadioGroup& group) {
  // ItemIndex -1 (nothing chosen) or any index past the items gives an empty string instead of an
  // out-of-range read.
  if (group.ItemIndex < 0 || group.ItemIndex >= static_cast<int>(group.Items.size())) return {};
  return group.Items[static_cast<size_t>(group.ItemIndex)];
}

std::string BuildingText(const BatchOptions& o) {
  // Layers win over handles. Layers are joined with the ideographic comma, handles appear only as
  // a count, and with neither the whole drawing is meant.
  if (!o.buildingLayers.empty()) {
    std::string text;
    for (const std::string& layer : o.buildingLayers) text += (text.empty() ? "" : "、") + layer;
    return text;
  }
  if (!o.buildingHandles.empty())
    return "ハンドル指定（" + std::to_string(o.buildingHandles.size()) + "図形）";
  return "図面の全図形";
}

std::string PlaneText(SheetPlane plane, const TForm1& form) {
  // kEachPoint has no single height, since each point carries its own. kPointPlane reads Edit6,
  // and any other plane reads Edit4, both followed by metres.
  if (plane == SheetPlane::kEachPoint) return "測定点ごと（表の測定面）";
  return (plane == SheetPlane::kPointPlane ? form.Edit6.Text : form.Edit4.Text) + " m";
}

std::string StepOf(SheetStep step, const TForm1& form, const BatchOptions& o) {
  // The isochrone, wall and points steps show the chosen item of their own radio group, and the
  // points step marks the --tenth division. kHours breaks to the shared line after the switch,
  // which formats Edit11 as a step per interval.
  switch (step) {
    case SheetStep::kIsochrones:
      return "評価間隔 " + RadioText(form.RadioGroup5);
    case SheetStep::kWall:
      return "評価間隔 " + RadioText(form.RadioGroup6);
    case SheetStep::kPoints:
      return "評価間隔 " + RadioText(form.RadioGroup3) + (o.tenth ? "（1/10）" : "");
    case SheetStep::kHours:
      break;
  }
  return StepText(form.Edit11.Text) + "毎";
}

// What the check was asked: it always counts on the winter solstice in true solar time,
// whatever day the form holds.
std::vector<TitleEntry> ShadowCheckTitle(const ShadowCheckReport& check, const TForm1& form) {
  // Each check line is listed as its distance in metres (drawing units divided by kUnitsPerMetre)
  // with its limit hours, joined by slashes. The latitude is put together from the degree, minute
  // and second fields.
  const ShadowLimits& limits = check.limits;
  std::string limitText;
  for (const LineCheck& line : check.result.lines) {
    limitText += (limitText.empty() ? "" : " / ") + FormatGeneral(line.distance / kUnitsPerMetre) +
                 " m ライン " + FormatGeneral(line.limitHours) + "時間";
  }
  return {
      {"緯度", "北緯 " + form.Edit3.Text + "°" + form.Edit5.Text + "′" + form.Edit23.Text + "″"},
      {"区域", check.zone.empty() ? "規制時間の直接指定" : check.zone},
      {"測定面", "平均地盤面 + " + FormatGeneral(limits.planeMetres) + " m"},
      {"時間帯", "冬至日 真太陽時 " + ClockText(FormatGeneral(limits.firstHour)) + "〜" +
                     ClockText(FormatGeneral(limits.lastHour))},
      {"規制時間", limitText}};
}

// Entries come in a fixed order: the drawing entries, true north, the sun settings, the sheet's
// conditions or its plane height, then the scale.
std::vector<TitleEntry> TitleBlock(const BatchStep& step, const BatchOptions& o, const TForm1& form,
                                   int ratio) {
  const BatchSheet& sheet = *step.sheet;
  std::vector<TitleEntry> block;
  // Without a drawing there is no figure, so the drawing and layer entries are left out. The
  // conforming layer is named only on sheets that judge against it.
  if (!o.drawing.empty()) {
    block.push_back({"図面", PathUtf8(Utf8Path(o.drawing).filename())});
    block.push_back({"建物の画層", BuildingText(o)});
    if (sheet.judgesConforming && !o.conformingLayer.empty()) {
      block.push_back({"適合建物の画層", o.conformingLayer});
    }
  }
  block.push_back({"真北", "x 軸から左回り " + form.Edit12.Text + "°"});
  if (step.usesSun) {
    block.push_back(
        {"緯度", "北緯 " + form.Edit3.Text + "°" + form.Edit5.Text + "′" + form.Edit23.Text + "″"});
    // The day is the typed date when RadioGroup1 is at kDateItem, and otherwise the caption of the
    // chosen item.
    const bool date = form.RadioGroup1.ItemIndex == kDateItem;
    block.push_back({"日", date ? form.Edit43.Text + "（日付）" : RadioText(form.RadioGroup1)});
    // CheckBox13 selects standard time and shows the longitude and meridian from Edit44 and
    // Edit45. When it is unchecked, true solar time is named.
    block.push_back({"時刻の基準", form.CheckBox13.Checked
                                       ? "標準時（経度 " + form.Edit44.Text + "°、子午線 " +
                                             form.Edit45.Text + "°）"
                                       : "真太陽時"});
    block.push_back({"時刻", ClockText(form.Edit2.Text) + "〜" + ClockText(form.Edit7.Text)});
    block.push_back({"間隔", StepOf(sheet.step, form, o)});
  }
  // A conditions callback that returns a value replaces the plane-height entry, even when the list
  // it returns is empty. A callback that returns nullopt falls back to the plane entry, unless the
  // plane is kNone.
  const auto conditions = sheet.conditions != nullptr ? sheet.conditions(form)
                                                      : std::optional<std::vector<TitleEntry>>();
  if (conditions) {
    block.insert(block.end(), conditions->begin(), conditions->end());
  } else if (sheet.plane != SheetPlane::kNone) {
    block.push_back({"測定面の高さ", PlaneText(sheet.plane, form)});
  }
  // ratio stays 0 when AfterCommand drew no figure, so no scale entry appears.
  if (ratio > 0) block.push_back({"縮尺", "1/" + std::to_string(ratio) + "（A3）"});
  return block;
}

// The ACI colour of the first element drawn for a marked entity.
std::optional<int> ColourOf(const DrawingScene& scene, const std::vector<bool>& marked) {
  // Strokes are searched before labels, so an entity drawn both ways reports its stroke colour.
  // Indices past the flag vector count as unmarked. nullopt means no marked entity drew anything,
  // and the caller then leaves that legend entry out.
  const auto is = [&](size_t entity) { return entity < marked.size() && marked[entity]; };
  for (const auto& s : scene.strokes) {
    if (is(s.entity)) return s.aci;
  }
  for (const auto& l : scene.labels) {
    if (is(l.entity)) return l.aci;
  }
  return std::nullopt;
}

// Which of the drawing's entities (by model-space index) play which part on a command's sheet.
struct SheetParts {
  // All five vectors are indexed like document.modelSpace, since each is built by Marked.
  std::vector<bool> site;        // what the drawing was opened with
  std::vector<bool> added;       // what the command drew
  std::vector<bool> building;    // the picked building's entities
  std::vector<bool> points;      // the point marks of --points-layer
  std::vector<bool> conforming;  // the conforming building of a sky verdict
};

// site holds the handles present at opening. added holds the handles missing from the snapshot, so
// entities drawn by earlier commands are neither site nor added and stay off this figure.
SheetParts PartsOf(const BatchSheet& sheet, const HostDocument& document, const BatchOptions& o,
                   const std::set<std::string>& site, const std::set<std::string>& before) {
  return {Marked(document, [&](const dxf::EntityCommon& c) { return site.count(c.handle) > 0; }),
          Marked(document, [&](const dxf::EntityCommon& c) { return before.count(c.handle) == 0; }),
          Marked(document,
                 [&](const dxf::EntityCommon& c) {
                   // Only entities present at opening can be the building, so lines a command drew
                   // on a building layer never count as building.
                   if (site.count(c.handle) == 0) return false;
                   if (!o.buildingLayers.empty()) return Contains(o.buildingLayers, c.layer);
                   // With neither layers nor handles given, every site entity counts as the
                   // building.
                   return o.buildingHandles.empty() || Contains(o.buildingHandles, c.handle);
                 }),
          Marked(document,
                 [&](const dxf::EntityCommon& c) {
                   // Point marks are taken by layer alone, whether the drawing held them or a
                   // command drew them.
                   return !o.pointsLayer.empty() && c.layer == o.pointsLayer;
                 }),
          Marked(document, [&](const dxf::EntityCommon& c) {
            return sheet.judgesConforming && !o.conformingLayer.empty() &&
                   site.count(c.handle) > 0 && c.layer == o.conformingLayer;
          })};
}

std::vector<LegendEntry> ShadowCheckLegend(const ShadowCheckResult& result) {
  // The deemed boundary comes first and the hatched overreach last.
  std::vector<LegendEntry> legend = {
      {cad::host::SvgColour(kDeemedBoundaryColour), "みなし敷地境界線"}};
  for (size_t j = 0; j < result.lines.size(); ++j) {
    const LineCheck& line = result.lines[j];
    const std::string metres = FormatGeneral(line.distance / kUnitsPerMetre) + " m ライン";
    // Colours alternate by j % 2, so a third line reuses the first line's pair of colours.
    legend.push_back({cad::host::SvgColour(kCheckLineColours[j % 2]), metres});
    legend.push_back({cad::host::SvgColour(kLimitIsochroneColours[j % 2]),
                      "等時間日影線 " + FormatGeneral(line.limitHours) + "時間"});
  }
  legend.push_back({cad::host::SvgColour(kOverreachColour), "規制時間を超える範囲（斜線）"});
  return legend;
}

// The shadow check's text block and the sky verdict's table (all that sky then draws) say what
// the sheet's tables say, and are too dense to read once their texts are enlarged for print.
void LeaveOutDrawnVerdicts(const BatchSheet& sheet, const HostDocument& document,
                           const BatchOptions& o, SheetParts& parts) {
  // A sheet with leavesOutLayer drops only the added entities on that layer and then returns, so
  // the text rules below do not apply to it.
  if (!sheet.leavesOutLayer.empty()) {
    // The volume's contour map: the cage seen from above would cover it.
    for (size_t i = 0; i < parts.added.size() && i < document.modelSpace.size(); ++i) {
      if (document.modelSpace[i].entity.common.layer == sheet.leavesOutLayer) {
        parts.added[i] = false;
      }
    }
    return;
  }
  // For a sky verdict with a conforming layer, every added entity is dropped. Otherwise
  // leavesOutTexts drops only added Text entities. Only added flags change, so site entities stay
  // visible.
  const bool skyVerdict = sheet.judgesConforming && !o.conformingLayer.empty();
  if (!skyVerdict && !sheet.leavesOutTexts) return;
  for (size_t i = 0; i < parts.added.size() && i < document.modelSpace.size(); ++i) {
    if (skyVerdict || std::holds_alternative<dxf::Text>(document.modelSpace[i].entity.data)) {
      parts.added[i] = false;
    }
  }
}

// The times stand on the check's lines: its boundary and lines go on the sheet with the marks,
// whether the check drew them in the same command or before.
void ShowCheckLines(const HostDocument& document, SheetParts& parts) {
  // Polylines on the check style's layer are marked as added even when an earlier command drew
  // them. AfterCommand calls this after LeaveOutDrawnVerdicts, so these lines survive while the
  // check's texts stay out.
  const std::string layer = CheckDrawingStyle{}.layer;
  for (size_t i = 0; i < parts.added.size() && i < document.modelSpace.size(); ++i) {
    const auto& e = document.modelSpace[i].entity;
    if (e.common.layer == layer && std::holds_alternative<dxf::Polyline>(e.data)) {
      parts.added[i] = true;
    }
  }
}

// What the figure's colours mean: the building and the points, then the command's own lines:
// the levels of the isochrones, the hours of the hourly diagram, or else each layer it drew on.
std::vector<LegendEntry> Legend(const BatchSheet& sheet, const HostDocument& document,
                                const DrawingScene& scene, const SheetParts& parts,
                                const TForm1& form, const BatchOptions& o) {
  std::vector<LegendEntry> legend;
  // Building, conforming and point entries appear only when their entities drew something in the
  // scene.
  if (const auto aci = ColourOf(scene, parts.building)) {
    legend.push_back({cad::host::SvgColour(*aci), "建物"});
  }
  if (const auto aci = ColourOf(scene, parts.conforming)) {
    legend.push_back({cad::host::SvgColour(*aci), "適合建物（画層 " + o.conformingLayer + "）"});
  }
  if (const auto aci = ColourOf(scene, parts.points)) {
    legend.push_back({cad::host::SvgColour(*aci), "点（画層 " + o.pointsLayer + "）"});
  }
  // A sheet legend that returns a value ends the legend here. nullopt, as from ShadowCheckLegendOf
  // with no check run, falls through to one entry per layer.
  if (sheet.legend != nullptr) {
    if (const auto own = sheet.legend(form)) {
      legend.insert(legend.end(), own->begin(), own->end());
      return legend;
    }
  }
  // There is one entry per distinct layer among the added entities, in order of first appearance.
  // The colour comes from the first drawn element on that layer, site entities included.
  std::set<std::string> seen;
  for (size_t i = 0; i < document.modelSpace.size() && i < parts.added.size(); ++i) {
    const std::string& layer = document.modelSpace[i].entity.common.layer;
    if (!parts.added[i] || !seen.insert(layer).second) continue;
    const auto aci = ColourOf(
        scene, Marked(document, [&](const dxf::EntityCommon& c) { return c.layer == layer; }));
    if (!aci) continue;
    // With layerLegend every layer gets the same text, as the hourly sheet does.
    const std::string text =
        sheet.layerLegend != nullptr ? sheet.layerLegend(form) : "画層 " + layer;
    legend.push_back({cad::host::SvgColour(*aci), text});
  }
  return legend;
}

report::ReportCell Cell(std::string text) { return {std::move(text), false}; }

// The check's findings per line, in the numbers --report writes, and its verdict.
report::ReportTable ShadowCheckTable(const ShadowCheckResult& result) {
  report::ReportTable table{"日影規制の判定",
                            {"測定線", "規制時間（h）", "最長（h）", "最長の位置（x, y）",
                             "超える範囲（m²）", "その深さ（m）", "判定"},
                            {}};
  // Areas are in squared drawing units, so dividing by the square of kUnitsPerMetre gives square
  // metres.
  constexpr double kSquareMetre = kUnitsPerMetre * kUnitsPerMetre;
  for (const LineCheck& line : result.lines) {
    table.rows.push_back(
        {Cell(FormatGeneral(line.distance / kUnitsPerMetre) + " m ライン"),
         Cell(FormatFixed(line.limitHours, 3)), Cell(FormatFixed(line.longest.hours, 4)),
         Cell(FormatFixed(line.longest.at.x, 1) + ", " + FormatFixed(line.longest.at.y, 1)),
         Cell(FormatFixed(line.overreachArea / kSquareMetre, 3)),
         Cell(FormatFixed(line.overreachDepth / kUnitsPerMetre, 3)), report::Verdict(line.ok)});
  }
  report::ReportCell overall = report::Verdict(result.ok);
  // The overall row keeps Verdict's cell but swaps its text for kVerdictOk or kVerdictNg. The
  // per-line rows keep the text Verdict gives.
  overall.text = result.ok ? kVerdictOk : kVerdictNg;
  table.rows.push_back(
      {Cell("総合判定"), Cell(""), Cell(""), Cell(""), Cell(""), Cell(""), overall});
  return table;
}

// Each slope's check per region (met when the building fits or passes by the sky factor), the
// sky factors at every calculation point of each conforming building with the 近接点, and the
// limits at the probed points, in the numbers --report writes.
std::vector<report::ReportTable> SlopeTables(const SlopeCheckReport& check) {
  report::ReportTable checks{"斜線制限の判定", {"斜線", "区域", "超過（m）", "天空率", "判定"}, {}};
  for (const SlopeCheck& c : check.result.checks) {
    const SlopeSkyCheck* sky = SkyCheckOf(check, c);
    // The sky factor counts only when a sky check exists for this slope and has rows; otherwise
    // the cell shows a dash.
    const bool compared = sky != nullptr && !sky->verdict.rows.empty();
    report::ReportCell byFactor = compared ? report::Verdict(sky->verdict.ok) : Cell("—");
    if (compared) byFactor.text = sky->verdict.ok ? kVerdictOk : kVerdictNg;
    report::ReportCell met = report::Verdict(SlopeMet(check, c));
    met.text = SlopeMet(check, c) ? kVerdictOk : kVerdictNg;
    checks.rows.push_back({Cell(SlopeKindCaption(c.slope)),
                           Cell(c.region.empty() ? "—" : "令132条" + c.region),
                           Cell(FormatFixed(c.overreach, 3)), byFactor, met});
  }
  // The absolute-height row appears only when the envelope has an absolute limit.
  if (const auto absolute = check.envelope.AbsoluteLimit()) {
    checks.rows.push_back({Cell("絶対高さ " + FormatGeneral(*absolute) + " m"), Cell("—"),
                           Cell(FormatFixed(check.result.absoluteOverreach, 3)), Cell("—"),
                           report::Verdict(check.result.absoluteFits)});
  }
  report::ReportCell overall = report::Verdict(SlopeVerdict(check) == kVerdictOk);
  overall.text = SlopeVerdict(check);
  checks.rows.push_back({Cell("総合判定"), Cell(""), Cell(""), Cell(""), overall});
  std::vector<report::ReportTable> tables = {checks};
  // Factors have three decimals, and a missing value shows a dash.
  const auto percent = [](const std::optional<double>& v) {
    return Cell(v ? FormatFixed(*v, 3) : "—");
  };
  for (const SlopeSkyCheck& sky : check.sky) {
    // Sky checks without rows are skipped, matching the dash in the slope rows above.
    if (sky.verdict.rows.empty()) continue;
    std::string title = std::string("天空率の判定 ") + SlopeKindCaption(sky.slope);
    if (!sky.region.empty()) title += "（令132条" + sky.region + "）";
    title += "（余裕 " + FormatFixed(sky.verdict.margin, 3) + "）";
    // As the drawn verdict table: the places are in the drawing and in --report.
    report::ReportTable points{title, {"測定点", "計画（%）", "適合（%）", "差", "判定"}, {}};
    for (size_t i = 0; i < sky.verdict.rows.size(); ++i) {
      const SkyVerdictRow& row = sky.verdict.rows[i];
      const SkyVerdictPoint& p = row.point;
      // closest is an int index, so a value of -1 never matches a row.
      const bool closest = static_cast<int>(i) == sky.verdict.closest;
      points.rows.push_back(
          {Cell(p.name + (closest ? "（近接点）" : "")), percent(p.planned), percent(p.conforming),
           Cell(p.planned && p.conforming ? FormatFixed(*p.planned - *p.conforming, 3) : "—"),
           report::Verdict(row.ok)});
    }
    tables.push_back(std::move(points));
  }
  // The probe table appears only when points were probed.
  if (check.probes.empty()) return tables;
  const auto metres = [](const std::optional<double>& v) {
    return Cell(v ? FormatFixed(*v, 3) : "—");
  };
  report::ReportTable probes{
      "点の高さの限度（m）",
      {"X座標", "Y座標", "道路斜線", "隣地斜線", "北側斜線", "絶対高さ", "限度"},
      {}};
  for (const SlopeProbe& p : check.probes) {
    probes.rows.push_back({Cell(FormatGeneral(p.at.x)), Cell(FormatGeneral(p.at.y)), metres(p.road),
                           metres(p.adjacent), metres(p.north), metres(p.absolute),
                           metres(p.lowest)});
  }
  tables.push_back(probes);
  return tables;
}

// The planned against the conforming building per point, in the numbers --verdict writes, then
// the overall verdict and the point closest to failing.
std::vector<report::ReportTable> SkyVerdictTables(const SkyVerdict& verdict) {
  const auto percent = [](const std::optional<double>& v) {
    return Cell(v ? FormatFixed(*v, 3) : "—");
  };
  report::ReportTable points{
      "天空率の判定",
      {"測定点", "X座標", "Y座標", "測定面（m）", "計画（%）", "適合（%）", "判定"},
      {}};
  for (const SkyVerdictRow& row : verdict.rows) {
    const SkyVerdictPoint& p = row.point;
    points.rows.push_back({Cell(p.name), Cell(FormatFixed(p.x, 3)), Cell(FormatFixed(p.y, 3)),
                           Cell(FormatFixed(p.planeMetres, 3)), percent(p.planned),
                           percent(p.conforming), report::Verdict(row.ok)});
  }
  report::ReportTable overall{"天空率の総合判定", {"項目", "値"}, {}};
  overall.rows.push_back({Cell("判定"), report::Verdict(verdict.ok)});
  overall.rows.push_back({Cell("余裕（%）"), Cell(FormatFixed(verdict.margin, 3))});
  // A negative closest means no point was singled out, and the row is omitted.
  if (verdict.closest >= 0) {
    const SkyVerdictPoint& p = verdict.rows[static_cast<size_t>(verdict.closest)].point;
    overall.rows.push_back(
        {Cell("最小差の測定点"),
         Cell(p.name + (p.planned && p.conforming
                            ? "（計画 − 適合 = " + FormatFixed(*p.planned - *p.conforming, 3) + "）"
                            : "（計算できません）"))});
  }
  return {points, overall};
}

// The measurement points and their sky factors as the grid's copy command gives them.
report::ReportTable SkyFactorTable(const TForm1& form) {
  // The grid's tab text is parsed into a table, and columns with no content are dropped.
  return report::WithoutEmptyColumns(
      report::TableFromTabText("測定点の天空率（%）", TableText(form.results.measurementPoints)));
}

// Each tables callback appends to the section and runs before the figure, while in.scene is still
// null.
void PointTimeTables(report::ReportSection& section, const SheetInput& in) {
  section.tables.push_back(report::WithoutEmptyColumns(
      report::TableFromTabText("特定点の日影時間", TableText(in.form.results.specificPoints))));
}

void SkyFactorTables(report::ReportSection& section, const SheetInput& in) {
  section.tables.push_back(SkyFactorTable(in.form));
}

// The sky factors, and with a conforming building the verdict of the recalculation.
void SkyVerdictTablesOf(report::ReportSection& section, const SheetInput& in) {
  section.tables.push_back(SkyFactorTable(in.form));
  // The verdict tables follow the factors only when the recalculation left a verdict on the form.
  if (const std::optional<SkyVerdict>& verdict = in.form.results.skyFactors.verdict) {
    for (report::ReportTable& table : SkyVerdictTables(*verdict)) {
      section.tables.push_back(std::move(table));
    }
  }
}

void ShadowCheckTables(report::ReportSection& section, const SheetInput& in) {
  // With no check on the form the sheet gets no table, but the figure and title are still made.
  if (in.form.LastShadowCheck) {
    section.tables.push_back(ShadowCheckTable(in.form.LastShadowCheck->result));
  }
}

void SlopeCheckTables(report::ReportSection& section, const SheetInput& in) {
  if (!in.form.LastSlopeCheck) return;
  for (report::ReportTable& table : SlopeTables(*in.form.LastSlopeCheck)) {
    section.tables.push_back(std::move(table));
  }
}

// The mesh size and the time taken, as the isochrones' final status lines give them.
void IsochroneTables(report::ReportSection& section, const SheetInput& in) {
  report::ReportTable table{"計算の条件と所要時間", {"項目", "値"}, {}};
  const IsochroneOutcome& run = in.form.results.isochrones;
  const std::string mesh = run.meshSize ? MeshSizeCaption(*run.meshSize) : "";
  // Each line is split at its first colon into item and value, both trimmed. Lines without a colon
  // are skipped, including the empty mesh text when meshSize is absent.
  for (const std::string& line : {mesh, run.statusText}) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    table.rows.push_back({{report::Trimmed(line.substr(0, colon)), false},
                          {report::Trimmed(line.substr(colon + 1)), false}});
  }
  section.tables.push_back(table);
}

// The sun of the hours drawn, from the same sun values the diagram was drawn with.
void HourlySunTables(report::ReportSection& section, const SheetInput& in) {
  // The table appears only when the hourly run kept its sun values.
  if (const std::optional<SunTable>& sun = in.form.results.hourly.sun) {
    section.tables.push_back(report::TableFromTabText("太陽位置と日影倍率", SunTableText(*sun)));
  }
}

// The sun table the command printed, from the same values.
void SunTables(report::ReportSection& section, const SheetInput& in) {
  // The table appears only when the sun command kept its table.
  if (const std::optional<SunTable>& sun = in.form.results.sunTable.table) {
    section.tables.push_back(report::TableFromTabText("太陽位置と日影倍率", SunTableText(*sun)));
  }
}

// A table the step printed, under the title of its kind.
template <const char* kTitle>
void PrintedTable(report::ReportSection& section, const SheetInput& in) {
  // A step that printed nothing adds no table.
  if (!in.printed.empty()) section.tables.push_back(report::TableFromTabText(kTitle, in.printed));
}
constexpr char kShapeTableTitle[] = "時刻ごとの太陽位置と各頂点の影";
constexpr char kLineTimesTitle[] = "測定線上の点の日影時間";

// The area table of a picked diagram exists only as the texts the command drew on the
// triangles' layer, from --table-at to the right; the diagram's own texts on that layer stand
// left of it.
void PickedAreaTable(report::ReportSection& section, const SheetInput& in) {
  const BatchOptions& o = in.options;
  // This needs --table-at and a scene. in.scene is set only in AfterCommand's drawing branch, so
  // without a drawing nothing is added.
  if (!o.tableAt || in.scene == nullptr) return;
  // Only texts this command added on the layer named in Edit36 are taken.
  const std::vector<bool> areaTable = Marked(in.document, [&](const dxf::EntityCommon& c) {
    return in.before.count(c.handle) == 0 && c.layer == in.form.Edit36.Text;
  });
  section.tables.push_back(
      report::TableOfDrawnTexts("求積表", *in.scene, areaTable,
                                [&](cad::host::ScenePoint at) { return at.x >= o.tableAt->x; }));
}

std::optional<std::vector<TitleEntry>> ShadowCheckConditions(const TForm1& form) {
  // nullopt with no check run, so the title falls back to the plane height.
  if (!form.LastShadowCheck) return std::nullopt;
  return ShadowCheckTitle(*form.LastShadowCheck, form);
}

std::optional<std::vector<TitleEntry>> SlopeConditions(const TForm1& form) {
  // Returns an empty list rather than nullopt, so the title gets no conditions and no plane line
  // either.
  if (!form.LastSlopeCheck) return std::vector<TitleEntry>{};
  const SlopeEnvelope& e = form.LastSlopeCheck->envelope;
  return std::vector<TitleEntry>{{"用途地域", e.Conditions().zone->name},
                                 {"容積率", "指定 " + FormatGeneral(e.Conditions().farPercent) +
                                                "% 適用 " + FormatGeneral(e.FarApplied()) + "%"}};
}

std::optional<std::vector<LegendEntry>> ShadowCheckLegendOf(const TForm1& form) {
  if (!form.LastShadowCheck) return std::nullopt;
  return ShadowCheckLegend(form.LastShadowCheck->result);
}

std::optional<std::vector<LegendEntry>> SlopeLegend(const TForm1& form) {
  if (!form.LastSlopeCheck) return std::nullopt;
  std::vector<LegendEntry> legend{
      {cad::host::SvgColour(kApplicationLineColour), "道路斜線の適用距離"}};
  // The order is always road, adjacent, north, and a slope appears only when the envelope has it.
  for (SlopeKind kind : {SlopeKind::kRoad, SlopeKind::kAdjacent, SlopeKind::kNorth}) {
    if (!form.LastSlopeCheck->envelope.HasSlope(kind)) continue;
    legend.push_back({cad::host::SvgColour(SlopeColour(kind)),
                      std::string(SlopeKindCaption(kind)) + "を超える部分"});
  }
  return legend;
}

// The levels ticked, each in its colour.
std::optional<std::vector<LegendEntry>> IsochroneLegend(const TForm1& form) {
  // This always returns a value, even with no level ticked, so the sheet never falls back to
  // per-layer entries.
  std::vector<LegendEntry> legend;
  const auto& levels = form.CheckListBox1;
  for (size_t i = 0; i < levels.Items.size() && i < levels.Checked.size(); ++i) {
    if (!levels.Checked[i]) continue;
    legend.push_back({cad::host::SvgColour(LevelColour(static_cast<int>(i))),
                      FormatGeneral(1.5 + 0.5 * static_cast<double>(i)) + "時間"});
  }
  return legend;
}

std::string HourlyLayerLegend(const TForm1& form) {
  return "時刻日影線 " + ClockText(form.Edit2.Text) + "〜" + ClockText(form.Edit7.Text) + "（" +
         StepText(form.Edit11.Text) + "毎）";
}

// The result of each row of a points table, written beside its point on the figure.
std::vector<report::FigureNote> PointNotes(const report::ReportTable& table,
                                           const std::string& valueColumn,
                                           const std::string& unit) {
  // Gives the index of the header name, or the header's size when the name is absent. A missing
  // column then fails the bound test below, and no notes are made.
  const auto column = [&table](const std::string& name) {
    return static_cast<size_t>(std::find(table.header.begin(), table.header.end(), name) -
                               table.header.begin());
  };
  const size_t x = column("X座標"), y = column("Y座標"), name = column("測定点"),
               value = column(valueColumn);
  std::vector<report::FigureNote> notes;
  for (const auto& row : table.rows) {
    // Rows shorter than any needed column are skipped.
    if (std::max({x, y, name, value}) >= row.size()) continue;
    const auto px = ParseDouble(row[x].text), py = ParseDouble(row[y].text);
    // Rows without numeric coordinates or with an empty value are skipped. The note reads as the
    // name, two spaces, the value and the unit.
    if (!px || !py || row[value].text.empty()) continue;
    notes.push_back({{*px, *py}, row[name].text + "  " + row[value].text + unit});
  }
  return notes;
}

std::vector<report::FigureNote> NotesOf(const BatchSheet& sheet,
                                        const report::ReportSection& section) {
  // Notes come only from the first table and only on sheets that name a note column.
  if (section.tables.empty() || sheet.noteColumn.empty()) return {};
  return PointNotes(section.tables.front(), std::string(sheet.noteColumn),
                    std::string(sheet.noteUnit));
}

}  // namespace

// What varies between the commands' sheets: the command table's report column.
const BatchSheet kHourlySheet{.layerLegend = HourlyLayerLegend, .tables = HourlySunTables};
const BatchSheet kIsochroneSheet{
    .step = SheetStep::kIsochrones, .legend = IsochroneLegend, .tables = IsochroneTables};
// The point times table comes first, so its time column gives the notes on the figure.
const BatchSheet kPointsSheet{.plane = SheetPlane::kPointPlane,
                              .step = SheetStep::kPoints,
                              .tables = PointTimeTables,
                              .noteColumn = "日影時間"};
const BatchSheet kAnnotateSheet{.plane = SheetPlane::kPointPlane, .step = SheetStep::kPoints};
const BatchSheet kSkyPointsSheet{
    .plane = SheetPlane::kEachPoint, .noteColumn = "計画", .noteUnit = "%"};
// judgesConforming turns on the conforming parts, their legend and title entries, and the dropping
// of all added entities when --conforming-layer is given.
const BatchSheet kSkySheet{.plane = SheetPlane::kEachPoint,
                           .tables = SkyVerdictTablesOf,
                           .noteColumn = "計画",
                           .noteUnit = "%",
                           .judgesConforming = true};
const BatchSheet kSkyDrawSheet{.plane = SheetPlane::kEachPoint,
                               .tables = SkyFactorTables,
                               .noteColumn = "計画",
                               .noteUnit = "%"};
// The drawn area table is read after the scene is built, through drawnTables.
const BatchSheet kSkyPickSheet{.plane = SheetPlane::kEachPoint,
                               .tables = SkyFactorTables,
                               .drawnTables = PickedAreaTable,
                               .noteColumn = "計画",
                               .noteUnit = "%"};
const BatchSheet kWallSheet{.step = SheetStep::kWall};
const BatchSheet kBoundarySheet{};
const BatchSheet kPreviewSheet{};
const BatchSheet kSunSheet{.plane = SheetPlane::kNone, .tables = SunTables};
const BatchSheet kShadowCheckSheet{.conditions = ShadowCheckConditions,
                                   .legend = ShadowCheckLegendOf,
                                   .tables = ShadowCheckTables,
                                   .leavesOutTexts = true};
// kNone together with conditions that always return a value keeps the plane-height line out.
const BatchSheet kSlopesSheet{.plane = SheetPlane::kNone,
                              .conditions = SlopeConditions,
                              .legend = SlopeLegend,
                              .tables = SlopeCheckTables,
                              .leavesOutTexts = true};
// The cage layer is left off the figure so it does not cover the contour map.
const BatchSheet kVolumeSheet{.leavesOutLayer = kVolumeCageLayer};
const BatchSheet kShadowTableSheet{.tables = PrintedTable<kShapeTableTitle>};
// The line times reuse the shadow check's conditions and legend, and they show its boundary and
// lines.
const BatchSheet kLineTimesSheet{.conditions = ShadowCheckConditions,
                                 .legend = ShadowCheckLegendOf,
                                 .tables = PrintedTable<kLineTimesTitle>,
                                 .showsCheckLines = true};

report::ReportTable VolumeTable(const VolumeReport& volume) {
  report::ReportTable table{"逆日影の条件と結果", {"項目", "値"}, {}};
  for (const std::string& line : VolumeSummaryLines(volume)) {
    // The split is at " : " with its spaces, unlike the bare colon in IsochroneTables. Adding 3
    // skips the separator.
    const size_t colon = line.find(" : ");
    if (colon == std::string::npos) continue;
    table.rows.push_back({Cell(line.substr(0, colon)), Cell(line.substr(colon + 3))});
  }
  return table;
}

std::string CommandLineText(const std::vector<std::string>& arguments) {
  std::string text = "vorn-batch";
  for (const std::string& a : arguments) {
    // An empty argument, or one with whitespace or shell metacharacters, is wrapped in single
    // quotes: "a b" becomes 'a b'.
    const bool plain = !a.empty() && a.find_first_of(" \t\"'\\$`*?;&|<>()") == std::string::npos;
    text += " " + (plain ? a : "'" + a + "'");
  }
  return text;
}

BatchReport::BatchReport(const BatchOptions& options, const HostDocument& opened)
    : options_(options), site_(Handles(opened)), before_(site_) {
  report_.title = PathUtf8(Utf8Path(options.drawing).filename());
  report_.version = kVersion;
  report_.commandLine = CommandLineText(options.arguments);
}

// Must run before each command so that AfterCommand sees only that command's entities as added.
void BatchReport::BeforeCommand(const HostDocument& document) { before_ = Handles(document); }

void BatchReport::AfterCommand(const BatchStep& step, const HostDocument& document,
                               const TForm1& form, const std::string& printed) {
  const BatchOptions& o = options_;
  const BatchSheet& sheet = *step.sheet;
  report::ReportSection section;
  section.title = std::string(step.sheetTitle);
  SheetInput in{step, o, form, document, nullptr, before_, printed};
  // tables runs before the figure, with a null scene. drawnTables runs later, once the scene
  // exists.
  if (sheet.tables != nullptr) sheet.tables(section, in);
  int ratio = 0;
  // Without a drawing there is no figure, legend or scale, and ratio stays 0.
  if (!o.drawing.empty()) {
    // The order matters here: the parts are built, then verdicts are left out, then the check
    // lines are put back.
    SheetParts parts = PartsOf(sheet, document, o, site_, before_);
    LeaveOutDrawnVerdicts(sheet, document, o, parts);
    if (sheet.showsCheckLines) ShowCheckLines(document, parts);
    const DrawingScene scene = cad::host::BuildDrawingScene(document);
    // in.scene points to a local that lives only within this block, and drawnTables is called
    // inside it.
    in.scene = &scene;
    if (sheet.drawnTables != nullptr) sheet.drawnTables(section, in);
    report::FigureLayout layout;
    // North comes from Edit12, and falls back to 90 when that field is not a number.
    layout.northDegrees = ParseDouble(form.Edit12.Text).value_or(90.0);
    // Notes read the first table only after both tables callbacks have run.
    layout.notes = NotesOf(sheet, section);
    // Results placed at a point of the user's (diagrams, tables, the preview) are seen alone;
    // the others over the building they belong to.
    const std::vector<bool> focus =
        step.places ? parts.added : Either(Either(parts.added, parts.building), parts.points);
    cad::host::SceneBox focusBox = report::ExtentOf(scene, focus);
    // Notes from a points file can lie outside every entity, so the box grows to hold them.
    for (const report::FigureNote& note : layout.notes) focusBox.Add(note.at);  // points of a file
    const report::Figure figure =
        report::RenderFigure(scene, Either(parts.site, parts.added), focusBox, layout);
    section.figureSvg = figure.svg;
    ratio = figure.ratio;
    section.legend = Legend(sheet, document, scene, parts, form, o);
  }
  // The title block comes after the figure so that the scale ratio is known.
  section.titleBlock = TitleBlock(step, o, form, ratio);
  report_.sections.push_back(std::move(section));
}

void BatchReport::AddToLastSheet(report::ReportTable table) {
  // Without any sheet the table is dropped.
  if (!report_.sections.empty()) report_.sections.back().tables.push_back(std::move(table));
}

std::string BatchReport::Html() const { return report::RenderReportHtml(report_); }

}  // namespace vorn::cli
