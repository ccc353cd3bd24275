#pragma once

// What a worksheet reader may offer beside its cells one by one: where they end, as the
// spreadsheet application's UsedRange does, and a block of them in one call. No lookup needs
// either; the workbook check and the lookups read a worksheet in far fewer calls with them.

#include <cstdint>
#include <vector>

#include "core/platform/spreadsheet.h"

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

// Offered beside Worksheet by a reader that hands a block of cells in one call, as
// Range("A1:E9").Value2 does: row by row, each row from its first column to its last.
class CellBlock {
 public:
  virtual ~CellBlock() = default;
  // Columns are single letters; rows count from 1, first <= last.
  virtual std::vector<CellValue> Values(char firstColumn, char lastColumn, std::int32_t firstRow,
                                        std::int32_t lastRow) = 0;
};

}  // namespace bk::sheet
