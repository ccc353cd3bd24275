#pragma once

// A workbook as read from its .xls file: the worksheets in order, each with only the cells the
// file really holds. Nothing here is sized by what the file claims about itself.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/platform/spreadsheet.h"

namespace bk::xls {

// Values in blocks of fixed size: growing never moves what is stored, and only the last block
// is partly empty. The first block grows as it fills, so that a small sheet stays small.
template <typename T>
class Blocks {
 public:
  void push(const T& value) {
    if (blocks_.empty() || blocks_.back().size() == kBlock) {
      blocks_.emplace_back();
      if (blocks_.size() > 1) blocks_.back().reserve(kBlock);
    }
    blocks_.back().push_back(value);
    ++size_;
  }
  std::size_t size() const { return size_; }
  T& operator[](std::size_t i) { return blocks_[i / kBlock][i % kBlock]; }
  const T& operator[](std::size_t i) const { return blocks_[i / kBlock][i % kBlock]; }
  T& back() { return blocks_.back().back(); }
  std::vector<T> take() {
    std::vector<T> all;
    all.reserve(size_);
    for (auto& block : blocks_) all.insert(all.end(), block.begin(), block.end());
    blocks_.clear();
    size_ = 0;
    return all;
  }

 private:
  static constexpr std::size_t kBlock = 4096;
  std::vector<std::vector<T>> blocks_;
  std::size_t size_ = 0;
};

// A worksheet's cells in key order, 8 bytes each; a number that is not in the file's short
// form (RK) keeps its 8 bytes beside them.
class CellRun {
 public:
  struct Cell {
    std::uint32_t tag = 0;    // row << 16 | column << 8 | kind; columns end at IV (255)
    std::uint32_t value = 0;  // text: index in the pool; rk: the file's 32 bits; number: index
                              // among the numbers; boolean 0 or 1; error: its code
  };
  enum Kind : std::uint8_t { text, number, boolean, error, blank, rk };

  static std::uint32_t tag(std::uint32_t row, std::uint32_t column, Kind kind) {
    return row << 16 | column << 8 | kind;
  }
  static std::uint32_t place(const Cell& c) { return c.tag >> 8; }  // row << 8 | column
  static Kind kind(const Cell& c) { return static_cast<Kind>(c.tag & 0xFF); }
  static std::uint32_t row(const Cell& c) { return c.tag >> 16; }
  static std::uint32_t column(const Cell& c) { return (c.tag >> 8) & 0xFF; }
  // The number an RK value stands for.
  static double rkValue(std::uint32_t rk);

  void push(const Cell& c) {
    cells_.push(c);
    if (kind(c) == blank) ++blanks_;
  }
  void pushNumber(std::uint32_t row, std::uint32_t column, double number) {
    push({tag(row, column, CellRun::number), static_cast<std::uint32_t>(numbers_.size())});
    numbers_.push(number);
  }
  std::size_t size() const { return cells_.size(); }
  std::size_t blanks() const { return blanks_; }
  bool empty() const { return cells_.size() == 0; }
  Cell& operator[](std::size_t i) { return cells_[i]; }
  const Cell& operator[](std::size_t i) const { return cells_[i]; }
  Cell& back() { return cells_.back(); }
  double numberOf(const Cell& c) const {
    return kind(c) == rk ? rkValue(c.value) : numbers_[c.value];
  }
  // The first position whose place is not before `wanted` (row << 8 | column).
  std::size_t lowerBound(std::uint32_t wanted) const;
  // The same, looking first a few cells on from `hint` (where the last search ended), so that
  // reading down a column costs a step per row; `hint` becomes where this one ended.
  std::size_t lowerBound(std::uint32_t wanted, std::size_t& hint) const;
  // Into key order; cells with the same place keep the order they came in.
  void sort();

 private:
  Blocks<Cell> cells_;
  Blocks<double> numbers_;
  std::size_t blanks_ = 0;
};

class SheetData {
 public:
  // A cell as handed in from outside the reader.
  struct Entry {
    enum class Kind : std::uint8_t { text, number, boolean, error };
    std::uint32_t key = 0;  // row << 16 | column, both counted from 0
    Kind kind = Kind::number;
    std::uint32_t index = 0;  // text: position in the pool; boolean: 0 or 1; error: its code
    double number = 0;
  };

  // When the list holds a cell twice, the later entry wins, as it would on loading.
  SheetData(std::string name, std::shared_ptr<const std::vector<std::string>> strings,
            std::vector<Entry> cells);
  // Cells in key order, each place once, blanks among them (the reader's).
  SheetData(std::string name, std::shared_ptr<const std::vector<std::string>> strings,
            CellRun cells);

  const std::string& name() const { return name_; }
  sheet::CellValue cell(std::uint16_t row, std::uint16_t column) const;
  // The same for a reader that goes on from where its last read ended (see CellRun).
  sheet::CellValue cell(std::uint16_t row, std::uint16_t column, std::size_t& hint) const;
  // The block's cells row by row, each row from its first column to its last, in one walk;
  // rows and columns counted from 0, first <= last.
  std::vector<sheet::CellValue> block(std::uint16_t firstRow, std::uint16_t lastRow,
                                      std::uint16_t firstColumn, std::uint16_t lastColumn) const;
  // Cells that hold a value; blank ones do not count.
  std::size_t cellCount() const { return filled_; }
  // The first row, counted from 1, that holds a value; 0 when there is none.
  std::uint32_t firstRow() const { return firstRow_; }
  // The last row, counted from 1, that holds a value; 0 when there is none.
  std::uint32_t lastRow() const { return lastRow_; }

 private:
  void describe();
  sheet::CellValue value(const CellRun::Cell& c) const;

  std::string name_;
  std::shared_ptr<const std::vector<std::string>> strings_;
  CellRun cells_;
  std::size_t filled_ = 0;
  std::uint32_t firstRow_ = 0, lastRow_ = 0;
};

struct WorkbookData {
  std::vector<SheetData> sheets;  // worksheets only, in the workbook's order (position 1 … n)
};

// The workbook stream of an Excel 97-2003 file (BIFF8). `name` is the file as the user knows it;
// every fault throws bk::AutomationError with a German reason naming it.
WorkbookData parseBiff(std::span<const unsigned char> stream, const std::string& name);

// A container fault, told as the file's: "Die Arbeitsmappe »name« <what>".
[[noreturn]] void containerFault(const std::string& name, const std::string& what);
// Refuses what no container reader should look at: an empty file, an .xlsx, anything not OLE2.
void requireOle2(const std::vector<unsigned char>& bytes, const std::string& name);

// A whole .xls file: the OLE2 container (through libgsf), then its workbook stream.
WorkbookData parseWorkbook(const std::vector<unsigned char>& bytes, const std::string& name);

// Error values come back as the automation reports them: 2000 + the file's code
// (2007 #DIV/0!, 2042 #NV …).
inline constexpr int kErrorValueBase = 2000;

}  // namespace bk::xls
