// The handler runner both windows share: the refresh after each handler, escaped failures shown
// as messages, commands kept from starting inside one another, the key filters; and the
// up-down step both windows send to the form.
#include "app/form_handler_runner.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/form_layout.h"
#include "app/key_filter.h"
#include "form_fixture.h"

namespace vorn::testing {
namespace {

class HandlerRunnerTest : public FormTest {
 protected:
  std::unique_ptr<TForm1> form = StartForm();
  int refreshes = 0;
  FormHandlerRunner runner{*form, [this] { ++refreshes; }};
};

TEST_F(HandlerRunnerTest, RefreshesOnceAfterEachHandlerEvenWithoutOne) {
  int runs = 0;
  runner.Run([&] {
    ++runs;
    EXPECT_EQ(refreshes, 0);  // not before the handler is done
  });
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(refreshes, 1);
  runner.Run({});
  EXPECT_EQ(refreshes, 2);
}

// A handler that leaves the bar part-filled (a pick's read-out, a stopped run) leaves an idle
// window with an empty bar; a stop button's handler inside a run leaves the run's bar alone.
TEST_F(HandlerRunnerTest, TheProgressBarIsEmptyOnceNoHandlerRuns) {
  int insideRun = -1;
  runner.Run([&] {
    form->ProgressBar1.Max = 50;
    form->ProgressBar1.Position = 17;
    runner.Run([&] { form->Button7Click(); });
    insideRun = form->ProgressBar1.Position;
  });
  EXPECT_EQ(insideRun, 17);
  EXPECT_EQ(form->ProgressBar1.Position, 0);
}

TEST_F(HandlerRunnerTest, AFailureThatEscapesAHandlerIsShownAndTheNextCommandMayStart) {
  runner.Run([] { throw std::runtime_error("the disk is full"); });
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].caption, form->Title);
  EXPECT_EQ(shell.messages[0].text, "the disk is full");
  EXPECT_EQ(refreshes, 1);
  EXPECT_TRUE(runner.MayStart(form->Button3));
}

TEST_F(HandlerRunnerTest, InsideARunningHandlerOnlyItsStopButtonsMayStart) {
  EXPECT_TRUE(runner.MayStart(form->Button3));
  bool command = true;
  bool stop = false;
  bool nested = true;
  runner.Run([&] {
    command = runner.MayStart(form->Button3);
    stop = runner.MayStart(form->Button10) && runner.MayStart(form->Button7);
    runner.Run([&] { nested = runner.MayStart(form->Button5); });
  });
  EXPECT_FALSE(command);
  EXPECT_TRUE(stop);
  EXPECT_FALSE(nested);
  EXPECT_TRUE(runner.MayStart(form->Button3));  // every handler has ended
}

TEST_F(HandlerRunnerTest, HeldCommandsWaitButTheStopButtonsDoNot) {
  form->HoldCommands();
  EXPECT_FALSE(runner.MayStart(form->Button3));
  EXPECT_TRUE(runner.MayStart(form->Button10));
  form->ReleaseCommands();
  EXPECT_TRUE(runner.MayStart(form->Button3));
}

// A click that arrives while a handler lets events through (the mesh read-out after a ticked
// level) is taken once that handler has ended, not dropped; the latest click wins.
TEST_F(HandlerRunnerTest, AClickWhileAHandlerWorksIsTakenOnceItHasEnded) {
  std::vector<std::string> ran;
  const auto clicked = [&](std::string name) { return [&ran, name] { ran.push_back(name); }; };
  runner.Run([&] {
    EXPECT_TRUE(runner.Busy());
    runner.Click(form->Button3, clicked("Button3"));
    runner.Click(form->SpeedButton1, clicked("SpeedButton1"));
    runner.Click(form->SpeedButton1, clicked("SpeedButton1"));
    ran.push_back("handler");
  });
  EXPECT_EQ(ran, (std::vector<std::string>{"handler", "SpeedButton1"}));
  EXPECT_TRUE(shell.messages.empty());
  EXPECT_FALSE(runner.Busy());
  // Idle, a click runs at once, and a stop button's click inside a run does too.
  runner.Click(form->Button3, clicked("Button3"));
  runner.Run([&] { runner.Click(form->Button7, clicked("Button7")); });
  EXPECT_EQ(ran, (std::vector<std::string>{"handler", "SpeedButton1", "Button3", "Button7"}));
}

