// The buildable volume as the form runs it in the drawing host: the site and a road side
// picked, contours, cage and text block drawn in one undo step, the volume told; limits and
// windows that make no sense refused before the drawing is touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>

#include "app/form_fixture.h"
#include "app/volume_commands.h"
#include "cad/host/host_document.h"
#include "compliance/volume_drawing.h"

namespace vorn {
namespace {

using testing::SampleSiteFormTest;

class VolumeCommand : public SampleSiteFormTest {
 protected:
  void SetUp() override {
    SampleSiteFormTest::SetUp();
    before = cad.host.Document().modelSpace.size();
  }

  int Count(const std::string& layer) const {
    int n = 0;
    for (const auto& e : cad.host.Document().modelSpace) n += e.entity.common.layer == layer;
    return n;
  }

  static VolumeRequest Request() {
    VolumeRequest request;
    request.limits.planeMetres = 4.0;
    request.limits.firstLimitHours = 4.0;
    request.limits.secondLimitHours = 2.5;
    request.roadWidths = {6000.0};
    request.cell = 1000.0;
    request.probes = {{50000, 60000, 0}};
    return request;
  }

  std::size_t before = 0;
};

TEST_F(VolumeCommand, DrawsTheVolumeInOneUndoAndTellsIt) {
  cad.user.SelectLayer("敷地");
  cad.user.Point({50000, 9000, 0});
  const std::optional<VolumeReport> report = RunVolumeStudy(*form, Request());
  ASSERT_TRUE(report);
  EXPECT_NE(cad.host.PromptLog().find("道路等に面する敷地境界線を指示（幅 6m） : "),
            std::string::npos);
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].text, VolumeMessage(*report));
  EXPECT_EQ(shell.messages[0].text.rfind("逆日影 : 体積 ", 0), 0u) << shell.messages[0].text;
  EXPECT_GT(report->result.volume, 0.0);
  ASSERT_EQ(report->probes.size(), 1u);
  EXPECT_GT(report->probes[0].shadow, 4000.0);
  EXPECT_GT(Count(kVolumeLayer), 0);
  EXPECT_EQ(static_cast<std::size_t>(Count(kVolumeCageLayer)), report->cage.size());
  // The 80 m x 70 m sample's cage at 2 m (40 + 35 lines and the outline, each keeping only the
  // points it bends at): light to draw and to pick, where a line every metre with an edge per
  // cell made some 23,000.
  EXPECT_EQ(CageStride(report->site, report->result.grid.cell), 2);
  EXPECT_LT(report->cage.size(), 4000u);
  // The building pick reads the cage back as the envelope's edges, at their heights.
  cad.user.SelectLayer(kVolumeCageLayer);
  form->Button2Click();
  ASSERT_EQ(form->workspace.BuildingEdges.size(), report->cage.size());
  double top = 0.0;
  for (const TLineEnt& e : form->workspace.BuildingEdges) top = std::max({top, e.st.z, e.ed.z});
  EXPECT_NEAR(top, report->result.highest.z, 300.0);
  EXPECT_LE(top, report->result.highest.z + 1e-6);

  EXPECT_TRUE(cad.host.Undo());
  EXPECT_EQ(cad.host.Document().modelSpace.size(), before);
}

TEST_F(VolumeCommand, TheButtonBesideTheCheckTakesItsZoneLimitsAndRoads) {
  EXPECT_EQ(form->Button31.Caption, "逆日影");
  // 二(二) 中高層 6.5 m 4 h / 2.5 h outside Hokkaido, a 6 m road on the south side.
  int item = -1;
  for (std::size_t k = 0; k < form->ComboBox2.Items.size(); ++k) {
    if (form->ComboBox2.Items[k].rfind("二(二) 中高層 6.5m", 0) == 0) item = static_cast<int>(k);
  }
  ASSERT_GE(item, 0);
  form->ComboBox2.ItemIndex = item;
  form->ComboBox2Change();
  form->Edit51.Text = "6";
  cad.user.SelectLayer("敷地");
  cad.user.Point({50000, 9000, 0});
  form->Button31Click();
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].text.rfind("逆日影 : 体積 ", 0), 0u) << shell.messages[0].text;
  bool zoneText = false, noteText = false;
  for (const auto& e : cad.host.Document().modelSpace) {
    if (const auto* text = std::get_if<dxf::Text>(&e.entity.data)) {
      zoneText = zoneText || text->text.find("区域 : 二(二) 中高層 6.5m") == 0;
      noteText = noteText || text->text.find("高さ10m超") != std::string::npos;
    }
  }
  EXPECT_TRUE(zoneText);
  EXPECT_TRUE(noteText);
  EXPECT_TRUE(cad.host.Undo());
  EXPECT_EQ(cad.host.Document().modelSpace.size(), before);
}

