// What the density and volume steps tell when SolidWorks refuses a value, a number is out of
// range, the model is not loaded or lacks the drawing's configuration, and what the commands
// around them then do.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/notices.h"
#include "office.h"

namespace bk {
namespace {

using test::Büro;
using test::Meldungen;

const std::pair<std::string, std::string> kEingetragen{kInformation,
                                                       "Die Daten wurden eingetragen"};
const std::pair<std::string, std::string> kDichteErfolg{kInformation,
                                                        "Die Dichte wurde erfolgreich eingetragen"};

// The shaft pair with the material "Sonderstahl" standing in row 5 of worksheet 5 with the
// given density cell; the part's density starts at 7850.
void mitDichtezelle(Büro& b, const sheet::CellValue& zelle) {
  b.workbook.list(5, {"S235JR", "C45", "AlMg3", "Sonderstahl"}, {7850.0, 7850.5, 2660.0, zelle});
  b.welle();
  b.w.cmdBkAuslesen_Click();
  b.w.cmbBKWerkstoff.text = "Sonderstahl";
  b.toolkit.shown.clear();
}

TEST(DensityRefused, IsToldWithMaterialCellAndValueAndNoWeightComesFromIt) {
  struct Case {
    const char* name;
    sheet::CellValue zelle;
    const char* wert;
  };
  const Case cases[] = {
      {"zero", 0.0, "0"},
      {"negative", -7850.0, "-7850"},
      {"rounds to zero", 0.4, "0"},
      {"TRUE", sheet::CellValue::boolean(true), "-1"},
  };
  const std::string abgelehnt =
      " zum Werkstoff »Sonderstahl« aus Arbeitsblatt 5, Zelle B5 für "
      "»Welle.SLDPRT« nicht angenommen. Es wurde keine Dichte "
      "eingetragen; das Gewicht wird nicht aus ihr berechnet.";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Meldungen meldung{
        {kInformation, std::string("SolidWorks hat die Dichte ") + c.wert + abgelehnt}};
    {
      // The button alone: the refusal, no success.
      Büro b;
      mitDichtezelle(b, c.zelle);
      b.w.cmdBkDichte_Click();
      EXPECT_EQ(b.toolkit.shown, meldung);
      EXPECT_EQ(b.session.findByPath(test::kWellePrt)->density, 7850);
      EXPECT_EQ(b.session.active(), b.session.findByPath(test::kWelleZng));
    }
    {
      // The drawing-and-model write: told, and the weight is left as the document had it.
      Büro b;
      mitDichtezelle(b, c.zelle);
      b.w.txtBkGewicht.text = "wie gelesen";
      b.w.cmdBkEintragenBeenden_Click();
      EXPECT_EQ(b.toolkit.shown, (Meldungen{meldung[0], kEingetragen}));
      EXPECT_EQ(b.w.txtBkVolumen.text, "12,5");
      EXPECT_EQ(b.w.txtBkGewicht.text, "wie gelesen");
      EXPECT_EQ(b.session.findByPath(test::kWelleZng)->properties.value("Gewicht"), "wie gelesen");
    }
    {
      // The single-document write on the part itself.
      Büro b;
      b.workbook.list(5, {"Sonderstahl"}, {c.zelle});
      b.add(test::teil(test::kDeckelPrt, {"Standard"}), true);
      b.w.cmbBKWerkstoff.text = "Sonderstahl";
      b.w.cmdBkEintragen_Click();
      ASSERT_EQ(b.toolkit.shown.size(), 2u);
      EXPECT_NE(b.toolkit.shown[0].second.find("aus Arbeitsblatt 5, Zelle B2 für »Deckel.SLDPRT« "
                                               "nicht angenommen"),
                std::string::npos);
      EXPECT_EQ(b.toolkit.shown[1], kEingetragen);
    }
  }
}

TEST(DensityOutOfRange, SaysSoInsteadOfNoNumber) {
  struct Case {
    sheet::CellValue zelle;
    const char* text;
    const char* zelltext;  // the cell as the message quotes it
  };
  const std::string ausserhalb =
      " liegt außerhalb des Zahlenbereichs (ganze Zahl von -2147483648 bis 2147483647). Es wurde "
      "keine Dichte eingetragen.";
  const std::string keineZahl =
      " keine Dichte (die Zelle ist leer oder enthält keine Zahl). Es wurde keine Dichte "
      "eingetragen.";
  const std::string zu = "Zum Werkstoff »Sonderstahl« steht in Arbeitsblatt 5, Zelle B5";
  const std::string dichte = "Die Dichte ";
  const std::string werkstoff = " zum Werkstoff »Sonderstahl« in Arbeitsblatt 5, Zelle B5";
  const Case cases[] = {
      {2147483648.0, nullptr, "2147483648"},
      {-2147483649.0, nullptr, "-2147483649"},
      {1e12, nullptr, "1E+12"},
      {"3000000000", nullptr, "3000000000"},
      {2147483647.0, "in range", "2147483647"},
      {"viel", "no number", "viel"},
  };
  for (const auto& c : cases) {
    Büro b;
    mitDichtezelle(b, c.zelle);
    const std::string zelltext = c.zelltext;
    SCOPED_TRACE(zelltext);
    b.w.cmdBkDichte_Click();
    if (!c.text) {
      EXPECT_EQ(b.toolkit.shown,
                (Meldungen{{kInformation, dichte + zelltext + werkstoff + ausserhalb}}));
      EXPECT_EQ(b.session.findByPath(test::kWellePrt)->density, 7850);
    } else if (std::string(c.text) == "in range") {
      EXPECT_EQ(b.toolkit.shown, (Meldungen{kDichteErfolg}));
      EXPECT_EQ(b.session.findByPath(test::kWellePrt)->density, 2147483647.0);
    } else {
      EXPECT_EQ(b.toolkit.shown, (Meldungen{{kInformation, zu + keineZahl}}));
    }
  }
}

TEST(DensityModelNotLoaded, TellsThatNoDensityWasSetAndTheCommandGoesOn) {
  Büro b;
  b.welle();
  b.w.cmdBkAuslesen_Click();
  // Known to SolidWorks but not in memory, as after the drawing was opened without it.
  auto prt = b.session.findByPath(test::kWellePrt);
  prt->loaded = false;
  b.w.cmbBKWerkstoff.text = "C45";
  b.toolkit.shown.clear();
  b.w.cmdBkEintragenBeenden_Click();
  // The volume step loads the model; the command then writes both, as its closing says.
  EXPECT_EQ(b.toolkit.shown,
            (Meldungen{{kInformation,
                        "Das referenzierte Dokument »C:\\Konstruktion\\Welle.SLDPRT« ist in "
                        "SolidWorks nicht geladen. Die Dichte wurde nicht eingetragen."},
                       kEingetragen}));
  EXPECT_EQ(prt->density, 7850);  // unchanged: C45 would give 7850 too, so check the journal
  EXPECT_TRUE(b.journal({"SetUserPreferenceDoubleValue"}).empty());
  EXPECT_EQ(prt->configuration("lang")->properties.value("Werkstoff"), "C45");
  EXPECT_EQ(b.session.active(), b.session.findByPath(test::kWelleZng));

  // The density button alone says the same and no success.
  Büro c;
  c.welle();
  c.w.cmdBkAuslesen_Click();
  c.session.findByPath(test::kWellePrt)->loaded = false;
  c.w.cmbBKWerkstoff.text = "C45";
  c.toolkit.shown.clear();
  c.w.cmdBkDichte_Click();
  ASSERT_EQ(c.toolkit.shown.size(), 1u);
  EXPECT_NE(c.toolkit.shown[0].second.find("Die Dichte wurde nicht eingetragen."),
            std::string::npos);
}

TEST(MissingConfiguration, SaysWhatWasWrittenIntoTheModel) {
  struct Case {
    const char* werkstoff;
    const char* was;
  };
  const Case cases[] = {
      {"C45",
       " In das Modell wurde nur die Dichte eingetragen, keine der Eigenschaften; bitte "
       "die Werte zuerst auslesen."},
      {" ", " In das Modell wurde nichts eingetragen; bitte die Werte zuerst auslesen."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.werkstoff);
    Büro b;
    b.welle();
    b.w.cmdBkAuslesen_Click();
    b.w.txtBkAktKonf.text = "kurz";
    b.w.cmbBKWerkstoff.text = c.werkstoff;
    b.toolkit.shown.clear();
    b.w.cmdBkEintragenBeenden_Click();
    ASSERT_FALSE(b.toolkit.shown.empty());
    EXPECT_EQ(
        b.toolkit.shown.back(),
        (std::pair<std::string, std::string>{
            kInformation,
            std::string("Das Modell »Welle.SLDPRT« hat keine Konfiguration »kurz«.") + c.was}));
    auto prt = b.session.findByPath(test::kWellePrt);
    EXPECT_EQ(b.journal({"SetUserPreferenceDoubleValue"}).size(),
              std::string(c.werkstoff) == "C45" ? 1u : 0u);
    EXPECT_TRUE(prt->configuration("Standard")->properties.items.empty());
    EXPECT_TRUE(prt->configuration("lang")->properties.items.empty());
  }
}

TEST(VolumeConfiguration, AMissingOneIsToldAndTheFieldsStay) {
  struct Case {
    const char* name;
    std::function<void(FrmBkInfo&)> befehl;
  };
  const Case cases[] = {
      {"volume button", [](FrmBkInfo& w) { w.cmdBkVolumen_Click(); }},
      {"single-document write", [](FrmBkInfo& w) { w.cmdBkEintragen_Click(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Büro b;
    b.welle();
    b.session.findByPath(test::kWelleZng)->views[0].configuration = "kurz";
    b.w.txtBkVolumen.text = "alt V";
    b.w.txtBkGewicht.text = "alt G";
    c.befehl(b.w);
    ASSERT_FALSE(b.toolkit.shown.empty());
    EXPECT_EQ(b.toolkit.shown.front().second,
              "Das referenzierte Dokument »C:\\Konstruktion\\Welle.SLDPRT« hat keine "
              "Konfiguration »kurz«. Volumen und Gewicht bleiben unverändert.");
    EXPECT_EQ(b.w.txtBkVolumen.text, "alt V");
    EXPECT_EQ(b.w.txtBkGewicht.text, "alt G");
    EXPECT_TRUE(b.journal({"GetMassProperties"}).empty());
    auto prt = b.session.findByPath(test::kWellePrt);
    EXPECT_EQ(prt->activeConfiguration, "Standard");
    // The hidden model is closed again as after a normal run; the drawing is active.
    EXPECT_EQ(b.session.active(), b.session.findByPath(test::kWelleZng));
    EXPECT_FALSE(prt->visible);
  }
}

}  // namespace
}  // namespace bk
