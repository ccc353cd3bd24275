#include <gtest/gtest.h>

#include "core/notices.h"
#include "office.h"

namespace bk {
namespace {

using test::Büro;
using test::Meldungen;

TEST(Volume, FormatsInBothSeparators) {
  struct Case {
    double volumen;
    double dichte;
    const char* trenner;
    const char* erwartetVolumen;
    const char* erwartetGewicht;
  };
  // mass = volume × density: 0.0000125 m³ × 7853.6 kg/m³ = 0.09817 kg.
  const Case cases[] = {
      {0.0000125, 7853.6, ",", "12,5", "98,2"},
      {0.0000125, 7853.6, ".", "12.5", "98.2"},
      {0.000123456789, 1000, ".", "123.457", "123.5"},
      {0.001, 1500, ",", "1000", "1500"},
      // Rounded to 0.000000001 m³ and 0.0001 kg before scaling; a half goes up.
      {0.00001234567, 1000, ",", "12,346", "12,3"},
      {0.0000000005, 1000, ",", "0,001", "0"},
      {0.00002, 7850, ",", "20", "157"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.erwartetVolumen);
    Büro b;
    b.system.format = NumberFormat{c.trenner};
    auto t = test::teil(R"(C:\Konstruktion\WELLE.SLDPRT)", {"Standard", "lang"});
    t.volume = c.volumen;
    t.density = c.dichte;
    t.visible = false;
    auto prt = b.add(t);
    auto zng =
        b.add(test::zeichnung(test::kWelleZng, R"(C:\Konstruktion\WELLE.SLDPRT)", "lang"), true);
    b.w.cmdBkVolumen_Click();
    EXPECT_TRUE(b.toolkit.shown.empty());
    EXPECT_EQ(b.w.txtBkVolumen.text, c.erwartetVolumen);
    EXPECT_EQ(b.w.txtBkGewicht.text, c.erwartetGewicht);
    EXPECT_EQ(b.session.active(), zng);
    EXPECT_EQ(prt->activeConfiguration, "lang");  // shown as the drawing shows it, not reset
  }
}

TEST(Volume, AssemblyIsResolvedAndAnOpenModelStaysOpen) {
  Büro b;
  auto bg = b.add(test::baugruppe(test::kGetriebeAsm, {"Standard"}));
  auto zng = b.add(test::zeichnung(test::kWelleZng, test::kGetriebeAsm, "Standard"), true);
  b.session.activate(bg);  // open in a window of its own
  b.session.activate(zng);
  b.session.clearJournal();
  b.w.barBkVolumen();
  EXPECT_EQ(b.w.txtBkGewicht.text, "2500");
  EXPECT_EQ(b.journal({"ResolveAllLightWeightComponents"}).size(), 1u);
  EXPECT_TRUE(b.journal({"CloseDoc"}).empty());
  EXPECT_TRUE(bg->visible);
  EXPECT_EQ(b.session.active(), zng);
}

TEST(Volume, OnlyFromDrawings) {
  Büro b;
  b.add(test::teil(test::kDeckelPrt, {"Standard"}), true);
  b.w.txtBkVolumen.text = "bleibt";
  b.w.cmdBkVolumen_Click();
  EXPECT_EQ(b.w.txtBkVolumen.text, "bleibt");
  EXPECT_TRUE(b.toolkit.shown.empty());
}

TEST(Volume, UnsavedDrawingIsActiveAgainByItsTitle) {
  Büro b;
  b.add(test::teil(test::kDeckelPrt, {"Standard"}));
  auto zng = b.add(test::zeichnung("", test::kDeckelPrt, "Standard", "Zeichnung4"), true);
  b.w.barBkVolumen();
  EXPECT_EQ(b.session.active(), zng);
  EXPECT_EQ(b.w.txtBkVolumen.text, "12,5");
}

TEST(Volume, ReferenceThatGivesNoMassKeepsTheFieldsAndSaysWhy) {
  struct Case {
    const char* name;
    std::string modell;
    bool massenfehler;
  };
  const Case cases[] = {
      {"neither part nor assembly", R"(C:\Konstruktion\Welle.STEP)", false},
      {"cannot be opened", R"(C:\Nirgends\Fehlt.SLDPRT)", false},
      {"no mass properties", test::kDeckelPrt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Büro b;
    b.add(test::teil(test::kDeckelPrt, {"Standard"}));
    auto zng = b.add(test::zeichnung(test::kWelleZng, c.modell, "Standard"), true);
    if (c.massenfehler) b.session.inject({"GetMassProperties", "", 0, "", {}});
    b.w.txtBkVolumen.text = "alt";
    b.w.txtBkGewicht.text = "alt";
    b.w.barBkVolumen();
    EXPECT_EQ(b.w.txtBkVolumen.text, "alt");
    EXPECT_EQ(b.w.txtBkGewicht.text, "alt");
    ASSERT_EQ(b.toolkit.shown.size(), 1u);
    EXPECT_NE(b.toolkit.shown[0].second.find("unverändert"), std::string::npos);
    EXPECT_EQ(b.session.active(), zng);
  }
}

TEST(Density, LookupAndRounding) {
  struct Case {
    const char* werkstoff;
    double erwartet;  // 0: nothing set
    Meldungen meldungen;
  };
  const Meldungen keine{{kInformation, "Keine Dichte zum angegebenen Werkstoff gefunden"}};
  const Case cases[] = {
      {"S235JR", 7850, {}},  {"C45", 7850, {}},  // 7850.5 → 7850
      {"Rundung", 7852, {}},                     // 7851.5 → 7852
      {"s235jr", 0, keine},  {"S235JR ", 0, keine}, {"", 0, keine}, {" ", 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("»") + c.werkstoff + "«");
    Büro b;
    b.workbook.cells.erase(5);
    b.workbook.list(5, {"S235JR", "C45", "Rundung", "S235JR"}, {7850.0, 7850.5, 7851.5, 1.0});
    auto prt = b.add(test::teil(test::kDeckelPrt, {"Standard"}), true);
    prt->density = 0;
    b.w.cmbBKWerkstoff.text = c.werkstoff;
    b.w.cmdBkDichte_Click();
    EXPECT_EQ(prt->density, c.erwartet);
    auto erwartet = c.meldungen;
    if (c.erwartet != 0)
      erwartet.push_back({kInformation, "Die Dichte wurde erfolgreich eingetragen"});
    EXPECT_EQ(b.toolkit.shown, erwartet);
  }
}

TEST(Density, DensityCellWithoutNumberIsRefusedNamingTheCell) {
  for (const sheet::CellValue& zelle : {sheet::CellValue{}, sheet::CellValue{"schwer"}}) {
    Büro b;
    b.workbook.cells.erase(5);
    b.workbook.list(5, {"S235JR", "Holz"}, {7850.0, zelle});
    auto prt = b.add(test::teil(test::kDeckelPrt, {"Standard"}), true);
    b.w.cmbBKWerkstoff.text = "Holz";
    b.w.cmdBkDichte_Click();
    EXPECT_EQ(prt->density, 7850);  // unchanged from the part's own
    ASSERT_EQ(b.toolkit.shown.size(), 1u);
    EXPECT_NE(b.toolkit.shown[0].second.find("»Holz«"), std::string::npos);
    EXPECT_NE(b.toolkit.shown[0].second.find("Zelle B3"), std::string::npos);
  }
}

TEST(Density, FromADrawing) {
  struct Case {
    const char* name;
    bool baugruppe;
    bool geladen;
    const char* meldung;
  };
  const Case cases[] = {
      {"referenced part", false, true, "Die Dichte wurde erfolgreich eingetragen"},
      {"referenced assembly", true, true, "Es ist eine Baugruppe referenziert"},
      {"referenced part not loaded", false, false, "nicht geladen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Büro b;
    const std::string pfad = c.baugruppe ? test::kGetriebeAsm : test::kWellePrt;
    auto m = c.baugruppe ? test::baugruppe(pfad, {"Standard"}) : test::teil(pfad, {"Standard"});
    m.density = 1;
    auto modell = b.add(m);
    auto zng = b.add(test::zeichnung(test::kWelleZng, pfad, "Standard"), true);
    if (!c.geladen)
      b.session.findByPath(test::kWelleZng)->views[0].model = R"(C:\Weg\Welle.SLDPRT)";
    b.w.cmbBKWerkstoff.text = "AlMg3";
    b.w.cmdBkDichte_Click();
    ASSERT_EQ(b.toolkit.shown.size(), 1u);
    EXPECT_NE(b.toolkit.shown[0].second.find(c.meldung), std::string::npos);
    EXPECT_EQ(modell->density, !c.baugruppe && c.geladen ? 2660 : 1);
    EXPECT_EQ(b.session.active(), zng);
  }
}

TEST(Density, ActiveAssemblyIsRefusedBeforeTheMaterialIsLookedAt) {
  Büro b;
  b.add(test::baugruppe(test::kGetriebeAsm, {"Standard"}), true);
  b.w.cmbBKWerkstoff.text = " ";
  b.w.cmdBkDichte_Click();
  EXPECT_EQ(b.toolkit.shown,
            (Meldungen{{kInformation, "In einer Baugruppe kann keine Dichte eingetragen werden"}}));
}

}  // namespace
}  // namespace bk
