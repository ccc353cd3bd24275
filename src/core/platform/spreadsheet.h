#pragma once

// The spreadsheet application as this tool uses it ("Excel.Application"). Every failed
// operation throws bk::AutomationError with a German reason that names file, worksheet and cell.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "core/platform/error.h"

namespace bk::sheet {

// A formula cell whose cached result is an error value (#NV, #DIV/0! ...).
struct ErrorValue {
  int code = 0;
  bool operator==(const ErrorValue&) const = default;
};

// What Range(address).Value gives: empty, text, number, boolean or an error value.
struct CellValue {
  std::variant<std::monostate, std::string, double, bool, ErrorValue> value;

  CellValue() = default;
  CellValue(std::string text) : value(std::move(text)) {}
  CellValue(const char* text) : value(std::string(text)) {}
  CellValue(double number) : value(number) {}
  static CellValue boolean(bool b) {
    CellValue v;
    v.value = b;
    return v;
  }
  static CellValue error(int code) {
    CellValue v;
    v.value = ErrorValue{code};
    return v;
  }

  bool isEmpty() const { return std::holds_alternative<std::monostate>(value); }
  bool operator==(const CellValue&) const = default;
};

class Worksheet {
 public:
  virtual ~Worksheet() = default;
  // Range(address).Value2, the address a column letter and a row number as "A2".
  virtual CellValue Range(const std::string& address) = 0;
};

class Workbook {
 public:
  virtual ~Workbook() = default;
  // Worksheets(position), position 1 … count, never by name.
  virtual std::shared_ptr<Worksheet> Worksheets(std::int16_t position) = 0;
  // Close without saving (SaveChanges False), if this tool opened it; a copy the user has
  // open in their own spreadsheet application stays open as it is.
  virtual void Close() = 0;
};

class Application {
 public:
  virtual ~Application() = default;
  virtual void Visible(bool value) = 0;
  // DisplayAlerts: false for an instance the tool drives, so that no dialog nobody sees
  // (save changes?, repair?) holds a call.
  virtual void DisplayAlerts(bool value) = 0;
  // Workbooks.Open: opens the file for editing in this instance; no reference kept.
  virtual void WorkbooksOpen(const std::string& path) = 0;
  // Quit: ends an instance the tool started and is done with (a visible instance would
  // otherwise stay with the user).
  virtual void Quit() = 0;
};

class Spreadsheet {
 public:
  virtual ~Spreadsheet() = default;
  // A new, hidden application instance. Workbooks bound while it runs and has its alerts off
  // open in it.
  virtual std::shared_ptr<Application> startInstance() = 0;
  // The workbook at path: the copy already open if there is one, else the file freshly opened.
  virtual std::shared_ptr<Workbook> bind(const std::string& path) = 0;
};

}  // namespace bk::sheet
