// The shadow regulation check on the 設定２ page (Button29 and its zone list ComboBox2): the
// site and the sides facing roads picked in the CAD, the check run, its lines and verdict
// drawn under one undo mark and the verdict told.
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "app/cad_command.h"
#include "app/data_folders.h"
#include "app/form_run_monitor.h"
#include "app/main_form.h"
#include "app/number_box.h"
#include "app/shadow_check_boxes.h"
#include "app/shell.h"
#include "app/site_selection.h"
#include "base/number_format.h"
#include "cad/cad_operations.h"
#include "cad/diagram_insertion.h"
#include "compliance/check_drawing.h"
#include "compliance/relieved_boundary.h"
#include "compliance/shadow_check.h"
#include "dxf/dxf_document.h"
#include "geometry/outline_kernel.h"
#include "geometry/sun_position.h"
#include "shadows/hourly_diagram.h"

namespace vorn {

namespace {

inline constexpr const char* kNoSite = "敷地の輪郭を作成できませんでした．";
inline constexpr const char* kLimitsFormat =
    "規制時間は「5mラインの時間,10mラインの時間」で指定して下さい．";
inline constexpr const char* kRoadsFormat =
    "道路等の幅は正の数（m）をカンマで区切って指定して下さい．";
inline constexpr const char* kCheckInsertWord = "-INsERT";

// What the boxes ask for: the limits, the zone's name and the road widths in drawing units.
struct CheckRequest {
  ShadowLimits limits;
  std::string zone;
  std::vector<double> roadWidths;
  double textHeight = 0.0;
};

std::vector<double> CommaNumbers(const std::string& text, const char* message) {
  std::vector<double> numbers;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::optional<double> v = ParseDouble(text.substr(start, comma - start));
    if (!v) throw RangeError(message);
    numbers.push_back(*v);
    start = comma + 1;
  }
  return numbers;
}

std::string VerdictMessage(const ShadowCheckResult& result) {
  std::string text = std::string("日影規制 : ") + (result.ok ? kVerdictOk : kVerdictNg);
  for (const LineCheck& line : result.lines) {
    text += "\r\n" + FormatGeneral(line.distance / kUnitsPerMetre) + "mライン 最長 " +
            FormatFixed(line.longest.hours, 2) + "時間 (規制 " + FormatGeneral(line.limitHours) +
            "時間)";
  }
  return text;
}

}  // namespace

ShadowCheckBoxes ReadShadowCheckBoxes(const TForm1& form) {
  ShadowCheckBoxes boxes;
  const int item = form.ComboBox2.ItemIndex;
  const int classes = static_cast<int>(ShadowZoneTable().size());
  if (item >= 0 && item < 2 * classes) {
    const ShadowZoneClass& zone = ShadowZoneTable()[static_cast<std::size_t>(item % classes)];
    boxes.limits = LimitsOf(zone, item >= classes);
    boxes.zone = form.ComboBox2.Items[static_cast<std::size_t>(item)];
    boxes.zoneRow = zone.row;
  } else {
    boxes.limits.planeMetres = form.GB_takasa / kUnitsPerMetre;
    boxes.limits.firstHour = form.GB_kaisi;
    boxes.limits.lastHour = form.GB_owari;
  }
  const std::vector<double> limits = CommaNumbers(form.Edit50.Text, kLimitsFormat);
  if (limits.size() != 2) throw RangeError(kLimitsFormat);
  boxes.limits.firstLimitHours = limits[0];
  boxes.limits.secondLimitHours = limits[1];
  if (!form.Edit51.Text.empty()) {
    for (double w : CommaNumbers(form.Edit51.Text, kRoadsFormat)) {
      if (!(w > 0.0)) throw RangeError(kRoadsFormat);
      boxes.roadWidths.push_back(w * kUnitsPerMetre);
    }
  }
  return boxes;
}

