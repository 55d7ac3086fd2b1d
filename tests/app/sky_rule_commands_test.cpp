// The page "天空３" as the user runs it over the built-in drawing host with the sample site:
// points placed by rule, their marks read back by the batch acquisition, the conforming building
// picked apart and the recalculation's verdict.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/form_fixture.h"
#include "app/number_box.h"
#include "base/number_format.h"
#include "cad/host/drawing_host.h"
#include "dxf/dxf_drawing.h"

namespace vorn {
namespace {

using testing::SampleSiteFormTest;

class SkyRuleCommands : public SampleSiteFormTest {
 protected:
  struct Row {
    double x, y;
    std::string name, plane;
  };
  std::vector<Row> Rows() const {
    std::vector<Row> rows;
    const TStringGrid& g = form->StringGrid1;
    for (int r = 1; r < g.RowCount() && !g.Cells(1, r).empty(); ++r) {
      rows.push_back(
          {TextToDouble(g.Cells(1, r)), TextToDouble(g.Cells(2, r)), g.Cells(3, r), g.Cells(4, r)});
    }
    return rows;
  }

  // The sample's buildings as its drawing holds them: one entity on the layer 建物 each (none
  // sharing a corner with another), standing on the ground, the highest as tall as its
  // thickness.
  int SampleBuildings() const {
    int count = 0;
    for (const auto& e : cad.host.Document().modelSpace) count += e.entity.common.layer == "建物";
    return count;
  }
  std::string SampleTopMetres() const {
    double top = 0;
    for (const auto& e : cad.host.Document().modelSpace) {
      if (e.entity.common.layer == "建物") top = std::max(top, e.entity.common.thickness);
    }
    return FormatFixed(top / 1000.0, 2);
  }

