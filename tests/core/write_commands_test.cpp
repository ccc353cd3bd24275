#include <gtest/gtest.h>

#include <algorithm>

#include "core/notices.h"
#include "office.h"

namespace bk {
namespace {

using test::Büro;
using test::eigenschaften;
using test::Meldungen;

const std::pair<std::string, std::string> kEingetragen{kInformation,
                                                       "Die Daten wurden eingetragen"};
const std::pair<std::string, std::string> kKeinDok{kInformation,
                                                   "Kein SolidWorks Dokument geöffnet"};
const std::pair<std::string, std::string> kSpeichern{
    kInformation, "Zeichnung zuerst Speichern danach selbe Aktion erneut durchführen!"};

std::vector<std::string> ohneAbfragen(const std::vector<std::string>& zeilen) {
  // The calls that change a document, in order.
  static const std::vector<std::string> ändernd{
      "DeleteCustomInfo(", "DeleteCustomInfo2(", "AddCustomInfo(",
      "AddCustomInfo3(",   "EditRebuild(",       "SetUserPreferenceDoubleValue(",
      "ActivateDoc2(",     "ActivateDoc("};
  std::vector<std::string> out;
  for (const auto& z : zeilen) {
    const bool put = z.find(") = ") != std::string::npos && z.find("visible") == std::string::npos;
    if (put || std::any_of(ändernd.begin(), ändernd.end(), [&](const std::string& m) {
          return z.find(": " + m) != std::string::npos;
        })) {
      out.push_back(z);
    }
  }
  return out;
}

TEST(DrawingAndModel, WritesBothAndEndsWithTheDrawingActive) {
  Büro b;
  b.welle(eigenschaften({{"Benennung", "alt"}}));
  b.w.Form_Load();
  b.w.txtBkBenennung.text = "Welle";
  b.w.cmbBKWerkstoff.text = "C45";
  b.w.cmbBKBQS.text = "Normteil";
  b.toolkit.shown.clear();
  b.session.clearJournal();
  b.w.cmdBkEintragenBeenden_Click();

  EXPECT_EQ(b.toolkit.shown, (Meldungen{kEingetragen}));
  auto zng = b.session.findByPath(test::kWelleZng);
  auto prt = b.session.findByPath(test::kWellePrt);
  EXPECT_EQ(b.session.active(), zng);
  EXPECT_EQ(zng->properties.value("Benennung"), "Welle");
  EXPECT_EQ(zng->properties.value("BQS"), "NT");
  EXPECT_EQ(zng->properties.value("Blattgröße"), "A3");
  EXPECT_EQ(zng->properties.value("Volumen"), "12,5");
  EXPECT_EQ(zng->properties.value("Gewicht"), "98,1");  // 0.0000125 m³ × 7850.5 → 7850 kg/m³
  // Several configurations: the one the drawing's view shows, not the active one.
  const auto& lang = prt->configuration("lang")->properties;
  EXPECT_EQ(lang.value("Bezeichnung"), "Welle");
  EXPECT_EQ(lang.value("Blattgröße"), "A3");  // the drawing's sheet size on this road
  EXPECT_TRUE(prt->configuration("Standard")->properties.items.empty());
  EXPECT_EQ(prt->density, 7850);
  // Density first, then volume, then the drawing, then the model, then the drawing again.
  const auto änderungen = ohneAbfragen(b.journal());
  ASSERT_FALSE(änderungen.empty());
  EXPECT_NE(änderungen.front().find("ActivateDoc2(C:\\Konstruktion\\Welle.SLDPRT"),
            std::string::npos);
  EXPECT_NE(änderungen.back().find("ActivateDoc2(C:\\Konstruktion\\Welle.SLDDRW"),
            std::string::npos);
  const auto erstesModell = std::find_if(änderungen.begin(), änderungen.end(), [](auto& z) {
    return z.rfind("Welle.SLDPRT: DeleteCustomInfo", 0) == 0;
  });
  const auto letzteZeichnung = std::find_if(änderungen.rbegin(), änderungen.rend(), [](auto& z) {
    return z.rfind("Welle.SLDDRW: EditRebuild", 0) == 0;
  });
  ASSERT_NE(erstesModell, änderungen.end());
  ASSERT_NE(letzteZeichnung, änderungen.rend());
  EXPECT_LT(letzteZeichnung.base() - änderungen.begin(), erstesModell - änderungen.begin() + 1);
}

TEST(DrawingAndModel, StoppingNoticesAndWhatWasWrittenBefore) {
  struct Case {
    const char* name;
    std::function<void(Büro&)> aufbau;
    Meldungen meldungen;
    bool zeichnungGeschrieben;
  };
  const Case cases[] = {
      {"no document", [](Büro&) {}, {kKeinDok, kKeinDok, kKeinDok}, false},
      {"part model active",
       [](Büro& b) {
         b.add(test::teil(test::kDeckelPrt, {"Standard"}), true);
         b.w.cmbBKWerkstoff.text = "S235JR";
       },
       {{kInformation, "Es ist keine Zeichnung aktiv"}},
       false},
      {"drawing without model view",
       [](Büro& b) { b.add(test::zeichnung(test::kWelleZng, "", ""), true); },
       {{kInformation, "Es ist kein Modell referenziert"},
        {kInformation, "Es ist kein Modell oder keine Baugruppe referenziert"},
        {kInformation, "Es ist kein Modell referenziert"}},
       true},
      {"drawing never saved",
       [](Büro& b) {
         b.add(test::teil(test::kDeckelPrt, {"Standard"}));
         b.add(test::zeichnung("", test::kDeckelPrt, "Standard", "Zeichnung4"), true);
       },
       {kSpeichern, kSpeichern},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Büro b;
    c.aufbau(b);
    b.w.cmbBKWerkstoff.text = "S235JR";
    EXPECT_FALSE(b.w.barBkEintragenZeichnungUndModell());
    EXPECT_EQ(b.toolkit.shown, c.meldungen);
    for (const auto& doc : b.session.documents()) {
      if (doc->isDrawing()) {
        EXPECT_EQ(doc->properties.items.size(), c.zeichnungGeschrieben ? 21u : 0u);
      } else {
        EXPECT_TRUE(doc->properties.items.empty()) << doc->title;
        for (const auto& k : doc->configurations) EXPECT_TRUE(k.properties.items.empty());
      }
    }
  }
  // The part model's density was set before the stop.
  Büro b;
  auto prt = b.add(test::teil(test::kDeckelPrt, {"Standard"}), true);
  b.w.cmbBKWerkstoff.text = "AlMg3";
  b.w.cmdBkEintragenBeenden_Click();
  EXPECT_EQ(prt->density, 2660);
}

TEST(DrawingAndModel, SavedDrawingThenGoesThrough) {
  Büro b;
  b.add(test::teil(test::kDeckelPrt, {"Standard"}));
  auto zng = b.add(test::zeichnung("", test::kDeckelPrt, "Standard", "Zeichnung4"), true);
  b.w.cmbBKWerkstoff.text = " ";
  EXPECT_FALSE(b.w.barBkEintragenZeichnungUndModell());
  zng->path = R"(C:\Konstruktion\Deckel.SLDDRW)";
  b.toolkit.shown.clear();
  b.w.cmdBkEintragenBeenden_Click();
  EXPECT_EQ(b.toolkit.shown, (Meldungen{kEingetragen}));
  EXPECT_EQ(b.session.findByPath(test::kDeckelPrt)->properties.items.size(), 21u);
  EXPECT_EQ(b.session.active(), zng);
}

TEST(DrawingAndModel, AssemblyGetsGeneralPropertiesAndRebuildNoticeShowsTwice) {
  Büro b;
  b.add(test::baugruppe(test::kGetriebeAsm, {"Standard", "Variante"}));
  b.add(test::zeichnung(test::kWelleZng, test::kGetriebeAsm, "Variante"), true);
  b.w.cmbBKWerkstoff.text = " ";
  b.w.chkRebuild.checked = false;
  b.w.cmdBkEintragenBeenden_Click();
  const std::pair<std::string, std::string> rebuild{
      kInformation, "Werte werden erst nach dem nächsten Rebuild im Blattkopf eingetragen"};
  EXPECT_EQ(b.toolkit.shown, (Meldungen{rebuild, rebuild, kEingetragen}));
  auto asm_ = b.session.findByPath(test::kGetriebeAsm);
  EXPECT_EQ(asm_->properties.items.size(), 21u);
  for (const auto& k : asm_->configurations) EXPECT_TRUE(k.properties.items.empty());
}

TEST(DrawingAndModel, ReferencedDocumentNotLoadedStopsAndSaysSo) {
  Büro b;
  auto t = test::teil(test::kWellePrt, {"Standard"});
  b.add(t);
  auto zng = b.add(test::zeichnung(test::kWelleZng, test::kWellePrt, "Standard"), true);
  // The model was closed behind the tool's back and the drawing let go of it.
  auto prt = b.session.findByPath(test::kWellePrt);
  prt->loaded = false;
  prt->visible = false;
  b.session.findByPath(test::kWelleZng)->views[0].model = R"(C:\Anderswo\Welle.SLDPRT)";
  b.w.cmbBKWerkstoff.text = " ";
  b.w.cmdBkEintragenBeenden_Click();
  ASSERT_FALSE(b.toolkit.shown.empty());
  EXPECT_NE(b.toolkit.shown.back().second.find("nicht geladen"), std::string::npos);
  EXPECT_EQ(std::count(b.toolkit.shown.begin(), b.toolkit.shown.end(), kEingetragen), 0);
  EXPECT_EQ(b.session.active(), zng);
  EXPECT_EQ(zng->properties.items.size(), 21u);
}

TEST(DrawingAndModel, MissingConfigurationIsNoSuccess) {
  Büro b;
  b.welle();
  b.session.findByPath(test::kWelleZng)->views[0].configuration = "gibt es nicht";
  b.w.cmdBkAuslesen_Click();
  b.w.cmbBKWerkstoff.text = " ";
  b.toolkit.shown.clear();
  b.w.cmdBkEintragenBeenden_Click();
  // The volume step says it first: another configuration's mass is not taken instead.
  ASSERT_EQ(b.toolkit.shown.size(), 2u);
  EXPECT_EQ(b.toolkit.shown[0].second,
            "Das referenzierte Dokument »C:\\Konstruktion\\Welle.SLDPRT« hat keine "
            "Konfiguration »gibt es nicht«. Volumen und Gewicht bleiben unverändert.");
  EXPECT_NE(b.toolkit.shown[1].second.find("»gibt es nicht«"), std::string::npos);
  auto prt = b.session.findByPath(test::kWellePrt);
  EXPECT_TRUE(prt->properties.items.empty());
  EXPECT_EQ(b.session.active(), b.session.findByPath(test::kWelleZng));
}

TEST(SingleDocument, ByKind) {
  struct Case {
    const char* name;
    sim::DocumentData doc;
    std::string blattgrößeDanach;
    bool dichte;
  };
  auto zng = test::zeichnung(test::kWelleZng, "", "");
  const Case cases[] = {
      {"drawing", zng, "A3", false},
      {"part, one configuration", test::teil(test::kDeckelPrt, {"Standard"}), "", true},
      {"part, two configurations", test::teil(test::kDeckelPrt, {"Standard", "kurz"}), "", true},
      {"assembly", test::baugruppe(test::kGetriebeAsm, {"Standard", "V"}), "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Büro b;
    auto doc = b.add(c.doc, true);
    b.w.txtBKBlattgröße.text = "A3";
    b.w.txtBkAktKonf.text = "Standard";
    b.w.txtBkVolumen.text = "gelesen";
    b.w.cmbBKWerkstoff.text = "S235JR";
    b.w.cmdBkEintragen_Click();
    EXPECT_EQ(b.toolkit.shown.back(), kEingetragen);
    EXPECT_EQ(b.w.txtBKBlattgröße.text, c.blattgrößeDanach);
    const auto& props = (c.doc.isPart() && c.doc.configurations.size() > 1)
                            ? doc->configuration("Standard")->properties
                            : doc->properties;
    EXPECT_EQ(props.value("Blattgröße"), c.blattgrößeDanach);
    EXPECT_EQ(props.value("Volumen"), "gelesen");  // not computed outside drawings
    const auto journal =
        b.journal({"AddCustomInfo", "AddCustomInfo3", "SetUserPreferenceDoubleValue"});
    const bool dichteGesetzt =
        !journal.empty() &&
        journal.back().find("SetUserPreferenceDoubleValue") != std::string::npos;
    EXPECT_EQ(dichteGesetzt, c.dichte);  // and, for part models, after the properties
  }
}

TEST(SingleDocument, NothingOpenTellsOnceAndWritesNothing) {
  Büro b;
  b.w.cmdBkEintragen_Click();
  EXPECT_EQ(b.toolkit.shown, (Meldungen{kKeinDok}));
}

// A call that fails anywhere in the write: the failure reaches the caller, what was written
// before stays, nothing after it is written, and no success notice follows.
TEST(DrawingAndModel, FailureAtEveryCallStopsThere) {
  auto aufbau = [](Büro& b) {
    b.welle();
    b.w.Form_Load();
    b.w.cmbBKWerkstoff.text = "C45";
    b.toolkit.shown.clear();
    b.session.clearJournal();
  };
  Büro probe;
  aufbau(probe);
  probe.w.cmdBkEintragenBeenden_Click();
  const auto calls = probe.session.journal();
  ASSERT_GT(calls.size(), 60u);
  for (std::size_t n = 0; n < calls.size(); ++n) {
    if (calls[n].member == "GetMassProperties") continue;  // told as missing mass properties
    SCOPED_TRACE(calls[n].text());
    Büro b;
    aufbau(b);
    int vorher = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (calls[i].member == calls[n].member && calls[i].target == calls[n].target) ++vorher;
    }
    b.session.inject({calls[n].member, calls[n].target, vorher + 1, "eingespielt", {}});
    EXPECT_THROW(b.w.cmdBkEintragenBeenden_Click(), AutomationError);
    ASSERT_GE(b.session.journal().size(), n + 1);
    EXPECT_TRUE(b.session.journal()[n].failed);
    // After the failure only what was deleted is put back and the drawing made active again.
    for (std::size_t i = n + 1; i < b.session.journal().size(); ++i) {
      const auto& c = b.session.journal()[i];
      const bool zurück = c.member == "DeleteCustomInfo2" || c.member == "AddCustomInfo3";
      const bool zeichnung =
          (c.member == "ActivateDoc2" && c.args.at(0) == test::kWelleZng) ||
          (c.member == "ActivateDoc" && c.args.at(0) == "Welle.SLDDRW") ||
          (c.member == "visible" && c.target == "Welle.SLDDRW" && c.assigned == "true");
      EXPECT_TRUE(zurück || zeichnung) << c.text();
    }
    EXPECT_EQ(b.session.active(), b.session.findByPath(test::kWelleZng));
    EXPECT_EQ(std::count(b.toolkit.shown.begin(), b.toolkit.shown.end(), kEingetragen), 0);
  }
}

}  // namespace
}  // namespace bk
