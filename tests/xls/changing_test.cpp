// A workbook saved over while it is read: every read gives one whole version of the file or
// tells that the file kept changing, never cells of two versions; and a copy replaced with the
// same size and modification time is noticed by its content.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "sample_layout.h"
#include "support.h"
#include "xls/spreadsheet.h"

namespace bk::xls {
namespace {

using test::Bytes;
using test::Cell;

constexpr const char* kChanging = "änderte sich bei jedem Lesen";

std::string addressOf(const Cell& c) {
  std::string letters;
  for (unsigned n = c.column + 1u; n > 0; n = (n - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  }
  return letters + std::to_string(c.row + 1);
}

class ChangingWorkbook : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const Bytes a = test::bytesOf(BK_SAMPLE_WORKBOOK);
    Bytes b = a;
    // The second version differs in every number, and numbers are in every part of the file.
    std::vector<Cell> numbers;
    for (const Cell& c : test::cellsOf(a)) {
      if (c.kind == Cell::Kind::text) continue;
      // The lowest bit of a double's mantissa; in an RK value the lowest bit of its number.
      b[c.own[0]] ^= c.kind == Cell::Kind::number ? 0x01 : 0x04;
      numbers.push_back(c);
    }
    versions_ = new std::vector<Bytes>{a, b};
    numbers_ = new std::vector<Cell>(std::move(numbers));
    addresses_ = new std::vector<std::string>;
    for (const Cell& c : *numbers_) addresses_->push_back(addressOf(c));
    Spreadsheet reader;
    test::TempDir dir;
    values_ = new std::vector<std::vector<sheet::CellValue>>;
    for (const Bytes& v : *versions_) {
      const std::string path = dir.file("v.xls");
      test::writeBytes(path, v);
      values_->push_back(valuesOf(*reader.bind(path)));
      reader.bind(path)->Close();
    }
  }
  static void TearDownTestSuite() {
    delete versions_;
    delete numbers_;
    delete addresses_;
    delete values_;
  }

  static std::vector<sheet::CellValue> valuesOf(sheet::Workbook& book) {
    std::vector<sheet::CellValue> values;
    values.reserve(numbers_->size());
    std::vector<std::shared_ptr<sheet::Worksheet>> sheets;
    for (std::size_t i = 0; i < numbers_->size(); ++i) {
      const Cell& c = (*numbers_)[i];
      while (sheets.size() <= c.sheet) {
        sheets.push_back(book.Worksheets(static_cast<std::int16_t>(sheets.size() + 1)));
      }
      values.push_back(sheets[c.sheet]->Range((*addresses_)[i]));
    }
    return values;
  }

  // 0 or 1 for the version read, -1 for a mix of both.
  static int versionOf(const std::vector<sheet::CellValue>& values) {
    for (int v = 0; v < 2; ++v) {
      if (values == (*values_)[static_cast<std::size_t>(v)]) return v;
    }
    return -1;
  }

  static std::vector<Bytes>* versions_;
  static std::vector<Cell>* numbers_;
  static std::vector<std::string>* addresses_;
  static std::vector<std::vector<sheet::CellValue>>* values_;
  test::TempDir dir;
  std::string path = dir.file("Blattkopf.xls");
};

std::vector<Bytes>* ChangingWorkbook::versions_ = nullptr;
std::vector<Cell>* ChangingWorkbook::numbers_ = nullptr;
std::vector<std::string>* ChangingWorkbook::addresses_ = nullptr;
std::vector<std::vector<sheet::CellValue>>* ChangingWorkbook::values_ = nullptr;

TEST_F(ChangingWorkbook, TheTwoVersionsDifferInCellsAllOverTheFile) {
  ASSERT_EQ(values_->size(), 2u);
  std::size_t differing = 0, first = SIZE_MAX, last = 0;
  for (std::size_t i = 0; i < numbers_->size(); ++i) {
    if ((*values_)[0][i] == (*values_)[1][i]) continue;
    ++differing;
    first = std::min(first, (*numbers_)[i].own[0]);
    last = std::max(last, (*numbers_)[i].own[0]);
  }
  EXPECT_EQ(differing, numbers_->size());
  EXPECT_GT(numbers_->size(), 1000u);
  // A save torn anywhere between them shows as a mix: from the first tenth to the last one.
  const std::size_t size = (*versions_)[0].size();
  EXPECT_LT(first, size / 10);
  EXPECT_GT(last, size - size / 10);
  std::cout << "[ Fassungen ] " << differing << " Zahlen verschieden, von Byte " << first << " bis "
            << last << " von " << size << "\n";
}

// An editor saving over the file in place while the tool reads it, at each point where the
// reader must catch it; the file was read half saved. Each read gives one whole version (the
// finished save), or after a few tries the notice; never cells of both.
TEST_F(ChangingWorkbook, ASaveOverTheFileWhileItIsReadGivesOneVersionOrTheNotice) {
  const Bytes& before = (*versions_)[0];
  const Bytes& after = (*versions_)[1];
  const std::size_t half = before.size() / 2;
  Bytes halfSaved(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(half));
  halfSaved.insert(halfSaved.end(), before.begin() + static_cast<std::ptrdiff_t>(half),
                   before.end());

  const auto inPlace = [this](const Bytes& bytes, std::size_t from) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::size_t n = bytes.size() - from;
    ASSERT_EQ(::pwrite(fd, bytes.data() + from, n, static_cast<off_t>(from)),
              static_cast<ssize_t>(n));
    ::close(fd);
  };
  const auto finishSave = [&] { inPlace(after, half); };
  const auto replaceByRename = [&] {
    const std::string fresh = path + ".neu";
    test::writeBytes(fresh, after);
    std::filesystem::rename(fresh, path);
  };

