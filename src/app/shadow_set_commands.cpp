// The shadow application set (申請図一式, Button32 beside the check on the 設定２ page): the
// shadow regulation check, the times on its measurement lines, the hourly shadows every 30
// minutes over the check's period on its plane and the shadow shape table at a point the user
// picks; each part drawn under an undo mark of its own.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/cad_command.h"
#include "app/main_form.h"
#include "app/number_box.h"
#include "app/shadow_set_command.h"
#include "app/shell.h"
#include "base/number_format.h"
#include "compliance/check_drawing.h"
#include "compliance/line_times.h"
#include "compliance/relieved_boundary.h"
#include "dxf/dxf_document.h"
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

// The diagram inserted exploded on `layer` under one undo mark.
RunOutcome Insert(CadSession& session, const std::string& layer, const DxfDocument& dxf) {
  cad::EnsureLayer(session.application(), layer);
  const bool drawn = session.SaveAndInsert(dxf, cad::InsertionRequest{}).has_value();
  session.Close();
  return drawn ? RunOutcome{} : RunOutcome::Failed({});
}

}  // namespace

RunOutcome DrawLineTimeMarks(TForm1& form, const std::vector<LinePoint>& points) {
  static constexpr CadCommand kMarks{.name = "line-times", .failureMessage = kShadowSetFailed};
  return RunCadCommand(form, kMarks, [&](CadSession& session) {
    double textHeight = 0.0;
    if (!form.RunCommand([&] { textHeight = BoxToDouble(form.Edit38); })) return RunOutcome{};
    const std::string layer = CheckDrawingStyle{}.layer;
    session.Open();
    return Insert(session, layer, Framed([&](DxfDocument& dxf) {
                    AppendLineTimeMarks(dxf, points, layer, textHeight);
                  }));
  });
}

RunOutcome DrawShadowShapeTable(TForm1& form, const ShadowShapeTable& table,
                                std::optional<TAcadPoint> at) {
  static constexpr CadCommand kTable{
      .name = "shadow-table", .failureMessage = kShadowSetFailed, .cancelEndsQuietly = true};
  return RunCadCommand(form, kTable, [&](CadSession& session) {
    double textHeight = 0.0;
    if (!form.RunCommand([&] { textHeight = BoxToDouble(form.Edit38); })) return RunOutcome{};
    const std::string layer = form.Edit27.Text;
    session.Open();
    if (!at) {
      form.shell().MinimizeMainWindow();
      at = session.document().Utility()->GetPoint(std::nullopt, kTablePlacePrompt);
      form.shell().RestoreMainWindow();
    }
    return Insert(session, layer, Framed([&](DxfDocument& dxf) {
                    AppendShadowShapeTable(dxf, table, *at, textHeight, layer);
                  }));
  });
}

void TForm1::Button32Click() {
  const CommandScope command(*this);
  Button29Click();
  if (!LastShadowCheck) {
    if (lastOutcome.Completed()) RecordOutcome(RunOutcome::Refused({}));  // the check told why
    return;
  }
  const ShadowCheckReport check = *LastShadowCheck;

  // The times on the lines, on the check's layer.
  const ExactDurations exact(workspace.BuildingEdges, workspace.sun,
                             check.limits.planeMetres * kUnitsPerMetre, check.limits.firstHour,
                             check.limits.lastHour);
  if (!DrawLineTimeMarks(*this, LineTimes(exact, check.result, {})).Completed()) return;

  // The hourly shadows of the regulation's day and period, the boxes given back afterwards.
  const std::string first = Edit2.Text, last = Edit7.Text, step = Edit11.Text;
  const std::string plane = Edit4.Text;
  const int season = RadioGroup1.ItemIndex;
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

  // The shape table where the user wants it, the corners numbered in the plan.
  DrawShadowShapeTable(*this, table, std::nullopt);
}

}  // namespace vorn
