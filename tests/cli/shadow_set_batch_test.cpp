// The shadow application set through vorn-batch on the sample site in Sapporo with true north
// turned 35 degrees: the shape table against the textbook sun, the line times' table and
// marks, and the whole set's drawing (audited by ezdxf) and report (printed by Chromium).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/batch_fixture.h"
#include "cli/batch_run.h"
#include "python_checks.h"
#include "textbook_sun.h"

namespace vorn::cli {
namespace {

namespace fs = std::filesystem;
using vorn::testing::PlanXY;
using vorn::testing::SunAt;
using vorn::testing::TextbookShadowTip;
using vorn::testing::TextbookSun;

constexpr double kSapporo = 43.0 + 4.0 / 60.0;
constexpr double kNorth = 125.0;  // 35 degrees from the drawing's up
constexpr double kPlane = 6500.0;

std::vector<std::vector<std::string>> TsvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
    rows.push_back(fields);
  }
  return rows;
}

std::optional<fs::path> FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    std::error_code ec;
    const fs::path candidate = fs::path(folder) / name;
    if (!folder.empty() && fs::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

class ShadowSetBatch : public BatchTest {
 protected:
  std::vector<std::string> Sapporo(std::vector<std::string> args) {
    for (const char* a :
         {"--building-layer", "建物", "--lat", "43:04:00", "--north", "125", "--plane", "6.5"}) {
      args.push_back(a);
    }
    return args;
  }
};

TEST_F(ShadowSetBatch, ShapeTableOfTheSampleAgreesWithTheTextbookSun) {
  const std::string report = At("shape.tsv");
  ASSERT_EQ(Run(Sapporo({Sample(), "shadow-table", "--hours", "9-15/0.5", "--at", "100000,90000",
                         "--report", report, "-o", At("shape.dxf")})),
            kExitSuccess)
      << err.str();
  const auto rows = TsvRows(Slurp(report));
  ASSERT_GT(rows.size(), 1u);
  EXPECT_EQ(Slurp(report).substr(0, Slurp(report).find('\n')),
            "時刻\t方位角\t高度\t影倍率\t点\tX\tY\t高さ\t影の長さ\t影端X\t影端Y");
  // The sample's blocks: the L-shaped one 15 m, the tower 40 m, the round stair 20 m high; the
  // 3 m wall stays under the 6.5 m plane.
  const std::set<double> heights = {15000.0 - kPlane, 40000.0 - kPlane, 20000.0 - kPlane};
  std::set<std::string> times;
  std::set<std::pair<double, double>> corners;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const auto& f = rows[r];
    ASSERT_EQ(f.size(), 11u) << r;
    times.insert(f[0]);
    const double t = std::stod(f[0].substr(0, 2)) + std::stod(f[0].substr(3, 2)) / 60.0;
    const TextbookSun sun = SunAt(kSapporo, t);
    EXPECT_NEAR(std::stod(f[1]), sun.AzimuthDegrees(), 0.001) << f[0];
    EXPECT_NEAR(std::stod(f[2]), sun.AltitudeDegrees(), 0.001) << f[0];
    EXPECT_NEAR(std::stod(f[3]), sun.Ratio(), 1e-4) << f[0];
    const double x = std::stod(f[5]), y = std::stod(f[6]);
    double rise = std::stod(f[7]) * 1000.0;
    for (double h : heights) {
      if (std::abs(rise - h) < 0.5) rise = h;
    }
    ASSERT_EQ(heights.count(rise), 1u) << f[7];
    corners.insert({x, y});
    const PlanXY tip = TextbookShadowTip(sun, kNorth, x, y, rise);
    EXPECT_NEAR(std::stod(f[9]), tip.x, 1.0) << f[0] << " point " << f[4];
    EXPECT_NEAR(std::stod(f[10]), tip.y, 1.0) << f[0] << " point " << f[4];
    EXPECT_NEAR(std::stod(f[8]) * 1000.0, std::hypot(tip.x - x, tip.y - y), 1.0);
  }
  EXPECT_EQ(times.size(), 13u);
  if (testing::PythonChecksAvailable()) {
    EXPECT_EQ(testing::RunCheck("cli/check_shadow_set.py",
                                "numbers " + At("shape.dxf") + " " + report + " VORN_JIKOKU 300")
                  .output,
              "ok\n");
  }
  for (const auto& corner : {std::pair{25000.0, 20000.0}, std::pair{35000.0, 40000.0},
                             std::pair{72000.0, 32000.0}, std::pair{60000.0, 20000.0}}) {
    EXPECT_EQ(corners.count(corner), 1u) << corner.first << "," << corner.second;
  }
}

