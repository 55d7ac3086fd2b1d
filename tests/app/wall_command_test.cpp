// The wall-shadow command of the form over the drawing host: where the elevation goes, its frame
// for every height rule, one block or loose entities, stops and refused picks.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>

#include "app/form_fixture.h"
#include "cad/cad_interface.h"
#include "cad/host/host_document.h"
#include "isochrones/wall_isochrones.h"
#include "shadows/wall_shadows.h"

namespace vorn {
namespace {

using testing::FormTest;

class WallCommand : public FormTest {
 protected:
  void SetUp() override {
    cad.host.Open(std::string(VORN_SOURCE_DIR) + "/tests/shadows/fixtures/wall_cases.dxf");
    form = StartForm();
    // A short period at the coarsest step keeps the wall isochrones quick.
    form->Edit2.Text = "11";
    form->Edit7.Text = "13";
    form->RadioGroup6.SetItemIndex(2);
    cad.user.SelectLayer("box");
    form->Button2Click();
    ASSERT_EQ(form->workspace.BuildingEdges.size(), 16u);
    before = cad.host.Document().modelSpace.size();
  }

  std::string HandleOn(const std::string& layer) const {
    for (const auto& e : cad.host.Document().modelSpace) {
      if (e.entity.common.layer == layer) return e.entity.common.handle;
    }
    return {};
  }

  // The entities the command added, by kind and layer.
  int Added(const std::string& type, const std::string& layer) const {
    int n = 0;
    const auto& ms = cad.host.Document().modelSpace;
    for (std::size_t i = before; i < ms.size(); ++i) {
      if (cad::host::DxfTypeOf(ms[i].entity) == type && ms[i].entity.common.layer == layer) ++n;
    }
    return n;
  }

