#include "app/slope_commands.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "app/cad_command.h"
#include "app/data_folders.h"
#include "app/form_run_monitor.h"
#include "app/main_form.h"
#include "app/number_box.h"
#include "app/shell.h"
#include "app/site_selection.h"
#include "base/number_format.h"
#include "cad/cad_operations.h"
#include "cad/diagram_insertion.h"
#include "compliance/check_drawing.h"
#include "compliance/relieved_boundary.h"
#include "compliance/slopes_drawing.h"
#include "dxf/dxf_document.h"

namespace vorn {

namespace {

inline constexpr const char* kNoSite = "敷地の輪郭を作成できませんでした．";
inline constexpr const char* kNoRoad = "前面道路を指定して下さい．";
inline constexpr const char* kSlopeFailed = "斜線制限の検討に失敗しました．";
inline constexpr const char* kSlopeInsertWord = "-INsERT";
inline constexpr const char* kWidthsFormat =
    "前面道路の幅員は正の数（m）をカンマで区切って指定して下さい．";
inline constexpr const char* kBeyondFormat =
    "公園等の幅は 0 以上の数（m）を道路の順にカンマで区切って指定して下さい．";

// "6,4.5": the numbers of a box, each at least `least` (above it when `strictly`); empty text,
// none. Throws RangeError with `message` otherwise.
std::vector<double> CommaMetres(const std::string& text, double least, bool strictly,
                                const char* message) {
  std::vector<double> numbers;
  if (text.empty()) return numbers;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::optional<double> v = ParseDouble(text.substr(start, comma - start));
    if (!v || *v < least || (strictly && *v == least) || !(*v < 1e6)) throw RangeError(message);
    numbers.push_back(*v);
    start = comma + 1;
  }
  return numbers;
}

std::vector<TAcadPoint> InMetres(const std::vector<TAcadPoint>& points) {
  std::vector<TAcadPoint> out;
  for (const TAcadPoint& p : points) {
    out.push_back({p.x / kUnitsPerMetre, p.y / kUnitsPerMetre, 0.0});
  }
  return out;
}

SlopeCheckReport MakeReport(const SlopeRequest& request, const std::vector<TAcadPoint>& site,
                            const std::vector<TAcadPoint>& roadPoints, const LineList& building) {
  std::vector<RoadPick> picks;
  for (std::size_t j = 0; j < roadPoints.size(); ++j) {
    picks.push_back({{roadPoints[j].x / kUnitsPerMetre, roadPoints[j].y / kUnitsPerMetre, 0.0},
                     request.roads[j].width,
                     request.roads[j].beyondWidth});
  }
  const SlopeSite slopeSite = MakeSlopeSite(InMetres(site), picks);
  const std::vector<SlopeEdge> edges = EdgesInMetres(building, kUnitsPerMetre);
  SlopeEnvelope envelope(request.conditions, slopeSite, MeasureSetbacks(slopeSite, edges));
  SlopeCheckResult result = CheckSlopes(envelope, edges);
  std::vector<SlopeProbe> probes;
  for (const TAcadPoint& p : request.probes) probes.push_back(ProbeAt(envelope, p, kUnitsPerMetre));
  std::vector<ConformingBuilding> conforming = MakeConformingBuildings(envelope);
  std::vector<SlopeSkyCheck> sky =
      CompareSkyFactors(conforming, edges, request.conditions.trueNorthDegrees, request.skyMargin);
  return SlopeCheckReport{std::move(envelope), std::move(result),     std::move(probes),
                          kUnitsPerMetre,      std::move(conforming), std::move(sky)};
}

}  // namespace

std::string SlopeVerdictMessage(const SlopeCheckReport& report) {
  std::string text = "斜線制限 : " + SlopeVerdict(report);
  for (const SlopeCheck& check : report.result.checks) {
    text += std::string("\r\n") + SlopeKindCaption(check.slope);
    if (!check.region.empty()) text += "（" + check.region + "）";
    text += check.fits ? std::string(" ") + kVerdictOk
                       : std::string(" 超過 ") + FormatFixed(check.overreach, 2) + "m";
    const SlopeSkyCheck* sky = SkyCheckOf(report, check);
    if (!check.fits && sky != nullptr) {
      text += std::string(" 天空率 ") + (sky->verdict.ok ? kVerdictOk : kVerdictNg);
    }
  }
  if (!report.result.absoluteFits) {
    text += "\r\n絶対高さ 超過 " + FormatFixed(report.result.absoluteOverreach, 2) + "m";
  }
  return text;
}

