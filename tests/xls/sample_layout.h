#pragma once

// Where the sample workbook keeps what: the file bytes of its workbook stream, and every cell
// with the file bytes its value is read from. The sample's container is a plain one (512-byte
// sectors, FAT in the header's list), which these helpers rely on and check.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bk::xls::test {

using Bytes = std::vector<unsigned char>;

inline std::uint32_t le16(const Bytes& b, std::size_t at) {
  return b[at] | (std::uint32_t{b[at + 1]} << 8);
}
inline std::uint32_t le32(const Bytes& b, std::size_t at) {
  return le16(b, at) | (le16(b, at + 2) << 16);
}

// Where each byte of the workbook stream lies in the file.
inline std::vector<std::size_t> streamToFile(const Bytes& file) {
  EXPECT_EQ(le16(file, 30), 9u) << "sector size";
  const auto sector = [](std::uint32_t n) { return (std::size_t{n} + 1) * 512; };
  std::vector<std::uint32_t> fat;
  const std::uint32_t fatSectors = le32(file, 0x2C);
  EXPECT_LE(fatSectors, 109u);
  for (std::uint32_t i = 0; i < fatSectors; ++i) {
    const std::size_t at = sector(le32(file, 0x4C + 4 * i));
    for (std::size_t j = 0; j < 512; j += 4) fat.push_back(le32(file, at + j));
  }
  const auto chain = [&](std::uint32_t start) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t n = start; n < fat.size() && out.size() <= fat.size(); n = fat[n]) {
      out.push_back(n);
    }
    return out;
  };
  for (const std::uint32_t dir : chain(le32(file, 0x30))) {
    for (std::size_t e = sector(dir); e < sector(dir) + 512; e += 128) {
      std::string name;
      for (std::size_t i = 0; i < 16 && file[e + 2 * i]; ++i)
        name += static_cast<char>(file[e + 2 * i]);
      if (name != "Workbook") continue;
      const std::uint32_t size = le32(file, e + 120);
      EXPECT_GE(size, 4096u) << "not in the mini stream";
      std::vector<std::size_t> map;
      for (const std::uint32_t n : chain(le32(file, e + 116))) {
        for (std::size_t i = 0; i < 512 && map.size() < size; ++i) map.push_back(sector(n) + i);
      }
      return map;
    }
  }
  ADD_FAILURE() << "no stream Workbook";
  return {};
}

inline Bytes streamOf(const Bytes& file, const std::vector<std::size_t>& map) {
  Bytes s;
  s.reserve(map.size());
  for (const std::size_t at : map) s.push_back(file[at]);
  return s;
}

struct Cell {
  enum class Kind { text, number, rk };  // LABELSST, NUMBER, RK or one of a MULRK
  Kind kind;
  std::size_t sheet;
  std::uint16_t row, column;
  std::vector<std::size_t> own;  // the file bytes its value is read from
};

// Every cell of the sample with the file bytes its value comes from. The sample holds shared
// strings, numbers, RK and MULRK cells only; anything else fails the test so that it is extended.
inline std::vector<Cell> cellsOf(const Bytes& file) {
  const auto map = streamToFile(file);
  const Bytes s = streamOf(file, map);
  std::vector<Cell> cells;
  std::vector<std::pair<std::size_t, std::size_t>> strings;  // stream range of each SST string
  std::map<std::size_t, std::size_t> sheetAt;                // stream offset -> worksheet index
  std::vector<std::size_t> boundSheets;
  std::size_t sheet = 0;
  const auto range = [&](std::size_t from, std::size_t to) {
    std::vector<std::size_t> own;
    for (std::size_t i = from; i < to; ++i) own.push_back(map[i]);
    return own;
  };
  for (std::size_t pos = 0; pos + 4 <= s.size();) {
    const std::uint32_t type = le16(s, pos), length = le16(s, pos + 2);
    const std::size_t d = pos + 4;
    if (type == 0 && length == 0) break;  // the padding after the last sheet
    switch (type) {
      case 0x0085:
        boundSheets.push_back(le32(s, d));
        sheetAt[le32(s, d)] = boundSheets.size() - 1;
        break;
      case 0x0809:
        if (auto it = sheetAt.find(pos); it != sheetAt.end()) sheet = it->second;
        break;
      case 0x00FC: {
        // Strings across CONTINUE seams: a seam inside the characters brings a fresh option
        // byte; the sample's strings carry no rich text or phonetic data.
        std::size_t end = d + length, at = d + 8;
        const std::uint32_t unique = le32(s, d + 4);
        while (strings.size() < unique) {
          if (at == end) {  // a seam between strings
            end = at + 4 + le16(s, at + 2);
            at += 4;
          }
          const std::size_t start = at;
          std::size_t count = le16(s, at);
          bool wide = s[at + 2] & 1;
          EXPECT_EQ(s[at + 2] & 0x0C, 0) << "rich text in the sample";
          at += 3;
          while (count > 0) {
            if (at == end) {
              end = at + 4 + le16(s, at + 2);
              wide = s[at + 4] & 1;
              at += 5;
            }
            const std::size_t fit = std::min<std::size_t>(count, (end - at) / (wide ? 2 : 1));
            at += fit * (wide ? 2 : 1);
            count -= fit;
          }
          strings.emplace_back(start, at);
        }
        break;
      }
      case 0x00FD: {
        auto own = range(d + 6, d + 10);
        const auto [from, to] = strings.at(le32(s, d + 6));
        const auto text = range(from, to);
        own.insert(own.end(), text.begin(), text.end());
        cells.push_back({Cell::Kind::text, sheet, static_cast<std::uint16_t>(le16(s, d)),
                         static_cast<std::uint16_t>(le16(s, d + 2)), own});
        break;
      }
      case 0x0203:
      case 0x027E:
        cells.push_back({type == 0x0203 ? Cell::Kind::number : Cell::Kind::rk, sheet,
                         static_cast<std::uint16_t>(le16(s, d)),
                         static_cast<std::uint16_t>(le16(s, d + 2)), range(d + 6, d + length)});
        break;
      case 0x00BD: {
        const std::uint32_t first = le16(s, d + 2);
        for (std::size_t i = 0; i < (length - 6) / 6; ++i) {
          cells.push_back({Cell::Kind::rk, sheet, static_cast<std::uint16_t>(le16(s, d)),
                           static_cast<std::uint16_t>(first + i),
                           range(d + 4 + 6 * i + 2, d + 4 + 6 * i + 6)});
        }
        break;
      }
      case 0x0006:
      case 0x0204:
      case 0x00D6:
      case 0x0201:
      case 0x00BE:
      case 0x0205:
        ADD_FAILURE() << "the sample holds a record this test does not attribute: " << type;
        break;
      default:
        break;
    }
    pos = d + length;
  }
  return cells;
}

}  // namespace bk::xls::test
