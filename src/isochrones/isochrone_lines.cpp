/*
 * Turns shadow-duration counters into isochrone lines and writes them to a DXF document.
 * GetToujiHani samples a coarse 480-cell raster to find the box of cells reaching the shortest
 * ticked level. DrawToujikan then resamples ws.DurationGrid over that box at the step's mesh. For
 * each ticked level, longest first, TraceLevelContours walks region boundaries on the grid, lowers
 * each consumed region's counters so the next search moves past it, and passes each contour to
 * AppendIsochroneContour. With params.exact, DrawTracedToujikan hands the levels to
 * IsochroneTracer instead, and the grid plays no part.
 */
#include "isochrones/isochrone_lines.h"

#include <algorithm>
#include <cmath>

#include "base/number_format.h"
#include "geometry/northward.h"
#include "geometry/outline_kernel.h"
#include "geometry/point_ops.h"
#include "isochrones/exact_duration.h"
#include "isochrones/traced_isochrones.h"
#include "shadows/hourly_diagram.h"

namespace vorn {

namespace {

// How many cells of a boundary walk go by between two looks at the window's messages.
constexpr int kWalkStepsPerPump = 256;

// A raster cell by column c and row r, in the same indices as GridCell's (r, c).
struct Cell {
  int c = 0;
  int r = 0;
  bool operator==(const Cell&) const = default;
};

// Directions counter-clockwise on the plan from west; rows grow southward.
constexpr int kDc[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// Paired with kDc; direction (d + 4) % 8 is always the reverse of d, which the walk uses to record
// the way back.
constexpr int kDr[8] = {0, 1, 1, 1, 0, -1, -1, -1};

// Holds the duration grid by reference, so Lower writes straight into the caller's counters for
// the rest of the level and for later levels.
class LevelGrid {
 public:
  LevelGrid(std::vector<std::uint16_t>& grid, int n, double threshold)
      : grid_(grid),
        n_(n),
        t_(threshold),
        lowered_(static_cast<std::uint16_t>(std::max(0.0, std::floor(threshold) - 1))) {}

  // Outside the raster counts as 0.
  bool Inside(int c, int r) const {
    if (c < 0 || r < 0 || c >= n_ || r >= n_) return false;
    return GridCell(grid_, r, c) >= t_;
  }
  // No bounds check, unlike Inside: FindStart only asks for columns and rows 0 ... N - 2. The 1e-5
  // slack absorbs rounding in a fractional threshold.
  bool Reaches(int c, int r) const { return GridCell(grid_, r, c) >= t_ - 1e-5; }
  void Lower(int c, int r) {
    if (c < 0 || r < 0 || c >= n_ || r >= n_) return;
    std::uint16_t& v = GridCell(grid_, r, c);
    // Only cells at or above the level change, so lowering twice is harmless and never raises a
    // counter.
    if (v >= t_) v = lowered_;
  }
  int N() const { return n_; }

 private:
  std::vector<std::uint16_t>& grid_;
  int n_;
  double t_;
  std::uint16_t lowered_;
};

// Scan order from `from`: rows 0 ... N - 2, columns 0 ... N - 2. Cells before the previous
// find were below the level then and counters only go down, so a search may resume there.
// Lets the window process messages before each row; nullopt when nothing reaches the level or
// the run was stopped (`stopped` tells which).
std::optional<Cell> FindStart(const LevelGrid& g, Cell from, RunMonitor& monitor, bool& stopped) {
  for (int r = from.r; r <= g.N() - 2; ++r) {
    monitor.ProcessMessages();
    if (!monitor.Running()) {
      stopped = true;
      return std::nullopt;
    }
    for (int c = (r == from.r ? from.c : 0); c <= g.N() - 2; ++c) {
      if (g.Reaches(c, r)) return Cell{c, r};
    }
  }
  return std::nullopt;
}

// A one-pixel line between two cells.
void DrawLine(BitRaster& raster, Cell a, Cell b) {
  // Bresenham's line for every octant, with dr kept negative: from (0,0) to (3,1) it sets (0,0),
  // (1,0), (2,1), (3,1).
  const int dc = std::abs(b.c - a.c), dr = -std::abs(b.r - a.r);
  const int sc = a.c < b.c ? 1 : -1, sr = a.r < b.r ? 1 : -1;
  int err = dc + dr;
  for (;;) {
    raster.SetBlack(a.c, a.r);
    if (a == b) return;
    const int e2 = 2 * err;
    if (e2 >= dr) err += dr, a.c += sc;
    if (e2 <= dc) err += dc, a.r += sr;
  }
}

struct RowBox {
  int top, bottom, left, right;
};

RowBox BoxOf(const std::vector<Cell>& cells, int n) {
  // Starts inverted, so an empty list ends with top = n and bottom = -1 after clamping, and the
  // callers' row loops run zero times.
  RowBox b{n, -1, n, -1};
  for (const Cell& p : cells) {
    b.top = std::min(b.top, p.r);
    b.bottom = std::max(b.bottom, p.r);
    b.left = std::min(b.left, p.c);
    b.right = std::max(b.right, p.c);
  }
  b.top = std::max(b.top, 0);
  b.left = std::max(b.left, 0);
  b.bottom = std::min(b.bottom, n - 1);
  b.right = std::min(b.right, n - 1);
  return b;
}

// The polygon through the cells' centres, outline and interior (even-odd).
void FillCellPolygon(BitRaster& raster, const std::vector<Cell>& cells, const RowBox& box,
                     std::vector<double>& crossings) {
  const std::size_t m = cells.size();
  for (std::size_t i = 0; i < m; ++i) DrawLine(raster, cells[i], cells[(i + 1) % m]);
  for (int r = box.top; r <= box.bottom; ++r) {
    crossings.clear();
    for (std::size_t i = 0; i < m; ++i) {
      const Cell& a = cells[i];
      const Cell& b = cells[(i + 1) % m];
      // Half-open in r, so a vertex shared by two edges counts once and horizontal edges never
      // count, which also keeps the division below away from zero.
      if ((a.r <= r && r < b.r) || (b.r <= r && r < a.r)) {
        crossings.push_back(a.c + double(r - a.r) * (b.c - a.c) / double(b.r - a.r));
      }
    }
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
      // Fills only cell centres between each pair of crossings: crossings 2.5 and 6.0 fill columns
      // 3 ... 6.
      raster.FillSpanBlack(r, static_cast<int>(std::ceil(crossings[i])),
                           static_cast<int>(std::floor(crossings[i + 1])));
    }
  }
}

// The two clearing passes: around the traced boundary, then under the filled region.
void ClearRegion(LevelGrid& g, BitRaster& raster, const std::vector<Cell>& cells,
                 std::vector<double>& crossings) {
  const int n = g.N();
  // The open path through the traced cells; the closing edge is drawn later by FillCellPolygon.
  for (std::size_t i = 0; i + 1 < cells.size(); ++i) DrawLine(raster, cells[i], cells[i + 1]);
  if (cells.size() == 1) raster.SetBlack(cells[0].c, cells[0].r);
  const RowBox box = BoxOf(cells, n);
  // Rows stop one short of each edge, so r + kDr[d] stays in the grid; columns are checked one by
  // one below.
  for (int r = std::max(box.top, 1); r <= std::min(box.bottom, n - 2); ++r) {
    for (int c = box.left; c <= box.right; ++c) {
      if (!raster.IsBlack(c, r)) continue;
      for (int d = 0; d < 8; ++d) {
        const int cc = c + kDc[d];
        if (cc >= 0 && cc < n) g.Lower(cc, r + kDr[d]);
      }
    }
  }
  // The ring pass reads only the outline drawn above. The fill then adds the interior on top of
  // it, and the last pass lowers everything black.
  FillCellPolygon(raster, cells, box, crossings);
  for (int r = box.top; r <= box.bottom; ++r) {
    for (int c = box.left; c <= box.right; ++c) {
      if (raster.IsBlack(c, r)) g.Lower(c, r);
    }
  }
}

// kStopped is the walk's default, so leaving the walk because the monitor stopped needs no
// explicit assignment.
enum class TraceEnd { kClosed, kNoArea, kBorder, kStopped };

}  // namespace

// Item 0 reads "1.5Hr" and each later item adds half an hour.
std::string LevelText(int item) { return FormatFixed(1.5 + 0.5 * item, 1) + "Hr"; }

double LevelDuration(const std::string& itemText) {
  // strtod converts the longest numeric prefix, so an empty or non-numeric item gives 0.
  const auto value = std::strtod(itemText.substr(0, 3).c_str(), nullptr);
  return value;
}

// Colours run 2 ... 6 and repeat every five levels: items 0 and 5 share colour 2.
int LevelColour(int item) { return item % 5 + 2; }

double LevelThreshold(double hours, double stepMinutes, double periodHours) {
  // Example: 2.0 h at a 2-minute step needs 60 instants; 8.0 h over an 8-hour period needs 239
  // rather than 240.
  const double t = hours * 60.0 / stepMinutes;
  return hours >= periodHours ? t - 1.0 : t;
}

double ToujiRange::CellFor(int n) const { return std::max(txmax - txmin, tymax - tymin) / n; }

std::optional<ToujiRange> GetToujiHani(Workspace& ws, const ToujiHaniParameters& p,
                                       const InstantHook& hook, AccumulationMethod method) {
  ClearDurationGrid(ws);
  const int n = kRangeRasterSize;
  const auto box = GetVornHani(ws, p.firstHour, p.lastHour, p.planeHeight);
  if (!box) return std::nullopt;
  // Margins: 2.5 % of the span below, then 2.44 % of the already extended span above. A box of 0
  // ... 1000 becomes about -25 ... 1025, which is close to symmetric.
  const double x0 = box->xmin - (box->xmax - box->xmin) * 0.025;
  const double y0 = box->ymin - (box->ymax - box->ymin) * 0.025;
  const double x1 = box->xmax + (box->xmax - x0) * 0.0244;
  const double y1 = box->ymax + (box->ymax - y0) * 0.0244;
  // One square cell size taken from the larger side, so the raster covers both extents with n
  // cells.
  const double cell = (x1 - x0) > (y1 - y0) ? (x1 - x0) / n : (y1 - y0) / n;
  Sampling s;
  s.firstHour = p.firstHour;
  s.lastHour = p.lastHour;
  s.stepMinutes = kRangeStepMinutes;
  s.planeHeight = p.planeHeight;
  s.map = RasterMapping{x0, y0, cell, n};
  SampleDurations(ws, s, method, hook);
  const double threshold = p.level * 60.0 / kRangeStepMinutes;
  // Starts inverted, so when no cell reaches the level cMin > cMax and the range comes out
  // reversed.
  int cMin = n - 1, rMin = n - 1, cMax = 0, rMax = 0;
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      if (GridCell(ws.DurationGrid, r, c) >= threshold - 1e-5) {
        cMin = std::min(cMin, c);
        cMax = std::max(cMax, c);
        rMin = std::min(rMin, r);
        rMax = std::max(rMax, r);
      }
    }
  }
  ToujiRange range;
  // Rows are flipped against y (row r lies at y0 + (n - r) * cell): with n = 480, rMin = 100 and
  // rMax = 200, tymin = y0 + 269 cells and tymax = y0 + 389 cells.
  range.txmin = x0 + cell * (cMin - 10);
  range.txmax = x0 + cell * (cMax + 10);
  range.tymin = y0 + cell * (n - rMax - 11);
  range.tymax = y0 + cell * (n - rMin + 9);
  return range;
}

