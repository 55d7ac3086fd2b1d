#include "app/sun_table_command.h"

#include <string>

#include "app/cad_command.h"
#include "app/command_outcomes.h"
#include "app/main_form.h"
#include "app/number_box.h"
#include "dxf/dxf_document.h"
#include "shadows/sun_table.h"

namespace vorn {

namespace {

inline constexpr const char* kSunTableFailed = "太陽位置表の作図に失敗しました．";

}  // namespace

const SunTable& MakeFormSunTable(TForm1& form, double first, double last, double step) {
  form.results.sunTable = {};
  form.results.sunTable.table = MakeSunTable(form.workspace.sun, first, last, step);
  return *form.results.sunTable.table;
}

RunOutcome DrawSunTable(TForm1& form, const SunTable& table, double x, double y) {
  static constexpr CadCommand kSunTable{.name = "sun", .failureMessage = kSunTableFailed};
  return RunCadCommand(form, kSunTable, [&](CadSession& session) {
    const std::string layer = form.Edit27.Text;
    double textHeight = 0.0;
    if (!form.RunCommand([&] { textHeight = BoxToDouble(form.Edit38); })) return RunOutcome{};
    session.Open();
    cad::EnsureLayer(session.application(), layer);
    const bool drawn =
        session
            .SaveAndInsert(SunTableDrawing(table, x, y, textHeight, layer), cad::InsertionRequest{})
            .has_value();
    session.Close();
    return drawn ? RunOutcome{} : RunOutcome::Failed({});
  });
}

}  // namespace vorn
