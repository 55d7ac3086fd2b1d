#include <gtest/gtest.h>

#include <algorithm>

#include "app/cad_command.h"
#include "form_fixture.h"

namespace vorn::testing {
namespace {

class TrueNorth : public FormTest {
 protected:
  void SetUp() override {
    f = StartForm();
    shell.calls.clear();
    f->Edit12.Text = "90.0";
    f->workspace.AryPoint.push_back({});
  }
  int BlipMode() {
    auto doc = cad.host.Application()->ActiveDocument();
    return std::get<int32_t>(doc->GetVariable("BLIPMODE"));
  }
  std::unique_ptr<TForm1> f;
};

TEST_F(TrueNorth, PickedAngleGoesIntoEdit12InDegrees) {
  cad.host.NewDrawing();
  cad.user.Angle(0.5235987755982988);  // 30°
  f->SpeedButton1Click();
  EXPECT_EQ(f->Edit12.Text, "30.0000");
  EXPECT_EQ(cad.user.Requests(), (std::vector<std::string>{"真北の方向（角度）を指示 : "}));
  EXPECT_NE(cad.host.PromptLog().find("指示された角度 : 30.0000\r\n"), std::string::npos);
  EXPECT_EQ(BlipMode(), 0);
  EXPECT_TRUE(f->workspace.AryPoint.empty());
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"Minimize", "Restore"}));
}

// A direction clockwise of east comes back as the CAD counts it, between 0 and 360 degrees.
TEST_F(TrueNorth, ADirectionBelowEastIsALargeAngleInFourDecimals) {
  cad.host.NewDrawing();
  cad.user.Angle(-1.0);
  f->SpeedButton1Click();
  EXPECT_EQ(f->Edit12.Text, "302.7042");
}

// The drawing's angle base must not turn true north: the direction shown is absolute.
TEST_F(TrueNorth, TheAngleBaseAndDirectionOfTheDrawingDoNotChangeThePick) {
  for (const auto& [angbase, angdir] : {std::pair{90.0, 0}, {90.0, 1}, {180.0, 1}, {270.0, 0}}) {
    cad.host.NewDrawing();
    auto doc = cad.host.Application()->ActiveDocument();
    doc->SetVariable("ANGBASE", angbase * 3.14159265358979323846 / 180);
    doc->SetVariable("ANGDIR", int32_t{angdir});
    cad.user.Angle(0.5235987755982988);  // 30°
    f->SpeedButton1Click();
    EXPECT_EQ(f->Edit12.Text, "30.0000") << angbase << " " << angdir;
  }
}

TEST_F(TrueNorth, CancelledPickLeavesEdit12AndRestoresTheWindow) {
  cad.host.NewDrawing();
  cad.user.Cancel();
  f->SpeedButton1Click();
  EXPECT_EQ(f->Edit12.Text, "90.0");
  EXPECT_EQ(BlipMode(), 0);
  EXPECT_TRUE(shell.mainWindowNormal);
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"Minimize", "Restore"}));
  EXPECT_TRUE(shell.messages.empty());
}

TEST_F(TrueNorth, WithoutARunningCadNothingHappens) {
  f->SpeedButton1Click();
  EXPECT_EQ(f->Edit12.Text, "90.0");
  // Nothing but the one message that says why.
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].text, NoCadMessage(*f));
  EXPECT_EQ(std::count(shell.calls.begin(), shell.calls.end(), "Minimize"), 0);
  EXPECT_EQ(f->workspace.AryPoint.size(), 1u);
}

}  // namespace
}  // namespace vorn::testing