TAcadPoint CellPoint(int row, int column, int n, double x0, double y0, double cell) {
  // Row 0 is the top of the plan at y0 + n * cell; x is centred in the column but y is not offset.
  return TAcadPoint{x0 + (column + 0.5) * cell, y0 + (n - row) * cell, 0.0};
}

LevelTraceResult TraceLevelContours(std::vector<std::uint16_t>& grid, BitRaster& raster,
                                    const LevelTraceParameters& p, RunMonitor& monitor,
                                    const MessageSink& message, const ContourSink& output) {
  LevelTraceResult result;
  // Capped by the raster and grid sizes so that no index exceeds either; fewer than three cells
  // leave no interior to walk.
  const int n = std::min({p.n, raster.Size(), kDurationGridSide});
  if (n < 3) return result;
  LevelGrid g(grid, n, p.threshold);
  std::vector<Cell> cells;
  std::vector<TTempPoint> contour;
  std::vector<double> crossings;
  cells.reserve(1000);
  contour.reserve(1000);
  // FindStart returning the same start twice means the last region left its start unconsumed, so
  // the level ends rather than tracing it again.
  Cell previousStart{0, 0};
  Cell searchFrom{0, 0};
  int regions = 0;
  for (;;) {
    cells.clear();
    contour.clear();
    bool stopped = false;
    const std::optional<Cell> start = FindStart(g, searchFrom, monitor, stopped);
    if (stopped) {
      result.stopped = true;
      break;
    }
    if (!start || *start == previousStart) break;
    if (regions == kMaxRegionsPerLevel) {
      // Saying so beats leaving the remaining regions out without a word.
      result.regionLimit = true;
      message("等時間：" + p.levelText + kRegionLimitTail);
      break;
    }
    previousStart = *start;
    // Counters only go down, so the next scan may resume at this start instead of row 0.
    searchFrom = *start;
    raster.FillWhite();

    // The boundary walk, counter-clockwise on the plan with the region on the left.
    const Cell s = *start;
    Cell cur = s;
    // d is the direction back to the previous cell. Starting at 0 treats the start as entered from
    // the west, where the row-major scan has already found every cell below the level.
    int d = 0;
    TraceEnd end = TraceEnd::kStopped;
    for (int step = 0; monitor.Running(); ++step) {
      // A step is a few comparisons: letting the window in at every one of them would cost
      // far more than the walk itself, and a stop still ends the walk at once.
      if (step % kWalkStepsPerPump == 0) {
        monitor.ProcessMessages();
        if (!monitor.Running()) break;
      }
      cells.push_back(cur);
      contour.push_back(TTempPoint{0, CellPoint(cur.r, cur.c, n, p.x0, p.y0, p.cell), {}});
      std::size_t k = cells.size();
      int next = -1;
      // Moore-neighbour search, counter-clockwise from just past the way back. i = 8 tries d
      // itself, returning whence the walk came.
      for (int i = 1; i <= 8; ++i) {
        const int dir = (d + i) % 8;
        if (g.Inside(cur.c + kDc[dir], cur.r + kDr[dir])) {
          next = dir;
          break;
        }
      }
      if (next < 0) {
        end = TraceEnd::kNoArea;
        break;
      }
      // Example of two lone cells S and X: at X, k = 2 and the only way on is back, so X is
      // lowered and both entries dropped. The walk re-enters S with k = 0, leaves contour empty
      // and ends as kNoArea.
      if (next == d && k >= 2) {
        // A spur's tip leaves the contour; its base is appended again on the way back.
        g.Lower(cur.c, cur.r);
        cells.resize(k - 2);
        contour.resize(k - 2);
        k -= 2;
      }
      cur = Cell{cur.c + kDc[next], cur.r + kDr[next]};
      d = (next + 4) % 8;
      // Touching row or column 0, or coming within two of the far edge, abandons the whole level
      // and not just this region.
      if (!(cur.r > 0 && cur.r < n - 2 && cur.c > 0 && cur.c < n - 2)) {
        end = TraceEnd::kBorder;
        break;
      }
      if (cur == s) {
        // Keeps the first k - 1 points of the closed walk, the start first.
        if (k >= 1) contour.resize(k - 1);
        end = contour.empty() ? TraceEnd::kNoArea : TraceEnd::kClosed;
        break;
      }
    }
    if (end == TraceEnd::kStopped) {
      result.stopped = true;
      break;
    }
    if (end == TraceEnd::kBorder) {
      result.borderReached = true;
      if (p.borderMessage) message("等時間：" + p.levelText + kBorderMessageTail);
      break;
    }
    if (end == TraceEnd::kNoArea) {
      // A stray cell or a line of cells: cleared, so that the regions after it still get
      // their lines.
      for (const Cell& c : cells) g.Lower(c.c, c.r);
      // The start and the last cell may have been dropped from `cells` by spur removal, so they
      // are lowered explicitly to keep FindStart from returning them again.
      g.Lower(cur.c, cur.r);
      g.Lower(s.c, s.r);
      ++result.strayRegions;
      continue;
    }
    // Only regions with area count toward kMaxRegionsPerLevel; stray regions are unlimited.
    ++regions;
    ClearRegion(g, raster, cells, crossings);
    cells.clear();
    if (p.smoothing) SmoothContour(contour, *p.smoothing);
    // Checked after the clearing passes, so a stop during them writes nothing further; fewer than
    // two points make no polyline.
    if (monitor.Running() && contour.size() >= 2) {
      output(contour);
      ++result.contours;
    }
  }
  return result;
}

