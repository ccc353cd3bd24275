#include "xls/address.h"

namespace bk::xls {

AddressFault parseAddress(std::string_view text, CellAddress& out) {
  std::size_t i = 0;
  std::uint32_t column = 0;
  bool outside = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') break;
    // Stop counting once past IV so that a long run of letters cannot overflow.
    if (!outside) column = column * 26 + static_cast<std::uint32_t>(c - 'A' + 1);
    if (column > kColumns) outside = true;
  }
  if (i == 0 || i == text.size() || text[i] == '0') return AddressFault::malformed;
  std::uint32_t row = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return AddressFault::malformed;
    if (!outside) row = row * 10 + static_cast<std::uint32_t>(c - '0');
    if (row > kRows) outside = true;
  }
  if (outside) return AddressFault::outside;
  out.row = static_cast<std::uint16_t>(row - 1);
  out.column = static_cast<std::uint16_t>(column - 1);
  return AddressFault::none;
}

std::string cellName(std::uint32_t row, std::uint32_t column) {
  std::string letters;
  for (std::uint32_t n = column + 1; n > 0; n = (n - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  }
  return letters + std::to_string(row + 1);
}

}  // namespace bk::xls
