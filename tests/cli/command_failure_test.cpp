// Every batch command ends the same way whatever goes wrong part way: a CAD that starts
// refusing calls after some of its work, a CAD that refuses from the first call, a stop pressed
// while the run works, and an exception that is not the CAD's. Each ends with exit status 1,
// one line that says what happened before the closing line, the CAD's undo mark closed and the
// window's buttons given back.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "batch_fixture.h"
#include "cad/cad_interface.h"
#include "cad/host/drawing_host.h"
#include "cli/batch_commands.h"

namespace vorn::cli {
namespace {

// A run of each command that goes through on the sample (the commands it needs first included).
struct CommandRun {
  std::string command;
  std::vector<std::string> args;
  bool stoppable = true;  // its run has a stop button the user can press while it works
};

const std::vector<CommandRun>& CommandRuns() {
  static const std::vector<CommandRun> runs{
      {"hourly", {"hourly", "--building-layer", "建物", "--hours", "9-15/2"}},
      {"isochrones", {"isochrones", "--building-layer", "建物", "--hours", "8-16"}},
      {"points", {"points", "--building-layer", "建物", "--points-layer", "特定点"}},
      {"annotate",
       {"points", "annotate", "--building-layer", "建物", "--points-layer", "特定点", "--at",
        "60000,-20000"}},
      {"sky-points",
       {"sky-points", "--line", "20000,5000,80000,5000", "--rule", "road", "--road-width", "8"},
       false},
      {"sky", {"sky", "--building-layer", "建物", "--points-layer", "測定点"}, false},
      {"sky-draw",
       {"sky", "sky-draw", "--building-layer", "建物", "--points-layer", "測定点", "--set",
        "Tenku.Menseki=1", "--at", "0,-60000"},
       false},
      {"sky-pick",
       {"sky-pick", "--building-layer", "建物", "--set", "Tenku.Menseki=1", "--set",
        "Tenku.Kyuseki=0", "--set", "Tenku.tateiti=0", "--point", "40000,5000", "--at", "0,-60000"},
       false},
      {"wall", {"wall", "--building-layer", "建物", "--wall-layer", "隣地壁面"}},
      {"boundary", {"boundary", "--site-layer", "敷地"}, false},
      {"preview", {"preview", "--building-layer", "建物", "--at", "120000,10000"}, false},
      {"sun", {"sun", "--hours", "8-16/2", "--dxf", "--at", "10000,-30000"}, false},
      {"shadow-check",
       {"shadow-check", "--building-layer", "建物", "--site-layer", "敷地", "--limits", "4,2.5"}},
      {"slopes",
       {"slopes", "--building-layer", "建物", "--site-layer", "敷地", "--zone",
        "第一種中高層住居専用地域", "--far", "400", "--road", "50000,10000,6"},
       false},
      {"volume", {"volume", "--site-layer", "敷地", "--limits", "4,2.5", "--road", "50000,9000,6"}},
      {"shadow-table",
       {"shadow-table", "--building-layer", "建物", "--hours", "9-15/1", "--at", "120000,90000"},
       false},
      {"line-times",
       {"line-times", "--building-layer", "建物", "--site-layer", "敷地", "--limits", "4,2.5",
        "--pitch", "10"}},
      {"shadow-set",
       {"shadow-set", "--building-layer", "建物", "--site-layer", "敷地", "--limits", "4,2.5",
        "--period", "9-15", "--pitch", "10", "--at", "120000,90000"}},
  };
  return runs;
}

enum class Fault { kCadErrorPartWay, kCadRefusesFromTheStart, kStop, kRuntimeError };

const char* NameOf(Fault fault) {
  switch (fault) {
    case Fault::kCadErrorPartWay:
      return "CAD error part way";
    case Fault::kCadRefusesFromTheStart:
      return "CAD refusing from the start";
    case Fault::kStop:
      return "stop";
    case Fault::kRuntimeError:
      return "runtime_error part way";
  }
  return "";
}

// How the window and the CAD were left.
struct LeftBehind {
  bool seen = false;
  bool undoMarkOpen = false;
  bool stopButtonEnabled = false;
  bool commandsHeld = false;
  bool pickEnabled = false;
};

class CommandFailures : public BatchTest {
 protected:
  std::vector<std::string> ArgsOf(const CommandRun& run) {
    std::vector<std::string> args{Sample()};
    args.insert(args.end(), run.args.begin(), run.args.end());
    args.insert(args.end(), {"-o", At(run.command + ".dxf"), "--work-dir", At("work")});
    return args;
  }

  // The exit status of the run with `hooks`.
  int RunWith(const CommandRun& run, const BatchHooks& hooks) {
    out.str({});
    err.str({});
    const ParseResult parsed = ParseBatchArguments(ArgsOf(run));
    EXPECT_TRUE(parsed.options) << parsed.error;
    if (!parsed.options) return -1;
    return RunBatch(*parsed.options, out, err, hooks);
  }

  // How many calls the CAD takes in a run that goes through.
  int CallsOf(const CommandRun& run) {
    int calls = 0;
    BatchHooks hooks;
    hooks.beforeCommands = [&](cad::host::DrawingHost& host, TForm1&) {
      host.SetFault([&] { ++calls; });
    };
    EXPECT_EQ(RunWith(run, hooks), kExitSuccess) << run.command << ": " << err.str();
    return calls;
  }

  int RunFaulted(const CommandRun& run, Fault fault, LeftBehind& left) {
    const int firstFailing = fault == Fault::kCadRefusesFromTheStart ? 0 : CallsOf(run) / 2;
    return RunFailingFrom(run, firstFailing, fault, left);
  }