void SmoothContour(std::vector<TTempPoint>& contour, int s) {
  const int n = static_cast<int>(contour.size());
  if (s < 1 || n <= s + 2) return;
  // The first s points are appended so that ext[i + j] with j ≤ s stays in range, which lets the
  // lookahead wrap past the contour's end.
  std::vector<TTempPoint> ext(contour);
  ext.insert(ext.end(), contour.begin(), contour.begin() + s);
  // Seeded with the last point, so the first turn is measured across the contour's closing edge.
  TAcadPoint q = ext.back().pt;
  std::vector<TTempPoint> kept;
  for (int i = 0;;) {
    kept.push_back(ext[i]);
    int best = 1;
    double least = 2 * kPi;
    // Among the next s points, the smallest angle that is at least a right angle wins; when none
    // qualifies, best stays 1 and the next point is kept.
    for (int j = 1; j <= s; ++j) {
      const double a = TurnAngle(q, ext[i].pt, ext[i + j].pt);
      if (a >= kPi / 2 && a < least) {
        least = a;
        best = j;
      }
    }
    q = ext[i].pt;
    // Stops once the jump reaches the last original point: with n = 10 and s = 3 the loop ends
    // when i + best ≥ 9.
    if (i + best + s >= (n + s) - 1) break;
    i += best;
  }
  contour.clear();
  // The first and last kept points always stay; a middle point drops out when IsOnLine reports it
  // on the line of its neighbours.
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i == 0 || i + 1 == kept.size() ||
        !IsOnLine(kept[i - 1].pt, kept[i].pt, kept[i + 1].pt, kept[i + 1].pt)) {
      contour.push_back(kept[i]);
    }
  }
}

