// The shadow application set (申請図一式, Button30 beside the check on the 設定２ page): the
// shadow regulation check, the times on its measurement lines, the hourly shadows every 30
// minutes over the check's period on its plane and the shadow shape table at a point the user
// picks; each part drawn under an undo mark of its own.
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/data_folders.h"
#include "app/main_form.h"
#include "app/number_box.h"
#include "app/shell.h"
#include "app/undo_marked_document.h"
#include "cad/cad_operations.h"
#include "cad/diagram_insertion.h"
#include "compliance/check_drawing.h"
#include "compliance/line_times.h"
#include "compliance/relieved_boundary.h"
#include "dxf/dxf_document.h"
#include "dxf/number_format.h"
#include "shadows/shadow_shape_table.h"

namespace vorn {

namespace {

inline constexpr const char* kShadowSetFailed = "申請図一式の作成に失敗しました．";
inline constexpr const char* kTablePlacePrompt = "日影形状算定表の位置を指示 : ";
inline constexpr const char* kSetHourStep = "0.5";

DxfDocument Framed(const std::function<void(DxfDocument&)>& entities) {
  DxfDocument dxf;
  AddFrameOpening(dxf, true);
  entities(dxf);
  AddFrameClosing(dxf);
  return dxf;
}

}  // namespace

bool TForm1::DrawSetPart(const std::string& layer, const DxfDocument& dxf) {
  const cad::CadLink link = MakeCadLink();
  UndoMarkedDocument session;
  bool drawn = false;
  try {
    session.Open(cad_.connector, TargetProgID, link);
    cad::EnsureLayer(*session.application, layer);
    drawn = cad::SaveAndInsertDiagram(*session.application, *session.document, dxf,
                                      folders().OutputFolder(), cad::InsertionRequest{}, link)
                .has_value();
    session.Close();
  } catch (const cad::CadIdleTimeout&) {
    // The user has been told that the CAD stays busy.
  } catch (const cad::CadError&) {
    ShowMessage(kShadowSetFailed);
  }
  session.CloseLeftOpen();
  return drawn;
}

std::optional<bool> TForm1::DrawSetTable(const ShadowShapeTable& table, double textHeight) {
  const cad::CadLink link = MakeCadLink();
  const std::string layer = Edit27.Text;
  std::optional<bool> drawn;
  UndoMarkedDocument session;
  try {
    session.Open(cad_.connector, TargetProgID, link);
    shell_.MinimizeMainWindow();
    std::optional<TAcadPoint> place;
    try {
      place = session.document->Utility()->GetPoint(std::nullopt, kTablePlacePrompt);
    } catch (const cad::CadCancelled&) {
      // A cancelled pick leaves the table out.
    }
    shell_.RestoreMainWindow();
    if (place) {
      cad::EnsureLayer(*session.application, layer);
      drawn = cad::SaveAndInsertDiagram(
                  *session.application, *session.document, Framed([&](DxfDocument& dxf) {
                    AppendShadowShapeTable(dxf, table, *place, textHeight, layer);
                  }),
                  folders().OutputFolder(), cad::InsertionRequest{}, link)
                  .has_value();
    }
    session.Close();
  } catch (const cad::CadIdleTimeout&) {
    drawn = false;  // the user has been told that the CAD stays busy
  } catch (const cad::CadError&) {
    ShowMessage(kShadowSetFailed);
    drawn = false;
  }
  shell_.RestoreMainWindow();
  session.CloseLeftOpen();
  return drawn;
}

void TForm1::Button30Click() {
  const CommandScope command(*this);
  Button29Click();
  if (!LastShadowCheck) {
    RecordOutcome(RunOutcome::Refused({}));  // the check has told why
    return;
  }
  const ShadowCheckReport check = *LastShadowCheck;
  double textHeight = 0.0;
  if (!RunCommand([&] { textHeight = BoxToDouble(Edit38); })) return;

  // The times on the lines, on the check's layer.
  const ExactDurations exact(workspace.BuildingEdges, workspace.sun,
                             check.limits.planeMetres * kUnitsPerMetre, check.limits.firstHour,
                             check.limits.lastHour);
  const std::vector<LinePoint> points = LineTimes(exact, check.result, {});
  const std::string checkLayer = CheckDrawingStyle{}.layer;
  if (!DrawSetPart(checkLayer, Framed([&](DxfDocument& dxf) {
                     AppendLineTimeMarks(dxf, points, checkLayer, textHeight);
                   }))) {
    RecordOutcome(RunOutcome::Failed(kShadowSetFailed));
    return;
  }

  // The hourly shadows of the regulation's day and period, the boxes given back afterwards.
  const std::string first = Edit2.Text, last = Edit7.Text, step = Edit11.Text;
  const int season = RadioGroup1.ItemIndex;
  const std::string plane = Edit4.Text;
  Edit2.Text = FormatGeneral(check.limits.firstHour);
  Edit7.Text = FormatGeneral(check.limits.lastHour);
  Edit11.Text = kSetHourStep;
  Edit4.Text = FormatGeneral(check.limits.planeMetres);
  if (season != 0) {
    RadioGroup1.SetItemIndex(0);
    RadioGroup1Click();
  }
  Button3Click();
  ShadowShapeTable table;
  const bool hourlyDrawn =
      lastOutcome.Completed() && RunCommand([&] {
        ReadShadowParameters();
        table = MakeShadowShapeTable(workspace.sun, workspace.BuildingEdges, GB_takasa, GB_kaisi,
                                     GB_owari, BoxToDouble(Edit11));
      });
  Edit2.Text = first;
  Edit7.Text = last;
  Edit11.Text = step;
  Edit4.Text = plane;
  if (season != 0) {
    RadioGroup1.SetItemIndex(season);
    RadioGroup1Click();
  }
  if (!hourlyDrawn) return;

  // The shape table where the user wants it, the corners numbered in the plan; a cancelled
  // pick leaves it out.
  const std::optional<bool> drawn = DrawSetTable(table, textHeight);
  if (!drawn) {
    RecordOutcome(RunOutcome::Stopped());
  } else if (!*drawn) {
    RecordOutcome(RunOutcome::Failed(kShadowSetFailed));
  }
}

}  // namespace vorn