void TForm1::ComboBox2Change() {
  const int item = ComboBox2.ItemIndex;
  const int classes = static_cast<int>(ShadowZoneTable().size());
  if (item < 0 || item >= 2 * classes) return;
  const ShadowLimits limits =
      LimitsOf(ShadowZoneTable()[static_cast<std::size_t>(item % classes)], item >= classes);
  Edit50.Text =
      FormatGeneral(limits.firstLimitHours) + "," + FormatGeneral(limits.secondLimitHours);
}

void TForm1::Button29Click() {
  LastShadowCheck.reset();
  static constexpr CadCommand kCheck{.name = "shadow-check",
                                     .needsBuilding = true,
                                     .noBuildingMessage = kNoBuildingMessage,
                                     .failureMessage = kShadowFailed};
  RunCadCommand(*this, kCheck, [&](CadSession& session) {
    // Every box is read before the CAD is touched.
    CheckRequest request;
    if (!RunCommand([&] {
          ReadShadowParameters();
          request.textHeight = BoxToDouble(Edit38);
          ShadowCheckBoxes boxes = ReadShadowCheckBoxes(*this);
          request.limits = boxes.limits;
          request.zone = std::move(boxes.zone);
          request.roadWidths = std::move(boxes.roadWidths);
        })) {
      return RunOutcome{};
    }
    if (const std::string problem = LimitsProblem(request.limits); !problem.empty()) {
      Refuse("日影規制の条件が正しくありません : " + problem);
      return RunOutcome{};
    }
    // The regulation's day: the winter solstice in true solar time.
    SetSunState(workspace.sun, SeasonDeclination(0),
                LatitudeRadians(GB_idodo, GB_idohun, GB_idobyou), GB_kita);
    workspace.sun.day.reset();

    session.BeginRun(RunPhase::kIsochrone);
    FormRunMonitor monitor(*this);
    session.Open();
    shell_.MinimizeMainWindow();
    std::vector<TAcadPoint> site;
    std::vector<RoadFrontage> roads;
    if (ReadSite(session.document(), workspace)) site = SiteOutline(workspace, monitor);
    for (double width : request.roadWidths) {
      if (site.empty()) break;
      const std::string prompt =
          "道路等に面する敷地境界線を指示（幅 " + FormatGeneral(width / kUnitsPerMetre) + "m） : ";
      roads.push_back({session.document().Utility()->GetPoint(std::nullopt, prompt), width});
    }
    shell_.RestoreMainWindow();
    RunOutcome end;
    if (site.empty()) {
      Fail(kNoSite);
    } else {
      ShadowCheckReport report{
          RunShadowCheck(workspace, RelievedBoundary(site, roads), request.limits, monitor,
                         CheckBox15.Checked ? OverreachMethod::kExact : OverreachMethod::kRaster),
          request.limits, request.zone};
      if (report.result.end == ShadowCheckEnd::kCompleted) {
        CheckDrawingStyle style;
        style.textHeight = request.textHeight;
        DxfDocument dxf;
        AddFrameOpening(dxf, true);
        AppendShadowCheck(dxf, report.result,
                          CheckSummaryLines(report.result, report.limits, report.zone), style);
        AddFrameClosing(dxf);
        cad::EnsureLayer(session.application(), style.layer);
        cad::EnsureLayer(session.application(), style.overreachLayer);
        // Inside the undo mark, so that one undo takes the whole check away.
        session.SaveAndInsert(dxf, cad::Insertion(cad::InsertionForm::kExplodedAtOrigin, "0", "0",
                                                  "0", kCheckInsertWord));
        LastShadowCheck = std::move(report);
      } else if (report.result.end == ShadowCheckEnd::kStopped) {
        RunEsc();
        end = RunOutcome::Stopped();
      } else {
        Fail(kNoSite);
      }
    }
    session.Close();
    return end;
  });
  ProgressBar1.Position = 0;
  if (LastShadowCheck) ShowMessage(VerdictMessage(LastShadowCheck->result));
}

}  // namespace vorn
