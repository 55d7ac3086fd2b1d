// The specific points and measurement points: their entry from the drawing (Button21, Button12,
// Button22, Button16, and Button4 through AutoCAD's command line), the shadow time at the
// specific points (Button23 "再計算" / "中止") and the annotation of the results (Button15 "作成").
#include <cmath>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/annotation_block.h"
#include "acquisition/point_entry.h"
#include "app/cad_command.h"
#include "app/command_outcomes.h"
#include "app/form_run_monitor.h"
#include "app/main_form.h"
#include "app/number_box.h"
#include "app/result_grids.h"
#include "app/shell.h"
#include "app/sky_commands.h"
#include "base/number_format.h"
#include "cad/cad_operations.h"
#include "cad/command_line.h"
#include "geometry/point_ops.h"
#include "shadows/hourly_diagram.h"
#include "shadows/shadow_time.h"

namespace vorn {

namespace {

inline constexpr const char* kNoBuildingData = "建物データがありません．";
inline constexpr const char* kNoPointData = "測定点データがありません．";

// The grid columns of the shadow times: the total, then entry and exit 1-3.
constexpr int kFirstResultColumn = 4;
constexpr int kLastResultColumn = 10;
// The shadow-time cell of a row whose run was stopped.
constexpr const char* kStoppedMark = "中止";

bool HasPointRow(const TStringGrid& grid) {
  for (int r = grid.RowCount() - 1; r >= 1; --r) {
    if (RowHasXY(grid, r)) return true;
  }
  return false;
}

// What the shadow times and their annotation both need: a building and a point with
// coordinates in the grid of the specific points; otherwise the message that says what is missing.
bool CheckPointsAndBuilding(TForm1& f) {
  if (f.workspace.BuildingEdges.empty()) {
    f.Refuse(kNoBuildingData);
    return false;
  }
  if (!HasPointRow(f.StringGrid2)) {
    f.Refuse(kNoPointData);
    return false;
  }
  return true;
}

void DeleteQuietly(cad::CadSelectionSet* selection) {
  if (selection == nullptr) return;
  // Also whatever else the CAD throws: this runs while a failure unwinds.
  try {
    selection->Delete();
  } catch (const std::exception&) {
  }
}

// A picking selection set, deleted however the pick ends.
struct SelectionSetGuard {
  std::shared_ptr<cad::CadSelectionSet> set;
  explicit SelectionSetGuard(std::shared_ptr<cad::CadSelectionSet> s) : set(std::move(s)) {}
  ~SelectionSetGuard() { DeleteQuietly(set.get()); }
  SelectionSetGuard(const SelectionSetGuard&) = delete;
  SelectionSetGuard& operator=(const SelectionSetGuard&) = delete;
};

bool AllFinite(const LineList& edges) {
  for (const TLineEnt& e : edges) {
    for (const TAcadPoint* p : {&e.st, &e.ed}) {
      if (!std::isfinite(p->x) || !std::isfinite(p->y) || !std::isfinite(p->z)) return false;
    }
  }
  return true;
}

}  // namespace

void TForm1::Button21Click() { Button21Click(Button21); }
void TForm1::Button12Click() { Button21Click(Button12); }
void TForm1::Button22Click() { Button22Click(Button22); }
void TForm1::Button16Click() { Button22Click(Button16); }

void TForm1::Button21Click(const TButton& Sender) {
  const CommandScope command(*this);
  const int mode = &Sender == &Button21 ? 1 : 0;
  const std::string prompt = mode == 1 ? kPromptSpecificPoint : kPromptMeasurementPoint;
  static constexpr CadCommand kPointEntry{.name = "point-entry",
                                          .failureMessage = kPointEntryError};
  workspace.AryPoint.clear();
  const RunOutcome entry = RunCadCommand(*this, kPointEntry, [&](CadSession& session) {
    session.Connect();
    cad::CadDocument& document = session.document();
    const BlipModeOn blips(document);
    shell_.MinimizeMainWindow();
    const SelectionSetGuard selection(cad::GetTempSelectionSet(document));
    if (TargetProgID.find("Auto") != std::string::npos) {
      PickPointsByIdCommand(session.application(), document, *selection.set, session.link(),
                            workspace.AryPoint);
    } else {
      PickPointsByInput(session.application(), document, *selection.set, session.link(), prompt,
                        workspace.AryPoint);
    }
    return RunOutcome{};
  });
  if (entry.status == RunStatus::kRefused) return;
  // The points picked before a failure are kept: the user would otherwise pick them again.
  if (!workspace.AryPoint.empty()) TempPointsToSG(mode);
  workspace.AryPoint.clear();
  if (mode == 1) {
    GetTokuteiJikan();
  } else {
    Button9Click();
  }
}

void TForm1::Button22Click(const TButton& Sender) {
  const CommandScope command(*this);
  SetKernelProgress(false);
  const int mode = &Sender == &Button22 ? 1 : 0;
  // A cancelled selection changes nothing, without a word.
  static constexpr CadCommand kMarkEntry{
      .name = "mark-entry", .failureMessage = kPointEntryError, .cancelEndsQuietly = true};
  bool selected = false;
  bool entered = false;
  const RunOutcome entry = RunCadCommand(*this, kMarkEntry, [&](CadSession& session) {
    session.Connect();
    cad::CadDocument& document = session.document();
    const SelectionSetGuard selection(cad::GetTempSelectionSet(document));
    shell_.MinimizeMainWindow();
    document.Utility()->Prompt(kPromptSelectMarks);
    selection.set->SelectOnScreen(cad::SelectionFilter{{0}, {"CIRCLE,TEXT"}});
    selected = true;
    shell_.RestoreMainWindow();
    session.link().clock.Sleep(200);
    entered = PointsFromMarks(*selection.set, workspace.AryPoint);
    return RunOutcome{};
  });
  if (!entry.Completed()) return;
  // A selection that went through but held no mark would otherwise look like nothing happened.
  if (selected && !entered) Refuse(kNoPointMarks);
  // A cancelled selection is the user's choice, not a failure.
  if (!entered) return;
  TempPointsToSG(mode);
  if (mode == 1) {
    GetTokuteiJikan();
  } else {
    Button9Click();
  }
}

void TForm1::Button4Click() {
  const CommandScope command(*this);
  SetKernelProgress(false);
  if (workspace.BuildingEdges.empty()) {
    RecordOutcome(RunOutcome::Refused({}));
    return;
  }
  if (cad_.commandLineWindows == nullptr) {
    Refuse(cad::kCommandLineUnavailable);
    return;
  }
  cad::CommandLineControl autocad(*cad_.commandLineWindows, cad_.clock,
                                  [this] { shell_.ProcessMessages(); });
  if (!autocad.ActivateCadWindow()) return;
  shell_.MinimizeMainWindow();
  cad_.clock.Sleep(100);
  autocad.SendCadText("\003\003BLIPMODE 1 ");
  workspace.AryPoint.clear();
  TAcadPoint picked;
  while (autocad.PickPointByCommandLine(picked) == cad::kCommandEnded) {
    TTempPoint point;
    point.pt = picked;
    workspace.AryPoint.push_back(point);
  }
  autocad.SendCadText("\003\003BLIPMODE 0 ");
  shell_.RestoreMainWindow();
  if (workspace.AryPoint.empty()) return;
  TempPointsToSG(1);
  GetTokuteiJikan();
  if (HasPointRow(StringGrid2)) DrawNiniText();
}

void TForm1::TempPointsToSG(int sgno) {
  TStringGrid& grid = sgno != 0 ? StringGrid2 : StringGrid1;
  sg = &grid;
  const ArrangedPoints arranged = ArrangeTempPoints(workspace.AryPoint);
  grid.SetRowCount(static_cast<int>(workspace.AryPoint.size()) + 1);
  int r = 0;
  for (const TTempPoint& p : arranged.kept) {
    ++r;
    const std::string number = std::to_string(r);
    grid.SetCell(0, r, number);
    grid.SetCell(1, r, FormatGeneral(p.pt.x));
    grid.SetCell(2, r, FormatGeneral(p.pt.y));
    grid.SetCell(4, r, FormatGeneral(p.pt.z / 1000.0));
    grid.SetCell(3, r, p.Name.empty() ? number : p.Name);
    for (int c = 5; c <= 7; ++c) grid.SetCell(c, r, {});
    if (grid.ColCount() > 10) {
      for (int c = 8; c <= 10; ++c) grid.SetCell(c, r, {});
    }
  }
  grid.SetRowCount(r + 1);
  if (!workspace.AryText.empty()) {
    const auto labels = NearestTextLabels(arranged.kept, workspace.AryText, arranged.diagonal);
    for (std::size_t i = 0; i < labels.size(); ++i) {
      if (labels[i]) grid.SetCell(3, static_cast<int>(i) + 1, *labels[i]);
    }
  }
  workspace.AryPoint.clear();
  workspace.AryText.clear();
  KeepGridTables();
}

void TForm1::NameGridPoints(
    int sgno, const std::vector<std::pair<TAcadPoint, std::optional<std::string>>>& named) {
  TStringGrid& grid = sgno != 0 ? StringGrid2 : StringGrid1;
  for (int r = 1; r < grid.RowCount(); ++r) {
    const auto x = ParseDouble(grid.Cells(1, r));
    const auto y = ParseDouble(grid.Cells(2, r));
    if (!x || !y) continue;
    const TAcadPoint at{*x, *y, 0.0};
    // The last point given at the row's place, as the last of repeated picks is the one the
    // grid keeps.
    const std::optional<std::string>* name = nullptr;
    for (const auto& [p, given] : named) {
      if (SamePoint2D(p, at, kSamePointTol)) name = &given;
    }
    if (name != nullptr && *name) grid.SetCell(3, r, **name);
  }
  if (sgno == 0 && results.skyFactors.verdict) JudgeSkyGrid(*this);
  KeepGridTables();
}

void TForm1::KeepGridTables() {
  results.measurementPoints = GridTable(StringGrid1);
  results.specificPoints = GridTable(StringGrid2);
}

const ResultTable& TForm1::ShownGridTable() const {
  return PageControl1.ActivePageIndex == 2 ? results.specificPoints : results.measurementPoints;
}

void TForm1::GetTokuteiJikan() {
  const CommandScope command(*this);
  results.pointTimes = {};
  if (workspace.BuildingEdges.empty()) {
    results.pointTimes.run = RunOutcome::Refused({});
    RecordOutcome(results.pointTimes.run);
    return;
  }
  TStringGrid& grid = StringGrid2;
  PointTimeParameters params;
  std::optional<SunDay> day;
  std::vector<PointTimeRow> rows(static_cast<std::size_t>(std::max(grid.RowCount() - 1, 0)));
  // Every box and coordinate is read before the run starts, so a text that is not a number
  // ends the command with the grid and the buttons as they were.
  const bool readable = RunCommand([&] {
    GB_kita = BoxToDouble(Edit12);
    ReadLatitude();
    GB_takasa = BoxToDouble(Edit6) * 1000.0;
    GB_kisetu = RadioGroup1.ItemIndex;
    GB_kaisi = BoxToDouble(Edit2);
    GB_owari = BoxToDouble(Edit7);
    day = ReadSunDay();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const int r = static_cast<int>(i) + 1;
      if (!RowHasXY(grid, r)) continue;
      rows[i].hasPoint = true;
      rows[i].p = {TextToDouble(grid.Cells(1, r)), TextToDouble(grid.Cells(2, r)), 0.0};
    }
  });
  if (!readable) {
    results.pointTimes.run = lastOutcome;
    return;
  }
  if (const auto problem = CheckHourRange(GB_kaisi, GB_owari)) {
    Refuse(*problem);
    results.pointTimes.run = RunOutcome::Refused(*problem);
    return;
  }
  if (!AllFinite(workspace.BuildingEdges)) {
    Fail(kShadowFailed);
    results.pointTimes.run = RunOutcome::Failed(kShadowFailed);
    return;
  }
  SetSunState(workspace.sun, workspace.sun.SunDeclination,
              LatitudeRadians(GB_idodo, GB_idohun, GB_idobyou), GB_kita);
  workspace.sun.day = day;
  params.firstHour = GB_kaisi;
  params.lastHour = GB_owari;
  params.planeHeight = GB_takasa;
  params.stepMinutes = EvaluationStepMinutes(RadioGroup3.ItemIndex, CheckBox2.Checked);

