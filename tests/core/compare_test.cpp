// "Vergleichen": the main window's values beside the active document's and, for a drawing, its
// model's in the scope the write would use; differences marked, drawing against model apart;
// nothing written, nothing activated.

#include <gtest/gtest.h>

#include "core/compare/frm_bk_vergleich.h"
#include "core/notices.h"
#include "office.h"

namespace bk {
namespace {

using test::Büro;
using S = Vergleichsspalte;

// The calls that would change SolidWorks: setters, additions, deletions, rebuilds,
// activations, opening and closing, configurations shown, densities set.
std::vector<std::string> verändernde(const sim::Session& s) {
  std::vector<std::string> out;
  for (const auto& c : s.journal()) {
    const bool liest =
        !c.assigned &&
        (c.member.rfind("Get", 0) == 0 || c.member == "attach" || c.member == "ActiveDoc" ||
         c.member == "CustomInfo" || c.member == "CustomInfo2" || c.member == "visible" ||
         c.member == "ReferencedConfiguration" || c.member == "ReferencedDocument");
    const bool sichtbar = c.member == "visible" && c.target == "SldWorks";
    if (!liest && !sichtbar) out.push_back(c.text());
  }
  return out;
}

struct Vergleich {
  Büro b;
  FrmBkVergleich v{b.platform};