TAcadPoint NorthmostContourPoint(const std::vector<TTempPoint>& contour, double northDegrees) {
  if (contour.empty()) return {};
  Northward northward(northDegrees);
  // Two passes: every point first goes into Northward, then the last point that Level accepts
  // wins, falling back to the front point.
  for (const TTempPoint& p : contour) northward.Include(p.pt);
  TAcadPoint best = contour.front().pt;
  for (const TTempPoint& p : contour) {
    if (northward.Level(p.pt)) best = p.pt;
  }
  return best;
}

void AppendIsochroneContour(DxfDocument& doc, const std::vector<TTempPoint>& contour, int item,
                            const IsochroneOutput& out, bool closed) {
  std::vector<DxfVertex> vertices;
  vertices.reserve(contour.size());
  // Vertices carry no z of their own; the plane height goes to AddDxfPolyline instead.
  for (const TTempPoint& p : contour) vertices.push_back({p.pt.x, p.pt.y, std::nullopt});
  DxfLineStyle style;
  style.colour = LevelColour(item);
  AddDxfPolyline(doc, out.layer, vertices, closed, style, out.planeHeight);
  const TAcadPoint label = NorthmostContourPoint(contour, out.northDegrees);
  DxfText text;
  text.layer = out.layer;
  text.colour = LevelColour(item);
  text.position = {label.x, label.y};
  // The height string is written exactly as the user typed it, not reformatted.
  text.height = DxfNumber::Verbatim(out.textHeight);
  text.text = LevelText(item);
  AddDxfText(doc, text);
}

