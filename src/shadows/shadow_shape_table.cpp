#include "shadows/shadow_shape_table.h"

#include <array>
#include <cmath>

#include "base/number_format.h"
#include "geometry/point_ops.h"
#include "geometry/sun_position.h"

namespace vorn {

namespace {

constexpr double kRadToDeg = 180.0 / kPi;
constexpr double kUnitsPerMetre = 1000.0;
constexpr std::size_t kColumns = 11;
constexpr std::array<const char*, kColumns> kHeaders = {
    "時刻", "方位角", "高度", "影倍率", "点", "X", "Y", "高さ", "影の長さ", "影端X", "影端Y"};
// Column widths in text heights: room for a coordinate of six integer digits and a decimal.
constexpr std::array<double, kColumns> kWidths = {5, 6, 5, 5, 3, 9, 9, 5, 6, 9, 9};

using Row = std::array<std::string, kColumns>;

std::string Metres(double units) { return FormatFixed(units / kUnitsPerMetre, 3); }

// Due south prints as 0.0000, not -0.0000.
std::string Degrees(double degrees) {
  return FormatFixed(std::fabs(degrees) < 5e-5 ? 0.0 : degrees, 4);
}

// The time's fields, then the vertex's.
Row TableRow(const ShapeTableTime& time, const ShapeVertex& v, std::size_t k) {
  const TAcadPoint& tip = time.tips[k];
  return {TimeToHM(time.t),           Degrees(time.azimuthDegrees), Degrees(time.altitudeDegrees),
          FormatFixed(time.ratio, 4), std::to_string(v.number),     FormatFixed(v.at.x, 1),
          FormatFixed(v.at.y, 1),     Metres(v.heightAbove),        Metres(ShadowLength(v, time)),
          FormatFixed(tip.x, 1),      FormatFixed(tip.y, 1)};
}

std::vector<Row> TableRows(const ShadowShapeTable& table) {
  std::vector<Row> rows;
  for (const ShapeTableTime& time : table.times) {
    for (std::size_t k = 0; k < table.vertices.size(); ++k) {
      rows.push_back(TableRow(time, table.vertices[k], k));
    }
  }
  return rows;
}

void AppendCellText(DxfDocument& doc, const std::string& layer, const TAcadPoint& centre,
                    double height, const std::string& text) {
  DxfText t;
  t.layer = layer;
  t.position = centre;
  t.height = height;
  t.text = text;
  t.alignment = DxfText::Alignment{1, 2, centre};  // centred in the cell
  AddDxfText(doc, t);
}

void AppendLeftText(DxfDocument& doc, const std::string& layer, const TAcadPoint& at, double height,
                    const std::string& text) {
  DxfText t;
  t.layer = layer;
  t.position = at;
  t.height = height;
  t.text = text;
  AddDxfText(doc, t);
}

}  // namespace

std::vector<ShapeVertex> TopVertices(const LineList& edges, double planeHeight) {
  std::vector<ShapeVertex> vertices;
  for (const TLineEnt& e : edges) {
    for (const TAcadPoint* p : {&e.st, &e.ed}) {
      if (!(p->z > planeHeight)) continue;
      bool known = false;
      for (ShapeVertex& v : vertices) {
        if (!SamePoint2D(v.at, *p, kSamePointTol)) continue;
        known = true;
        if (p->z > v.at.z) {
          v.at = *p;
          v.heightAbove = p->z - planeHeight;
        }
      }
      if (!known) {
        vertices.push_back({static_cast<int>(vertices.size()) + 1, *p, p->z - planeHeight});
      }
    }
  }
  return vertices;
}

ShadowShapeTable MakeShadowShapeTable(const SunState& sun, const LineList& edges,
                                      double planeHeight, double first, double last, double step) {
  ShadowShapeTable table;
  table.vertices = TopVertices(edges, planeHeight);
  for (double t = first; t <= last; t += step) {
    const SunPos pos = GetSunPos(sun, t, sun.SunDeclination);
    if (!pos.ok) continue;
    ShapeTableTime time;
    time.t = t;
    time.azimuthDegrees = pos.azimuth * kRadToDeg;
    time.altitudeDegrees = pos.altitude * kRadToDeg;
    time.ratio = pos.ratio;
    const double direction = ShadowDirection(sun, pos);
    for (const ShapeVertex& v : table.vertices) {
      time.tips.push_back(ShadowPoint(v.at, planeHeight, direction, pos.ratio));
    }
    table.times.push_back(std::move(time));
  }
  return table;
}

double ShadowLength(const ShapeVertex& vertex, const ShapeTableTime& time) {
  return vertex.heightAbove * time.ratio;
}

std::string ShadowShapeTableText(const ShadowShapeTable& table) {
  std::string text;
  const auto line = [&](const Row& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) text += (i == 0 ? "" : "\t") + fields[i];
    text += "\n";
  };
  Row header;
  for (std::size_t i = 0; i < kColumns; ++i) header[i] = kHeaders[i];
  line(header);
  for (const Row& row : TableRows(table)) line(row);
  return text;
}

void AppendShadowShapeTable(DxfDocument& doc, const ShadowShapeTable& table, const TAcadPoint& at,
                            double textHeight, const std::string& layer) {
  const double h = textHeight;
  const double rowHeight = 2.0 * h;
  double width = 0.0;
  for (double w : kWidths) width += w * h;
  AppendLeftText(doc, layer, {at.x, at.y + 0.6 * h, 0.0}, 1.2 * h, kShadowShapeTableTitle);

  std::vector<Row> rows = TableRows(table);
  Row header;
  for (std::size_t i = 0; i < kColumns; ++i) header[i] = kHeaders[i];
  rows.insert(rows.begin(), header);
  const auto count = static_cast<double>(rows.size());
  for (std::size_t r = 0; r <= rows.size(); ++r) {
    const double y = at.y - static_cast<double>(r) * rowHeight;
    AddDxfLine(doc, layer, {at.x, y, 0.0}, {at.x + width, y, 0.0});
  }
  double x = at.x;
  for (std::size_t c = 0; c <= kColumns; ++c) {
    AddDxfLine(doc, layer, {x, at.y, 0.0}, {x, at.y - count * rowHeight, 0.0});
    if (c < kColumns) x += kWidths[c] * h;
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const double middle = at.y - (static_cast<double>(r) + 0.5) * rowHeight;
    x = at.x;
    for (std::size_t c = 0; c < kColumns; ++c) {
      const double w = kWidths[c] * h;
      // A time's sun values stand on its first row only, so that the times read as blocks.
      const bool repeatedSun = r > 1 && c < 4 && (r - 1) % table.vertices.size() != 0;
      if (!repeatedSun) AppendCellText(doc, layer, {x + w / 2, middle, 0.0}, h, rows[r][c]);
      x += w;
    }
  }
  // The numbers in the plan sit up and right of their corners, clear of the outline's lines.
  for (const ShapeVertex& v : table.vertices) {
    AppendLeftText(doc, layer, {v.at.x + 0.3 * h, v.at.y + 0.3 * h, 0.0}, h,
                   std::to_string(v.number));
  }
}

}  // namespace vorn
