// The shadow shape table (日影形状算定表) of an application under the shadow regulation: for
// each time of the hourly run the sun's azimuth, altitude and shadow-length ratio, and for each
// top vertex of the building above the measurement plane the length of its shadow and where
// the shadow's tip lies, so that an examiner can recompute every corner of the hourly shadows.
#pragma once

#include <string>
#include <vector>

#include "dxf/dxf_document.h"
#include "geometry/records.h"
#include "geometry/workspace.h"

namespace vorn {

inline constexpr const char* kShadowShapeTableTitle = "日影形状算定表";

// A corner of the building above the plane, numbered from 1 in the order the building's
// edges first reach it.
struct ShapeVertex {
  int number = 0;
  TAcadPoint at;             // drawing units; z its height in the drawing
  double heightAbove = 0.0;  // above the plane, drawing units
};

struct ShapeTableTime {
  double t = 0.0;               // hours as the hourly run steps them
  double azimuthDegrees = 0.0;  // from due south, positive toward the west
  double altitudeDegrees = 0.0;
  double ratio = 0.0;            // shadow length per unit of height above the plane
  std::vector<TAcadPoint> tips;  // per vertex, on the plane
};

struct ShadowShapeTable {
  std::vector<ShapeVertex> vertices;
  std::vector<ShapeTableTime> times;  // only the times with a sun position
};

// The top vertices: the ends of the building's edges above the plane, one per plan position
// (the highest; the ends below it on the same plumb line cast their shadow along its shadow).
std::vector<ShapeVertex> TopVertices(const LineList& edges, double planeHeight);

// The table of the times first, first + step, ... up to last, stepped as the hourly diagram
// steps them; a time without a sun position casts no shadow and has no row.
ShadowShapeTable MakeShadowShapeTable(const SunState& sun, const LineList& edges,
                                      double planeHeight, double first, double last, double step);

// The shadow's length of a vertex at a time, drawing units.
double ShadowLength(const ShapeVertex& vertex, const ShapeTableTime& time);

// One line of column names and one line per time and vertex, tab-separated.
std::string ShadowShapeTableText(const ShadowShapeTable& table);

// The same rows as a ruled table whose top-left corner is `at` under a title line, and the
// vertex numbers beside their corners in the plan, appended on `layer`.
void AppendShadowShapeTable(DxfDocument& doc, const ShadowShapeTable& table, const TAcadPoint& at,
                            double textHeight, const std::string& layer);

}  // namespace vorn