  // The run with the CAD refusing every call from the one numbered `firstFailing` (from 0).
  int RunFailingFrom(const CommandRun& run, int firstFailing, Fault fault, LeftBehind& left) {
    int calls = 0;
    BatchHooks hooks;
    hooks.beforeCommands = [&](cad::host::DrawingHost& host, TForm1&) {
      if (fault == Fault::kStop) return;
      host.SetFault([&calls, firstFailing, fault] {
        if (calls++ < firstFailing) return;
        if (fault == Fault::kRuntimeError) throw std::runtime_error("the study gave up");
        throw cad::CadError("the CAD refused the call");
      });
    };
    if (fault == Fault::kStop) {
      hooks.pump = [](TForm1& form) { form.RunningFlag = false; };
    }
    hooks.afterCommands = [&](cad::host::DrawingHost& host, TForm1& form) {
      left.seen = true;
      left.undoMarkOpen = host.UndoMarkOpen();
      left.stopButtonEnabled = form.Button7.Enabled || form.Button10.Enabled;
      left.commandsHeld = form.CommandsHeld();
      left.pickEnabled = form.Button2.Enabled;
      host.SetFault({});
    };
    return RunWith(run, hooks);
  }
};

TEST_F(CommandFailures, EveryCommandListedHereIsOneOfTheTool) {
  ASSERT_EQ(CommandRuns().size(), BatchCommands().size());
  for (const CommandRun& run : CommandRuns()) {
    EXPECT_NE(FindBatchCommand(run.command), nullptr) << run.command;
  }
}

TEST_F(CommandFailures, EveryCommandEndsWithStatusOneAndOneLineAndPutsTheCadRight) {
  for (const CommandRun& run : CommandRuns()) {
    for (const Fault fault : {Fault::kCadErrorPartWay, Fault::kCadRefusesFromTheStart, Fault::kStop,
                              Fault::kRuntimeError}) {
      if (fault == Fault::kStop && !run.stoppable) continue;
      SCOPED_TRACE(run.command + " × " + NameOf(fault));
      LeftBehind left;
      EXPECT_EQ(RunFaulted(run, fault, left), kExitCommandFailed) << err.str();
      // The closing line names the command that failed: in a run of two, the fault may reach
      // the first.
      const std::string text = err.str();
      const std::size_t closing = text.rfind("vorn-batch: ");
      ASSERT_NE(closing, std::string::npos) << text;
      EXPECT_TRUE(text.ends_with(" failed; no drawing written\n")) << text;
      // The check's verdict is a result, not a failure: the application set tells it before a
      // later part of the set fails.
      const std::string told = text.substr(0, closing);
      const auto verdicts = static_cast<long>(run.command == "shadow-set" &&
                                              told.find("日影規制 : ") != std::string::npos);
      EXPECT_EQ(std::count(told.begin(), told.end(), '\n') - verdicts, 1) << text;
      EXPECT_TRUE(left.seen);
      EXPECT_FALSE(left.undoMarkOpen);
      EXPECT_FALSE(left.stopButtonEnabled);
      EXPECT_FALSE(left.commandsHeld);
      if (run.command != "sun") {
        EXPECT_TRUE(left.pickEnabled);
      }
    }
  }
}

// The wall's elevation inserted, then the CAD refuses the calls that follow: the command
// failed, however much it had drawn.
TEST_F(CommandFailures, TheWallFailsOnACadErrorAfterItsInsertion) {
  const CommandRun& wall = *std::find_if(CommandRuns().begin(), CommandRuns().end(),
                                         [](const CommandRun& r) { return r.command == "wall"; });
  const int calls = CallsOf(wall);
  for (int last = 1; last <= 2; ++last) {
    SCOPED_TRACE(last);
    LeftBehind left;
    EXPECT_EQ(RunFailingFrom(wall, calls - last, Fault::kCadErrorPartWay, left), kExitCommandFailed)
        << err.str();
    EXPECT_NE(err.str().find("Vorn2023: 日影作成に失敗しました．\n"), std::string::npos)
        << err.str();
    EXPECT_FALSE(left.undoMarkOpen);
  }
}

// The preview placed, then the CAD refuses its closing calls: the command failed, and says so,
// though the view stands in the drawing and the window ends it without a word. The annotation
// placed, likewise, with the window's own message. A count of what came into the drawing would
// call both drawn.
TEST_F(CommandFailures, APlacementFailsOnACadErrorAfterItsInsertion) {
  const struct {
    const char* command;
    const char* told;
  } cases[] = {
      {"preview", "vorn-batch: preview: the view could not be drawn into the drawing\n"},
      {"annotate", "Vorn2023: "},
  };
  for (const auto& c : cases) {
    const CommandRun& run =
        *std::find_if(CommandRuns().begin(), CommandRuns().end(),
                      [&](const CommandRun& r) { return r.command == c.command; });
    const int calls = CallsOf(run);
    for (int last = 1; last <= 2; ++last) {
      SCOPED_TRACE(std::string(c.command) + " " + std::to_string(last));
      LeftBehind left;
      EXPECT_EQ(RunFailingFrom(run, calls - last, Fault::kCadErrorPartWay, left),
                kExitCommandFailed)
          << err.str();
      const std::string text = err.str();
      EXPECT_EQ(text.find(c.told), 0U) << text;
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
      EXPECT_TRUE(
          text.ends_with("vorn-batch: " + std::string(c.command) + " failed; no drawing written\n"))
          << text;
      EXPECT_FALSE(left.undoMarkOpen);
    }
  }
}

}  // namespace
}  // namespace vorn::cli
