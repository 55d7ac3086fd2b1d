#include "geometry/outline_kernel.h"

#include <cmath>
#include <utility>

#include "geometry/outline_kernel_internal.h"
#include "geometry/outline_steps.h"
#include "geometry/point_ops.h"

namespace vorn {

using kernel_detail::AllFinite;
using kernel_detail::AppendPieces;
using kernel_detail::ExtendedCopies;
using kernel_detail::KeepMarked;
using kernel_detail::kEps;
using kernel_detail::kPointChunk;
using kernel_detail::kSegmentChunk;
using kernel_detail::Length;
using kernel_detail::MergesWith;
using kernel_detail::PushChunked;
using kernel_detail::Same;
using kernel_detail::SameEnds;
using kernel_detail::StepProgress;
using kernel_detail::WayOn;

namespace reference {

void MergeCollinear(OutlineScratch& ws, RunMonitor& monitor) {
  LineList& lines = ws.AryLine;
  const std::size_t n = lines.size();
  if (n == 0) return;
  StepProgress progress(monitor.KernelProgress(), n);
  ws.AryMerge.clear();
  for (std::size_t b = 0; b + 1 < n; ++b) {
    progress.Advance(b);
    const TLineEnt base = lines[b];
    const double length = Length(base);
    if (length <= kEps) continue;
    bool merged = false;
    for (std::size_t h = b + 1; h < n && !merged; ++h) {
      TLineEnt& later = lines[h];
      if (!MergesWith(base, length, later)) continue;
      const TAcadPoint st = later.st;
      const TAcadPoint ed = later.ed;
      FarthestPair(base.st, base.ed, st, ed, later.st, later.ed);
      merged = true;
    }
    if (!merged) PushChunked(ws.AryMerge, base, kSegmentChunk);
  }
  PushChunked(ws.AryMerge, lines[n - 1], kSegmentChunk);
  lines.assign(ws.AryMerge.begin(), ws.AryMerge.end());
}

void GetBuildingSpan(OutlineScratch& ws) {
  const LineList& lines = ws.AryLine;
  double span = 0.0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
      const TLineEnt& a = lines[i];
      const TLineEnt& b = lines[j];
      for (double d : {PointDist(a.st, b.ed), PointDist(a.st, b.st), PointDist(a.ed, b.ed),
                       PointDist(a.ed, b.st)}) {
        if (d > span) span = d;
      }
    }
  }
  ws.BuildingSpan = span;
}

void SortPointsByDist(std::vector<TTempPoint>& points, const TAcadPoint& from) {
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    double d = PointDist(from, points[i].pt);
    for (std::size_t j = i + 1; j < points.size(); ++j) {
      const double dj = PointDist(from, points[j].pt);
      if (d > dj) {
        std::swap(points[i], points[j]);
        d = dj;
      }
    }
  }
}

void SplitSegments(OutlineScratch& ws, RunMonitor& monitor) {
  const LineList& lines = ws.AryLine;
  const std::size_t n = lines.size();
  const LineList extended = ExtendedCopies(lines);
  StepProgress progress(monitor.KernelProgress(), n);
  ws.ArySeg.clear();
  ws.ArySeg.reserve(kSegmentChunk);
  std::vector<TTempPoint>& points = ws.AryPoint;
  for (std::size_t i = 0; i < n; ++i) {
    progress.Advance(i);
    points.clear();
    points.reserve(kPointChunk);
    PushChunked(points, TTempPoint{0, lines[i].st, {}}, kPointChunk);
    for (std::size_t k = 0; k < n; ++k) {
      TAcadPoint crossing;
      if (k != i && CrossPoint(extended[i].st, extended[i].ed, extended[k].st, extended[k].ed, true,
                               crossing)) {
        PushChunked(points, TTempPoint{0, crossing, {}}, kPointChunk);
      }
    }
    PushChunked(points, TTempPoint{0, lines[i].ed, {}}, kPointChunk);
    reference::SortPointsByDist(points, lines[i].st);
    AppendPieces(points, ws.ArySeg);
  }
}

