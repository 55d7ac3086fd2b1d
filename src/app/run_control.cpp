// The run flag, the stop buttons and the button states around the long runs. Everything runs
// on the window thread: a run polls RunningFlag after letting the view process pending input,
// and disabled buttons keep a second command from starting meanwhile.
#include <vector>

#include "app/main_form.h"

namespace vorn {

// The eight buttons that SetCommandSet switches together for the isochrone run and RunEsc.
std::vector<TButton*> CommandSet(TForm1& f) {
  return {&f.Button2, &f.Button3, &f.Button4, &f.Button5,
          &f.Button6, &f.Button8, &f.Button9, &f.Button11};
}

void TForm1::SetCommandSet(bool enabled) {
  for (TButton* b : CommandSet(*this)) b->Enabled = enabled;
}

// Button23 counts as a stop button only while its caption reads "中止", which BeginPointTimeRun
// sets. With "再計算" it is an ordinary command.
bool TForm1::IsStopButton(const TButton& button) const {
  return &button == &Button10 || &button == &Button7 ||
         (&button == &Button23 && Button23.Caption == "中止");
}

std::vector<TButton*> TForm1::CommandButtons() {
  std::vector<TButton*> buttons = {
      &SpeedButton2, &SpeedButton1, &Button2,  &Button17, &Button3,      &Button6,      &Button5,
      &Button21,     &Button22,     &Button15, &Button23, &Button4,      &SpeedButton8, &Button8,
      &Button11,     &Button12,     &Button16, &Button13, &Button14,     &Button18,     &Button24,
      &Button9,      &Button20,     &Button19, &Button29, &SpeedButton4, &Button25,     &Button26,
      &Button27,     &Button28,     &Button30, &Button31, &Button32,     &Button33};
  // Stop buttons are taken out, so holding the commands still leaves the way to stop a run open.
  // Button23's membership depends on its caption at the moment of the call.
  std::erase_if(buttons, [this](const TButton* b) { return IsStopButton(*b); });
  return buttons;
}

void TForm1::HoldCommands() {
  // Holds nest: only the first one records and disables. After Hold, Hold, Release, only the
  // second Release restores the buttons.
  if (heldCommands_++ > 0) return;
  heldStates_.clear();
  for (TButton* b : CommandButtons()) {
    heldStates_.emplace_back(b, b->Enabled);
    b->Enabled = false;
  }
}

void TForm1::ReleaseCommands() {
  // A release with nothing held does nothing, so the counter never goes below zero.
  if (heldCommands_ == 0 || --heldCommands_ > 0) return;
  // Each button gets back the state it had when the hold began, not simply enabled.
  for (const auto& [button, enabled] : heldStates_) button->Enabled = enabled;
  heldStates_.clear();
}

// Clearing the flag only asks the run to stop; the run notices it at its next poll.
void TForm1::Button10Click() { RunningFlag = false; }
void TForm1::Button7Click() { RunningFlag = false; }

void TForm1::Button23Click() {
  if (Button23.Caption == "中止") {
    RunningFlag = false;
    return;
  }
  // Any other caption does nothing.
  if (Button23.Caption == "再計算") RecalculatePointTimes();
}

void TForm1::RunEsc() {
  SetCommandSet(true);
  Button7.Enabled = false;
  RunningFlag = false;
}

void TForm1::BeginHourlyRun() {
  RunningFlag = true;
  Button10.Enabled = true;
  Button2.Enabled = false;
  Button3.Enabled = false;
  Button17.Enabled = false;
}

void TForm1::EndHourlyRun() {
  Button10.Enabled = false;
  Button2.Enabled = true;
  Button3.Enabled = true;
  ProgressBar1.Position = 0;
}

void TForm1::BeginIsochroneRun() {
  RunningFlag = true;
  SetCommandSet(false);
  Button7.Enabled = true;
}

void TForm1::EndIsochroneRun() {
  SetCommandSet(true);
  Button7.Enabled = false;
}

void TForm1::BeginPointTimeRun() {
  // EndPointTimeRun reads this flag to tell a finished run from a stopped one, so it must be set
  // here before the run starts.
  RunningFlag = true;
  Button7.Enabled = true;
  for (TButton* b : {&Button5, &Button15, &Button4, &Button6, &Button2, &Button3, &Button17,
                     &Button8, &Button11, &Button9}) {
    b->Enabled = false;
  }
  Button23.Caption = "中止";
}

void TForm1::EndPointTimeRun() {
  for (TButton* b :
       {&Button2, &Button3, &Button8, &Button9, &Button11, &Button5, &Button15, &Button6}) {
    b->Enabled = true;
  }
  Button7.Enabled = false;
  // Only a run that was not stopped gives Button4 back.
  Button4.Enabled = RunningFlag;
  Button23.Caption = "再計算";
  ProgressBar1.Position = 0;
}

void TForm1::PageControl1Change() {
  // Only page index 1 refreshes; every other page change returns at once.
  if (PageControl1.ActivePageIndex != 1) return;
  SetKernelProgress(false);
  if (Button6.Enabled) CheckListBox1Click();
}

}  // namespace vorn
