/*
 * Reads what the designer picks in the CAD into the workspace's typed lists, turns every kind into
 * straight edges in AryLine, and copies those edges out as the building. PickBuilding drives the
 * order: screen selection, ReadPickedEntities, ConvertPickedEntities, then CopyToBuildingEdges.
 * The conversions share the Workspace lists and depend on their order: PolylinesToLines appends
 * arcs for bulged segments, which ArcsToLines must then cut into chords. Each step appends to
 * AryLine, so the edge list grows through the whole chain.
 */
#include "acquisition/building_pick.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "geometry/point_ops.h"

namespace vorn {

namespace {

// Degrees per radian: the CAD gives arc angles in radians, while TArcEnt keeps them in degrees.
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kDegToRad = kPi / 180.0;
const TAcadPoint kUp{0.0, 0.0, 1.0};

// Edges added by the conversions default to a +z normal and carry no thickness.
TLineEnt Edge(const TAcadPoint& st, const TAcadPoint& ed, const TAcadPoint& code210 = kUp) {
  TLineEnt e;
  e.st = st;
  e.ed = ed;
  e.code210 = code210;
  return e;
}

// Lifts along world z whatever the entity's normal is.
TAcadPoint Raised(const TAcadPoint& p, double t) { return {p.x, p.y, p.z + t}; }

// Thickness and normal are kept so that ExtrudeLines can lift the line along its own normal.
void ReadLine(cad::CadEntity& e, Workspace& ws) {
  TLineEnt line = Edge(e.StartPoint(), e.EndPoint(), e.Normal());
  line.atumi = e.Thickness();
  ws.AryLine.push_back(line);
}

void ReadCircle(cad::CadEntity& e, Workspace& ws) {
  TCircleEnt c;
  c.center = e.center();
  c.hankei = e.Radius();
  c.atumi = e.Thickness();
  c.code210 = e.Normal();
  ws.AryCircle.push_back(c);
}

void ReadArc(cad::CadEntity& e, Workspace& ws) {
  TArcEnt a;
  a.center = e.center();
  a.hankei = e.Radius();
  a.atumi = e.Thickness();
  a.stdeg = e.StartAngle() * kRadToDeg;
  a.eddeg = e.EndAngle() * kRadToDeg;
  a.code210 = e.Normal();
  ws.AryArc.push_back(a);
}

// The ellipse is kept with its major axis and its start and end parameters in radians,
// which is what EllipsesToLines walks.
void ReadEllipse(cad::CadEntity& e, Workspace& ws) {
  TEllipseEnt el;
  el.center = e.center();
  el.henpei = e.RadiusRatio();
  el.endpoint = e.MajorAxis();
  el.kaisi = e.StartParameter();
  el.owari = e.EndParameter();
  el.code210 = e.Normal();
  ws.AryEllipse.push_back(el);
}

enum class PolylineKind { kLight, k2d, k3d };

// A polyline is stored as one header plus vertex records that share its handle; PolylinesToLines
// later joins them again by that handle. Light and 2D polylines take every vertex's z from the
// header's elevation, while 3D polylines keep their own z and have no bulge, elevation, thickness
// or normal set.
void ReadPolyline(cad::CadEntity& e, PolylineKind kind, Workspace& ws) {
  TLwpEnt header;
  header.hand = e.Handle();
  header.code70 = e.Closed() ? 1 : 0;
  if (kind != PolylineKind::k3d) {
    header.code38 = e.Elevation();
    header.code39 = e.Thickness();
    header.atumi = header.code39;
    header.code210 = e.Normal();
  }
  ws.AryLwp.push_back(header);
  const std::size_t perVertex = kind == PolylineKind::kLight ? 2 : 3;
  // Light polylines give 2 coordinates per vertex and the others give 3, so 8 coordinates from a
  // light polyline make 4 vertices.
  const std::size_t count = e.Coordinates().size() / perVertex;
  for (std::size_t j = 0; j < count; ++j) {
    const TAcadPoint p = e.Coordinate(static_cast<int>(j));
    TLwpEle vertex;
    vertex.hand = header.hand;
    vertex.code10 = {p.x, p.y, kind == PolylineKind::k3d ? p.z : header.code38};
    vertex.code42 = kind == PolylineKind::k3d ? 0.0 : e.GetBulge(static_cast<int>(j));
    ws.AryLwpEle.push_back(vertex);
  }
}

}  // namespace

// Every list is emptied first, so a new pick never mixes with an earlier one. The returned count
// covers lines, circles and polylines only.
int ReadPickedEntities(cad::CadSelectionSet& selection, Workspace& ws) {
  ws.AryLine.clear();
  ws.AryCircle.clear();
  ws.AryEllipse.clear();
  ws.AryArc.clear();
  ws.AryLwp.clear();
  ws.AryLwpEle.clear();
  ws.AryFace.clear();
  ws.AryInsert.clear();
  ws.AryPointEnt.clear();
  ws.AryText.clear();
  const int count = selection.Count();
  for (int i = 0; i < count; ++i) {
    // Entities of any other kind are skipped.
    const cad::CadEntityPtr entity = selection.Item(i);
    const std::string kind = entity->EntityName();
    if (kind == cad::kAcDbLine) {
      ReadLine(*entity, ws);
    } else if (kind == cad::kAcDbCircle) {
      ReadCircle(*entity, ws);
    } else if (kind == cad::kAcDbArc) {
      ReadArc(*entity, ws);
    } else if (kind == cad::kAcDbEllipse) {
      ReadEllipse(*entity, ws);
    } else if (kind == cad::kAcDbPolyline) {
      ReadPolyline(*entity, PolylineKind::kLight, ws);
    } else if (kind == cad::kAcDb2dPolyline) {
      ReadPolyline(*entity, PolylineKind::k2d, ws);
    } else if (kind == cad::kAcDb3dPolyline) {
      ReadPolyline(*entity, PolylineKind::k3d, ws);
    }
  }
  return static_cast<int>(ws.AryLine.size() + ws.AryCircle.size() + ws.AryLwp.size());
}

// A thick line becomes its base, a top copy moved by normal times thickness, and two uprights from
// the base ends to the top. For example, (0,0,0)-(10,0,0) with thickness 3 and normal +z adds
// (0,0,3)-(10,0,3), (0,0,0)-(0,0,3) and (10,0,0)-(10,0,3). The base is then reset to zero
// thickness and a +z normal.
void ExtrudeLines(Workspace& ws) {
  // Only the lines present now: the edges appended here have no thickness.
  const std::size_t count = ws.AryLine.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (ws.AryLine[i].atumi == 0.0) continue;
    const double t = ws.AryLine[i].atumi;
    const TAcadPoint n = ws.AryLine[i].code210;
    const TAcadPoint lift = ScalePoint(n, t);
    const TLineEnt top = Edge(AddPoint(ws.AryLine[i].st, lift), AddPoint(ws.AryLine[i].ed, lift));
    ws.AryLine.push_back(top);
    TLineEnt& source = ws.AryLine[i];  // re-read: the list may have grown
    source.atumi = 0.0;
    source.code210 = kUp;
    const TAcadPoint st = source.st;
    const TAcadPoint ed = source.ed;
    ws.AryLine.push_back(Edge(st, top.st));
    ws.AryLine.push_back(Edge(ed, top.ed));
  }
}

