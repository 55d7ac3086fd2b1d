// The shadow times on the measurement lines (測定線上の主要な点) of an application under the
// shadow regulation: on the 5 m and the 10 m line of a completed check, the exact time at every
// vertex of the line, at points spaced evenly no wider than a pitch, and at the point of the
// line where the time is longest; each counted every second as the check counts.
#pragma once

#include <string>
#include <vector>

#include "compliance/shadow_check.h"
#include "dxf/dxf_document.h"
#include "geometry/outward_offset.h"

namespace vorn {

inline constexpr const char* kLineTimesTitle = "測定線上の主要な点の日影時間";
inline constexpr double kDefaultLinePitch = 5000.0;  // drawing units

// A closed line of straight and arc spans, walked by the distance along it from its first
// vertex.
class LinePath {
 public:
  explicit LinePath(const std::vector<BulgeVertex>& line);

  double Length() const { return length_; }
  // The point at distance s along the line (taken round the line when beyond its length).
  TAcadPoint At(double s) const;
  // Where each span starts and how long it is.
  struct Span {
    double start = 0.0;
    double length = 0.0;
  };
  const std::vector<Span>& Spans() const { return spans_; }

 private:
  struct Piece {
    TAcadPoint a, b;
    bool arc = false;
    double cx = 0.0, cy = 0.0, radius = 0.0, startAngle = 0.0, sweep = 0.0;
  };
  std::vector<Piece> pieces_;
  std::vector<Span> spans_;
  double length_ = 0.0;
};

// How the longest point is looked for. Both sample the whole line and close in on the best
// samples tenfold at a time down to a tenth of a millimetre; the reference form samples every
// 100 mm, the fast form every metre and closes in on every sample near the best.
enum class LineSearch { kReference, kFast };

struct LongestPoint {
  double s = 0.0;  // distance along the line
  TAcadPoint at;
  int seconds = 0;
};

LongestPoint FindLongestOnLine(const ExactDurations& exact, const LinePath& path,
                               LineSearch search);

// Whole seconds of an exact duration (its samples are one second apart).
int DurationSeconds(double hours);

struct LinePoint {
  int number = 0;  // 1, 2, ... over both lines
  TAcadPoint at;
  int lineMetres = 5;  // 5 or 10
  int seconds = 0;
  double limitHours = 0.0;
  bool ok = true;  // shorter than the limit
  bool vertex = false;
  bool longest = false;
};

struct LineTimesParameters {
  double pitch = kDefaultLinePitch;
  LineSearch search = LineSearch::kFast;
};

// The points of both lines of the completed check, each line's in order along it, the longest
// point in its place. `exact` counts the check's period on its plane.
std::vector<LinePoint> LineTimes(const ExactDurations& exact, const ShadowCheckResult& result,
                                 const LineTimesParameters& params);

std::string SecondsHMS(int seconds);  // "2:05:09"
std::string SecondsHM(int seconds);   // "2:05", minutes truncated

// One line of column names and one line per point, tab-separated.
std::string LineTimesText(const std::vector<LinePoint>& points);

// A small circle at every point with its time (H:MM) beside it, on `layer`.
void AppendLineTimeMarks(DxfDocument& doc, const std::vector<LinePoint>& points,
                         const std::string& layer, double textHeight);

}  // namespace vorn
