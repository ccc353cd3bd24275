#include <gtest/gtest.h>

#include "core/fits/frm_bk_passung.h"
#include "core/notices.h"
#include "core/titleblock/frm_bk_info.h"
#include "integration/demo.h"

namespace bk {
namespace {

using test::Demo;

TEST(Demo, StartShowsTheShaftDrawingAndParsesTheWorkbookOnce) {
  Demo d;
  FrmBkInfo w{d.platform};
  w.Form_Load();
  EXPECT_EQ(d.workbooks.parseCount(), 1);
  EXPECT_TRUE(d.toolkit.shown.empty());
  EXPECT_EQ(w.txtBkAktDok.text, "Zeichnung ( Z )");
  EXPECT_EQ(w.txtBkBenennung.text, "Welle");
  EXPECT_EQ(w.txtBKBlattgröße.text, "A3");
  EXPECT_EQ(w.txtBkMaßstab1.text, "1:2");
  EXPECT_EQ(w.cmbBKBQS.text, "Eigenfertigung");
  EXPECT_EQ(w.txtBkAktMod.text, R"(C:\Konstruktion\Welle.SLDPRT)");
  EXPECT_FALSE(w.cmbBKWerkstoff.items.empty());
  EXPECT_EQ(w.cmbBkMaßstab2.items.front(), "1:1");

  // Readers outside a batch get the cached copy while the file is unchanged.
  w.cmdBkAuslesen_Click();
  EXPECT_EQ(d.workbooks.parseCount(), 1);
}

TEST(Demo, DrawingAndModelWriteGoesThrough) {
  Demo d;
  FrmBkInfo w{d.platform};
  w.Form_Load();
  w.cmdBkEintragenBeenden_Click();
  EXPECT_EQ(d.toolkit.shown, (test::Meldungen{{kInformation, "Die Daten wurden eingetragen"}}));
  auto prt = d.session.findByPath(R"(C:\Konstruktion\Welle.SLDPRT)");
  const auto* konf = prt->configuration(w.txtBkAktKonf.text);
  ASSERT_NE(konf, nullptr);
  EXPECT_EQ(konf->properties.value("Bezeichnung"), "Welle");
  EXPECT_EQ(prt->density, 7850);  // C45 from worksheet 5
}

TEST(Demo, FitSearchFindsTheShaftsFits) {
  Demo d;
  FrmBkPassung f{d.platform};
  f.Form_Load();
  d.toolkit.shown.clear();
  f.Passung_suchen();
  // The shaft's drawing: bearing seat 30 with the shaft's fit h6 alone, wheel seat 25 H7/g6,
  // centre bore 8 H7; the deviations as ISO 286 gives them.
  const std::vector<std::vector<std::string>> erwartet = {
      {"30", "h6", "0", "-0,013"},
      {"25", "H7", "0,021", "0"},
      {"8", "H7", "0,015", "0"},
  };
  for (int k = 1; k <= kPassungszeilen; ++k) {
    SCOPED_TRACE("row " + std::to_string(k));
    const std::vector<std::string> zeile = {
        f.text(Passungsspalte::Paßmaß, k), f.text(Passungsspalte::Passung, k),
        f.text(Passungsspalte::OAb, k), f.text(Passungsspalte::UAb, k)};
    EXPECT_EQ(zeile,
              k <= 3 ? erwartet[static_cast<std::size_t>(k - 1)] : std::vector<std::string>(4, ""));
  }
  // g6 went to row 3 without a nominal size first, then the centre bore took the row.
  EXPECT_EQ(d.toolkit.shown,
            (test::Meldungen{
                {kInformation, "Es ist keine Bemassung angegeben"},
                {kAnwendungstitel, "Für folgende Passungen sind keine Textfelder frei\r\n"}}));
}

TEST(Demo, SampleWorkbookGivesIsoDeviations) {
  struct Case {
    const char* maß;
    const char* passung;
    const char* oben;
    const char* unten;
  };
  const Case cases[] = {
      {"25", "H7", "0,021", "0"},
      {"25", "g6", "-0,007", "-0,02"},
      {"6", "h6", "0", "-0,008"},
      {"0", "h6", "0", "-0,006"},
  };
  Demo d;
  FrmBkPassung f{d.platform};
  for (const auto& c : cases) {
    f.txtBkPaßmaß[0].text = c.maß;
    f.cmbBkPassung[0].text = c.passung;
    f.cmdBkAktual_Click(1);
    EXPECT_EQ(f.txtBkOAb[0].text, c.oben) << c.passung << " " << c.maß;
    EXPECT_EQ(f.txtBkUAb[0].text, c.unten) << c.passung << " " << c.maß;
  }
  EXPECT_TRUE(d.toolkit.shown.empty());
  EXPECT_EQ(d.workbooks.parseCount(), 1);
}

// The README's walks on the demo session, step by step as it tells them.
TEST(Demo, ThePartsConfigurationIsReadOnceThePartIsActiveAndNotWhileTheDrawingIs) {
  Demo d;
  FrmBkInfo w{d.platform};
  w.Form_Load();
  auto welle = d.session.findByPath(R"(C:\Konstruktion\Welle.SLDPRT)");
  ASSERT_NE(welle, nullptr);

  // With the drawing active, the tool reads the configuration its view shows.
  welle->activeConfiguration = "lang";
  w.cmdBkAuslesen_Click();
  EXPECT_EQ(w.txtBkAktKonf.text, "Standard");

  // Aktivieren on the part, then Konfiguration aktivieren: that configuration is read and
  // written.
  d.session.activate(welle);
  welle->activeConfiguration = "Standard";
  w.cmdBkAuslesen_Click();
  EXPECT_EQ(w.txtBkAktKonf.text, "Standard");
  welle->activeConfiguration = "lang";
  w.cmdBkAuslesen_Click();
  EXPECT_EQ(w.txtBkAktKonf.text, "lang");
  w.txtBkBemerkung.text = "nur lang";
  d.toolkit.shown.clear();
  w.cmdBkEintragen_Click();
  ASSERT_FALSE(d.toolkit.shown.empty());
  EXPECT_EQ(d.toolkit.shown.back().second, "Die Daten wurden eingetragen");
  EXPECT_EQ(welle->configuration("lang")->properties.value("Bemerkung"), "nur lang");
  EXPECT_NE(welle->configuration("Standard")->properties.value("Bemerkung"), "nur lang");
}

TEST(Demo, ANeverSavedDrawingReadFirstGetsItsOwnValuesAfterSaving) {
  Demo d;
  FrmBkInfo w{d.platform};
  w.Form_Load();
  auto zng = d.session.findByTitle("Zeichnung4");
  auto zahnrad = d.session.findByPath(R"(C:\Konstruktion\Zahnrad.SLDPRT)");
  ASSERT_NE(zng, nullptr);
  ASSERT_NE(zahnrad, nullptr);
  const std::string welleBenennung = w.txtBkBenennung.text;

  d.session.activate(zng);
  w.cmdBkAuslesen_Click();
  EXPECT_EQ(w.txtBkAktMod.text, R"(C:\Konstruktion\Zahnrad.SLDPRT)");
  EXPECT_NE(w.txtBkBenennung.text, welleBenennung);
  const std::string benennung = w.txtBkBenennung.text;

  d.toolkit.shown.clear();
  w.cmdBkEintragenBeenden_Click();
  ASSERT_FALSE(d.toolkit.shown.empty());
  EXPECT_EQ(d.toolkit.shown.back().second,
            "Zeichnung zuerst Speichern danach selbe Aktion erneut durchführen!");

  d.session.saveAs(zng, R"(C:\Konstruktion\Zahnrad.SLDDRW)");
  d.toolkit.shown.clear();
  w.cmdBkEintragenBeenden_Click();
  ASSERT_FALSE(d.toolkit.shown.empty());
  EXPECT_EQ(d.toolkit.shown.back().second, "Die Daten wurden eingetragen");
  // The drawing and its gear get the gear's values, none of the shaft's.
  EXPECT_EQ(zng->properties.value("Bezeichnung"), benennung);
  EXPECT_EQ(zahnrad->configuration("Standard")->properties.value("Bezeichnung"), benennung);
}

}  // namespace
}  // namespace bk
