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

class SheetData {
 public:
  // Compact on purpose: text lives once in the workbook's string pool, so a thousand cells
  // pointing at one long shared string cost a thousand entries, not a thousand copies.
  struct Entry {
    enum class Kind : std::uint8_t { text, number, boolean, error };
    std::uint32_t key = 0;  // row << 16 | column, both counted from 0
    Kind kind = Kind::number;
    std::uint32_t index = 0;  // text: position in the pool; boolean: 0 or 1; error: its code
    double number = 0;
  };

  // When the file holds a cell twice, the later record wins, as it would on loading.
  SheetData(std::string name, std::shared_ptr<const std::vector<std::string>> strings,
            std::vector<Entry> cells);

  const std::string& name() const { return name_; }
  sheet::CellValue cell(std::uint16_t row, std::uint16_t column) const;
  std::size_t cellCount() const { return cells_.size(); }
  // The first row, counted from 1, that holds a cell; 0 when there is none.
  std::uint32_t firstRow() const { return cells_.empty() ? 0 : (cells_.front().key >> 16) + 1; }
  // The last row, counted from 1, that holds a cell; 0 when there is none.
  std::uint32_t lastRow() const { return cells_.empty() ? 0 : (cells_.back().key >> 16) + 1; }

 private:
  std::string name_;
  std::shared_ptr<const std::vector<std::string>> strings_;
  std::vector<Entry> cells_;  // sorted by key, one per key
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
