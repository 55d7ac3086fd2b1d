/*
 * Draws the wall isochrone diagram. For each sampled instant, the shadows of the buildings' raised
 * edges are projected onto the vertical plane of the wall line. Their durations are accumulated on
 * a raster in wall-elevation coordinates, and each hour level's contours are clipped to the wall's
 * rectangle and written as labelled polylines. GetKabeToujiHani first samples coarsely to find
 * where the wall is shaded at least an hour. DrawKabeTouji then clears the shared ws.DurationGrid,
 * resamples only that range at the chosen step, and traces the levels from the longest down.
 */
#include "isochrones/wall_isochrones.h"

#include <algorithm>
#include <cmath>

#include "base/number_format.h"
#include "geometry/point_ops.h"
#include "geometry/sun_position.h"

namespace vorn {

namespace {

constexpr double kRadToDeg = 57.29577951308232;
constexpr double kWallRangeLevelHours = 1.0;  // the shortest wall level

// Bounding box of the wall-elevation corners; `any` stays false until the first Add, which seeds
// all four bounds from that point so no sentinel values are needed.
struct ElevationExtent {
  double xmin = 0.0, ymin = 0.0, xmax = 0.0, ymax = 0.0;
  bool any = false;
  void Add(double x, double y) {
    if (!any) {
      *this = {x, y, x, y, true};
      return;
    }
    xmin = std::min(xmin, x);
    ymin = std::min(ymin, y);
    xmax = std::max(xmax, x);
    ymax = std::max(ymax, y);
  }
};

// Packs a period and a square raster of n cells of size `cell`, anchored at (x0, y0), into one
// Sampling.
Sampling WallSampling(double firstHour, double lastHour, double stepMinutes, double x0, double y0,
                      double cell, int n) {
  Sampling s;
  s.firstHour = firstHour;
  s.lastHour = lastHour;
  s.stepMinutes = stepMinutes;
  s.map = RasterMapping{x0, y0, cell, n};
  return s;
}

void WriteText(DxfDocument& doc, const WallDiagramParameters& params, const TAcadPoint& at,
               int colour, const std::string& text, double degrees) {
  DxfText label;
  label.layer = params.layer;
  label.position = {at.x, at.y};
  label.colour = colour;
  label.colourAfterPosition = true;
  label.height = DxfNumber::Verbatim(params.textHeight);
  label.text = text;
  label.rotationDegrees = DxfNumber::Fixed(degrees, 4);
  label.alignment = DxfText::Alignment{};
  label.alignmentPointAt = DxfText::PointAt::kNowhere;
  AddDxfText(doc, label);
}

}  // namespace

int WallLevelColor(int K) {
  // Level K counts down from kWallLevelCount hours; any index outside the table falls back to
  // colour 7.
  static constexpr int kColours[kWallLevelCount] = {5, 3, 6, 4, 2, 5, 3, 6};
  return K >= 0 && K < kWallLevelCount ? kColours[K] : 7;
}

std::optional<PaintBounds> WallShadowPolygons(const Workspace& ws, double t,
                                              const RasterMapping& map,
                                              std::vector<PixelPolygon>& polygons) {
  if (ws.BuildingEdges.empty() || !(map.cell > 0.0)) return std::nullopt;
  const SunPos sun = GetSunPos(ws.sun, t, ws.sun.SunDeclination);
  if (!sun.ok) return std::nullopt;
  // Angle handed to PolarPoint as the shadow's direction, taken from the sun's azimuth and the
  // plan's north angle.
  const double d = 4.5 * kPi - (sun.azimuth + ws.sun.NorthAngle);
  const TLineEnt& wall = ws.WallLine;
  const double w = PointAngle(wall.st, wall.ed);
  const double m = WallLength(wall);
  // The wall line is stretched 100 times its length past each end so that shadow rays crossing its
  // line far beyond the wall still meet it; AppendWallContour later clips to the wall's rectangle.
  const TAcadPoint e1 = PolarPoint(wall.st, w, -100 * m);
  const TAcadPoint e2 = PolarPoint(wall.ed, w, 100 * m);
  ElevationExtent extent;
  for (const TLineEnt& e : ws.BuildingEdges) {
    // Edges with both ends at or below ground cast nothing; an edge with only one raised end is
    // still projected.
    if (!(e.st.z > 0.0 || e.ed.z > 0.0)) continue;
    // h1 and h2 are the shadow tips of the edge's ends, each z times sun.ratio away along d.
    const TAcadPoint h1 = PolarPoint(e.st, d, e.st.z * sun.ratio);
    const TAcadPoint h2 = PolarPoint(e.ed, d, e.ed.z * sun.ratio);
    TAcadPoint c1, c2;
    // A ray parallel to the extended wall line has no crossing, so the edge is dropped.
    if (!CrossPoint(h1, e.st, e1, e2, false, c1) || !CrossPoint(h2, e.ed, e1, e2, false, c2)) {
      continue;
    }
    // The edge is kept when at least one end's shadow ray reaches the wall line before its tip.
    if (!IsOnSegment(c1, h1, e.st) && !IsOnSegment(c2, h2, e.ed)) continue;
    const double u1 = ToWallElevation(wall, c1).x, u2 = ToWallElevation(wall, c2).x;
    // The ray falls linearly from height z at the edge to 0 at the tip, so at distance dist it is
    // z - dist/ratio high; for example z = 10, ratio 2 and dist 6 give 7. The foot's ray starts at
    // 0 and so lies z lower.
    const double v1 = e.st.z - PointDist(e.st, c1) / sun.ratio;
    const double v2 = e.ed.z - PointDist(e.ed, c2) / sun.ratio;
    const double v1Foot = v1 - e.st.z, v2Foot = v2 - e.ed.z;
    // The quad's corners are mapped to pixel coordinates, and their hull becomes the polygon to
    // fill.
    polygons.push_back(HullOfCorners(
        {map.Map(u1, v1), map.Map(u2, v2), map.Map(u2, v2Foot), map.Map(u1, v1Foot)}));
    extent.Add(u1, v1);
    extent.Add(u2, v2);
    extent.Add(u1, v1Foot);
    extent.Add(u2, v2Foot);
  }
  if (!extent.any) return std::nullopt;
  // Rows are taken from ymax for the first and ymin for the last, so the bounds run top to bottom;
  // the extent can leave the raster and is clamped into 0..n-1.
  const auto clampTo = [&](std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, 0, map.n - 1));
  };
  return PaintBounds{clampTo(map.Column(extent.xmin)), clampTo(map.Column(extent.xmax)),
                     clampTo(map.RowOf(extent.ymax)), clampTo(map.RowOf(extent.ymin))};
}

