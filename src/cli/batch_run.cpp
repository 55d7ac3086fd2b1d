#include "cli/batch_run.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>

#include "acquisition/png_file.h"
#include "app/command_outcomes.h"
#include "app/data_folders.h"
#include "app/file_io.h"
#include "app/ini_file.h"
#include "app/main_form.h"
#include "app/number_box.h"
#include "app/result_grids.h"
#include "app/settings_file.h"
#include "app/shadow_set_command.h"
#include "app/shell.h"
#include "app/sky_commands.h"
#include "app/slope_commands.h"
#include "app/sun_table_command.h"
#include "app/target_cad.h"
#include "app/volume_commands.h"
#include "base/file_replace.h"
#include "base/number_format.h"
#include "cad/cad_operations.h"
#include "cad/diagram_insertion.h"
#include "cad/host/drawing_host.h"
#include "cad/host/drawing_svg.h"
#include "cad/host/scripted_interaction.h"
#include "cli/batch_commands.h"
#include "cli/batch_report.h"
#include "cli/point_source.h"
#include "compliance/check_drawing.h"
#include "compliance/line_times.h"
#include "compliance/relieved_boundary.h"
#include "compliance/slopes_drawing.h"
#include "dxf/ascii_case.h"
#include "dxf/dxf_document.h"
#include "shadows/deemed_boundary.h"
#include "shadows/hourly_diagram.h"
#include "shadows/shadow_shape_table.h"
#include "shadows/sun_table.h"
#include "vorn/version.h"

namespace vorn::cli {

namespace fs = std::filesystem;

namespace {

std::string OneLine(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return line;
}

// The window's surroundings without a window: message boxes become lines on standard error,
// the program's files live in the work folder, nothing waits for a user.
class BatchShell final : public Shell {
 public:
  BatchShell(std::ostream& err, fs::path workDir) : err_(err), workDir_(std::move(workDir)) {}

  void ShowMessage(std::string_view caption, std::string_view text) override {
    err_ << caption << ": " << OneLine(text) << "\n";
  }
  void MinimizeMainWindow() override {}
  void RestoreMainWindow() override {}
  bool IsMainWindowNormal() const override { return true; }
  void ProcessMessages() override {
    if (pump) pump();
  }
  // The batch writes its results from the form's results, not from a clipboard.
  void SetClipboardText(std::string_view) override {}
  void Sleep(int) override {}
  ScreenSize Screen() const override { return {1920, 1080}; }
  fs::path ExecutablePath() const override { return workDir_ / "vorn-batch"; }
  std::optional<std::string> Environment(std::string_view) const override { return std::nullopt; }
  bool IsFolderWritable(const fs::path& folder) const override {
    return ProbeFolderWritable(folder);
  }
  void PlaceTopMost() override {}
  void ShowTargetCadDialog(TTargetCADForm&) override {}

  std::function<void()> pump;  // what a test does while a run lets events through

 private:
  std::ostream& err_;
  fs::path workDir_;
};

// The host waits synchronously; sleeping would only slow the batch down.
class InstantClock final : public cad::CadClock {
 public:
  void Sleep(int milliseconds) override { now_ += milliseconds; }
  int64_t NowMilliseconds() override { return now_; }