void RemoveDuplicates(OutlineScratch& ws, RunMonitor& monitor) {
  LineList& segs = ws.ArySeg;
  const std::size_t n = segs.size();
  if (n == 0) return;
  StepProgress progress(monitor.KernelProgress(), n);
  LineList& kept = ws.AryLine;
  kept.clear();
  for (std::size_t b = 0; b + 1 < n; ++b) {
    progress.Advance(b);
    bool repeated = false;
    for (std::size_t g = b + 1; g < n && !repeated; ++g) repeated = SameEnds(segs[b], segs[g]);
    if (!repeated) PushChunked(kept, segs[b], kSegmentChunk);
  }
  PushChunked(kept, segs[n - 1], kSegmentChunk);
  segs.assign(kept.begin(), kept.end());
  kept.clear();
}

}  // namespace reference

void GetMinCorner(OutlineScratch& ws) {
  const LineList& segs = ws.ArySeg;
  if (segs.empty()) return;
  TAcadPoint corner{segs[0].st.x, segs[0].st.y, segs[0].st.z};
  for (const TLineEnt& s : segs) {
    for (const TAcadPoint* p : {&s.st, &s.ed}) {
      if (p->x < corner.x) corner.x = p->x;
      if (p->y < corner.y) corner.y = p->y;
    }
  }
  ws.MinCorner = corner;
}

TAcadPoint FindTraceStart(const OutlineScratch& ws) {
  TAcadPoint best = ws.MinCorner;
  bool found = false;
  double bestDist = 0.0;
  for (const TLineEnt& s : ws.ArySeg) {
    for (const TAcadPoint* p : {&s.st, &s.ed}) {
      if (!(std::fabs(p->x - ws.MinCorner.x) < kEps)) continue;
      const double d = PointDist(*p, ws.MinCorner);
      if (!found || d < bestDist) {
        best = *p;
        bestDist = d;
        found = true;
      }
    }
  }
  return best;
}

double TurnAngle(const TAcadPoint& prev, const TAcadPoint& vertex, const TAcadPoint& candidate) {
  double t = PointAngle(vertex, candidate) - PointAngle(vertex, prev);
  if (t < 0) t += 2 * kPi;
  if (t >= 2 * kPi) t -= 2 * kPi;
  return t;
}

namespace reference {

bool TraceOutline(OutlineScratch& ws, RunMonitor& monitor) {
  const LineList& segs = ws.ArySeg;
  const auto wayOn = [&segs](const TAcadPoint& prev, const TAcadPoint& cur) {
    WayOn way(prev, cur);
    for (const TLineEnt& s : segs) way.Offer(s);
    return way;
  };
  return kernel_detail::WalkOutline(ws, monitor, wayOn);
}

}  // namespace reference

namespace reference {

namespace {

// The first ray direction, in steps of half a degree, that passes through no segment end.
double ClearRayDirection(const TAcadPoint& p, const LineList& segments) {
  const double step = kPi / 360.0;
  for (int k = 0; k < 720; ++k) {
    const double f = k * step;
    bool clear = true;
    for (const TLineEnt& s : segments) {
      if (std::fabs(PointAngle(p, s.st) - f) < kEps || std::fabs(PointAngle(p, s.ed) - f) < kEps) {
        clear = false;
        break;
      }
    }
    if (clear) return f;
  }
  return 2 * kPi;
}

}  // namespace

bool PointInOutline(const TAcadPoint& p, double reach, const LineList& segments) {
  const double f = ClearRayDirection(p, segments);
  const TAcadPoint far = PolarPoint(p, f, reach * 1000.0);
  std::vector<TAcadPoint> crossings;
  for (const TLineEnt& s : segments) {
    if (Same(p, s.st) || Same(p, s.ed)) return true;
    const TAcadPoint w = PolarPoint(p, PointAngle(s.st, s.ed) + kPi / 2, 100.0);
    TAcadPoint foot;
    if (CrossPoint(p, w, s.st, s.ed, false, foot) && Same(foot, p) && IsOnSegment(p, s.st, s.ed)) {
      return true;
    }
    TAcadPoint x;
    if (!CrossPoint(p, far, s.st, s.ed, true, x)) continue;
    if (Same(x, p)) return true;
    bool known = false;
    for (const TAcadPoint& c : crossings) known = known || Same(c, x);
    if (!known) crossings.push_back(x);
  }
  return crossings.size() % 2 == 1;
}

void RemoveEnclosed(OutlineScratch& ws) {
  for (TLineEnt& s : ws.ArySeg) {
    s.id = 0;
    if (reference::PointInOutline(s.st, ws.BuildingSpan, ws.AryLine) ||
        reference::PointInOutline(s.ed, ws.BuildingSpan, ws.AryLine)) {
      s.id = -1;
    }
  }
  KeepMarked(ws.ArySeg, ws.AryKeep);
}

}  // namespace reference

