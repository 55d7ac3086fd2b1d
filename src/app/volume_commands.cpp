#include "app/volume_commands.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <utility>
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
#include "compliance/relieved_boundary.h"
#include "dxf/dxf_document.h"
#include "geometry/sun_position.h"

namespace vorn {

namespace {

inline constexpr const char* kNoSite = "敷地の輪郭を作成できませんでした．";
inline constexpr const char* kVolumeFailed = "逆日影の作成に失敗しました．";
inline constexpr const char* kVolumeInsertWord = "-INsERT";

VolumeReport MakeReport(const VolumeRequest& request, const ShadowEnvelope& envelope,
                        const SlopeLimitProvider& slopes, std::vector<TAcadPoint> site,
                        VolumeResult result) {
  VolumeReport report;
  report.limits = request.limits;
  report.windows = envelope.Windows();
  report.zone = request.zone;
  report.note = SubjectHeightNote(request.zoneRow, request.limits.planeMetres);
  report.withSlopes = static_cast<bool>(slopes);
  for (const TAcadPoint& p : request.probes) report.probes.push_back(LimitsAt(envelope, slopes, p));
  report.cage = EnvelopeCage(site, result, envelope, slopes, CageStride(site, result.grid.cell));
  report.contours = LimitContours(
      site, result, [&](const TAcadPoint& p) { return LimitsAt(envelope, slopes, p).Combined(); },
      kUnitsPerMetre);
  report.site = std::move(site);
  report.result = std::move(result);
  return report;
}

}  // namespace

SlopeLimitProvider SlopeLimitsOver(const SlopeConditions& conditions,
                                   const std::vector<TAcadPoint>& site,
                                   const std::vector<TAcadPoint>& roadPoints,
                                   const std::vector<SlopeRequest::Road>& roads) {
  std::vector<TAcadPoint> boundary;
  for (const TAcadPoint& p : site) {
    boundary.push_back({p.x / kUnitsPerMetre, p.y / kUnitsPerMetre, 0.0});
  }
  std::vector<RoadPick> picks;
  for (std::size_t j = 0; j < roadPoints.size() && j < roads.size(); ++j) {
    picks.push_back({{roadPoints[j].x / kUnitsPerMetre, roadPoints[j].y / kUnitsPerMetre, 0.0},
                     roads[j].width,
                     roads[j].beyondWidth});
  }
  const SlopeSite slopeSite = MakeSlopeSite(std::move(boundary), picks);
  const auto envelope =
      std::make_shared<const SlopeEnvelope>(conditions, slopeSite, MeasureSetbacks(slopeSite, {}));
  return [envelope](const TAcadPoint& p) {
    const TAcadPoint at{p.x / kUnitsPerMetre, p.y / kUnitsPerMetre, 0.0};
    const auto units = [](const std::optional<double>& metres) -> std::optional<double> {
      if (!metres) return std::nullopt;
      return *metres * kUnitsPerMetre;
    };
    SlopeHeights heights;
    heights.road = units(envelope->RoadLimitAt(at));
    heights.adjacent = units(envelope->AdjacentLimitAt(at));
    heights.north = units(envelope->NorthLimitAt(at));
    heights.absolute = units(envelope->AbsoluteLimit());
    return heights;
  };
}

std::string VolumeMessage(const VolumeReport& report) {
  return "逆日影 : 体積 " +
         FormatFixed(report.result.volume / (kUnitsPerMetre * kUnitsPerMetre * kUnitsPerMetre), 1) +
         "m3 最高点 " + FormatFixed(report.result.highest.z / kUnitsPerMetre, 2) + "m";
}

std::optional<VolumeReport> RunVolumeStudy(TForm1& form, const VolumeRequest& request) {
  static constexpr CadCommand kVolume{.name = "volume", .failureMessage = kVolumeFailed};
  std::optional<VolumeReport> report;
  RunCadCommand(form, kVolume, [&](CadSession& session) {
    if (const std::string problem = LimitsProblem(request.limits); !problem.empty()) {
      form.Refuse("日影規制の条件が正しくありません : " + problem);
      return RunOutcome{};
    }
    const std::array<LitWindow, 2> windows =
        request.windowStarts ? ShiftedWindows(request.limits, *request.windowStarts)
                             : SymmetricWindows(request.limits);
    if (const std::string problem = WindowsProblem(request.limits, windows); !problem.empty()) {
      form.Refuse("日照を確保する時間帯が正しくありません : " + problem);
      return RunOutcome{};
    }
    // The latitude and true north as every shadow run reads them; the day is the winter
    // solstice in true solar time.
    if (!form.RunCommand([&] { form.ReadShadowParameters(); })) return RunOutcome{};
    SunState sun;
    SetSunState(sun, SeasonDeclination(0),
                LatitudeRadians(form.GB_idodo, form.GB_idohun, form.GB_idobyou), form.GB_kita);

    // The run holds the buttons and may be stopped as the isochrones can.
    session.BeginRun(RunPhase::kIsochrone);
    FormRunMonitor monitor(form);
    session.Open();
    form.shell().MinimizeMainWindow();
    std::vector<TAcadPoint> site;
    std::vector<TAcadPoint> roadPoints;
    if (ReadSite(session.document(), form.workspace)) site = SiteOutline(form.workspace, monitor);
    const std::size_t picks = std::max(request.roadWidths.size(), request.slopeRoadWidths.size());
    for (std::size_t k = 0; k < picks && !site.empty(); ++k) {
      const std::string prompt = k < request.roadWidths.size()
                                     ? "道路等に面する敷地境界線を指示（幅 " +
                                           FormatGeneral(request.roadWidths[k] / kUnitsPerMetre) +
                                           "m） : "
                                     : "前面道路に面する敷地境界線を指示（幅員 " +
                                           FormatGeneral(request.slopeRoadWidths[k]) + "m） : ";
      roadPoints.push_back(session.document().Utility()->GetPoint(std::nullopt, prompt));
    }
    form.shell().RestoreMainWindow();
    RunOutcome end;
    if (site.empty()) {
      form.Fail(kNoSite);
    } else {
      std::vector<RoadFrontage> roads;
      for (std::size_t k = 0; k < roadPoints.size() && k < request.roadWidths.size(); ++k) {
        roads.push_back({roadPoints[k], request.roadWidths[k]});
      }
      site = CounterClockwise(site);
      const ShadowEnvelope envelope(RelievedBoundary(site, roads), request.limits, windows, sun);
      const SlopeLimitProvider slopes =
          request.slopesFor ? request.slopesFor(site, roadPoints) : SlopeLimitProvider{};
      VolumeResult result = ComputeVolume(site, envelope, slopes, request.cell, monitor);
      if (result.end == VolumeEnd::kCompleted) {
        VolumeReport made = MakeReport(request, envelope, slopes, site, std::move(result));
        DxfDocument dxf;
        AddFrameOpening(dxf, true);
        AppendVolume(dxf, made, request.textHeight);
        AddFrameClosing(dxf);
        cad::EnsureLayer(session.application(), kVolumeLayer);
        cad::EnsureLayer(session.application(), kVolumeCageLayer);
        // Inside the undo mark, so that one undo takes the whole volume away.
        session.SaveAndInsert(dxf, cad::Insertion(cad::InsertionForm::kExplodedAtOrigin, "0", "0",
                                                  "0", kVolumeInsertWord));
        report = std::move(made);
      } else {
        form.RunEsc();
        end = RunOutcome::Stopped();
      }
    }
    session.Close();
    return end;
  });
  form.ProgressBar1.Position = 0;
  if (report) form.ShowMessage(VolumeMessage(*report));
  return report;
}

// 逆日影 on the 設定２ page: the zone class, limits and roads of the shadow check beside it, and
// the slope limits of the 斜線 page as its 斜線チェック reads them (that page always names a
// zone, 指定なし at least, so the limits of slope and the absolute height always count here).
void TForm1::Button31Click() {
  VolumeRequest request;
  SlopeRequest slopes;
  if (!RunCommand([&] {
        ReadShadowParameters();
        request.textHeight = BoxToDouble(Edit38);
        ShadowCheckBoxes boxes = ReadShadowCheckBoxes(*this);
        request.limits = boxes.limits;
        request.zone = std::move(boxes.zone);
        request.zoneRow = std::move(boxes.zoneRow);
        request.roadWidths = std::move(boxes.roadWidths);
        slopes = ReadSlopePage(*this);
      })) {
    return;
  }
  if (const std::string problem = SlopeConditionsProblem(slopes.conditions); !problem.empty()) {
    Refuse("斜線制限の条件が正しくありません : " + problem);
    return;
  }
  for (const SlopeRequest::Road& road : slopes.roads) request.slopeRoadWidths.push_back(road.width);
  request.slopesFor = [conditions = slopes.conditions, roads = slopes.roads](
                          const std::vector<TAcadPoint>& site,
                          const std::vector<TAcadPoint>& roadPoints) {
    return SlopeLimitsOver(conditions, site, roadPoints, roads);
  };
  RunVolumeStudy(*this, request);
}

}  // namespace vorn
