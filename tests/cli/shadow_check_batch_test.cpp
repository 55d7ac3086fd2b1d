// vorn-batch shadow-check end to end: a zone other than the default, a road, the drawing read
// back by ezdxf and the JSON report's keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/batch_fixture.h"
#include "cli/batch_run.h"
#include "python_checks.h"

namespace vorn::cli {
namespace {

class ShadowCheckBatch : public BatchTest {};

TEST_F(ShadowCheckBatch, HokkaidoLimitsOnAHighPlaneWithARoadGiveAVerdictAndItsReport) {
  // A 6 m road along the south side moves it 3 m out; in Sapporo, 9-15 h, 6.5 m plane and
  // 2.5 h / 1.5 h, then the same with limits the building cannot keep.
  const struct {
    std::string limits;
    std::string verdict;
  } runs[] = {{"2.5,1.5", "shadow-check: OK"}, {"1,0.5", "shadow-check: NG"}};
  for (const auto& r : runs) {
    SCOPED_TRACE(r.limits);
    const std::string drawing = At("check.dxf");
    const std::string report = At("check.json");
    ASSERT_EQ(Run({Sample(), "shadow-check", "--building-layer", "建物", "--site-layer", "敷地",
                   "--lat", "43:04", "--plane", "6.5", "--period", "9-15", "--limits", r.limits,
                   "--road", "50000,9000,6", "--report", report, "-o", drawing}),
              kExitSuccess)
        << err.str();
    EXPECT_NE(out.str().find(r.verdict), std::string::npos) << out.str();
    const std::string json = Slurp(report);
    EXPECT_NE(json.find("\"plane_m\": 6.500, \"period\": [9, 15]"), std::string::npos) << json;
    if (!testing::PythonChecksAvailable()) continue;
    EXPECT_EQ(testing::RunCheck("cli/check_shadow_check.py",
                                drawing + " " + report + " 10000 7000 90000 80000")
                  .output,
              "ok\n");
  }
}

// The overreach area of a report's lines, in square metres.
double OverreachArea(const std::string& json) {
  double total = 0.0;
  const std::string key = "\"overreach_m2\": ";
  for (std::size_t at = json.find(key); at != std::string::npos; at = json.find(key, at + 1)) {
    total += std::stod(json.substr(at + key.size()));
  }
  return total;
}

// --exact: limits the sample cannot keep on a 4 m plane; the overreaching regions come from the
// traced lines, the report and the text block say so, the outlines drawn enclose the area
// reported, and that area is the raster's within its cells' blur.
TEST_F(ShadowCheckBatch, ExactOverreachesComeFromTracedLines) {
  double areas[2] = {0.0, 0.0};
  for (int exact = 0; exact < 2; ++exact) {
    SCOPED_TRACE(exact);
    const std::string drawing = At(exact ? "exact.dxf" : "raster.dxf");
    const std::string report = At(exact ? "exact.json" : "raster.json");
    std::vector<std::string> args = {Sample(),   "shadow-check", "--building-layer",
                                     "建物",     "--site-layer", "敷地",
                                     "--lat",    "35:41",        "--plane",
                                     "4",        "--limits",     "1,0.5",
                                     "--report", report,         "-o",
                                     drawing};
    if (exact) args.push_back("--exact");
    ASSERT_EQ(Run(args), kExitSuccess) << err.str();
    EXPECT_NE(out.str().find("shadow-check: NG"), std::string::npos) << out.str();
    const std::string json = Slurp(report);
    EXPECT_EQ(json.find("\"method\": \"exact\"") != std::string::npos, exact == 1) << json;
    areas[exact] = OverreachArea(json);
    if (!testing::PythonChecksAvailable()) continue;
    EXPECT_EQ(testing::RunCheck("cli/check_shadow_check.py",
                                drawing + " " + report + " 10000 10000 90000 80000")
                  .output,
              "ok\n");
  }
  EXPECT_GT(areas[1], 1.0);
  EXPECT_NEAR(areas[1], areas[0], 0.03 * areas[0] + 1.0);
}

TEST_F(ShadowCheckBatch, ItsPeriodStaysWithTheCheckAndALaterCommandKeepsItsHours) {
  // The check counts 9-15 h; the hourly diagram after it was given 8-16 h every 2 h.
  const std::string drawing = At("then-hourly.dxf");
  ASSERT_EQ(Run({Sample(), "shadow-check", "hourly", "--building-layer", "建物", "--site-layer",
                 "敷地", "--period", "9-15", "--hours", "8-16/2", "-o", drawing}),
            kExitSuccess)
      << err.str();
  const std::string dxf = Slurp(drawing);
  for (const char* label : {"08:00", "10:00", "16:00"}) {
    EXPECT_NE(dxf.find(label), std::string::npos) << label;
  }
}

TEST_F(ShadowCheckBatch, RefusesAPeriodRoadOrLimitsItCannotUseAndASiteNotNamed) {
  const std::string output = At("refused.dxf");
  const Refusal refusals[] = {
      {{Sample(), "shadow-check", "--site-layer", "敷地", "--period", "8-15", "-o", output},
       kExitBadInput, "--period expects 8-16 or 9-15"},
      {{Sample(), "shadow-check", "--site-layer", "敷地", "--road", "1,2", "-o", output},
       kExitBadInput, "--road expects X,Y,W"},
      {{Sample(), "shadow-check", "--site-layer", "敷地", "--road", "1,2,0", "-o", output},
       kExitBadInput, "--road expects X,Y,W"},
      {{Sample(), "shadow-check", "--site-layer", "敷地", "--limits", "3", "-o", output},
       kExitBadInput, "--limits expects FIRST,SECOND"},
      {{Sample(), "shadow-check", "--building-layer", "建物", "-o", output}, kExitCommandFailed,
       "name the site with --site-layer or --site-handle"},
      // The second limit longer than the first is no regulation's.
      {{Sample(), "shadow-check", "--building-layer", "建物", "--site-layer", "敷地", "--limits",
        "2,3", "-o", output},
       kExitCommandFailed, "shadow-check: the check did not complete"},
  };
  ExpectRefusals(refusals, output);
}

}  // namespace
}  // namespace vorn::cli
