// The commands of vorn-batch, one row each (the table is in batch_run.cpp). Nothing else in the
// tool names a command: the parser, the run and the study report all read this table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/batch_options.h"
#include "geometry/run_outcome.h"

namespace vorn::cli {

struct BatchContext;
struct BatchSheet;  // how a sheet of the study report reads (batch_report.h)

// One step of a command with its sheet of the study report. Most commands are one step, made
// of their own row; a set of steps names each step's sheet as the application names it.
struct BatchStep {
  std::string_view sheetTitle{};
  bool usesSun = false;
  bool places = false;
  const BatchSheet* sheet = nullptr;
  RunOutcome (*run)(BatchContext&) = nullptr;
};

struct BatchCommand {
  std::string_view name;        // as given on the command line
  std::string_view sheetTitle;  // of its sheet in the study report
  // Its results depend on the day and the times: the report's title block shows them.
  bool usesSun = false;
  // Its result stands where the user placed it (--at): the report shows it alone rather than
  // over the building.
  bool places = false;
  // What is missing among the options this command needs, or empty.
  std::string (*checkOptions)(const BatchOptions&) = nullptr;
  // Runs it on the form; a refusal or failure of its own options or selections is told on
  // standard error ("vorn-batch: NAME: ..."), the form's own through its message boxes.
  RunOutcome (*run)(BatchContext&) = nullptr;
  // How its sheet of the study report reads: its title block, legend and tables.
  const BatchSheet* sheet = nullptr;
  // Its steps when it is a set of them, each with its sheet; nullptr: it is its one step.
  std::vector<BatchStep> (*steps)() = nullptr;
  // False for a command that runs without a drawing (the first word is then the command).
  bool needsDrawing = true;
  // What standard error says when the command failed without a word to the user (a placement
  // cancelled, a result that drew nothing); empty when every failure of its run is told.
  std::string_view untoldFailure{};
};

// The steps a row runs, in order.
std::vector<BatchStep> StepsOf(const BatchCommand& row);

const std::vector<BatchCommand>& BatchCommands();
// The row of that name, or nullptr.
const BatchCommand* FindBatchCommand(std::string_view name);

}  // namespace vorn::cli