// For each header, the whole vertex list is scanned for vertices with its handle. Straight
// segments become lines, and bulged ones become arcs that carry the polyline's thickness. Only the
// straight edges of this polyline are thickened here, each with a top copy and two uprights.
void PolylinesToLines(Workspace& ws) {
  for (const TLwpEnt& p : ws.AryLwp) {
    std::vector<TLwpEle> vertices;
    for (const TLwpEle& v : ws.AryLwpEle) {
      if (v.hand == p.hand) vertices.push_back(v);
    }
    if (vertices.empty()) continue;
    // Bit 1 of code70 marks a closed polyline: 4 vertices become 5, giving 4 segments.
    if (p.code70 & 1) vertices.push_back(vertices.front());
    const std::size_t firstLine = ws.AryLine.size();
    for (std::size_t k = 0; k + 1 < vertices.size(); ++k) {
      if (vertices[k].code42 == 0.0) {
        ws.AryLine.push_back(Edge(vertices[k].code10, vertices[k + 1].code10, p.code210));
        continue;
      }
      const BulgeArcResult arc =
          BulgeArc(vertices[k].code10, vertices[k + 1].code10, vertices[k].code42);
      TArcEnt a;
      a.center = arc.centre;
      a.hankei = arc.radius;
      a.stdeg = arc.startAngle * kRadToDeg;
      a.eddeg = arc.endAngle * kRadToDeg;
      a.atumi = p.atumi;
      a.code210 = p.code210;
      ws.AryArc.push_back(a);
    }
    const std::size_t lastLine = ws.AryLine.size();
    const double t = p.atumi;
    // With no straight edges (every segment bulged) or no thickness, there is nothing to lift.
    if (lastLine == firstLine || t == 0.0) continue;
    // Polyline thickness always lifts along +z.
    for (std::size_t q = firstLine; q < lastLine; ++q) {
      const TLineEnt line = ws.AryLine[q];
      ws.AryLine.push_back(Edge(Raised(line.st, t), Raised(line.ed, t), line.code210));
      ws.AryLine.push_back(Edge(line.st, Raised(line.st, t), line.code210));
      ws.AryLine.push_back(Edge(Raised(line.ed, t), line.ed, line.code210));
    }
  }
}

