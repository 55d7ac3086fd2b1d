// The slope check as the form runs it in the drawing host: the site and a road side picked,
// everything drawn in one undo step, the verdict told; conditions the articles do not allow
// refused before the drawing is touched.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <variant>

#include "app/form_fixture.h"
#include "app/slope_commands.h"
#include "cad/host/host_document.h"
#include "compliance/slopes_drawing.h"

namespace vorn {
namespace {

using testing::SampleSiteFormTest;

class SlopeCommand : public SampleSiteFormTest {
 protected:
  void SetUp() override {
    SampleSiteFormTest::SetUp();
    PickBuilding();
    before = cad.host.Document().modelSpace.size();
  }

  int Count(const std::string& layer) const {
    int n = 0;
    for (const auto& e : cad.host.Document().modelSpace) n += e.entity.common.layer == layer;
    return n;
  }

  static SlopeRequest Request(const char* zone, double far, double roadWidth) {
    SlopeRequest request;
    request.conditions.zone = FindSlopeZone(zone);
    request.conditions.farPercent = far;
    request.roads.push_back({roadWidth, 0.0});
    return request;
  }

  std::size_t before = 0;
};

TEST_F(SlopeCommand, DrawsTheCheckInOneUndoAndTellsTheVerdict) {
  // 第一種中高層 on a 6 m road: 240 %, 25 m; the 40 m tower 10 m in, the wall 8 m: 1.25 × 24.
  // The conforming buildings go into the same undo step.
  cad.user.SelectLayer("敷地");
  cad.user.Point({50000, 9000, 0});
  RunSlopeCheck(*form, Request("第一種中高層住居専用地域", 300, 6));
  ASSERT_TRUE(form->LastSlopeCheck);
  const SlopeCheckResult& result = form->LastSlopeCheck->result;
  ASSERT_FALSE(result.checks.empty());
  EXPECT_NEAR(result.checks[0].overreach, 40 - 1.25 * 24, 1e-9);
  EXPECT_NE(cad.host.PromptLog().find("前面道路に面する敷地境界線を指示（幅員 6m） : "),
            std::string::npos);
  ASSERT_EQ(shell.messages.size(), 1u);
  // The tower breaks the road slope but passes by the sky factors of the conforming building.
  EXPECT_EQ(shell.messages[0].text.rfind("斜線制限 : 適合", 0), 0u) << shell.messages[0].text;
  EXPECT_NE(shell.messages[0].text.find("道路斜線 超過 10.00m 天空率 適合"), std::string::npos)
      << shell.messages[0].text;
  EXPECT_GT(Count("VORN_TEKIGOU_DOURO"), 0);
  EXPECT_GT(Count("VORN_TEKIGOU_RINCHI"), 0);
  EXPECT_GT(Count("VORN_SHASEN"), 0);
  EXPECT_GT(Count("VORN_SHASEN_DOURO"), 0);
  EXPECT_EQ(Count("VORN_SHASEN_KITA"), 0);  // the north slope fits

  EXPECT_TRUE(cad.host.Undo());
  EXPECT_EQ(cad.host.Document().modelSpace.size(), before);
}

TEST_F(SlopeCommand, RefusesConditionsTheArticlesDoNotAllowBeforeTheDrawingIsTouched) {
  SlopeRequest designated = Request("第二種中高層住居専用地域", 300, 6);
  designated.conditions.adjacentDesignated25 = true;
  SlopeRequest noRoad = Request("商業地域", 600, 6);
  noRoad.roads.clear();
  for (const SlopeRequest& request : {designated, noRoad}) {
    shell.messages.clear();
    RunSlopeCheck(*form, request);
    EXPECT_FALSE(form->LastSlopeCheck);
    EXPECT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(cad.host.Document().modelSpace.size(), before);
  }
}

TEST_F(SlopeCommand, TheSlopePageReadsItsBoxesPicksTheRoadsAndShowsTheVerdict) {
  // 第一種中高層 400 % on a 6 m south road and a 4 m east road with 3 m of water beyond it,
  // the site 2.4 m above the roads: 240 %, 25 m, base −1.7 m; the tower front 10 m in, the
  // wall 8 m: −1.7 + 1.25 × 24.
  form->PageControl1.ActivePageIndex = 8;
  form->ComboBox3.ItemIndex = 3;
  form->Edit52.Text = "400";
  form->CheckBox16.Checked = true;
  form->Edit53.Text = "6,4";
  form->Edit54.Text = "0,3";
  form->Edit55.Text = "-2.4";
  form->Edit12.Text = "110";
  cad.user.SelectLayer("敷地");
  cad.user.Point({50000, 9000, 0});
  cad.user.Point({91000, 40000, 0});
  form->Button30Click();
  ASSERT_TRUE(form->LastSlopeCheck);
  const SlopeCheckReport& r = *form->LastSlopeCheck;
  EXPECT_EQ(r.envelope.Conditions().zone->name, "第一種中高層住居専用地域");
  EXPECT_TRUE(r.envelope.Conditions().adjacentDesignated25);
  EXPECT_EQ(r.envelope.Conditions().trueNorthDegrees, 110.0);
  ASSERT_EQ(r.envelope.Site().roads.size(), 2u);
  EXPECT_EQ(r.envelope.Site().roads[1].beyondWidth, 3.0);
  EXPECT_EQ(r.envelope.FarApplied(), 240.0);
  EXPECT_NEAR(r.result.checks[0].overreach, 40 - (-1.7 + 1.25 * 24), 1e-9);
  // The tower breaks the 1項 road slope but passes by the sky factors of its region's
  // conforming building.
  EXPECT_EQ(r.result.checks[0].region, "1項");
  EXPECT_FALSE(r.result.checks[0].fits);
  EXPECT_TRUE(SlopeMet(r, r.result.checks[0]));
  EXPECT_EQ(form->Label31.Caption, "判定: 適合");
  EXPECT_NE(cad.host.PromptLog().find("（幅員 4m）"), std::string::npos);
}

TEST_F(SlopeCommand, TheConformingButtonDrawsTheBuildingsAndTheirPointsOnlyInOneUndo) {
  // 第一種中高層 400 % on a 6 m road (240 %: 25 m, so the road's range runs from the wall's
  // 8 m setback to 11 m in): road, adjacent and north buildings, from the page's boxes.
  form->PageControl1.ActivePageIndex = 8;
  form->ComboBox3.ItemIndex = 3;
  form->Edit52.Text = "400";
  form->Edit53.Text = "6";
  form->Edit54.Text = "";
  form->CheckBox18.Checked = false;  // no shadow ordinance: the north slope applies
  cad.user.SelectLayer("敷地");
  cad.user.Point({50000, 9000, 0});
  form->Button33Click();
  ASSERT_TRUE(form->LastSlopeCheck);
  const SlopeCheckReport& r = *form->LastSlopeCheck;
  ASSERT_EQ(r.conforming.size(), 3u);
  ASSERT_EQ(shell.messages.size(), 1u);
  std::string expected = "適合建物 :";
  int circles = 0;
  for (const ConformingBuilding& b : r.conforming) {
    expected += std::string("\r\n") + SlopeKindCaption(b.slope) + " 算定位置 " +
                std::to_string(b.points.size()) + "点";
  }
  EXPECT_EQ(shell.messages[0].text, expected);
  for (const char* layer : {"VORN_TEKIGOU_DOURO", "VORN_TEKIGOU_RINCHI", "VORN_TEKIGOU_KITA"}) {
    EXPECT_GT(Count(layer), 0) << layer;
  }
  for (const auto& e : cad.host.Document().modelSpace) {
    circles += e.entity.common.layer.rfind("VORN_TEKIGOU", 0) == 0 &&
               std::holds_alternative<dxf::Circle>(e.entity.data);
  }
  std::size_t points = 0;
  for (const ConformingBuilding& b : r.conforming) points += b.points.size();
  EXPECT_EQ(static_cast<std::size_t>(circles), points);
  // Nothing of the check itself: no text blocks, no 適用距離 lines, no overreach marks.
  for (const char* layer : {"VORN_SHASEN", "VORN_SHASEN_DOURO", "VORN_SHASEN_RINCHI"}) {
    EXPECT_EQ(Count(layer), 0) << layer;
  }
  EXPECT_TRUE(form->Label31.Caption.empty());
  EXPECT_TRUE(cad.host.Undo());
  EXPECT_EQ(cad.host.Document().modelSpace.size(), before);
}

TEST_F(SlopeCommand, BoxesThatAreNotNumbersEndItBeforeTheDrawingIsTouched) {
  for (const auto& [far, widths, beyond] :
       {std::tuple{"x", "6", ""}, std::tuple{"200", "", ""}, std::tuple{"200", "6,-1", ""},
        std::tuple{"200", "6", "1,2"}, std::tuple{"200", "6", "-1"}}) {
    SCOPED_TRACE(std::string(far) + " / " + widths + " / " + beyond);
    shell.messages.clear();
    form->Edit52.Text = far;
    form->Edit53.Text = widths;
    form->Edit54.Text = beyond;
    form->Button30Click();
    EXPECT_FALSE(form->LastSlopeCheck);
    EXPECT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(cad.host.Document().modelSpace.size(), before);
    shell.messages.clear();
    form->Button33Click();
    EXPECT_FALSE(form->LastSlopeCheck);
    EXPECT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(cad.host.Document().modelSpace.size(), before);
  }
}

}  // namespace
}  // namespace vorn
