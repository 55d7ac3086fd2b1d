// The study report of a vorn-batch run (--html): a sheet for every command, made as soon as the
// command has run, from the drawing the host then holds and the form's results.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/command_outcomes.h"
#include "app/main_form.h"
#include "cad/host/drawing_scene.h"
#include "cad/host/host_document.h"
#include "cli/batch_commands.h"
#include "cli/batch_options.h"
#include "compliance/volume_drawing.h"
#include "report/study_report.h"

namespace vorn::cli {

// What a sheet is made from: the step, the options, the form's results after the step, the
// drawing as it then stands (with its scene, when the run has a drawing) and the handles that
// were there before the step.
struct SheetInput {
  const BatchStep& step;
  const BatchOptions& options;
  const TForm1& form;
  const cad::host::HostDocument& document;
  const cad::host::DrawingScene* scene = nullptr;
  const std::set<std::string>& before;
  const std::string&
      printed;  // the table the step printed (the shape table, the line times), or empty
};

// What the title block gives as the plane the study stands on.
enum class SheetPlane { kShadowPlane, kPointPlane, kEachPoint, kNone };
// What the title block gives as the step of the times.
enum class SheetStep { kHours, kIsochrones, kWall, kPoints };

// How a command's sheet reads, where commands differ: a column of the command table.
struct BatchSheet {
  SheetPlane plane = SheetPlane::kShadowPlane;
  SheetStep step = SheetStep::kHours;
  // The study's own conditions in the title block in place of the plane; nothing when the
  // study left no result to take them from.
  std::optional<std::vector<report::TitleEntry>> (*conditions)(const TForm1&) = nullptr;
  // The legend of the study's own lines; nothing: an entry per layer it drew on, named by
  // `layerLegend` (or "画層 NAME" without it).
  std::optional<std::vector<report::LegendEntry>> (*legend)(const TForm1&) = nullptr;
  std::string (*layerLegend)(const TForm1&) = nullptr;
  // The tables of its results.
  void (*tables)(report::ReportSection&, const SheetInput&) = nullptr;
  // Tables read back from what it drew (only with a drawing).
  void (*drawnTables)(report::ReportSection&, const SheetInput&) = nullptr;
  // The first table's column written beside each point on the figure, and its unit.
  std::string_view noteColumn{};
  std::string_view noteUnit{};
  // With --conforming-layer: the conforming building is part of the sheet and the drawn
  // verdict is left out of the figure.
  bool judgesConforming = false;
  // The texts it draws say what the tables say: left out of the figure.
  bool leavesOutTexts = false;
  // A layer of what it draws that the figure leaves out (the volume's cage).
  std::string_view leavesOutLayer{};
  // The shadow check's boundary and lines are shown with what it drew.
  bool showsCheckLines = false;
};

// The sheets of the commands.
extern const BatchSheet kHourlySheet, kIsochroneSheet, kPointsSheet, kAnnotateSheet,
    kSkyPointsSheet, kSkySheet, kSkyDrawSheet, kSkyPickSheet, kWallSheet, kBoundarySheet,
    kPreviewSheet, kSunSheet, kShadowCheckSheet, kSlopesSheet, kVolumeSheet, kShadowTableSheet,
    kLineTimesSheet;

class BatchReport {
 public:
  BatchReport(const BatchOptions& options, const cad::host::HostDocument& opened);

  // Call before each command, so that what it adds can be told from what was there.
  void BeforeCommand(const cad::host::HostDocument& document);
  // `printed` is the table text the step printed (the shape table, the line times), empty for
  // the others.
  void AfterCommand(const BatchStep& step, const cad::host::HostDocument& document,
                    const TForm1& form, const std::string& printed);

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