namespace reference {

void PruneDangling(OutlineScratch& ws) {
  LineList& segs = ws.ArySeg;
  for (TLineEnt& s : segs) s.id = -2;
  for (std::size_t i = 0; i < segs.size(); ++i) {
    bool stConnected = false;
    bool edConnected = false;
    for (std::size_t j = 0; j < segs.size(); ++j) {
      if (j == i) continue;
      stConnected = stConnected || Same(segs[i].st, segs[j].st) || Same(segs[i].st, segs[j].ed);
      edConnected = edConnected || Same(segs[i].ed, segs[j].st) || Same(segs[i].ed, segs[j].ed);
      if (stConnected && edConnected) {
        segs[i].id = 0;
        break;
      }
    }
  }
  KeepMarked(segs, ws.AryKeep);
}

void RemoveReversePairs(OutlineScratch& ws) {
  LineList& lines = ws.AryLine;
  if (lines.size() < 2) return;
  for (TLineEnt& s : lines) s.id = 0;
  bool marked = false;
  for (std::size_t j = 0; j < lines.size(); ++j) {
    for (std::size_t k = j + 1; k < lines.size(); ++k) {
      if (Same(lines[j].st, lines[k].ed) && Same(lines[j].ed, lines[k].st)) {
        lines[j].id = -1;
        lines[k].id = -1;
        marked = true;
        break;
      }
    }
  }
  if (marked) KeepMarked(lines, ws.AryKeep);
}

}  // namespace reference

void AppendFootprints(const LineList& edges, LineList& out) {
  for (const TLineEnt& e : edges) {
    TLineEnt footprint;
    footprint.st = {e.st.x, e.st.y, 0.0};
    footprint.ed = {e.ed.x, e.ed.y, 0.0};
    PushChunked(out, footprint, kSegmentChunk);
  }
}

void AppendEdgeShadow(const TLineEnt& edge, double h, double direction, double ratio,
                      LineList& out) {
  TLineEnt shadow;
  shadow.st = ShadowPoint(edge.st, h, direction, ratio);
  shadow.ed = ShadowPoint(edge.ed, h, direction, ratio);
  TLineEnt startSide;
  startSide.st = shadow.st;
  startSide.ed = {edge.st.x, edge.st.y, 0.0};
  TLineEnt endSide;
  endSide.st = shadow.ed;
  endSide.ed = {edge.ed.x, edge.ed.y, 0.0};
  PushChunked(out, shadow, kSegmentChunk);
  PushChunked(out, startSide, kSegmentChunk);
  PushChunked(out, endSide, kSegmentChunk);
}