  std::vector<std::string> Texts(const std::string& layer) const {
    std::vector<std::string> texts;
    for (const auto& e : cad.host.Document().modelSpace) {
      if (cad::host::DxfTypeOf(e.entity) == "TEXT" && e.entity.common.layer == layer) {
        texts.push_back(std::get<dxf::Text>(e.entity.data).text);
      }
    }
    return texts;
  }
};

// The north rule of the mid/high-rise zones from a picked boundary: the line 8 m due north of
// it, points at most 2 m apart, named after the grid's last N; the marks drawn read back as the
// same points by the batch acquisition.
TEST_F(SkyRuleCommands, TwoPointsOfABoundaryGiveTheNorthLineAndMarksThatReadBack) {
  PickBuilding();
  form->StringGrid1.SetRowCount(2);
  for (auto [c, text] : std::vector<std::pair<int, std::string>>{
           {0, "1"}, {1, "50000"}, {2, "5000"}, {3, "N2"}, {4, "0"}}) {
    form->StringGrid1.SetCell(c, 1, text);
  }
  form->RadioGroup7.SetItemIndex(2);
  form->RadioGroup8.SetItemIndex(1);
  form->CheckBox14.Checked = true;
  form->Edit48.Text = "N";
  form->Edit17.Text = "2.5";
  form->Edit12.Text = "90";
  cad.user.Point({10000, 80000, 0}).Point({17000, 80000, 0});
  shell.messages.clear();
  form->Button25Click();
  EXPECT_TRUE(shell.messages.empty()) << shell.messages[0].text;

  const std::vector<Row> rows = Rows();
  ASSERT_EQ(rows.size(), 1u + 5u) << "7 m at most 2 m apart: four parts";
  for (int k = 0; k < 5; ++k) {
    const Row& r = rows[static_cast<std::size_t>(k) + 1];
    EXPECT_NEAR(r.x, 10000 + 1750 * k, 1e-6) << k;
    EXPECT_NEAR(r.y, 88000, 1e-6) << k;
    EXPECT_EQ(r.name, "N" + std::to_string(k + 3));
    EXPECT_EQ(r.plane, "2.5");
  }

  // The batch acquisition of the marks on the sky layer gives back the placed points.
  cad.user.SelectLayer(form->Edit33.Text);
  form->Button16Click();
  const std::vector<Row> read = Rows();
  ASSERT_EQ(read.size(), 5u);
  for (int k = 0; k < 5; ++k) {
    EXPECT_NEAR(read[static_cast<std::size_t>(k)].x, 10000 + 1750 * k, 1e-6);
    EXPECT_EQ(read[static_cast<std::size_t>(k)].name, "N" + std::to_string(k + 3));
    EXPECT_EQ(read[static_cast<std::size_t>(k)].plane, "2.5");
  }
}

// Parts that do not come out even: the grid shows each placed coordinate as a drawn one reads,
// to a thousandth of a millimetre, and the mark stands there.
TEST_F(SkyRuleCommands, UnevenPartsAreShownToAThousandthOfAMillimetre) {
  PickBuilding();
  form->RadioGroup7.SetItemIndex(2);
  form->RadioGroup8.SetItemIndex(1);
  form->CheckBox14.Checked = true;
  form->Edit12.Text = "90";
  cad.user.Point({10000, 80000, 0}).Point({15000, 80000, 0});
  form->Button25Click();
  ASSERT_TRUE(shell.messages.empty()) << shell.messages[0].text;
  const TStringGrid& g = form->StringGrid1;
  std::vector<std::string> xs;
  for (int r = 1; r < g.RowCount() && !g.Cells(1, r).empty(); ++r) xs.push_back(g.Cells(1, r));
  EXPECT_EQ(xs, (std::vector<std::string>{"10000", "11666.667", "13333.333", "15000"}));
  for (int r = 1; r < g.RowCount() && !g.Cells(2, r).empty(); ++r)
    EXPECT_EQ(g.Cells(2, r), "88000");

  cad.user.SelectLayer(form->Edit33.Text);
  form->Button16Click();
  ASSERT_EQ(Rows().size(), 4u);
  EXPECT_EQ(Rows()[1].x, 11666.667);
}

// The adjacent rule (slope 1.25) on the picked site boundary: its segment nearest the pick moved
// 16 m outward, away from the building, 80 m in ten parts of 8 m.
TEST_F(SkyRuleCommands, APickedBoundarySegmentGivesTheAdjacentLineOutsideTheSite) {
  PickBuilding();
  form->RadioGroup7.SetItemIndex(1);
  form->RadioGroup8.SetItemIndex(0);
  form->CheckBox14.Checked = true;
  cad.user.Entity("35", {50000, 10100, 0});
  form->Button26Click();
  const std::vector<Row> rows = Rows();
  ASSERT_EQ(rows.size(), 11u);
  for (int k = 0; k <= 10; ++k) {
    EXPECT_NEAR(rows[static_cast<std::size_t>(k)].x, 10000 + 8000 * k, 1e-6);
    EXPECT_NEAR(rows[static_cast<std::size_t>(k)].y, -6000, 1e-6);
    EXPECT_EQ(rows[static_cast<std::size_t>(k)].name, "A" + std::to_string(k + 1));
  }
}

// The road rule on a whole closed polyline: every side in parts of at most W/2, the corners
// once.
TEST_F(SkyRuleCommands, APickedPolylineCarriesPointsAlongEverySide) {
  form->RadioGroup7.SetItemIndex(0);
  form->Edit46.Text = "20";
  cad.user.Entity("35");
  form->Button26Click();
  EXPECT_EQ(Rows().size(), 8u + 7u + 8u + 7u);
}

TEST_F(SkyRuleCommands, ARoadWithoutWidthPlacesNothing) {
  form->RadioGroup7.SetItemIndex(0);
  form->Edit46.Text = "0";
  form->Button25Click();
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_NE(shell.messages[0].text.find("幅員"), std::string::npos);
  EXPECT_TRUE(Rows().empty());
}

// With 適合建物 chosen, the diagram of a row is the conforming building's: the same diagram as
// the tower alone drawn as the planned building.
TEST_F(SkyRuleCommands, TheConformingDiagramIsDrawnFromTheConformingBuilding) {
  const auto polylines = [this] {
    int n = 0;
    for (const auto& e : cad.host.Document().modelSpace) {
      n += cad::host::DxfTypeOf(e.entity) == "POLYLINE" && e.entity.common.layer == "VORN_TENKU";
    }
    return n;
  };
  const auto drawRow = [&] {
    form->StringGrid1.SetRowCount(2);
    form->StringGrid1.SetCell(1, 1, "66000");
    form->StringGrid1.SetCell(2, 1, "5000");
    form->StringGrid1.Row = 1;
    form->CheckBox3.Checked = form->CheckBox5.Checked = false;
    cad.user.InsertionPoint({0, -60000, 0});
    const int before = polylines();
    form->Button13Click();
    return polylines() - before;
  };
  cad.user.SelectHandles({"38"});
  form->Button2Click();
  form->RadioGroup4.SetItemIndex(1);
  const int towerAsPlanned = drawRow();
  PickBuilding();
  cad.user.SelectHandles({"38"});
  form->Button27Click();
  form->RadioGroup2.SetItemIndex(2);
  form->RadioGroup4.SetItemIndex(2);
  const int towerAsConforming = drawRow();
  EXPECT_GT(towerAsPlanned, 0);
  EXPECT_EQ(towerAsConforming, towerAsPlanned);
  form->RadioGroup2.SetItemIndex(1);
  form->RadioGroup4.SetItemIndex(1);
  EXPECT_GT(drawRow(), towerAsPlanned) << "the planned building is the whole layer";
}

// Without a conforming building there is nothing to judge: the message names where the
// missing steps are.
TEST_F(SkyRuleCommands, NoVerdictTableWithoutAConformingBuilding) {
  PickBuilding();
  form->Button28Click();
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].text.rfind("計画と適合の天空率がありません．", 0), 0u);
  EXPECT_NE(shell.messages[0].text.find("「適合建物取得」"), std::string::npos);
  EXPECT_NE(shell.messages[0].text.find("天空２"), std::string::npos);
}

