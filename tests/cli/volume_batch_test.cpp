// vorn-batch volume end to end: Sapporo's period and hours on a high plane with a road, the
// windows shifted, two probes; the drawing read back by ezdxf and the JSON report's keys and
// values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/batch_fixture.h"
#include "cli/batch_run.h"
#include "python_checks.h"

namespace vorn::cli {
namespace {

class VolumeBatch : public BatchTest {};

TEST_F(VolumeBatch, ShiftedWindowsInSapporoOnAHighPlaneGiveTheVolumeAndItsReport) {
  const std::string drawing = At("volume.dxf");
  const std::string report = At("volume.json");
  const std::string html = At("volume.html");
  ASSERT_EQ(
      Run({Sample(),   "volume",      "--site-layer", "敷地",        "--lat",    "43:04",
           "--north",  "80",          "--plane",      "6.5",         "--period", "9-15",
           "--limits", "3,2",         "--window",     "9.5,9.25",    "--road",   "50000,9000,6",
           "--probe",  "30000,60000", "--probe",      "50000,20000", "--report", report,
           "--html",   html,          "-o",           drawing}),
      kExitSuccess)
      << err.str();
  EXPECT_NE(out.str().find("volume: "), std::string::npos) << out.str();
  const std::string json = Slurp(report);
  for (const char* part :
       {"{\"plane_m\": 6.500, \"period\": [9, 15], \"limits_h\": [3.000, 2.000], ",
        "\"windows\": [[9.5000, 12.5000], [9.2500, 13.2500]], \"volume_m3\": ",
        "{\"x\": 30000.0, \"y\": 60000.0, \"shadow_m\": ",
        "\"road_m\": null, \"adjacent_m\": null, \"north_m\": null, \"absolute_m\": null, "
        "\"limit_m\": "}) {
    EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
  }
  const std::string sheet = Slurp(html);
  EXPECT_NE(sheet.find("逆日影"), std::string::npos);
  EXPECT_NE(sheet.find("<svg"), std::string::npos);
  if (!testing::PythonChecksAvailable()) return;
  EXPECT_EQ(testing::RunCheck("cli/check_volume.py", drawing + " " + report).output, "ok\n");
}

TEST_F(VolumeBatch, AZoneBringsItsSlopeLimitsIntoTheLowestLimit) {
  // 第一種中高層 at 200 %: on the 6 m road (moved 3 m south for the shadow, the road slope from
  // its far side) 2 m into the site the road slope allows 1.25 x (6 + 2) = 10 m; 20 m from the
  // west and the north sides the adjacent slope 20 + 1.25 x 20 and the north slope
  // 10 + 1.25 x 20.
  const std::string report = At("zoned.json");
  ASSERT_EQ(Run({Sample(),       "volume",  "--site-layer",
                 "敷地",         "--plane", "4",
                 "--limits",     "4,2.5",   "--road",
                 "50000,9000,6", "--zone",  "第一種中高層住居専用地域",
                 "--far",        "200",     "--probe",
                 "50000,12000",  "--probe", "30000,60000",
                 "--report",     report,    "-o",
                 At("zoned.dxf")}),
            kExitSuccess)
      << err.str();
  const std::string json = Slurp(report);
  for (const char* part : {"\"road_m\": 10.000, ", "\"adjacent_m\": 45.000, \"north_m\": 35.000, ",
                           "\"absolute_m\": null, \"limit_m\": 10.000}"}) {
    EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
  }
}

TEST_F(VolumeBatch, RefusesWindowsProbesOrASiteItCannotUse) {
  const std::string output = At("refused.dxf");
  const Refusal refusals[] = {
      {{Sample(), "volume", "--site-layer", "敷地", "--window", "9", "-o", output},
       kExitBadInput,
       "--window expects START1,START2"},
      {{Sample(), "volume", "--site-layer", "敷地", "--probe", "1,a", "-o", output},
       kExitBadInput,
       "--probe expects X,Y"},
      {{Sample(), "shadow-check", "--site-layer", "敷地", "--window", "9,9", "-o", output},
       kExitBadInput,
       "--window belongs to the volume command"},
      {{Sample(), "volume", "-o", output},
       kExitCommandFailed,
       "name the site with --site-layer or --site-handle"},
      // A window that runs past the period's end.
      {{Sample(), "volume", "--site-layer", "敷地", "--window", "12,9", "-o", output},
       kExitCommandFailed,
       "日照を確保する時間帯が正しくありません"},
  };
  ExpectRefusals(refusals, output);
}

}  // namespace
}  // namespace vorn::cli
