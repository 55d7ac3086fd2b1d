#include "app/form_handler_runner.h"

#include <exception>

#include "app/form_layout.h"
#include "app/main_form.h"

namespace vorn {

FormHandlerRunner::FormHandlerRunner(TForm1& form, std::function<void()> refresh)
    : form_(form), refresh_(std::move(refresh)) {}

void FormHandlerRunner::Run(const std::function<void()>& handler) {
  ++depth_;
  try {
    if (handler) handler();
  } catch (const std::exception& e) {
    // The handlers report their own failures; anything that still escapes must not end the
    // program through the view's event loop.
    form_.ShowMessage(e.what());
  }
  --depth_;
  // Idle, the window shows an empty bar, whatever a run or a pick left in it; inside a run
  // (a stop button's handler) the bar is the run's.
  if (depth_ == 0) form_.ProgressBar1.Position = 0;
  if (refresh_) refresh_();
  if (depth_ == 0) TakeKeptClick();
}

bool FormHandlerRunner::MayStart(const TButton& button) const {
  // A run in progress lets events through only for its stop button; a second command started
  // there would wait for the first one's CAD work, which waits for it in turn.
  if (form_.IsStopButton(button)) return true;
  return depth_ == 0 && !form_.CommandsHeld();
}

bool FormHandlerRunner::Busy() const { return depth_ > 0 || form_.CommandsHeld(); }

std::optional<std::string> FormHandlerRunner::WhyNotKept() const {
  if (form_.CommandsHeld()) return kBusyPickMessage;
  // A run with a stop button may go on for minutes: a command started once it ends (or right
  // after the user stopped it) would surprise more than it helps.
  const bool stoppable = form_.RunningFlag && (form_.Button7.Enabled || form_.Button10.Enabled ||
                                               form_.IsStopButton(form_.Button23));
  if (stoppable) return kBusyRunMessage;
  return std::nullopt;
}

void FormHandlerRunner::Click(const TButton& button, std::function<void()> handler) {
  if (MayStart(button)) {
    Run(handler);
    return;
  }
  if (const auto why = WhyNotKept()) {
    form_.ShowMessage("「" + ButtonTitle(button) + "」: " + *why);
    return;
  }
  kept_ = KeptClick{&button, std::move(handler)};
}

void FormHandlerRunner::TakeKeptClick() {
  if (!kept_ || form_.CommandsHeld()) return;
  KeptClick click = std::move(*kept_);
  kept_.reset();
  // The handler that ended may have taken the button away (a stopped run leaves 特定点's
  // redraw disabled): the user clicked something that is no longer there to click.
  if (!click.button->Enabled || !click.button->Visible) {
    form_.ShowMessage("「" + ButtonTitle(*click.button) + "」: " + kClickNoLongerPossibleMessage);
    return;
  }
  Run(click.handler);
}

bool FormHandlerRunner::KeyPress(const std::string& control, char32_t key) {
  const FormControl* described = FindFormControl(control);
  if (described == nullptr || described->on.key == nullptr) return true;
  // Explicit captures: with `this` captured implicitly beside the init-capture, GCC 12's
  // sanitizer build (-O1) called the handler on a wrong object.
  const auto handler = described->on.key;
  TForm1& form = form_;
  bool pass = true;
  Run([&form, &pass, &control, key, handler] { pass = (form.*handler)(control, key); });
  return pass;
}

std::string ButtonTitle(const TButton& button) {
  const bool dotsOnly = button.Caption.find_first_not_of('.') == std::string::npos;
  return dotsOnly && !button.Hint.empty() ? button.Hint : button.Caption;
}

}  // namespace vorn