void AppendMeshSizeText(DxfDocument& doc, const ToujiRange& range, double cell,
                        const IsochroneOutput& out) {
  DxfText text;
  text.layer = out.layer;
  text.position = {range.txmin, range.tymin};
  text.height = DxfNumber::Verbatim(out.textHeight);
  text.text = FormatFixed(cell, 1) + " mm/mesh";
  AddDxfText(doc, text);
}

std::string MeshSizeCaption(double cell) { return "ﾒｯｼｭｻｲｽﾞ : " + FormatFixed(cell, 1); }

int FirstTickedLevel(const std::vector<bool>& ticked) {
  for (std::size_t i = 0; i < ticked.size(); ++i) {
    if (ticked[i]) return static_cast<int>(i);
  }
  // -2 marks that nothing is ticked, so callers test for first ≥ 0.
  return -2;
}

std::optional<ToujiRange> TickedLevelRange(Workspace& ws, const GroundIsochroneParameters& params,
                                           RunMonitor& monitor) {
  const int first = FirstTickedLevel(params.ticked);
  ToujiHaniParameters hani;
  hani.firstHour = params.firstHour;
  hani.lastHour = params.lastHour;
  hani.planeHeight = params.planeHeight;
  hani.level = first >= 0 ? LevelDuration(params.levels[static_cast<std::size_t>(first)]) : 1.5;
  // Instants of the coarse run: 8:00 to 16:00 at 2 minutes gives 240.
  const int instants =
      static_cast<int>(std::trunc((params.lastHour - params.firstHour) * 60 / kRangeStepMinutes));
  monitor.SetProgress(instants, 0);
  // The hook always returns true, so this coarse run cannot be stopped; progress is reset to 0
  // once it finishes.
  const std::optional<ToujiRange> range = GetToujiHani(ws, hani, [&](int k, double) {
    monitor.SetProgress(instants, k + 1);
    monitor.ProcessMessages();
    return true;
  });
  monitor.SetProgress(instants, 0);
  return range;
}

