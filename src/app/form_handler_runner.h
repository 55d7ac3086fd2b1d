// How a view runs the form's handlers, whatever it draws with: a command may not start inside
// another still in progress, nothing a handler throws leaves it, and the view shows the form
// again afterwards.
#pragma once

#include <functional>
#include <string>

namespace vorn {

class TForm1;
struct TButton;

class FormHandlerRunner {
 public:
  // The form must outlive the runner. `refresh` brings the view up to date with the form.
  FormHandlerRunner(TForm1& form, std::function<void()> refresh);

  // Runs a handler of the form, then refreshes the view; once no handler runs any more, the
  // progress bar is empty.
  void Run(const std::function<void()>& handler);
  // Whether a click on the button may run its handler now.
  bool MayStart(const TButton& button) const;
  // A character typed into a box: the control's key filter, run as a handler, decides; true
  // lets it through.
  bool KeyPress(const std::string& control, char32_t key);

 private:
  TForm1& form_;
  std::function<void()> refresh_;
  int depth_ = 0;  // handlers in progress: more than one while a command lets events in
};

}  // namespace vorn
