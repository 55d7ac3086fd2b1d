/*
 * Turns a completed slope check into drawing entities and a JSON report. AppendSlopeCheck draws,
 * in order: the road application-distance lines; each check's overreaching parts on a layer for
 * its slope; the conforming buildings with their calculation points; a column of text blocks to
 * the right of the site; and, below that column, the sky-factor tables side by side. Whether a
 * check is met is always decided by SlopeMet. SlopeMet falls back to the sky-factor comparison
 * that SkyCheckOf finds by slope and region, so the summaries, SlopeVerdict and the JSON agree.
 * Envelope and check geometry is in metres and is multiplied by unitsPerMetre when drawn or
 * printed, while probe points stay in drawing units.
 */
#include "compliance/slopes_drawing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "base/json_text.h"
#include "base/number_format.h"
#include "compliance/check_drawing.h"

namespace vorn {

namespace {

// The order in which AppendSlopeCheck stacks the per-slope text blocks; slopes the envelope does
// not have are skipped there.
constexpr SlopeKind kKinds[] = {SlopeKind::kRoad, SlopeKind::kAdjacent, SlopeKind::kNorth};

std::string Metres(double metres) { return FormatFixed(metres, 2) + "m"; }
std::string Percent(double percent) { return FormatGeneral(percent) + "%"; }

// Takes a point in metres and prints it in drawing units to one decimal, so (1.5, 2.0) m at 1000
// units per metre reads "(1500.0, 2000.0)".
std::string Place(const TAcadPoint& metres, double unitsPerMetre) {
  return "(" + FormatFixed(metres.x * unitsPerMetre, 1) + ", " +
         FormatFixed(metres.y * unitsPerMetre, 1) + ")";
}

// An absent optional becomes a default-constructed JsonValue rather than a number, so a slope that
// does not apply stays distinguishable from a zero limit.
JsonValue JsonNumber(const std::optional<double>& v) { return v ? JsonValue(*v) : JsonValue(); }

std::string CheckTitle(const SlopeCheck& check) {
  std::string title = SlopeKindCaption(check.slope);
  // The region suffix is added only when a region is set, so region "1項" appends "（令132条1項）" and
  // an empty region leaves the caption alone.
  if (!check.region.empty()) title += "（令132条" + check.region + "）";
  return title;
}

std::string CheckVerdictLine(const SlopeCheck& check, double unitsPerMetre) {
  // Three outcomes. A check with nothing to apply says so; a fitting check gets the OK verdict;
  // otherwise the line gives the overreach, the worst point's place in drawing units, its height
  // and the limit there.
  if (!check.checked) return CheckTitle(check) + " : 適用される部分なし";
  if (check.fits) return CheckTitle(check) + " : " + kVerdictOk;
  return CheckTitle(check) + " : " + kVerdictNg + " 超過 " + Metres(check.overreach) + " " +
         Place(check.worst, unitsPerMetre) + " 高さ " + Metres(check.worst.z) + " 制限 " +
         Metres(check.worstLimit);
}

// "天空率 適合 近接点 D3 計画 83.125% 適合建物 81.560%".
std::string SkyLine(const SlopeSkyCheck& sky) {
  std::string line = std::string("天空率 ") + (sky.verdict.ok ? kVerdictOk : kVerdictNg);
  // A negative closest index means no point was singled out, so only the verdict is printed.
  if (sky.verdict.closest < 0) return line;
  const SkyVerdictPoint& p = sky.verdict.rows[static_cast<std::size_t>(sky.verdict.closest)].point;
  line += " 近接点 " + p.name;
  // Planned and conforming sky factors are optional; each is printed, to three decimals, only when
  // present.
  if (p.planned) line += " 計画 " + FormatFixed(*p.planned, 3) + "%";
  if (p.conforming) line += " 適合建物 " + FormatFixed(*p.conforming, 3) + "%";
  return line;
}

void AppendText(DxfDocument& doc, const std::string& layer, const TAcadPoint& at, double height,
                const std::string& text, std::optional<int> colour = std::nullopt) {
  DxfText t;
  t.layer = layer;
  t.position = at;
  t.height = height;
  t.text = text;
  t.colour = colour;
  AddDxfText(doc, t);
}

// The entities of a complete document, without its frame.
void AppendEntitiesOf(DxfDocument& to, const DxfDocument& from) {
  const std::vector<std::string>& items = from.Items();
  // The markers are searched as whole stored items, so this relies on the source document holding
  // its section header and end-of-file trailer as single items.
  const auto opening = std::find(items.begin(), items.end(), "  0\r\nSECTION\r\n  2\r\nENTITIES");
  const auto closing = std::find(items.begin(), items.end(), "  0\r\nENDSEC\r\n  0\r\nEOF");
  // If either marker is missing or the end precedes the start, nothing is copied; otherwise only
  // the items strictly between them are copied.
  if (opening == items.end() || closing == items.end() || closing < opening) return;
  for (auto it = opening + 1; it != closing; ++it) to.Add(*it);
}

// The verdict table's width in text heights, with a gap to the next.
constexpr double kVerdictTableWidth = 27.0 + 4.0;

// "天空率 道路斜線（令132条1項）".
std::string SkyTableTitle(const SlopeSkyCheck& sky) {
  // Same region suffix rule as CheckTitle, prefixed with the sky-factor caption so the table
  // heading names its slope.
  std::string title = std::string("天空率 ") + SlopeKindCaption(sky.slope);
  if (!sky.region.empty()) title += "（令132条" + sky.region + "）";
  return title;
}

}  // namespace

SlopeProbe ProbeAt(const SlopeEnvelope& envelope, const TAcadPoint& at, double unitsPerMetre) {
  // The probe arrives in drawing units and the envelope works in metres; the probe's z is dropped.
  const TAcadPoint p{at.x / unitsPerMetre, at.y / unitsPerMetre, 0.0};
  SlopeProbe probe;
  probe.at = at;
  probe.road = envelope.RoadLimitAt(p);
  probe.adjacent = envelope.AdjacentLimitAt(p);
  probe.north = envelope.NorthLimitAt(p);
  // The absolute height is reported only for points inside the site; the slope limits are taken as
  // the envelope returns them.
  if (envelope.Inside(p)) probe.absolute = envelope.AbsoluteLimit();
  probe.lowest = envelope.LimitAt(p);
  return probe;
}

// AutoCAD colour index per slope; 7 is returned for a value outside the three kinds.
int SlopeColour(SlopeKind kind) {
  switch (kind) {
    case SlopeKind::kRoad:
      return 1;
    case SlopeKind::kAdjacent:
      return 6;
    case SlopeKind::kNorth:
      return 5;
  }
  return 7;
}

std::string OverreachLayer(SlopeKind kind) {
  switch (kind) {
    case SlopeKind::kRoad:
      return "VORN_SHASEN_DOURO";
    case SlopeKind::kAdjacent:
      return "VORN_SHASEN_RINCHI";
    case SlopeKind::kNorth:
      return "VORN_SHASEN_KITA";
  }
  return "VORN_SHASEN";
}

std::vector<std::string> SlopeSummaryLines(const SlopeCheckReport& report, SlopeKind kind) {
  const SlopeEnvelope& e = report.envelope;
  const SlopeConditions& c = e.Conditions();
  const double units = report.unitsPerMetre;
  std::vector<std::string> lines;
  std::string title = SlopeKindCaption(kind);
  if (kind == SlopeKind::kRoad) {
    title += " 適用距離 " + FormatGeneral(e.RoadValues().applicationDistance) + "m 勾配 " +
             FormatGeneral(e.RoadValues().slope);
    double widest = 0.0;
    for (const SlopeRoad& road : e.Site().roads) widest = std::max(widest, road.width);
    // The note appears only when wideRoadStep is set, the slope is exactly 1.25 and some road is
    // at least 12 m wide. For example, roads of 8 m and 12.5 m give widest 12.5, so the note is
    // added.
    if (e.RoadValues().wideRoadStep && e.RoadValues().slope == 1.25 && widest >= 12.0) {
      title += "（幅員12m以上: 1.25(W+2s)から1.5）";
    }
  } else if (kind == SlopeKind::kAdjacent) {
    title += " " + FormatGeneral(e.AdjacentBase()) + "m + " + FormatGeneral(e.AdjacentRise());
  } else {
    title += " " + FormatGeneral(e.NorthBase()) + "m + 1.25";
  }
  lines.push_back(title);
  lines.push_back("用途地域 " + c.zone->name);
  lines.push_back("容積率 指定 " + Percent(c.farPercent) + " 適用 " + Percent(e.FarApplied()));
  if (kind == SlopeKind::kRoad) {
    for (std::size_t j = 0; j < e.Site().roads.size(); ++j) {
      const SlopeRoad& road = e.Site().roads[j];
      std::string line =
          "道路" + std::to_string(j + 1) + " 幅員 " + FormatGeneral(road.width) + "m";
      if (road.beyondWidth > 0.0) line += " 公園等 " + FormatGeneral(road.beyondWidth) + "m";
      // Setbacks().road is indexed by road number, so it needs at least as many entries as
      // Site().roads.
      line += " 後退距離 " + Metres(e.Setbacks().road[j]);
      lines.push_back(line);
    }
    // The line about the road-centre level is printed only when that level differs from zero.
    if (c.roadLevel != 0.0) {
      lines.push_back("道路中心の高さ " + Metres(c.roadLevel) + " みなし " +
                      Metres(e.RoadValues().baseHeight));
    }
  } else if (kind == SlopeKind::kAdjacent) {
    // An exact base of 31 selects the setbacks above 31 m; any other base selects those above 20
    // m.
    const bool above31 = e.AdjacentBase() == 31.0;
    const std::vector<double>& relief = above31 ? e.Setbacks().above31 : e.Setbacks().above20;
    std::string line = above31 ? "31m超の部分の後退距離" : "20m超の部分の後退距離";
    bool any = false;
    for (std::size_t i = 0; i < relief.size(); ++i) {
      // Sides with no relief, and sides carrying a road (road.side equal to the side index), are
      // left out. With relief {0, 2.5, 1.0} and a road on side index 2, only " 辺2 2.50m" is
      // printed.
      if (relief[i] <= 0.0) continue;
      bool road = false;
      for (const SlopeRoad& r : e.Site().roads) road = road || r.side == i;
      if (road) continue;
      line += " 辺" + std::to_string(i + 1) + " " + Metres(relief[i]);
      any = true;
    }
    // When no side qualifies, the heading is kept and " なし" marks the absence.
    lines.push_back(any ? line : line + " なし");
  } else {
    lines.push_back("真北 x 軸から左回り " + FormatGeneral(c.trueNorthDegrees) + "°");
  }
  // Each region check of this slope gets its verdict line, followed by a sky line when a
  // comparison exists. With no checks of this kind, fits stays true and the block reads OK.
  bool fits = true;
  for (const SlopeCheck& check : report.result.checks) {
    if (check.slope != kind) continue;
    lines.push_back(CheckVerdictLine(check, units));
    if (const SlopeSkyCheck* sky = SkyCheckOf(report, check)) lines.push_back(SkyLine(*sky));
    fits = fits && SlopeMet(report, check);
  }
  lines.push_back(std::string("判定 ") + (fits ? kVerdictOk : kVerdictNg));
  return lines;
}

std::vector<std::string> AbsoluteHeightLines(const SlopeCheckReport& report) {
  const auto limit = report.envelope.AbsoluteLimit();
  // Without an absolute limit the block is empty, so AppendSlopeCheck adds no lines for it.
  if (!limit) return {};
  const SlopeCheckResult& r = report.result;
  std::vector<std::string> lines = {"絶対高さ " + FormatGeneral(*limit) + "m",
                                    "用途地域 " + report.envelope.Conditions().zone->name};
  if (r.absoluteFits) {
    lines.push_back(std::string("判定 ") + kVerdictOk);
  } else {
    lines.push_back(std::string("判定 ") + kVerdictNg + " 超過 " + Metres(r.absoluteOverreach) +
                    " " + Place(r.absoluteWorst, report.unitsPerMetre));
  }
  return lines;
}

std::string SlopeVerdict(const SlopeCheckReport& report) {
  // Starting from the absolute result means a failed absolute height fails the whole verdict even
  // when every slope is met.
  bool met = report.result.absoluteFits;
  for (const SlopeCheck& check : report.result.checks) met = met && SlopeMet(report, check);
  return met ? kVerdictOk : kVerdictNg;
}

const SlopeSkyCheck* SkyCheckOf(const SlopeCheckReport& report, const SlopeCheck& check) {
  // Returns the first comparison matching both slope and region; the pointer points into
  // report.sky and lasts only as long as that vector is unchanged.
  for (const SlopeSkyCheck& sky : report.sky) {
    if (sky.slope == check.slope && sky.region == check.region) return &sky;
  }
  return nullptr;
}

bool SlopeMet(const SlopeCheckReport& report, const SlopeCheck& check) {
  // A fitting check needs no sky comparison; an overreaching one is met only if a matching
  // comparison exists and passed.
  if (check.fits) return true;
  const SlopeSkyCheck* sky = SkyCheckOf(report, check);
  return sky != nullptr && sky->verdict.ok;
}

std::string ConformingLayer(SlopeKind kind, std::size_t region, std::size_t regions) {
  std::string layer = OverreachLayer(kind);
  // Swaps the prefix and keeps the slope suffix, so kAdjacent gives "VORN_TEKIGOU_RINCHI". With
  // regions 3 and region 1 the result is "VORN_TEKIGOU_RINCHI2"; a single region gets no number.
  layer.replace(0, std::string("VORN_SHASEN").size(), "VORN_TEKIGOU");
  if (regions > 1) layer += std::to_string(region + 1);
  return layer;
}

namespace {

// Each conforming building's layer, in the order of report.conforming: a road building of a
// 令132条 region takes the region's number, so that 1項 and 3項 stay "1" and "3".
std::vector<std::string> LayersInOrder(const SlopeCheckReport& report) {
  std::vector<std::string> layers;
  for (std::size_t i = 0; i < report.conforming.size(); ++i) {
    const ConformingBuilding& b = report.conforming[i];
    // Only the region's first character is read. For "3項" the number is 3, and passing regions as
    // 2 forces the suffix on, giving "3".
    const bool numbered = !b.region.empty() && b.region[0] >= '1' && b.region[0] <= '9';
    const std::size_t number = numbered ? static_cast<std::size_t>(b.region[0] - '0') : 0;
    if (number > 0) {
      layers.push_back(ConformingLayer(b.slope, number - 1, 2));
      continue;
    }
    // Otherwise the building is numbered by its position among all buildings of the same slope.
    // Two north buildings get suffixes 1 and 2, while a lone one gets none.
    std::size_t index = 0, count = 0;
    for (std::size_t j = 0; j < report.conforming.size(); ++j) {
      if (report.conforming[j].slope != b.slope) continue;
      if (j < i) ++index;
      ++count;
    }
    layers.push_back(ConformingLayer(b.slope, index, count));
  }
  return layers;
}

// The conforming buildings as 3D lines and their points as circle-and-name marks.
void AppendBuildingsAndPoints(DxfDocument& doc, const SlopeCheckReport& report,
                              const SlopeDrawingStyle& style) {
  const double u = style.unitsPerMetre;
  const double h = style.textHeight;
  // Layers are computed once for the whole list so that each building's numbering sees all the
  // others.
  const std::vector<std::string> layers = LayersInOrder(report);
  for (std::size_t i = 0; i < report.conforming.size(); ++i) {
    const ConformingBuilding& b = report.conforming[i];
    const auto toDrawing = [u](const TAcadPoint& p) {
      return TAcadPoint{p.x * u, p.y * u, p.z * u};
    };
    // In 3D, so that the building pick reads the building back.
    for (const SlopeEdge& e : b.edges) {
      AddDxfLine(doc, DxfLine{layers[i], toDrawing(e.a), toDrawing(e.b), {}});
    }
    for (const SkyCalculationPoint& p : b.points) {
      // Calculation points are drawn flat at z 0. Each gets a circle of a third of the text
      // height, with its name offset half a text height up and right at 0.6 of the text height.
      const TAcadPoint at{p.at.x * u, p.at.y * u, 0.0};
      AddDxfCircle(doc, layers[i], at, h / 3.0);
      AppendText(doc, layers[i], {at.x + h / 2.0, at.y + h / 2.0, 0.0}, h * 0.6, p.name);
    }
  }
}

JsonValue PointsJson(const SlopeCheckReport& report, const SlopeSkyCheck* sky) {
  JsonValue points = JsonValue::array();
  // Without a sky comparison the check still gets an empty points array.
  if (sky == nullptr) return points;
  for (const SkyVerdictRow& r : sky->verdict.rows) {
    JsonValue point;
    point["name"] = r.point.name;
    // Plan positions are scaled to drawing units, while z_m stays in metres.
    point["x"] = r.point.x * report.unitsPerMetre;
    point["y"] = r.point.y * report.unitsPerMetre;
    point["z_m"] = r.point.planeMetres;
    point["planned"] = JsonNumber(r.point.planned);
    point["conforming"] = JsonNumber(r.point.conforming);
    point["verdict"] = r.ok ? kVerdictOk : kVerdictNg;
    points.push_back(std::move(point));
  }
  return points;
}

JsonValue ClosestJson(const SlopeSkyCheck* sky) {
  // Null-like when there is no comparison or no closest point.
  if (sky == nullptr || sky->verdict.closest < 0) return JsonValue();
  return sky->verdict.rows[static_cast<std::size_t>(sky->verdict.closest)].point.name;
}

}  // namespace

std::vector<std::string> ConformingLayers(const SlopeCheckReport& report) {
  // Exposes the same order the drawing uses, so callers can pair layers with report.conforming by
  // index.
  return LayersInOrder(report);
}

void AppendConformingBuildings(DxfDocument& doc, const SlopeCheckReport& report,
                               const SlopeDrawingStyle& style) {
  AppendBuildingsAndPoints(doc, report, style);
}

void AppendSlopeCheck(DxfDocument& doc, const SlopeCheckReport& report,
                      const SlopeDrawingStyle& style) {
  const double u = style.unitsPerMetre;
  const double h = style.textHeight;
  // Everything here is drawn in plan, so heights are dropped.
  const auto toDrawing = [u](const TAcadPoint& p) { return TAcadPoint{p.x * u, p.y * u, 0.0}; };
  // The 適用距離 lines, labelled at their first end.
  for (const SlopeEnvelope::RoadLine& line : report.envelope.ApplicationLines()) {
    DxfLineStyle lineStyle;
    lineStyle.colour = kApplicationLineColour;
    AddDxfLine(doc, style.layer, toDrawing(line.a), toDrawing(line.b), lineStyle);
    AppendText(doc, style.layer, toDrawing(line.a), h,
               "適用距離 道路" + std::to_string(line.road + 1) + " " +
                   FormatGeneral(report.envelope.RoadValues().applicationDistance) + "m",
               kApplicationLineColour);
  }
  // The overreaching parts, one label per place and value.
  for (const SlopeCheck& check : report.result.checks) {
    const std::string layer = OverreachLayer(check.slope);
    const int colour = SlopeColour(check.slope);
    // Labels are keyed per check by the worst point rounded to whole drawing units together with
    // the overreach text. Parts that share both get one label, but different checks can still
    // label the same place.
    std::set<std::pair<std::string, std::string>> labelled;
    for (const OverreachPart& part : check.parts) {
      const TAcadPoint a = toDrawing(part.from), b = toDrawing(part.to);
      DxfLineStyle lineStyle;
      lineStyle.colour = colour;
      // A part shorter than a millionth of a metre in plan is marked with a circle of a third of
      // the text height instead of a near-zero line.
      if (std::hypot(b.x - a.x, b.y - a.y) > 1e-6 * u) {
        AddDxfLine(doc, layer, a, b, lineStyle);
      } else {
        DxfCircle mark{layer, a, h / 3.0, lineStyle};
        AddDxfCircle(doc, mark);
      }
      const TAcadPoint at = toDrawing(part.worst);
      const std::string text = "+" + Metres(part.overreach);
      const std::string place = FormatFixed(at.x, 0) + "," + FormatFixed(at.y, 0);
      // A failed insert means this place and value are already labelled.
      if (!labelled.insert({place, text}).second) continue;
      AppendText(doc, layer, at, h * 0.6, text, colour);
    }
  }
  AppendBuildingsAndPoints(doc, report, style);
  // The text blocks to the right of the site, one below the other.
  double xmax = -std::numeric_limits<double>::infinity(), ymax = xmax;
  for (const TAcadPoint& v : report.envelope.Site().boundary) {
    xmax = std::max(xmax, v.x * u);
    ymax = std::max(ymax, v.y * u);
  }
  std::vector<std::string> block;
  for (SlopeKind kind : kKinds) {
    if (!report.envelope.HasSlope(kind)) continue;
    for (const std::string& line : SlopeSummaryLines(report, kind)) block.push_back(line);
    // An empty line follows each slope block. It is not drawn but still advances y, leaving a gap.
    block.emplace_back();
  }
  for (const std::string& line : AbsoluteHeightLines(report)) block.push_back(line);
  // Lines start level with the top of the site, two text heights to its right, and step down by
  // 1.6 text heights. With h = 300 that is 600 units right and 480 units per line.
  double y = ymax;
  for (const std::string& line : block) {
    if (!line.empty()) AppendText(doc, style.layer, {xmax + 2.0 * h, y, 0.0}, h, line);
    y -= 1.6 * h;
  }
  // Under the text blocks, side by side, each slope's sky-factor verdict table.
  double x = xmax + 2.0 * h;
  for (const SlopeSkyCheck& sky : report.sky) {
    // Comparisons without rows get no table and take no width.
    if (sky.verdict.rows.empty()) continue;
    // SkyVerdictTable builds a complete document; only its entities are copied in, and the tables
    // sit one text height below their titles.
    AppendEntitiesOf(doc, SkyVerdictTable(sky.verdict, {x, y - h, 0.0}, style.layer, h));
    AppendText(doc, style.layer, {x, y, 0.0}, h, SkyTableTitle(sky));
    // Each table advances x by 31 text heights, the 27-high table plus a gap of 4; with h = 300
    // that is 9300 units.
    x += kVerdictTableWidth * h;
  }
}

std::string SlopeCheckJson(const SlopeCheckReport& report) {
  const SlopeEnvelope& e = report.envelope;
  JsonValue json;
  json["zone"] = e.Conditions().zone->name;
  json["far_percent"] = e.Conditions().farPercent;
  json["far_applied_percent"] = e.FarApplied();
  json["verdict"] = SlopeVerdict(report);
  json["probes"] = JsonValue::array();
  for (const SlopeProbe& p : report.probes) {
    JsonValue probe;
    // Probe positions are written as given, in drawing units.
    probe["x"] = p.at.x;
    probe["y"] = p.at.y;
    probe["road_m"] = JsonNumber(p.road);
    probe["adjacent_m"] = JsonNumber(p.adjacent);
    probe["north_m"] = JsonNumber(p.north);
    probe["absolute_m"] = JsonNumber(p.absolute);
    probe["limit_m"] = JsonNumber(p.lowest);
    json["probes"].push_back(std::move(probe));
  }
  json["checks"] = JsonValue::array();
  for (const SlopeCheck& c : report.result.checks) {
    JsonValue check;
    check["slope"] = SlopeKindName(c.slope);
    check["region"] = c.region;
    check["fits"] = c.fits;
    check["overreach_m"] = c.overreach;
    check["verdict"] = SlopeMet(report, c) ? kVerdictOk : kVerdictNg;
    // Both fields look up the same comparison that SlopeMet uses for the verdict, so closest and
    // points match the verdict written above.
    check["closest"] = ClosestJson(SkyCheckOf(report, c));
    check["points"] = PointsJson(report, SkyCheckOf(report, c));
    json["checks"].push_back(std::move(check));
  }
  // Heights and the overreach to the millimetre, sky factors to the thousandth; places and
  // percentages as they are.
  const JsonLayout layout{{{"road_m", 3},
                           {"adjacent_m", 3},
                           {"north_m", 3},
                           {"absolute_m", 3},
                           {"limit_m", 3},
                           {"overreach_m", 3},
                           {"planned", 3},
                           {"conforming", 3}},
                          {}};
  // The layout rounds only the named fields; a newline ends the text.
  return JsonText(json, layout) + "\n";
}

}  // namespace vorn