namespace {

// The steps the sequences below are made of: the fast forms or the straightforward ones.
struct FastSteps {
  static void RemoveReversePairs(OutlineScratch& ws) { vorn::RemoveReversePairs(ws); }
  static void MergeCollinear(OutlineScratch& ws, RunMonitor& m) { vorn::MergeCollinear(ws, m); }
  static void GetBuildingSpan(OutlineScratch& ws) { vorn::GetBuildingSpan(ws); }
  static void SplitSegments(OutlineScratch& ws, RunMonitor& m) { vorn::SplitSegments(ws, m); }
  static void RemoveDuplicates(OutlineScratch& ws, RunMonitor& m) { vorn::RemoveDuplicates(ws, m); }
  static bool TraceOutline(OutlineScratch& ws, RunMonitor& m) { return vorn::TraceOutline(ws, m); }
  static void RemoveEnclosed(OutlineScratch& ws) { vorn::RemoveEnclosed(ws); }
  static void PruneDangling(OutlineScratch& ws) { vorn::PruneDangling(ws); }
};

struct ReferenceSteps {
  static void RemoveReversePairs(OutlineScratch& ws) { reference::RemoveReversePairs(ws); }
  static void MergeCollinear(OutlineScratch& ws, RunMonitor& m) {
    reference::MergeCollinear(ws, m);
  }
  static void GetBuildingSpan(OutlineScratch& ws) { reference::GetBuildingSpan(ws); }
  static void SplitSegments(OutlineScratch& ws, RunMonitor& m) { reference::SplitSegments(ws, m); }
  static void RemoveDuplicates(OutlineScratch& ws, RunMonitor& m) {
    reference::RemoveDuplicates(ws, m);
  }
  static bool TraceOutline(OutlineScratch& ws, RunMonitor& m) {
    return reference::TraceOutline(ws, m);
  }
  static void RemoveEnclosed(OutlineScratch& ws) { reference::RemoveEnclosed(ws); }
  static void PruneDangling(OutlineScratch& ws) { reference::PruneDangling(ws); }
};

template <typename Steps>
bool PrepareSegmentsWith(OutlineScratch& ws, RunMonitor& monitor) {
  if (!AllFinite(ws.AryLine)) {
    ws.AryLine.clear();
    ws.ArySeg.clear();
    return false;
  }
  Steps::MergeCollinear(ws, monitor);
  Steps::GetBuildingSpan(ws);
  ws.BuildingSpan *= 1000.0;
  ws.ArySeg.clear();
  Steps::SplitSegments(ws, monitor);
  Steps::RemoveDuplicates(ws, monitor);
  return true;
}

template <typename Steps>
bool TraceNextOutlineWith(OutlineScratch& ws, RunMonitor& monitor) {
  GetMinCorner(ws);
  ws.TraceFrom = ws.MinCorner;
  ws.TraceStart = FindTraceStart(ws);
  ws.AryLine.clear();
  return Steps::TraceOutline(ws, monitor);
}

template <typename Steps>
void DropTracedRegionWith(OutlineScratch& ws) {
  Steps::RemoveEnclosed(ws);
  Steps::PruneDangling(ws);
  std::size_t before = 0;
  do {
    before = ws.ArySeg.size();
    if (before <= 3) break;
    Steps::PruneDangling(ws);
  } while (ws.ArySeg.size() != before);
}

template <typename Steps>
RegionTrace TraceAllRegionsWith(OutlineScratch& ws, RunMonitor& monitor,
                                const std::function<void(const LineList& outline)>& onOutline) {
  RegionTrace result;
  while (true) {
    if (!monitor.Running()) {
      result.stopped = true;
      break;
    }
    if (!TraceNextOutlineWith<Steps>(ws, monitor)) {
      result.traceFailed = true;
      break;
    }
    onOutline(ws.AryLine);
    ++result.outlines;
    const std::size_t before = ws.ArySeg.size();
    DropTracedRegionWith<Steps>(ws);
    // Every traced outline removes its own segments; a set that did not shrink would be
    // traced again forever.
    if (ws.ArySeg.size() >= before) {
      result.traceFailed = true;
      break;
    }
    if (ws.ArySeg.size() < 3) break;
  }
  result.segmentsLeft = ws.ArySeg.size();
  return result;
}

template <typename Steps>
OutlineResult MakeShadowOutlineWith(OutlineScratch& ws, const LineList& edges,
                                    const SunState& sunState, double t, double h,
                                    RunMonitor& monitor) {
  if (edges.empty()) return OutlineResult::NoBuilding;
  if (!AllFinite(edges) || !std::isfinite(h)) return OutlineResult::NotFinite;
  const SunPos sun = GetSunPos(sunState, t, sunState.SunDeclination);
  if (!sun.ok) return OutlineResult::InvalidTime;
  ws.AryLine.clear();
  ws.AryLine.reserve(edges.size() * 4 + kSegmentChunk);
  AppendFootprints(edges, ws.AryLine);
  const double direction = ShadowDirection(sunState, sun);
  for (const TLineEnt& edge : edges) AppendEdgeShadow(edge, h, direction, sun.ratio, ws.AryLine);
  if (!PrepareSegmentsWith<Steps>(ws, monitor)) return OutlineResult::NotFinite;
  return TraceNextOutlineWith<Steps>(ws, monitor) ? OutlineResult::Traced
                                                  : OutlineResult::TraceFailed;
}

template <typename Steps>
ShadowRegions TraceShadowRegionsWith(const LineList& lines, RunMonitor& monitor) {
  OutlineScratch ws;
  ws.AryLine = lines;
  ShadowRegions regions;
  if (!PrepareSegmentsWith<Steps>(ws, monitor)) {
    regions.finite = false;
    return regions;
  }
  regions.trace = TraceAllRegionsWith<Steps>(
      ws, monitor, [&](const LineList& outline) { regions.outlines.push_back(outline); });
  return regions;
}

template <typename Steps>
LineList TraceLowerLeftRegionWith(const LineList& lines, RunMonitor& monitor) {
  OutlineScratch ws;
  ws.AryLine = lines;
  if (!PrepareSegmentsWith<Steps>(ws, monitor) || !TraceNextOutlineWith<Steps>(ws, monitor)) {
    return {};
  }
  return std::move(ws.AryLine);
}

template <typename Steps>
ShadowOutline ShadowOutlineWith(const LineList& edges, const SunState& sun, double t, double h,
                                RunMonitor& monitor) {
  OutlineScratch ws;
  ShadowOutline shadow;
  shadow.result = MakeShadowOutlineWith<Steps>(ws, edges, sun, t, h, monitor);
  shadow.outline = std::move(ws.AryLine);
  shadow.span = ws.BuildingSpan;
  return shadow;
}

template <typename Steps>
LineList PlanarSegmentsWith(const LineList& lines, RunMonitor& monitor) {
  OutlineScratch ws;
  ws.AryLine = lines;
  Steps::MergeCollinear(ws, monitor);
  ws.ArySeg.clear();
  Steps::SplitSegments(ws, monitor);
  Steps::RemoveDuplicates(ws, monitor);
  return std::move(ws.ArySeg);
}

template <typename Steps>
OutlineWalk WalkAroundWith(const LineList& segments, const TAcadPoint& from,
                           const TAcadPoint& start, RunMonitor& monitor) {
  OutlineScratch ws;
  ws.ArySeg = segments;
  ws.TraceFrom = from;
  ws.TraceStart = start;
  OutlineWalk walk;
  walk.closed = Steps::TraceOutline(ws, monitor);
  walk.outline = std::move(ws.AryLine);
  return walk;
}

template <typename Steps>
LineList WithoutReversePairsWith(LineList outline) {
  OutlineScratch ws;
  ws.AryLine = std::move(outline);
  Steps::RemoveReversePairs(ws);
  return std::move(ws.AryLine);
}

}  // namespace

