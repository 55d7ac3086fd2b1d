// The wall shadows and wall isochrones (Button5 on the isochrone page): the wall pick, the
// elevation with the hourly shadows, and its insertion on the wall line or where the user
// places it.
#include <exception>

#include "app/cad_command.h"
#include "app/command_outcomes.h"
#include "app/data_folders.h"
#include "app/form_run_monitor.h"
#include "app/main_form.h"
#include "app/number_box.h"
#include "app/shell.h"
#include "base/number_format.h"
#include "cad/cad_operations.h"
#include "cad/diagram_insertion.h"
#include "dxf/ascii_case.h"
#include "dxf/dxf_document.h"
#include "geometry/point_ops.h"
#include "isochrones/wall_isochrones.h"
#include "shadows/hourly_diagram.h"
#include "shadows/wall_shadows.h"

namespace vorn {

namespace {

constexpr double kRadToDeg = 57.29577951308232;

// The start of what the save tells the user when the elevation's file cannot be written.
constexpr const char* kDiagramNotSaved = "DXF ファイルを保存できません";

// The picked entity and whether SNAPMODE has to be switched back on.
struct WallPick {
  cad::CadEntityPtr entity;
  bool picked = false;
};

WallPick PickWallLine(cad::CadDocument& document) {
  WallPick pick;
  const cad::CadValue snap = document.GetVariable("SNAPMODE");
  const bool snapWasOn = std::holds_alternative<int32_t>(snap) && std::get<int32_t>(snap) == 1;
  document.SetVariable("SNAPMODE", int32_t{0});
  const auto utility = document.Utility();
  try {
    pick.entity = utility->GetEntity(kPromptSelectWall).entity;
    pick.picked = true;
  } catch (const cad::CadError&) {
    utility->Prompt(kPromptWallPickFailed);
  }
  // Also after a cancelled pick: the user's snap setting is not ours to keep switched off.
  if (snapWasOn) document.SetVariable("SNAPMODE", int32_t{1});
  return pick;
}

// The user places the elevation as a block; unless it is to stay a block, it is dissolved into
// plain entities and its definition removed. Whether anything was placed.
bool InsertByUser(TForm1& form, cad::CadApplication& application, cad::CadDocument& document,
                  const cad::SavedDiagram& saved, bool asBlock, const cad::CadLink& link) {
  form.shell().MinimizeMainWindow();
  const int64_t last = cad::GetLastObjectID(document);
  cad::PromptPlacement(document, "壁面図");
  cad::InsertSavedDiagram(application, document, saved,
                          cad::Insertion(cad::InsertionForm::kBlockByUser, "0", "0", "0.0"), link);
  cad::WaitCadIdle(application, 200, link);
  document.Regen(0);
  const int64_t now = cad::GetLastObjectID(document);
  const bool placed = now != last;
  if (placed && !asBlock) {
    bool done = false;
    try {
      const cad::CadEntityPtr placed = document.ObjectIDToObject(now);
      if (placed->EntityName() == cad::kAcDbBlockReference) {
        if (UpperAscii(placed->Name()) == UpperAscii(saved.blockName)) {
          placed->Explode();
          placed->Delete();
          cad::DeleteBlockDef(document, saved.blockName);
          done = true;
        }
      } else {
        done = true;  // something else came last: nothing of ours to dissolve
      }
    } catch (const cad::CadError&) {
    }
    if (!done) form.Fail(saved.blockName + kExplodePurgeFailed);
  }
  form.shell().RestoreMainWindow();
  return placed;
}

}  // namespace

void TForm1::Button5Click() {
  results.wall = {};
  SetKernelProgress(false);
  RunWallDiagram();
}

void TForm1::RunWallDiagram() {
  static constexpr CadCommand kWall{
      .name = "wall", .failureMessage = kShadowFailed, .regenAfterFailure = true};
  results.wall.run = RunCadCommand(*this, kWall, [&](CadSession& session) {
    // The boxes are read and checked before the CAD is touched.
    WallDiagramParameters params;
    const bool readable = RunCommand([&] {
      ReadShadowParameters();
      params.stepHours = BoxToDouble(Edit11);
      params.textHeightValue = BoxToDouble(Edit38);
    });
    if (!readable) return RunOutcome{};
    params.firstHour = GB_kaisi;
    params.lastHour = GB_owari;
    params.northDegrees = GB_kita;
    params.layer = Edit29.Text;
    params.frameLayer = Edit30.Text;
    params.textHeight = Edit38.Text;
    params.onWallLine = CheckBox4.Checked;
    WallIsochroneParameters isochrones;
    isochrones.firstHour = GB_kaisi;
    isochrones.lastHour = GB_owari;
    isochrones.stepItem = RadioGroup6.ItemIndex;
    isochrones.smoothing = UpDown5.Position;
    isochrones.drawing = params;
    if (const auto problem =
            CheckHourlyTimes(params.firstHour, params.lastHour, params.stepHours)) {
      Refuse(*problem);
      return RunOutcome{};
    }
    DxfDocument dxf;
    AddFrameOpening(dxf, true);
    session.Open();
    cad::CadApplication& application = session.application();
    cad::CadDocument& document = session.document();
    const cad::CadLink& link = session.link();
    shell_.MinimizeMainWindow();
    const WallPick pick = PickWallLine(document);
    // From here every end that draws nothing fails, without a word where the user saw why (a
    // pick not made, a line parallel to the building's first edge's perpendicular, a
    // placement cancelled).
    if (!pick.picked) return RunOutcome::Failed({});
    const cad::CadEntityPtr picked = pick.entity;
    shell_.RestoreMainWindow();
    RunOutcome end = RunOutcome::Failed({});
    if (picked->EntityName() == cad::kAcDbLine) {
      document.Utility()->Prompt(kPromptWallPicked);
      TLineEnt line;
      line.st = picked->StartPoint();
      line.ed = picked->EndPoint();
      line.atumi = picked->Thickness();
      workspace.AryLine.assign(1, line);
      workspace.ClearAryEnt();
      const std::optional<TLineEnt> wall =
          workspace.BuildingEdges.empty() ? std::nullopt
                                          : OrientWall(line, workspace.BuildingEdges.front().st);
      if (wall) {
        end = {};
        workspace.WallLine = WallWithHeights(*wall, gbzmax, line.atumi);
        cad::LoadHiddenLinetype(application, link);
        cad::EnsureLayer(application, params.frameLayer);
        cad::EnsureLayer(application, params.layer);
        session.BeginRun(RunPhase::kIsochrone);
        FormRunMonitor monitor(*this, &Label24, &Label26);
        const WallIsochroneEnd drawnEnd = DrawWallDiagram(workspace, isochrones, monitor, dxf);
        if (drawnEnd == WallIsochroneEnd::kNoRange) {
          shell_.ShowMessage(kWallIsochronesCaption, kWallIsochronesImpossible);
          end = RunOutcome::Failed(kWallIsochronesImpossible);
        }
        if (drawnEnd == WallIsochroneEnd::kStopped) {
          RunEsc();
          Label26.Caption = kRunStoppedCaption;
          end = RunOutcome::Stopped();
        }
        session.EndRun();
        if (drawnEnd == WallIsochroneEnd::kDrawn) {
          AddFrameClosing(dxf);
          const auto saved = cad::SaveDiagramFile(document, dxf, folders().OutputFolder(), link);
          if (saved && CheckBox4.Checked) {
            const TLineEnt& w = workspace.WallLine;
            const auto form = CheckBox12.Checked ? cad::InsertionForm::kBlockRotated
                                                 : cad::InsertionForm::kExplodedRotated;
            cad::InsertSavedDiagram(
                application, document, *saved,
                cad::Insertion(form, FormatGeneral(w.st.x), FormatGeneral(w.st.y),
                               FormatGeneral(PointAngle(w.st, w.ed) * kRadToDeg)),
                link);
          } else if (saved) {
            if (!InsertByUser(*this, application, document, *saved, CheckBox12.Checked, link)) {
              end = RunOutcome::Failed({});
            }
          } else {
            end = RunOutcome::Failed(kDiagramNotSaved);  // told by the save
          }
        }
      }
    }
    picked->Highlight(false);
    session.Close();
    return end;
  });
}

}  // namespace vorn