  struct Case {
    const char* what;
    int when;  // 1 after the first read, 2 before the confirming one
    std::function<void()> save;
    bool everyTime;  // at every read, not only the first
  };
  const Case cases[] = {
      {"the save finished right after the first read", 1, finishSave, false},
      {"the save finished before the confirming read", 2, finishSave, false},
      {"the file replaced by a renamed copy after the first read", 1, replaceByRename, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::writeBytes(path, halfSaved);
    Spreadsheet tool;
    int saves = 0;
    tool.duringReads([&](int when) {
      if (when == c.when && saves == 0) {
        ++saves;
        c.save();
      }
    });
    auto book = tool.bind(path);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(versionOf(valuesOf(*book)), 1);
    EXPECT_EQ(tool.parseCount(), 1);
  }

  // Saved anew after every first read: the same bytes twice never come.
  test::writeBytes(path, before);
  Spreadsheet tool;
  int saves = 0;
  tool.duringReads([&](int when) {
    if (when == 1) inPlace((*versions_)[static_cast<std::size_t>(++saves % 2)], 0);
  });
  try {
    tool.bind(path);
    ADD_FAILURE() << "no error";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.reason(), "Die Arbeitsmappe »" + path + "« " + kChanging +
                              " (sie wird wohl gerade gespeichert); bitte versuchen Sie es gleich "
                              "noch einmal");
  }
  EXPECT_EQ(saves, 5);
  EXPECT_EQ(tool.parseCount(), 0);
}

TEST_F(ChangingWorkbook, ASameSizeReplacementKeepingTheTimeIsNoticedByItsContent) {
  test::writeBytes(path, (*versions_)[0]);
  Spreadsheet tool;
  const auto time = std::filesystem::last_write_time(path);
  tool.bind(path)->Close();
  test::writeBytes(path, (*versions_)[1]);
  std::filesystem::last_write_time(path, time);
  ASSERT_EQ(std::filesystem::file_size(path), (*versions_)[0].size());
  auto book = tool.bind(path);
  EXPECT_EQ(versionOf(valuesOf(*book)), 1);
  EXPECT_EQ(tool.parseCount(), 2);
  book->Close();
  EXPECT_EQ(versionOf(valuesOf(*tool.bind(path))), 1);
  EXPECT_EQ(tool.parseCount(), 2);
}

// A file that never holds still for one read: here one longer than its size says (as a share
// with stale attributes shows a file), and different at every read. A few tries, then the notice.
TEST_F(ChangingWorkbook, AFileThatNeverHoldsStillIsRefusedAfterAFewTries) {
  Spreadsheet tool;
  const std::string file = "/proc/self/stat";
  try {
    tool.bind(file);
    FAIL() << "no error";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.reason(), "Die Arbeitsmappe »" + file + "« " + kChanging +
                              " (sie wird wohl gerade gespeichert); bitte versuchen Sie es gleich "
                              "noch einmal");
  }
  EXPECT_EQ(tool.parseCount(), 0);
}

}  // namespace
}  // namespace bk::xls
