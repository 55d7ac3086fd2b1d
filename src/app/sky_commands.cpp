// The sky pages: recalculating the sky factors of the listed measurement points, drawing sky
// diagrams (picked point, selected row, all rows in a row) and the drawing scale from the CAD.
#include "app/sky_commands.h"

#include <cmath>
#include <exception>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "acquisition/point_entry.h"
#include "app/cad_command.h"
#include "app/command_outcomes.h"
#include "app/data_folders.h"
#include "app/form_run_monitor.h"
#include "app/main_form.h"
#include "app/number_box.h"
#include "app/result_grids.h"
#include "app/shell.h"
#include "base/number_format.h"
#include "cad/cad_operations.h"
#include "cad/diagram_insertion.h"
#include "sky/sky_drawing.h"
#include "sky/sky_factor.h"
#include "sky/sky_projection.h"

namespace vorn {

namespace {

inline constexpr const char* kNoBuilding = "建物データがありません．";
inline constexpr const char* kNoPointData = "測定点データがありません．";
inline constexpr const char* kAreaRefusedA =
    "[AREA]には対応していません．\n[計画建物]または[適合建物]にチェックを付けて下さい．";
inline constexpr const char* kAreaRefusedB =
    "[AREA]には対応していません．\n[計画]または[適合]にチェックを付けて下さい．";
inline constexpr const char* kNoRowSelected = "測定点データが選択されていません．";
inline constexpr const char* kPointPickFailed = "座標指示失敗．";
inline constexpr const char* kSkyFailed = "天空率の計算に失敗しました. ";

// The point's name in messages: its name cell, or its row number.
std::string RowName(const TStringGrid& grid, int row) {
  const std::string name = grid.Cells(3, row);
  return name.find_first_not_of(' ') == std::string::npos ? std::to_string(row) : name;
}

inline constexpr int kVerdictColumn = 8;
inline constexpr const char* kVerdictTitle = " 判定";

// With a conforming building the grid gains the column of each point's verdict.
void SetResultTitles(TStringGrid& grid, bool againstConforming) {
  grid.SetColCount(againstConforming ? kVerdictColumn + 1 : 8);
  grid.SetCell(5, 0, " 計画");
  grid.SetCell(6, 0, " 適合");
  grid.SetCell(7, 0, " AREA");
  grid.ColWidths[7] = grid.ColWidths[6];
  if (againstConforming) {
    grid.SetCell(kVerdictColumn, 0, kVerdictTitle);
    grid.ColWidths[kVerdictColumn] = grid.ColWidths[6];
  }
}

// 計画 from the planned building by inscribed triangles, 適合 from the conforming building by
// circumscribed ones, each rounded the way the submitted tables print it (down, up).
void FillPlannedAndConforming(TForm1& f, int row, const SkyProjectionParameters& p, double scale,
                              RunMonitor& monitor) {
  Workspace& ws = f.workspace;
  const BuildingSkyFactor planned = SkyFactorOf(ws, p, scale, SkyVariant::kInscribed, monitor);
  BuildingSkyFactor conforming;
  {
    BuildingInPlace swapped(ws, ws.ConformingEdges);
    conforming = SkyFactorOf(ws, p, scale, SkyVariant::kCircumscribed, monitor);
  }
  if (planned.line == SkyLineResult::kSurrounded || conforming.line == SkyLineResult::kSurrounded) {
    f.ShowMessage(SurroundedMessage(RowName(f.StringGrid1, row)));
    return;
  }
  if (planned.factor) {
    f.StringGrid1.SetCell(5, row, FormatFixed(RoundDownThousandths(*planned.factor), 3));
  }
  if (conforming.factor) {
    f.StringGrid1.SetCell(6, row, FormatFixed(RoundUpThousandths(*conforming.factor), 3));
  }
  f.StringGrid1.SetCell(7, row, "");
}

}  // namespace

void SetSkyPointFromRow(TForm1& f, int row) {
  f.IDPOINT1 = {TextToDouble(f.StringGrid1.Cells(1, row)),
                TextToDouble(f.StringGrid1.Cells(2, row)), 0.0};
  const std::string height = f.StringGrid1.Cells(4, row);
  if (!height.empty()) f.MENTAKA = height;
}

SkyProjectionParameters ReadSkyProjection(TForm1& f, int typ) {
  const double north = BoxToDouble(f.Edit12);
  const double scale = BoxToDouble(f.Edit19);
  const double radius = BoxToDouble(typ == 0 ? f.Edit15 : f.Edit21);
  BoxToDouble(typ == 0 ? f.Edit20 : f.Edit22);  // read as the run reads them: must be numbers
  BoxToDouble(f.Edit17);
  SkyProjectionParameters p;
  p.measurementPoint = f.IDPOINT1;
  p.planeHeight = ParseDouble(f.MENTAKA).value_or(0.0) * 1000.0;
  p.northDegrees = north;
  p.radius = radius * scale;
  return p;
}

void JudgeSkyGrid(TForm1& f) {
  f.Label29.Caption.clear();
  f.Label30.Caption.clear();
  f.results.skyFactors.verdict.reset();
  std::optional<SkyVerdict> verdict;
  if (!f.RunCommand([&] { verdict = GridSkyVerdict(f); }) || !verdict) return;
  for (std::size_t i = 0; i < verdict->rows.size(); ++i) {
    f.StringGrid1.SetCell(kVerdictColumn, static_cast<int>(i) + 1,
                          verdict->rows[i].ok ? "OK" : "NG");
  }
  std::tie(f.Label29.Caption, f.Label30.Caption) = SkyVerdictLines(*verdict);
  f.results.skyFactors.verdict = std::move(verdict);
}

std::pair<std::string, std::string> SkyVerdictLines(const SkyVerdict& verdict) {
  std::pair<std::string, std::string> lines;
  lines.first = std::string("判定: ") + (verdict.ok ? "OK" : "NG") + "（余裕 " +
                FormatFixed(verdict.margin, 3) + "）";
  if (verdict.closest >= 0) {
    const SkyVerdictPoint& p = verdict.rows[static_cast<std::size_t>(verdict.closest)].point;
    lines.second =
        "最小差: " + p.name +
        (p.planned && p.conforming ? " （" + FormatFixed(*p.planned - *p.conforming, 3) + "）"
                                   : std::string(" （計算できません）"));
  }
  return lines;
}

std::optional<SkyVerdict> GridSkyVerdict(const TForm1& f) {
  const TStringGrid& grid = f.StringGrid1;
  if (f.workspace.ConformingEdges.empty() || grid.ColCount() <= kVerdictColumn ||
      grid.Cells(kVerdictColumn, 0) != kVerdictTitle) {
    return std::nullopt;
  }
  const double margin = BoxToDouble(f.Edit49);
  std::vector<SkyVerdictPoint> points;
  for (int r = 1; r < grid.RowCount() && RowHasXY(grid, r); ++r) {
    SkyVerdictPoint p;
    p.name = RowName(grid, r);
    p.x = ParseDouble(grid.Cells(1, r)).value_or(0.0);
    p.y = ParseDouble(grid.Cells(2, r)).value_or(0.0);
    p.planeMetres = ParseDouble(grid.Cells(4, r)).value_or(0.0);
    p.planned = ParseDouble(grid.Cells(5, r));
    p.conforming = ParseDouble(grid.Cells(6, r));
    points.push_back(std::move(p));
  }
  if (points.empty()) return std::nullopt;
  return JudgeSkyFactors(points, margin);
}

void TForm1::Button9Click() {
  const CommandScope command(*this);
  results.skyFactors = {};
  double ra = 0, rb = 0;
  if (!RunCommand([&] {
        ra = BoxToDouble(Edit15);
        rb = BoxToDouble(Edit21);
      })) {
    return;
  }
  const int typ = ra > rb ? 0 : 1;
  SetKernelProgress(true);
  FormRunMonitor monitor(*this);
  Button9.Enabled = false;
  if (workspace.BuildingEdges.empty()) {
    Refuse(kNoBuilding);
  } else {
    const bool againstConforming = !workspace.ConformingEdges.empty();
    SetResultTitles(StringGrid1, againstConforming);
    bool stoppedAtEmptyRow = false;
    RunCommand([&] {
      for (int r = 1; r < StringGrid1.RowCount(); ++r) {
        StringGrid1.SetCell(5, r, "");
        StringGrid1.SetCell(6, r, "");
        if (StringGrid1.Cells(4, r).find(':') != std::string::npos) StringGrid1.SetCell(4, r, "0");
        if (!RowHasXY(StringGrid1, r)) {
          stoppedAtEmptyRow = true;
          break;
        }
        SetSkyPointFromRow(*this, r);
        const SkyProjectionParameters p = ReadSkyProjection(*this, typ);
        if (againstConforming) {
          FillPlannedAndConforming(*this, r, p, BoxToDouble(Edit19), monitor);
          StringGrid1.Row = r;
          continue;
        }
        const SkyLineResult line = GetTenkuLine(workspace, p, monitor);
        double naisetu = 0, gaisetu = 0;
        if (line == SkyLineResult::kSurrounded) {
          Fail(SurroundedMessage(RowName(StringGrid1, r)));
        } else if (line == SkyLineResult::kTraced &&
                   GetTenkuRitu(workspace, {p.radius, BoxToDouble(Edit19)}, naisetu, gaisetu)) {
          StringGrid1.SetCell(5, r, FormatFixed(naisetu, 3));
          StringGrid1.SetCell(6, r, FormatFixed(gaisetu, 3));
          StringGrid1.SetCell(7, r, "");
        }
        StringGrid1.Row = r;
      }
    });
    if (stoppedAtEmptyRow) Refuse(kNoPointData);
    if (againstConforming) JudgeSkyGrid(*this);
  }
  for (TButton* b : {&Button9, &Button13, &Button14, &Button18, &Button24}) b->Enabled = true;
  results.skyFactors.run = lastOutcome;
  KeepGridTables();
}

void TForm1::SpeedButton8Click() {
  // A CAD that cannot tell its scale leaves the box as it is.
  static constexpr CadCommand kScale{.name = "dimscale"};
  RunCadCommand(*this, kScale, [&](CadSession& session) {
    session.Connect();
    const double value = cad::CadValueToDouble(session.document().GetVariable("DIMSCALE"));
    if (value > 0.01) Edit19.Text = FormatFixed(value, 2);
    return RunOutcome{};
  });
}

namespace {

// Everything a diagram of one type reads from the boxes, read before the CAD is touched.
struct SkyDrawBoxes {
  int typ = 0;
  SkyProjectionParameters projection;
  double scale = 1.0;
  double radiusA = 0.0, radiusB = 0.0;
  double textHeight = 0.0;  // T, drawing units
  double textOnPaper = 0.0;
  double scaleInterval = 0.0;
  double hatchInterval = 0.0;
  double rotation = 0.0;  // ρ, degrees
  bool areaTable = false, positionTable = false;
  SkyDiagramStyle style;
  std::string scaleIntervalText;
};

SkyDrawBoxes ReadSkyDrawBoxes(TForm1& f, int typ) {
  SkyDrawBoxes b;
  b.typ = typ;
  b.projection = ReadSkyProjection(f, typ);
  b.scale = BoxToDouble(f.Edit19);
  b.radiusA = BoxToDouble(f.Edit15);
  b.radiusB = BoxToDouble(f.Edit21);
  b.textOnPaper = BoxToDouble(typ == 0 ? f.Edit20 : f.Edit22);
  b.textHeight = b.textOnPaper * b.scale;
  const TEdit& interval = typ == 0 ? f.Edit13 : f.Edit24;
  b.scaleInterval = BoxToDouble(interval);
  b.scaleIntervalText = interval.Text;
  b.hatchInterval = BoxToDouble(typ == 0 ? f.Edit18 : f.Edit25);
  b.rotation = f.CheckBox10.Checked ? BoxToDoubleOr(f.Edit12, 90.0) - 90.0 : 0.0;
  b.areaTable = (typ == 0 ? f.CheckBox3 : f.CheckBox6).Checked;
  b.positionTable = (typ == 0 ? f.CheckBox5 : f.CheckBox7).Checked;
  b.style.textHeight = b.textHeight;
  b.style.scaleInterval = b.scaleInterval;
  b.style.planeElevation = BoxToDouble(f.Edit17) * 1000.0;
  b.style.frameLayer = f.Edit33.Text;
  b.style.scaleLayer = f.Edit34.Text;
  return b;
}

std::string PointName(TForm1& f, int typ) { return typ == 0 ? f.GB_TenMeiA : f.GB_TenMeiB; }

// A table placed by the user as a block and dissolved into plain entities.
void PlaceTableByUser(TForm1& f, cad::CadApplication& app, cad::CadDocument& doc,
                      const DxfDocument& dxf, const char* what) {
  const cad::CadLink link = f.MakeCadLink();
  const auto saved = cad::SaveDiagramFile(doc, dxf, f.folders().OutputFolder(), link);
  if (!saved) return;
  const int64_t before = cad::GetLastObjectID(doc);
  f.shell().MinimizeMainWindow();
  try {
    cad::PromptPlacement(doc, what);
    cad::SendInsertionCommand(doc, cad::Insertion(cad::InsertionForm::kBlockByUser, "0", "0", "0"),
                              saved->file.string());
    cad::WaitCadIdle(app, 200, link);
  } catch (...) {
    f.shell().RestoreMainWindow();
    throw;
  }
  f.shell().RestoreMainWindow();
  TAcadPoint at;
  if (cad::GetLastObjectID(doc) != before && cad::ExplodeLastBlockRef(doc, saved->blockName, at)) {
    cad::DeleteBlockDef(doc, saved->blockName);
  }
}

void DrawTateiti(TForm1& f, cad::CadApplication& app, cad::CadDocument& doc,
                 const SkyDrawBoxes& b) {
  std::vector<TTateiti>& records = f.workspace.AryTateiti;
  if (records.empty()) return;
  PositionTableParameters p;
  p.northDegrees = b.projection.northDegrees;
  p.scale = b.scale;
  p.radius = b.projection.radius;
  p.textHeight = b.textOnPaper;
  p.scaleInterval = b.scaleIntervalText;
  p.layer = f.Edit37.Text;
  p.planeHeightMetres = b.projection.planeHeight / 1000.0;
  const std::optional<DxfDocument> table = PositionTableText(records, p);
  if (!table) return;
  records.clear();
  PlaceTableByUser(f, app, doc, *table, "位置表");
}

void InsertLineEnt(TForm1& f, cad::CadApplication& app, cad::CadDocument& doc,
                   const SkyDrawBoxes& b, bool interactive, const std::optional<TAcadPoint>& at) {
  OutlineDrawingParameters p;
  p.radius = b.projection.radius;
  p.scale = b.scale;
  p.textHeight = b.textHeight;
  p.hatchInterval = b.hatchInterval;
  p.northDegrees = b.projection.northDegrees;
  p.rotationDegrees = b.rotation;
  p.variant = f.RadioGroup2.ItemIndex == 2 ? SkyVariant::kCircumscribed : SkyVariant::kInscribed;
  p.marks = interactive && b.positionTable;
  p.triangles = interactive && b.areaTable;
  p.frameLayer = f.Edit33.Text;
  p.hatchLayer = f.Edit35.Text;
  p.triangleLayer = f.Edit36.Text;
  p.markLayer = f.Edit37.Text;
  p.text = {b.scaleIntervalText,
            f.Edit3.Text,
            f.Edit5.Text,
            f.Edit23.Text,
            b.projection.planeHeight / 1000.0,
            PointName(f, b.typ)};
  const OutlineDrawing drawing = DrawSkyOutline(f.workspace, p);
  if (!drawing.result) return;
  const cad::CadLink link = f.MakeCadLink();
  if (!drawing.result->triangles.empty()) {
    const TAcadPoint centre = at.value_or(f.IDPOINT2);
    cad::SaveAndInsertDiagram(app, doc, drawing.dxf, f.folders().OutputFolder(),
                              cad::Insertion(cad::InsertionForm::kExplodedAtPointBlank,
                                             FormatGeneral(centre.x), FormatGeneral(centre.y)),
                              link);
  }
  if (!interactive) return;
  if (!b.areaTable || drawing.result->triangles.empty()) {
    if (b.positionTable) DrawTateiti(f, app, doc, b);
    return;
  }
  AreaTableParameters t;
  t.scale = b.scale;
  t.radius = b.projection.radius;
  t.textHeight = b.textHeight;
  t.layer = f.Edit36.Text;
  t.scaleInterval = b.scaleIntervalText;
  t.planeHeightMetres = b.projection.planeHeight / 1000.0;
  PlaceTableByUser(f, app, doc, AreaTableText(*drawing.result, t), "求積表");
  if (b.positionTable) {
    DrawTateiti(f, app, doc, b);
  } else {
    f.workspace.AryTateiti.clear();
  }
}

void TenkuRinkaku(TForm1& f, RunMonitor& monitor, cad::CadApplication& app, cad::CadDocument& doc,
                  const SkyDrawBoxes& b, bool interactive, const std::optional<TAcadPoint>& at) {
  if (f.workspace.AryLine.size() < 3) {
    f.shell().RestoreMainWindow();
    return;
  }
  if (!TraceDiagramOutline(f.workspace, OutlineScaleUp(b.typ, b.radiusA, b.radiusB), monitor)) {
    f.shell().RestoreMainWindow();
    f.Fail(kSkyFailed);
    return;
  }
  InsertLineEnt(f, app, doc, b, interactive, at);
  if (!b.areaTable && !b.positionTable) f.shell().RestoreMainWindow();
}

// One sky diagram for IDPOINT1: placed by the user (no `at`) or exploded with its centre at
// `at`. Boxes that are not numbers end it with their message before anything is drawn.
void MakeTenkuzu(TForm1& f, int typ, const std::optional<TAcadPoint>& at) {
  if (!cad::IsCadActive(f.cad().connector, f.TargetProgID)) return;
  SkyDrawBoxes b;
  if (!f.RunCommand([&] { b = ReadSkyDrawBoxes(f, typ); })) return;
  const cad::CadLink link = f.MakeCadLink();
  const cad::CadApplicationPtr app = f.cad().connector.GetActiveObject(f.TargetProgID);
  cad::ActivateCad(*app, link);
  const cad::CadDocumentPtr doc = app->ActiveDocument();
  cad::LoadHiddenLinetype(*app, link);
  for (const TEdit* layer : {&f.Edit33, &f.Edit34, &f.Edit35, &f.Edit36, &f.Edit37}) {
    cad::EnsureLayer(*app, layer->Text);
  }
  f.workspace.AryTateiti.clear();
  // The conforming building's diagram is drawn from the conforming building once it is picked.
  std::optional<BuildingInPlace> conforming;
  if (f.RadioGroup2.ItemIndex == 2 && !f.workspace.ConformingEdges.empty()) {
    conforming.emplace(f.workspace, f.workspace.ConformingEdges);
  }
  if (f.workspace.BuildingEdges.empty()) return;
  DxfDocument dxf;
  FormRunMonitor monitor(f);
  const SkyProjectionResult projected =
      WriteSkyDiagram(f.workspace, b.projection, b.style, monitor, dxf);
  if (f.ProgressBar1.Position != 0) f.ProgressBar1.Position = 0;
  if (projected == SkyProjectionResult::kSurrounded) {
    f.Fail(SurroundedMessage(PointName(f, typ)));
    return;
  }
  if (projected == SkyProjectionResult::kNotFinite) {
    f.Fail(kSkyFailed);
    return;
  }
  if (!at) {
    const int64_t before = cad::GetLastObjectID(*doc);
    f.shell().MinimizeMainWindow();
    const auto saved = cad::SaveDiagramFile(*doc, dxf, f.folders().OutputFolder(), link);
    if (!saved) {
      f.shell().RestoreMainWindow();
      return;
    }
    cad::PromptPlacement(*doc, "天空図");
    cad::SendInsertionCommand(
        *doc,
        cad::Insertion(cad::InsertionForm::kBlockByUser, "0", "0", FormatFixed(b.rotation, 12)),
        saved->file.string());
    cad::WaitCadIdle(*app, 200, link);
    f.shell().RestoreMainWindow();
    if (cad::GetLastObjectID(*doc) == before) return;
    TAcadPoint centre;
    if (cad::ExplodeLastBlockRef(*doc, saved->blockName, centre)) {
      cad::DeleteBlockDef(*doc, saved->blockName);
    }
    f.IDPOINT2 = centre;
    TenkuRinkaku(f, monitor, *app, *doc, b, true, std::nullopt);
    return;
  }
  cad::SaveAndInsertDiagram(
      *app, *doc, dxf, f.folders().OutputFolder(),
      cad::Insertion(cad::InsertionForm::kExplodedRotated, FormatGeneral(at->x),
                     FormatGeneral(at->y), FormatGeneral(b.rotation)),
      link);
  TenkuRinkaku(f, monitor, *app, *doc, b, false, at);
}

// A building is needed first; a CAD that fails part way, or a diagram that cannot be drawn,
// ends the command with the sky's own message.
constexpr CadCommand kSkyPick{.name = "sky-pick",
                              .needsBuilding = true,
                              .noBuildingMessage = kNoBuilding,
                              .failureMessage = kSkyFailed};
constexpr CadCommand kSkyRow{.name = "sky-row",
                             .needsBuilding = true,
                             .noBuildingMessage = kNoBuilding,
                             .failureMessage = kSkyFailed};
constexpr CadCommand kSkyRows{.name = "sky-draw",
                              .needsBuilding = true,
                              .noBuildingMessage = kNoBuilding,
                              .failureMessage = kSkyFailed};

void PickAndDraw(TForm1& f, int typ) {
  if (f.RadioGroup2.ItemIndex == 0) {
    f.Refuse(kAreaRefusedA);
    return;
  }
  f.SetKernelProgress(true);
  f.MENTAKA = f.Edit17.Text;
  f.GB_TenMeiA = f.Edit16.Text;
  f.GB_TenMeiB = f.Edit14.Text;
  RunCadCommand(f, kSkyPick, [&](CadSession& session) {
    session.Open();
    const cad::CadDocumentPtr& doc = session.documentPtr();
    doc->SetVariable("BLIPMODE", int32_t{1});
    f.workspace.AryPoint.clear();
    f.shell().MinimizeMainWindow();
    try {
      const auto utility = doc->Utility();
      const TAcadPoint picked = utility->GetPoint(std::nullopt, "測定点を指示 : ");
      utility->Prompt("\r\n測定点が指示されました.\r\n");
      f.IDPOINT1 = picked;
      const auto set = cad::GetOrCreateSelectionSet(*doc, cad::kVornSelectionSet);
      try {
        // The label is looked for in the whole drawing, not only on the CAD's screen.
        const std::string label = LabelNearPoint(*set, picked);
        if (!label.empty()) {
          (typ == 0 ? f.Edit16 : f.Edit14).Text = label;
          (typ == 0 ? f.GB_TenMeiA : f.GB_TenMeiB) = label;
        }
      } catch (const cad::CadError&) {
      }
      try {
        set->Delete();
      } catch (const cad::CadError&) {
      }
    } catch (const cad::CadError&) {
      // A cancelled pick draws for the previous point.
    }
    doc->SetVariable("BLIPMODE", int32_t{0});
    f.shell().RestoreMainWindow();
    MakeTenkuzu(f, typ, std::nullopt);
    TUpDown& updown = typ == 0 ? f.UpDown2 : f.UpDown6;
    updown.SetPosition(updown.Position + 1);
    if (typ == 0) {
      f.UpDown2Click();
    } else {
      f.UpDown6Click();
    }
    session.Close();
    return RunOutcome{};
  });
}

void DrawSelectedRow(TForm1& f, int typ) {
  if (f.RadioGroup4.ItemIndex == 0) {
    f.Refuse(kAreaRefusedB);
    return;
  }
  f.SetKernelProgress(true);
  RunCadCommand(f, kSkyRow, [&](CadSession& session) {
    session.Open();
    const int r = f.StringGrid1.Row;
    if (r <= 0) {
      f.Refuse(kNoRowSelected);
    } else if (!RowHasXY(f.StringGrid1, r)) {
      f.Refuse(kNoPointData);
    } else if (f.RunCommand([&] { SetSkyPointFromRow(f, r); })) {
      (typ == 0 ? f.GB_TenMeiA : f.GB_TenMeiB) = f.StringGrid1.Cells(3, r);
      MakeTenkuzu(f, typ, std::nullopt);
      f.ActiveControl = "StringGrid1";
      if (f.CheckBox9.Checked) f.StringGrid1.Row = r + 1 < f.StringGrid1.RowCount() ? r + 1 : 1;
    }
    session.Close();
    return RunOutcome{};
  });
}

int LastFilledRow(const TStringGrid& grid) {
  for (int r = grid.RowCount() - 1; r >= 1; --r) {
    if (RowHasXY(grid, r)) return r;
  }
  return 0;
}

void DrawAllRows(TForm1& f, int typ) {
  if (f.RadioGroup4.ItemIndex == 0) {
    f.Refuse(kAreaRefusedB);
    return;
  }
  f.SetKernelProgress(true);
  RunCadCommand(f, kSkyRows, [&](CadSession& session) {
    session.Connect();
    const cad::CadDocumentPtr& doc = session.documentPtr();
    session.StartUndoMark();
    const int last = LastFilledRow(f.StringGrid1);
    std::optional<TAcadPoint> start;
    if (last > 0) {
      f.shell().MinimizeMainWindow();
      doc->SetVariable("BLIPMODE", int32_t{1});
      try {
        const auto utility = doc->Utility();
        utility->Prompt("\r\n作成する天空図の中心座標を指示 : ");
        start = utility->GetPoint(std::nullopt, "作成する天空図の中心座標を指示 : ");
        utility->Prompt("\r\n指示されました.\r\n");
        f.shell().Sleep(200);
      } catch (const cad::CadError&) {
        f.Fail(kPointPickFailed);
      }
      doc->SetVariable("BLIPMODE", int32_t{0});
      f.shell().RestoreMainWindow();
    }
    if (start) {
      const double pitch =
          BoxToDoubleOr(typ == 1 ? f.Edit40 : f.Edit8, 0.0) * BoxToDoubleOr(f.Edit19, 0.0);
      if (pitch != 0) {
        TAcadPoint at = *start;
        f.IDPOINT2 = at;
        const int rows = f.StringGrid1.RowCount();
        const auto utility = doc->Utility();
        for (int g = 1; g < rows; ++g) {
          utility->Prompt("天空図作成中 ... " + std::to_string(g) + " / " +
                          std::to_string(rows - 1));
          if (!RowHasXY(f.StringGrid1, g)) break;
          try {
            if (f.RunCommand([&] { SetSkyPointFromRow(f, g); })) {
              (typ == 0 ? f.GB_TenMeiA : f.GB_TenMeiB) = f.StringGrid1.Cells(3, g);
              MakeTenkuzu(f, typ, at);
            }
          } catch (const cad::CadIdleTimeout&) {
            throw;
          } catch (const std::exception&) {
            // One diagram that fails does not stop the row.
          }
          at.x += pitch;
          f.IDPOINT2.x += pitch;
        }
      }
    }
    session.Close(false);
    doc->Utility()->Prompt("天空図作成 ... 終了しました．");
    if (last == 0) f.Refuse(kNoPointData);
    return RunOutcome{};
  });
}

}  // namespace

void TForm1::Button8Click() {
  const CommandScope command(*this);
  PickAndDraw(*this, 0);
}

void TForm1::Button11Click() {
  const CommandScope command(*this);
  PickAndDraw(*this, 1);
}

void TForm1::Button13Click() {
  const CommandScope command(*this);
  DrawSelectedRow(*this, 0);
}

void TForm1::Button14Click() {
  const CommandScope command(*this);
  DrawSelectedRow(*this, 1);
}

void TForm1::Button18Click() {
  const CommandScope command(*this);
  DrawAllRows(*this, 0);
}

void TForm1::Button24Click() {
  const CommandScope command(*this);
  DrawAllRows(*this, 1);
}

}  // namespace vorn
