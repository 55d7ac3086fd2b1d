// The true-north pick: the user shows a direction with two points in the drawing.
#include <optional>

#include "app/cad_command.h"
#include "app/main_form.h"
#include "app/shell.h"
#include "base/number_format.h"
#include "cad/cad_operations.h"

namespace vorn {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

}  // namespace

void TForm1::SpeedButton1Click() {
  // A cancelled pick ends the command quietly; Edit12 keeps its value.
  static constexpr CadCommand kTrueNorth{.name = "true-north", .cancelEndsQuietly = true};
  const RunOutcome end = RunCadCommand(*this, kTrueNorth, [&](CadSession& session) {
    session.Connect();
    const BlipModeOn blips(session.document());
    workspace.AryPoint.clear();
    shell_.MinimizeMainWindow();
    auto utility = session.document().Utility();
    // True north is an absolute direction, counted from east like every angle of the program.
    // GetAngle "Considers the setting of the ANGBASE system variable"; GetOrientation "Ignores
    // the setting of the ANGBASE system variable ... The direction of angular increase is always
    // counterclockwise." (AutoCAD ActiveX reference)
    const double radians = utility->GetOrientation(std::nullopt, "真北の方向（角度）を指示 : ");
    const std::string degrees = FormatFixed(radians * kDegreesPerRadian, 4);
    Edit12.Text = degrees;
    utility->Prompt("指示された角度 : " + degrees + "\r\n");
    return RunOutcome{};
  });
  if (end.status != RunStatus::kRefused) workspace.AryPoint.clear();
}

}  // namespace vorn
