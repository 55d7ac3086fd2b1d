// The building pick (Button2 and its right-click menu) and the hourly shadow diagram
// (Button3, Button17).
#include <exception>
#include <filesystem>

#include "acquisition/building_pick.h"
#include "app/cad_command.h"
#include "app/command_outcomes.h"
#include "app/data_folders.h"
#include "app/form_run_monitor.h"
#include "app/main_form.h"
#include "app/number_box.h"
#include "app/shell.h"
#include "cad/cad_operations.h"
#include "cad/diagram_insertion.h"
#include "dxf/dxf_document.h"
#include "shadows/hourly_diagram.h"
#include "shadows/sun_table.h"

namespace vorn {

namespace {

inline constexpr const char* kAnimationUnsupported = "[アニメ]には対応していません．";

}  // namespace

void TForm1::Button2Click() {
  Label22.Caption.clear();
  Label2.Caption.clear();
  GB_hyoukaidx = -1;
  GB_toujiidx = -1;
  SetKernelProgress(false);
  // A CAD that fails while the entities are read leaves the previous building.
  static constexpr CadCommand kBuildingPick{.name = "building-pick"};
  const RunOutcome pick = RunCadCommand(*this, kBuildingPick, [&](CadSession& session) {
    session.Connect();
    const std::shared_ptr<cad::CadSelectionSet> selection =
        cad::GetOrCreateSelectionSet(session.document(), cad::kVornSelectionSet);
    const PickResult picked =
        PickBuilding(session.document(), *selection, workspace, session.link(), MainWindow());
    if (picked.accepted) {
      gbzmax = picked.copy.gbzmax;
      // The preview fits itself anew to the new building.
      GB_cvsc = 0.0;
      UpDown4.SetPosition(60);
      UpDown3.SetPosition(315);
      GB_Draw3dVdeg = 60;
      GB_Draw3dHdeg = 315;
      DrawWaku3D(false);
      if (picked.copy.negativeCoordinate) ShowMessage(kNegativeCoordinates);
    }
    try {
      selection->Delete();
    } catch (const cad::CadError&) {
    }
    return RunOutcome{};
  });
  if (pick.status == RunStatus::kRefused) return;
  for (TButton* b :
       {&Button3, &Button8, &Button9, &Button11, &Button4, &Button5, &Button6, &Button21, &Button22,
        &Button12, &Button16, &Button20, &Button18, &Button24, &SpeedButton8, &SpeedButton1}) {
    b->Enabled = true;
  }
}

bool TForm1::Button2MouseDown(bool rightButton) {
  if (!rightButton) return false;
  N4.Enabled = !workspace.BuildingEdges.empty();
  N8.Enabled = std::filesystem::exists(folders().ReadPath("dxfnow.dxf"));
  N6.Enabled = std::filesystem::exists(folders().ReadPath("dxfpre.dxf"));
  return true;
}

void TForm1::N6Click() {
  Label22.Caption.clear();
  Label2.Caption.clear();
  GB_hyoukaidx = -1;
  GB_toujiidx = -1;
  SetKernelProgress(false);
  // "ｱﾆﾒ" only ever says that it is not supported: it stays disabled.
  for (TButton* b : {&Button3, &Button8, &Button9, &Button11, &Button4, &Button5, &Button6}) {
    b->Enabled = true;
  }
}

void TForm1::Button3Click() {
  SetKernelProgress(false);
  DrawVornLine(false);
}

void TForm1::Button17Click() {
  const CommandScope command(*this);
  Refuse(kAnimationUnsupported);
}

void TForm1::DrawVornLine(bool /*animate*/) {
  results.hourly = {};
  // Without a building there is nothing to draw, and nothing to say about it.
  static constexpr CadCommand kHourly{
      .name = "hourly", .needsBuilding = true, .failureMessage = kShadowFailed};
  results.hourly.run = RunCadCommand(*this, kHourly, [&](CadSession& session) {
    // The parameters are read and checked before the CAD is touched, so that a box that is not
    // a number or a time without a sun ends the command with nothing drawn and no undo mark or
    // button state left behind.
    HourlyDiagramParameters params;
    const bool readable = RunCommand([&] {
      ReadShadowParameters();
      params.stepHours = BoxToDouble(Edit11);
    });
    if (!readable) return RunOutcome{};
    params.firstHour = GB_kaisi;
    params.lastHour = GB_owari;
    params.planeHeight = GB_takasa;
    params.northDegrees = GB_kita;
    params.layer = Edit27.Text;
    params.textHeight = Edit38.Text;
    params.timeOnly = CheckBox11.Checked;
    if (const auto problem =
            CheckHourlyTimes(params.firstHour, params.lastHour, params.stepHours)) {
      Refuse(*problem);
      return RunOutcome{};
    }
    session.Open();
    cad::LoadHiddenLinetype(session.application(), session.link());
    cad::EnsureLayer(session.application(), params.layer);
    session.BeginRun(RunPhase::kHourly);

    DxfDocument dxf;
    AddFrameOpening(dxf, true);
    ProgressBar1.Max = HourlyTimeCount(params.firstHour, params.lastHour, params.stepHours);
    ProgressBar1.Position = 0;
    FormRunMonitor monitor(*this);
    RunOutcome end;
    if (AppendHourlyOutlines(workspace, params, monitor, dxf) == HourlyRunEnd::kStopped) {
      end = RunOutcome::Stopped();
    }
    ProgressBar1.Position = ProgressBar1.Max;
    // The insertion (and on "PCAD" targets the removal of the block definition it leaves)
    // happens inside the undo mark, so that one undo takes the whole diagram away.
    if (RunningFlag) {
      AddFrameClosing(dxf);
      session.SaveAndInsert(dxf, cad::InsertionRequest{});
    }
    session.Close();
    results.hourly.sun =
        MakeSunTable(workspace.sun, params.firstHour, params.lastHour, params.stepHours);
    return end;
  });
}

}  // namespace vorn
