/*
 * Writes a drawing's entities as DXF records through out_, in the form form_ selects: with or
 * without subclass markers, and with or without the whole-drawing R12 layout. Write stores whether
 * attributes follow, then std::visit picks the overload for the entity's kind. The thickness and
 * extrusion helpers put those groups where each form expects them, so each is written at most once
 * per record. Without markers, LWPOLYLINE and ELLIPSE are written as POLYLINE, and counters record
 * how many.
 */
#include "dxf/entity_writer.h"

#include <variant>

#include "base/number_format.h"
#include "dxf/ascii_case.h"
#include "dxf/writer_support.h"

namespace vorn::dxf {
namespace {

// Exact comparison with (0,0,1), the default extrusion, which is then left out.
bool IsWorldZ(const TAcadPoint& p) { return p.x == 0.0 && p.y == 0.0 && p.z == 1.0; }

}  // namespace

void EntityWriter::Write(const Entity& entity, bool attributesFollow) {
  // Stored because the per-kind overloads receive only the common data and the entity data; only
  // INSERT reads it.
  attributesFollow_ = attributesFollow;
  std::visit([&](const auto& data) { Write(entity.common, data); }, entity.data);
}

void EntityWriter::Marker(std::string_view subclass) {
  if (form_.subclassMarkers) out_.Group(100, subclass);
}
void EntityWriter::Flags(int code, int value) { out_.Group(code, Int6(value)); }
// From base 10 the groups are 10, 20, 30; from 210 they are 210, 220, 230.
void EntityWriter::PointGroups(int base, const TAcadPoint& p) {
  out_.Number(base, p.x);
  out_.Number(base + 10, p.y);
  out_.Number(base + 20, p.z);
}
void EntityWriter::Thickness(const EntityCommon& common) {
  if (common.thickness != 0.0) out_.Number(39, common.thickness);
}
void EntityWriter::Extrusion(const EntityCommon& common) {
  if (!IsWorldZ(common.extrusion)) PointGroups(210, common.extrusion);
}
// Outside R12, thickness comes early and extrusion later in InnerExtrusion or ClosingGroups; in
// R12 both come at the end, together.
void EntityWriter::LeadingThickness(const EntityCommon& common) {
  if (!form_.wholeDrawingR12) Thickness(common);
}
void EntityWriter::InnerExtrusion(const EntityCommon& common) {
  if (!form_.wholeDrawingR12) Extrusion(common);
}
void EntityWriter::LateThicknessAndExtrusion(const EntityCommon& common) {
  if (!form_.wholeDrawingR12) return;
  Thickness(common);
  Extrusion(common);
}
void EntityWriter::ClosingGroups(const EntityCommon& common) {
  // Outside R12 this writes only the extrusion, since LeadingThickness has already written the
  // thickness.
  if (form_.wholeDrawingR12) Thickness(common);
  Extrusion(common);
}

void EntityWriter::Write(const EntityCommon& common, const Line& line) {
  out_.OpenRecord("LINE", common);
  Marker("AcDbLine");
  LeadingThickness(common);
  PointGroups(10, line.start);
  PointGroups(11, line.end);
  ClosingGroups(common);
  out_.CloseRecord();
}

void EntityWriter::Write(const EntityCommon& common, const Circle& circle) {
  out_.OpenRecord("CIRCLE", common);
  Marker("AcDbCircle");
  LeadingThickness(common);
  PointGroups(10, circle.centre);
  out_.Number(40, circle.radius);
  ClosingGroups(common);
  out_.CloseRecord();
}

void EntityWriter::Write(const EntityCommon& common, const Arc& arc) {
  out_.OpenRecord("ARC", common);
  Marker("AcDbCircle");
  LeadingThickness(common);
  PointGroups(10, arc.centre);
  out_.Number(40, arc.radius);
  // For ARC outside R12 the extrusion sits between the circle part and the AcDbArc marker; in R12
  // it follows the angles.
  InnerExtrusion(common);
  Marker("AcDbArc");
  out_.Number(50, arc.startAngle);
  out_.Number(51, arc.endAngle);
  LateThicknessAndExtrusion(common);
  out_.CloseRecord();
}

void EntityWriter::Write(const EntityCommon& common, const Point& point) {
  out_.OpenRecord("POINT", common);
  Marker("AcDbPoint");
  PointGroups(10, point.position);
  // POINT puts thickness and extrusion after the position in every form.
  Thickness(common);
  Extrusion(common);
  out_.CloseRecord();
}

void EntityWriter::Write(const EntityCommon& common, const Text& text) {
  out_.OpenRecord("TEXT", common);
  Marker("AcDbText");
  LeadingThickness(common);
  PointGroups(10, text.position);
  out_.Number(40, text.height);
  out_.Name(1, text.text);
  if (text.rotation != 0.0) out_.Number(50, text.rotation);
  if (text.widthFactor != 1.0) out_.Number(41, text.widthFactor);
  // The style is skipped when empty or when it matches STANDARD in any letter case, so "standard"
  // writes nothing.
  if (!text.style.empty() && UpperAscii(text.style) != "STANDARD") out_.TextStyle(text.style);
  if (text.horizontal != 0) Flags(72, text.horizontal);
  const bool aligned = text.horizontal != 0 || text.vertical != 0;
  // The alignment point goes out whenever the text is justified; in R12 also when it is nonzero
  // with default justification. Justification 0/0 at (0,0,0) writes no 11 group.
  if (aligned || (form_.wholeDrawingR12 && text.alignment != TAcadPoint{})) {
    PointGroups(11, text.alignment);
  }
  InnerExtrusion(common);
  Marker("AcDbText");
  if (text.vertical != 0) Flags(73, text.vertical);
  LateThicknessAndExtrusion(common);
  out_.CloseRecord();
}

void EntityWriter::Write(const EntityCommon& common, const Insert& insert) {
  out_.OpenRecord("INSERT", common);
  Marker("AcDbBlockReference");
  if (attributesFollow_) Flags(66, 1);
  out_.Name(2, insert.blockName);
  PointGroups(10, insert.position);
  if (insert.scale.x != 1.0) out_.Number(41, insert.scale.x);
  if (insert.scale.y != 1.0) out_.Number(42, insert.scale.y);
  if (insert.scale.z != 1.0) out_.Number(43, insert.scale.z);
  if (insert.rotation != 0.0) out_.Number(50, insert.rotation);
  ClosingGroups(common);
  out_.CloseRecord();
}

void EntityWriter::Write(const EntityCommon& common, const Polyline& polyline) {
  const bool is3D = (polyline.flags & 8) != 0;
  out_.OpenRecord("POLYLINE", common);
  Marker(is3D ? "AcDb3dPolyline" : "AcDb2dPolyline");
  // 66 is always 1 here, since vertices and SEQEND always follow the header.
  Flags(66, 1);
  // The header point's x and y are zero; its z carries the elevation.
  PointGroups(10, {0.0, 0.0, polyline.elevation});
  LeadingThickness(common);
  Flags(70, polyline.flags);
  ClosingGroups(common);
  out_.CloseRecord();
  for (const auto& vertex : polyline.vertices) {
    out_.OpenPart("VERTEX", common);
    Marker("AcDbVertex");
    Marker(is3D ? "AcDb3dPolylineVertex" : "AcDb2dVertex");
    // An R12 2D vertex at z 0 writes only 10 and 20; any other vertex writes all three.
    if (form_.wholeDrawingR12 && !is3D && vertex.point.z == 0.0) {
      out_.Number(10, vertex.point.x);
      out_.Number(20, vertex.point.y);
    } else {
      PointGroups(10, vertex.point);
    }
    if (vertex.bulge != 0.0) out_.Number(42, vertex.bulge);
    // The saver marks every vertex of a 3D polyline as one; the R12 writer keeps the flags.
    const int flags = is3D && !form_.wholeDrawingR12 ? (vertex.flags | 32) : vertex.flags;
    // A flag value of 0 writes no 70 group; outside R12 a 3D vertex always has at least 32.
    if (flags != 0) Flags(70, flags);
  }
  out_.OpenPart("SEQEND", common);
}

void EntityWriter::Write(const EntityCommon& common, const LwPolyline& polyline) {
  if (!form_.subclassMarkers) {
    ++lwPolylinesAsPolylines_;
    // Closed maps to flag 1; each vertex gets z 0, keeps its bulge and has flags 0.
    Polyline old{polyline.closed ? 1 : 0, polyline.elevation, {}};
    for (const auto& v : polyline.vertices) old.vertices.push_back({{v.x, v.y, 0.0}, v.bulge, 0});
    return Write(common, old);
  }
  out_.OpenRecord("LWPOLYLINE", common);
  Marker("AcDbPolyline");
  // Group 90 carries the vertex count ahead of the vertices.
  out_.Group(90, std::to_string(polyline.vertices.size()));
  Flags(70, polyline.closed ? 1 : 0);
  if (polyline.elevation != 0.0) out_.Number(38, polyline.elevation);
  Thickness(common);
  for (const auto& v : polyline.vertices) {
    out_.Number(10, v.x);
    out_.Number(20, v.y);
    if (v.bulge != 0.0) out_.Number(42, v.bulge);
  }
  Extrusion(common);
  out_.CloseRecord();
}

// R12 has no ELLIPSE: a polyline through points of it, a 3D one when it is tilted.
void EntityWriter::Write(const EntityCommon& common, const Ellipse& ellipse) {
  // With markers the native ELLIPSE is written, with the extrusion between the major axis and the
  // ratio.
  if (form_.subclassMarkers) {
    out_.OpenRecord("ELLIPSE", common);
    Marker("AcDbEllipse");
    PointGroups(10, ellipse.centre);
    PointGroups(11, ellipse.majorAxis);
    Extrusion(common);
    out_.Number(40, ellipse.ratio);
    out_.Number(41, ellipse.startParam);
    out_.Number(42, ellipse.endParam);
    out_.CloseRecord();
    return;
  }
  ++ellipsesAsPolylines_;
  const EllipsePoints sample = SampleEllipse(ellipse, common.extrusion);
  // In the world plane the outline is an ordinary 2D polyline at the centre's height.
  const bool flat = IsWorldZ(common.extrusion) && ellipse.majorAxis.z == 0.0;
  EntityCommon outline = common;
  // The outline always gets extrusion (0,0,1), so no 210 group follows. A tilted outline also
  // loses its thickness.
  outline.extrusion = {0, 0, 1};
  if (!flat) outline.thickness = 0.0;
  // Bit 1 marks closed and bit 8 marks tilted, so a closed tilted ellipse gives 9. Only a flat
  // outline takes the centre's z as its elevation.
  Polyline polyline{(sample.closed ? 1 : 0) | (flat ? 0 : 8), flat ? ellipse.centre.z : 0.0, {}};
  for (const auto& p : sample.points) {
    // Flat points get z 0 and flags 0; tilted points keep their full coordinates with flag 32.
    polyline.vertices.push_back({flat ? TAcadPoint{p.x, p.y, 0.0} : p, 0.0, flat ? 0 : 32});
  }
  // This goes through the Polyline overload; with markers off it writes none of them.
  Write(outline, polyline);
}

}  // namespace vorn::dxf