void RunSlopeCheck(TForm1& form, const SlopeRequest& request) {
  form.LastSlopeCheck.reset();
  static constexpr CadCommand kSlopes{.name = "slopes",
                                      .needsBuilding = true,
                                      .noBuildingMessage = kNoBuildingMessage,
                                      .failureMessage = kSlopeFailed,
                                      .cancelEndsQuietly = true};
  RunCadCommand(form, kSlopes, [&](CadSession& session) {
    if (const std::string problem = SlopeConditionsProblem(request.conditions); !problem.empty()) {
      form.Refuse("斜線制限の条件が正しくありません : " + problem);
      return RunOutcome{};
    }
    if (request.roads.empty()) {
      form.Refuse(kNoRoad);
      return RunOutcome{};
    }
    FormRunMonitor monitor(form);
    session.Open();
    form.shell().MinimizeMainWindow();
    std::vector<TAcadPoint> site;
    std::vector<TAcadPoint> roadPoints;
    if (ReadSite(session.document(), form.workspace)) site = SiteOutline(form.workspace, monitor);
    for (const SlopeRequest::Road& road : request.roads) {
      if (site.empty()) break;
      const std::string prompt =
          "前面道路に面する敷地境界線を指示（幅員 " + FormatGeneral(road.width) + "m） : ";
      roadPoints.push_back(session.document().Utility()->GetPoint(std::nullopt, prompt));
    }
    form.shell().RestoreMainWindow();
    if (site.empty()) {
      form.Fail(kNoSite);
      return RunOutcome{};
    }
    SlopeCheckReport report = MakeReport(request, site, roadPoints, form.workspace.BuildingEdges);
    SlopeDrawingStyle style;
    style.layer = kSlopeLayer;
    style.textHeight = request.textHeight;
    style.unitsPerMetre = kUnitsPerMetre;
    DxfDocument dxf;
    AddFrameOpening(dxf, true);
    if (request.conformingOnly) {
      AppendConformingBuildings(dxf, report, style);
    } else {
      AppendSlopeCheck(dxf, report, style);
      cad::EnsureLayer(session.application(), style.layer);
      for (SlopeKind kind : {SlopeKind::kRoad, SlopeKind::kAdjacent, SlopeKind::kNorth}) {
        cad::EnsureLayer(session.application(), OverreachLayer(kind));
      }
    }
    AddFrameClosing(dxf);
    for (const std::string& layer : ConformingLayers(report)) {
      cad::EnsureLayer(session.application(), layer);
    }
    // Inside the undo mark, so that one undo takes the whole check away.
    session.SaveAndInsert(dxf, cad::Insertion(cad::InsertionForm::kExplodedAtOrigin, "0", "0", "0",
                                              kSlopeInsertWord));
    form.LastSlopeCheck = std::move(report);
    session.Close();
    return RunOutcome{};
  });
  form.shell().RestoreMainWindow();
  if (!form.LastSlopeCheck) return;
  form.ShowMessage(request.conformingOnly ? ConformingBuildingsMessage(*form.LastSlopeCheck)
                                          : SlopeVerdictMessage(*form.LastSlopeCheck));
}

std::string ConformingBuildingsMessage(const SlopeCheckReport& report) {
  if (report.conforming.empty()) return "適合建物 : なし";
  std::string text = "適合建物 :";
  for (const ConformingBuilding& b : report.conforming) {
    text += std::string("\r\n") + SlopeKindCaption(b.slope);
    if (!b.region.empty()) text += "（" + b.region + "）";
    text += " 算定位置 " + std::to_string(b.points.size()) + "点";
  }
  return text;
}

SlopeRequest ReadSlopePage(const TForm1& form) {
  SlopeRequest request;
  SlopeConditions& c = request.conditions;
  const int zone = form.ComboBox3.ItemIndex;
  if (zone >= 0 && zone < static_cast<int>(SlopeZoneTable().size())) {
    c.zone = &SlopeZoneTable()[static_cast<std::size_t>(zone)];
  }
  c.farPercent = BoxToDouble(form.Edit52);
  c.adjacentDesignated25 = form.CheckBox16.Checked;
  c.designatedRoadArea = form.CheckBox17.Checked;
  c.shadowOrdinance = form.CheckBox18.Checked;
  c.unzonedRoadSlope = form.RadioGroup9.ItemIndex == 1 ? 1.5 : 1.25;
  c.absoluteHeight = form.RadioGroup10.ItemIndex == 1 ? 12.0 : 10.0;
  c.roadLevel = BoxToDouble(form.Edit55);
  c.trueNorthDegrees = BoxToDouble(form.Edit12);
  request.textHeight = BoxToDouble(form.Edit38);
  const std::vector<double> widths = CommaMetres(form.Edit53.Text, 0.0, true, kWidthsFormat);
  const std::vector<double> beyond = CommaMetres(form.Edit54.Text, 0.0, false, kBeyondFormat);
  if (beyond.size() > widths.size()) throw RangeError(kBeyondFormat);
  for (std::size_t j = 0; j < widths.size(); ++j) {
    request.roads.push_back({widths[j], j < beyond.size() ? beyond[j] : 0.0});
  }
  return request;
}

void TForm1::Button30Click() {
  // Every box is read before the CAD is touched.
  SlopeRequest request;
  if (!RunCommand([&] { request = ReadSlopePage(*this); })) return;
  Label31.Caption.clear();
  RunSlopeCheck(*this, request);
  if (LastSlopeCheck) Label31.Caption = "判定: " + SlopeVerdict(*LastSlopeCheck);
}

void TForm1::Button33Click() {
  SlopeRequest request;
  if (!RunCommand([&] { request = ReadSlopePage(*this); })) return;
  request.conformingOnly = true;
  RunSlopeCheck(*this, request);
}

}  // namespace vorn
