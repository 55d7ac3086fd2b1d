// Every command that works in the CAD, started with no CAD of the target's kind running: each
// says so once, with the text the isochrones always had, and changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/cad_command.h"
#include "app/main_form.h"
#include "app/sun_table_command.h"
#include "form_fixture.h"
#include "shadows/sun_table.h"

namespace vorn::testing {
namespace {

struct CommandCase {
  const char* name;
  void (*start)(TForm1&);
};

const CommandCase kCommands[] = {
    {"building pick (Button2)", [](TForm1& f) { f.Button2Click(); }},
    {"hourly (Button3)", [](TForm1& f) { f.Button3Click(); }},
    {"wall (Button5)", [](TForm1& f) { f.Button5Click(); }},
    {"isochrones (Button6)", [](TForm1& f) { f.Button6Click(); }},
    {"sky pick A (Button8)", [](TForm1& f) { f.Button8Click(); }},
    {"sky pick B (Button11)", [](TForm1& f) { f.Button11Click(); }},
    {"sky row A (Button13)", [](TForm1& f) { f.Button13Click(); }},
    {"sky row B (Button14)", [](TForm1& f) { f.Button14Click(); }},
    {"annotation (Button15)", [](TForm1& f) { f.Button15Click(); }},
    {"sky rows A (Button18)", [](TForm1& f) { f.Button18Click(); }},
    {"sky rows B (Button24)", [](TForm1& f) { f.Button24Click(); }},
    {"boundary (Button20)", [](TForm1& f) { f.Button20Click(); }},
    {"specific points (Button21)", [](TForm1& f) { f.Button21Click(); }},
    {"measurement points (Button12)", [](TForm1& f) { f.Button12Click(); }},
    {"specific point marks (Button22)", [](TForm1& f) { f.Button22Click(); }},
    {"measurement point marks (Button16)", [](TForm1& f) { f.Button16Click(); }},
    {"points on a line (Button25)", [](TForm1& f) { f.Button25Click(); }},
    {"points along a line (Button26)", [](TForm1& f) { f.Button26Click(); }},
    {"conforming building (Button27)", [](TForm1& f) { f.Button27Click(); }},
    {"shadow check (Button29)", [](TForm1& f) { f.Button29Click(); }},
    {"true north (SpeedButton1)", [](TForm1& f) { f.SpeedButton1Click(); }},
    {"preview block (SpeedButton2)", [](TForm1& f) { f.SpeedButton2Click(); }},
    {"drawing scale (SpeedButton8)", [](TForm1& f) { f.SpeedButton8Click(); }},
    {"sun table", [](TForm1& f) { DrawSunTable(f, SunTable{}, 0.0, 0.0); }},
};

class NoCad : public SampleSiteFormTest {
 protected:
  void SetUp() override {
    SampleSiteFormTest::SetUp();
    PickBuilding();
    // What the commands need besides the CAD: a specific point, a measurement point, and the
    // sky pages' choice of a building rather than the area.
    for (TStringGrid* grid : {&form->StringGrid1, &form->StringGrid2}) {
      grid->SetCell(1, 1, "40000");
      grid->SetCell(2, 1, "5000");
      grid->SetCell(3, 1, "P1");
    }
    form->StringGrid1.Row = 1;
    form->RadioGroup2.SetItemIndex(1);
    form->RadioGroup4.SetItemIndex(1);
    cad.host.Close();
  }
};

TEST_F(NoCad, EveryCommandSaysSoOnceAndChangesNothing) {
  for (const CommandCase& command : kCommands) {
    SCOPED_TRACE(command.name);
    shell.messages.clear();
    shell.calls.clear();
    const auto edges = form->workspace.BuildingEdges.size();
    const std::string north = form->Edit12.Text;
    const std::string grid = form->StringGrid1.Cells(1, 1) + form->StringGrid2.Cells(1, 1);
    command.start(*form);
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(shell.messages[0].text, NoCadMessage(*form));
    EXPECT_EQ(form->lastOutcome.status, RunStatus::kRefused);
    EXPECT_EQ(std::count(shell.calls.begin(), shell.calls.end(), "Minimize"), 0);
    EXPECT_EQ(form->workspace.BuildingEdges.size(), edges);
    EXPECT_EQ(form->Edit12.Text, north);
    EXPECT_EQ(form->StringGrid1.Cells(1, 1) + form->StringGrid2.Cells(1, 1), grid);
    EXPECT_FALSE(cad.host.IsOpen());
    EXPECT_FALSE(form->Button7.Enabled || form->Button10.Enabled);
  }
}

// The message names the target it looked for: the name the target list gives it and its
// ProgID, or the ProgID alone where the list has no entry for it.
TEST_F(NoCad, TheMessageNamesTheTarget) {
  form->ApplyTarget("ZWCAD", "ZWCAD.Application");
  form->Button3Click();
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].text,
            "有効な CAD が見つかりません．\nターゲットCAD : ZWCAD (ZWCAD.Application)");
  shell.messages.clear();
  form->GroupBox15.Caption = "ターゲットCAD";
  form->TargetProgID = "Unlisted.Application";
  form->Button3Click();
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].text,
            "有効な CAD が見つかりません．\nターゲットCAD : Unlisted.Application");
}

}  // namespace
}  // namespace vorn::testing
