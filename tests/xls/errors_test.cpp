#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support.h"
#include "xls/spreadsheet.h"

namespace bk::xls {
namespace {

using test::fixture;

struct FaultCase {
  const char* file;
  std::vector<std::string> fragments;  // each must appear in the German reason
};

std::ostream& operator<<(std::ostream& os, const FaultCase& c) {
  return os << c.file;
}

class FaultyFileTest : public testing::TestWithParam<FaultCase> {};

TEST_P(FaultyFileTest, RefusesWithAReasonNamingTheFile) {
  const FaultCase& c = GetParam();
  const std::string path = fixture(c.file);
  Spreadsheet spreadsheet;
  try {
    spreadsheet.bind(path);
    FAIL() << "bind succeeded";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.member(), "GetObject");
    EXPECT_EQ(e.target(), path);
    EXPECT_NE(e.reason().find("Die Arbeitsmappe »" + path + "«"), std::string::npos) << e.reason();
    for (const auto& fragment : c.fragments) {
      EXPECT_NE(e.reason().find(fragment), std::string::npos) << e.reason();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, FaultyFileTest,
    testing::Values(FaultCase{"does_not_exist.xls", {"wurde nicht gefunden"}},
                    FaultCase{"not_ole2.xls", {"ist keine Excel-Arbeitsmappe"}},
                    FaultCase{"truncated.xls", {"ist beschädigt"}},
                    FaultCase{"sst_index_beyond_table.xls",
                              {"ist beschädigt", "Arbeitsblatt 2 (»Zwei«), Zelle B7", "Text Nr. 5",
                               "hat nur 1"}},
                    FaultCase{
                        "formula_without_string.xls",
                        {"Arbeitsblatt 1 (»Formeln«), Zelle A2", "Textergebnis der Formel fehlt"}},
                    FaultCase{"sheet_entry_into_globals.xls",
                              {"Arbeitsblatt 1 (»Eins«)", "Verweis auf seine Daten ist ungültig"}},
                    FaultCase{"encrypted.xls", {"verschlüsselt"}},
                    FaultCase{"excel95_format.xls", {"Excel 5.0/95", "Excel 97–2003"}}));

// What the system says when it refuses the file comes in German, never in its library's English.
TEST(FaultyFiles, ASystemRefusalIsToldInGerman) {
  const test::TempDir dir;
  std::filesystem::create_symlink(dir.file("b.xls"), dir.file("a.xls"));
  std::filesystem::create_symlink(dir.file("a.xls"), dir.file("b.xls"));
  struct Case {
    std::string path, why;
  };
  const Case cases[] = {
      {dir.file("a.xls"),
       "ließ sich nicht öffnen: der Pfad führt über zu viele symbolische Verknüpfungen (wohl im "
       "Kreis)"},
      {dir.file(std::string(300, 'x') + ".xls"),
       "ließ sich nicht öffnen: der Pfad oder ein Name darin ist zu lang"},
  };
  for (const Case& c : cases) {
    Spreadsheet spreadsheet;
    try {
      spreadsheet.bind(c.path);
      ADD_FAILURE() << c.path << ": bound";
    } catch (const AutomationError& e) {
      EXPECT_EQ(e.reason(), "Die Arbeitsmappe »" + c.path + "« " + c.why) << e.reason();
    }
  }
}

struct BytesCase {
  const char* what;
  std::vector<unsigned char> bytes;
  const char* fragment;
};

TEST(FaultyBytes, ContainerFaultsAreNamed) {
  const std::vector<BytesCase> cases = {
      {"leer", {}, "ist leer"},
      {"xlsx", {'P', 'K', 3, 4, 0, 0, 0, 0}, "(.xlsx)"},
      {"nur die Signatur", {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}, "OLE2-Container"},
  };
  for (const auto& c : cases) {
    try {
      parseWorkbook(c.bytes, "Blattkopf.xls");
      ADD_FAILURE() << c.what << ": parsed";
    } catch (const AutomationError& e) {
      EXPECT_NE(e.reason().find("»Blattkopf.xls«"), std::string::npos) << c.what;
      EXPECT_NE(e.reason().find(c.fragment), std::string::npos) << c.what << ": " << e.reason();
    }
  }
}

// Every cut and every flipped byte of every fixture either reads or gives our error; under the
// sanitizer preset this also shows there is no undefined behaviour on the way.
TEST(FaultyBytes, DamageAnywhereIsOurErrorOrAValidRead) {
  const char* files[] = {"blanks_gap_number_in_text.xls", "empty_string_cell.xls",
                         "formula_cached_results.xls",    "sst_split_across_continue.xls",
                         "rk_mulrk_boolerr.xls",          "positions_not_names.xls",
                         "number_with_unit_format.xls",   "huge_dimensions_few_cells.xls"};
  int refused = 0;
  const auto attempt = [&](const std::vector<unsigned char>& bytes) {
    try {
      const auto data = parseWorkbook(bytes, "x.xls");
      for (const auto& s : data.sheets) s.cell(1, 0);
    } catch (const AutomationError&) {
      ++refused;
    }
  };
  for (const char* file : files) {
    const auto whole = test::bytesOf(fixture(file));
    ASSERT_FALSE(whole.empty()) << file;
    for (std::size_t cut = 0; cut < whole.size(); cut += 61) {
      attempt(std::vector<unsigned char>(whole.begin(), whole.begin() + cut));
    }
    // The header, the workbook stream and the directory: where a flip changes meaning.
    for (std::size_t at = 0; at < whole.size();
         at += (at < 2600 || at > whole.size() - 1024) ? 1 : 97) {
      auto damaged = whole;
      damaged[at] ^= 0xA5;
      attempt(damaged);
    }
  }
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace bk::xls