// Points and a conforming building, but no recalculation yet: the table's button works the sky
// factors out itself and draws the table, as after 再計算.
TEST_F(SkyRuleCommands, TheVerdictTableRecalculatesWhatItNeeds) {
  PickBuilding();
  cad.user.SelectLayer("建物");
  form->Button27Click();
  form->RadioGroup7.SetItemIndex(3);
  form->Edit47.Text = "10";
  cad.user.Point({20000, 5000, 0}).Point({60000, 5000, 0});
  form->Button25Click();
  shell.messages.clear();
  form->Button28Click();
  EXPECT_TRUE(shell.messages.empty()) << shell.messages[0].text;
  EXPECT_EQ(form->StringGrid1.Cells(8, 1), "NG");
  const std::vector<std::string> texts = Texts(form->Edit33.Text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "天空率判定 NG (余裕 0.000)"), texts.end());
}

// The conforming building picked as the same building: inscribed below and circumscribed above
// the same exact value, so it never leads itself by a margin; the verdict column, the labels
// and the table beside the points say so.
TEST_F(SkyRuleCommands, TheConformingBuildingIsPickedApartAndJudged) {
  PickBuilding();
  const std::size_t planned = form->workspace.BuildingEdges.size();
  cad.user.SelectLayer("建物");
  form->Button27Click();
  EXPECT_EQ(form->workspace.ConformingEdges.size(), planned);
  // The sample's buildings and the height of the highest, not the edges picked.
  EXPECT_EQ(form->Label28.Caption, "適合建物: " + std::to_string(SampleBuildings()) + " 棟  最高 " +
                                       SampleTopMetres() + " m");
  EXPECT_EQ(form->workspace.BuildingEdges.size(), planned) << "the planned building stays";
  form->RadioGroup7.SetItemIndex(3);
  form->Edit47.Text = "10";
  cad.user.Point({20000, 5000, 0}).Point({60000, 5000, 0});
  form->Button25Click();
  form->Edit49.Text = "0.25";
  shell.messages.clear();
  form->Button9Click();
  EXPECT_TRUE(shell.messages.empty()) << shell.messages[0].text;
  const TStringGrid& g = form->StringGrid1;
  EXPECT_EQ(g.Cells(8, 0), " 判定");
  for (int r = 1; r <= 5; ++r) {
    EXPECT_LE(TextToDouble(g.Cells(5, r)), TextToDouble(g.Cells(6, r))) << r;
    EXPECT_EQ(g.Cells(8, r), "NG") << r;
  }
  EXPECT_EQ(form->Label29.Caption, "判定: NG（余裕 0.250）");
  EXPECT_EQ(form->Label30.Caption.rfind("最小差: A", 0), 0u) << form->Label30.Caption;
  form->Button28Click();
  const std::vector<std::string> texts = Texts(form->Edit33.Text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "天空率判定 NG (余裕 0.250)"), texts.end());
}

}  // namespace
}  // namespace vorn
