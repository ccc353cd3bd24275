#pragma once

// Cell addresses as Range takes them: column letters, then the row number in decimal ("A2").

#include <cstdint>
#include <string>
#include <string_view>

namespace bk::xls {

// Counted from 0, as the file stores them.
struct CellAddress {
  std::uint16_t row = 0;
  std::uint16_t column = 0;
  bool operator==(const CellAddress&) const = default;
};

inline constexpr std::uint32_t kRows = 65536;   // an Excel 97-2003 worksheet: rows 1 … 65536
inline constexpr std::uint32_t kColumns = 256;  // columns A … IV

enum class AddressFault { none, malformed, outside };

// Letters in either case, as the spreadsheet application accepts them; no "$", no blanks,
// no leading zero in the row.
AddressFault parseAddress(std::string_view text, CellAddress& out);

// "B7" for row 6, column 1; columns beyond IV are still named (file damage reports need it).
std::string cellName(std::uint32_t row, std::uint32_t column);

}  // namespace bk::xls
