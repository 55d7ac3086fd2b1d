// The command table as the one place a command is described, and what the run reads from the
// form's results rather than from its grids: the report, the verdict, the lines printed.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "batch_fixture.h"
#include "cli/batch_commands.h"
#include "cli/batch_options.h"
#include "test_files.h"

namespace vorn::cli {
namespace {

using BatchTable = BatchTest;

// Every row says how its sheet reads and what each of its steps runs; names and titles are
// each one command's.
TEST_F(BatchTable, EveryRowHasItsSheetAndItsSteps) {
  std::set<std::string> names;
  for (const BatchCommand& row : BatchCommands()) {
    EXPECT_TRUE(names.insert(std::string(row.name)).second) << row.name;
    EXPECT_EQ(FindBatchCommand(row.name), &row);
    EXPECT_FALSE(row.sheetTitle.empty()) << row.name;
    const auto steps = StepsOf(row);
    ASSERT_FALSE(steps.empty()) << row.name;
    for (const BatchStep& step : steps) {
      EXPECT_NE(step.sheet, nullptr) << row.name;
      EXPECT_NE(step.run, nullptr) << row.name;
      EXPECT_FALSE(step.sheetTitle.empty()) << row.name;
    }
    if (row.steps == nullptr) {
      EXPECT_EQ(steps.front().sheetTitle, row.sheetTitle) << row.name;
      EXPECT_EQ(steps.front().usesSun, row.usesSun) << row.name;
      EXPECT_EQ(steps.front().places, row.places) << row.name;
    }
  }
  EXPECT_EQ(FindBatchCommand("no-such-command"), nullptr);
}

// A command that needs no drawing may stand first; any other first word is the drawing.
TEST_F(BatchTable, OnlyARowThatNeedsNoDrawingStandsFirst) {
  for (const BatchCommand& row : BatchCommands()) {
    const ParseResult parsed = ParseBatchArguments({std::string(row.name), "--lat", "35:41"});
    if (row.needsDrawing) {
      // The word is taken for the drawing, with no command after it.
      ASSERT_TRUE(parsed.options) << row.name << ": " << parsed.error;
      EXPECT_EQ(parsed.options->drawing, row.name);
      EXPECT_TRUE(parsed.options->commands.empty()) << row.name;
    } else {
      ASSERT_TRUE(parsed.options) << row.name << ": " << parsed.error;
      EXPECT_TRUE(parsed.options->drawing.empty()) << row.name;
      ASSERT_EQ(parsed.options->commands.size(), 1u) << row.name;
      EXPECT_EQ(parsed.options->commands.front(), row.name);
    }
  }
}

// Names given in the point file label the measurement points before anything is judged: the
// verdict printed, the verdict's JSON and the report all speak of the points by those names.
TEST_F(BatchTable, GivenNamesReachTheVerdictTheReportAndThePrintedLines) {
  vorn::testing::WriteFile(dir / "points.csv",
                           "# x,y,z,name\n20000,5000,0,西の角\n40000,5000,0,中央\n"
                           "60000,5000,0,東の角\n");
  ASSERT_EQ(Run({Sample(), "sky", "--building-layer", "建物", "--conforming-layer", "建物",
                 "--points", At("points.csv"), "--margin", "0.5", "--verdict", At("v.json"),
                 "--report", At("r.tsv"), "-o", At("out.dxf"), "--work-dir", At("work")}),
            kExitSuccess)
      << err.str();
  const std::string json = Slurp(dir / "v.json");
  const std::string report = Slurp(dir / "r.tsv");
  for (const char* name : {"西の角", "中央", "東の角"}) {
    EXPECT_NE(json.find(std::string("\"") + name + "\""), std::string::npos) << json;
    EXPECT_NE(report.find(std::string("\t") + name + "\t"), std::string::npos) << report;
  }
  // The same building on both sides never leads itself by half a point.
  EXPECT_NE(out.str().find("判定: NG（余裕 0.500）\n最小差: "), std::string::npos) << out.str();
  const std::string printed = out.str();
  const std::string lead = "最小差: ";
  const std::size_t from = printed.find(lead) + lead.size();
  const std::string closestName = printed.substr(from, printed.find(" （", from) - from);
  EXPECT_TRUE(closestName == "西の角" || closestName == "中央" || closestName == "東の角")
      << out.str();
}

// A run whose commands fill no grid still writes the grid the window shows as its copy command
// gives it: the measurement points' titles.
TEST_F(BatchTable, AReportWithoutAGridCommandIsTheShownGridAsCopied) {
  ASSERT_EQ(Run({Sample(), "hourly", "--building-layer", "建物", "--report", At("r.tsv"), "-o",
                 At("out.dxf"), "--work-dir", At("work")}),
            kExitSuccess)
      << err.str();
  const std::string report = Slurp(dir / "r.tsv");
  EXPECT_EQ(report.substr(0, report.find("\r\n") + 2),
            "番号\t X座標\t Y座標\t 測定点\t 測定面\t 内接\t 外接\r\n");
}

}  // namespace
}  // namespace vorn::cli
