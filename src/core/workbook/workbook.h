#pragma once

// The lookup workbook as the tool reads it: where it lives, which worksheet holds what, and
// the walks down column A that every list and lookup shares.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/controls.h"
#include "core/platform/platform.h"
#include "core/platform/used_range.h"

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

// Blocks of cells read in one go, by worksheet position. A batch keeps them for all its
// readers, so that each block crosses to the spreadsheet application once per batch.
class Blockspeicher {
 public:
  struct Block {
    char von, bis;
    std::int32_t erste, letzte;
    std::vector<sheet::CellValue> werte;  // row by row, each from `von` to `bis`
  };
  const sheet::CellValue* finden(std::int16_t position, char spalte, std::int32_t zeile) const;
  bool enthält(std::int16_t position, char von, char bis, std::int32_t erste,
               std::int32_t letzte) const;
  bool kennt(std::int16_t position) const { return blöcke_.count(position) > 0; }
  void ablegen(std::int16_t position, Block block);

 private:
  std::map<std::int16_t, std::vector<Block>> blöcke_;
};

// One worksheet of the bound workbook with the conversions its readers need. A walk or a
// lookup reads its block in one go beforehand; the conversions still run cell by cell, so a
// cell that does not convert fails where and when it would have failed read on its own.
class Blatt {
 public:
  Blatt(Platform& platform, std::shared_ptr<sheet::Workbook> workbook, std::int16_t position);

  std::int16_t position() const { return position_; }
  sheet::CellValue wert(char spalte, std::int32_t zeile);
  std::string text(char spalte, std::int32_t zeile);
  std::int16_t ganzzahl16(char spalte, std::int32_t zeile);
  std::int32_t ganzzahl32(char spalte, std::int32_t zeile);
  float einfach(char spalte, std::int32_t zeile);

  // Reads columns `von` to `bis` of rows `erste` to `letzte` in one go for the reads that
  // follow, where the reader offers block reads (nothing when a batch has read them already).
  void vorladen(char von, char bis, std::int32_t erste, std::int32_t letzte);

  // Walks column A from row 2 down to the first empty text; the end test looks at A alone.
  // The visitor returns false to stop early; it may read the columns up to `bis`, which the
  // walk reads in blocks along with A.
  void spalteAbwärts(const std::function<bool(std::int16_t zeile, const std::string& a)>& besuch,
                     char bis = 'A');

 private:
  sheet::Worksheet& blatt();

  Platform& p;
  std::shared_ptr<sheet::Workbook> workbook_;  // held while the sheet is read
  std::shared_ptr<sheet::Worksheet> sheet_;
  std::int16_t position_;
  Blockspeicher eigene_;
  Blockspeicher* speicher_;  // the batch's, else eigene_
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

  // Closes the workbook, drops it and quits the instance.
  void schließen();

  // The batch running on this platform, or none.
  static Stapel* aktiver(const Platform& platform);
  Blockspeicher& blöcke() { return blöcke_; }

 private:
  Platform& p;
  std::shared_ptr<sheet::Application> instanz_;
  std::shared_ptr<sheet::Workbook> mappe_;
  Blockspeicher blöcke_;
};

}  // namespace bk::mappe
