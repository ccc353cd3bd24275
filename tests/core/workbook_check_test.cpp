#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/fits/frm_bk_passung.h"
#include "core/notices.h"
#include "core/workbook/check.h"
#include "fakes.h"
#include "office.h"

namespace bk::mappe {
inline void PrintTo(const Befund& b, std::ostream* os) {
  *os << "{" << b.blatt << ", \"" << b.zelle << "\", \"" << b.text << "\"}";
}
}  // namespace bk::mappe

namespace bk {
namespace {

using mappe::Befund;
using test::MemorySpreadsheet;

using sheet::CellValue;

// A small workbook that keeps every rule; each case below breaks one.
void gesund(MemorySpreadsheet& m) {
  m.list(1, {"h6", "H7"});
  auto abmaß = [&](int zeile, const char* passung, double von, double bis, double oben,
                   double unten) {
    const std::string r = std::to_string(zeile);
    m.cells[2]["A" + r] = CellValue{passung};
    m.cells[2]["B" + r] = CellValue{von};
    m.cells[2]["C" + r] = CellValue{bis};
    m.cells[2]["D" + r] = CellValue{oben};
    m.cells[2]["E" + r] = CellValue{unten};
  };
  abmaß(203, "h6", 0, 3, 0, -0.006);
  abmaß(204, "h6", 3, 6, 0, -0.008);
  abmaß(205, "h6", 6, 10, 0, -0.009);
  abmaß(432, "H7", 0, 3, 0.01, 0);
  abmaß(433, "H7", 3, 6, 0.012, 0);
  m.list(3, {"H. Muster", "   "});
  m.list(4, {"Ra 0,8"});
  m.list(5, {"S235JR", "AlMg3", "C45"}, {7850.0, CellValue{"2660"}, 7850.5});
  m.list(6, {"Muster GmbH"});
  m.list(7, {"Lieferant Nord"});
  m.list(8, {"Eigenfertigung", "Normteil", "ohne"}, {"EF", "NT", CellValue{}});
  m.list(9, {"1:1", "1:2,5", "10:1"});
  m.list(10, {"H. Muster"});
  m.cells[11]["A2"] = CellValue{6.0};
  m.cells[11]["B2"] = CellValue{"A4"};
  m.cells[11]["A3"] = CellValue{"8"};
  m.cells[11]["B3"] = CellValue{"A3"};
  m.cells[11]["A4"] = CellValue{"0"};
}

std::vector<Befund> prüfen(MemorySpreadsheet& m) {
  return mappe::mappePrüfen(m, test::mappenpfad(), NumberFormat{","});
}

TEST(WorkbookCheck, ASoundWorkbookHasNoFindingAndIsOnlyRead) {
  MemorySpreadsheet m;
  gesund(m);
  const auto vorher = m.cells;
  EXPECT_EQ(prüfen(m), std::vector<Befund>{});
  EXPECT_EQ(m.cells, vorher);
  // Each worksheet in one block: columns A to E down to its last cell.
  EXPECT_EQ(m.blockReads, 11);
  // Bound once and dropped: never opened for editing, never closed, never saved.
  EXPECT_EQ(m.journal, std::vector<std::string>{"bind(" + test::mappenpfad() + ")"});
}

struct Fall {
  const char* name;
  std::function<void(MemorySpreadsheet&)> ändern;
  // Expected findings: worksheet, cell and a part of the text; empty when the case is sound.
  std::vector<std::tuple<std::int16_t, std::string, std::string>> erwartet;
};

// A reader that answers cell by cell, never a block, and tells where the cells end only
// when asked to.
class Zellweise : public sheet::Spreadsheet {
 public:
  Zellweise(MemorySpreadsheet& m, bool mitEnde) : m_(m), mitEnde_(mitEnde) {}
  std::shared_ptr<sheet::Application> startInstance() override { return m_.startInstance(); }
  std::shared_ptr<sheet::Workbook> bind(const std::string& path) override {
    struct Blatt : sheet::Worksheet {
      std::shared_ptr<sheet::Worksheet> innen;
      CellValue Range(const std::string& address) override { return innen->Range(address); }
    };
    struct BlattMitEnde : Blatt, sheet::UsedRange {
      std::int32_t LastUsedRow() override {
        return dynamic_cast<sheet::UsedRange&>(*innen).LastUsedRow();
      }
    };
    struct Buch : sheet::Workbook {
      std::shared_ptr<sheet::Workbook> innen;
      bool mitEnde = false;
      std::shared_ptr<sheet::Worksheet> Worksheets(std::int16_t position) override {
        std::shared_ptr<Blatt> b =
            mitEnde ? std::make_shared<BlattMitEnde>() : std::make_shared<Blatt>();
        b->innen = innen->Worksheets(position);
        return b;
      }
      void Close() override { innen->Close(); }
    };
    auto b = std::make_shared<Buch>();
    b->innen = m_.bind(path);
    b->mitEnde = mitEnde_;
    return b;
  }