// The 斜線 page as its 斜線チェック reads it: 第一種低層住居専用地域 (absolute height 10 m), 容積率
// 100 %, a 6 m road on the south side and, on the slope page only, a 4 m road on the east side,
// picked after the shadow check's road.
TEST_F(VolumeCommand, TheButtonTakesTheSlopePageAndItsAbsoluteHeight) {
  int zone = -1;
  for (std::size_t k = 0; k < form->ComboBox3.Items.size(); ++k) {
    if (form->ComboBox3.Items[k] == "第一種低層住居専用地域") zone = static_cast<int>(k);
  }
  ASSERT_GE(zone, 0);
  form->Edit51.Text = "6";
  form->ComboBox3.ItemIndex = zone;
  form->Edit52.Text = "100";
  form->Edit53.Text = "6,4";
  cad.user.SelectLayer("敷地");
  cad.user.Point({50000, 9000, 0});
  cad.user.Point({91000, 45000, 0});
  form->Button31Click();
  ASSERT_EQ(shell.messages.size(), 1u);
  // Far from the roads and the north side, the shadow envelope and the slopes all rise above
  // 10 m on this site: the highest point is the absolute height.
  EXPECT_NE(shell.messages[0].text.find("最高点 10.00m"), std::string::npos)
      << shell.messages[0].text;
  EXPECT_NE(cad.host.PromptLog().find("道路等に面する敷地境界線を指示（幅 6m） : "),
            std::string::npos);
  EXPECT_NE(cad.host.PromptLog().find("前面道路に面する敷地境界線を指示（幅員 4m） : "),
            std::string::npos);
  bool slopesText = false;
  double highestContour = 0.0;
  for (const auto& e : cad.host.Document().modelSpace) {
    if (const auto* text = std::get_if<dxf::Text>(&e.entity.data)) {
      slopesText = slopesText || text->text == "制限 : 日影・斜線・絶対高さ";
      if (e.entity.common.layer == kVolumeLayer && text->text.size() > 1 &&
          text->text.back() == 'm' && text->text.find(' ') == std::string::npos) {
        highestContour = std::max(highestContour, std::stod(text->text));
      }
    }
  }
  EXPECT_TRUE(slopesText);
  EXPECT_EQ(highestContour, 10.0);
  EXPECT_TRUE(cad.host.Undo());
  EXPECT_EQ(cad.host.Document().modelSpace.size(), before);
}

// The slope page's boxes are read and checked as the slope check checks them, before the
// drawing is touched.
TEST_F(VolumeCommand, TheButtonRefusesTheSlopePageAsTheSlopeCheckDoes) {
  struct Case {
    const char* far;
    bool adjacent25;
    const char* expected;
  };
  const Case cases[] = {
      {"abc", false, ""},
      {"0", false, "斜線制限の条件が正しくありません : "},
      {"100", true, "斜線制限の条件が正しくありません : "},  // no adjacent slope to designate
  };
  for (std::size_t k = 0; k < form->ComboBox3.Items.size(); ++k) {
    if (form->ComboBox3.Items[k] == "第一種低層住居専用地域")
      form->ComboBox3.ItemIndex = static_cast<int>(k);
  }
  for (const Case& c : cases) {
    shell.messages.clear();
    form->Edit52.Text = c.far;
    form->CheckBox16.Checked = c.adjacent25;
    form->Button31Click();
    ASSERT_EQ(shell.messages.size(), 1u) << c.far;
    EXPECT_EQ(shell.messages[0].text.rfind(c.expected, 0), 0u) << shell.messages[0].text;
    EXPECT_EQ(cad.host.Document().modelSpace.size(), before);
    EXPECT_EQ(cad.host.PromptLog().find("敷地境界線を指示"), std::string::npos);
  }
}

TEST_F(VolumeCommand, RefusesLimitsOrWindowsThatMakeNoSenseBeforeTheDrawingIsTouched) {
  VolumeRequest longerSecond = Request();
  longerSecond.limits.secondLimitHours = 5.0;
  VolumeRequest early = Request();
  early.windowStarts = std::array<double, 2>{7.5, 9.0};
  VolumeRequest late = Request();
  late.windowStarts = std::array<double, 2>{10.0, 11.0};  // 4 h and 5.5 h lit: past 16 h
  for (const VolumeRequest& request : {longerSecond, early, late}) {
    shell.messages.clear();
    EXPECT_FALSE(RunVolumeStudy(*form, request));
    EXPECT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(cad.host.Document().modelSpace.size(), before);
  }
}

}  // namespace
}  // namespace vorn