std::optional<PaintBounds> PaintWallShadows(const Workspace& ws, double t, double x0, double y0,
                                            double cell, BitRaster& raster) {
  // Builds the same polygons the sampling uses and fills them into one raster for instant t, with
  // the mapping sized from the raster itself.
  std::vector<PixelPolygon> polygons;
  const auto bounds =
      WallShadowPolygons(ws, t, RasterMapping{x0, y0, cell, raster.Size()}, polygons);
  if (!bounds) return std::nullopt;
  for (const PixelPolygon& p : polygons) FillPolygonReference(raster, p);
  return bounds;
}

bool SampleWallDurations(Workspace& ws, const Sampling& sampling, AccumulationMethod method,
                         const InstantHook& hook) {
  // Adapts the wall's polygon builder to the generic sampler, with the mapping fixed by
  // `sampling`.
  const InstantPolygons polygonsAt = [&ws, &sampling](double t, std::vector<PixelPolygon>& out) {
    return WallShadowPolygons(ws, t, sampling.map, out);
  };
  return SampleShadowDurations(ws, sampling, polygonsAt, method, hook);
}

ToujiRange GetKabeToujiHani(Workspace& ws, double firstHour, double lastHour,
                            const InstantHook& hook, AccumulationMethod method) {
  // The duration grid is shared: it is cleared here before the coarse sampling and again by
  // DrawKabeTouji before the fine one.
  ClearDurationGrid(ws);
  const int n = kRangeRasterSize;
  ElevationBox box;
  GetKabeHani(ws, firstHour, lastHour, box);
  const double w = box.xmax - box.xmin, h = box.ymax - box.ymin;
  // Adds a 2.5% margin on each side of the elevation box; the square cell uses the larger extent
  // so the n×n raster covers both directions.
  const double x0 = box.xmin - 0.025 * w, y0 = box.ymin - 0.025 * h;
  const double x1 = box.xmax + 0.025 * w, y1 = box.ymax + 0.025 * h;
  const double cell = (x1 - x0 > y1 - y0 ? x1 - x0 : y1 - y0) / n;
  SampleWallDurations(ws, WallSampling(firstHour, lastHour, kRangeStepMinutes, x0, y0, cell, n),
                      method, hook);
  // One hour counted in samples is 60 / kRangeStepMinutes; the 1e-5 absorbs rounding in the
  // accumulated counts.
  const double threshold = kWallRangeLevelHours * 60.0 / kRangeStepMinutes;
  int cMin = n - 1, rMin = n - 1, cMax = 0, rMax = 0;
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      if (GridCell(ws.DurationGrid, r, c) < threshold - 1e-5) continue;
      cMin = std::min(cMin, c);
      cMax = std::max(cMax, c);
      rMin = std::min(rMin, r);
      rMax = std::max(rMax, r);
    }
  }
  // Rows count down from the top, so row r's lower edge lies at y0 + cell*(n - r - 1). The range
  // starts 10 cells before the near edges of the reached cells and ends 9 cells past their far
  // edges (cMax + 1 + 9, n - rMin + 9).
  return ToujiRange{x0 + cell * (cMin - 10), y0 + cell * (n - rMax - 11), x0 + cell * (cMax + 10),
                    y0 + cell * (n - rMin + 9)};
}