  // Compares and checks that it only read.
  bool vergleichen() {
    const auto aktiv = b.session.active();
    b.session.clearJournal();
    b.toolkit.shown.clear();
    const bool gezeigt = v.Vergleichen(b.w);
    EXPECT_EQ(verändernde(b.session), std::vector<std::string>{});
    EXPECT_EQ(b.session.active(), aktiv);
    return gezeigt;
  }
  std::string zeile(int k) {
    std::string out = v.text(S::Fenster, k);
    for (auto s : {S::Dokument, S::Modell, S::Abweichung, S::ZeichnungModell}) {
      out += " | " + v.text(s, k);
    }
    return out;
  }
};

sim::Properties werte(const std::string& benennungsname, const std::string& benennung,
                      const std::string& stück) {
  return test::eigenschaften(
      {{benennungsname, benennung}, {"Zeichnungsnummer", "123 456 78"}, {"Stück", stück}});
}

TEST(Compare, ADrawingAndItsModelThatAgree) {
  Vergleich t;
  t.b.welle(werte("Benennung", "Welle", "4"), {});
  t.b.session.findByPath(test::kWellePrt)->configuration("lang")->properties =
      werte("Bezeichnung", "Welle", "4");
  t.b.w.Form_Load();
  ASSERT_TRUE(t.vergleichen());
  EXPECT_TRUE(t.b.toolkit.shown.empty());
  EXPECT_EQ(t.zeile(2), "Welle | Welle | Welle |  | ");
  EXPECT_EQ(t.zeile(8), "4 | 4 | 4 |  | ");
  EXPECT_EQ(t.v.txtVglDokumente.text,
            "Zeichnung »Welle.SLDDRW«, allgemeine Eigenschaften; Modell »Welle.SLDPRT«, "
            "Konfiguration »lang«");
  // Only the sheet size, which the drawing shows from its sheet and never stored, differs.
  EXPECT_EQ(t.zeile(1), "A3 |  |  | Zeichnung, Modell | ");
  EXPECT_EQ(t.v.txtVglBefund.text,
            "1 Feld weicht vom Hauptfenster ab; Zeichnung und Modell stimmen überein.");
}

TEST(Compare, DifferencesToTheWindowAndBetweenDrawingAndModelAreMarkedApart) {
  Vergleich t;
  t.b.welle(werte("Benennung", "Welle", "4"), {});
  t.b.session.findByPath(test::kWellePrt)->configuration("lang")->properties =
      werte("Bezeichnung", "Welle lang", "4");
  t.b.w.Form_Load();
  t.b.w.txtBkStück.text = "6";
  ASSERT_TRUE(t.vergleichen());
  EXPECT_EQ(t.zeile(2), "Welle | Welle | Welle lang | Modell | verschieden");
  EXPECT_EQ(t.zeile(8), "6 | 4 | 4 | Zeichnung, Modell | ");
  EXPECT_EQ(t.zeile(3), "123 456 78 | 123 456 78 | 123 456 78 |  | ");
  EXPECT_EQ(t.v.txtVglBefund.text,
            "3 Felder weichen vom Hauptfenster ab; in 1 Feld unterscheiden sich Zeichnung und "
            "Modell.");
}

// The count of fields where drawing and model disagree, in the plural after "in".
TEST(Compare, SeveralDisagreementsAreCountedInTheDativePlural) {
  Vergleich t;
  t.b.welle(werte("Benennung", "Welle", "4"), {});
  t.b.session.findByPath(test::kWellePrt)->configuration("lang")->properties =
      werte("Bezeichnung", "Welle lang", "5");
  t.b.w.Form_Load();
  ASSERT_TRUE(t.vergleichen());
  EXPECT_EQ(t.zeile(8), "4 | 4 | 5 | Modell | verschieden");
  EXPECT_EQ(t.v.txtVglBefund.text,
            "3 Felder weichen vom Hauptfenster ab; in 2 Feldern unterscheiden sich Zeichnung und "
            "Modell.");
}

// The scope a write would use: the configuration the window names for a model with several,
// the general properties for one configuration and for assemblies.
TEST(Compare, TheModelIsReadInTheScopeTheWriteWouldUse) {
  struct Case {
    const char* name;
    sim::DocumentData modell;
    const char* konfiguration;  // what txtBkAktKonf shows
    const char* modellwert;
    const char* dokumente;
  };
  auto mit = [](sim::DocumentData d) {
    d.properties = test::eigenschaften({{"Bezeichnung", "allgemein"}});
    for (auto& c : d.configurations) {
      c.properties = test::eigenschaften({{"Bezeichnung", "in " + c.name}});
    }
    d.visible = false;
    return d;
  };
  const Case cases[] = {
      {"several configurations, the drawing's",
       mit(test::teil(test::kWellePrt, {"Standard", "lang"})), "lang", "in lang",
       "Modell »Welle.SLDPRT«, Konfiguration »lang«"},
      {"several configurations, another one named",
       mit(test::teil(test::kWellePrt, {"Standard", "lang"})), "Standard", "in Standard",
       "Modell »Welle.SLDPRT«, Konfiguration »Standard«"},
      {"one configuration", mit(test::teil(test::kWellePrt, {"lang"})), "lang", "allgemein",
       "Modell »Welle.SLDPRT«, allgemeine Eigenschaften"},
      {"an assembly with several", mit(test::baugruppe(test::kWellePrt, {"Standard", "lang"})),
       "lang", "allgemein", "Baugruppe »Welle.SLDPRT«, allgemeine Eigenschaften"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Vergleich t;
    t.b.add(c.modell);
    t.b.add(test::zeichnung(test::kWelleZng, test::kWellePrt, "lang"), true);
    t.b.w.Form_Load();
    t.b.w.txtBkAktKonf.text = c.konfiguration;
    ASSERT_TRUE(t.vergleichen());
    EXPECT_EQ(t.v.text(S::Modell, 2), c.modellwert);
    EXPECT_EQ(t.v.txtVglDokumente.text,
              std::string("Zeichnung »Welle.SLDDRW«, allgemeine Eigenschaften; ") + c.dokumente);
  }
}

TEST(Compare, AModelOrAssemblyActiveIsComparedAsTheSingleDocumentWriteWouldWrite) {
  Vergleich t;
  auto teil = test::teil(test::kWellePrt, {"Standard", "lang"});
  teil.properties = test::eigenschaften({{"Bezeichnung", "allgemein"}});
  teil.configuration("lang")->properties = test::eigenschaften({{"Bezeichnung", "lang"}});
  teil.activeConfiguration = "lang";
  t.b.add(std::move(teil), true);
  t.b.w.Form_Load();
  t.b.w.txtBKBlattgröße.text = "A3";  // from an earlier drawing; the write empties it
  ASSERT_TRUE(t.vergleichen());
  EXPECT_EQ(t.zeile(2), "lang | lang |  |  | ");
  EXPECT_EQ(t.zeile(1), " |  |  |  | ");
  EXPECT_EQ(t.v.txtVglDokumente.text, "Modell »Welle.SLDPRT«, Konfiguration »lang«");

  auto g = test::baugruppe(test::kGetriebeAsm, {"Standard", "leicht"});
  g.properties = test::eigenschaften({{"Bezeichnung", "Getriebe"}});
  t.b.add(std::move(g), true);
  t.b.w.Form_Load();
  t.b.w.txtBkBenennung.text = "Getriebe 2";
  ASSERT_TRUE(t.vergleichen());
  EXPECT_EQ(t.zeile(2), "Getriebe 2 | Getriebe |  | Baugruppe | ");
  EXPECT_EQ(t.v.txtVglDokumente.text, "Baugruppe »Getriebe.SLDASM«, allgemeine Eigenschaften");
}

TEST(Compare, AMissingDocumentOrModelGivesItsNotice) {
  struct Case {
    const char* name;
    std::function<void(Büro&)> aufbau;
    bool gezeigt;
    test::Meldungen meldungen;
    const char* dokumente;
  };
  const Case cases[] = {
      {"no document open",
       [](Büro&) {},
       false,
       {{"Information", "Kein SolidWorks Dokument geöffnet"}},
       ""},
      {"a drawing without model view",
       [](Büro& b) { b.add(test::zeichnung(test::kWelleZng, "", ""), true); },
       true,
       {{"Information", "Es ist kein Modell referenziert"}},
       "Zeichnung »Welle.SLDDRW«, allgemeine Eigenschaften; kein Modell referenziert"},
      {"the model not loaded",
       [](Büro& b) {
         auto t = test::teil(test::kWellePrt, {"Standard"});
         t.loaded = false;
         t.visible = false;
         b.add(std::move(t));
         b.add(test::zeichnung(test::kWelleZng, test::kWellePrt, "Standard"), true);
       },
       true,
       {{"Information",
         "Das referenzierte Dokument »C:\\Konstruktion\\Welle.SLDPRT« ist in SolidWorks nicht "
         "geladen; verglichen wird nur die Zeichnung."}},
       "Zeichnung »Welle.SLDDRW«, allgemeine Eigenschaften; das Modell "
       "»C:\\Konstruktion\\Welle.SLDPRT« ist nicht geladen"},
      {"the configuration gone from the model",
       [](Büro& b) {
         b.welle();
         b.w.Form_Load();
         b.w.txtBkAktKonf.text = "kurz";
       },
       true,
       {{"Information",
         "Das referenzierte Modell »Welle.SLDPRT« hat keine Konfiguration »kurz«; verglichen "
         "wird nur die Zeichnung. Bitte die Werte zuerst auslesen."}},
       "Zeichnung »Welle.SLDDRW«, allgemeine Eigenschaften; das Modell »Welle.SLDPRT« hat "
       "keine Konfiguration »kurz«"},
      {"a drawing never saved",
       [](Büro& b) {
         auto t = test::teil(test::kWellePrt, {"Standard"});
         t.visible = false;
         b.add(std::move(t));
         b.add(test::zeichnung("", test::kWellePrt, "Standard", "Zeichnung4"), true);
         b.w.Form_Load();
       },
       true,
       {},
       "Zeichnung »Zeichnung4«, allgemeine Eigenschaften; Modell »Welle.SLDPRT«, allgemeine "
       "Eigenschaften; die Zeichnung ist nie gespeichert worden: ein Schreibbefehl trüge nur in "
       "die Zeichnung ein"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Vergleich t;
    c.aufbau(t.b);
    t.b.toolkit.shown.clear();
    EXPECT_EQ(t.vergleichen(), c.gezeigt);
    EXPECT_EQ(t.b.toolkit.shown, c.meldungen);
    EXPECT_EQ(t.v.txtVglDokumente.text, c.dokumente);
    if (c.gezeigt && c.meldungen.size()) {
      EXPECT_EQ(t.v.text(S::Modell, 3), "");
    }
  }
}

}  // namespace
}  // namespace bk