bool PrepareSegments(OutlineScratch& ws, RunMonitor& monitor) {
  return PrepareSegmentsWith<FastSteps>(ws, monitor);
}
bool TraceNextOutline(OutlineScratch& ws, RunMonitor& monitor) {
  return TraceNextOutlineWith<FastSteps>(ws, monitor);
}
void DropTracedRegion(OutlineScratch& ws) { DropTracedRegionWith<FastSteps>(ws); }
RegionTrace TraceAllRegions(OutlineScratch& ws, RunMonitor& monitor,
                            const std::function<void(const LineList& outline)>& onOutline) {
  return TraceAllRegionsWith<FastSteps>(ws, monitor, onOutline);
}
OutlineResult MakeShadowOutline(OutlineScratch& ws, const LineList& edges, const SunState& sun,
                                double t, double h, RunMonitor& monitor) {
  return MakeShadowOutlineWith<FastSteps>(ws, edges, sun, t, h, monitor);
}

ShadowRegions TraceShadowRegions(const LineList& lines, RunMonitor& monitor) {
  return TraceShadowRegionsWith<FastSteps>(lines, monitor);
}
LineList TraceLowerLeftRegion(const LineList& lines, RunMonitor& monitor) {
  return TraceLowerLeftRegionWith<FastSteps>(lines, monitor);
}
ShadowOutline MakeShadowOutline(const LineList& edges, const SunState& sun, double t, double h,
                                RunMonitor& monitor) {
  return ShadowOutlineWith<FastSteps>(edges, sun, t, h, monitor);
}
LineList PlanarSegments(const LineList& lines, RunMonitor& monitor) {
  return PlanarSegmentsWith<FastSteps>(lines, monitor);
}
TAcadPoint LowerLeftCorner(const LineList& segments) {
  OutlineScratch ws;
  ws.ArySeg = segments;
  GetMinCorner(ws);
  return ws.MinCorner;
}
TAcadPoint TraceStartNear(const LineList& segments, const TAcadPoint& corner) {
  OutlineScratch ws;
  ws.ArySeg = segments;
  ws.MinCorner = corner;
  return FindTraceStart(ws);
}
OutlineWalk WalkAround(const LineList& segments, const TAcadPoint& from, const TAcadPoint& start,
                       RunMonitor& monitor) {
  return WalkAroundWith<FastSteps>(segments, from, start, monitor);
}
LineList WithoutReversePairs(LineList outline) {
  return WithoutReversePairsWith<FastSteps>(std::move(outline));
}

