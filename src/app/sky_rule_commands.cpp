// The page "天空３": measurement points placed by rule on a line (Button25 by two points,
// Button26 on a picked line or polyline), the conforming building picked apart from the planned
// one (Button27), and the verdict of the recalculation drawn beside the points (Button28).
#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "acquisition/building_pick.h"
#include "app/cad_command.h"
#include "app/data_folders.h"
#include "app/main_form.h"
#include "app/number_box.h"
#include "app/result_grids.h"
#include "app/shell.h"
#include "app/sky_commands.h"
#include "base/number_format.h"
#include "cad/cad_operations.h"
#include "cad/diagram_insertion.h"
#include "geometry/point_ops.h"
#include "sky/sky_points.h"
#include "sky/sky_verdict.h"

namespace vorn {

namespace {

inline constexpr const char* kNoBuilding = "建物データがありません．";
inline constexpr const char* kSkyFailed = "天空率の計算に失敗しました. ";
inline constexpr const char* kNoSpacing =
    "測定点の間隔が決まりません．\n道路は幅員を、任意はピッチを正の数で入力して下さい．";
inline constexpr const char* kNotALine = "線分またはポリラインを選択して下さい．";
inline constexpr const char* kNoVerdict =
    "計画と適合の天空率がありません．\n天空２で測定点を指示し、天空３の「適合建物取得」で適合建物を"
    "取得して下さい．";
inline constexpr const char* kPromptLineStart = "線の始点を指示 : ";
inline constexpr const char* kPromptLineEnd = "線の終点を指示 : ";
inline constexpr const char* kPromptPickLine = "線分またはポリラインを選択 : ";

// The conforming building as a designer knows it: how many buildings (the edges that meet
// at their ends, each set one) and the highest point, in metres.
std::string ConformingCaption(const std::vector<TLineEnt>& edges) {
  if (edges.empty()) return "適合建物: なし";
  std::vector<std::size_t> parent(edges.size());
  for (std::size_t i = 0; i < parent.size(); ++i) parent[i] = i;
  const auto root = [&](std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  const auto meet = [](const TLineEnt& a, const TLineEnt& b) {
    for (const TAcadPoint& p : {a.st, a.ed}) {
      for (const TAcadPoint& q : {b.st, b.ed}) {
        if (SamePoint3D(p, q, kSamePointTol)) return true;
      }
    }
    return false;
  };
  double top = edges.front().st.z;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    top = std::max({top, edges[i].st.z, edges[i].ed.z});
    for (std::size_t j = 0; j < i; ++j) {
      if (meet(edges[i], edges[j])) parent[root(i)] = root(j);
    }
  }
  std::size_t buildings = 0;
  for (std::size_t i = 0; i < edges.size(); ++i) buildings += root(i) == i;
  return "適合建物: " + std::to_string(buildings) + " 棟  最高 " + FormatFixed(top / 1000.0, 2) +
         " m";
}

// Everything the placement reads from the boxes, read before the CAD is touched.
struct RuleBoxes {
  SkyPointRuleSpec spec;
  SkyPointSpacing spacing;
  std::string prefix;
  double planeMetres = 0.0;
  double north = 90.0;
  double textHeight = 0.0;
};

// Nothing, with the message shown, when a box does not hold what the rule needs.
std::optional<RuleBoxes> ReadRuleBoxes(TForm1& f) {
  RuleBoxes b;
  bool read = f.RunCommand([&] {
    b.spec.rule = static_cast<SkyPointRule>(std::clamp(f.RadioGroup7.ItemIndex, 0, 3));
    b.spec.zoneClass = f.RadioGroup8.ItemIndex == 1 ? 2 : 1;
    if (b.spec.rule == SkyPointRule::kRoad) b.spec.roadWidth = BoxToDouble(f.Edit46) * 1000.0;
    if (b.spec.rule == SkyPointRule::kPitch) b.spec.pitch = BoxToDouble(f.Edit47) * 1000.0;
    b.planeMetres = BoxToDouble(f.Edit17);
    b.north = BoxToDouble(f.Edit12);
    b.textHeight = BoxToDouble(f.Edit38);
  });
  if (!read) return std::nullopt;
  const std::optional<SkyPointSpacing> spacing = SpacingOf(b.spec);
  if (!spacing) {
    f.Refuse(kNoSpacing);
    return std::nullopt;
  }
  b.spacing = *spacing;
  b.prefix = f.Edit48.Text;
  return b;
}

// The middle of the planned building's plan extent: the site side of a boundary.
TAcadPoint BuildingCentre(const LineList& edges) {
  double x0 = edges.front().st.x, x1 = x0, y0 = edges.front().st.y, y1 = y0;
  for (const TLineEnt& e : edges) {
    for (const TAcadPoint* p : {&e.st, &e.ed}) {
      x0 = std::min(x0, p->x);
      x1 = std::max(x1, p->x);
      y0 = std::min(y0, p->y);
      y1 = std::max(y1, p->y);
    }
  }
  return {(x0 + x1) / 2, (y0 + y1) / 2, 0.0};
}

// The rule's base line from a boundary segment: moved outward (due north for the north rule).
std::vector<TAcadPoint> BaseLine(const TForm1& f, const RuleBoxes& b, const TAcadPoint& a,
                                 const TAcadPoint& c) {
  const bool north = b.spec.rule == SkyPointRule::kNorth;
  const TAcadPoint inside =
      f.workspace.BuildingEdges.empty() ? TAcadPoint{} : BuildingCentre(f.workspace.BuildingEdges);
  const auto [s, e] = OffsetBoundary(a, c, b.spacing.offset, inside,
                                     north ? std::optional<double>(b.north) : std::nullopt);
  return {s, e};
}

// The points along `path` into the rows after the last filled row of StringGrid1, named with
// the prefix from its next free number, and their marks drawn; the result cells stay empty
// until the next recalculation.
void PlacePoints(TForm1& f, CadSession& session, const RuleBoxes& b,
                 const std::vector<TAcadPoint>& path) {
  std::vector<TAcadPoint> points = PointsAlongPath(path, b.spacing.pitch);
  TStringGrid& grid = f.StringGrid1;
  int last = 0;
  std::vector<std::string> names;
  for (int r = 1; r < grid.RowCount(); ++r) {
    if (!RowHasXY(grid, r)) break;
    last = r;
    names.push_back(grid.Cells(3, r));
  }
  int number = NextPointNumber(names, b.prefix);
  grid.SetRowCount(last + 1 + static_cast<int>(points.size()));
  std::vector<SkyPointMark> marks;
  for (TAcadPoint& p : points) {
    // To a thousandth of a millimetre, as a point drawn in the CAD stands: the grid shows
    // "12962.963" like any other coordinate, not the division's fifteen digits, and the mark
    // stands where the grid says.
    p.x = std::round(p.x * 1000.0) / 1000.0;
    p.y = std::round(p.y * 1000.0) / 1000.0;
    p.z = b.planeMetres * 1000.0;
    const int r = ++last;
    const std::string name = b.prefix + std::to_string(number++);
    grid.SetCell(0, r, std::to_string(r));
    grid.SetCell(1, r, FormatGeneral(p.x));
    grid.SetCell(2, r, FormatGeneral(p.y));
    grid.SetCell(3, r, name);
    grid.SetCell(4, r, FormatGeneral(b.planeMetres));
    for (int c = 5; c < grid.ColCount(); ++c) grid.SetCell(c, r, {});
    marks.push_back({p, name});
  }
  f.KeepGridTables();
  cad::EnsureLayer(session.application(), f.Edit33.Text);
  session.SaveAndInsert(SkyPointMarks(marks, f.Edit33.Text, b.textHeight), cad::InsertionRequest{});
}

// The vertices of a picked line or polyline (a closed one back to its start).
std::vector<TAcadPoint> PathOf(cad::CadEntity& entity) {
  const std::string kind = entity.EntityName();
  if (kind == cad::kAcDbLine) return {entity.StartPoint(), entity.EndPoint()};
  const bool lightweight = kind == cad::kAcDbPolyline;
  if (!lightweight && kind != cad::kAcDb2dPolyline && kind != cad::kAcDb3dPolyline) return {};
  const std::vector<double> xy = entity.Coordinates();
  const std::size_t stride = lightweight ? 2 : 3;
  std::vector<TAcadPoint> path;
  for (std::size_t i = 0; i + stride <= xy.size(); i += stride)
    path.push_back({xy[i], xy[i + 1], 0});
  if (path.size() > 2 && entity.Closed()) path.push_back(path.front());
  return path;
}

// The segment of a path nearest to where it was picked.
std::vector<TAcadPoint> NearestSegment(const std::vector<TAcadPoint>& path, const TAcadPoint& at) {
  std::size_t best = 0;
  double nearest = 1e300;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    const TAcadPoint& a = path[i];
    const TAcadPoint& b = path[i + 1];
    const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    const double t =
        length2 > 0 ? std::clamp(((at.x - a.x) * dx + (at.y - a.y) * dy) / length2, 0.0, 1.0) : 0;
    const double d = std::hypot(a.x + t * dx - at.x, a.y + t * dy - at.y);
    if (d < nearest) {
      nearest = d;
      best = i;
    }
  }
  return {path[best], path[best + 1]};
}

// A placement's CAD work: the line asked for, the points placed; a cancelled pick places none.
void RunPlacement(
    TForm1& f,
    const std::function<std::vector<TAcadPoint>(cad::CadDocument&, const RuleBoxes&)>& line) {
  f.SetKernelProgress(false);
  const std::optional<RuleBoxes> boxes = ReadRuleBoxes(f);
  if (!boxes) return;
  if (f.CheckBox14.Checked && boxes->spec.rule != SkyPointRule::kNorth &&
      f.workspace.BuildingEdges.empty()) {
    f.Refuse(kNoBuilding);  // the site side of the boundary is the building's
    return;
  }
  // A cancelled pick places nothing.
  static constexpr CadCommand kPlacement{
      .name = "sky-points", .failureMessage = kSkyFailed, .cancelEndsQuietly = true};
  RunCadCommand(f, kPlacement, [&](CadSession& session) {
    session.Open();
    f.shell().MinimizeMainWindow();
    const std::vector<TAcadPoint> path = line(session.document(), *boxes);
    f.shell().RestoreMainWindow();
    if (path.size() >= 2) PlacePoints(f, session, *boxes, path);
    session.Close();
    return RunOutcome{};
  });
}

}  // namespace

