#pragma once

// What a worksheet reader may know beside its cells: where they end, as the spreadsheet
// application's UsedRange does. No lookup needs it; a walk below a list's end stops there
// instead of reading every row a worksheet can have.

#include <cstdint>

namespace bk::sheet {

// Rows a worksheet can have in the workbook format the tool reads.
inline constexpr std::int32_t kZeilenJeBlatt = 65536;

// Offered beside Worksheet by a reader that can tell.
class UsedRange {
 public:
  virtual ~UsedRange() = default;
  // The last row that holds a cell, 0 for an empty worksheet.
  virtual std::int32_t LastUsedRow() = 0;
};

}  // namespace bk::sheet