  BeginPointTimeRun();
  ProgressBar1.Max = PointTimeSampleCount(params.firstHour, params.lastHour, params.stepMinutes);
  ProgressBar1.Position = 0;
  for (int r = 1; r < grid.RowCount(); ++r) {
    for (int c = kFirstResultColumn; c <= kLastResultColumn; ++c) grid.SetCell(c, r, {});
  }
  FormRunMonitor monitor(*this);
  const bool stopped = RunPointTimes(workspace, params, monitor, rows) == PointTimeRunEnd::kStopped;
  if (stopped) {
    results.pointTimes.run = RunOutcome::Stopped();
    RecordOutcome(results.pointTimes.run);
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].hasPoint) continue;
    const int r = static_cast<int>(i) + 1;
    for (int c = kFirstResultColumn; c <= kLastResultColumn; ++c) {
      grid.SetCell(c, r, rows[i].record.cells[static_cast<std::size_t>(c - kFirstResultColumn)]);
    }
    // The times so far are only part of the day: the total's cell says so, not a blank that
    // reads like a point never shaded.
    if (stopped) grid.SetCell(kFirstResultColumn, r, kStoppedMark);
  }
  EndPointTimeRun();
  KeepGridTables();
}

void TForm1::RecalculatePointTimes() {
  const CommandScope command(*this);
  if (!CheckPointsAndBuilding(*this)) return;
  GetTokuteiJikan();
  Button15.Enabled = true;
}

