#include "shadows/hourly_diagram.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "base/number_format.h"
#include "geometry/northward.h"
#include "geometry/point_ops.h"

namespace vorn {

namespace {

constexpr double kRadToDeg = 57.29577951308232;

bool HasFraction(double t) { return t - std::trunc(t) > 0.0; }

void Extend(PlanBox& box, const TAcadPoint& p) {
  box.xmin = std::min(box.xmin, p.x);
  box.ymin = std::min(box.ymin, p.y);
  box.xmax = std::max(box.xmax, p.x);
  box.ymax = std::max(box.ymax, p.y);
}

// The input segments of one time: footprints, then each edge's shadow and sides. Nothing when
// the run was stopped meanwhile.
std::optional<LineList> ShadowSegments(const Workspace& ws, const SunPos& sun, double h,
                                       RunMonitor& monitor) {
  LineList lines;
  AppendFootprints(ws.BuildingEdges, lines);
  const double direction = ShadowDirection(ws.sun, sun);
  for (const TLineEnt& edge : ws.BuildingEdges) {
    if (!monitor.Running()) return std::nullopt;
    monitor.ProcessMessages();
    AppendEdgeShadow(edge, h, direction, sun.ratio, lines);
  }
  return lines;
}

}  // namespace

std::optional<std::string> CheckHourRange(double firstHour, double lastHour) {
  if (!IsSunTime(firstHour) || !IsSunTime(lastHour)) return std::string(kHourRangeMessage);
  if (lastHour < firstHour) return std::string(kHourOrderMessage);
  return std::nullopt;
}

std::optional<std::string> CheckHourlyTimes(double firstHour, double lastHour, double stepHours) {
  if (!(stepHours >= kMinimumHourStep)) return std::string(kHourStepMessage);
  return CheckHourRange(firstHour, lastHour);
}

int HourlyTimeCount(double firstHour, double lastHour, double stepHours) {
  return static_cast<int>(std::trunc((lastHour - firstHour) / stepHours)) + 1;
}

TAcadPoint NorthmostPoint(const LineList& outline, double northDegrees) {
  if (outline.empty()) return {};
  Northward northward(northDegrees);
  for (const TLineEnt& s : outline) {
    northward.Include(s.st);
    northward.Include(s.ed);
  }
  // The last of the level vertices wins; a segment's end counts only after a start below.
  TAcadPoint best = outline.front().st;
  for (const TLineEnt& s : outline) {
    if (northward.Level(s.st)) {
      best = s.st;
    } else if (northward.Level(s.ed)) {
      best = s.ed;
    }
  }
  return best;
}

std::string HourlyLabel(double t, const SunPos& sun, bool timeOnly) {
  if (timeOnly) return TimeToHM(t);
  return TimeToHM(t) + " " + FormatFixed(sun.azimuth * kRadToDeg, 2) + "%%d";
}

void AppendHourlyOutline(DxfDocument& doc, const LineList& outline, double t, const SunPos& sun,
                         const HourlyDiagramParameters& params) {
  std::vector<DxfVertex> vertices;
  for (const TLineEnt& s : outline) vertices.push_back({s.st.x, s.st.y, std::nullopt});
  DxfLineStyle style;
  style.hidden2 = HasFraction(t);
  AddDxfPolyline(doc, params.layer, vertices, true, style, params.planeHeight);

  const TAcadPoint label = NorthmostPoint(outline, params.northDegrees);
  DxfText text;
  text.layer = params.layer;
  text.position = {label.x, label.y, params.planeHeight};
  text.height = DxfNumber::Verbatim(params.textHeight);
  text.text = HourlyLabel(t, sun, params.timeOnly);
  AddDxfText(doc, text);
}

HourlyRunEnd AppendHourlyOutlines(const Workspace& ws, const HourlyDiagramParameters& params,
                                  RunMonitor& monitor, DxfDocument& doc) {
  const double h = params.planeHeight;
  for (double t = params.firstHour; t <= params.lastHour; t += params.stepHours) {
    try {
      monitor.AdvanceProgress();
      if (!monitor.Running()) return HourlyRunEnd::kStopped;
      monitor.ProcessMessages();
      const SunPos sun = GetSunPos(ws.sun, t, ws.sun.SunDeclination);
      const std::optional<LineList> lines = ShadowSegments(ws, sun, h, monitor);
      if (!lines) continue;
      const ShadowRegions regions = TraceShadowRegions(*lines, monitor);
      if (!regions.finite) {
        monitor.ShowMessage(kShadowFailed);  // a coordinate that is not a number
        return HourlyRunEnd::kFailed;
      }
      for (const LineList& outline : regions.outlines) {
        AppendHourlyOutline(doc, outline, t, sun, params);
      }
      const RegionTrace& trace = regions.trace;
      if (trace.traceFailed && monitor.Running() && trace.segmentsLeft > 3) {
        monitor.ShowMessage(TimeToHMS(t) + " " + kShadowFailed);
      }
    } catch (const std::exception&) {
      monitor.ShowMessage(kShadowFailed);
      return HourlyRunEnd::kFailed;
    }
  }
  return monitor.Running() ? HourlyRunEnd::kCompleted : HourlyRunEnd::kStopped;
}

std::optional<PlanBox> GetVornHani(const Workspace& ws, double firstHour, double lastHour,
                                   double planeHeight) {
  if (ws.BuildingEdges.empty()) return std::nullopt;
  const TAcadPoint first = ws.BuildingEdges.front().st;
  PlanBox box{first.x, first.y, first.x, first.y};
  for (const TLineEnt& e : ws.BuildingEdges) {
    Extend(box, e.st);
    Extend(box, e.ed);
  }
  for (double t = firstHour; t <= lastHour; t += 1.0) {
    const SunPos sun = GetSunPos(ws.sun, t, ws.sun.SunDeclination);
    if (!sun.ok) continue;  // no shadow without a sun position
    const double direction = ShadowDirection(ws.sun, sun);
    for (const TLineEnt& e : ws.BuildingEdges) {
      for (const TAcadPoint* p : {&e.st, &e.ed}) {
        if (p->z > planeHeight) Extend(box, ShadowPoint(*p, planeHeight, direction, sun.ratio));
      }
    }
  }
  return box;
}

}  // namespace vorn