void AppendWallContour(DxfDocument& doc, const std::vector<TTempPoint>& contour, int K, double m,
                       double H, const WallDiagramParameters& params) {
  LineList segments;
  // The modulo joins the last point back to the first, so every contour is segmented as a closed
  // loop.
  for (std::size_t i = 0; i < contour.size(); ++i) {
    TLineEnt s;
    s.st = contour[i].pt;
    s.ed = contour[(i + 1) % contour.size()].pt;
    segments.push_back(s);
  }
  const int colour = WallLevelColor(K);
  // Level K is labelled with kWallLevelCount - K hours, to one decimal.
  const std::string text = FormatFixed(kWallLevelCount - K, 1) + "Hr";
  DxfLineStyle style;
  style.colour = colour;
  bool first = true;
  for (const std::vector<TAcadPoint>& chain : WallChains(ClipToWallRect(segments, m, H))) {
    if (chain.size() <= 1) continue;
    std::vector<DxfVertex> vertices;
    for (const TAcadPoint& p : chain) vertices.push_back({p.x, p.y, std::nullopt});
    AddDxfPolyline(doc, params.layer, vertices, false, style);
    // The first chain is labelled at its end, facing back along its last segment; later ones
    // at their start, along their first segment.
    const TAcadPoint& from = first ? chain.back() : chain.front();
    const double a =
        first ? PointAngle(chain.back(), chain[chain.size() - 2]) : PointAngle(chain[0], chain[1]);
    first = false;
    // The label is placed 0.2 text heights from the chain's point, 45° to the left of the chosen
    // direction, and rotated along that direction.
    WriteText(doc, params, PolarPoint(from, a + kPi / 4, 0.2 * params.textHeightValue), colour,
              text, a * kRadToDeg);
  }
}

