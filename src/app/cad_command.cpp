#include "app/cad_command.h"

#include <exception>

#include "app/data_folders.h"
#include "app/shell.h"
#include "cad/cad_operations.h"
#include "dxf/dxf_document.h"

namespace vorn {

CadSession::CadSession(TForm1& form) : form_(form), link_(form.MakeCadLink()) {}

CadSession::~CadSession() {
  CloseLeftOpen(regenOnLeftOpen_);
  EndRun();
  form_.shell().RestoreMainWindow();
}

void CadSession::Open() {
  Connect();
  StartUndoMark();
}

void CadSession::Connect() {
  application_ = form_.cad().connector.GetActiveObject(form_.TargetProgID);
  cad::ActivateCad(*application_, link_);
  document_ = application_->ActiveDocument();
}

void CadSession::StartUndoMark() {
  document_->StartUndoMark();
  undoMarkOpen_ = true;
}

void CadSession::Close(bool regen) {
  undoMarkOpen_ = false;
  document_->EndUndoMark();
  if (regen) document_->Regen(0);
}

void CadSession::CloseLeftOpen(bool regen) {
  if (!undoMarkOpen_) return;
  undoMarkOpen_ = false;
  try {
    document_->EndUndoMark();
    if (regen) document_->Regen(0);
  } catch (const std::exception&) {
    // This runs while a failure unwinds: nothing may escape it.
  }
}

void CadSession::BeginRun(RunPhase phase) {
  EndRun();
  phase_ = phase;
  switch (phase) {
    case RunPhase::kNone:
      break;
    case RunPhase::kHourly:
      form_.BeginHourlyRun();
      break;
    case RunPhase::kIsochrone:
      form_.BeginIsochroneRun();
      break;
    case RunPhase::kPointTime:
      form_.BeginPointTimeRun();
      break;
  }
}

void CadSession::EndRun() {
  const RunPhase phase = phase_;
  phase_ = RunPhase::kNone;
  switch (phase) {
    case RunPhase::kNone:
      break;
    case RunPhase::kHourly:
      form_.EndHourlyRun();
      break;
    case RunPhase::kIsochrone:
      form_.EndIsochroneRun();
      break;
    case RunPhase::kPointTime:
      form_.EndPointTimeRun();
      break;
  }
}

void CadSession::WaitIdle(int intervalMs) { cad::WaitCadIdle(*application_, intervalMs, link_); }

std::optional<cad::SavedDiagram> CadSession::SaveAndInsert(const DxfDocument& dxf,
                                                           const cad::InsertionRequest& request) {
  return cad::SaveAndInsertDiagram(*application_, *document_, dxf, form_.folders().OutputFolder(),
                                   request, link_);
}

bool CadSession::PlaceBlockByUser(cad::CadBlock& block) {
  const int64_t before = cad::GetLastObjectID(*document_);
  cad::InsertBlockByUser(*application_, *document_, block, link_, form_.MainWindow());
  return cad::GetLastObjectID(*document_) != before;
}

BlipModeOn::BlipModeOn(cad::CadDocument& document) : document_(document) {
  document_.SetVariable("BLIPMODE", int32_t{1});
}

BlipModeOn::~BlipModeOn() {
  try {
    document_.SetVariable("BLIPMODE", int32_t{0});
  } catch (const std::exception&) {
    // This runs while a failure unwinds: nothing may escape it.
  }
}

std::string NoCadMessage(const TForm1& form) {
  // GroupBox15 names the target as the list does ("ターゲットCAD = AutoCAD").
  constexpr std::string_view kShownAs = "ターゲットCAD = ";
  const std::string& shown = form.GroupBox15.Caption;
  std::string target = form.TargetProgID;
  if (shown.starts_with(kShownAs) && shown.size() > kShownAs.size()) {
    target = shown.substr(kShownAs.size()) + " (" + form.TargetProgID + ")";
  }
  return std::string(kNoCadMessage) + "\nターゲットCAD : " + target;
}

namespace {

// One failure, one message: a command that has already failed and said so (a site it could not
// trace, say) is not told again when the CAD then refuses its closing calls.
RunOutcome FailedAsTheRowSays(TForm1& form, const CadCommand& row) {
  if (row.failureMessage.empty() || form.lastOutcome.status == RunStatus::kFailed) {
    return RunOutcome::Failed({});
  }
  form.Fail(row.failureMessage);
  return {};  // Fail has recorded the failure with its message
}

}  // namespace

RunOutcome RunCadCommand(TForm1& form, const CadCommand& row,
                         const std::function<RunOutcome(CadSession&)>& body) {
  const TForm1::CommandScope command(form);
  if (row.needsBuilding && form.workspace.BuildingEdges.empty()) {
    if (row.noBuildingMessage.empty()) {
      form.RecordOutcome(RunOutcome::Refused({}));
    } else {
      form.Refuse(row.noBuildingMessage);
    }
    return form.lastOutcome;
  }
  if (!cad::IsCadActive(form.cad().connector, form.TargetProgID)) {
    form.Refuse(NoCadMessage(form));
    return form.lastOutcome;
  }
  RunOutcome end;
  {
    CadSession session(form);
    session.regenOnLeftOpen_ = row.regenAfterFailure;
    try {
      end = body(session);
    } catch (const cad::CadIdleTimeout& e) {
      // The wait has already told the user that the CAD stays busy.
      end = RunOutcome::Failed(e.what());
    } catch (const cad::CadCancelled&) {
      end = row.cancelEndsQuietly ? RunOutcome{} : FailedAsTheRowSays(form, row);
    } catch (const std::exception&) {
      // A CAD call that failed, or anything else that went wrong part way: the session closes
      // what it opened and the command ends with the row's message.
      end = FailedAsTheRowSays(form, row);
    }
  }
  form.RecordOutcome(end);
  return form.lastOutcome;
}

}  // namespace vorn
