// The study report of a vorn-batch run (--html): a sheet for every command, made as soon as the
// command has run, from the drawing the host then holds and the form's results.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "app/command_outcomes.h"
#include "app/main_form.h"
#include "cad/host/host_document.h"
#include "cli/batch_options.h"
#include "compliance/volume_drawing.h"
#include "report/study_report.h"

namespace vorn::cli {

class BatchReport {
 public:
  BatchReport(const BatchOptions& options, const cad::host::HostDocument& opened);

  // Call before each command, so that what it adds can be told from what was there.
  void BeforeCommand(const cad::host::HostDocument& document);
  // `printed` is the table text the command printed (the sun table), empty for the others;
  // `title` the sheet's title when not the command's usual one.
  void AfterCommand(const std::string& command, const cad::host::HostDocument& document,
                    const TForm1& form, const std::string& printed, const std::string& title = {});

  // Findings on the sheet of the command just run, as a table of their own.
  void AddToLastSheet(report::ReportTable table);

  std::string Html() const;

 private:
  const BatchOptions& options_;
  std::set<std::string> site_;    // the handles the drawing was opened with
  std::set<std::string> before_;  // the handles before the current command
  report::StudyReport report_;
};

// The volume's conditions and results as the sheet's table.
report::ReportTable VolumeTable(const VolumeReport& volume);

// The command line as a person would type it again.
std::string CommandLineText(const std::vector<std::string>& arguments);

}  // namespace vorn::cli