void TForm1::Button25Click() {
  const CommandScope command(*this);
  RunPlacement(*this, [this](cad::CadDocument& doc, const RuleBoxes& b) {
    const auto utility = doc.Utility();
    const TAcadPoint first = utility->GetPoint(std::nullopt, kPromptLineStart);
    const TAcadPoint second = utility->GetPoint(first, kPromptLineEnd);
    return CheckBox14.Checked ? BaseLine(*this, b, first, second)
                              : std::vector<TAcadPoint>{first, second};
  });
}

void TForm1::Button26Click() {
  const CommandScope command(*this);
  RunPlacement(*this, [this](cad::CadDocument& doc, const RuleBoxes& b) {
    const cad::PickedEntity picked = doc.Utility()->GetEntity(kPromptPickLine);
    const std::vector<TAcadPoint> path = PathOf(*picked.entity);
    if (path.size() < 2) {
      shell().RestoreMainWindow();
      Refuse(kNotALine);
      return path;
    }
    if (!CheckBox14.Checked) return path;
    const std::vector<TAcadPoint> segment = NearestSegment(path, picked.pickPoint);
    return BaseLine(*this, b, segment[0], segment[1]);
  });
}

void TForm1::Button27Click() {
  SetKernelProgress(false);
  // A CAD that fails while the entities are read leaves the previous conforming building.
  static constexpr CadCommand kConforming{.name = "conforming-pick"};
  RunCadCommand(*this, kConforming, [&](CadSession& session) {
    session.Connect();
    const auto selection = cad::GetOrCreateSelectionSet(session.document(), cad::kVornSelectionSet);
    // The pick fills a workspace of its own: the planned building stays as it is.
    Workspace picked;
    if (PickBuilding(session.document(), *selection, picked, session.link(), MainWindow())
            .accepted) {
      workspace.ConformingEdges = std::move(picked.BuildingEdges);
    }
    try {
      selection->Delete();
    } catch (const cad::CadError&) {
    }
    return RunOutcome{};
  });
  Label28.Caption = ConformingCaption(workspace.ConformingEdges);
}

