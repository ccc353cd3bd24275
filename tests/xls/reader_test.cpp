#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support.h"
#include "xls/spreadsheet.h"

namespace bk::xls {
namespace {

using sheet::CellValue;
using test::fixture;

CellValue text(const char* t) {
  return CellValue(std::string(t));
}

struct CellCase {
  const char* file;
  std::int16_t sheet;
  const char* address;
  CellValue expected;
};

std::ostream& operator<<(std::ostream& os, const CellCase& c) {
  return os << c.file << " Blatt " << c.sheet << " " << c.address;
}

class CellTest : public testing::TestWithParam<CellCase> {};

TEST_P(CellTest, ReadsTheValueAsStored) {
  const CellCase& c = GetParam();
  Spreadsheet spreadsheet;
  auto value = spreadsheet.bind(fixture(c.file))->Worksheets(c.sheet)->Range(c.address);
  EXPECT_EQ(value, c.expected);
}

const std::string kLongText = [] {
  std::string s;
  for (int i = 0; i < 30; ++i) s += "Werkstoff ";
  return s + "Ω–Ende";
}();

INSTANTIATE_TEST_SUITE_P(
    Xlwt, CellTest,
    testing::Values(
        // Blanks are text, an empty B beside a filled A is empty, a number stays a number.
        CellCase{"blanks_gap_number_in_text.xls", 1, "A2", text("   ")},
        CellCase{"blanks_gap_number_in_text.xls", 1, "B2", CellValue()},
        CellCase{"blanks_gap_number_in_text.xls", 1, "A3", text("Meier")},
        CellCase{"blanks_gap_number_in_text.xls", 1, "B3", text("MK")},
        CellCase{"blanks_gap_number_in_text.xls", 1, "B1", text("Kürzel")},
        CellCase{"blanks_gap_number_in_text.xls", 1, "A4", CellValue(42.0)},
        CellCase{"blanks_gap_number_in_text.xls", 1, "B4", CellValue(0.1)},
        CellCase{"blanks_gap_number_in_text.xls", 1, "A5", CellValue()},
        CellCase{"blanks_gap_number_in_text.xls", 1, "a6", text("unter der Lücke")},
        // Number formats are never applied: units and dates stay plain numbers.
        CellCase{"number_with_unit_format.xls", 1, "B2", CellValue(7.85)},
        CellCase{"number_with_unit_format.xls", 1, "B3", CellValue(3.0)},
        CellCase{"number_with_unit_format.xls", 1, "B4", CellValue(45000.0)},
        // Positions by the order of the sheet entries, whatever the names.
        CellCase{"xlwt_positions.xls", 1, "A1", text("Blatt 3")},
        CellCase{"xlwt_positions.xls", 2, "A1", text("Blatt 1")},
        CellCase{"xlwt_positions.xls", 3, "A1", text("Blatt 2")}));

INSTANTIATE_TEST_SUITE_P(
    OwnWriter, CellTest,
    testing::Values(
        CellCase{"formula_cached_results.xls", 1, "A2", CellValue(42.5)},
        CellCase{"formula_cached_results.xls", 1, "A3", text("Welle")},
        CellCase{"formula_cached_results.xls", 1, "A4", CellValue::boolean(true)},
        CellCase{"formula_cached_results.xls", 1, "A5", CellValue::error(2007)},
        CellCase{"formula_cached_results.xls", 1, "A6", text("")},
        CellCase{"formula_cached_results.xls", 1, "A7", text("Ölstand Ø")},
        CellCase{"formula_cached_results.xls", 1, "A8", CellValue::boolean(false)},
        CellCase{"formula_cached_results.xls", 1, "A9", CellValue()},
        // An empty-string cell reads as the empty text, not as a missing cell.
        CellCase{"empty_string_cell.xls", 1, "A2", text("Lager")},
        CellCase{"empty_string_cell.xls", 1, "B2", CellValue()},
        CellCase{"empty_string_cell.xls", 1, "A3", text("")},
        CellCase{"empty_string_cell.xls", 1, "A4", text("unter der Lücke")},
        // Strings after a CONTINUE seam and after rich text with phonetic data stay aligned.
        CellCase{"sst_split_across_continue.xls", 1, "A2", text("davor")},
        CellCase{"sst_split_across_continue.xls", 1, "A3", CellValue(kLongText)},
        CellCase{"sst_split_across_continue.xls", 1, "A4", text("fett")},
        CellCase{"sst_split_across_continue.xls", 1, "A5", text("danach")},
        CellCase{"rk_mulrk_boolerr.xls", 1, "A2", CellValue(7.0)},
        CellCase{"rk_mulrk_boolerr.xls", 1, "A3", CellValue(-3.0)},
        CellCase{"rk_mulrk_boolerr.xls", 1, "A4", CellValue(7.85)},
        CellCase{"rk_mulrk_boolerr.xls", 1, "A5", CellValue(0.5)},
        CellCase{"rk_mulrk_boolerr.xls", 1, "A6", CellValue()},
        CellCase{"rk_mulrk_boolerr.xls", 1, "B6", CellValue(1.0)},
        CellCase{"rk_mulrk_boolerr.xls", 1, "C6", CellValue(2.0)},
        CellCase{"rk_mulrk_boolerr.xls", 1, "D6", CellValue(-1.5)},
        CellCase{"rk_mulrk_boolerr.xls", 1, "E6", CellValue(2.0)},
        CellCase{"rk_mulrk_boolerr.xls", 1, "F6", CellValue()},
        CellCase{"rk_mulrk_boolerr.xls", 1, "A7", CellValue::boolean(true)},
        CellCase{"rk_mulrk_boolerr.xls", 1, "A8", CellValue::error(2042)},
        CellCase{"huge_dimensions_few_cells.xls", 1, "A2", text("klein")},
        CellCase{"huge_dimensions_few_cells.xls", 1, "IV65536", CellValue(3.25)},
        CellCase{"huge_dimensions_few_cells.xls", 1, "IV65535", CellValue()},
        // A chart sheet between them is not a worksheet; the data lie in another order.
        CellCase{"positions_not_names.xls", 1, "A1", text("erstes")},
        CellCase{"positions_not_names.xls", 2, "A1", text("zweites")},
        CellCase{"positions_not_names.xls", 3, "A1", text("drittes")}));

TEST(Reader, KeepsOnlyTheCellsTheFileHolds) {
  const auto data = parseWorkbook(test::bytesOf(fixture("huge_dimensions_few_cells.xls")), "x");
  ASSERT_EQ(data.sheets.size(), 1u);
  EXPECT_EQ(data.sheets[0].cellCount(), 2u);
  EXPECT_EQ(data.sheets[0].name(), "Riesig");
}

TEST(Reader, CountsWorksheetsOnly) {
  const auto data = parseWorkbook(test::bytesOf(fixture("positions_not_names.xls")), "x");
  ASSERT_EQ(data.sheets.size(), 3u);
  EXPECT_EQ(data.sheets[0].name(), "C");
  EXPECT_EQ(data.sheets[1].name(), "A");
  EXPECT_EQ(data.sheets[2].name(), "B");
}

TEST(Reader, LaterRecordOfACellWins) {
  using Kind = SheetData::Entry::Kind;
  auto strings = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"b"});
  const SheetData sheet("S", strings,
                        {{0x00010000, Kind::number, 0, 1.0},
                         {0x00000001, Kind::text, 0, 0},
                         {0x00010000, Kind::boolean, 1, 0}});
  EXPECT_EQ(sheet.cellCount(), 2u);
  EXPECT_EQ(sheet.cell(1, 0), CellValue::boolean(true));
  EXPECT_EQ(sheet.cell(0, 1), text("b"));
  EXPECT_EQ(sheet.cell(0, 0), CellValue());
}

}  // namespace
}  // namespace bk::xls