namespace reference {

bool PrepareSegments(OutlineScratch& ws, RunMonitor& monitor) {
  return PrepareSegmentsWith<ReferenceSteps>(ws, monitor);
}
bool TraceNextOutline(OutlineScratch& ws, RunMonitor& monitor) {
  return TraceNextOutlineWith<ReferenceSteps>(ws, monitor);
}
void DropTracedRegion(OutlineScratch& ws) { DropTracedRegionWith<ReferenceSteps>(ws); }
RegionTrace TraceAllRegions(OutlineScratch& ws, RunMonitor& monitor,
                            const std::function<void(const LineList& outline)>& onOutline) {
  return TraceAllRegionsWith<ReferenceSteps>(ws, monitor, onOutline);
}
OutlineResult MakeShadowOutline(OutlineScratch& ws, const LineList& edges, const SunState& sun,
                                double t, double h, RunMonitor& monitor) {
  return MakeShadowOutlineWith<ReferenceSteps>(ws, edges, sun, t, h, monitor);
}

ShadowRegions TraceShadowRegions(const LineList& lines, RunMonitor& monitor) {
  return TraceShadowRegionsWith<ReferenceSteps>(lines, monitor);
}
LineList TraceLowerLeftRegion(const LineList& lines, RunMonitor& monitor) {
  return TraceLowerLeftRegionWith<ReferenceSteps>(lines, monitor);
}
ShadowOutline MakeShadowOutline(const LineList& edges, const SunState& sun, double t, double h,
                                RunMonitor& monitor) {
  return ShadowOutlineWith<ReferenceSteps>(edges, sun, t, h, monitor);
}
LineList PlanarSegments(const LineList& lines, RunMonitor& monitor) {
  return PlanarSegmentsWith<ReferenceSteps>(lines, monitor);
}
OutlineWalk WalkAround(const LineList& segments, const TAcadPoint& from, const TAcadPoint& start,
                       RunMonitor& monitor) {
  return WalkAroundWith<ReferenceSteps>(segments, from, start, monitor);
}
LineList WithoutReversePairs(LineList outline) {
  return WithoutReversePairsWith<ReferenceSteps>(std::move(outline));
}

}  // namespace reference

}  // namespace vorn