// The arc runs from its start angle to its end angle, adding 2π when the start is the larger.
// Points fall at whole steps from the start, and the end point is always added. For example, 0° to
// 95° with a 10° step gives n = 9, so 10 points from 0° to 90° plus 95°, which makes 10 chords.
void ArcsToLines(Workspace& ws, double stepDegrees) {
  const double step = stepDegrees * kDegToRad;
  for (const TArcEnt& arc : ws.AryArc) {
    const double a0 = arc.stdeg * kDegToRad;
    const double a1 = arc.eddeg * kDegToRad;
    double sweep = a1 - a0;
    if (a0 > a1) sweep += 2 * kPi;
    // Angles that are not numbers (or absurdly far apart) from a misbehaving CAD are skipped
    // rather than cut into an unbounded number of chords.
    if (!std::isfinite(sweep) || sweep > 4 * kPi) continue;
    const int n = static_cast<int>(std::trunc(sweep / step));
    std::vector<TAcadPoint> points;
    for (int k = 0; k <= n; ++k)
      points.push_back(PolarPoint(arc.center, a0 + k * step, arc.hankei));
    points.push_back(PolarPoint(arc.center, a1, arc.hankei));
    const std::size_t firstChord = ws.AryLine.size();
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
      ws.AryLine.push_back(Edge(points[k], points[k + 1], arc.code210));
    }
    const std::size_t lastChord = ws.AryLine.size();
    const double t = arc.atumi;
    if (t == 0.0) continue;
    // A thick arc gets a lifted copy of each chord, then an upright at each chord's start and one
    // more at the last chord's end.
    for (std::size_t q = firstChord; q < lastChord; ++q) {
      const TLineEnt chord = ws.AryLine[q];
      ws.AryLine.push_back(Edge(Raised(chord.st, t), Raised(chord.ed, t), chord.code210));
    }
    for (std::size_t q = firstChord; q < lastChord; ++q) {
      const TLineEnt chord = ws.AryLine[q];
      ws.AryLine.push_back(Edge(chord.st, Raised(chord.st, t), chord.code210));
      if (q + 1 == lastChord)
        ws.AryLine.push_back(Edge(chord.ed, Raised(chord.ed, t), chord.code210));
    }
  }
}

// For a 10° step, n = trunc(36 − 0.5) + 1 = 36 vertices at 0° to 350°, and the modulo closes the
// last chord back to the vertex at 0°. Each vertex is built in the circle's own plane, mapped with
// its normal, then moved to the centre.
void CirclesToLines(Workspace& ws, double stepDegrees) {
  // Every vertex, the one at angle 0 included: leaving it out would cut a chord across the
  // circle and lose a sliver of the building.
  const int n = static_cast<int>(std::trunc(360.0 / stepDegrees - 0.5)) + 1;
  for (const TCircleEnt& c : ws.AryCircle) {
    std::vector<TAcadPoint> vertices;
    for (int k = 0; k < n; ++k) {
      const double a = k * stepDegrees * kDegToRad;
      const TAcadPoint inPlane{c.hankei * std::cos(a), c.hankei * std::sin(a), 0.0};
      vertices.push_back(AddPoint(OcsToWcs(inPlane, c.code210), c.center));
    }
    for (int k = 0; k < n; ++k) ws.AryLine.push_back(Edge(vertices[k], vertices[(k + 1) % n]));
  }
}

