// The isochronal shadow lines on the 等時間 page (Button6 and its run), the mesh-size read-out
// of the duration list (CheckListBox1, RadioGroup5).
#include <exception>
#include <optional>
#include <string>

#include "app/cad_command.h"
#include "app/command_outcomes.h"
#include "app/data_folders.h"
#include "app/form_run_monitor.h"
#include "app/main_form.h"
#include "app/number_box.h"
#include "cad/cad_operations.h"
#include "cad/diagram_insertion.h"
#include "dxf/dxf_document.h"
#include "geometry/sun_position.h"
#include "isochrones/duration_raster.h"
#include "isochrones/isochrone_lines.h"
#include "shadows/hourly_diagram.h"

namespace vorn {

namespace {

inline constexpr const char* kIsochroneInsertWord = "-INsERT";

// The run's parameters from the boxes and lists of the page, the shadow parameters read.
GroundIsochroneParameters GroundParameters(const TForm1& form) {
  GroundIsochroneParameters params;
  params.firstHour = form.GB_kaisi;
  params.lastHour = form.GB_owari;
  params.planeHeight = form.GB_takasa;
  params.stepItem = form.RadioGroup5.ItemIndex;
  params.levels = form.CheckListBox1.Items;
  params.ticked = form.CheckListBox1.Checked;
  params.smoothing =
      form.CheckBox8.Checked ? std::optional<int>(form.UpDown5.Position) : std::nullopt;
  params.exact = form.CheckBox15.Checked;
  params.output.layer = form.Edit28.Text;
  params.output.textHeight = form.Edit38.Text;
  params.output.planeHeight = form.GB_takasa;
  params.output.northDegrees = form.GB_kita;
  return params;
}

}  // namespace

void TForm1::Button6Click() {
  SetKernelProgress(false);
  Label2.Caption.clear();
  results.isochrones = {};
  DrawToujikan5A();
}

void TForm1::DrawToujikan5A() {
  static constexpr CadCommand kIsochrones{.name = "isochrones",
                                          .needsBuilding = true,
                                          .noBuildingMessage = kNoBuildingMessage,
                                          .failureMessage = kShadowFailed};
  results.isochrones.run = RunCadCommand(*this, kIsochrones, [&](CadSession& session) {
    if (!RunCommand(
            [&] { workspace.sun.NorthAngle = NorthAngleFromDegrees(BoxToDouble(Edit12)); })) {
      return RunOutcome{};
    }
    session.BeginRun(RunPhase::kIsochrone);
    // The boxes are read and checked before the CAD is touched, so that a box that is not a
    // number ends the command with no undo mark left open and nothing drawn.
    if (!RunCommand([&] { ReadShadowParameters(); })) return RunOutcome{};
    if (const auto problem = CheckHourRange(GB_kaisi, GB_owari)) {
      Refuse(*problem);
      return RunOutcome{};
    }
    const GroundIsochroneParameters params = GroundParameters(*this);
    session.Open();
    cad::EnsureLayer(session.application(), params.output.layer);
    DxfDocument dxf;
    AddFrameOpening(dxf, true);
    FormRunMonitor monitor(*this, &Label22, &Label2);
    GroundIsochroneRun run = DrawToujikan(workspace, params, monitor, dxf);
    results.isochrones.levels = std::move(run.levels);
    results.isochrones.statusText = run.phase;
    RunOutcome end;
    if (run.end == GroundIsochroneEnd::kStopped) {
      RunEsc();
      // The label would otherwise still show the last phase, as if the run were going on.
      Label2.Caption = kRunStoppedCaption;
      results.isochrones.statusText = kRunStoppedCaption;
      end = RunOutcome::Stopped();
    }
    // The insertion (and on "PCAD" targets the removal of the block definition it leaves)
    // happens inside the undo mark, so that one undo takes the whole diagram away.
    if (run.end == GroundIsochroneEnd::kDrawn) {
      // A traced run has no mesh.
      if (!params.exact) results.isochrones.meshSize = run.cell;
      AddFrameClosing(dxf);
      session.SaveAndInsert(dxf, cad::Insertion(cad::InsertionForm::kExplodedAtOrigin, "0", "0",
                                                "0", kIsochroneInsertWord));
    }
    session.Close();
    ProgressBar1.Position = 0;
    return end;
  });
  ProgressBar1.Position = 0;
}

namespace {

// Everything besides the level and the step that moves the isochrones' range: the times, the
// plane, the sun's day and place. A read-out worked out for other boxes is not the run's.
std::string RangeInputs(const TForm1& f) {
  std::string key;
  for (const TEdit* box : {&f.Edit2, &f.Edit7, &f.Edit4, &f.Edit12, &f.Edit3, &f.Edit5, &f.Edit23,
                           &f.Edit43, &f.Edit44, &f.Edit45}) {
    key += box->Text + '\n';
  }
  key += std::to_string(f.RadioGroup1.ItemIndex) + (f.CheckBox13.Checked ? "+" : "-");
  return key;
}

}  // namespace

void TForm1::CheckListBox1Click() {
  if (!Button6.Enabled) return;
  const int first = FirstTickedLevel(CheckListBox1.Checked);
  const std::string inputs = RangeInputs(*this);
  if (first == GB_toujiidx && RadioGroup5.ItemIndex == GB_hyoukaidx &&
      inputs == meshReadoutInputs_) {
    return;
  }
  Label22.Caption.clear();
  Label2.Caption.clear();
  GB_toujiidx = first;
  GB_hyoukaidx = RadioGroup5.ItemIndex;
  meshReadoutInputs_ = inputs;
  if (!RunCommand([&] { ReadShadowParameters(); })) return;
  FormRunMonitor monitor(*this);
  const std::optional<ToujiRange> range =
      TickedLevelRange(workspace, GroundParameters(*this), monitor);
  // Without a building there is no range to speak of.
  if (!range) return;
  Label22.Caption = MeshSizeCaption(range->CellFor(MeshSizeFor(RadioGroup5.ItemIndex)));
}

void TForm1::RadioGroup5Click() {
  if (Button6.Enabled) CheckListBox1Click();
}

}  // namespace vorn
