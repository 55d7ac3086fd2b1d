#include "shadows/sun_table.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "base/number_format.h"
#include "geometry/point_ops.h"
#include "geometry/sun_position.h"

namespace vorn {

namespace {

constexpr std::array<const char*, 5> kHeaders = {"時刻", "真太陽時", "方位角", "高度", "日影倍率"};
constexpr const char* kNoonCaption = "南中";

SunTableRow RowAt(const SunState& sun, double t) {
  SunTableRow row;
  row.clock = t;
  row.solar = TrueSolarTime(sun, t);
  const SunPos pos = GetSunPos(sun, t, sun.SunDeclination);
  if (!pos.ok) return row;
  row.sunUp = true;
  row.azimuthDegrees = pos.azimuth * 180.0 / kPi;
  row.altitudeDegrees = pos.altitude * 180.0 / kPi;
  row.ratio = pos.ratio;
  return row;
}

// The row's fields in the order of the headers; "-" where there is no sun.
std::array<std::string, 5> Fields(const SunTableRow& row) {
  if (!row.sunUp) return {ClockText(row.clock), ClockText(row.solar), "-", "-", "-"};
  // Due south prints as 0.00, not -0.00.
  const double azimuth = std::fabs(row.azimuthDegrees) < 0.005 ? 0.0 : row.azimuthDegrees;
  return {ClockText(row.clock), ClockText(row.solar), FormatFixed(azimuth, 2),
          FormatFixed(row.altitudeDegrees, 2), FormatFixed(row.ratio, 3)};
}

// The header, the rows, and the noon row, whose clock time follows its caption.
std::vector<std::array<std::string, 5>> TableLines(const SunTable& table) {
  std::vector<std::array<std::string, 5>> lines;
  lines.push_back({kHeaders[0], kHeaders[1], kHeaders[2], kHeaders[3], kHeaders[4]});
  for (const SunTableRow& row : table.rows) lines.push_back(Fields(row));
  lines.push_back(Fields(table.noon));
  lines.back()[0] = std::string(kNoonCaption) + " " + ClockText(table.noon.clock);
  return lines;
}

}  // namespace

SunTable MakeSunTable(const SunState& sun, double first, double last, double step) {
  SunTable table;
  for (double t = first; t <= last; t += step) table.rows.push_back(RowAt(sun, t));
  table.noon = RowAt(sun, SolarNoon(sun));
  return table;
}

std::string ClockText(double hours) {
  const long long seconds = std::llround(hours * 3600.0);
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  return text;
}

std::string SunTableText(const SunTable& table) {
  std::string text;
  for (const auto& fields : TableLines(table)) {
    for (std::size_t i = 0; i < fields.size(); ++i) text += (i == 0 ? "" : "\t") + fields[i];
    text += "\n";
  }
  return text;
}

DxfDocument SunTableDrawing(const SunTable& table, double x, double y, double textHeight,
                            const std::string& layer) {
  const double rowHeight = 2.0 * textHeight;
  const std::array<double, 5> widths = {8 * textHeight, 6 * textHeight, 5 * textHeight,
                                        5 * textHeight, 5 * textHeight};
  double width = 0.0;
  for (double w : widths) width += w;
  const std::vector<std::array<std::string, 5>> lines = TableLines(table);

  DxfDocument dxf;
  AddFrameOpening(dxf, true);
  const auto rows = static_cast<int>(lines.size());
  for (int r = 0; r <= rows; ++r) {
    const double ry = y - r * rowHeight;
    AddDxfLine(dxf, layer, {x, ry, 0.0}, {x + width, ry, 0.0});
  }
  double cx = x;
  for (std::size_t c = 0; c <= widths.size(); ++c) {
    AddDxfLine(dxf, layer, {cx, y, 0.0}, {cx, y - rows * rowHeight, 0.0});
    if (c < widths.size()) cx += widths[c];
  }
  for (int r = 0; r < rows; ++r) {
    cx = x;
    const double baseline = y - (r + 1) * rowHeight + rowHeight / 2;
    for (std::size_t c = 0; c < widths.size(); ++c) {
      // Centred in the cell (72 = 1 centre, 73 = 2 middle).
      const TAcadPoint centre{cx + widths[c] / 2, baseline, 0.0};
      DxfText text;
      text.layer = layer;
      text.position = centre;
      text.height = textHeight;
      text.text = lines[static_cast<std::size_t>(r)][c];
      text.alignment = DxfText::Alignment{1, 2, centre};
      AddDxfText(dxf, text);
      cx += widths[c];
    }
  }
  AddFrameClosing(dxf);
  return dxf;
}

}  // namespace vorn
