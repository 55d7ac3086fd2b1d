// vorn-batch slopes end to end on the sample site: values other than the defaults, the limits
// at probed points against the articles' formulas, the drawing read back and audited by ezdxf
// and the JSON report's keys.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "base/number_format.h"
#include "cli/batch_fixture.h"
#include "cli/batch_run.h"
#include "python_checks.h"

namespace vorn::cli {
namespace {

class SlopesBatch : public BatchTest {
 protected:
  static std::string Fixed3(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
  }
};

// The sample site runs from (10 m, 10 m) to (90 m, 80 m); its buildings: an L block 15 m high
// and a 40 m tower (60–72 m × 20–32 m) 10 m behind the south side, a 3 m wall at x = 76 m from
// y = 18 m, and a round stair tower 3 m from the west wing.
TEST_F(SlopesBatch, AMidHighSiteOnTwoRoadsAboveTheRoadWithTrueNorthTurned) {
  const std::string drawing = At("slopes.dxf");
  const std::string report = At("slopes.json");
  const std::string html = At("slopes.html");
  ASSERT_EQ(Run({Sample(),
                 "slopes",
                 "--building-layer",
                 "建物",
                 "--site-layer",
                 "敷地",
                 "--zone",
                 "第一種中高層住居専用地域",
                 "--far",
                 "400",
                 "--road",
                 "50000,10000,6",
                 "--road",
                 "90000,40000,4,3",
                 "--road-level",
                 "-2.4",
                 "--north",
                 "110",
                 "--adjacent-slope",
                 "2.5",
                 "--probe",
                 "65000,15000",
                 "--probe",
                 "0,0",
                 "--report",
                 report,
                 "--html",
                 html,
                 "-o",
                 drawing}),
            kExitSuccess)
      << err.str();
  // 容積率: 400 % capped by the widest road, 6 m × 4/10 = 240 %: 適用距離 25 m, slope 1.25.
  // The road: 6 m wide, the wall 8 m back from it; the site 2.4 m above the road, so the road
  // counts (2.4 − 1)/2 = 0.7 m higher: base −1.7 m.
  const double base = -2.4 + (2.4 - 1.0) / 2.0;
  // The tower's front (5 + 10 = 10 m in, z = 40 m): 1.25 × (10 + 6 + 8) above the base.
  const double overreach = 40.0 - (base + 1.25 * (10 + 6 + 8));
  // The tower breaks the 1項 road slope yet passes by the sky factors of its conforming building.
  EXPECT_NE(out.str().find("slopes: OK"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("road 1項: NG overreach " + Fixed3(overreach) + " m, sky factor OK"),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("road 3項: OK"), std::string::npos) << out.str();
  const std::string json = Slurp(report);
  EXPECT_EQ(json.find("{\"zone\": \"第一種中高層住居専用地域\", \"far_percent\": 400, "
                      "\"far_applied_percent\": 240, \"verdict\": \"適合\", "),
            0u)
      << json;
  // The probe (65 m, 15 m): 5 m behind the south road, 令132条1項.
  const double road = base + 1.25 * (5 + 6 + 8);
  // Adjacent 31 m + 2.5 from the west (55 m; the tower's part above 31 m is 50 m from it) and
  // the north side (65 m; 48 m): the east side faces a road.
  const double adjacent = std::min(31 + 2.5 * (55 + 50), 31 + 2.5 * (65 + 48));
  // North at 110°: the ray climbs 65 m to the north side over 65 / sin 110° of its length.
  const double north = 10 + 1.25 * (65 / std::sin(110 * std::numbers::pi / 180));
  EXPECT_NE(json.find("{\"x\": 65000, \"y\": 15000, \"road_m\": " + Fixed3(road) +
                      ", \"adjacent_m\": " + Fixed3(adjacent) + ", \"north_m\": " + Fixed3(north) +
                      ", \"absolute_m\": null, \"limit_m\": " + Fixed3(road) + "}"),
            std::string::npos)
      << json;
  // Outside the site no slope applies.
  EXPECT_NE(json.find("{\"x\": 0, \"y\": 0, \"road_m\": null, \"adjacent_m\": null, \"north_m\": "
                      "null, \"absolute_m\": null, \"limit_m\": null}"),
            std::string::npos)
      << json;
  // 1項: both roads deemed 6 m wide. The south road's points on its far side y = 4 m over the
  // whole 80 m frontage, 3 m apart at most (27 intervals), at the road centre's deemed height;
  // the east road's on x = 90 + 6 m over the part of 1項 it faces, y = 10..22 m (12 m = 2 × 6
  // from the south road): 4 intervals.
  EXPECT_NE(json.find("{\"slope\": \"road\", \"region\": \"1項\", \"fits\": false, "
                      "\"overreach_m\": " +
                      Fixed3(overreach) + ", \"verdict\": \"適合\", \"closest\": \"D"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"points\": [{\"name\": \"D1\", \"x\": 10000, \"y\": 4000, \"z_m\": " +
                      FormatGeneral(base) + ", "),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("{\"name\": \"D28\", \"x\": 90000, \"y\": 4000, "), std::string::npos);
  EXPECT_NE(json.find("{\"name\": \"D29\", \"x\": 96000, \"y\": 10000, "), std::string::npos);
  EXPECT_NE(json.find("{\"name\": \"D33\", \"x\": 96000, \"y\": 22000, "), std::string::npos);
  EXPECT_EQ(json.find("\"name\": \"D34\""), std::string::npos);
  // 3項, the east road alone at 4 m with the park beyond: its 適用距離 ends 25 − 7 − 14 = 4 m
  // in, inside the wall's 14 m setback, so nothing is built there and it fits.
  EXPECT_NE(json.find("{\"slope\": \"road\", \"region\": \"3項\", \"fits\": true, "
                      "\"overreach_m\": 0.000, \"verdict\": \"適合\", \"closest\": null, "
                      "\"points\": []}"),
            std::string::npos)
      << json;
  const std::string sheet = Slurp(html);
  EXPECT_NE(sheet.find("斜線制限の検討"), std::string::npos);
  EXPECT_NE(sheet.find("斜線制限の判定"), std::string::npos);
  // The sky factors of the 1項 building on the sheet, the 近接点 marked; the adjacent and north
  // ones too; 3項 has no building.
  EXPECT_NE(sheet.find("天空率の判定 道路斜線（令132条1項）（余裕 0.000）"), std::string::npos);
  EXPECT_NE(sheet.find("（近接点）"), std::string::npos);
  EXPECT_NE(sheet.find("天空率の判定 隣地斜線"), std::string::npos);
  EXPECT_EQ(sheet.find("天空率の判定 道路斜線（令132条3項）"), std::string::npos);
  VORN_SKIP_WITHOUT_PYTHON();
  // The south road's 適用距離 line: 25 − 6 − 8 = 11 m into the site, at y = 21 m.
  EXPECT_EQ(testing::RunCheck("cli/check_slopes.py",
                              drawing + " " + report + " road,adjacent,north 21000")
                .output,
            "ok\n");
}

TEST_F(SlopesBatch, ACommercialSiteWhereEverySlopeFitsAndALowRiseOneOverItsAbsoluteHeight) {
  // 商業 600 % on a 12 m road: 25 m, 1.5; the tower front is 10 + 12 + 8 = 30 m from the moved
  // far side, beyond the 25 m. Adjacent 31 m + 2.5 relieved by the tower's setbacks.
  const std::string drawing = At("fits.dxf");
  const std::string report = At("fits.json");
  ASSERT_EQ(Run({Sample(), "slopes", "--building-layer", "建物", "--site-layer", "敷地", "--zone",
                 "商業地域", "--far", "600", "--road", "50000,10000,12", "--report", report, "-o",
                 drawing}),
            kExitSuccess)
      << err.str();
  EXPECT_NE(out.str().find("slopes: OK"), std::string::npos) << out.str();
  EXPECT_NE(Slurp(report).find("\"verdict\": \"適合\""), std::string::npos);
  if (testing::PythonChecksAvailable()) {
    // 25 − 12 − 8 = 5 m in: y = 15 m.
    EXPECT_EQ(
        testing::RunCheck("cli/check_slopes.py", drawing + " " + report + " road,adjacent 15000")
            .output,
        "ok\n");
  }
  // 第一種低層 with 12 m: the 40 m tower and the 15 m block are over it; a failing verdict
  // still exits 0.
  const std::string low = At("low.json");
  ASSERT_EQ(Run({Sample(), "slopes", "--building-layer", "建物", "--site-layer", "敷地", "--zone",
                 "第一種低層住居専用地域", "--far", "100", "--absolute-height", "12", "--road",
                 "50000,10000,4", "--report", low, "-o", At("low.dxf")}),
            kExitSuccess)
      << err.str();
  EXPECT_NE(out.str().find("absolute 12 m: NG overreach 28.000 m"), std::string::npos) << out.str();
  EXPECT_NE(Slurp(low).find("\"verdict\": \"不適合\""), std::string::npos);
}

// The tower breaks the road slope of a 6 m road (一中高, 400 % capped to 240 %: 25 m, 1.25):
// its front 10 m in, 8 m behind the road, 40 m high against 1.25 × (10 + 6 + 8) = 30 m. The sky
// factors of the road's conforming building pass it; a margin above the least lead fails it at
// the 近接点.
TEST_F(SlopesBatch, TheTowerBreaksTheRoadSlopeYetPassesBySkyFactorUnlessTheMarginIsTooHigh) {
  const auto run = [&](const std::string& name, const std::string& margin) {
    std::vector<std::string> args = {Sample(),
                                     "slopes",
                                     "--building-layer",
                                     "建物",
                                     "--site-layer",
                                     "敷地",
                                     "--zone",
                                     "第一種中高層住居専用地域",
                                     "--far",
                                     "400",
                                     "--road",
                                     "50000,10000,6",
                                     "--report",
                                     At(name + ".json"),
                                     "-o",
                                     At(name + ".dxf")};
    if (!margin.empty()) args.insert(args.end(), {"--margin", margin});
    return Run(args);
  };
  ASSERT_EQ(run("pass", ""), kExitSuccess) << err.str();
  const std::string json = Slurp(At("pass.json"));
  EXPECT_NE(json.find("{\"slope\": \"road\", \"region\": \"\", \"fits\": false, "
                      "\"overreach_m\": 10.000, \"verdict\": \"適合\", \"closest\": \"D"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"verdict\": \"適合\", \"probes\""), std::string::npos) << json;
  // The road points: 6 m beyond the road side y = 10 m, the 80 m frontage in ceil(80/3) = 27
  // intervals; the first one at the frontage's west end at the road centre's height.
  EXPECT_NE(json.find("\"points\": [{\"name\": \"D1\", \"x\": 10000, \"y\": 4000, "
                      "\"z_m\": 0, \"planned\": "),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"name\": \"D28\", \"x\": 90000, \"y\": 4000"), std::string::npos);
  EXPECT_EQ(json.find("\"name\": \"D29\""), std::string::npos);

  ASSERT_EQ(run("fail", "10.5"), kExitSuccess) << err.str();
  const std::string failed = Slurp(At("fail.json"));
  EXPECT_NE(failed.find("\"fits\": false, \"overreach_m\": 10.000, \"verdict\": \"不適合\""),
            std::string::npos)
      << failed;
  EXPECT_NE(failed.find("{\"zone\": \"第一種中高層住居専用地域\", \"far_percent\": 400, "
                        "\"far_applied_percent\": 240, \"verdict\": \"不適合\""),
            std::string::npos);
  VORN_SKIP_WITHOUT_PYTHON();
  // 25 − 6 − 8 = 11 m in: y = 21 m.
  EXPECT_EQ(testing::RunCheck("cli/check_slopes.py",
                              At("pass.dxf") + " " + At("pass.json") + " road,adjacent,north 21000")
                .output,
            "ok\n");
  EXPECT_EQ(testing::RunCheck("cli/check_slopes.py", At("fail.dxf") + " " + At("fail.json") +
                                                         " road,adjacent,north 21000 10.5")
                .output,
            "ok\n");
  // The drawn conforming buildings read back by the building pick, their points by the points
  // layer, give the sky factors the check compared with, point by point.
  for (const auto& [slope, layer] :
       {std::pair{"road", "VORN_TEKIGOU_DOURO"}, std::pair{"adjacent", "VORN_TEKIGOU_RINCHI"},
        std::pair{"north", "VORN_TEKIGOU_KITA"}}) {
    SCOPED_TRACE(slope);
    const std::string verdict = At(std::string(slope) + "-readback.json");
    ASSERT_EQ(Run({At("pass.dxf"), "sky", "--points-layer", layer, "--building-layer", "建物",
                   "--conforming-layer", layer, "--verdict", verdict, "-o",
                   At(std::string(slope) + "-readback.dxf")}),
              kExitSuccess)
        << err.str();
    EXPECT_EQ(testing::RunCheck("cli/check_conforming_readback.py",
                                At("pass.json") + " " + verdict + " " + slope)
                  .output,
              "ok\n");
  }
}

TEST_F(SlopesBatch, RefusesWhatTheArticlesOrTheCommandCannotUse) {
  const std::string output = At("refused.dxf");
  const std::vector<std::string> base = {
      Sample(), "slopes", "--building-layer", "建物", "--site-layer", "敷地", "-o", output};
  const auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> args = base;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  const Refusal refusals[] = {
      {with({"--far", "200", "--road", "1,2,6"}), kExitBadInput, "slopes needs --zone NAME"},
      {with({"--zone", "商業", "--far", "200"}), kExitBadInput, "--zone expects one of"},
      {with({"--zone", "商業地域", "--road", "1,2,6"}), kExitBadInput, "slopes needs --far"},
      {with({"--zone", "商業地域", "--far", "x", "--road", "1,2,6"}), kExitBadInput,
       "--far expects"},
      {with({"--zone", "商業地域", "--far", "200"}), kExitBadInput, "slopes needs a front road"},
      {with({"--zone", "商業地域", "--far", "200", "--road", "1,2,6,-1"}), kExitBadInput,
       "--road expects X,Y,W[,P]"},
      {with({"--zone", "商業地域", "--far", "200", "--road", "1,2,6", "--road-slope", "1.5"}),
       kExitBadInput, "--road-slope is for areas without a zone"},
      {with({"--zone", "指定なし", "--far", "200", "--road", "1,2,6", "--road-slope", "2"}),
       kExitBadInput, "--road-slope expects 1.25 or 1.5"},
      {with({"--zone", "商業地域", "--far", "200", "--road", "1,2,6", "--absolute-height", "10"}),
       kExitBadInput, "--absolute-height applies in the low-rise"},
      {with({"--zone", "商業地域", "--far", "200", "--road", "1,2,6", "--probe", "1"}),
       kExitBadInput, "--probe expects X,Y"},
      {with({"--zone", "商業地域", "--far", "200", "--road", "1,2,6", "--road-level", "up"}),
       kExitBadInput, "--road-level expects"},
      {with({"--zone", "商業地域", "--far", "200", "--road", "1,2,6", "--shadow-ordinance"}),
       kExitBadInput, "--shadow-ordinance takes the north slope away"},
      {{Sample(), "hourly", "--zone", "商業地域", "-o", output},
       kExitBadInput,
       "--zone is an option of the slopes command"},
      {{Sample(), "shadow-check", "--site-layer", "敷地", "--road", "1,2,6,3", "-o", output},
       kExitBadInput,
       "shadow-check takes --road X,Y,W"},
      {{Sample(), "slopes", "--building-layer", "建物", "--zone", "商業地域", "--far", "200",
        "--road", "1,2,6", "-o", output},
       kExitBadInput,
       "slopes needs the site"},
      // 法56条1項二号イ: no 2.5 in a 中高層 zone of 300 % or less.
      {with({"--zone", "第二種中高層住居専用地域", "--far", "300", "--road", "50000,10000,6",
             "--adjacent-slope", "2.5"}),
       kExitCommandFailed, "300 % or less"},
  };
  ExpectRefusals(refusals, output);
}

}  // namespace
}  // namespace vorn::cli
