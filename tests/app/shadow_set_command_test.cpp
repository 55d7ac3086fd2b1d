// The shadow application set (申請図一式) as the user runs it from 設定２: a Hokkaido zone class,
// the site, a road and the table's place picked in the drawing host; the check, the marks of
// the line times, the half-hourly shadows of the check's period and the shape table drawn, and
// the hour boxes given back as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>

#include "app/form_fixture.h"
#include "cad/host/host_document.h"
#include "dxf/dxf_drawing.h"

namespace vorn {
namespace {

using testing::SampleSiteFormTest;

class ShadowSetCommand : public SampleSiteFormTest {
 protected:
  void SetUp() override {
    SampleSiteFormTest::SetUp();
    PickBuilding();
    const auto& items = form->ComboBox2.Items;
    form->ComboBox2.ItemIndex = static_cast<int>(
        std::find(items.begin(), items.end(), "三(一) 住居・近商・準工 6.5m 4h/2.5h 道") -
        items.begin());
    form->ComboBox2Change();
    form->Edit51.Text = "6";
    // Boxes the set must give back: summer, 8-16 every hour on 4 m.
    form->RadioGroup1.SetItemIndex(2);
    form->RadioGroup1Click();
    form->Edit2.Text = "8.0";
    form->Edit7.Text = "16.0";
    form->Edit11.Text = "1.0";
    form->Edit4.Text = "4.0";
    before = cad.host.Document().modelSpace.size();
  }

  std::vector<std::string> Texts(const std::string& layer) const {
    std::vector<std::string> texts;
    for (const auto& e : cad.host.Document().modelSpace) {
      if (e.entity.common.layer != layer) continue;
      if (const auto* t = std::get_if<dxf::Text>(&e.entity.data)) texts.push_back(t->text);
    }
    return texts;
  }
  int Count(const std::string& type, const std::string& layer) const {
    int n = 0;
    for (const auto& e : cad.host.Document().modelSpace) {
      n += cad::host::DxfTypeOf(e.entity) == type && e.entity.common.layer == layer;
    }
    return n;
  }

  std::size_t before = 0;
};

TEST_F(ShadowSetCommand, DrawsTheWholeSetEachPartUndoneOnItsOwnAndGivesTheBoxesBack) {
  cad.user.SelectLayer("敷地");
  cad.user.Point({50000, 9000, 0});    // the road's side
  cad.user.Point({110000, 80000, 0});  // the shape table's place
  form->Button32Click();
  ASSERT_TRUE(form->LastShadowCheck);
  EXPECT_TRUE(form->lastOutcome.Completed()) << form->lastOutcome.message;

  // The marks of the line times: a circle and an H:MM per point.
  const int marks = Count("CIRCLE", "VORN_NICHIEI");
  EXPECT_GT(marks, 40);
  const std::vector<std::string> check = Texts("VORN_NICHIEI");
  EXPECT_EQ(std::count_if(check.begin(), check.end(),
                          [](const std::string& t) {
                            return std::regex_match(t, std::regex("[0-9]+:[0-5][0-9]"));
                          }),
            marks);
  // The hourly shadows every 30 min from 9 to 15 h, and the table with its title.
  const std::vector<std::string> hourly = Texts("VORN_JIKOKU");
  const std::set<std::string> labels(hourly.begin(), hourly.end());
  for (const char* label :
       {"09:00", "09:30", "12:00", "14:30", "15:00", "日影形状算定表", "影端X"}) {
    EXPECT_EQ(labels.count(label), 1u) << label;
  }
  EXPECT_EQ(labels.count("08:00"), 0u);
  EXPECT_EQ(labels.count("15:30"), 0u);
  EXPECT_EQ(labels.count("16:00"), 0u);

  EXPECT_EQ(form->Edit2.Text, "8.0");
  EXPECT_EQ(form->Edit7.Text, "16.0");
  EXPECT_EQ(form->Edit11.Text, "1.0");
  EXPECT_EQ(form->Edit4.Text, "4.0");
  EXPECT_EQ(form->RadioGroup1.ItemIndex, 2);
  EXPECT_GT(form->workspace.sun.SunDeclination, 0.0);  // summer again

  // The table, the hourly shadows, the marks and the check: four undo steps.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(cad.host.Undo()) << i;
  EXPECT_EQ(cad.host.Document().modelSpace.size(), before);
}

TEST_F(ShadowSetCommand, ACancelledTablePickLeavesTheTableOutAndTheRestDrawn) {
  cad.user.SelectLayer("敷地");
  cad.user.Point({50000, 9000, 0});
  cad.user.Cancel();
  form->Button32Click();
  // The user chose not to place it: the set ends there, without a word.
  EXPECT_TRUE(form->lastOutcome.Completed());
  EXPECT_TRUE(shell.messages.size() <= 1u);  // only the check's verdict
  const std::vector<std::string> hourly = Texts("VORN_JIKOKU");
  EXPECT_EQ(std::count(hourly.begin(), hourly.end(), "日影形状算定表"), 0);
  // At noon the tower's and the block's shadows are two regions, each labelled.
  EXPECT_GE(std::count(hourly.begin(), hourly.end(), "12:00"), 1);
  EXPECT_GT(Count("CIRCLE", "VORN_NICHIEI"), 0);
}

TEST_F(ShadowSetCommand, ACheckThatCannotRunDrawsNothingElse) {
  form->Edit50.Text = "3";  // not FIRST,SECOND
  form->Button32Click();
  EXPECT_FALSE(form->LastShadowCheck);
  EXPECT_FALSE(form->lastOutcome.Completed());
  EXPECT_EQ(cad.host.Document().modelSpace.size(), before);
}

}  // namespace
}  // namespace vorn
