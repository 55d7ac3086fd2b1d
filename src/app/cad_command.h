// Every command that works in the target CAD runs through RunCadCommand: the guards, the CAD
// session with its undo mark and run phase, and the one way a failure ends. A command is a row
// (what it needs and what it says when the CAD fails) and a body that does its own work and
// returns how that ended:
//
//   static constexpr CadCommand kHourly{.name = "hourly", .needsBuilding = true,
//                                       .failureMessage = kShadowFailed};
//   RunCadCommand(form, kHourly, [&](CadSession& session) {
//     if (!form.RunCommand([&] { /* read the boxes */ })) return RunOutcome{};
//     session.Open();                       // the undo mark, closed again whatever happens
//     session.BeginRun(RunPhase::kHourly);  // the buttons, given back whatever happens
//     ...
//     session.Close();
//     return RunOutcome{};  // or RunOutcome::Stopped() from the study's end
//   });
//
// A new command adds its row (static constexpr beside its handler) and writes its body; the
// row's fields say what the guards refuse and what a failure says, never a catch of its own.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "app/main_form.h"
#include "cad/cad_interface.h"
#include "cad/cad_operations.h"
#include "cad/cad_services.h"
#include "cad/diagram_insertion.h"
#include "geometry/run_outcome.h"

namespace vorn {

class DxfDocument;

// The texts the guards show.
inline constexpr const char* kNoCadMessage = "有効な CAD が見つかりません．";
inline constexpr const char* kNoBuildingMessage = "基準データが作成されていません．";

// kNoCadMessage with the target it looked for on a second line: its name from the target list
// and its ProgID, so that a designer sees at once whether the wrong CAD is chosen.
std::string NoCadMessage(const TForm1& form);

// Which buttons a run takes while it works, and gives back at its end.
enum class RunPhase { kNone, kHourly, kIsochrone, kPointTime };

struct CadCommand {
  std::string_view name{};
  // Refused before the CAD is touched when no building has been picked.
  bool needsBuilding = false;
  // What that refusal says; empty refuses without a word (the pick that has not happened is
  // plain to see in the window).
  std::string_view noBuildingMessage{};
  // What the user is told when the CAD fails, or anything else goes wrong, part way; empty
  // ends the command failed without a word (where the command's own end is a silent one).
  std::string_view failureMessage{};
  // A pick the user cancelled ends the command as it stands, without a word, rather than
  // failed: the user chose not to go on.
  bool cancelEndsQuietly = false;
  // Whether the drawing is regenerated when a failure leaves the undo mark to be closed.
  bool regenAfterFailure = false;
};

// The target CAD's active document for one command: the connection, the undo mark and the run
// phase, each closed by the destructor if the body did not close it, so a command that fails
// or throws never leaves the CAD in an open undo group or the window with its buttons taken.
class CadSession {
 public:
  explicit CadSession(TForm1& form);
  ~CadSession();
  CadSession(const CadSession&) = delete;
  CadSession& operator=(const CadSession&) = delete;

  // Takes the running CAD, brings it to the front and opens the undo mark. Throws CadError.
  void Open();
  // The first half of Open, for a command that checks something before its undo mark.
  void Connect();
  void StartUndoMark();
  // Closes the undo mark after the command went through. Throws CadError.
  void Close(bool regen = true);
  // After a failure: a mark still open is closed; a refusal of the CAD's is swallowed.
  void CloseLeftOpen(bool regen);
  bool UndoMarkOpen() const { return undoMarkOpen_; }

  // The run's buttons taken until EndRun or the end of the session.
  void BeginRun(RunPhase phase);
  void EndRun();

  cad::CadApplication& application() { return *application_; }
  cad::CadDocument& document() { return *document_; }
  const cad::CadApplicationPtr& applicationPtr() const { return application_; }
  const cad::CadDocumentPtr& documentPtr() const { return document_; }
  const cad::CadLink& link() const { return link_; }

  // Waits until the CAD has finished what was sent to it. Throws CadIdleTimeout.
  void WaitIdle(int intervalMs);
  // Saves the drawing into the output folder and inserts it as asked, inside the undo mark.
  std::optional<cad::SavedDiagram> SaveAndInsert(const DxfDocument& dxf,
                                                 const cad::InsertionRequest& request);
  // Lets the user place the block (dissolved where it lands); whether anything came into the
  // drawing, as a placement the user cancelled leaves the drawing as it was. Throws CadError.
  bool PlaceBlockByUser(cad::CadBlock& block);

 private:
  TForm1& form_;
  cad::CadLink link_;
  cad::CadApplicationPtr application_;
  cad::CadDocumentPtr document_;
  bool undoMarkOpen_ = false;
  bool regenOnLeftOpen_ = false;
  RunPhase phase_ = RunPhase::kNone;

  friend RunOutcome RunCadCommand(TForm1&, const CadCommand&,
                                  const std::function<RunOutcome(CadSession&)>&);
};

// The CAD's pick marks (BLIPMODE) shown while the user picks, and switched off again however
// the pick ends.
class BlipModeOn {
 public:
  // Throws CadError.
  explicit BlipModeOn(cad::CadDocument& document);
  ~BlipModeOn();
  BlipModeOn(const BlipModeOn&) = delete;
  BlipModeOn& operator=(const BlipModeOn&) = delete;

 private:
  cad::CadDocument& document_;
};

// Runs one CAD command: no CAD of the target's kind ends it with kNoCadMessage, a missing
// building as the row says; otherwise the body runs, and whatever it throws ends the command
// failed with the row's message (a CAD that stayed busy has already said so). The end is added
// to the form's outcome and returned.
RunOutcome RunCadCommand(TForm1& form, const CadCommand& row,
                         const std::function<RunOutcome(CadSession&)>& body);

}  // namespace vorn
