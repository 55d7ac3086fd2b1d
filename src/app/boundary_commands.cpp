// The deemed boundary lines (Button20 on the second settings page) and its neighbour Button19.
#include <exception>

#include "acquisition/building_pick.h"
#include "app/cad_command.h"
#include "app/command_outcomes.h"
#include "app/data_folders.h"
#include "app/form_run_monitor.h"
#include "app/main_form.h"
#include "app/shell.h"
#include "app/site_selection.h"
#include "cad/cad_operations.h"
#include "cad/diagram_insertion.h"
#include "dxf/dxf_document.h"
#include "geometry/outline_kernel.h"
#include "shadows/deemed_boundary.h"

namespace vorn {

namespace {

inline constexpr const char* kBoundaryFailed = "みなし境界線の作成に失敗しました.";

}  // namespace

bool ReadSite(cad::CadDocument& document, Workspace& ws) {
  bool read = false;
  std::shared_ptr<cad::CadSelectionSet> selection;
  try {
    selection = cad::GetTempSelectionSet(document);
    document.Utility()->Prompt(kPromptSelectSite);
    selection->SelectOnScreen();
    read = ReadPickedEntities(*selection, ws) > 0 || !ws.AryArc.empty() || !ws.AryEllipse.empty();
  } catch (const std::exception&) {
    // A cancelled or failed selection reads nothing.
  }
  if (selection) {
    try {
      selection->Delete();
    } catch (const cad::CadError&) {
    }
  }
  if (read) {
    ExtrudeLines(ws);
    PolylinesToLines(ws);
    ArcsToLines(ws, kCurveStepDegrees);
    CirclesToLines(ws, kCurveStepDegrees);
    EllipsesToLines(ws, kCurveStepDegrees);
  }
  return read;
}

std::vector<TAcadPoint> SiteOutline(Workspace& ws, RunMonitor& monitor) {
  std::vector<TAcadPoint> outline;
  if (ws.AryLine.size() > 2) {
    const LineList traced = TraceLowerLeftRegion(ws.AryLine, monitor);
    if (traced.size() >= 3) {
      for (const TLineEnt& s : traced) outline.push_back(s.st);
    }
  }
  ws.AryArc.clear();
  ws.AryLine.clear();
  return outline;
}

void TForm1::Button19Click() {}  // "線分化" has no action

void TForm1::Button20Click() {
  results.boundary = {};
  DrawDeemedBoundary();
}

void TForm1::DrawDeemedBoundary() {
  // A CAD that fails part way is told as the command line tells a site it cannot trace.
  static constexpr CadCommand kBoundary{
      .name = "boundary", .failureMessage = kBoundaryFailed, .regenAfterFailure = false};
  results.boundary.run = RunCadCommand(*this, kBoundary, [&](CadSession& session) {
    session.Open();
    shell_.MinimizeMainWindow();
    const bool read = ReadSite(session.document(), workspace);
    shell_.RestoreMainWindow();
    RunOutcome end;
    // A site with nothing to trace around ends quietly: the user sees that nothing came.
    if (!read) end = RunOutcome::Refused({});
    if (read) {
      DxfDocument dxf;
      AddFrameOpening(dxf, false);
      FormRunMonitor monitor(*this);
      DeemedBoundary boundary = MakeKyoukaisen(workspace, monitor, dxf);
      results.boundary.result = boundary.result;
      results.boundary.lines = std::move(boundary.lines);
      switch (boundary.result) {
        case BoundaryResult::kTooFewSegments:
          end = RunOutcome::Refused({});
          break;
        case BoundaryResult::kTraceFailed:
          session.document().Utility()->Prompt(kPromptBoundaryFailed);
          end = RunOutcome::Failed({});
          break;
        case BoundaryResult::kDrawn:
          AddFrameClosing(dxf);
          // Inside the undo mark, so that one undo takes both lines away.
          if (!session.SaveAndInsert(dxf,
                                     cad::Insertion(cad::InsertionForm::kExplodedAtOriginSplit))) {
            end = RunOutcome::Failed({});
          }
          break;
      }
    }
    session.Close();
    return end;
  });
}

}  // namespace vorn