namespace {

LevelTraceParameters GroundLevel(const GroundIsochroneParameters& params, const std::string& text,
                                 const RasterMapping& map) {
  LevelTraceParameters level;
  // The sampling step comes from the evaluation-step item and the period from the run's times,
  // matching the instants that SampleDurations counted.
  level.threshold = LevelThreshold(LevelDuration(text), EvalSecondsFor(params.stepItem) / 60.0,
                                   params.lastHour - params.firstHour);
  level.n = map.n;
  level.x0 = map.x0;
  level.y0 = map.y0;
  level.cell = map.cell;
  level.borderMessage = true;
  level.levelText = text;
  level.smoothing = params.smoothing;
  return level;
}

}  // namespace

namespace {

// The ground run's traced form: the same range, then every ticked level's lines on the exact
// durations, written longest level first as the raster's are.
GroundIsochroneRun DrawTracedToujikan(Workspace& ws, const GroundIsochroneParameters& params,
                                      RunMonitor& monitor, DxfDocument& doc) {
  GroundIsochroneRun run;
  const auto showPhase = [&](const std::string& text) {
    run.phase = text;
    monitor.ShowStatus(RunStatusLine::kPhase, text);
  };
  run.range = TickedLevelRange(ws, params, monitor);
  const ElapsedTime elapsed;
  std::vector<int> items;
  std::vector<double> hours;
  // Items and hours are filled longest level first as parallel lists, so levels[k] from
  // TraceLevels belongs to items[k].
  for (int item = kLevelCount - 1; item >= 0; --item) {
    if (!params.ticked[static_cast<std::size_t>(item)]) continue;
    items.push_back(item);
    hours.push_back(LevelDuration(params.levels[static_cast<std::size_t>(item)]));
  }
  int contours = 0;
  // A reversed range (no cell reached the level) or nothing ticked skips tracing; the run then
  // ends as kNothingDrawn unless it was stopped.
  if (run.range && run.range->txmin < run.range->txmax && !items.empty()) {
    showPhase(std::string("等時間：") + kTracedMethodCaption);
    monitor.ProcessMessages();
    const ExactShadowDurations exact(ws.BuildingEdges, ws.sun, params.planeHeight, params.firstHour,
                                     params.lastHour);
    IsochroneTracer tracer(exact, *run.range);
    const auto levels = tracer.TraceLevels(hours, [&] {
      monitor.ProcessMessages();
      return monitor.Running();
    });
    // A stop ends the writing early; the levels traced so far stay in run.levels.
    for (std::size_t k = 0; k < items.size() && monitor.Running(); ++k) {
      const int item = items[k];
      IsochroneLevelRegions regions{params.levels[static_cast<std::size_t>(item)], {}};
      for (const TracedLine& line : levels[k]) {
        std::vector<TTempPoint> contour = TracedContour(line);
        AppendIsochroneContour(doc, contour, item, params.output, line.closed);
        ++contours;
        regions.contours.push_back(std::move(contour));
      }
      run.levels.push_back(std::move(regions));
    }
  }
  if (!monitor.Running()) {
    run.end = GroundIsochroneEnd::kStopped;
  } else if (contours > 0) {
    showPhase(std::string(kTracedMethodCaption) + " 所要時間 : " + elapsed.Text());
    run.end = GroundIsochroneEnd::kDrawn;
  }
  return run;
}

}  // namespace

