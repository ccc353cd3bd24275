#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace bk::passungen {

// Indexes s … e of a fit letter's block in the deviation table; index i is worksheet row i + 1.
struct Buchstabenblock {
  char buchstabe;
  std::int16_t s;
  std::int16_t e;
};

// All eighteen blocks, in ascending rows.
std::span<const Buchstabenblock> alleBlöcke();

// The block selected by the fit's first character, case-sensitive; none for any other.
std::optional<Buchstabenblock> blockZu(std::string_view passung);

// A table row matches a fit and a nominal size when its designation equals the fit and the
// size lies in (von, bis], or equals von. Rows are tried in ascending order, so a bound that
// two ranges share belongs to the lower one.
bool passt(std::string_view zeilePassung, std::int16_t von, std::int16_t bis,
           std::string_view passung, double nennmaß);

}  // namespace bk::passungen