WallIsochroneEnd DrawKabeTouji(Workspace& ws, const WallIsochroneParameters& params,
                               RunMonitor& monitor, DxfDocument& doc) {
  const ElapsedTime elapsed;
  const double H = WallHeight(ws.WallLine);
  const double m = WallLength(ws.WallLine);
  // The range comes from the coarse one-hour sampling, whose grid is discarded just below.
  const ToujiRange range =
      GetKabeToujiHani(ws, params.firstHour, params.lastHour, {}, params.sampling);
  monitor.SetProgress(0, 0);
  const double stepMinutes = EvalSecondsFor(params.stepItem) / 60.0;
  ClearDurationGrid(ws);
  // The mesh size and the sampling step both follow the chosen step item; the range is cut into n
  // cells.
  const int n = MeshSizeFor(params.stepItem);
  const double cell = range.CellFor(n);
  monitor.ShowStatus(RunStatusLine::kMesh, "ﾒｯｼｭｻｲｽﾞ :" + FormatFixed(cell, 1));
  monitor.ShowStatus(RunStatusLine::kPhase, "");
  // With no positive cell the run ends before any sampling.
  if (!(cell > 0.0)) return WallIsochroneEnd::kNoRange;

  BitRaster raster(n);
  const Sampling sampling = WallSampling(params.firstHour, params.lastHour, stepMinutes,
                                         range.txmin, range.tymin, cell, n);
  const int count = sampling.Count();
  // The hook shows progress for each instant and stops the sampling once the monitor no longer
  // runs.
  const bool sampled = SampleWallDurations(ws, sampling, params.sampling, [&](int k, double t) {
    monitor.ShowStatus(RunStatusLine::kPhase, "時刻：" + TimeToHM(t));
    monitor.SetProgress(count, k + 1);
    monitor.ProcessMessages();
    return monitor.Running();
  });
  int written = 0;
  bool stopped = !sampled;
  if (sampled) {
    monitor.SetProgress(kWallLevelCount, 0);
    // K = 0 is the longest level, kWallLevelCount hours, down to the 1-hour level.
    for (int K = 0; K < kWallLevelCount; ++K) {
      const double hours = kWallLevelCount - K;
      monitor.SetProgress(kWallLevelCount, K + 1);
      monitor.ShowStatus(RunStatusLine::kPhase,
                         "時間：" + std::to_string(kWallLevelCount - K) + ".0Hr");
      monitor.ProcessMessages();
      if (!monitor.Running()) {
        stopped = true;
        break;
      }
      LevelTraceParameters level;
      // As on the ground: a level that fills the period is reached by the cells shaded at
      // every sampled instant, the period's two ends never being sampled.
      level.threshold = LevelThreshold(hours, stepMinutes, params.lastHour - params.firstHour);
      level.n = n;
      level.x0 = range.txmin;
      level.y0 = range.tymin;
      level.cell = cell;
      level.borderMessage = false;
      level.levelText = FormatFixed(hours, 1) + "Hr";
      level.smoothing = params.smoothing;  // the ground's smoothing box plays no part here
      // Contours are appended as they are traced; any that arrive after a stop or have fewer than
      // two points are dropped and not counted.
      const LevelTraceResult traced = TraceLevelContours(
          ws.DurationGrid, raster, level, monitor, [](const std::string&) {},
          [&](const std::vector<TTempPoint>& contour) {
            if (!monitor.Running() || contour.size() < 2) return;
            AppendWallContour(doc, contour, K, m, H, params.drawing);
            ++written;
          });
      if (traced.stopped) {
        stopped = true;
        break;
      }
    }
  }
  monitor.SetProgress(kWallLevelCount, 0);
  monitor.ShowStatus(RunStatusLine::kPhase, "所要時間 : " + elapsed.Text());
  monitor.ShowStatus(RunStatusLine::kMesh, "ﾒｯｼｭｻｲｽﾞ : " + FormatFixed(cell, 1));
  // A stop at any point, even after the last level, takes precedence over the drawn count.
  if (stopped || !monitor.Running()) return WallIsochroneEnd::kStopped;
  return written > 0 ? WallIsochroneEnd::kDrawn : WallIsochroneEnd::kNothingDrawn;
}

WallIsochroneEnd DrawWallDiagram(Workspace& ws, const WallIsochroneParameters& params,
                                 RunMonitor& monitor, DxfDocument& doc) {
  // The wall's own outline is drawn first; if that fails, no isochrones are traced.
  if (!DrawKabeLine(ws, params.drawing, monitor, doc)) return WallIsochroneEnd::kNothingDrawn;
  return DrawKabeTouji(ws, params, monitor, doc);
}

}  // namespace vorn
