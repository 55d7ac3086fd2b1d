// The results the commands leave for callers that are not the window (vorn-batch, the study
// report): the two result grids kept as tables after every command that fills them, the sky
// verdict judged from the factors to the thousandth the grid shows, and the hourly run's sun.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/command_outcomes.h"
#include "app/form_fixture.h"
#include "app/number_box.h"
#include "app/result_grids.h"
#include "app/sky_commands.h"
#include "shadows/sun_table.h"

namespace vorn {
namespace {

using testing::SampleSiteFormTest;

class StudyResults : public SampleSiteFormTest {
 protected:
  // The kept tables are the grids as they stand, and the copy command gives the kept table of
  // the page shown.
  void ExpectKeptAsShown(const std::string& step) {
    EXPECT_EQ(TableText(form->results.measurementPoints), GridText(form->StringGrid1)) << step;
    EXPECT_EQ(TableText(form->results.specificPoints), GridText(form->StringGrid2)) << step;
    form->N1Click();
    EXPECT_EQ(shell.clipboard, TableText(form->ShownGridTable())) << step;
  }

  // Five points along y = 5000 from x = 20000 to 60000, placed by the page's rule, and the
  // sample's building picked as the conforming one too.
  void PlacePointsAgainstTheSameBuilding() {
    PickBuilding();
    cad.user.SelectLayer("建物");
    form->Button27Click();
    form->RadioGroup7.SetItemIndex(3);
    form->Edit47.Text = "10";
    cad.user.Point({20000, 5000, 0}).Point({60000, 5000, 0});
    form->Button25Click();
  }
};

TEST_F(StudyResults, EveryCommandThatFillsAGridKeepsItsTable) {
  ExpectKeptAsShown("at the start");
  PlacePointsAgainstTheSameBuilding();
  ExpectKeptAsShown("points placed");
  form->PageControl1.ActivePageIndex = 3;
  form->Button9Click();
  ExpectKeptAsShown("recalculated");
  ASSERT_GE(form->StringGrid1.RowCount(), 3);
  form->StringGrid1.Row = 2;
  form->Edit10.Text = "東側";
  form->Edit10Change();
  ExpectKeptAsShown("renamed");
  form->N2Click();
  ExpectKeptAsShown("reversed");

  form->PageControl1.ActivePageIndex = 2;
  cad.user.SelectLayer("特定点");
  form->Button22Click();
  ASSERT_GE(form->StringGrid2.RowCount(), 2);
  EXPECT_FALSE(form->StringGrid2.Cells(4, 1).empty()) << "the shadow times were computed";
  ExpectKeptAsShown("specific points entered and computed");
}

// The verdict is judged from the factors as the grid prints them: 計画 and 適合 are exact
// thousandths, each the number its cell reads, so a point on the edge of the margin reads the
// same in the table, the JSON and the drawn verdict.
TEST_F(StudyResults, TheSkyVerdictStandsOnTheFactorsToTheThousandth) {
  PlacePointsAgainstTheSameBuilding();
  form->Edit49.Text = "0.125";
  form->Button9Click();
  ASSERT_TRUE(form->results.skyFactors.verdict);
  const SkyVerdict& verdict = *form->results.skyFactors.verdict;
  const TStringGrid& g = form->StringGrid1;
  ASSERT_EQ(verdict.rows.size(), 5u);
  EXPECT_DOUBLE_EQ(verdict.margin, 0.125);
  for (std::size_t i = 0; i < verdict.rows.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    const SkyVerdictPoint& p = verdict.rows[i].point;
    ASSERT_TRUE(p.planned && p.conforming) << r;
    EXPECT_EQ(*p.planned, ParseDouble(g.Cells(5, r)).value()) << r;
    EXPECT_EQ(*p.conforming, ParseDouble(g.Cells(6, r)).value()) << r;
    for (const double v : {*p.planned, *p.conforming}) {
      EXPECT_NEAR(v * 1000.0, std::round(v * 1000.0), 1e-6) << r;
    }
    EXPECT_EQ(p.name, g.Cells(3, r)) << r;
    // The margin asked of the point, against its factors as printed.
    EXPECT_EQ(verdict.rows[i].ok, *p.planned - *p.conforming >= 0.125 - 1e-9) << r;
    EXPECT_EQ(g.Cells(8, r), verdict.rows[i].ok ? "OK" : "NG") << r;
  }
  const auto [overall, closest] = SkyVerdictLines(verdict);
  EXPECT_EQ(overall, form->Label29.Caption);
  EXPECT_EQ(closest, form->Label30.Caption);
  EXPECT_EQ(overall, "判定: NG（余裕 0.125）");
}

// Names given with points from elsewhere land on the rows of those points (the last given at a
// place wins, a point given without a name leaves the row's), and the verdict speaks of them.
TEST_F(StudyResults, GivenNamesRenameTheRowsAndTheVerdict) {
  PlacePointsAgainstTheSameBuilding();
  form->Button9Click();
  ASSERT_TRUE(form->results.skyFactors.verdict);
  const TStringGrid& g = form->StringGrid1;
  const TAcadPoint first{TextToDouble(g.Cells(1, 1)), TextToDouble(g.Cells(2, 1)), 0.0};
  const TAcadPoint second{TextToDouble(g.Cells(1, 2)), TextToDouble(g.Cells(2, 2)), 0.0};
  const std::string secondName = g.Cells(3, 2);
  form->NameGridPoints(0, {{first, std::string("旧")},
                           {first, std::string("北西角")},
                           {second, std::string("消える")},
                           {second, std::nullopt},
                           {{1.0, 1.0, 0.0}, std::string("どこにもない")}});
  EXPECT_EQ(g.Cells(3, 1), "北西角");
  EXPECT_EQ(g.Cells(3, 2), secondName);
  ASSERT_TRUE(form->results.skyFactors.verdict);
  EXPECT_EQ(form->results.skyFactors.verdict->rows[0].point.name, "北西角");
  EXPECT_EQ(TableText(form->results.measurementPoints), GridText(g));
  const auto [overall, closest] = SkyVerdictLines(*form->results.skyFactors.verdict);
  EXPECT_EQ(closest, form->Label30.Caption);
}

// Without a conforming building there is nothing to judge: no verdict, whatever the factors.
TEST_F(StudyResults, NoVerdictWithoutAConformingBuilding) {
  PickBuilding();
  form->RadioGroup7.SetItemIndex(3);
  form->Edit47.Text = "10";
  cad.user.Point({20000, 5000, 0}).Point({60000, 5000, 0});
  form->Button25Click();
  form->Button9Click();
  EXPECT_FALSE(form->results.skyFactors.verdict);
  EXPECT_TRUE(form->results.skyFactors.run.Completed());
  EXPECT_FALSE(form->StringGrid1.Cells(5, 1).empty());
}

// The hourly run keeps the sun of the hours it drew: one row per hour typed, from the same sun
// the diagram used, so the study report prints what was drawn rather than the boxes after.
TEST_F(StudyResults, TheHourlyRunKeepsTheSunOfItsHours) {
  PickBuilding();
  form->Edit2.Text = "9";
  form->Edit7.Text = "15";
  form->Edit11.Text = "1.5";
  form->Button3Click();
  ASSERT_TRUE(form->results.hourly.run.Completed()) << form->results.hourly.run.message;
  ASSERT_TRUE(form->results.hourly.sun);
  const SunTable& sun = *form->results.hourly.sun;
  ASSERT_EQ(sun.rows.size(), 5u);  // 9, 10.5, 12, 13.5, 15
  for (std::size_t i = 0; i < sun.rows.size(); ++i) {
    EXPECT_DOUBLE_EQ(sun.rows[i].clock, 9.0 + 1.5 * static_cast<double>(i));
  }
  form->Edit2.Text = "8";  // a box changed after the run does not change what was drawn
  EXPECT_DOUBLE_EQ(form->results.hourly.sun->rows.front().clock, 9.0);

  form->Edit11.Text = "x";
  form->Button3Click();
  EXPECT_FALSE(form->results.hourly.sun) << "a run that drew nothing keeps no sun";
}

}  // namespace
}  // namespace vorn