// A click that would have to wait for the user says why, at once, and is dropped: a pick in the
// drawing, a run with a stop button (stopping it must not start something else), or a button
// the handler that ended took away.
TEST_F(HandlerRunnerTest, AClickThatCannotWaitForTheWindowSaysWhyNot) {
  struct Case {
    const char* what;
    std::function<void()> setUp;
    std::function<void()> tearDown;
    TButton TForm1::*button;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a pick", [&] { form->HoldCommands(); }, [&] { form->ReleaseCommands(); }, &TForm1::Button3,
       std::string("「時刻」: ") + kBusyPickMessage},
      {"an isochrone run", [&] { form->BeginIsochroneRun(); }, [&] { form->EndIsochroneRun(); },
       &TForm1::Button21, std::string("「") + form->Button21.Caption + "」: " + kBusyRunMessage},
      {"an hourly run", [&] { form->BeginHourlyRun(); }, [&] { form->EndHourlyRun(); },
       &TForm1::Button5, std::string("「") + form->Button5.Caption + "」: " + kBusyRunMessage},
      {"a point run", [&] { form->BeginPointTimeRun(); }, [&] { form->EndPointTimeRun(); },
       &TForm1::Button12, std::string("「") + form->Button12.Caption + "」: " + kBusyRunMessage},
      {"a button taken away", [&] {}, [&] { form->Button4.Enabled = false; }, &TForm1::Button4,
       std::string("「") + form->Button4.Caption + "」: " + kClickNoLongerPossibleMessage},
  };
  for (const Case& c : cases) {
    shell.messages.clear();
    form->Button4.Enabled = true;
    bool ran = false;
    runner.Run([&] {
      c.setUp();
      runner.Click((*form).*c.button, [&ran] { ran = true; });
      c.tearDown();
    });
    EXPECT_FALSE(ran) << c.what;
    ASSERT_EQ(shell.messages.size(), 1u) << c.what;
    EXPECT_EQ(shell.messages[0].text, c.message) << c.what;
  }
}

TEST_F(HandlerRunnerTest, AButtonIsNamedByItsCaptionOrWhereItHasNoneByItsHint) {
  EXPECT_EQ(ButtonTitle(form->Button3), "時刻");
  EXPECT_EQ(ButtonTitle(form->SpeedButton1), "２点指示で真北を設定");    // captioned "..."
  EXPECT_EQ(ButtonTitle(form->SpeedButton2), "表示中のイメージを描画");  // a picture
  EXPECT_EQ(ButtonTitle(form->SpeedButton4), "変更");
}

TEST_F(HandlerRunnerTest, TypedCharactersGoThroughTheBoxsFilterAsAHandler) {
  EXPECT_FALSE(runner.KeyPress("Edit3", U'x'));  // the latitude takes digits only
  EXPECT_EQ(refreshes, 1);
  EXPECT_TRUE(runner.KeyPress("Edit3", U'3'));
  EXPECT_EQ(refreshes, 2);
  form->ActiveControl = "Edit3";
  EXPECT_FALSE(runner.KeyPress("Edit3", kKeyEnter));
  EXPECT_EQ(form->ActiveControl, "Edit5");
  // A name no control has lets everything through and runs nothing.
  EXPECT_TRUE(runner.KeyPress("NoSuchBox", U'x'));
  EXPECT_EQ(refreshes, 3);
}

TEST_F(HandlerRunnerTest, AnUpDownBesideItsBoxStepsTheBoxsNumberWithinItsRange) {
  const FormControl& upDown = *FindFormControl("UpDown5");
  form->Edit9.Text = "7";
  StepUpDown(*form, upDown, true);
  EXPECT_EQ(form->UpDown5.Position, 8);
  EXPECT_EQ(form->Edit9.Text, "8");  // the click handler showed it
  form->Edit9.Text = "abc";          // no number: from the control's own position
  StepUpDown(*form, upDown, false);
  EXPECT_EQ(form->Edit9.Text, "7");
  form->Edit9.Text = std::to_string(form->UpDown5.Max);
  StepUpDown(*form, upDown, true);
  EXPECT_EQ(form->Edit9.Text, std::to_string(form->UpDown5.Max));
}

TEST_F(HandlerRunnerTest, AnUpDownOnItsOwnRunsItsStepHandler) {
  const FormControl& upDown = *FindFormControl("UpDown3");
  form->GB_Draw3dHdeg = 355;
  StepUpDown(*form, upDown, true);
  EXPECT_EQ(form->GB_Draw3dHdeg, 360);
  StepUpDown(*form, upDown, true);
  EXPECT_EQ(form->GB_Draw3dHdeg, 0);  // five degrees a press, round the circle
  StepUpDown(*form, upDown, false);
  EXPECT_EQ(form->GB_Draw3dHdeg, 360);
}

}  // namespace
}  // namespace vorn::testing
