// vorn-batch's run: open the drawing in the built-in host, apply the settings, run the
// commands through the form model as the desktop window would, save the resulting drawing.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>

#include "app/ini_file.h"
#include "cli/batch_options.h"

namespace vorn {
class TForm1;
namespace cad::host {
class DrawingHost;
}  // namespace cad::host
}  // namespace vorn

namespace vorn::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitCommandFailed = 1;
inline constexpr int kExitBadInput = 2;

// The settings the form starts on: defaults, then the --settings file, then the overrides
// in the order given. Empty, with the reason on `err`, when the settings file is unreadable.
std::optional<IniFile> EffectiveSettings(const BatchOptions& options, std::ostream& err);

// What a test does to the run from inside: with the host and the form once the drawing is open
// and the form started (a CAD that refuses calls from some point on, say), whenever a run lets
// pending events through (a stop pressed), and at the end.
struct BatchHooks {
  std::function<void(cad::host::DrawingHost&, TForm1&)> beforeCommands;
  std::function<void(TForm1&)> pump;
  // With the host and the form as the run leaves them, however it ends.
  std::function<void(cad::host::DrawingHost&, TForm1&)> afterCommands;
};

// Runs the whole job; message boxes go to `err` one line each, CAD prompts to `out` when
// verbose. Returns the exit status.
int RunBatch(const BatchOptions& options, std::ostream& out, std::ostream& err,
             const BatchHooks& hooks = {});

// Parses the arguments and runs; the whole tool behind main().
int BatchMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace vorn::cli