GroundIsochroneRun DrawToujikan(Workspace& ws, const GroundIsochroneParameters& params,
                                RunMonitor& monitor, DxfDocument& doc) {
  if (params.exact) return DrawTracedToujikan(ws, params, monitor, doc);
  GroundIsochroneRun run;
  // The phase line is also the run's last word, which its result keeps.
  const auto showPhase = [&](const std::string& text) {
    run.phase = text;
    monitor.ShowStatus(RunStatusLine::kPhase, text);
  };
  const int n = MeshSizeFor(params.stepItem);
  run.range = TickedLevelRange(ws, params, monitor);
  // GetToujiHani left coarse counts in the grid, which the finer sampling must not add to.
  ClearDurationGrid(ws);
  const ElapsedTime elapsed;

  run.cell = run.range ? run.range->CellFor(n) : 0.0;
  Sampling sampling;
  sampling.firstHour = params.firstHour;
  sampling.lastHour = params.lastHour;
  sampling.stepMinutes = EvalSecondsFor(params.stepItem) / 60.0;
  sampling.planeHeight = params.planeHeight;
  sampling.map = RasterMapping{run.range ? run.range->txmin : 0.0,
                               run.range ? run.range->tymin : 0.0, run.cell, n};
  int maximum = sampling.Count();
  monitor.SetProgress(maximum, 0);
  // The hook returns Running, so a stop ends the sampling early and no level is traced.
  const bool sampled = SampleDurations(ws, sampling, params.sampling, [&](int k, double t) {
    showPhase("時刻：" + TimeToHM(t));
    monitor.SetProgress(maximum, k + 1);
    monitor.ProcessMessages();
    return monitor.Running();
  });

  int contours = 0;
  if (sampled) {
    monitor.SetProgress(maximum, 0);
    showPhase("経過時間：" + elapsed.Text());
    maximum = kLevelCount;
    monitor.SetProgress(maximum, 0);
    // One raster is reused across levels; TraceLevelContours whitens it before each region.
    BitRaster raster(n);
    for (int j = 0; j < kLevelCount; ++j) {
      const int item = kLevelCount - 1 - j;
      // Advanced before the tick test, so unticked levels also move the bar toward kLevelCount.
      monitor.AdvanceProgress();
      if (!monitor.Running()) break;
      if (!params.ticked[static_cast<std::size_t>(item)]) continue;
      const std::string& text = params.levels[static_cast<std::size_t>(item)];
      showPhase("等時間：" + text);
      monitor.ProcessMessages();
      IsochroneLevelRegions regions{text, {}};
      const LevelTraceResult traced = TraceLevelContours(
          ws.DurationGrid, raster, GroundLevel(params, text, sampling.map), monitor,
          [&](const std::string& m) { monitor.ShowNotice(kTraceMessageCaption, m); },
          [&](const std::vector<TTempPoint>& contour) {
            AppendIsochroneContour(doc, contour, item, params.output);
            ++contours;
            regions.contours.push_back(contour);
          });
      run.levels.push_back(std::move(regions));
      // Only a stop ends the loop; a level ending at the border or at the region limit moves on to
      // the next one.
      if (traced.stopped) break;
      showPhase("経過時間：" + elapsed.Text());
    }
  }
  monitor.SetProgress(maximum, 0);
  // A stop in the sampling or between or inside the levels: nothing is worth drawing.
  if (!monitor.Running()) {
    run.end = GroundIsochroneEnd::kStopped;
  } else if (contours > 0 && run.range) {
    showPhase("所要時間 : " + elapsed.Text());
    monitor.ShowStatus(RunStatusLine::kMesh, MeshSizeCaption(run.cell));
    AppendMeshSizeText(doc, *run.range, run.cell, params.output);
    run.end = GroundIsochroneEnd::kDrawn;
  }
  return run;
}

}  // namespace vorn
