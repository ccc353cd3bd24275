#pragma once

// A health check of the lookup workbook: every rule the lists and lookups rely on, checked
// through the same spreadsheet interface they read by, without changing anything.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "core/platform/spreadsheet.h"
#include "core/platform/system.h"

namespace bk::mappe {

// One fault: the worksheet by position (0 for the workbook as a whole), the cell ("B7", empty
// for a whole worksheet) and what is wrong, in German.
struct Befund {
  std::int16_t blatt = 0;
  std::string zelle;
  std::string text;
  bool operator==(const Befund&) const = default;
};

// Checks the bound workbook; the findings come in worksheet order, within a worksheet in the
// order of its rows. A failed read of the workbook itself throws AutomationError.
std::vector<Befund> mappePrüfen(sheet::Workbook& mappe, const NumberFormat& format);

// Binds the workbook at its path and checks it; the reference is dropped without closing.
std::vector<Befund> mappePrüfen(sheet::Spreadsheet& workbooks, const std::string& pfad,
                                const NumberFormat& format);

// "Arbeitsblatt 5 (Werkstoffe)", or "Arbeitsmappe" for position 0.
std::string blattBezeichnung(std::int16_t blatt);

// One finding on one line: "Arbeitsblatt 5 (Werkstoffe), Zelle B4: …".
std::string befundZeile(const Befund& befund);

// The whole report: a heading, the findings grouped by worksheet, a summary line.
std::string prüfbericht(const std::string& pfad, const std::vector<Befund>& befunde);

// The notice after a refresh that found something: the count, the first few findings and how
// to see all of them. Empty when there is nothing to tell.
std::string befundHinweis(const std::string& pfad, const std::vector<Befund>& befunde);

// The command line's check, shared by both front ends: prints the report to `out`, or the
// reader's message to `err` when the workbook cannot be read. Returns the exit status:
// 0 without findings, 1 with findings, 2 when the workbook cannot be read or the report
// cannot be written.
int mappePrüfenAufruf(sheet::Spreadsheet& workbooks, const std::string& pfad,
                      const NumberFormat& format, std::ostream& out, std::ostream& err);

// The option that runs it.
inline constexpr const char* kPrüfenOption = "--mappe-pruefen";

// `blattkopf --mappe-pruefen [workbook]`, `argumente` being those after the option: checks the
// workbook named, else the one beside the program. Returns the exit status as above; a wrong
// call is told on `err` with status 2.
int mappePrüfenBefehl(const std::vector<std::string>& argumente, sheet::Spreadsheet& workbooks,
                      System& system, std::ostream& out, std::ostream& err);

}  // namespace bk::mappe
