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
}

bool FormHandlerRunner::MayStart(const TButton& button) const {
  // A run in progress lets events through only for its stop button; a second command started
  // there would wait for the first one's CAD work, which waits for it in turn.
  if (form_.IsStopButton(button)) return true;
  return depth_ == 0 && !form_.CommandsHeld();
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

}  // namespace vorn