void TForm1::Button15Click() {
  const CommandScope command(*this);
  if (!CheckPointsAndBuilding(*this)) return;
  DrawNiniText();
}

void TForm1::DrawNiniText() {
  static constexpr CadCommand kAnnotation{.name = "annotate", .failureMessage = kPointEntryError};
  RunCadCommand(*this, kAnnotation, [&](CadSession& session) {
    // The text height is read before the CAD is touched, so that a height that is not a number
    // leaves no empty block and no open undo group behind.
    double height = 0.0;
    if (!RunCommand([&] { height = BoxToDouble(Edit38); })) return RunOutcome{};
    TStringGrid& grid = StringGrid2;
    session.Open();
    const std::shared_ptr<cad::CadBlock> block =
        cad::CreateNumberedBlock(session.document(), cad::kBlockPrefix);
    std::vector<AnnotationRow> rows;
    for (int r = 1; r < grid.RowCount(); ++r) {
      if (grid.Cells(3, r).empty()) grid.SetCell(3, r, std::to_string(r));
      AnnotationRow row;
      row.name = grid.Cells(3, r);
      row.total = grid.Cells(4, r);
      for (int i = 0; i < 6; ++i) row.times[static_cast<std::size_t>(i)] = grid.Cells(5 + i, r);
      rows.push_back(std::move(row));
    }
    KeepGridTables();  // rows without a name took their number
    AddAnnotationTexts(*block, AnnotationLayout(rows, Edit6.Text, RadioGroup3.ItemIndex, height),
                       height);
    const bool placed = session.PlaceBlockByUser(*block);
    session.Close();
    // Nothing placed is no annotation: the command did not get through, though nobody needs
    // telling in the window (the user saw the placement end).
    return placed ? RunOutcome{} : RunOutcome::Failed({});
  });
}

}  // namespace vorn
