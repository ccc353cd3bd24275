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
#include <memory>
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

// BK_MUTANTS=n tries n of each kind instead, for a longer search by hand.
const std::size_t kEach = [] {
  const char* n = std::getenv("BK_MUTANTS");
  return n ? std::stoul(n) : std::size_t{400};
}();

// A damaged copy; where bytes were inserted, those after them are the same bytes moved on.
struct Mutant {
  Bytes bytes;
  std::size_t insertedAt = SIZE_MAX;
  std::size_t inserted = 0;
  explicit Mutant(Bytes b) : bytes(std::move(b)) {}
};

// BK_MUTANTS_SEED=n draws other mutants than the fixed ones of the normal run.
std::mt19937 randomFor(std::uint32_t kind) {
  const char* n = std::getenv("BK_MUTANTS_SEED");
  return std::mt19937(kind + (n ? static_cast<std::uint32_t>(std::stoul(n)) * 1000 : 0));
}

// The sample workbook and its copies as real spreadsheet programs save it.
struct Subject {
  const char* name;
  std::string path;
  std::size_t share;  // of the mutants of each kind: 1 all, 2 half
};

class Mutants : public testing::TestWithParam<Subject> {
 protected:
  struct State {
    Bytes original;
    std::vector<Cell> cells;
    std::vector<std::size_t> map;
    WorkbookData reference;
  };

  void SetUp() override {
    static std::map<std::string, std::unique_ptr<State>> states;
    auto& state = states[GetParam().path];
    if (!state) {
      state = std::make_unique<State>();
      state->original = test::bytesOf(GetParam().path);
      state->cells = cellsOf(state->original);
      state->map = streamToFile(state->original);
      state->reference = parseWorkbook(state->original, "Blattkopf.xls");
    }
    state_ = state.get();
  }

  // Reads a mutant and judges it; a wrong read is described in `why`.
  Outcome judge(const Mutant& m, std::string& why) const {
    const Bytes& mutant = m.bytes;
    WorkbookData data;
    try {
      data = parseWorkbook(mutant, "Blattkopf.xls");
    } catch (const AutomationError& e) {
      EXPECT_NE(e.reason().find("Die Arbeitsmappe »Blattkopf.xls«"), std::string::npos)
          << e.reason();
      return Outcome::refused;
    }
    const auto& ref = state_->reference.sheets;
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
    for (const Cell& c : state_->cells) {
      const auto got = data.sheets[c.sheet].cell(c.row, c.column);
      if (got == ref[c.sheet].cell(c.row, c.column)) continue;
      const bool own = std::any_of(c.own.begin(), c.own.end(), [&](std::size_t at) {
        const std::size_t now = at >= m.insertedAt ? at + m.inserted : at;
        return now >= mutant.size() || mutant[now] != original()[at];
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

  void run(const char* kind, const std::vector<Mutant>& mutants) const {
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
               k < std::min(mutants[i].bytes.size(), original().size()) && shown < 8; ++k) {
            if (mutants[i].bytes[k] == original()[k]) continue;
            const auto& map = state_->map;
            const auto in = std::find(map.begin(), map.end(), k);
            std::cout << " " << k << "→" << (in == map.end() ? -1 : in - map.begin());
            ++shown;
          }
          std::cout << "\n";
          break;
      }
    }
    std::cout << "[ Mutanten ] " << GetParam().name << ", " << kind << ": " << mutants.size()
              << ", davon " << f.refused << " abgelehnt, " << f.trueData
              << " gültig mit wahren Daten, " << f.ownBytesChanged
              << " gültig mit geänderten Werten an geänderten Bytes, " << f.fewerCells
              << " gültig mit Zellen zu wenig, " << f.wrong << " gültig mit falschen Zellen\n";
    EXPECT_GT(f.refused, 0) << kind;
  }

  const Bytes& original() const { return state_->original; }
  std::size_t each() const { return kEach / GetParam().share; }

 private:
  const State* state_ = nullptr;
};

TEST_P(Mutants, TheOriginalItselfIsAttributedCompletely) {
  std::size_t cells = 0;
  const auto data = parseWorkbook(original(), "Blattkopf.xls");
  for (const auto& s : data.sheets) cells += s.cellCount();
  std::string why;
  EXPECT_EQ(judge(Mutant(original()), why), Outcome::trueData) << why;
  EXPECT_GT(cells, 8000u);
}

TEST_P(Mutants, ChangedBytes) {
  auto random = randomFor(13);
  std::vector<Mutant> mutants;
  for (std::size_t i = 0; i < each(); ++i) {
    Bytes m = original();
    const std::size_t changes = 1 + random() % 3;
    for (std::size_t j = 0; j < changes; ++j) {
      m[random() % m.size()] ^= static_cast<unsigned char>(1 + random() % 255);
    }
    mutants.emplace_back(std::move(m));
  }
  run("Bytes geändert", mutants);
}

TEST_P(Mutants, ZeroedSectors) {
  auto random = randomFor(17);
  std::vector<Mutant> mutants;
  const std::size_t sectors = original().size() / 512;
  for (std::size_t i = 0; i < each(); ++i) {
    Bytes m = original();
    // Every sector once, then runs of two to four sectors.
    const std::size_t first = i < sectors ? i : random() % sectors;
    const std::size_t count = i < sectors ? 1 : 2 + random() % 3;
    const std::size_t end = std::min(m.size(), (first + count) * 512);
    std::fill(m.begin() + static_cast<std::ptrdiff_t>(first * 512),
              m.begin() + static_cast<std::ptrdiff_t>(end), 0);
    mutants.emplace_back(std::move(m));
  }
  run("Sektoren genullt", mutants);
}

TEST_P(Mutants, DuplicatedChunks) {
  auto random = randomFor(19);
  std::vector<Mutant> mutants;
  for (std::size_t i = 0; i < each(); ++i) {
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
        Mutant inserted(std::move(m));
        inserted.insertedAt = from + length;
        inserted.inserted = length;
        mutants.push_back(std::move(inserted));
        continue;
      }
    }
    mutants.emplace_back(std::move(m));
  }
  run("Abschnitte doppelt", mutants);
}

TEST_P(Mutants, Truncated) {
  auto random = randomFor(23);
  std::vector<Mutant> mutants;
  for (std::size_t i = 0; i < each(); ++i) {
    // Half anywhere, half within the last eight sectors, where a cut is hardest to notice.
    const std::size_t size = original().size();
    const std::size_t cut = i % 2 ? random() % size : size - 1 - random() % 4096;
    mutants.emplace_back(
        Bytes(original().begin(), original().begin() + static_cast<std::ptrdiff_t>(cut)));
  }
  run("abgeschnitten", mutants);
}

INSTANTIATE_TEST_SUITE_P(
    Producers, Mutants,
    testing::Values(Subject{"Beispielmappe", BK_SAMPLE_WORKBOOK, 1},
                    Subject{"LibreOffice", test::fixture("libreoffice_sample.xls"), 2},
                    Subject{"Gnumeric", test::fixture("gnumeric_sample.xls"), 2}),
    [](const testing::TestParamInfo<Subject>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bk::xls