// A point at parameter s is centre + u·L·cos s − w·L·ratio·sin s, where u is the unit major axis,
// w is u × normal and L is the major axis length. A zero-length axis or a non-positive step skips
// the ellipse.
void EllipsesToLines(Workspace& ws, double stepDegrees) {
  const double step = stepDegrees * kDegToRad;
  for (const TEllipseEnt& el : ws.AryEllipse) {
    const double length = std::sqrt(el.endpoint.x * el.endpoint.x + el.endpoint.y * el.endpoint.y +
                                    el.endpoint.z * el.endpoint.z);
    if (!(length > 0.0) || !(step > 0.0)) continue;
    const TAcadPoint u = ScalePoint(el.endpoint, 1.0 / length);
    const TAcadPoint w = CrossProduct(u, el.code210);
    const auto at = [&](double s) {
      return AddPoint(AddPoint(el.center, ScalePoint(u, length * std::cos(s))),
                      ScalePoint(w, -length * el.henpei * std::sin(s)));
    };
    if (!std::isfinite(el.kaisi) || !std::isfinite(el.owari)) continue;
    // An elliptical arc through parameter 0 ends at a smaller parameter than it starts; no
    // ellipse runs more than once round.
    const double end =
        std::min(el.owari > el.kaisi ? el.owari : el.owari + 2 * kPi, el.kaisi + 2 * kPi);
    double s = el.kaisi;
    TAcadPoint previous = at(s);
    while (s < end) {
      s = std::min(s + step, end);
      const TAcadPoint next = at(s);
      if (!SamePoint3D(previous, next, kSamePointTol)) ws.AryLine.push_back(Edge(previous, next));
      previous = next;
    }
  }
}

// Lines are extruded first, so the edges that later conversions append are never lifted a second
// time by ExtrudeLines.
void ConvertPickedEntities(Workspace& ws) {
  ExtrudeLines(ws);
  PolylinesToLines(ws);
  ArcsToLines(ws, kCurveStepDegrees);
  CirclesToLines(ws, kCurveStepDegrees);
  EllipsesToLines(ws, kCurveStepDegrees);
  ws.ClearAryEnt();
}

// BuildingEdges receives a copy of all edges. The result flags any endpoint with a negative x, y
// or z, and raises gbzmax to the highest z found.
BuildingCopy CopyToBuildingEdges(Workspace& ws) {
  BuildingCopy copy;
  ws.BuildingEdges = ws.AryLine;
  for (const TLineEnt& e : ws.BuildingEdges) {
    for (const TAcadPoint* p : {&e.st, &e.ed}) {
      if (p->x < 0 || p->y < 0 || p->z < 0) copy.negativeCoordinate = true;
      if (p->z > copy.gbzmax) copy.gbzmax = p->z;
    }
  }
  return copy;
}

// The main window is minimised so the designer can pick in the CAD, and restored before any
// return. A cancel returns without a message. Any other CAD error shows a message, and a further
// failing Count call marks the CAD as gone and extends that message. In every early return,
// accepted stays false.
PickResult PickBuilding(cad::CadDocument& document, cad::CadSelectionSet& selection, Workspace& ws,
                        const cad::CadLink& link, cad::MainWindowState& mainWindow) {
  PickResult result;
  mainWindow.Minimize();
  const auto utility = document.Utility();
  utility->Prompt(kPromptSelectBuilding);
  bool cancelled = false;
  bool gone = false;
  try {
    selection.SelectOnScreen();
  } catch (const cad::CadCancelled&) {
    // The CAD has said so on its command line; a cancel is not a failure.
    cancelled = true;
  } catch (const cad::CadError&) {
    // A CAD that no longer answers at all has ended or lost the connection: the designer needs
    // to know that, not only that the selection failed.
    try {
      selection.Count();
    } catch (const cad::CadError&) {
      gone = true;
    }
    link.messages.ShowMessage(gone ? std::string(kSelectionFailed) + kCadGoneLine
                                   : std::string(kSelectionFailed));
  }
  link.clock.Sleep(200);
  mainWindow.Restore();
  if (cancelled || gone) return result;
  // An empty pick returns before anything is read, so the workspace lists keep their earlier
  // contents.
  if (selection.Count() == 0) {
    utility->Prompt(kPromptNothingSelected);
    return result;
  }
  utility->Prompt(kPromptSelected);
  link.clock.Sleep(200);
  ReadPickedEntities(selection, ws);
  ConvertPickedEntities(ws);
  result.copy = CopyToBuildingEdges(ws);
  result.accepted = true;
  return result;
}

}  // namespace vorn
