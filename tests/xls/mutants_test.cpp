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

#include "sample_layout.h"
#include "support.h"
#include "xls/workbook_data.h"

namespace bk::xls {
namespace {

using test::Bytes;
using test::Cell;
using test::cellsOf;
using test::streamToFile;

// fewerCells and wrong fail the test: a worksheet or cells missing, or other cells than the true.
enum class Outcome { refused, trueData, ownBytesChanged, fewerCells, wrong };

struct Figures {
  int refused = 0, trueData = 0, ownBytesChanged = 0, fewerCells = 0, wrong = 0;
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
      return data.sheets.size() < ref.size() ? Outcome::fewerCells : Outcome::wrong;
    }
    for (std::size_t i = 0; i < ref.size(); ++i) {
      if (data.sheets[i].cellCount() != ref[i].cellCount()) {
        why = "Blatt " + std::to_string(i + 1) + ": " + std::to_string(data.sheets[i].cellCount()) +
              " Zellen statt " + std::to_string(ref[i].cellCount());
        return data.sheets[i].cellCount() < ref[i].cellCount() ? Outcome::fewerCells
                                                               : Outcome::wrong;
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
      const Outcome outcome = judge(mutants[i], why);
      switch (outcome) {
        case Outcome::refused:
          ++f.refused;
          break;
        case Outcome::trueData:
          ++f.trueData;
          break;
        case Outcome::ownBytesChanged:
          ++f.ownBytesChanged;
          break;
        case Outcome::fewerCells:
        case Outcome::wrong:
          ++(outcome == Outcome::wrong ? f.wrong : f.fewerCells);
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
              << " gültig mit geänderten Werten an geänderten Bytes, " << f.fewerCells
              << " gültig mit Zellen zu wenig, " << f.wrong << " gültig mit falschen Zellen\n";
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
