#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support.h"
#include "xls/spreadsheet.h"

namespace bk::xls {
namespace {

using sheet::CellValue;
using test::fixture;

// A workbook in a temporary directory whose first cell of interest tells the copies apart.
class BindingTest : public testing::Test {
 protected:
  void SetUp() override { replaceWith("xlwt_positions.xls"); }

  // Rewrites the file and moves its modification time on, as saving it would.
  void replaceWith(const std::string& name) {
    std::error_code ec;
    const auto before = std::filesystem::last_write_time(path, ec);
    test::writeBytes(path, test::bytesOf(fixture(name)));
    if (!ec) std::filesystem::last_write_time(path, before + std::chrono::seconds(2));
  }

  CellValue a1(const std::shared_ptr<sheet::Workbook>& book) {
    return book->Worksheets(1)->Range("A1");
  }

  test::TempDir dir;
  std::string path = dir.file("Blattkopf.xls");
  Spreadsheet spreadsheet;
};

TEST_F(BindingTest, ABatchAndItsReadersShareOneOpenWorkbook) {
  auto batch = spreadsheet.bind(path);
  auto reader = spreadsheet.bind(path);
  EXPECT_EQ(batch, reader);
  EXPECT_EQ(spreadsheet.parseCount(), 1);
}

TEST_F(BindingTest, TheOpenWorkbookIsKeptEvenWhenTheFileChanges) {
  auto batch = spreadsheet.bind(path);
  replaceWith("positions_not_names.xls");
  EXPECT_EQ(a1(spreadsheet.bind(path)), CellValue("Blatt 3"));
  EXPECT_EQ(spreadsheet.parseCount(), 1);
  batch->Close();
  EXPECT_EQ(a1(spreadsheet.bind(path)), CellValue("erstes"));
  EXPECT_EQ(spreadsheet.parseCount(), 2);
}

TEST_F(BindingTest, AnUnchangedFileIsNotParsedAgain) {
  spreadsheet.bind(path)->Close();
  auto again = spreadsheet.bind(path);  // closed: a new workbook on the cached copy
  EXPECT_EQ(a1(again), CellValue("Blatt 3"));
  spreadsheet.bind(path);  // a reader outside a batch, dropped without closing
  spreadsheet.bind(path);
  EXPECT_EQ(spreadsheet.parseCount(), 1);
}

TEST_F(BindingTest, AChangedModificationTimeAloneMeansParsingAgain) {
  spreadsheet.bind(path)->Close();
  std::filesystem::last_write_time(
      path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
  spreadsheet.bind(path);
  EXPECT_EQ(spreadsheet.parseCount(), 2);
}

TEST_F(BindingTest, ARewrittenFileIsReadAfresh) {
  spreadsheet.bind(path)->Close();
  replaceWith("positions_not_names.xls");
  EXPECT_EQ(a1(spreadsheet.bind(path)), CellValue("erstes"));
  EXPECT_EQ(spreadsheet.parseCount(), 2);
}

TEST_F(BindingTest, AFileFarTooLargeIsRefusedUnread) {
  std::filesystem::resize_file(path, (std::uintmax_t{1} << 30) + 1);  // sparse: nothing written
  try {
    spreadsheet.bind(path);
    FAIL() << "no error";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.reason(), "Die Arbeitsmappe »" + path +
                              "« ist mit 1025 MB zu groß für eine Arbeitsmappe im Format Excel "
                              "97–2003 (gelesen werden höchstens 1024 MB)");
  }
  EXPECT_EQ(spreadsheet.parseCount(), 0);
}

TEST_F(BindingTest, ADamagedFileIsRetriedOnceMended) {
  replaceWith("truncated.xls");
  EXPECT_THROW(spreadsheet.bind(path), AutomationError);
  replaceWith("xlwt_positions.xls");
  EXPECT_EQ(a1(spreadsheet.bind(path)), CellValue("Blatt 3"));
}

TEST_F(BindingTest, AClosedWorkbookHandsOutNoWorksheet) {
  auto book = spreadsheet.bind(path);
  book->Close();
  try {
    book->Worksheets(1);
    FAIL() << "no error";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.reason(), "Die Arbeitsmappe »" + path + "« ist bereits geschlossen");
  }
}

TEST_F(BindingTest, WorksheetPositionsOutsideTheWorkbookAreRefused) {
  auto book = spreadsheet.bind(path);
  for (std::int16_t position : {std::int16_t{0}, std::int16_t{4}, std::int16_t{12},
                                std::int16_t{-1}, std::int16_t{32767}}) {
    try {
      book->Worksheets(position);
      ADD_FAILURE() << position;
    } catch (const AutomationError& e) {
      EXPECT_EQ(e.member(), "Worksheets");
      EXPECT_EQ(e.reason(), "Die Arbeitsmappe »" + path + "« hat kein Arbeitsblatt Nr. " +
                                std::to_string(position) + " (sie hat 3)");
    }
  }
  EXPECT_EQ(book->Worksheets(3)->Range("A1"), CellValue("Blatt 2"));
}

TEST_F(BindingTest, BadAddressesNameFileWorksheetAndCell) {
  auto sheet = spreadsheet.bind(path)->Worksheets(2);
  const std::string where = "Arbeitsmappe »" + path + "«, Arbeitsblatt 2";
  const struct {
    const char* address;
    std::string reason;
  } cases[] = {
      {"A0",
       where + ": »A0« ist keine Zelladresse (Spaltenbuchstaben und Zeilennummer ab 1, wie »A2«)"},
      {"",
       where + ": »« ist keine Zelladresse (Spaltenbuchstaben und Zeilennummer ab 1, wie »A2«)"},
      {"IW1", where + ": die Zelle »IW1« liegt außerhalb des Arbeitsblatts (höchstens Spalte IV "
                      "und Zeile 65536)"},
      {"A65537", where + ": die Zelle »A65537« liegt außerhalb des Arbeitsblatts (höchstens "
                         "Spalte IV und Zeile 65536)"},
  };
  for (const auto& c : cases) {
    try {
      sheet->Range(c.address);
      ADD_FAILURE() << c.address;
    } catch (const AutomationError& e) {
      EXPECT_EQ(e.member(), "Range");
      EXPECT_EQ(e.reason(), c.reason);
    }
  }
}

}  // namespace
}  // namespace bk::xls
