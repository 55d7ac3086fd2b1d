/*
 * Sets up the two result grids' headers and column widths, tests grid rows for coordinates, and
 * turns a grid into a table of strings and then into tab-and-CRLF text. GridTable copies every
 * row, the header included, and TableText joins what it copied, so GridText is those two steps in
 * turn.
 */
#include "app/result_grids.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace vorn {

namespace {

void SetCommon(TStringGrid& grid) {
  grid.FixedRows = 1;
  grid.FixedCols = 1;
  grid.DefaultRowHeight = 19;
  grid.Hint = "右クリックで順位反転";
}

}  // namespace

void SetupSkyGrid(TStringGrid& grid) {
  SetCommon(grid);
  grid.FontName = "ＭＳ ゴシック";
  grid.SetColCount(7);
  constexpr std::array<std::string_view, 7> kTitles = {"番号",    " X座標", " Y座標", " 測定点",
                                                       " 測定面", " 内接",  " 外接"};
  constexpr std::array<int, 7> kWidths = {27, 44, 44, 50, 50, 40, 40};
  // The titles and widths arrays must keep the same length as the column count set above, 7, or
  // the loop reads past them.
  for (int c = 0; c < 7; ++c) {
    grid.SetCell(c, 0, std::string(kTitles[c]));
    grid.ColWidths[c] = kWidths[c];
  }
}

void SetupPointGrid(TStringGrid& grid) {
  SetCommon(grid);
  grid.DefaultColWidth = 64;
  grid.SetColCount(11);
  constexpr std::array<std::string_view, 11> kTitles = {
      "番号",      " X座標",    " Y座標",    " 測定点",   " 日影時間", " 入時刻 1",
      " 出時刻 1", " 入時刻 2", " 出時刻 2", " 入時刻 3", " 出時刻 3"};
  for (int c = 0; c < 11; ++c) {
    grid.SetCell(c, 0, std::string(kTitles[c]));
    grid.ColWidths[c] = c == 0 ? 30 : 64;
  }
}

// Row 0 is the header, so it never counts as having an x even though its column 1 holds a title.
bool RowHasX(const TStringGrid& grid, int row) { return row >= 1 && !grid.Cells(1, row).empty(); }

bool RowHasXY(const TStringGrid& grid, int row) {
  return RowHasX(grid, row) && !grid.Cells(2, row).empty();
}

void ReverseRows(TStringGrid& grid) {
  // Swaps pairs from both ends inward: with rows 1 to 4, it swaps 1 with 4 and 2 with 3, then
  // stops. With an odd count, the middle row stays put.
  for (int a = 1, b = grid.RowCount() - 1; a < b; ++a, --b) grid.SwapRows(a, b);
}

std::string GridText(const TStringGrid& grid) { return TableText(GridTable(grid)); }

ResultTable GridTable(const TStringGrid& grid) {
  ResultTable table;
  // The max with 0 keeps a negative row count from turning into a huge unsigned size.
  table.rows.resize(static_cast<std::size_t>(std::max(grid.RowCount(), 0)));
  for (int r = 0; r < grid.RowCount(); ++r) {
    auto& row = table.rows[static_cast<std::size_t>(r)];
    for (int c = 0; c < grid.ColCount(); ++c) row.push_back(grid.Cells(c, r));
  }
  return table;
}

std::string TableText(const ResultTable& table) {
  std::string text;
  for (const auto& row : table.rows) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      // A tab goes only between cells, so a row "a","b","c" becomes "a\tb\tc\r\n" with no trailing
      // tab.
      if (c > 0) text += '\t';
      text += row[c];
    }
    text += "\r\n";
  }
  return text;
}

}  // namespace vorn
