// The core tests' workbook in memory refuses what the workbook reader refuses, and an opener
// that fails reaches the user as one message naming the file and the opener's exit status.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/abbruch.h"
#include "core/notices.h"
#include "core/titleblock/frm_bk_info.h"
#include "integration/demo.h"

namespace bk {
namespace {

bool verweigert(const std::function<void()>& f) {
  try {
    f();
  } catch (const AutomationError&) {
    return true;
  }
  return false;
}

TEST(StrictFakes, TheMemoryWorkbookRefusesWhatTheReaderRefuses) {
  xls::Spreadsheet leser;
  test::MemorySpreadsheet speicher;
  auto echt = leser.bind(BK_WORKBOOK_FILE);
  auto fake = speicher.bind(test::mappenpfad());
  auto echtesBlatt = echt->Worksheets(1);
  auto fakeBlatt = fake->Worksheets(1);
  const char* adressen[] = {"A2",   "b7",  "IV65536", "iv1", "IW1", "A65537", "A0", "A02",
                            "$A$2", " A2", "A2 ",     "",    "A",   "2",      "Ä2", "A-2"};
  for (const char* a : adressen) {
    SCOPED_TRACE(a);
    EXPECT_EQ(verweigert([&] { fakeBlatt->Range(a); }), verweigert([&] { echtesBlatt->Range(a); }));
  }
  EXPECT_TRUE(verweigert([&] { fakeBlatt->Range("IW1"); }));  // the table is not all "no"
  EXPECT_FALSE(verweigert([&] { fakeBlatt->Range("IV65536"); }));

  for (std::int16_t blatt : {0, 12}) {
    EXPECT_EQ(verweigert([&] { fake->Worksheets(blatt); }),
              verweigert([&] { echt->Worksheets(blatt); }));
  }
  echt->Close();
  fake->Close();
  EXPECT_TRUE(verweigert([&] { echt->Worksheets(1); }));
  EXPECT_TRUE(verweigert([&] { fake->Worksheets(1); }));
  // A worksheet taken before the workbook was closed answers no more either, as the
  // spreadsheet application's objects do.
  EXPECT_TRUE(verweigert([&] { fakeBlatt->Range("A2"); }));
}

// Binding, blocks and letter case as the reader has them: one copy while open, bound afresh
// only by its own path, a block whose ends are the wrong way round refused.
TEST(StrictFakes, TheMemoryWorkbookIsBoundAndReadAsTheReaderIs) {
  xls::Spreadsheet leser;
  test::MemorySpreadsheet speicher;
  speicher.path = std::filesystem::absolute(BK_WORKBOOK_FILE).lexically_normal().string();
  speicher.cells[1]["A2"] = sheet::CellValue{"H7"};
  for (sheet::Spreadsheet* s :
       {static_cast<sheet::Spreadsheet*>(&leser), static_cast<sheet::Spreadsheet*>(&speicher)}) {
    SCOPED_TRACE(s == &leser ? "reader" : "in memory");
    const std::string pfad = speicher.path;
    auto stapel = s->bind(pfad);
    auto einzeln = s->bind(pfad);
    EXPECT_EQ(stapel, einzeln);  // closing it closes it for every holder
    const auto a2 = stapel->Worksheets(1)->Range("A2");
    EXPECT_FALSE(a2.isEmpty());
    EXPECT_EQ(stapel->Worksheets(1)->Range("a2"), a2);
    const auto blatt = stapel->Worksheets(1);
    auto& block = dynamic_cast<sheet::CellBlock&>(*blatt);
    EXPECT_EQ(block.Values('A', 'A', 2, 2), std::vector<sheet::CellValue>{a2});
    EXPECT_TRUE(verweigert([&] { block.Values('E', 'A', 1, 2); }));
    EXPECT_TRUE(verweigert([&] { block.Values('A', 'E', 9, 1); }));
    stapel->Close();
    EXPECT_TRUE(verweigert([&] { einzeln->Worksheets(1); }));
    auto wieder = s->bind(pfad);
    EXPECT_NE(wieder, stapel);
    EXPECT_EQ(wieder->Worksheets(1)->Range("A2"), a2);
    EXPECT_TRUE(verweigert([&] { s->bind(pfad + ".alt"); }));
  }
}

TEST(StrictFakes, AnOpenerThatEndsWithAnErrorIsToldToTheUser) {
  std::string muster = (std::filesystem::temp_directory_path() / "bk_opener_XXXXXX").string();
  ASSERT_NE(mkdtemp(muster.data()), nullptr);
  const std::filesystem::path dir = muster;
  const std::string opener = (dir / "oeffner").string();
  {
    std::ofstream script(opener);
    script << "#!/bin/sh\nexit 3\n";
  }
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);

  sim::Session session;
  sim::Connector connector{session};
  // Waited for as long as a loaded machine may take to start and end it.
  xls::Spreadsheet workbooks(opener, std::chrono::milliseconds(120'000));
  test::RecordingToolkit toolkit;
  test::FixedSystem system;
  system.directory = std::filesystem::path(BK_WORKBOOK_FILE).parent_path().string();
  Platform platform{connector, workbooks, toolkit, system};
  FrmBkInfo w{platform};
  const std::string pfad = (std::filesystem::path(system.directory) / "Blattkopf.xls").string();

  // As its button runs it: a command that opens only, so nothing is said of what was written.
  EXPECT_FALSE(ausführen(
      toolkit, [&] { w.cmdBKTabbearb_Click(); }, Wirkung::schreibtNichts));
  EXPECT_EQ(
      toolkit.shown,
      (test::Meldungen{
          {kFehlertitel, "Die Arbeitsmappe »" + pfad +
                             "« ließ sich mit keinem Programm öffnen: für .xls-Dateien ist kein "
                             "Programm eingerichtet, oder es ließ sich nicht starten (»" +
                             opener +
                             "« endete mit dem Rückgabewert 3).\n\nDer Befehl wurde an dieser "
                             "Stelle abgebrochen."}}));
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace bk
