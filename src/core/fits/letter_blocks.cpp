#include "core/fits/letter_blocks.h"

#include <array>

namespace bk::passungen {

namespace {
// Fixed numbers, not found by reading the sheet: the gaps after p and G are part of it.
constexpr std::array<Buchstabenblock, 18> kBlöcke{{
    {'f', 1, 79},
    {'F', 80, 148},
    {'g', 149, 201},
    {'h', 202, 430},
    {'H', 431, 659},
    {'k', 660, 768},
    {'K', 769, 822},
    {'m', 823, 875},
    {'M', 876, 927},
    {'n', 928, 980},
    {'j', 981, 1249},
    {'p', 1250, 1318},
    {'r', 1329, 1432},
    {'G', 1433, 1472},
    {'J', 1560, 1797},
    {'N', 1798, 1889},
    {'P', 1890, 1955},
    {'R', 1956, 2056},
}};
}  // namespace

std::span<const Buchstabenblock> alleBlöcke() {
  return kBlöcke;
}

std::optional<Buchstabenblock> blockZu(std::string_view passung) {
  if (passung.empty()) return std::nullopt;
  for (const auto& block : kBlöcke) {
    if (block.buchstabe == passung.front()) return block;
  }
  return std::nullopt;
}

bool passt(std::string_view zeilePassung, std::int16_t von, std::int16_t bis,
           std::string_view passung, double nennmaß) {
  if (zeilePassung != passung) return false;
  return (von < nennmaß && nennmaß <= bis) || nennmaß == von;
}

}  // namespace bk::passungen
