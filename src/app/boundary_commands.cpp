// The deemed boundary lines (Button20 on the second settings page) and its neighbour Button19.
#include <exception>

#include "acquisition/building_pick.h"
#include "app/command_outcomes.h"
#include "app/data_folders.h"
#include "app/form_run_monitor.h"
#include "app/main_form.h"
#include "app/shell.h"
#include "app/site_selection.h"
#include "app/undo_marked_document.h"
#include "cad/cad_operations.h"
#include "cad/diagram_insertion.h"
#include "dxf/dxf_document.h"
#include "geometry/outline_kernel.h"
#include "shadows/deemed_boundary.h"

namespace vorn {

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
  if (ws.AryLine.size() > 2 && PrepareSegments(ws, monitor) && TraceNextOutline(ws, monitor) &&
      ws.AryLine.size() >= 3) {
    for (const TLineEnt& s : ws.AryLine) outline.push_back(s.st);
  }
  ws.AryArc.clear();
  ws.AryKeep.clear();
  ws.AryLine.clear();
  return outline;
}

void TForm1::Button19Click() {}  // "線分化" has no action

void TForm1::Button20Click() {
  const CommandScope command(*this);
  results.boundary = {};
  DrawDeemedBoundary();
  results.boundary.run = lastOutcome;
}

void TForm1::DrawDeemedBoundary() {
  if (!cad::IsCadActive(cad_.connector, TargetProgID)) {
    RecordOutcome(RunOutcome::Refused({}));
    return;
  }
  const cad::CadLink link = MakeCadLink();
  UndoMarkedDocument session;
  try {
    session.Open(cad_.connector, TargetProgID, link);
    shell_.MinimizeMainWindow();
    const bool read = ReadSite(*session.document, workspace);
    shell_.RestoreMainWindow();
    // A site with nothing to trace around ends quietly: the user sees that nothing came.
    if (!read) RecordOutcome(RunOutcome::Refused({}));
    if (read) {
      DxfDocument dxf;
      AddFrameOpening(dxf, false);
      FormRunMonitor monitor(*this);
      DeemedBoundary boundary = MakeKyoukaisen(workspace, monitor, dxf);
      results.boundary.result = boundary.result;
      results.boundary.lines = std::move(boundary.lines);
      switch (boundary.result) {
        case BoundaryResult::kTooFewSegments:
          RecordOutcome(RunOutcome::Refused({}));
          break;
        case BoundaryResult::kTraceFailed:
          session.document->Utility()->Prompt(kPromptBoundaryFailed);
          RecordOutcome(RunOutcome::Failed({}));
          break;
        case BoundaryResult::kDrawn:
          AddFrameClosing(dxf);
          // Inside the undo mark, so that one undo takes both lines away.
          if (!cad::SaveAndInsertDiagram(
                  *session.application, *session.document, dxf, folders().OutputFolder(),
                  cad::Insertion(cad::InsertionForm::kExplodedAtOriginSplit), link)) {
            RecordOutcome(RunOutcome::Failed({}));
          }
          break;
      }
    }
    session.Close();
  } catch (const cad::CadError&) {
    // The CAD went away or refused a call: nothing more can be drawn.
    RecordOutcome(RunOutcome::Failed({}));
  }
  shell_.RestoreMainWindow();
  session.CloseLeftOpen();
}

}  // namespace vorn
