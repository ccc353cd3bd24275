#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/used_range.h"
#include "support.h"
#include "xls/spreadsheet.h"

namespace bk::xls {
namespace {

// Where the cells end is what the file holds, not what its DIMENSIONS record claims.
TEST(UsedRange, LastRowIsTheLastCellTheFileHolds) {
  struct Case {
    const char* file;
    std::int16_t sheet;
    std::int32_t last;
  };
  const Case cases[] = {
      {"blanks_gap_number_in_text.xls", 1, 6},
      {"huge_dimensions_few_cells.xls", 1, 65536},
      {"positions_not_names.xls", 1, 1},
      {"one_fault_of_each_kind.xls", 2, 1322},
  };
  for (const auto& c : cases) {
    Spreadsheet spreadsheet;
    auto sheet = spreadsheet.bind(test::fixture(c.file))->Worksheets(c.sheet);
    auto* used = dynamic_cast<sheet::UsedRange*>(sheet.get());
    ASSERT_NE(used, nullptr) << c.file;
    EXPECT_EQ(used->LastUsedRow(), c.last) << c.file;
  }
}

// A block holds what the cells hold one by one, row by row; a block off the worksheet is
// refused.
TEST(CellBlock, ValuesAreTheCellsRowByRow) {
  struct Case {
    const char* file;
    std::int16_t sheet;
  };
  const Case cases[] = {{"rk_mulrk_boolerr.xls", 1},
                        {"formula_cached_results.xls", 1},
                        {"one_fault_of_each_kind.xls", 2},
                        {"one_fault_of_each_kind.xls", 4}};
  for (const auto& c : cases) {
    Spreadsheet spreadsheet;
    auto sheet = spreadsheet.bind(test::fixture(c.file))->Worksheets(c.sheet);
    auto& block = dynamic_cast<sheet::CellBlock&>(*sheet);
    const std::int32_t last = dynamic_cast<sheet::UsedRange&>(*sheet).LastUsedRow();
    // Whole rows, and blocks with cells on either side of them.
    const struct {
      char first, last;
      std::int32_t top;
    } blocks[] = {{'A', 'E', 1}, {'B', 'C', 2}, {'D', 'D', 1}};
    int filled = 0;
    for (const auto& b : blocks) {
      const auto values = block.Values(b.first, b.last, b.top, last);
      const std::size_t width = static_cast<std::size_t>(b.last - b.first + 1);
      ASSERT_EQ(values.size(), static_cast<std::size_t>(last - b.top + 1) * width) << c.file;
      for (std::int32_t row = b.top; row <= last; ++row) {
        for (char column = b.first; column <= b.last; ++column) {
          const auto& v = values[static_cast<std::size_t>(row - b.top) * width +
                                 static_cast<std::size_t>(column - b.first)];
          EXPECT_EQ(v, sheet->Range(std::string(1, column) + std::to_string(row)))
              << c.file << " " << column << row;
          filled += !v.isEmpty();
        }
      }
    }
    EXPECT_GT(filled, 0) << c.file;
    EXPECT_EQ(block.Values('B', 'B', 3, 3), (std::vector<sheet::CellValue>{sheet->Range("B3")}));
  }
  Spreadsheet spreadsheet;
  auto sheet = spreadsheet.bind(test::fixture("rk_mulrk_boolerr.xls"))->Worksheets(1);
  auto& block = dynamic_cast<sheet::CellBlock&>(*sheet);
  EXPECT_THROW(block.Values('A', 'E', 0, 3), AutomationError);
  EXPECT_THROW(block.Values('A', 'E', 5, 3), AutomationError);
  EXPECT_THROW(block.Values('E', 'A', 1, 3), AutomationError);
  EXPECT_THROW(block.Values('A', 'E', 1, 65537), AutomationError);
}

// One worksheet read cell by cell down its columns, up them and back and forth gives each
// cell what the block holds, whatever the reads before it.
TEST(CellBlock, CellsReadInAnyOrderAreTheBlocks) {
  Spreadsheet spreadsheet;
  auto sheet = spreadsheet.bind(test::fixture("one_fault_of_each_kind.xls"))->Worksheets(2);
  const std::int32_t last = dynamic_cast<sheet::UsedRange&>(*sheet).LastUsedRow();
  const auto values = dynamic_cast<sheet::CellBlock&>(*sheet).Values('A', 'E', 1, last);
  std::vector<std::pair<char, std::int32_t>> order;
  for (char column = 'A'; column <= 'E'; ++column) {
    for (std::int32_t row = 1; row <= last; ++row) order.push_back({column, row});
    for (std::int32_t row = last; row >= 1; --row) order.push_back({column, row});
  }
  for (std::int32_t row = 1; row <= last; row += 7) {
    order.push_back({'E', row});
    order.push_back({'A', last + 1 - row});
  }
  int filled = 0;
  for (const auto& [column, row] : order) {
    const auto v = sheet->Range(std::string(1, column) + std::to_string(row));
    EXPECT_EQ(
        v, values[static_cast<std::size_t>(row - 1) * 5 + static_cast<std::size_t>(column - 'A')])
        << column << row;
    filled += !v.isEmpty();
  }
  EXPECT_GT(filled, 100);
}

}  // namespace
}  // namespace bk::xls