  std::unique_ptr<TForm1> form;
  std::size_t before = 0;
};

TEST_F(WallCommand, ElevationLiesOnTheWallLineAndOneUndoTakesItAway) {
  form->Edit11.Text = "0.5";
  cad.user.Entity(HandleOn("wall_thick"));
  form->Button5Click();
  EXPECT_TRUE(shell.messages.empty()) << shell.messages[0].text;
  EXPECT_NE(cad.host.PromptLog().find(kPromptWallPicked), std::string::npos);
  // 6 m wall on the wall line: height lines 1..6, length lines 0..30 m and the end line.
  EXPECT_EQ(form->Label24.Caption.rfind("ﾒｯｼｭｻｲｽﾞ : ", 0), 0u) << form->Label24.Caption;
  EXPECT_EQ(form->Label26.Caption.rfind("所要時間 : ", 0), 0u) << form->Label26.Caption;
  EXPECT_GT(Added("TEXT", "VORN_HEKIMEN"), 0);
  EXPECT_EQ(Added("LINE", "VORN_HWAKU"), 6 + 7 + 1);
  EXPECT_GT(Added("POLYLINE", "VORN_HEKIMEN"), 0);
  EXPECT_EQ(cad::host::FindBlock(cad.host.Document(), "VORN_1"), nullptr);
  const std::string text = testing::ReadFile(exeFolder() / "VORN_1.dxf");
  EXPECT_NE(text.find("HIDDEN2"), std::string::npos);
  EXPECT_TRUE(form->Button5.Enabled);
  EXPECT_FALSE(form->Button7.Enabled);
  EXPECT_TRUE(cad.host.Undo());
  EXPECT_EQ(cad.host.Document().modelSpace.size(), before);
}

TEST_F(WallCommand, WallsOfEveryHeightRuleGetTheirFrame) {
  struct Case {
    const char* layer;
    int heightLines;  // on the wall line: 1 m up to the wall's height
  };
  // The box is 20 m high: a wall drawn without height or thickness takes that height.
  const Case cases[] = {{"wall", 20}, {"wall_thick", 6}, {"wall_raised", 9}, {"wall_12m", 20}};
  for (const Case& c : cases) {
    before = cad.host.Document().modelSpace.size();
    cad.user.Entity(HandleOn(c.layer));
    form->Button5Click();
    const int lengthLines = std::string(c.layer) == "wall_12m" ? 3 + 1 : 7 + 1;
    EXPECT_EQ(Added("LINE", "VORN_HWAKU"), c.heightLines + lengthLines) << c.layer;
  }
}

TEST_F(WallCommand, PlacedByTheUserExplodedOrAsOneBlock) {
  form->CheckBox4.Checked = false;
  form->Edit29.Text = "壁面影";
  cad.user.Entity(HandleOn("wall")).InsertionPoint({100000, 50000});
  form->Button5Click();
  EXPECT_TRUE(shell.messages.empty()) << shell.messages[0].text;
  // Not on the wall line: the ground line is part of the frame.
  EXPECT_EQ(Added("LINE", "VORN_HWAKU"), 21 + 7 + 1);
  EXPECT_GT(Added("POLYLINE", "壁面影"), 0);
  EXPECT_EQ(Added("INSERT", "0"), 0);
  EXPECT_EQ(cad::host::FindBlock(cad.host.Document(), "VORN_1"), nullptr);

  before = cad.host.Document().modelSpace.size();
  form->CheckBox12.Checked = true;
  cad.user.Entity(HandleOn("wall")).InsertionPoint({100000, 90000});
  form->Button5Click();
  EXPECT_EQ(cad.host.Document().modelSpace.size(), before + 1);
  // The first placement removed its definition, so the name comes round again.
  EXPECT_NE(cad::host::FindBlock(cad.host.Document(), "VORN_1"), nullptr);
}

TEST_F(WallCommand, AsOneBlockOnTheWallLineTurnedAlongIt) {
  form->CheckBox12.Checked = true;
  cad.user.Entity(HandleOn("wall_reversed"));
  const std::size_t asked = cad.user.Requests().size();
  form->Button5Click();
  ASSERT_EQ(cad.host.Document().modelSpace.size(), before + 1);
  EXPECT_NE(cad::host::FindBlock(cad.host.Document(), "VORN_1"), nullptr);
  EXPECT_NE(cad.host.PromptLog().find("-INSERT"), std::string::npos);
  // Scale 1 on every axis, at the wall's start, turned from east to the wall's direction.
  const TLineEnt& wall = form->workspace.WallLine;
  const auto& insert = std::get<dxf::Insert>(cad.host.Document().modelSpace.back().entity.data);
  EXPECT_EQ(insert.scale, (TAcadPoint{1, 1, 1}));
  EXPECT_NEAR(insert.position.x, wall.st.x, 1e-9);
  EXPECT_NEAR(insert.position.y, wall.st.y, 1e-9);
  const double degrees =
      std::atan2(wall.ed.y - wall.st.y, wall.ed.x - wall.st.x) * 180 / std::numbers::pi;
  EXPECT_NEAR(std::remainder(insert.rotation - degrees, 360.0), 0.0, 1e-9);
  EXPECT_EQ(cad.user.Requests().size(), asked + 1);  // the wall pick only: the point was typed
}

// A drawing in millimetres in a CAD that takes files without units for inches: the elevation
// kept as a block still arrives at scale 1, placed by the user or laid on the wall line, and
// the CAD's setting is given back.
TEST_F(WallCommand, TheElevationArrivesAtScaleOneWhateverTheDrawingsUnits) {
  auto doc = cad.host.Application()->ActiveDocument();
  doc->SetVariable("INSUNITS", int32_t{4});
  doc->SetVariable("INSUNITSDEFSOURCE", int32_t{1});
  form->CheckBox12.Checked = true;
  for (const bool onWallLine : {false, true}) {
    form->CheckBox4.Checked = onWallLine;
    cad.user.Entity(HandleOn("wall"));
    if (!onWallLine) cad.user.InsertionPoint({100000, 50000});
    form->Button5Click();
    const auto& last = cad.host.Document().modelSpace.back().entity;
    ASSERT_EQ(cad::host::DxfTypeOf(last), "INSERT") << onWallLine;
    EXPECT_EQ(std::get<dxf::Insert>(last.data).scale, (TAcadPoint{1, 1, 1})) << onWallLine;
    EXPECT_EQ(doc->GetVariable("INSUNITSDEFSOURCE"), cad::CadValue{int32_t{1}});
  }
}

TEST_F(WallCommand, NoWallIsochroneMeansNothingIsInserted) {
  // A single instant: no point of the wall is shaded for an hour.
  form->Edit2.Text = "12";
  form->Edit7.Text = "12";
  cad.user.Entity(HandleOn("wall"));
  form->Button5Click();
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].caption, kWallIsochronesCaption);
  EXPECT_EQ(shell.messages[0].text, kWallIsochronesImpossible);
  EXPECT_EQ(cad.host.Document().modelSpace.size(), before);
  EXPECT_FALSE(std::filesystem::exists(exeFolder() / "VORN_1.dxf"));
  EXPECT_TRUE(form->Button5.Enabled);
}

TEST_F(WallCommand, StopDuringTheWallIsochronesInsertsNothing) {
  int pumps = 0;
  shell.onProcessMessages = [&] {
    if (++pumps == 40) form->Button7Click();
  };
  cad.user.Entity(HandleOn("wall"));
  form->Button5Click();
  EXPECT_GE(pumps, 40);
  EXPECT_EQ(cad.host.Document().modelSpace.size(), before);
  EXPECT_FALSE(form->RunningFlag);
  EXPECT_TRUE(form->Button5.Enabled);
}

TEST_F(WallCommand, CancelledPickIsReportedAndSnapModeComesBack) {
  cad.host.Application()->ActiveDocument()->SetVariable("SNAPMODE", int32_t{1});
  cad.user.Cancel();
  form->Button5Click();
  EXPECT_NE(cad.host.PromptLog().find(kPromptWallPickFailed), std::string::npos);
  EXPECT_EQ(cad.host.Document().modelSpace.size(), before);
  EXPECT_EQ(
      cad::CadValueToDouble(cad.host.Application()->ActiveDocument()->GetVariable("SNAPMODE")),
      1.0);
}

TEST_F(WallCommand, PickThatIsNotALineDrawsNothing) {
  cad.user.Entity(HandleOn("text"));
  form->Button5Click();
  EXPECT_EQ(cad.host.Document().modelSpace.size(), before);
  EXPECT_TRUE(shell.messages.empty());
}

}  // namespace
}  // namespace vorn
