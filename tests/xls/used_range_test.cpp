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
    const auto values = block.Values('A', 'E', 1, last);
    ASSERT_EQ(values.size(), static_cast<std::size_t>(last) * 5) << c.file;
    int filled = 0;
    for (std::int32_t row = 1; row <= last; ++row) {
      for (char column = 'A'; column <= 'E'; ++column) {
        const auto& v = values[static_cast<std::size_t>(row - 1) * 5 + (column - 'A')];
        EXPECT_EQ(v, sheet->Range(std::string(1, column) + std::to_string(row)))
            << c.file << " " << column << row;
        filled += !v.isEmpty();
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

}  // namespace
}  // namespace bk::xls