 private:
  int64_t now_ = 0;
};

}  // namespace

// What the commands of one run share.
struct BatchContext {
  const BatchOptions& options;
  std::ostream& err;
  cad::host::ScriptedInteraction& user;
  cad::host::DrawingHost& host;
  BatchShell& shell;
  TForm1& form;
  PointSource points{};
  std::ostream* out = nullptr;               // the commands' own report lines
  bool measurementPointsEntered = false;     // by an earlier sky command of this run
  std::string printedTable{};                // what the last command printed as a table
  std::string reportText{};                  // what --report writes when a command made its own
  std::optional<VolumeReport> lastVolume{};  // the volume's, once it ran
};

namespace {

// The handles a selection answers with: the given handles once each is known to name an
// entity, or else the entities on the named layers, or every model-space entity when no layer
// is named either. A handle that names no entity is reported by name.
std::optional<std::vector<std::string>> HandlesOf(const BatchContext& c, const std::string& command,
                                                  const std::vector<std::string>& layerNames,
                                                  const std::vector<std::string>& given) {
  const std::set<std::string> layers(layerNames.begin(), layerNames.end());
  std::set<std::string> present;
  std::vector<std::string> handles;
  for (const auto& e : c.host.Document().modelSpace) {
    present.insert(UpperAscii(e.entity.common.handle));
    if (layers.empty() || layers.count(e.entity.common.layer) > 0) {
      handles.push_back(e.entity.common.handle);
    }
  }
  if (given.empty()) return handles;
  for (const std::string& handle : given) {
    if (present.count(UpperAscii(handle)) == 0) {
      c.err << "vorn-batch: " << command << ": no entity has the handle " << handle << "\n";
      return std::nullopt;
    }
  }
  return given;
}

bool PickBuilding(BatchContext& c, const std::string& command) {
  const std::optional<std::vector<std::string>> handles =
      HandlesOf(c, command, c.options.buildingLayers, c.options.buildingHandles);
  if (!handles) return false;
  if (handles->empty()) {
    c.err << "vorn-batch: " << command << ": no entities to pick as the building"
          << (c.options.buildingLayers.empty() ? "" : " on the given layers") << "\n";
    return false;
  }
  c.user.SelectHandles(*handles);
  c.form.Button2Click();
  if (c.form.workspace.BuildingEdges.empty()) {
    c.err << "vorn-batch: " << command
          << ": the building pick holds no lines, arcs, circles, ellipses or polylines\n";
    return false;
  }
  return true;
}

// How the form's last command ended. Its refusals and failures have reached standard error as
// the message boxes that told them.
const RunOutcome& LastOutcome(const BatchContext& c) { return c.form.lastOutcome; }

// A failure or a stop of the form's, which has been told (a stop by the one place that decides
// the exit status); a refusal of the form's still wants the batch's own explanation beside it.
bool FailedOrStopped(const RunOutcome& end) {
  return end.status == RunStatus::kFailed || end.status == RunStatus::kStopped;
}

// A command that did not get through: as the form's last command ended when that did not
// complete, or else refused by the batch itself, which has told why on standard error. A
// failure the form ended without a word has been told by the batch here, so it is not the
// command's own untold failure.
RunOutcome NotDone(const BatchContext& c) {
  const RunOutcome& last = LastOutcome(c);
  const bool untold = last.status == RunStatus::kFailed && last.message.empty();
  return last.Completed() || untold ? RunOutcome::Refused({}) : last;
}

// The hourly diagram.
RunOutcome RunHourly(BatchContext& c) {
  if (!PickBuilding(c, "hourly")) return NotDone(c);
  c.form.Button3Click();
  return LastOutcome(c);
}

// The measurement points of --points or --points-layer entered into StringGrid1 as 測定点連続指示
// or 測定点一括取得 would, which ends with the recalculation; once per run, later commands use
// the grid as it stands. The entry's end is added to `run`. False, with the reason on standard
// error, when the entry failed to enter the points.
bool EnterMeasurementPoints(BatchContext& c, const std::string& command, RunOutcome& run) {
  if (c.measurementPointsEntered || (c.points.points.empty() && c.points.layer.empty())) {
    return true;
  }
  const std::string error = EnterGivenPoints(c.form, c.user, c.points, 0);
  run.Merge(LastOutcome(c));
  if (!error.empty()) {
    // A failure the form has told needs no more words.
    if (!FailedOrStopped(run)) c.err << "vorn-batch: " << command << ": " << error << "\n";
    return false;
  }
  c.measurementPointsEntered = true;
  return true;
}

// The measurement points of --line as the page's two-point placement makes them: the rule's
// boxes set, the line's ends picked.
RunOutcome RunSkyPoints(BatchContext& c) {
  const BatchOptions::SkyPoints& s = c.options.skyPoints;
  TForm1& f = c.form;
  static const std::map<std::string, int> kRules = {{"road", 0}, {"adjacent", 1}, {"north", 2}};
  f.RadioGroup7.SetItemIndex(s.rule.empty() ? 3 : kRules.at(s.rule));
  f.RadioGroup8.SetItemIndex(s.zoneClass == 2 ? 1 : 0);
  if (!s.roadWidth.empty()) f.Edit46.Text = s.roadWidth;
  if (!s.pitch.empty()) f.Edit47.Text = s.pitch;
  if (!s.plane.empty()) f.Edit17.Text = s.plane;
  f.Edit48.Text = s.prefix;
  f.CheckBox14.Checked = false;
  f.PageControl1.ActivePageIndex = 7;
  c.user.Point({s.line[0], s.line[1], 0.0});
  c.user.Point({s.line[2], s.line[3], 0.0});
  f.Button25Click();
  if (!LastOutcome(c).Completed()) return LastOutcome(c);
  c.measurementPointsEntered = true;
  return RunOutcome{};
}

// The conforming building: every entity on --conforming-layer, picked apart from the planned.
bool PickConforming(BatchContext& c) {
  const std::optional<std::vector<std::string>> handles =
      HandlesOf(c, "sky", {c.options.conformingLayer}, {});
  if (!handles || handles->empty()) {
    c.err << "vorn-batch: sky: no entities on the conforming layer " << c.options.conformingLayer
          << "\n";
    return false;
  }
  c.user.SelectHandles(*handles);
  c.form.Button27Click();
  if (c.form.workspace.ConformingEdges.empty()) {
    c.err << "vorn-batch: sky: the conforming building holds no lines, arcs, circles, ellipses "
             "or polylines\n";
    return false;
  }
  return true;
}

// The verdict of the recalculation: drawn beside the points, and written to --verdict.
bool ReportVerdict(BatchContext& c) {
  const std::optional<SkyVerdict> verdict = c.form.results.skyFactors.verdict;
  if (!verdict) {
    c.err << "vorn-batch: sky: no measurement point to judge\n";
    return false;
  }
  c.form.Button28Click();
  if (!LastOutcome(c).Completed()) return false;
  if (c.out != nullptr) {
    const auto [overall, closest] = SkyVerdictLines(*verdict);
    *c.out << overall << "\n" << closest << "\n";
  }
  if (c.options.verdictFile.empty()) return true;
  try {
    ReplaceFileContents(Utf8Path(c.options.verdictFile), SkyVerdictJson(*verdict));
  } catch (const DxfSaveError& e) {
    c.err << "vorn-batch: sky: cannot write the verdict: " << OneLine(e.what()) << "\n";
    return false;
  }
  if (c.out != nullptr) *c.out << "verdict: " << c.options.verdictFile << "\n";
  return true;
}

// The measurement points entered and their sky factors recalculated, on the page of their
// grid; with a conforming building also judged.
RunOutcome RunSky(BatchContext& c) {
  if (!PickBuilding(c, "sky")) return NotDone(c);
  const bool againstConforming = !c.options.conformingLayer.empty();
  if (againstConforming && !PickConforming(c)) return NotDone(c);
  if (!c.options.margin.empty()) c.form.Edit49.Text = c.options.margin;
  c.form.PageControl1.ActivePageIndex = 3;
  RunOutcome run;
  if (c.measurementPointsEntered) {
    c.form.Button9Click();
    run = LastOutcome(c);
  } else if (!EnterMeasurementPoints(c, "sky", run)) {
    return NotDone(c);
  }
  if (!run.Completed() || !againstConforming) return run;
  return ReportVerdict(c) ? RunOutcome{} : NotDone(c);
}

// The specific points entered and their shadow times computed, on the page of their grid.
RunOutcome RunPoints(BatchContext& c) {
  if (!PickBuilding(c, "points")) return NotDone(c);
  if (c.options.tenth) c.form.CheckBox2.Checked = true;
  c.form.PageControl1.ActivePageIndex = 2;
  const std::string error = EnterGivenPoints(c.form, c.user, c.points, 1);
  if (!error.empty()) {
    // A failure the form has told needs no more words.
    if (FailedOrStopped(LastOutcome(c))) return LastOutcome(c);
    c.err << "vorn-batch: points: " << error << "\n";
    return NotDone(c);
  }
  return LastOutcome(c);
}

// The diagrams of all measurement points in a row from --at (一括).
RunOutcome RunSkyDraw(BatchContext& c) {
  if (!PickBuilding(c, "sky-draw")) return NotDone(c);
  RunOutcome run;
  if (!EnterMeasurementPoints(c, "sky-draw", run)) return NotDone(c);
  c.user.Point({c.options.at->x, c.options.at->y, 0.0});
  if (c.options.skyType == "B") {
    c.form.Button24Click();
  } else {
    c.form.Button18Click();
  }
  run.Merge(LastOutcome(c));
  return run;
}

// One diagram as the interactive 測定点指示: the point, the diagram's placement, then the
// tables' placements as the run asks for them.
RunOutcome RunSkyPick(BatchContext& c) {
  // The tables the type's boxes ask for are placed in this order; each needs its place, or the
  // run would take the next placement for it or cancel it.
  const bool typeB = c.options.skyType == "B";
  const struct {
    bool ticked;
    const std::optional<TAcadPointXY>& at;
    const char* option;
    const char* key;
    const char* table;
  } tables[] = {
      {(typeB ? c.form.CheckBox6 : c.form.CheckBox3).Checked, c.options.tableAt, "--table-at",
       typeB ? "Tenku.KyusekiB" : "Tenku.Kyuseki", "area table"},
      {(typeB ? c.form.CheckBox7 : c.form.CheckBox5).Checked, c.options.positionTableAt,
       "--position-table-at", typeB ? "Tenku.tateitiB" : "Tenku.tateiti", "position table"},
  };
  for (const auto& t : tables) {
    if (t.ticked && !t.at) {
      c.err << "vorn-batch: sky-pick: the " << t.table << " box is ticked (" << t.key
            << "=1): give " << t.option << " X,Y for its placement, or --set " << t.key << "=0\n";
      return NotDone(c);
    }
    if (!t.ticked && t.at) {
      c.err << "vorn-batch: note: sky-pick: " << t.option << " is not used: the " << t.table
            << " box is not ticked (" << t.key << "=0)\n";
    }
  }
  if (!PickBuilding(c, "sky-pick")) return NotDone(c);
  c.user.Point({c.options.point->x, c.options.point->y, 0.0});
  c.user.InsertionPoint({c.options.at->x, c.options.at->y, 0.0});
  for (const auto& t : tables) {
    if (t.ticked) c.user.InsertionPoint({t.at->x, t.at->y, 0.0});
  }
  if (c.options.skyType == "B") {
    c.form.Button11Click();
  } else {
    c.form.Button8Click();
  }
  return LastOutcome(c);
}

// "作成" with the block placed at --at.
RunOutcome RunAnnotate(BatchContext& c) {
  c.user.InsertionPoint({c.options.at->x, c.options.at->y, 0.0});
  c.form.Button15Click();
  return LastOutcome(c);
}

// The handles of the site named by --site-layer or --site-handle; nothing, with the reason
// on standard error, when there is none.
std::optional<std::vector<std::string>> SiteHandles(BatchContext& c, const std::string& command) {
  if (c.options.siteLayers.empty() && c.options.siteHandles.empty()) {
    c.err << "vorn-batch: " << command << ": name the site with --site-layer or --site-handle\n";
    return std::nullopt;
  }
  auto handles = HandlesOf(c, command, c.options.siteLayers, c.options.siteHandles);
  if (handles && handles->empty()) {
    c.err << "vorn-batch: " << command << ": no entities to pick as the site on the given layers\n";
    return std::nullopt;
  }
  return handles;
}

// The deemed boundary lines of the site named by --site-layer or --site-handle.
RunOutcome RunBoundary(BatchContext& c) {
  const auto handles = SiteHandles(c, "boundary");
  if (!handles) return NotDone(c);
  c.user.SelectHandles(*handles);
  c.form.Button20Click();
  const BoundaryOutcome& boundary = c.form.results.boundary;
  if (boundary.run.Completed()) return RunOutcome{};
  // A failure the user was told of needs no more words.
  if (!boundary.run.message.empty()) return boundary.run;
  c.err << "vorn-batch: boundary: "
        << (boundary.result == BoundaryResult::kTraceFailed
                ? "the site's outline could not be traced"
                : "the site holds fewer than three segments")
        << "\n";
  return NotDone(c);
}

// The shadow regulation check with the limits typed: the plane of --plane and the period of
// --period go into the boxes the check's typed item reads, the roads' widths into its box and
// their points into the picks it asks for. The verdict goes to standard output and, with
// --report, as JSON into the report; either verdict is a result, not a failure.
RunOutcome RunShadowCheck(BatchContext& c) {
  const BatchOptions& o = c.options;
  const auto site = SiteHandles(c, "shadow-check");
  if (!site || !PickBuilding(c, "shadow-check")) return NotDone(c);
  TForm1& f = c.form;
  f.ComboBox2.ItemIndex = static_cast<int>(f.ComboBox2.Items.size()) - 1;
  // The period goes through the hour boxes only for the check: later commands of the run keep
  // the hours they were given.
  const std::string firstHour = f.Edit2.Text, lastHour = f.Edit7.Text;
  f.Edit2.Text = std::to_string(o.checkPeriod.first);
  f.Edit7.Text = std::to_string(o.checkPeriod.second);
  f.Edit50.Text = o.checkLimits;
  f.Edit51.Text.clear();
  c.user.SelectHandles(*site);
  for (const BatchOptions::Road& road : o.roads) {
    f.Edit51.Text += (f.Edit51.Text.empty() ? "" : ",") + FormatGeneral(road.widthMetres);
    c.user.Point({road.nearSide.x, road.nearSide.y, 0.0});
  }
  f.Button29Click();
  f.Edit2.Text = firstHour;
  f.Edit7.Text = lastHour;
  if (FailedOrStopped(LastOutcome(c))) return LastOutcome(c);
  if (!f.LastShadowCheck) {
    c.err << "vorn-batch: shadow-check: the check did not complete\n";
    return NotDone(c);
  }
  const ShadowCheckResult& result = f.LastShadowCheck->result;
  if (c.out != nullptr) {
    *c.out << "shadow-check: " << (result.ok ? "OK" : "NG") << "\n";
    for (const LineCheck& line : result.lines) {
      *c.out << "  " << FormatGeneral(line.distance / kUnitsPerMetre) << " m line: longest "
             << FormatFixed(line.longest.hours, 4) << " h at " << FormatFixed(line.longest.at.x, 1)
             << "," << FormatFixed(line.longest.at.y, 1) << " (limit "
             << FormatGeneral(line.limitHours) << " h) " << (line.ok ? "OK" : "NG") << "\n";
    }
  }
  c.reportText = ShadowCheckJson(*f.LastShadowCheck);
  return RunOutcome{};
}

// The slope conditions of --zone and its designations; the caller adds true north from the
// settings.
SlopeConditions SlopeConditionsOf(const BatchOptions::Slopes& s) {
  SlopeConditions conditions;
  conditions.zone = FindSlopeZone(s.zone);
  conditions.farPercent = s.farPercent.value_or(0.0);
  conditions.adjacentDesignated25 = s.adjacent25;
  conditions.designatedRoadArea = s.designatedRoad;
  conditions.unzonedRoadSlope = s.roadSlope.value_or(1.25);
  conditions.absoluteHeight = s.absoluteHeight.value_or(10.0);
  conditions.shadowOrdinance = s.shadowOrdinance;
  conditions.roadLevel = s.roadLevel;
  return conditions;
}

// The height limits by slope: the site and the roads picked as the shadow check picks them,
// the zone and its designations from the options, true north and the text height from the
// settings. The verdict per slope goes to standard output and, with --report, the JSON with
// the probed limits into the report; either verdict is a result, not a failure.
RunOutcome RunSlopes(BatchContext& c) {
  const BatchOptions& o = c.options;
  const BatchOptions::Slopes& s = o.slopes;
  const auto site = SiteHandles(c, "slopes");
  if (!site || !PickBuilding(c, "slopes")) return NotDone(c);
  TForm1& f = c.form;
  SlopeRequest request;
  request.conditions = SlopeConditionsOf(s);
  if (!f.RunCommand([&] {
        request.conditions.trueNorthDegrees = BoxToDouble(f.Edit12);
        request.textHeight = BoxToDouble(f.Edit38);
      })) {
    return NotDone(c);
  }
  for (const BatchOptions::Road& road : o.roads) {
    request.roads.push_back({road.widthMetres, road.beyondMetres.value_or(0.0)});
  }
  for (const TAcadPointXY& p : s.probes) request.probes.push_back({p.x, p.y, 0.0});
  request.skyMargin = ParseDouble(o.margin).value_or(0.0);
  c.user.SelectHandles(*site);
  for (const BatchOptions::Road& road : o.roads) {
    c.user.Point({road.nearSide.x, road.nearSide.y, 0.0});
  }
  RunSlopeCheck(f, request);
  if (FailedOrStopped(LastOutcome(c))) return LastOutcome(c);
  if (!f.LastSlopeCheck) {
    if (LastOutcome(c).Completed()) c.err << "vorn-batch: slopes: the check did not complete\n";
    return NotDone(c);
  }
  const SlopeCheckReport& report = *f.LastSlopeCheck;
  if (c.out != nullptr) {
    // The headline follows the verdict: a slope the building breaks may pass by sky factor.
    *c.out << "slopes: " << (SlopeVerdict(report) == kVerdictOk ? "OK" : "NG") << "\n";
    for (const SlopeCheck& check : report.result.checks) {
      *c.out << "  " << SlopeKindName(check.slope)
             << (check.region.empty() ? "" : " " + check.region) << ": "
             << (check.fits ? "OK" : "NG overreach " + FormatFixed(check.overreach, 3) + " m");
      const SlopeSkyCheck* sky = SkyCheckOf(report, check);
      if (!check.fits && sky != nullptr)
        *c.out << ", sky factor " << (sky->verdict.ok ? "OK" : "NG");
      *c.out << "\n";
    }
    if (const auto absolute = report.envelope.AbsoluteLimit()) {
      *c.out << "  absolute " << FormatGeneral(*absolute) << " m: "
             << (report.result.absoluteFits
                     ? std::string("OK")
                     : "NG overreach " + FormatFixed(report.result.absoluteOverreach, 3) + " m")
             << "\n";
    }
  }
  c.reportText = SlopeCheckJson(report);
  return RunOutcome{};
}

// The buildable volume with the limits typed as the shadow check takes them: the plane of
// --plane, the period of --period, the limits of --limits and the roads' widths and points;
// the windows of --window and the probes; with --zone also the slope limits of the zone and
// its designations over the same site and roads. The volume and the highest point go to
// standard output and, with --report, the JSON into the report.
RunOutcome RunVolume(BatchContext& c) {
  const BatchOptions& o = c.options;
  const auto site = SiteHandles(c, "volume");
  if (!site) return NotDone(c);
  TForm1& f = c.form;
  VolumeRequest request;
  SlopeConditions conditions = SlopeConditionsOf(o.slopes);
  if (!f.RunCommand([&] {
        f.ReadShadowParameters();
        request.textHeight = BoxToDouble(f.Edit38);
        conditions.trueNorthDegrees = BoxToDouble(f.Edit12);
      })) {
    return NotDone(c);
  }
  request.limits.planeMetres = f.GB_takasa / kUnitsPerMetre;
  request.limits.firstHour = o.checkPeriod.first;
  request.limits.lastHour = o.checkPeriod.second;
  // --limits was checked to be two numbers when it was read.
  const std::size_t comma = o.checkLimits.find(',');
  request.limits.firstLimitHours = ParseDouble(o.checkLimits.substr(0, comma)).value_or(0.0);
  request.limits.secondLimitHours = ParseDouble(o.checkLimits.substr(comma + 1)).value_or(0.0);
  if (o.volumeWindow) request.windowStarts = {o.volumeWindow->first, o.volumeWindow->second};
  for (const TAcadPointXY& p : o.slopes.probes) request.probes.push_back({p.x, p.y, 0.0});
  std::vector<SlopeRequest::Road> slopeRoads;
  c.user.SelectHandles(*site);
  for (const BatchOptions::Road& road : o.roads) {
    request.roadWidths.push_back(road.widthMetres * kUnitsPerMetre);
    slopeRoads.push_back({road.widthMetres, road.beyondMetres.value_or(0.0)});
    c.user.Point({road.nearSide.x, road.nearSide.y, 0.0});
  }
  if (!o.slopes.zone.empty()) {
    if (const std::string problem = SlopeConditionsProblem(conditions); !problem.empty()) {
      c.err << "vorn-batch: volume: " << problem << "\n";
      return NotDone(c);
    }
    request.slopesFor = [conditions, slopeRoads](const std::vector<TAcadPoint>& outline,
                                                 const std::vector<TAcadPoint>& roadPoints) {
      return SlopeLimitsOver(conditions, outline, roadPoints, slopeRoads);
    };
  }
  const std::optional<VolumeReport> report = RunVolumeStudy(f, request);
  if (FailedOrStopped(LastOutcome(c))) return LastOutcome(c);
  if (!report) {
    if (f.lastOutcome.Completed()) c.err << "vorn-batch: volume: the volume did not complete\n";
    return NotDone(c);
  }
  if (c.out != nullptr) {
    *c.out << "volume: " << FormatFixed(report->result.volume / 1e9, 3) << " m3, highest "
           << FormatFixed(report->result.highest.z / kUnitsPerMetre, 3) << " m at "
           << FormatFixed(report->result.highest.x, 1) << ","
           << FormatFixed(report->result.highest.y, 1) << "\n";
  }
  c.lastVolume = report;
  c.reportText = VolumeJson(*report);
  return RunOutcome{};
}

// The handle of the wall line: the one given, or the first LINE on the given layer.
std::optional<std::string> WallHandle(const BatchContext& c) {
  const BatchOptions& o = c.options;
  for (const auto& e : c.host.Document().modelSpace) {
    const bool named = o.wallLayer.empty()
                           ? UpperAscii(e.entity.common.handle) == UpperAscii(o.wallHandle)
                           : e.entity.common.layer == o.wallLayer;
    if (!named) continue;
    if (cad::host::DxfTypeOf(e.entity) == "LINE") return e.entity.common.handle;
    if (o.wallLayer.empty()) {
      c.err << "vorn-batch: wall: the entity " << o.wallHandle << " is not a LINE\n";
      return std::nullopt;
    }
  }
  if (o.wallLayer.empty()) {
    c.err << "vorn-batch: wall: no entity has the handle " << o.wallHandle << "\n";
  } else {
    c.err << "vorn-batch: wall: no LINE on the layer " << o.wallLayer << "\n";
  }
  return std::nullopt;
}

// The wall elevation with the building's shadows.
RunOutcome RunWall(BatchContext& c) {
  if (c.options.wallHandle.empty() && c.options.wallLayer.empty()) {
    c.err << "vorn-batch: wall: name the wall with --wall-handle or --wall-layer\n";
    return NotDone(c);
  }
  if (!c.form.CheckBox4.Checked && !c.options.at) {
    c.err << "vorn-batch: wall: the elevation is placed by the user (Hekimen.senjou=0); "
             "give --at X,Y\n";
    return NotDone(c);
  }
  const std::optional<std::string> wall = WallHandle(c);
  if (!wall || !PickBuilding(c, "wall")) return NotDone(c);
  c.user.Entity(*wall);
  if (!c.form.CheckBox4.Checked) {
    c.user.InsertionPoint({c.options.at->x, c.options.at->y, 0.0});
  }
  c.form.Button5Click();
  return c.form.results.wall.run;
}

// The wireframe preview of the picked building: turned as asked, drawn into the drawing at
// --at, and saved as a picture with --png.
RunOutcome RunPreview(BatchContext& c) {
  if (!PickBuilding(c, "preview")) return NotDone(c);
  TForm1& form = c.form;
  if (c.options.footprint) {
    form.CheckBox1.Checked = *c.options.footprint;
    form.CheckBox1Click();
  }
  if (c.options.view) {
    form.GB_Draw3dHdeg = c.options.view->first;
    form.GB_Draw3dVdeg = c.options.view->second;
    form.GB_cvsc = 0.0;  // fitted anew to the turned picture
    form.DrawWaku3D(false);
  }
  if (c.options.at) {
    c.user.InsertionPoint({c.options.at->x, c.options.at->y, 0.0});
    form.SpeedButton2Click();
    if (!LastOutcome(c).Completed()) return LastOutcome(c);
  }
  if (!c.options.png.empty()) {
    try {
      SavePng(RgbPicture{form.Image2.Width, form.Image2.Height, form.Image2.Pixels},
              Utf8Path(c.options.png));
    } catch (const std::exception& e) {
      c.err << "vorn-batch: preview: cannot save the picture: " << OneLine(e.what()) << "\n";
      return NotDone(c);
    }
  }
  return RunOutcome{};
}

// The isochrone diagram. The final status texts (the mesh size and the time taken, or the
// time of the last phase when no line came out) go to standard output. A run that never got
// to sampling (a box that is not a number, a time without a sun) failed.
RunOutcome RunIsochrones(BatchContext& c) {
  if (!PickBuilding(c, "isochrones")) return NotDone(c);
  c.form.Button6Click();
  const IsochroneOutcome& isochrones = c.form.results.isochrones;
  if (c.out != nullptr) {
    *c.out << (isochrones.meshSize ? MeshSizeCaption(*isochrones.meshSize) : "") << "\n"
           << isochrones.statusText << "\n";
  }
  return isochrones.run;
}

// The sun table of the times of --hours on standard output, from the sun values every shadow
// run reads; with --dxf also drawn into the drawing.
RunOutcome RunSun(BatchContext& c) {
  TForm1& f = c.form;
  double step = 0.0;
  if (!f.RunCommand([&] {
        f.ReadShadowParameters();
        step = BoxToDouble(f.Edit11);
      })) {
    return NotDone(c);
  }
  if (const auto problem = CheckHourlyTimes(f.GB_kaisi, f.GB_owari, step)) {
    c.err << "vorn-batch: sun: " << *problem << "\n";
    return NotDone(c);
  }
  const SunTable& table = MakeFormSunTable(f, f.GB_kaisi, f.GB_owari, step);
  if (c.out != nullptr) *c.out << SunTableText(table);
  if (c.options.sunDrawing) {
    f.results.sunTable.run = DrawSunTable(f, table, c.options.at->x, c.options.at->y);
  }
  return f.results.sunTable.run;
}

// The shadow application set (申請図一式): the shape table, the times on the measurement lines,
// and the whole set in one run.

// The shape table of the picked building for the hourly run's times and plane, drawn at --at
// on the hourly layer when given; handed to --report when `reported`.
RunOutcome MakeShapeTable(BatchContext& c, std::string_view command, bool reported) {
  TForm1& f = c.form;
  double step = 0.0;
  if (!f.RunCommand([&] {
        f.ReadShadowParameters();
        step = BoxToDouble(f.Edit11);
      })) {
    return NotDone(c);
  }
  if (const auto problem = CheckHourlyTimes(f.GB_kaisi, f.GB_owari, step)) {
    c.err << "vorn-batch: " << command << ": " << *problem << "\n";
    return NotDone(c);
  }
  const ShadowShapeTable table = MakeShadowShapeTable(f.workspace.sun, f.workspace.BuildingEdges,
                                                      f.GB_takasa, f.GB_kaisi, f.GB_owari, step);
  c.printedTable = ShadowShapeTableText(table);
  if (reported) c.reportText = c.printedTable;
  if (c.out != nullptr) {
    *c.out << command << ": " << kShadowShapeTableTitle << " " << table.times.size() << " times, "
           << table.vertices.size() << " vertices above the plane\n";
  }
  if (!c.options.at) return RunOutcome{};
  return DrawShadowShapeTable(f, table, TAcadPoint{c.options.at->x, c.options.at->y, 0.0});
}

RunOutcome RunShadowTable(BatchContext& c) {
  if (!PickBuilding(c, "shadow-table")) return NotDone(c);
  return MakeShapeTable(c, "shadow-table", true);
}

// The times on both lines of the check just run, marked on the check's layer.
RunOutcome MarkLineTimes(BatchContext& c) {
  TForm1& f = c.form;
  const ShadowCheckReport& check = *f.LastShadowCheck;
  LineTimesParameters params;
  if (const auto pitch = ParseDouble(c.options.skyPoints.pitch)) {
    params.pitch = *pitch * kUnitsPerMetre;
  }
  const ExactDurations exact(f.workspace.BuildingEdges, f.workspace.sun,
                             check.limits.planeMetres * kUnitsPerMetre, check.limits.firstHour,
                             check.limits.lastHour);
  const std::vector<LinePoint> points = LineTimes(exact, check.result, params);
  c.printedTable = LineTimesText(points);
  c.reportText = c.printedTable;
  if (c.out != nullptr) {
    for (const LinePoint& p : points) {
      if (!p.longest) continue;
      const auto onLine = std::count_if(points.begin(), points.end(), [&](const LinePoint& q) {
        return q.lineMetres == p.lineMetres;
      });
      *c.out << "  " << p.lineMetres << " m line: " << onLine << " points, longest "
             << SecondsHMS(p.seconds) << " at point " << p.number << " (" << FormatFixed(p.at.x, 1)
             << "," << FormatFixed(p.at.y, 1) << ") " << (p.ok ? "OK" : "NG") << "\n";
    }
  }
  return DrawLineTimeMarks(f, points);
}

RunOutcome RunLineTimes(BatchContext& c) {
  const RunOutcome check = RunShadowCheck(c);
  return check.Completed() ? MarkLineTimes(c) : check;
}

// The hourly shadows of the set: every 30 minutes over the check's period on its plane, on the
// regulation's day. The hour boxes keep these times after the run.
RunOutcome RunSetHourly(BatchContext& c) {
  TForm1& f = c.form;
  if (f.RadioGroup1.ItemIndex != 0) {
    f.RadioGroup1.SetItemIndex(0);
    f.RadioGroup1Click();
  }
  f.Edit2.Text = std::to_string(c.options.checkPeriod.first);
  f.Edit7.Text = std::to_string(c.options.checkPeriod.second);
  f.Edit11.Text = "0.5";
  f.Button3Click();
  return LastOutcome(c);
}

// The shadow application set: the check, the line times, the hourly shadows and the shape
// table, each on a sheet of the kind of the command named, titled as the application names it.
std::vector<BatchStep> ShadowSetSteps() {
  return {{"等時間日影図", false, false, &kShadowCheckSheet, RunShadowCheck},
          {"測定線上の主要な点の日影時間", false, false, &kLineTimesSheet, MarkLineTimes},
          {"時刻日影図", true, false, &kHourlySheet, RunSetHourly},
          {"日影形状算定表", true, false, &kShadowTableSheet,
           [](BatchContext& c) { return MakeShapeTable(c, "shadow-set", false); }}};
}

RunOutcome NotAlone(BatchContext&) { return RunOutcome::Failed("runs through its steps"); }

// Standard time is a clock of a real day; the seasons are days of true solar time.
bool StandardTimeHasADay(const IniFile& settings, std::ostream& err) {
  const bool standardTime = settings.ReadBool("Common", "hyoujunji", false);
  if (!standardTime || settings.ReadInteger("Common", "kisetsu", 0) == kDateItem) return true;
  err << "vorn-batch: standard time needs a day (--date YYYY-MM-DD); the seasons are days of "
         "true solar time\n";
  return false;
}

std::string NeedsAt(const BatchOptions& o, const char* problem) { return o.at ? "" : problem; }

}  // namespace

// The batch commands. To add one: write its Run function above (it returns the command's
// RunOutcome: the form's lastOutcome after the handler it clicks, or NotDone(c) after telling
// a problem of its own options or selections on standard error as "vorn-batch: NAME: ..."),
// give it a sheet in batch_report.cpp (or share one), then add its row here: the name, the
// study report's sheet title, whether its result depends on the day and the times, whether it
// places its result at --at, the check of the options it needs (a function of BatchOptions
// giving the problem, or nullptr), the Run function and the sheet; a set of steps names them,
// and a command that needs no drawing says so, and a command whose form may fail without a
// word gives what standard error says then. The parser, the exit status and the study
// report read the row; nothing else names a command.
const std::vector<BatchCommand>& BatchCommands() {
  static const std::vector<BatchCommand> kCommands = {
      {"hourly", "時刻別日影図", true, false, nullptr, RunHourly, &kHourlySheet},
      {"isochrones", "等時間日影図", true, false, nullptr, RunIsochrones, &kIsochroneSheet},
      {"points", "特定点の日影時間", true, false, nullptr, RunPoints, &kPointsSheet},
      {"annotate", "特定点の日影時間（注記）", true, false,
       [](const BatchOptions& o) { return NeedsAt(o, "annotate needs --at X,Y"); }, RunAnnotate,
       &kAnnotateSheet, nullptr, true, "nothing was placed"},
      {"sky-points", "天空率の測定点", false, false, nullptr, RunSkyPoints, &kSkyPointsSheet},
      {"sky", "天空率", false, false, nullptr, RunSky, &kSkySheet},
      {"sky-draw", "天空図", false, true,
       [](const BatchOptions& o) { return NeedsAt(o, "sky-draw needs --at X,Y"); }, RunSkyDraw,
       &kSkyDrawSheet},
      {"sky-pick", "天空図（測定点指示）", false, true,
       [](const BatchOptions& o) {
         return o.at && o.point ? std::string() : "sky-pick needs --point X,Y and --at X,Y";
       },
       RunSkyPick, &kSkyPickSheet},
      {"wall", "壁面日影図", true, false, nullptr, RunWall, &kWallSheet, nullptr, true,
       "nothing was drawn (the wall is parallel to the building's first edge's perpendicular, "
       "or the building is empty)"},
      {"boundary", "みなし境界線", false, false, nullptr, RunBoundary, &kBoundarySheet},
      {"preview", "建物の確認図", false, true, nullptr, RunPreview, &kPreviewSheet, nullptr, true,
       "the view could not be drawn into the drawing"},
      {"sun", "日影倍率表", true, true, nullptr, RunSun, &kSunSheet, nullptr, false},
      {"shadow-check", "日影規制の検討", false, false, nullptr, RunShadowCheck, &kShadowCheckSheet},
      {"slopes", "斜線制限の検討", false, false, CheckSlopesCommand, RunSlopes, &kSlopesSheet},
      {"volume", "逆日影（建築可能ボリューム）", false, false, nullptr, RunVolume, &kVolumeSheet},
      {"shadow-table", "日影形状算定表", true, false, nullptr, RunShadowTable, &kShadowTableSheet},
      {"line-times", "測定線上の主要な点の日影時間", false, false, nullptr, RunLineTimes,
       &kLineTimesSheet},
      {"shadow-set", "申請図一式", false, false,
       [](const BatchOptions& o) {
         return NeedsAt(o, "shadow-set needs --at X,Y for the shadow shape table");
       },
       NotAlone, nullptr, ShadowSetSteps},
  };
  return kCommands;
}

std::vector<BatchStep> StepsOf(const BatchCommand& row) {
  if (row.steps != nullptr) return row.steps();
  return {{row.sheetTitle, row.usesSun, row.places, row.sheet, row.run}};
}

const BatchCommand* FindBatchCommand(std::string_view name) {
  for (const BatchCommand& command : BatchCommands()) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

namespace {

// Runs one row. A command that throws anything (a CAD error outside the form's handlers, a
// study that gives up) ends failed with what it threw, told on standard error; the program
// never ends through an exception.
RunOutcome RunRow(const BatchCommand& row, const BatchStep& step, BatchContext& c) {
  try {
    return step.run(c);
  } catch (const std::exception& e) {
    c.err << "vorn-batch: " << row.name << ": " << OneLine(e.what()) << "\n";
    return RunOutcome::Failed(OneLine(e.what()));
  }
}

// The one place a command's end decides the run: anything but completed stops the run with
// exit status 1. A stop has no message box of its own, so it is told here, and so is a failure
// the form ended without a word.
bool WentThrough(const BatchCommand& row, const RunOutcome& end, std::ostream& err) {
  if (end.Completed()) return true;
  if (end.status == RunStatus::kStopped) {
    err << "vorn-batch: " << row.name << ": " << kRunStoppedCaption << "\n";
  }
  if (end.status == RunStatus::kFailed && end.message.empty() && !row.untoldFailure.empty()) {
    err << "vorn-batch: " << row.name << ": " << row.untoldFailure << "\n";
  }
  err << "vorn-batch: " << row.name << " failed; no drawing written\n";
  return false;
}

fs::path WorkFolder(const BatchOptions& o) {
  if (!o.workDir.empty()) return Utf8Path(o.workDir);
  const fs::path output = Utf8Path(o.output);
  return output.parent_path() / (output.stem().u8string() + u8"-work");
}

// Kinds the host does not model are saved as they were read; the commands do not see them.
void ReportUnmodelled(const cad::host::OpenReport& report, std::ostream& err) {
  for (const auto& [kind, count] : report.skippedEntities) {
    err << "vorn-batch: note: " << count << " " << kind << " entit" << (count == 1 ? "y" : "ies")
        << " kept as read; the commands do not see " << (count == 1 ? "it" : "them") << "\n";
  }
}

// The study report written as a whole or not at all.
bool SaveStudyReport(const BatchOptions& o, const std::optional<BatchReport>& report,
                     std::ostream& out, std::ostream& err) {
  if (!report) return true;
  try {
    ReplaceFileContents(Utf8Path(o.html), report->Html());
  } catch (const DxfSaveError& e) {
    err << "vorn-batch: cannot write the study report: " << OneLine(e.what()) << "\n";
    return false;
  }
  out << "study report: " << o.html << "\n";
  return true;
}

}  // namespace

std::optional<IniFile> EffectiveSettings(const BatchOptions& o, std::ostream& err) {
  IniFile ini;
  if (!o.settingsFile.empty()) {
    std::error_code ec;
    if (!fs::is_regular_file(Utf8Path(o.settingsFile), ec)) {
      err << "vorn-batch: cannot read the settings file " << o.settingsFile << "\n";
      return std::nullopt;
    }
    ini = IniFile::Load(Utf8Path(o.settingsFile));
  }
  for (const SettingOverride& s : o.overrides) ini.WriteString(s.section, s.key, s.value);
  return ini;
}

int RunBatch(const BatchOptions& o, std::ostream& out, std::ostream& err, const BatchHooks& hooks) {
  PointSource points{{}, o.pointsLayer};
  if (!o.pointsFile.empty()) {
    PointFile file = ReadPointFile(o.pointsFile);
    if (!file.error.empty()) {
      err << "vorn-batch: " << OneLine(file.error) << "\n";
      return kExitBadInput;
    }
    points.points = std::move(file.points);
  }
  const std::optional<IniFile> settings = EffectiveSettings(o, err);
  if (!settings || !StandardTimeHasADay(*settings, err)) return kExitBadInput;
  // Without a drawing (the sun table alone) nothing is written, so no work folder is made.
  const bool withDrawing = !o.drawing.empty();
  const fs::path workDir = withDrawing ? WorkFolder(o) : fs::current_path();
  std::error_code ec;
  if (withDrawing) fs::create_directories(workDir, ec);
  if (withDrawing && (ec || !ProbeFolderWritable(workDir))) {
    err << "vorn-batch: cannot write into the work folder " << PathUtf8(workDir) << "\n";
    return kExitBadInput;
  }

  cad::host::ScriptedInteraction user;
  cad::host::DxfDrawingFiles files;
  cad::host::DrawingHost host(user, files);
  cad::host::OpenReport report;
  try {
    if (withDrawing) report = host.Open(Utf8Path(o.drawing));
  } catch (const cad::CadError& e) {
    err << "vorn-batch: cannot read the drawing: " << OneLine(e.what()) << "\n";
    return kExitBadInput;
  }
  if (o.verbose) ReportUnmodelled(report, err);

  BatchShell shell(err, workDir);
  InstantClock clock;
  TForm1 form(shell, DataFolders(workDir, {}, ProbeFolderWritable),
              CadEnvironment{host, host.Windows(), clock});
  if (hooks.pump) shell.pump = [&] { hooks.pump(form); };
  // However the run ends, a test sees the CAD and the window as the run left them.
  struct AfterRun {
    const BatchHooks& hooks;
    cad::host::DrawingHost& host;
    TForm1& form;
    ~AfterRun() {
      if (hooks.afterCommands) hooks.afterCommands(host, form);
    }
  } const afterRun{hooks, host, form};
  form.FormCreate(*settings);
  if (!o.dumpSettings.empty()) {
    const std::string error = WriteSettings(form, IniFile{}).Save(Utf8Path(o.dumpSettings));
    if (!error.empty()) {
      err << "vorn-batch: " << OneLine(error) << "\n";
      return kExitBadInput;
    }
  }

  BatchContext context{o, err, user, host, shell, form, std::move(points), &out};
  std::optional<BatchReport> studyReport;
  if (!o.html.empty()) studyReport.emplace(o, host.Document());
  if (hooks.beforeCommands) hooks.beforeCommands(host, form);
  bool ok = true;
  for (const std::string& command : o.commands) {
    const BatchCommand& row = *FindBatchCommand(command);
    for (const BatchStep& step : StepsOf(row)) {
      if (studyReport) studyReport->BeforeCommand(host.Document());
      context.printedTable.clear();
      context.lastVolume.reset();
      ok = WentThrough(row, RunRow(row, step, context), err);
      if (!ok) break;
      if (studyReport) {
        studyReport->AfterCommand(step, host.Document(), form, context.printedTable);
        // The volume's findings go on its sheet as a table of their own.
        if (context.lastVolume) studyReport->AddToLastSheet(VolumeTable(*context.lastVolume));
      }
    }
    if (!ok) break;
  }
  if (o.verbose) out << host.PromptLog();
  if (!ok) return kExitCommandFailed;
  if (!withDrawing) {
    return SaveStudyReport(o, studyReport, out, err) ? kExitSuccess : kExitCommandFailed;
  }

  try {
    const std::string note = host.SaveAs(Utf8Path(o.output));
    if (o.verbose && !note.empty()) err << "vorn-batch: note: not kept as it was: " << note << "\n";
  } catch (const cad::CadError& e) {
    err << "vorn-batch: cannot save the drawing: " << OneLine(e.what()) << "\n";
    return kExitCommandFailed;
  }
  out << "drawing: " << o.output << "\n";
  if (!o.report.empty()) {
    // A command's report of its own, or else the points of the page the run ended on with
    // their results, as the grid's copy command gives them.
    if (context.reportText.empty()) {
      context.reportText = TableText(form.ShownGridTable());
    }
    try {
      ReplaceFileContents(Utf8Path(o.report), context.reportText);
    } catch (const DxfSaveError& e) {
      err << "vorn-batch: cannot write the report: " << OneLine(e.what()) << "\n";
      return kExitCommandFailed;
    }
    out << "report: " << o.report << "\n";
  }
  if (!o.svg.empty()) {
    cad::host::SvgOptions svg;
    svg.title = PathUtf8(Utf8Path(o.output).filename());
    try {
      cad::host::SaveSvg(host.Document(), svg, Utf8Path(o.svg));
    } catch (const cad::host::SvgSaveError& e) {
      err << "vorn-batch: cannot save the picture: " << OneLine(e.what()) << "\n";
      return kExitCommandFailed;
    }
    out << "picture: " << o.svg << "\n";
  }
  if (!SaveStudyReport(o, studyReport, out, err)) return kExitCommandFailed;
  if (!o.dumpSettings.empty()) out << "settings: " << o.dumpSettings << "\n";
  return kExitSuccess;
}

int BatchMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const ParseResult parsed = ParseBatchArguments(args);
  if (!parsed.options) {
    err << "vorn-batch: " << parsed.error << "\n"
        << "try vorn-batch --help\n";
    return kExitBadInput;
  }
  if (parsed.options->help) {
    out << UsageText();
    return kExitSuccess;
  }
  if (parsed.options->version) {
    out << "vorn-batch " << kVersion << "\n";
    return kExitSuccess;
  }
  return RunBatch(*parsed.options, out, err, {});
}

}  // namespace vorn::cli
