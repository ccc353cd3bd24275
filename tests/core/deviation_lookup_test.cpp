#include <gtest/gtest.h>

#include "core/fits/frm_bk_passung.h"
#include "core/fits/letter_blocks.h"
#include "core/notices.h"
#include "fakes.h"

namespace bk {
namespace {

// The deviation lookup never asks CAD anything.
class NoCad : public cad::Connector {
 public:
  std::shared_ptr<cad::Application> attach() override {
    throw AutomationError("attach", "SldWorks.Application", "im Test nicht erreichbar");
  }
};

TEST(LetterBlocks, FixedBlocksByFirstCharacterCaseSensitive) {
  struct Case {
    const char* passung;
    bool hat;
    std::int16_t s, e;
  };
  const Case cases[] = {
      {"f7", true, 1, 79},      {"h7", true, 202, 430},   {"H7", true, 431, 659},
      {"js6", true, 981, 1249}, {"p6", true, 1250, 1318}, {"r6", true, 1329, 1432},
      {"G7", true, 1433, 1472}, {"J7", true, 1560, 1797}, {"R7", true, 1956, 2056},
      {"e8", false, 0, 0},      {"Z", false, 0, 0},       {"", false, 0, 0},
      {" h7", false, 0, 0},     {"Äh", false, 0, 0},
  };
  for (const auto& c : cases) {
    const auto block = passungen::blockZu(c.passung);
    ASSERT_EQ(block.has_value(), c.hat) << c.passung;
    if (block) {
      EXPECT_EQ(block->s, c.s) << c.passung;
      EXPECT_EQ(block->e, c.e) << c.passung;
    }
  }
}

TEST(LetterBlocks, MatchRule) {
  struct Case {
    const char* zeile;
    std::int16_t von, bis;
    const char* passung;
    double nennmaß;
    bool passt;
  };
  const Case cases[] = {
      {"H7", 3, 6, "H7", 6.0, true},   // upper bound inclusive
      {"H7", 6, 10, "H7", 6.0, true},  // equal to the lower bound also matches
      {"H7", 3, 6, "H7", 3.0, true},   {"H7", 3, 6, "H7", 2.9, false},
      {"H7", 3, 6, "H7", 6.01, false}, {"H7", 3, 6, "h7", 4.0, false},
      {"H7", 3, 6, "H7 ", 4.0, false}, {"H7", 0, 3, "H7", 0.0, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(passungen::passt(c.zeile, c.von, c.bis, c.passung, c.nennmaß), c.passt)
        << c.zeile << " " << c.von << "-" << c.bis << " " << c.passung << " " << c.nennmaß;
  }
}

class DeviationLookup : public ::testing::Test {
 protected:
  // A row of the deviation table at worksheet row r.
  void zeile(std::int32_t r, const char* a, sheet::CellValue b, sheet::CellValue c,
             sheet::CellValue d, sheet::CellValue e) {
    auto& s = workbook.cells[2];
    const std::string n = std::to_string(r);
    s["A" + n] = sheet::CellValue{a};
    s["B" + n] = b;
    s["C" + n] = c;
    s["D" + n] = d;
    s["E" + n] = e;
  }
  void zeile(int k, const char* maß, const char* passung) {
    w.text(Passungsspalte::Paßmaß, k) = maß;
    w.text(Passungsspalte::Passung, k) = passung;
  }

  NoCad cad;
  test::MemorySpreadsheet workbook;
  test::RecordingToolkit toolkit;
  test::FixedSystem system;
  Platform platform{cad, workbook, toolkit, system};
  FrmBkPassung w{platform};
};

TEST_F(DeviationLookup, FindsTheFirstMatchingRowOfTheBlock) {
  // h block starts at worksheet row 203; H at 432.
  zeile(203, "h6", 0.0, 3.0, 0.0, -0.006);
  zeile(204, "h6", 3.0, 6.0, 0.0, -0.008);
  zeile(205, "h6", 6.0, 10.0, 0.0, -0.009);
  zeile(432, "H7", 3.0, 6.0, 0.012, 0.0);
  zeile(433, "H7", 6.0, 10.0, 0.015, {});

  struct Case {
    const char* maß;
    const char* passung;
    const char* oben;
    const char* unten;
  };
  const Case cases[] = {
      {"6", "h6", "0", "-0,008"},  // shared bound belongs to the lower range
      {"0", "h6", "0", "-0,006"},  // the lower bound of the first range
      {"7,5", "h6", "0", "-0,009"}, {"6", "H7", "0,012", "0"},
      {"8", "H7", "0,015", "0"},  // an empty cell is 0
  };
  for (int k = 1; k <= 5; ++k) {
    const auto& c = cases[k - 1];
    zeile(k, c.maß, c.passung);
    w.cmdBkAktual_Click(k);
    EXPECT_EQ(w.text(Passungsspalte::OAb, k), c.oben) << c.passung << " " << c.maß;
    EXPECT_EQ(w.text(Passungsspalte::UAb, k), c.unten) << c.passung << " " << c.maß;
  }
  EXPECT_TRUE(toolkit.shown.empty());
}

TEST_F(DeviationLookup, PointSeparatorShowsPoint) {
  system.format = NumberFormat{"."};
  zeile(432, "H7", 3.0, 6.0, 0.012, 0.0);
  zeile(1, "4", "H7");
  w.cmdBkAktual_Click(1);
  EXPECT_EQ(w.txtBkOAb[0].text, "0.012");
}

TEST_F(DeviationLookup, BoundsTakePartAsWholeNumbersRoundedHalfToEven) {
  zeile(432, "H7", 0.0, 2.5, 0.010, 0.0);  // 2.5 takes part as 2
  zeile(433, "H7", 2.5, 3.5, 0.011, 0.0);  // as 2 to 4
  zeile(1, "3", "H7");
  w.cmdBkAktual_Click(1);
  EXPECT_EQ(w.txtBkOAb[0].text, "0,011");
}

TEST_F(DeviationLookup, NoticesAndSilentCases) {
  zeile(432, "H7", 3.0, 6.0, 0.012, 0.0);
  zeile(1350, "H7", 3.0, 6.0, 0.5, 0.5);  // outside every block: never found

  w.txtBkOAb[0].text = "alt";
  w.txtBkUAb[0].text = "alt";
  zeile(1, "", "H7");
  w.cmdBkAktual_Click(1);
  EXPECT_EQ(w.txtBkOAb[0].text, "");
  EXPECT_EQ(w.txtBkUAb[0].text, "");

  zeile(2, "", "e8");  // no block: nothing at all, even with an empty size
  w.txtBkOAb[1].text = "bleibt";
  w.cmdBkAktual_Click(2);
  EXPECT_EQ(w.txtBkOAb[1].text, "bleibt");

  zeile(3, "4", "H7 ");
  w.txtBkOAb[2].text = "bleibt";
  w.cmdBkAktual_Click(3);
  EXPECT_EQ(w.txtBkOAb[2].text, "bleibt");

  zeile(4, "100", "H7");
  w.cmdBkAktual_Click(4);

  const test::Meldungen erwartet{
      {kInformation, "Es ist keine Bemassung angegeben"},
      {kAnwendungstitel, "Zu 4 H7  keine Abmaße gefunden"},
      {kAnwendungstitel, "Zu 100 H7 keine Abmaße gefunden"},
  };
  EXPECT_EQ(toolkit.shown, erwartet);
}

TEST_F(DeviationLookup, CellThatIsNoNumberNamesSheetAndCell) {
  zeile(432, "H7", sheet::CellValue{"drei"}, 6.0, 0.012, 0.0);
  zeile(1, "4", "H7");
  try {
    w.cmdBkAktual_Click(1);
    FAIL() << "no failure";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.target(), "Arbeitsblatt 2, Zelle B432");
  }
}

}  // namespace
}  // namespace bk
