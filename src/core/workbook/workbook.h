#pragma once

// The lookup workbook as the tool reads it: where it lives, which worksheet holds what, and
// the walks down column A that every list and lookup shares.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "core/controls.h"
#include "core/platform/platform.h"

namespace bk::mappe {

inline constexpr const char* kDateiname = "Blattkopf.xls";

// Worksheets by position; their names are free.
inline constexpr std::int16_t kPassungen = 1;
inline constexpr std::int16_t kAbmaße = 2;
inline constexpr std::int16_t kPersonen = 3;
inline constexpr std::int16_t kOberflächen = 4;
inline constexpr std::int16_t kWerkstoffe = 5;
inline constexpr std::int16_t kAuftraggeber = 6;
inline constexpr std::int16_t kLieferanten = 7;
inline constexpr std::int16_t kBezugsquellen = 8;
inline constexpr std::int16_t kMaßstäbe = 9;
inline constexpr std::int16_t kÄnderungsnamen = 10;
inline constexpr std::int16_t kBlattgrößen = 11;

// Rows are counted in 16 bits: a list can reach this row at most.
inline constexpr std::int16_t kLetzteZeile = 32767;

// Full path of the lookup workbook beside the program.
std::string pfad(System& system);

// One worksheet of the bound workbook with the conversions its readers need.
class Blatt {
 public:
  Blatt(Platform& platform, std::shared_ptr<sheet::Workbook> workbook, std::int16_t position);

  std::int16_t position() const { return position_; }
  sheet::CellValue wert(char spalte, std::int32_t zeile);
  std::string text(char spalte, std::int32_t zeile);
  std::int16_t ganzzahl16(char spalte, std::int32_t zeile);
  std::int32_t ganzzahl32(char spalte, std::int32_t zeile);
  float einfach(char spalte, std::int32_t zeile);

  // Walks column A from row 2 down to the first empty text; the end test looks at A alone.
  // The visitor returns false to stop early.
  void spalteAbwärts(const std::function<bool(std::int16_t zeile, const std::string& a)>& besuch);

 private:
  Platform& p;
  std::shared_ptr<sheet::Workbook> workbook_;  // held while the sheet is read
  std::shared_ptr<sheet::Worksheet> sheet_;
  std::int16_t position_;
};

// Binds the workbook by its path (the copy already open if a batch holds one) and takes a
// worksheet by position. The reference is dropped with the Blatt, without closing.
Blatt blatt(Platform& platform, std::int16_t position);

// A list filler: appends column A of the worksheet, row 2 down to the first empty cell, to
// each box in the given order; no sorting, no trimming, duplicates kept.
void listeFüllen(Platform& platform, std::int16_t position, std::initializer_list<ComboBox*> boxen);

// A batch: its own spreadsheet instance, the workbook bound once and held until the end.
// It closes the workbook and hides the instance also when a step in between fails, so a
// later bind never reaches a copy that nobody closes.
class Stapel {
 public:
  Stapel(Platform& platform, bool sichtbar);
  ~Stapel();
  Stapel(const Stapel&) = delete;
  Stapel& operator=(const Stapel&) = delete;

  // Closes the workbook, drops it and hides the instance.
  void schließen();

 private:
  std::shared_ptr<sheet::Application> instanz_;
  std::shared_ptr<sheet::Workbook> mappe_;
};

}  // namespace bk::mappe