void TForm1::Button28Click() {
  const CommandScope command(*this);
  std::optional<SkyVerdict> verdict;
  double textHeight = 0.0;
  if (!RunCommand([&] {
        verdict = GridSkyVerdict(*this);
        textHeight = BoxToDouble(Edit38);
      })) {
    return;
  }
  if (!verdict && !workspace.ConformingEdges.empty() && !workspace.BuildingEdges.empty() &&
      RowHasXY(StringGrid1, 1)) {
    // The sky factors against the conforming building are what the table needs: worked out
    // here rather than sending the designer to 天空２ for them.
    Button9Click();
    if (!RunCommand([&] { verdict = GridSkyVerdict(*this); })) return;
  }
  if (!verdict) {
    Refuse(kNoVerdict);
    return;
  }
  static constexpr CadCommand kVerdict{.name = "sky-verdict", .failureMessage = kSkyFailed};
  RunCadCommand(*this, kVerdict, [&](CadSession& session) {
    session.Open();
    cad::EnsureLayer(session.application(), Edit33.Text);
    session.SaveAndInsert(
        SkyVerdictTable(*verdict, VerdictTablePlace(*verdict, textHeight), Edit33.Text, textHeight),
        cad::InsertionRequest{});
    session.Close();
    return RunOutcome{};
  });
}

}  // namespace vorn