 private:
  MemorySpreadsheet& m_;
  bool mitEnde_;
};

void prüfeFälle(const std::vector<Fall>& fälle) {
  for (const auto& f : fälle) {
    MemorySpreadsheet m;
    gesund(m);
    f.ändern(m);
    const auto befunde = prüfen(m);
    // A reader without block reads finds the same, cell by cell.
    Zellweise zellweise(m, true);
    EXPECT_EQ(mappe::mappePrüfen(zellweise, test::mappenpfad(), NumberFormat{","}), befunde)
        << f.name;
    ASSERT_EQ(befunde.size(), f.erwartet.size())
        << f.name << ": " << testing::PrintToString(befunde);
    for (std::size_t i = 0; i < befunde.size(); ++i) {
      const auto& [blatt, zelle, teil] = f.erwartet[i];
      EXPECT_EQ(befunde[i].blatt, blatt) << f.name;
      EXPECT_EQ(befunde[i].zelle, zelle) << f.name;
      EXPECT_NE(befunde[i].text.find(teil), std::string::npos) << f.name << ": " << befunde[i].text;
    }
  }
}

void setze(MemorySpreadsheet& m, std::int16_t blatt, const std::string& zelle, CellValue wert) {
  m.cells[blatt][zelle] = std::move(wert);
}
void lösche(MemorySpreadsheet& m, std::int16_t blatt, const std::string& zelle) {
  m.cells[blatt].erase(zelle);
}

TEST(WorkbookCheck, WorksheetCountAndOrder) {
  prüfeFälle({
      // Each tells what of the tool stops at the first missing worksheet.
      {"ten worksheets",
       [](auto& m) { m.sheetCount = 10; },
       {{0, "",
         "10 statt 11 Arbeitsblätter; es fehlt Arbeitsblatt 11 (Blattgrößen), und das Lesen "
         "einer Zeichnung"}}},
      {"nine worksheets",
       [](auto& m) { m.sheetCount = 9; },
       {{0, "",
         "es fehlen Arbeitsblatt 10 (Änderungsnamen) und alle danach, und das Öffnen des "
         "Fensters »Änderungen« und das Lesen einer Zeichnung"}}},
      {"eight worksheets",
       [](auto& m) { m.sheetCount = 8; },
       {{0, "",
         "es fehlen Arbeitsblatt 9 (Maßstäbe) und alle danach, und jede Aktualisierung der "
         "Auswahllisten bricht dort ab"}}},
      {"thirteen worksheets",
       [](auto& m) { m.sheetCount = 13; },
       {{0, "", "13 statt 11 Arbeitsblätter"}}},
      // A sheet of names where the materials belong: one finding, not one per row.
      {"materials without any density",
       [](auto& m) {
         m.cells[5].clear();
         m.list(5, {"H. Muster", "K. Schneider"}, {CellValue{"HM"}, CellValue{}});
       },
       {{5, "", "keine Zeile hat in Spalte B eine Dichte als Zahl"}}},
      {"sheet sizes without any code",
       [](auto& m) {
         m.cells[11].clear();
         m.list(11, {"Eigenfertigung", "Normteil"}, {CellValue{"EF"}, CellValue{"NT"}});
       },
       {{11, "", "Reihenfolge der Blätter prüfen"}}},
      {"scales without any scale",
       [](auto& m) {
         m.cells[9].clear();
         m.list(9, {"Ra 0,8", "verzinkt"});
       },
       {{9, "", "kein Eintrag ist ein Maßstab"}}},
      {"deviation table without deviations",
       [](auto& m) {
         for (const char* z : {"D203", "D204", "D205", "D432", "D433"})
           setze(m, 2, z, CellValue{"x"});
       },
       {{2, "", "Abmaße als Zahlen"}}},
  });
}

TEST(WorkbookCheck, Lists) {
  prüfeFälle({
      {"gap in a list",
       [](auto& m) {
         m.cells[3].clear();
         m.list(3, {"H. Muster", "", "A", "", "B"});
       },
       {{3, "A3", "darunter stehen noch 2 Zeilen mit Werten (Zeile 4 bis 6)"}}},
      {"only column B below the end of a two-column list",
       [](auto& m) { setze(m, 5, "B9", CellValue{100.0}); },
       {{5, "A5", "noch 1 Zeile mit Werten (Zeile 9)"}}},
      {"column B below a one-column list is never read",
       [](auto& m) { setze(m, 4, "B9", CellValue{"Notiz"}); },
       {}},
      {"an empty text cell ends a list like an empty cell",
       [](auto& m) {
         setze(m, 6, "A3", CellValue{""});
         setze(m, 6, "A4", CellValue{"unter der Lücke"});
       },
       {{6, "A3", "Zeile 4"}}},
      {"error value in a list",
       [](auto& m) { setze(m, 7, "A3", CellValue::error(2042)); },
       {{7, "A3", "Fehlerwert #NV"}}},
      {"list filled to the last countable row",
       [](auto& m) {
         for (int r = 2; r <= 32767; ++r) setze(m, 10, "A" + std::to_string(r), CellValue{"N"});
       },
       {{10, "A32767", "bis Zeile 32767"}}},
  });
}

TEST(WorkbookCheck, FitsAndDeviations) {
  prüfeFälle({
      {"fit without a letter block",
       [](auto& m) { setze(m, 1, "A4", CellValue{"e8"}); },
       {{1, "A4", "beginnt mit »e«"}}},
      {"fit beginning with an umlaut",
       [](auto& m) { setze(m, 1, "A4", CellValue{"Ü7"}); },
       {{1, "A4", "die Passung »Ü7« beginnt mit »Ü«, für das"}}},
      {"deviation row of a fit beginning with an umlaut",
       [](auto& m) {
         setze(m, 2, "A206", CellValue{"ä9"});
         setze(m, 2, "B206", CellValue{10.0});
         setze(m, 2, "C206", CellValue{18.0});
         setze(m, 2, "D206", CellValue{0.0});
         setze(m, 2, "E206", CellValue{-0.011});
       },
       {{2, "A206", "»ä9« beginnt mit »ä«, für das es keinen Block gibt"}}},
      {"fit without rows in its block",
       [](auto& m) { setze(m, 1, "A4", CellValue{"h7"}); },
       {{1, "A4",
         "zur Passung »h7« steht in ihrem Block auf Arbeitsblatt 2 (Zeilen 203 bis 431)"}}},
      {"row in another letter's block",
       [](auto& m) {
         setze(m, 2, "A205", CellValue{"H7"});
         setze(m, 2, "B205", CellValue{6.0});
       },
       {{2, "A205", "»H7« steht im Block von »h« (Zeilen 203 bis 431)"}}},
      {"row after the last block",
       [](auto& m) { setze(m, 2, "A2100", CellValue{"h6"}); },
       {{2, "A2100", "nach Zeile 2057"}}},
      {"row between two blocks",
       [](auto& m) { setze(m, 2, "A1500", CellValue{"G7"}); },
       {{2, "A1500", "in keinem Block"}}},
      {"overlapping ranges",
       [](auto& m) { setze(m, 2, "B205", CellValue{5.0}); },
       {{2, "B205", "überschneidet Zeile 204 (über 3 bis 6)"}}},
      {"gap between ranges",
       [](auto& m) { setze(m, 2, "B205", CellValue{7.0}); },
       {{2, "B205", "Nennmaße über 6 und unter 7 finden keine Abmaße"}}},
      {"ranges not ascending",
       [](auto& m) {
         setze(m, 2, "B205", CellValue{0.0});
         setze(m, 2, "C205", CellValue{2.0});
       },
       {{2, "B205", "steigen nicht auf"}}},
      {"range running backwards",
       [](auto& m) { setze(m, 2, "C205", CellValue{4.0}); },
       {{2, "B205", "läuft rückwärts: über 6 bis 4"}}},
      // The lookup reads bounds as whole numbers; 10.5 takes part as 10.
      {"bound with decimals",
       [](auto& m) { setze(m, 2, "C205", CellValue{10.5}); },
       {{2, "C205", "keine ganze Zahl; die Suche rechnet mit 10"}}},
      {"bound beyond 16 bits",
       [](auto& m) { setze(m, 2, "C205", CellValue{40000.0}); },
       {{2, "C205", "außerhalb von -32768 bis 32767"}}},
      {"upper deviation below the lower",
       [](auto& m) { setze(m, 2, "E433", CellValue{0.02}); },
       {{2, "D433", "das obere Abmaß 0,012 ist kleiner als das untere 0,02"}}},
      {"empty deviation",
       [](auto& m) { lösche(m, 2, "E204"); },
       {{2, "E204", "das untere Abmaß ist leer"}}},
      {"deviation as text in the system's format",
       [](auto& m) { setze(m, 2, "E204", CellValue{"-0,008"}); },
       {}},
      {"deviation that is no number",
       [](auto& m) { setze(m, 2, "D204", CellValue{"0.0"}); },
       {{2, "D204", "das obere Abmaß »0.0« ist keine Zahl"}}},
      // Every row of a block is converted on the way, with or without a designation.
      {"junk in a block row without designation",
       [](auto& m) { setze(m, 2, "C300", CellValue{"bis 10"}); },
       {{2, "C300", "bricht hier mit einem Fehler ab"}}},
      {"junk in a row outside every block is never read",
       [](auto& m) { setze(m, 2, "D1321", CellValue{"x"}); },
       {}},
      {"error value as designation",
       [](auto& m) { setze(m, 2, "A206", CellValue::error(2007)); },
       {{2, "A206", "Fehlerwert #DIV/0!"}}},
      // A shared bound belongs to the lower range: no finding.
      {"contiguous ranges split over the block",
       [](auto& m) {
         setze(m, 2, "A250", CellValue{"h6"});
         setze(m, 2, "B250", CellValue{10.0});
         setze(m, 2, "C250", CellValue{18.0});
         setze(m, 2, "D250", CellValue{0.0});
         setze(m, 2, "E250", CellValue{-0.011});
       },
       {}},
  });
}

TEST(WorkbookCheck, KeysDensitiesSheetSizesScales) {
  prüfeFälle({
      {"density text",
       [](auto& m) { setze(m, 5, "B2", CellValue{"7850 kg"}); },
       {{5, "B2", "die Dichte »7850 kg« von »S235JR« ist keine Zahl"}}},
      {"density empty",
       [](auto& m) { lösche(m, 5, "B3"); },
       {{5, "B3", "die Dichte von »AlMg3« ist leer"}}},
      {"density rounding to zero",
       [](auto& m) { setze(m, 5, "B2", CellValue{0.4}); },
       {{5, "B2", "ist nicht positiv; gesetzt würde 0 kg/m³"}}},
      // Set as whole kg/m³: 7.85 (kg/dm³) becomes 8; 7850.5 and a light foam's 30 are sound.
      {"density in another unit",
       [](auto& m) { setze(m, 5, "B2", CellValue{7.85}); },
       {{5, "B2", "die Dichte »7,85« von »S235JR« wird als ganze Zahl in kg/m³ gesetzt, also 8"}}},
      {"light density without decimals", [](auto& m) { setze(m, 5, "B2", CellValue{30.0}); }, {}},
      {"density in another unit, as text",
       [](auto& m) { setze(m, 5, "B2", CellValue{"2,7"}); },
       {{5, "B2", "also 3 kg/m³"}}},
      {"density error value",
       [](auto& m) { setze(m, 5, "B2", CellValue::error(2015)); },
       {{5, "B2", "#WERT!"}}},
      {"material twice: the first row wins",
       [](auto& m) {
         m.list(5, {"S235JR", "AlMg3", "S235JR"}, {7850.0, 2660.0, 7900.0});
       },
       {{5, "A4", "steht schon in Zeile 2"}}},
      {"long text twice: the last row wins",
       [](auto& m) {
         m.list(8, {"Eigenfertigung", "Normteil", "Eigenfertigung"}, {"EF", "NT", "E2"});
       },
       {{8, "A2", "noch einmal in Zeile 4"}}},
      {"short key twice",
       [](auto& m) {
         m.list(8, {"Eigenfertigung", "Normteil", "Selbst"}, {"EF", "NT", "EF"});
       },
       {{8, "B2", "das Kürzel »EF« steht noch einmal in Zeile 4"}}},
      {"a short key of two long texts, one of them twice: each row names its last other one",
       [](auto& m) {
         m.list(8, {"Eigenfertigung", "Normteil", "Eigenfertigung"}, {"EF", "EF", "EF"});
       },
       {{8, "A2", "der Langtext »Eigenfertigung« steht noch einmal in Zeile 4"},
        {8, "B2", "das Kürzel »EF« steht noch einmal in Zeile 3"},
        {8, "B3", "das Kürzel »EF« steht noch einmal in Zeile 4"}}},
      {"the same row twice is told once",
       [](auto& m) {
         m.list(8, {"Eigenfertigung", "Normteil", "Normteil"}, {"EF", "NT", "NT"});
       },
       {{8, "A3", "der Langtext »Normteil«"}}},
      {"short key error value",
       [](auto& m) { setze(m, 8, "B3", CellValue::error(2042)); },
       {{8, "B3", "#NV"}}},
      {"sheet format code twice",
       [](auto& m) {
         setze(m, 11, "A4", CellValue{6.0});
         setze(m, 11, "B4", CellValue{"A4 hoch"});
       },
       {{11, "A2", "der Code »6« steht noch einmal in Zeile 4"}}},
      {"code with a leading zero",
       [](auto& m) { setze(m, 11, "A3", CellValue{"08"}); },
       {{11, "A3", "»08« ist kein Blattformat-Code"}}},
      {"code with a blank",
       [](auto& m) { setze(m, 11, "A3", CellValue{"8 "}); },
       {{11, "A3", "kein Blattformat-Code"}}},
      {"code with decimals",
       [](auto& m) { setze(m, 11, "A3", CellValue{8.5}); },
       {{11, "A3", "»8,5« ist kein Blattformat-Code"}}},
      {"scale stored as a time of day",
       [](auto& m) { setze(m, 9, "A3", CellValue{1.0 / 24}); },
       {{9, "A3", "ist die Zahl »0,041666666666666664«"}}},
      {"scale with blanks",
       [](auto& m) { setze(m, 9, "A3", CellValue{"1 : 2"}); },
       {{9, "A3", "»1 : 2« ist kein Maßstab"}}},
      {"scale with a zero",
       [](auto& m) { setze(m, 9, "A3", CellValue{"1:0"}); },
       {{9, "A3", "»1:0«"}}},
      {"scale with the point where the comma is the separator",
       [](auto& m) { setze(m, 9, "A3", CellValue{"1:2.5"}); },
       {{9, "A3", "»1:2.5«"}}},
  });
}

TEST(WorkbookCheck, WithoutItsUsedRangeTheCheckLooksAtEveryRow) {
  MemorySpreadsheet m;
  gesund(m);
  setze(m, 3, "A65536", CellValue{"ganz unten"});
  setze(m, 2, "A40000", CellValue{"h6"});
  Zellweise nurZellen(m, false);
  const auto befunde = mappe::mappePrüfen(nurZellen, test::mappenpfad(), NumberFormat{","});
  ASSERT_EQ(befunde.size(), 2u) << testing::PrintToString(befunde);
  EXPECT_EQ(befunde[0].zelle, "A40000");
  EXPECT_EQ(befunde[1].zelle, "A4");
  EXPECT_NE(befunde[1].text.find("(Zeile 65536)"), std::string::npos) << befunde[1].text;
}

TEST(WorkbookCheck, ReportGroupsByWorksheetAndSums) {
  const std::vector<Befund> befunde{
      {0, "", "zwölf Blätter"}, {2, "B205", "Lücke"}, {2, "D206", "keine Zahl"}, {5, "B3", "leer"}};
  EXPECT_EQ(mappe::prüfbericht("/opt/Blattkopf.xls", befunde),
            "Prüfung der Arbeitsmappe »/opt/Blattkopf.xls«\n"
            "\n"
            "Arbeitsmappe: zwölf Blätter\n"
            "\n"
            "Arbeitsblatt 2 (Abmaße), Zelle B205: Lücke\n"
            "Arbeitsblatt 2 (Abmaße), Zelle D206: keine Zahl\n"
            "\n"
            "Arbeitsblatt 5 (Werkstoffe), Zelle B3: leer\n"
            "\n"
            "Zusammen 4 Befunde (Arbeitsmappe: 1, Arbeitsblatt 2: 2, Arbeitsblatt 5: 1).\n");
  const std::string ohne = mappe::prüfbericht("/opt/Blattkopf.xls", {});
  EXPECT_NE(ohne.find("\n\nKeine Befunde"), std::string::npos) << ohne;
}

TEST(WorkbookCheck, NoticeShowsTheFirstFiveAndHowToSeeAll) {
  struct Case {
    std::size_t anzahl;
    const char* zählung;
    const char* weitere;
  };
  const Case cases[] = {{1, "ergab 1 Befund:", nullptr},
                        {5, "ergab 5 Befunde:", nullptr},
                        {7, "ergab 7 Befunde:", "… und 2 weitere"}};
  for (const auto& c : cases) {
    std::vector<Befund> befunde;
    for (std::size_t i = 0; i < c.anzahl; ++i)
      befunde.push_back({3, "A" + std::to_string(i + 2), "Befund " + std::to_string(i + 1)});
    const std::string text = mappe::befundHinweis("/opt/Blattkopf.xls", befunde);
    EXPECT_NE(text.find(c.zählung), std::string::npos) << text;
    EXPECT_NE(text.find("Arbeitsblatt 3 (Personen), Zelle A2: Befund 1"), std::string::npos);
    EXPECT_EQ(text.find("Befund 6"), std::string::npos) << text;
    // Each finding wraps in the box; an empty line tells where the next begins.
    if (c.anzahl > 1) {
      EXPECT_NE(text.find("Befund 1\n\nArbeitsblatt 3 (Personen), Zelle A3: Befund 2"),
                std::string::npos)
          << text;
    }
    EXPECT_EQ(text.find("weitere") != std::string::npos, c.weitere != nullptr) << text;
    if (c.weitere) {
      EXPECT_NE(text.find(c.weitere), std::string::npos) << text;
    }
#ifdef _WIN32
    // As the program's LIESMICH tells it for cmd.
    EXPECT_NE(text.find("»start /wait blattkopf.exe --mappe-pruefen« in einer Eingabeaufforderung"),
              std::string::npos)
        << text;
#else
    EXPECT_NE(text.find("»blattkopf --mappe-pruefen« in einer Eingabeaufforderung"),
              std::string::npos)
        << text;
#endif
  }
  EXPECT_EQ(mappe::befundHinweis("/opt/Blattkopf.xls", {}), "");
}

TEST(WorkbookCheck, CommandExitStatusAndMessages) {
  struct Case {
    const char* name;
    std::function<void(MemorySpreadsheet&)> ändern;
    std::vector<std::string> argumente;
    int status;
    std::string ausgabe;
    const char* fehler;
  };
  const Case cases[] = {
      {"sound workbook beside the program",
       [](auto&) {},
       {},
       0,
       "Prüfung der Arbeitsmappe »" + test::mappenpfad() + "«\n",
       ""},
      {"a finding",
       [](auto& m) {
         m.path = "/tmp/a.xls";
         setze(m, 5, "B2", CellValue{"schwer"});
       },
       {"/tmp/a.xls"},
       1,
       "Arbeitsblatt 5 (Werkstoffe), Zelle B2",
       ""},
      {"missing workbook",
       [](auto& m) { m.missing = true; },
       {"/tmp/a.xls"},
       2,
       "",
       "Die Arbeitsmappe »/tmp/a.xls« ließ sich nicht prüfen: »GetObject« auf »/tmp/a.xls« ist "
       "fehlgeschlagen: Die Arbeitsmappe wurde nicht gefunden"},
      {"two workbooks", [](auto&) {}, {"/tmp/a.xls", "/tmp/b.xls"}, 2, "", "Aufruf: blattkopf"},
  };
  for (const auto& c : cases) {
    MemorySpreadsheet m;
    gesund(m);
    c.ändern(m);
    test::FixedSystem system;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(mappe::mappePrüfenBefehl(c.argumente, m, system, out, err), c.status) << c.name;
    EXPECT_NE(out.str().find(c.ausgabe), std::string::npos) << c.name << ": " << out.str();
    EXPECT_NE(err.str().find(c.fehler), std::string::npos) << c.name << ": " << err.str();
    // A report or a message, never both.
    EXPECT_EQ(c.status == 2 ? out.str() : err.str(), "") << c.name;
  }
}

// A report that cannot be written is no result, with findings or without.
TEST(WorkbookCheck, AReportThatCannotBeWrittenIsStatusTwo) {
  for (const bool befund : {false, true}) {
    MemorySpreadsheet m;
    gesund(m);
    if (befund) m.sheetCount = 10;
    test::FixedSystem system;
    std::ostream nirgends(nullptr);  // every write fails
    std::ostringstream err;
    EXPECT_EQ(mappe::mappePrüfenBefehl({}, m, system, nirgends, err), 2) << befund;
    EXPECT_NE(err.str().find("ließ sich nicht vollständig ausgeben"), std::string::npos)
        << err.str();
  }
}

// The refresh button checks after its own notice; the start never does.
TEST(WorkbookCheck, RefreshByTheButtonTellsFindingsAfterItsNotice) {
  struct Case {
    const char* name;
    bool knopf;
    bool befund;
    std::size_t meldungen;
  };
  // Without a document: the two notices of the refresh itself come first.
  const Case cases[] = {{"button, a finding", true, true, 4},
                        {"button, sound", true, false, 3},
                        {"start, a finding", false, true, 2}};
  for (const auto& c : cases) {
    test::Büro b;
    if (c.befund) b.workbook.cells[5]["B3"] = CellValue{"schwer"};
    if (c.knopf) {
      b.w.cmdBkTabAktual_Click();
    } else {
      b.w.Form_Load();
    }
    ASSERT_EQ(b.toolkit.shown.size(), c.meldungen) << c.name;
    if (c.knopf) {
      EXPECT_EQ(b.toolkit.shown[2].second, "Die Daten in den Auswahlfeldern wurden aktualisiert");
      // The check reads the copy the refresh holds open: nothing is bound after it is closed.
      const auto& j = b.workbook.journal;
      const auto close = std::find(j.begin(), j.end(), "Close");
      ASSERT_NE(close, j.end()) << c.name;
      EXPECT_EQ(std::count(j.begin(), j.end(), "Close"), 1) << c.name;
      EXPECT_TRUE(std::none_of(close, j.end(), [](const std::string& o) {
        return o.rfind("bind(", 0) == 0;
      })) << c.name;
    }
    if (c.knopf && c.befund) {
      EXPECT_EQ(b.toolkit.shown[3].first, kInformation);
      EXPECT_EQ(b.toolkit.shown[3].second,
                mappe::befundHinweis(test::mappenpfad(),
                                     {{5, "B3",
                                       "die Dichte »schwer« von »C45« ist keine Zahl; "
                                       "der Werkstoff bekommt keine Dichte"}}));
    }
  }
}

// What a finding says the tool does is what its lookups do: each case one fault, the finding,
// and the lookup it speaks of run on the same workbook.
TEST(WorkbookCheck, WhatAFindingTellsIsWhatTheLookupsDo) {
  struct Case {
    const char* name;
    std::function<void(MemorySpreadsheet&)> ändern;
    std::string zelle;
    std::string teil;
    std::function<void(test::Büro&)> nachsehen;
  };
  // The deviation lookup of the fits window's row 1.
  const auto abmaße = [](test::Büro& b, const char* maß, const char* passung) {
    FrmBkPassung fenster{b.platform};
    fenster.text(Passungsspalte::Paßmaß, 1) = maß;
    fenster.text(Passungsspalte::Passung, 1) = passung;
    fenster.cmdBkAktual_Click(1);
    return fenster.text(Passungsspalte::UAb, 1);
  };
  const std::string keineAbmaße = " keine Abmaße gefunden";
  const Case cases[] = {
      {"gap between ranges", [](auto& m) { setze(m, 2, "B205", CellValue{7.0}); }, "B205",
       "Nennmaße über 6 und unter 7 finden keine Abmaße",
       [&](test::Büro& b) {
         abmaße(b, "6,5", "h6");
         ASSERT_EQ(b.toolkit.shown.size(), 1u);
         EXPECT_EQ(b.toolkit.shown[0].second, "Zu 6,5 h6" + keineAbmaße);
       }},
      {"overlapping ranges", [](auto& m) { setze(m, 2, "B205", CellValue{5.0}); }, "B205",
       "Nennmaße über 5 bis 6 finden nur Zeile 204",
       [&](test::Büro& b) { EXPECT_EQ(abmaße(b, "5,5", "h6"), "-0,008"); }},
      {"row in another letter's block",
       [](auto& m) {
         for (const char* z : {"A206", "B206", "C206", "D206", "E206"}) lösche(m, 2, z);
         setze(m, 2, "A206", CellValue{"H7"});
         setze(m, 2, "B206", CellValue{6.0});
         setze(m, 2, "C206", CellValue{10.0});
         setze(m, 2, "D206", CellValue{0.015});
         setze(m, 2, "E206", CellValue{0.0});
       },
       "A206", "die Zeile wird nie gefunden",
       [&](test::Büro& b) {
         abmaße(b, "8", "H7");
         ASSERT_EQ(b.toolkit.shown.size(), 1u);
         EXPECT_EQ(b.toolkit.shown[0].second, "Zu 8 H7" + keineAbmaße);
       }},
      {"junk in a block row stops what reaches it",
       [](auto& m) { setze(m, 2, "C300", CellValue{"bis 10"}); }, "C300",
       "jede Suche nach Passungen mit »h«, die diese Zeile erreicht, bricht hier mit einem "
       "Fehler ab",
       [&](test::Büro& b) {
         EXPECT_EQ(abmaße(b, "2", "h6"), "-0,006");
         try {
           abmaße(b, "50", "h6");
           ADD_FAILURE() << "the lookup went past C300";
         } catch (const AutomationError& e) {
           EXPECT_EQ(e.target(), "Arbeitsblatt 2, Zelle C300");
         }
       }},
      {"long text twice: the last row's short key",
       [](auto& m) {
         m.list(8, {"Eigenfertigung", "Normteil", "Eigenfertigung"}, {"EF", "NT", "E2"});
       },
       "A2", "es gilt die letzte Zeile",
       [](test::Büro& b) {
         b.w.cmbBKBQS.text = "Eigenfertigung";
         b.w.barBqsKürAkt();
         EXPECT_EQ(b.w.txtBkBqsKürzel.text, "E2");
       }},
      {"material twice: the first row's density",
       [](auto& m) {
         m.list(5, {"S235JR", "AlMg3", "S235JR"}, {7850.0, 2660.0, 7900.0});
       },
       "A4", "die Dichte wird dort gefunden",
       [](test::Büro& b) {
         auto t = test::teil(test::kDeckelPrt, {"Standard"});
         t.density = 1000;
         auto teil = b.add(std::move(t), true);
         b.w.cmbBKWerkstoff.text = "S235JR";
         EXPECT_TRUE(b.w.barBkDichte());
         EXPECT_EQ(teil->density, 7850);
       }},
      {"sheet format code twice: the last row's size",
       [](auto& m) {
         setze(m, 11, "A5", CellValue{8.0});
         setze(m, 11, "B5", CellValue{"A3 quer"});
       },
       "A3", "es gilt die letzte Zeile",
       [](test::Büro& b) {
         b.welle();
         b.w.barBkAuslesenZng();
         EXPECT_EQ(b.w.txtBKBlattgröße.text, "A3 quer");
       }},
      {"values below a gap are never offered",
       [](auto& m) {
         m.cells[3].clear();
         m.list(3, {"H. Muster", "", "K. Schneider"});
       },
       "A3", "die nie angeboten oder gefunden werden",
       [](test::Büro& b) {
         b.w.cmdBkTabAktual_Click();
         EXPECT_EQ(b.w.cmbBkKonstrukteur.items, std::vector<std::string>{"H. Muster"});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::Büro b;
    b.workbook.cells.clear();
    gesund(b.workbook);
    c.ändern(b.workbook);
    const auto befunde = prüfen(b.workbook);
    ASSERT_EQ(befunde.size(), 1u) << testing::PrintToString(befunde);
    EXPECT_EQ(befunde[0].zelle, c.zelle);
    EXPECT_NE(befunde[0].text.find(c.teil), std::string::npos) << befunde[0].text;
    c.nachsehen(b);
  }
}

TEST(WorkbookCheck, RefreshWithoutItsWorkbookChecksNothing) {
  test::Büro b;
  b.workbook.missing = true;
  b.w.cmdBkTabAktual_Click();
  ASSERT_FALSE(b.toolkit.shown.empty());
  for (const auto& [titel, text] : b.toolkit.shown)
    EXPECT_EQ(text.find("Prüfung der Arbeitsmappe"), std::string::npos) << text;
}

}  // namespace
}  // namespace bk
