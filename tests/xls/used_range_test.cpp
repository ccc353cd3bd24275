#include <gtest/gtest.h>

#include <cstdint>
#include <string>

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

}  // namespace
}  // namespace bk::xls
