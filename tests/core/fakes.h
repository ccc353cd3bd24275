#pragma once

// Test doubles for the outside world that the simulated CAD model does not cover: message
// boxes, the system's regional settings and an in-memory lookup workbook with a journal.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/platform.h"
#include "core/platform/used_range.h"

namespace bk::test {

using Meldungen = std::vector<std::pair<std::string, std::string>>;

class RecordingToolkit : public Toolkit {
 public:
  void messageBox(const std::string& title, const std::string& text) override {
    shown.emplace_back(title, text);
  }
  Meldungen shown;
};

class FixedSystem : public System {
 public:
  std::string programDirectory() override { return directory; }
  std::string today() override { return date; }
  NumberFormat numberFormat() override { return format; }

  std::string directory = "/opt/blattkopf";
  std::string date = "22.12.2026";
  NumberFormat format{","};
};

// The workbook beside FixedSystem's program, joined as the platform joins paths.
inline std::string mappenpfad() {
  return (std::filesystem::path("/opt/blattkopf") / "Blattkopf.xls").string();
}

// Whether Range takes the address, as the reader does: column letters A … IV in either case,
// then a row 1 … 65536 without a leading zero.
inline bool zelladresse(const std::string& a) {
  std::size_t i = 0;
  int spalte = 0;
  while (i < a.size() && std::isalpha(static_cast<unsigned char>(a[i])) && (a[i] & 0x80) == 0) {
    spalte = spalte * 26 + (std::toupper(static_cast<unsigned char>(a[i])) - 'A' + 1);
    if (spalte > 256) return false;
    ++i;
  }
  if (i == 0 || i == a.size() || a[i] == '0') return false;
  long zeile = 0;
  for (; i < a.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(a[i]))) return false;
    zeile = zeile * 10 + (a[i] - '0');
    if (zeile > 65536) return false;
  }
  return true;
}

// Cells by worksheet position and address.
using Zellen = std::map<std::int16_t, std::map<std::string, sheet::CellValue>>;

// A workbook in memory; every operation but the cell reads is journaled. Like the reader it
// is the one file at `path`, and bound again while open it is the same copy.
class MemorySpreadsheet : public sheet::Spreadsheet {
 public:
  Zellen cells;
  std::string path = mappenpfad();
  bool missing = false;     // the file is not there: bind fails
  std::string openFails;    // not empty: Workbooks.Open fails for this reason
  bool noInstance = false;  // no application instance starts
  std::vector<std::string> journal;
  std::int16_t sheetCount = 11;

