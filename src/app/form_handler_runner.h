// How a view runs the form's handlers, whatever it draws with: a command may not start inside
// another still in progress, nothing a handler throws leaves it, and the view shows the form
// again afterwards.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace vorn {

class TForm1;
struct TButton;

// Told when a click on a command cannot be taken: the user sees why (in the form's message
// box), and the click is dropped.
inline constexpr const char* kBusyPickMessage = "図面での指示が終わってから実行して下さい．";
inline constexpr const char* kBusyRunMessage =
    "実行中の処理が終わるか，中止してから実行して下さい．";
inline constexpr const char* kClickNoLongerPossibleMessage =
    "直前の処理の結果，今は実行できなくなりました．";

class FormHandlerRunner {
 public:
  // The form must outlive the runner. `refresh` brings the view up to date with the form.
  FormHandlerRunner(TForm1& form, std::function<void()> refresh);

  // Runs a handler of the form, then refreshes the view; once no handler runs any more, the
  // progress bar is empty and a click kept meanwhile is taken.
  void Run(const std::function<void()>& handler);
  // Whether a click on the button may run its handler now.
  bool MayStart(const TButton& button) const;
  // A click on a button. It runs at once when it may. While a handler that lets events through
  // is in progress (the mesh read-out, a sky run without a stop button) the click is kept and
  // taken as soon as that handler has ended: the latest click wins. A click that would have to
  // wait for the user (a pick) or for a run the user can stop is not kept: a message says why.
  void Click(const TButton& button, std::function<void()> handler);
  // A handler in progress, or a pick holding the commands: the view shows the wait cursor
  // (over everything but an enabled stop button).
  bool Busy() const;
  // A character typed into a box: the control's key filter, run as a handler, decides; true
  // lets it through.
  bool KeyPress(const std::string& control, char32_t key);

 private:
  struct KeptClick {
    const TButton* button;
    std::function<void()> handler;
  };

  // Why a click cannot wait for the window, or nothing when it can.
  std::optional<std::string> WhyNotKept() const;
  void TakeKeptClick();

  TForm1& form_;
  std::function<void()> refresh_;
  int depth_ = 0;  // handlers in progress: more than one while a command lets events in
  std::optional<KeptClick> kept_;
};

// How a message names a button: its caption, or its hint where the caption is a picture or
// "...".
std::string ButtonTitle(const TButton& button);

}  // namespace vorn