TEST_F(ShadowSetBatch, LineTimesListEveryLineAtThePitchWithTheirLongestAndVerdict) {
  const std::string report = At("lines.tsv");
  ASSERT_EQ(Run(Sapporo({Sample(), "line-times", "--site-layer", "敷地", "--period", "9-15",
                         "--limits", "1.5,1", "--road", "50000,9000,6", "--pitch", "8", "--report",
                         report, "-o", At("lines.dxf")})),
            kExitSuccess)
      << err.str();
  const auto rows = TsvRows(Slurp(report));
  ASSERT_GT(rows.size(), 20u);
  EXPECT_EQ(Slurp(report).substr(0, Slurp(report).find('\n')),
            "点\tX\tY\tライン\t日影時間\t規制時間\t判定");
  std::map<std::string, std::vector<std::vector<std::string>>> byLine;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    ASSERT_EQ(rows[r].size(), 7u);
    EXPECT_EQ(rows[r][0], std::to_string(r));
    byLine[rows[r][3]].push_back(rows[r]);
  }
  ASSERT_EQ(byLine.size(), 2u);
  for (const auto& [line, points] : byLine) {
    SCOPED_TRACE(line);
    const double limit = line == "5" ? 1.5 : 1.0;
    int longest = 0;
    for (std::size_t k = 0; k < points.size(); ++k) {
      const auto& p = points[k];
      const auto& q = points[(k + 1) % points.size()];
      EXPECT_LE(std::hypot(std::stod(q[1]) - std::stod(p[1]), std::stod(q[2]) - std::stod(p[2])),
                8000.0 + 0.2);
      const int seconds = std::stoi(p[4].substr(0, p[4].find(':'))) * 3600 +
                          std::stoi(p[4].substr(p[4].find(':') + 1, 2)) * 60 +
                          std::stoi(p[4].substr(p[4].size() - 2));
      longest = std::max(longest, seconds);
      EXPECT_EQ(std::stod(p[5]), limit);
      EXPECT_EQ(p[6], seconds < limit * 3600 ? "OK" : "NG") << p[0];
    }
    EXPECT_GT(longest, 0);
  }
  // The limits are too short for the tower: the verdicts say so.
  EXPECT_NE(Slurp(report).find("\tNG\n"), std::string::npos);
  if (!testing::PythonChecksAvailable()) return;
  EXPECT_EQ(testing::RunCheck("cli/check_shadow_set.py",
                              At("lines.dxf") + " " + report + " VORN_JIKOKU 9 8.5")
                .output.substr(0, 2),
            "no");  // line-times alone draws no shape table
}

TEST_F(ShadowSetBatch, TheWholeSetDrawsAuditedAndPrintsEverySheetTitled) {
  const std::string drawing = At("set.dxf");
  const std::string report = At("set.tsv");
  ASSERT_EQ(Run(Sapporo({Sample(), "shadow-set", "--site-layer", "敷地", "--period", "9-15",
                         "--limits", "4,2.5", "--pitch", "6", "--at", "110000,80000", "--report",
                         report, "--html", At("set.html"), "-o", drawing})),
            kExitSuccess)
      << err.str();
  EXPECT_NE(out.str().find("shadow-check: OK"), std::string::npos) << out.str();
  EXPECT_EQ(Slurp(report).substr(0, Slurp(report).find('\n')),
            "点\tX\tY\tライン\t日影時間\t規制時間\t判定");
  if (!testing::PythonChecksAvailable()) GTEST_SKIP() << "no Python with ezdxf";
  EXPECT_EQ(
      testing::RunCheck("cli/check_shadow_set.py", drawing + " " + report + " VORN_JIKOKU 9 15")
          .output,
      "ok\n");
  const std::optional<fs::path> chromium = FindProgram("chromium");
  if (!chromium) GTEST_SKIP() << "chromium is not installed (scripts/deps.sh installs it)";
  if (!FindProgram("pdfinfo") || !FindProgram("pdftotext")) {
    GTEST_SKIP() << "pdfinfo and pdftotext (poppler-utils) are not installed";
  }
  EXPECT_EQ(testing::RunCheck("cli/check_report.py",
                              "print '" + At("set.html") + "' '" + dir.string() +
                                  "' '等時間日影図|測定線上の主要な点の日影時間|時刻日影図|"
                                  "日影形状算定表' 4+ '" +
                                  chromium->string() + "'")
                .output,
            "ok\n");
}

TEST_F(ShadowSetBatch, RefusesASetWithoutAPlaceForTheTableAndAPitchThatIsNoLength) {
  const std::string output = At("refused.dxf");
  const Refusal refusals[] = {
      {{Sample(), "shadow-set", "--site-layer", "敷地", "-o", output},
       kExitBadInput,
       "shadow-set needs --at X,Y"},
      {{Sample(), "line-times", "--site-layer", "敷地", "--pitch", "five", "-o", output},
       kExitBadInput,
       "--pitch expects a positive number of metres"},
      {{Sample(), "line-times", "--building-layer", "建物", "-o", output},
       kExitCommandFailed,
       "name the site with --site-layer or --site-handle"},
  };
  ExpectRefusals(refusals, output);
}

}  // namespace
}  // namespace vorn::cli
