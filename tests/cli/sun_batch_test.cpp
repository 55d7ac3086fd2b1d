// vorn-batch on a real day in clock time, and the sun table.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_outcomes.h"
#include "app/file_io.h"
#include "app/form_fixture.h"
#include "app/main_form.h"
#include "cad/host/drawing_host.h"
#include "cli/batch_options.h"
#include "cli/batch_run.h"
#include "python_checks.h"
#include "shadows/sun_table.h"
#include "test_files.h"

namespace vorn::cli {
namespace {

namespace fs = std::filesystem;
using vorn::testing::ReadFile;
using vorn::testing::TempFolder;
using vorn::testing::WriteFile;

class SunBatch : public ::testing::Test {
 protected:
  int Run(std::vector<std::string> args) {
    out.str({});
    err.str({});
    return BatchMain(args, out, err);
  }

  static std::string Sample() { return std::string(VORN_SOURCE_DIR) + "/examples/sample_site.dxf"; }
  std::string At(const std::string& name) const { return (dir / name).string(); }

  TempFolder temp;
  const fs::path& dir = temp.path();
  std::ostringstream out, err;
};

std::vector<std::vector<std::string>> Rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string field; std::getline(cells, field, '\t');) fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

double Hours(const std::string& hms) {
  return std::stoi(hms.substr(0, 2)) + std::stoi(hms.substr(3, 2)) / 60.0 +
         std::stoi(hms.substr(6, 2)) / 3600.0;
}

// A real day at clock time: the outlines are those of a shadow union cast with another solar
// model at each clock time, and the labels are the clock times typed.
TEST_F(SunBatch, HourlyOnARealDayAtClockTimeCoversTheShadowUnion) {
  const std::string result = At("day.dxf");
  ASSERT_EQ(Run({Sample(), "hourly", "--building-layer", "建物", "--lat", "35:41", "--date",
                 "2026-05-14", "--longitude", "139.7", "--standard-time", "--hours", "9-15/1",
                 "--north", "90", "--work-dir", At("work"), "-o", result}),
            kExitSuccess)
      << err.str();
  const std::string drawing = ReadFile(result);
  for (const char* label : {"09:00", "10:00", "11:00", "12:00", "13:00", "14:00", "15:00"}) {
    EXPECT_NE(drawing.find(std::string("\n") + label + "\r"), std::string::npos) << label;
  }
  VORN_SKIP_WITHOUT_PYTHON();
  const vorn::testing::PythonRun check =
      vorn::testing::RunCheck("cli/check_hourly.py", result + " " + Sample() +
                                                         " 建物 35.683333333333333 "
                                                         "day:2026-05-14:139.7:135 90 4000");
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_EQ(check.output, "ok\n");
}

// Without a drawing the table goes to standard output and nothing is written; clock and true
// solar time differ by the longitude and the equation of time, the noon is the published one.
TEST_F(SunBatch, TheSunTableStandsAlone) {
  ASSERT_EQ(Run({"sun", "--lat", "34:41", "--date", "2026-05-14", "--longitude", "135.5",
                 "--standard-time", "--hours", "8-16/0.5"}),
            kExitSuccess)
      << err.str();
  EXPECT_EQ(err.str(), "");
  const auto rows = Rows(out.str());
  ASSERT_EQ(rows.size(), 1u + 17u + 1u) << out.str();
  EXPECT_EQ(rows[0], (std::vector<std::string>{"時刻", "真太陽時", "方位角", "高度", "日影倍率"}));
  EXPECT_EQ(rows[1][0], "08:00:00");
  EXPECT_EQ(rows[2][0], "08:30:00");
  EXPECT_EQ(rows[17][0], "16:00:00");
  for (std::size_t r = 1; r < rows.size(); ++r) {
    ASSERT_EQ(rows[r].size(), 5u) << r;
    const double altitude = std::stod(rows[r][3]) * 3.141592653589793 / 180.0;
    EXPECT_NEAR(std::stod(rows[r][4]), 1.0 / std::tan(altitude), 2e-3) << r;
  }
  // 8:00 JST at 135.5 E on 14 May is about 8:05:45 of true solar time; the sun is east of south.
  EXPECT_NEAR(Hours(rows[1][1]), 8.0 + 5 / 60.0 + 45 / 3600.0, 30 / 3600.0);
  EXPECT_LT(std::stod(rows[1][2]), -70.0);
  const std::vector<std::string>& noon = rows.back();
  ASSERT_EQ(noon[0].rfind("南中 ", 0), 0u) << noon[0];
  EXPECT_NEAR(Hours(noon[0].substr(std::string("南中 ").size())), 11 + 54 / 60.0 + 15 / 3600.0,
              30 / 3600.0);
  EXPECT_EQ(noon[1], "12:00:00");
  EXPECT_EQ(noon[2], "0.00");
  // On a season the clock is true solar time.
  ASSERT_EQ(Run({"sun", "--lat", "36", "--season", "winter", "--hours", "9-15/3"}), kExitSuccess)
      << err.str();
  const auto winter = Rows(out.str());
  ASSERT_EQ(winter.size(), 5u);
  EXPECT_EQ(winter[1][0], winter[1][1]);
  EXPECT_EQ(winter[4][0], "南中 12:00:00");
  EXPECT_EQ(winter[2][3], "30.55");  // 90 - 36 - 23.45 at noon
}

// The table the form keeps is the one printed: its times as asked, and the winter noon of
// latitude 36 at 90 - 36 - 23.45 degrees with the shadow ratio its cotangent.
TEST_F(SunBatch, TheFormKeepsThePrintedTableAsValues) {
  const ParseResult parsed =
      ParseBatchArguments({"sun", "--lat", "36", "--season", "winter", "--hours", "9-15/3"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  std::optional<SunTable> kept;
  BatchHooks hooks;
  hooks.afterCommands = [&](cad::host::DrawingHost&, TForm1& form) {
    kept = form.results.sunTable.table;
  };
  ASSERT_EQ(RunBatch(*parsed.options, out, err, hooks), kExitSuccess) << err.str();
  ASSERT_TRUE(kept);
  EXPECT_EQ(SunTableText(*kept), out.str());
  ASSERT_EQ(kept->rows.size(), 3u);
  EXPECT_DOUBLE_EQ(kept->rows[0].clock, 9.0);
  EXPECT_DOUBLE_EQ(kept->rows[2].clock, 15.0);
  EXPECT_NEAR(kept->noon.altitudeDegrees, 90.0 - 36.0 - 23.45, 1e-9);
  EXPECT_NEAR(kept->noon.ratio, 1.0 / std::tan((90.0 - 36.0 - 23.45) * 3.141592653589793 / 180.0),
              1e-9);
}

TEST_F(SunBatch, AClockWithoutADayAndImpossibleDaysAreRefused) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"sun", "--season", "winter", "--standard-time"},
       kExitBadInput,
       "vorn-batch: standard time needs a day (--date YYYY-MM-DD); the seasons are days of true "
       "solar time\n"},
      {{"sun", "--standard-time"},
       kExitBadInput,
       "vorn-batch: standard time needs a day (--date YYYY-MM-DD); the seasons are days of true "
       "solar time\n"},
      {{"sun", "--set", "Common.kisetsu=3", "--set", "Common.hiduke=2026-02-30"},
       kExitCommandFailed,
       "Vorn2023: '2026-02-30' は有効な日付ではありません（1901-01-01 ～ 2099-12-31）．\n"
       "vorn-batch: sun failed; no drawing written\n"},
      {{"sun", "--date", "2026-05-14", "--set", "Common.keido=400"},
       kExitCommandFailed,
       "Vorn2023: '400' は有効な経度ではありません（-180 ～ 180）．\n"
       "vorn-batch: sun failed; no drawing written\n"},
      {{"sun", "--date", "2026-05-14", "--hours", "7-12"},
       kExitCommandFailed,
       "vorn-batch: sun: 時刻は8.0から16.0までの範囲で指定して下さい．\n"
       "vorn-batch: sun failed; no drawing written\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.args), c.status) << c.args.back();
    EXPECT_EQ(err.str(), c.message) << c.args.back();
    EXPECT_EQ(out.str(), "") << c.args.back();
  }
}

// Drawn into the drawing beside another command: the ruled cells hold what was printed.
TEST_F(SunBatch, TheDrawnTableHoldsThePrintedOne) {
  const std::string result = At("table.dxf");
  ASSERT_EQ(Run({Sample(),      "sun",         "--dxf", "--at",
                 "-5000,30000", "--lat",       "35:41", "--date",
                 "2026-03-20",  "--longitude", "139.7", "--standard-time",
                 "--hours",     "9-15/2",      "--set", "Common.takasa2=250",
                 "--work-dir",  At("work"),    "-o",    result}),
            kExitSuccess)
      << err.str();
  const std::string printed = out.str().substr(0, out.str().find("drawing: "));
  EXPECT_EQ(Rows(printed).size(), 1u + 4u + 1u) << printed;
  WriteFile(At("table.tsv"), printed);
  VORN_SKIP_WITHOUT_PYTHON();
  const vorn::testing::PythonRun check = vorn::testing::RunCheck(
      "cli/check_sun_table.py", result + " " + At("table.tsv") + " VORN_JIKOKU -5000 30000");
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_EQ(check.output, "ok\n");
}

}  // namespace
}  // namespace vorn::cli