  // Column A of a worksheet from row 2 down, optionally with column B.
  void list(std::int16_t sheet, const std::vector<std::string>& a,
            const std::vector<sheet::CellValue>& b = {}) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      const std::string row = std::to_string(i + 2);
      if (!a[i].empty()) cells[sheet]["A" + row] = sheet::CellValue{a[i]};
      if (i < b.size() && !b[i].isEmpty()) cells[sheet]["B" + row] = b[i];
    }
  }

  class Sheet : public sheet::Worksheet, public sheet::UsedRange, public sheet::CellBlock {
   public:
    Sheet(MemorySpreadsheet& owner, std::int16_t position, std::shared_ptr<const bool> closed)
        : owner_(owner), position_(position), closed_(std::move(closed)) {}
    sheet::CellValue Range(const std::string& address) override {
      ++owner_.cellReads;
      // As the spreadsheet application: a closed workbook's worksheets answer no more.
      if (*closed_) {
        throw AutomationError("Range", "Blattkopf.xls", "Die Arbeitsmappe ist bereits geschlossen");
      }
      if (!zelladresse(address)) {
        throw AutomationError("Range", "Blattkopf.xls", "»" + address + "« ist keine Zelladresse");
      }
      // Letters in either case name the same cell.
      std::string zelle = address;
      for (char& c : zelle) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      auto s = owner_.cells.find(position_);
      if (s == owner_.cells.end()) return {};
      auto c = s->second.find(zelle);
      return c == s->second.end() ? sheet::CellValue{} : c->second;
    }
    std::int32_t LastUsedRow() override {
      if (*closed_) {
        throw AutomationError("LastUsedRow", "Blattkopf.xls",
                              "Die Arbeitsmappe ist bereits geschlossen");
      }
      std::int32_t letzte = 0;
      auto s = owner_.cells.find(position_);
      if (s == owner_.cells.end()) return 0;
      for (const auto& [address, value] : s->second) {
        const auto ziffern = address.find_first_of("0123456789");
        if (ziffern != std::string::npos)
          letzte = std::max(letzte, std::stoi(address.substr(ziffern)));
      }
      return letzte;
    }
    std::vector<sheet::CellValue> Values(char firstColumn, char lastColumn, std::int32_t firstRow,
                                         std::int32_t lastRow) override {
      if (firstColumn > lastColumn || firstRow > lastRow) {
        throw AutomationError("Range", "Blattkopf.xls", "kein Bereich des Arbeitsblatts");
      }
      ++owner_.blockReads;
      std::vector<sheet::CellValue> values;
      for (std::int32_t row = firstRow; row <= lastRow; ++row) {
        for (char column = firstColumn; column <= lastColumn; ++column)
          values.push_back(Range(std::string(1, column) + std::to_string(row)));
      }
      return values;
    }

   private:
    MemorySpreadsheet& owner_;
    std::int16_t position_;
    std::shared_ptr<const bool> closed_;
  };

  class Book : public sheet::Workbook {
   public:
    explicit Book(MemorySpreadsheet& owner) : owner_(owner) {}
    std::shared_ptr<sheet::Worksheet> Worksheets(std::int16_t position) override {
      if (*closed_) {
        throw AutomationError("Worksheets", "Blattkopf.xls",
                              "Die Arbeitsmappe ist bereits geschlossen");
      }
      if (position < 1 || position > owner_.sheetCount) {
        throw AutomationError("Worksheets", "Blattkopf.xls",
                              "kein Arbeitsblatt Nr. " + std::to_string(position));
      }
      return std::make_shared<Sheet>(owner_, position, closed_);
    }
    void Close() override {
      owner_.journal.push_back("Close");
      *closed_ = true;
    }
    bool closed() const { return *closed_; }

   private:
    MemorySpreadsheet& owner_;
    std::shared_ptr<bool> closed_ = std::make_shared<bool>(false);
  };

  class Instance : public sheet::Application {
   public:
    explicit Instance(MemorySpreadsheet& owner) : owner_(owner) {}
    void Visible(bool value) override {
      owner_.journal.push_back(value ? "Visible(true)" : "Visible(false)");
    }
    void WorkbooksOpen(const std::string& path) override {
      owner_.journal.push_back("Workbooks.Open(" + path + ")");
      if (owner_.missing || path != owner_.path) {
        throw AutomationError("Workbooks.Open", path, "Die Arbeitsmappe wurde nicht gefunden");
      }
      if (!owner_.openFails.empty()) {
        throw AutomationError("Workbooks.Open", path, owner_.openFails);
      }
    }
    void DisplayAlerts(bool value) override {
      owner_.journal.push_back(value ? "DisplayAlerts(true)" : "DisplayAlerts(false)");
    }
    void Quit() override { owner_.journal.push_back("Quit"); }

   private:
    MemorySpreadsheet& owner_;
  };

  std::shared_ptr<sheet::Application> startInstance() override {
    journal.push_back("startInstance");
    if (noInstance) return nullptr;
    return std::make_shared<Instance>(*this);
  }

  std::shared_ptr<sheet::Workbook> bind(const std::string& path) override {
    journal.push_back("bind(" + path + ")");
    if (missing || path != this->path) {
      throw AutomationError("GetObject", path, "Die Arbeitsmappe wurde nicht gefunden");
    }
    if (auto book = open_.lock(); book && !book->closed()) return book;
    auto book = std::make_shared<Book>(*this);
    open_ = book;
    return book;
  }

  int cellReads = 0;
  int blockReads = 0;

 private:
  std::weak_ptr<Book> open_;
};

}  // namespace bk::test
