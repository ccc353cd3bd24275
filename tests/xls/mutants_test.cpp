// The sample workbook damaged the ways files on a share get damaged: bytes changed, sectors
// zeroed, chunks duplicated, the file cut short. Every mutant is either refused with our error
// or read with the true cells: none missing, none moved, none added, and a value differs only
// where the bytes it is read from were changed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support.h"
#include "xls/workbook_data.h"

namespace bk::xls {
namespace {

using Bytes = std::vector<unsigned char>;

std::uint32_t le16(const Bytes& b, std::size_t at) {
  return b[at] | (std::uint32_t{b[at + 1]} << 8);
}
std::uint32_t le32(const Bytes& b, std::size_t at) {
  return le16(b, at) | (le16(b, at + 2) << 16);
}

// Where each byte of the workbook stream lies in the file: the sample's container is a plain
// one (512-byte sectors, FAT in the header's list), which this test relies on and checks.
std::vector<std::size_t> streamToFile(const Bytes& file) {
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

Bytes streamOf(const Bytes& file, const std::vector<std::size_t>& map) {
  Bytes s;
  s.reserve(map.size());
  for (const std::size_t at : map) s.push_back(file[at]);
  return s;
}

struct Cell {
  std::size_t sheet;
  std::uint16_t row, column;
  std::vector<std::size_t> own;  // the file bytes its value is read from
};

// Every cell of the sample with the file bytes its value comes from. The sample holds shared
// strings, numbers, RK and MULRK cells only; anything else fails the test so that it is extended.
std::vector<Cell> cellsOf(const Bytes& file) {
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
        cells.push_back({sheet, static_cast<std::uint16_t>(le16(s, d)),
                         static_cast<std::uint16_t>(le16(s, d + 2)), own});
        break;
      }
      case 0x0203:
      case 0x027E:
        cells.push_back({sheet, static_cast<std::uint16_t>(le16(s, d)),
                         static_cast<std::uint16_t>(le16(s, d + 2)), range(d + 6, d + length)});
        break;
      case 0x00BD: {
        const std::uint32_t first = le16(s, d + 2);
        for (std::size_t i = 0; i < (length - 6) / 6; ++i) {
          cells.push_back({sheet, static_cast<std::uint16_t>(le16(s, d)),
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

enum class Outcome { refused, trueData, ownBytesChanged, wrong };

struct Figures {
  int refused = 0, trueData = 0, ownBytesChanged = 0;
};

class Mutants : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    original_ = new Bytes(test::bytesOf(BK_SAMPLE_WORKBOOK));
    cells_ = new std::vector<Cell>(cellsOf(*original_));
    map_ = new std::vector<std::size_t>(streamToFile(*original_));
    reference_ = new WorkbookData(parseWorkbook(*original_, "Blattkopf.xls"));
  }
  static void TearDownTestSuite() {
    delete original_;
    delete cells_;
    delete reference_;
  }

  // Reads a mutant and judges it; a wrong read is described in `why`.
  Outcome judge(const Bytes& mutant, std::string& why) const {
    WorkbookData data;
    try {
      data = parseWorkbook(mutant, "Blattkopf.xls");
    } catch (const AutomationError& e) {
      EXPECT_NE(e.reason().find("Die Arbeitsmappe »Blattkopf.xls«"), std::string::npos)
          << e.reason();
      return Outcome::refused;
    }
    const auto& ref = reference_->sheets;
    if (data.sheets.size() != ref.size()) {
      why = std::to_string(data.sheets.size()) + " Blätter statt " + std::to_string(ref.size());
      return Outcome::wrong;
    }
    for (std::size_t i = 0; i < ref.size(); ++i) {
      if (data.sheets[i].cellCount() != ref[i].cellCount()) {
        why = "Blatt " + std::to_string(i + 1) + ": " + std::to_string(data.sheets[i].cellCount()) +
              " Zellen statt " + std::to_string(ref[i].cellCount());
        return Outcome::wrong;
      }
    }
    bool changed = false;
    for (const Cell& c : *cells_) {
      const auto got = data.sheets[c.sheet].cell(c.row, c.column);
      if (got == ref[c.sheet].cell(c.row, c.column)) continue;
      const bool own = std::any_of(c.own.begin(), c.own.end(), [&](std::size_t at) {
        return at >= mutant.size() || mutant[at] != (*original_)[at];
      });
      if (!own || got == sheet::CellValue()) {
        why = "Blatt " + std::to_string(c.sheet + 1) + ", Zeile " + std::to_string(c.row + 1) +
              ", Spalte " + std::to_string(c.column + 1) +
              " falsch gelesen: " + testing::PrintToString(got) + " statt " +
              testing::PrintToString(ref[c.sheet].cell(c.row, c.column));
        return Outcome::wrong;
      }
      changed = true;
    }
    return changed ? Outcome::ownBytesChanged : Outcome::trueData;
  }

  void run(const char* kind, const std::vector<Bytes>& mutants) const {
    Figures f;
    for (std::size_t i = 0; i < mutants.size(); ++i) {
      std::string why;
      switch (judge(mutants[i], why)) {
        case Outcome::refused:
          ++f.refused;
          break;
        case Outcome::trueData:
          ++f.trueData;
          break;
        case Outcome::ownBytesChanged:
          ++f.ownBytesChanged;
          break;
        case Outcome::wrong:
          ADD_FAILURE() << kind << " Nr. " << i << " gilt als gültig: " << why;
          std::cout << "  geänderte Bytes (Datei → Datenstrom):";
          for (std::size_t k = 0, shown = 0;
               k < std::min(mutants[i].size(), original().size()) && shown < 8; ++k) {
            if (mutants[i][k] == original()[k]) continue;
            const auto in = std::find(map_->begin(), map_->end(), k);
            std::cout << " " << k << "→" << (in == map_->end() ? -1 : in - map_->begin());
            ++shown;
          }
          std::cout << "\n";
          break;
      }
    }
    std::cout << "[ Mutanten ] " << kind << ": " << mutants.size() << ", davon " << f.refused
              << " abgelehnt, " << f.trueData << " gültig mit wahren Daten, " << f.ownBytesChanged
              << " gültig mit geänderten Werten an geänderten Bytes\n";
    EXPECT_GT(f.refused, 0) << kind;
  }

  static const Bytes& original() { return *original_; }

 private:
  static Bytes* original_;
  static std::vector<Cell>* cells_;
  static WorkbookData* reference_;
  static std::vector<std::size_t>* map_;
};

Bytes* Mutants::original_ = nullptr;
std::vector<Cell>* Mutants::cells_ = nullptr;
WorkbookData* Mutants::reference_ = nullptr;
std::vector<std::size_t>* Mutants::map_ = nullptr;

// BK_MUTANTS=n tries n of each kind instead, for a longer search by hand.
const std::size_t kEach = [] {
  const char* n = std::getenv("BK_MUTANTS");
  return n ? std::stoul(n) : std::size_t{400};
}();

TEST_F(Mutants, TheSampleItselfIsAttributedCompletely) {
  std::size_t cells = 0;
  const auto data = parseWorkbook(original(), "Blattkopf.xls");
  for (const auto& s : data.sheets) cells += s.cellCount();
  std::string why;
  EXPECT_EQ(judge(original(), why), Outcome::trueData) << why;
  EXPECT_GT(cells, 8000u);
}

TEST_F(Mutants, ChangedBytes) {
  std::mt19937 random(13);
  std::vector<Bytes> mutants;
  for (std::size_t i = 0; i < kEach; ++i) {
    Bytes m = original();
    const std::size_t changes = 1 + random() % 3;
    for (std::size_t j = 0; j < changes; ++j) {
      m[random() % m.size()] ^= static_cast<unsigned char>(1 + random() % 255);
    }
    mutants.push_back(std::move(m));
  }
  run("Bytes geändert", mutants);
}

TEST_F(Mutants, ZeroedSectors) {
  std::mt19937 random(17);
  std::vector<Bytes> mutants;
  const std::size_t sectors = original().size() / 512;
  for (std::size_t i = 0; i < kEach; ++i) {
    Bytes m = original();
    // Every sector once, then runs of two to four sectors.
    const std::size_t first = i < sectors ? i : random() % sectors;
    const std::size_t count = i < sectors ? 1 : 2 + random() % 3;
    const std::size_t end = std::min(m.size(), (first + count) * 512);
    std::fill(m.begin() + static_cast<std::ptrdiff_t>(first * 512),
              m.begin() + static_cast<std::ptrdiff_t>(end), 0);
    mutants.push_back(std::move(m));
  }
  run("Sektoren genullt", mutants);
}

TEST_F(Mutants, DuplicatedChunks) {
  std::mt19937 random(19);
  std::vector<Bytes> mutants;
  for (std::size_t i = 0; i < kEach; ++i) {
    Bytes m = original();
    const std::size_t size = m.size();
    switch (i % 3) {
      case 0: {  // a sector written a second time over another
        const std::size_t from = random() % (size / 512), to = random() % (size / 512);
        std::copy_n(original().begin() + static_cast<std::ptrdiff_t>(from * 512), 512,
                    m.begin() + static_cast<std::ptrdiff_t>(to * 512));
        break;
      }
      case 1: {  // any chunk copied over another place
        const std::size_t length = 1 + random() % 2048;
        const std::size_t from = random() % (size - length), to = random() % (size - length);
        std::copy_n(original().begin() + static_cast<std::ptrdiff_t>(from), length,
                    m.begin() + static_cast<std::ptrdiff_t>(to));
        break;
      }
      default: {  // a chunk repeated right after itself
        const std::size_t length = 1 + random() % 2048;
        const std::size_t from = random() % (size - length);
        m.insert(m.begin() + static_cast<std::ptrdiff_t>(from + length),
                 original().begin() + static_cast<std::ptrdiff_t>(from),
                 original().begin() + static_cast<std::ptrdiff_t>(from + length));
        break;
      }
    }
    mutants.push_back(std::move(m));
  }
  run("Abschnitte doppelt", mutants);
}

TEST_F(Mutants, Truncated) {
  std::mt19937 random(23);
  std::vector<Bytes> mutants;
  for (std::size_t i = 0; i < kEach; ++i) {
    // Half anywhere, half within the last eight sectors, where a cut is hardest to notice.
    const std::size_t size = original().size();
    const std::size_t cut = i % 2 ? random() % size : size - 1 - random() % 4096;
    mutants.emplace_back(original().begin(), original().begin() + static_cast<std::ptrdiff_t>(cut));
  }
  run("abgeschnitten", mutants);
}

}  // namespace
}  // namespace bk::xls
