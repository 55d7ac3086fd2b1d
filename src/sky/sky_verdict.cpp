#include "sky/sky_verdict.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "base/json_text.h"
#include "base/number_format.h"

namespace vorn {

namespace {

constexpr double kThousandthSlack = 1e-6;  // of a thousandth

JsonValue JsonNumber(const std::optional<double>& v) { return v ? JsonValue(*v) : JsonValue(); }

std::string VerdictWord(bool ok) { return ok ? "OK" : "NG"; }

// planned − conforming in thousandths, or the least value when either is missing.
double Difference(const SkyVerdictPoint& p) {
  if (!p.planned || !p.conforming) return -std::numeric_limits<double>::infinity();
  return std::round((*p.planned - *p.conforming) * 1000.0);
}

std::string SignedFixed(double v) { return (v >= 0 ? "+" : "") + FormatFixed(v, 3); }

void Cell(DxfDocument& dxf, const std::string& layer, double h, double x, double y, int justify,
          const std::string& text) {
  DxfText t;
  t.layer = layer;
  t.position = {x, y, 0.0};
  t.height = h;
  t.text = text;
  t.alignment = DxfText::Alignment{justify, 2, {x, y, 0.0}};
  AddDxfText(dxf, t);
}

void Rule(DxfDocument& dxf, const std::string& layer, double x1, double y1, double x2, double y2) {
  AddDxfLine(dxf, layer, {x1, y1, 0.0}, {x2, y2, 0.0});
}

// Column edges of the table in text heights: point, planned, conforming, difference, verdict.
constexpr std::array<double, 6> kColumnEdges = {0, 5, 11, 17, 23, 27};

}  // namespace

BuildingSkyFactor SkyFactorOf(Workspace& ws, const SkyProjectionParameters& p, double scale,
                              SkyVariant variant, RunMonitor& monitor) {
  BuildingSkyFactor r;
  r.line = GetTenkuLine(ws, p, monitor);
  double naisetu = 0.0, gaisetu = 0.0;
  if (r.line == SkyLineResult::kTraced && GetTenkuRitu(ws, {p.radius, scale}, naisetu, gaisetu)) {
    r.factor = variant == SkyVariant::kInscribed ? naisetu : gaisetu;
  }
  ws.AryLine.clear();
  return r;
}

BuildingInPlace::BuildingInPlace(Workspace& ws, LineList& building) : ws_(ws), building_(building) {
  std::swap(ws_.BuildingEdges, building_);
}

BuildingInPlace::~BuildingInPlace() { std::swap(ws_.BuildingEdges, building_); }

double RoundDownThousandths(double value) {
  return std::floor(value * 1000.0 + kThousandthSlack) / 1000.0;
}

double RoundUpThousandths(double value) {
  return std::ceil(value * 1000.0 - kThousandthSlack) / 1000.0;
}

SkyVerdict JudgeSkyFactors(const std::vector<SkyVerdictPoint>& points, double marginPoints) {
  SkyVerdict v;
  v.margin = marginPoints;
  const double margin = std::round(marginPoints * 1000.0);
  double least = std::numeric_limits<double>::infinity();
  for (const SkyVerdictPoint& given : points) {
    SkyVerdictRow row{given, false};
    if (given.planned) row.point.planned = RoundDownThousandths(*given.planned);
    if (given.conforming) row.point.conforming = RoundUpThousandths(*given.conforming);
    const double difference = Difference(row.point);
    row.ok = std::isfinite(difference) && difference >= margin;
    if (difference < least || v.closest < 0) {
      least = difference;
      v.closest = static_cast<int>(v.rows.size());
    }
    v.rows.push_back(std::move(row));
  }
  v.ok = !v.rows.empty() &&
         std::all_of(v.rows.begin(), v.rows.end(), [](const SkyVerdictRow& r) { return r.ok; });
  return v;
}

std::string SkyVerdictJson(const SkyVerdict& v) {
  JsonValue json;
  json["verdict"] = VerdictWord(v.ok);
  json["margin"] = v.margin;
  json["closest"] = v.closest < 0
                        ? JsonValue()
                        : JsonValue(v.rows[static_cast<std::size_t>(v.closest)].point.name);
  json["points"] = JsonValue::array();
  for (const SkyVerdictRow& row : v.rows) {
    const SkyVerdictPoint& p = row.point;
    JsonValue point;
    point["name"] = p.name;
    point["x"] = p.x;
    point["y"] = p.y;
    point["plane_m"] = p.planeMetres;
    point["planned"] = JsonNumber(p.planned);
    point["conforming"] = JsonNumber(p.conforming);
    point["verdict"] = VerdictWord(row.ok);
    json["points"].push_back(std::move(point));
  }
  // Every figure in thousandths, as the grid shows them; one point to a line.
  const JsonLayout layout{
      {{"margin", 3}, {"x", 3}, {"y", 3}, {"plane_m", 3}, {"planned", 3}, {"conforming", 3}},
      {"points"}};
  return JsonText(json, layout) + "\n";
}

DxfDocument SkyVerdictTable(const SkyVerdict& v, const TAcadPoint& topLeft,
                            const std::string& layer, double h) {
  DxfDocument dxf;
  AddFrameOpening(dxf);
  const double row = 2.0 * h;
  const double x0 = topLeft.x, y0 = topLeft.y;
  const auto n = static_cast<double>(v.rows.size());
  const double right = x0 + kColumnEdges.back() * h;
  for (double k = 0; k <= n + 1; ++k) Rule(dxf, layer, x0, y0 - k * row, right, y0 - k * row);
  for (double edge : kColumnEdges) {
    Rule(dxf, layer, x0 + edge * h, y0, x0 + edge * h, y0 - (n + 1) * row);
  }
  const auto middle = [&](std::size_t c) {
    return x0 + (kColumnEdges[c] + kColumnEdges[c + 1]) * h / 2.0;
  };
  const std::array<const char*, 5> titles = {"測定点", "計画", "適合", "差", "判定"};
  for (std::size_t c = 0; c < titles.size(); ++c)
    Cell(dxf, layer, h, middle(c), y0 - h, 1, titles[c]);
  for (std::size_t i = 0; i < v.rows.size(); ++i) {
    const SkyVerdictPoint& p = v.rows[i].point;
    const double y = y0 - (static_cast<double>(i) + 1.5) * row;
    const double difference = Difference(p);
    const std::array<std::string, 5> cells = {
        p.name, p.planned ? FormatFixed(*p.planned, 3) : "-",
        p.conforming ? FormatFixed(*p.conforming, 3) : "-",
        std::isfinite(difference) ? SignedFixed(difference / 1000.0) : "-",
        VerdictWord(v.rows[i].ok)};
    for (std::size_t c = 0; c < cells.size(); ++c) Cell(dxf, layer, h, middle(c), y, 1, cells[c]);
  }
  const double below = y0 - (n + 1) * row;
  Cell(dxf, layer, h, x0, below - h, 0,
       "天空率判定 " + VerdictWord(v.ok) + " (余裕 " + FormatFixed(v.margin, 3) + ")");
  if (v.closest >= 0) {
    Cell(dxf, layer, h, x0, below - 2.5 * h, 0,
         "最小差 " + v.rows[static_cast<std::size_t>(v.closest)].point.name);
  }
  AddFrameClosing(dxf);
  return dxf;
}

TAcadPoint VerdictTablePlace(const SkyVerdict& v, double textHeight) {
  double right = 0.0, top = 0.0;
  for (std::size_t i = 0; i < v.rows.size(); ++i) {
    const SkyVerdictPoint& p = v.rows[i].point;
    right = i == 0 ? p.x : std::max(right, p.x);
    top = i == 0 ? p.y : std::max(top, p.y);
  }
  return {right + 5.0 * textHeight, top, 0.0};
}

}  // namespace vorn
