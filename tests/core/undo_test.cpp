// "Rückgängig": after each write command the documents are put back property for property
// (values and types, created ones gone, deleted ones back, the density, the fit layers); a
// document closed or changed since is refused without any change; a failed call goes the one
// failure path and a second press finishes.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <tuple>

#include "core/abbruch.h"
#include "core/fits/frm_bk_passung.h"
#include "core/notices.h"
#include "core/revisions/frm_bk_aenderungen.h"
#include "office.h"

namespace bk {
namespace {

using test::Büro;

// Properties as a designer's documents hold them: several types, a foreign one no write
// touches, the "other" designation name, an empty value.
sim::Properties alt(const std::string& benennung) {
  sim::Properties p;
  p.add("Benennung", "Text", benennung);
  p.add("Bezeichnung", "Text", benennung + " (Modell)");
  p.add("Datum", "Date", "01.02.2025");
  p.add("Fremd", "Text", "bleibt");
  p.add("Stück", "Number", "4");
  p.add("Bemerkung", "Text", "");
  p.add("Paßmaß1", "Text", "30");
  p.add("Änderung1", "Text", "erste Ausgabe");
  return p;
}

// Everything a write may change, per document: each scope's properties by name with type and
// value (the order aside), the density, the layers.
using Stand = std::map<std::string, std::string>;
Stand stand(const sim::Session& s) {
  Stand out;
  for (const auto& d : s.documents()) {
    auto eintragen = [&](const std::string& bereich, const sim::Properties& p) {
      for (const auto& e : p.items) {
        out[d->title + "/" + bereich + "/" + e.name] = e.type + ":" + e.value;
      }
    };
    eintragen("", d->properties);
    for (const auto& c : d->configurations) eintragen(c.name, c.properties);
    out[d->title + "/Dichte"] = std::to_string(d->density);
    for (const auto& l : d->layers) out[d->title + "/Layer " + l.name] = l.visible ? "an" : "aus";
  }
  return out;
}

// The calls that change a document.
std::vector<std::string> schreibende(const sim::Session& s) {
  std::vector<std::string> out;
  for (const auto& c : s.journal()) {
    const bool schreibt = c.member == "AddCustomInfo" || c.member == "AddCustomInfo3" ||
                          c.member == "DeleteCustomInfo" || c.member == "DeleteCustomInfo2" ||
                          c.member == "SetUserPreferenceDoubleValue" || c.member == "EditRebuild" ||
                          c.member == "ActivateDoc2" || c.member == "ActivateDoc" ||
                          c.assigned.has_value();
    if (schreibt && !(c.member == "visible" && c.target == "SldWorks")) out.push_back(c.text());
  }
  return out;
}

struct Aufbau {
  Büro b;
  FrmBkPassung passung{b.platform};
  FrmBkÄnderungen änderungen{b.platform};

  Aufbau() {
    passung.rücknahme = &b.w.rücknahme;
    änderungen.rücknahme = &b.w.rücknahme;
  }

  // The shaft drawing (active, with fit layers) and its part with two configurations, both
  // holding old values; the part's "lang" too.
  void welle(bool eineKonfiguration = false) {
    auto z = test::zeichnung(test::kWelleZng, test::kWellePrt, "lang");
    z.properties = alt("Welle alt");
    z.layers = {{"Paßmaß 1+2", false}, {"Paßmaß 3", true}, {"Paßmaß 4", true}, {"Paßmaß 5", true},
                {"Paßmaß 6", true},    {"Paßmaß 7", true}, {"Paßmaß 8", true}};
    auto t = test::teil(test::kWellePrt, eineKonfiguration
                                             ? std::vector<std::string>{"lang"}
                                             : std::vector<std::string>{"Standard", "lang"});
    t.properties = alt("Welle Teil");
    t.configuration("lang")->properties = alt("Welle lang");
    t.density = 1000;
    t.visible = false;
    b.add(std::move(t));
    b.add(std::move(z), true);
    b.w.Form_Load();
    b.w.cmbBKWerkstoff.text = "AlMg3";
    b.w.txtBkBenennung.text = "Welle neu";
    b.w.txtBkStück.text = "12";
  }
};

TEST(Undo, AfterEveryWriteCommandTheDocumentsAreBackPropertyForProperty) {
  struct Case {
    const char* name;
    std::function<void(Aufbau&)> aufbau;
    std::function<void(Aufbau&)> schreiben;
    const char* befehl;
  };
  auto welle = [](Aufbau& a) { a.welle(); };
  auto teilAktiv = [](bool zweiKonfigurationen) {
    return [zweiKonfigurationen](Aufbau& a) {
      a.welle(!zweiKonfigurationen);
      a.b.session.activate(a.b.session.findByPath(test::kWellePrt));
      a.b.w.cmdBkAuslesen_Click();
      a.b.w.txtBkBenennung.text = "Welle neu";
    };
  };
  const Case cases[] = {
      {"drawing and model, re-creating, configuration-specific, with density", welle,
       [](Aufbau& a) { a.b.w.cmdBkEintragenBeenden_Click(); },
       "Werte in Zeichnung und referenziertes SWX Dokument eintragen"},
      {"drawing and model, assigning, one configuration",
       [](Aufbau& a) {
         a.welle(true);
         a.b.w.chkGenProp.checked = false;
       },
       [](Aufbau& a) { a.b.w.cmdBkEintragenBeenden_Click(); },
       "Werte in Zeichnung und referenziertes SWX Dokument eintragen"},
      {"drawing and model, stopped after the drawing: no model view",
       [](Aufbau& a) {
         auto z = test::zeichnung(test::kWelleZng, "", "");
         z.properties = alt("Welle alt");
         a.b.add(std::move(z), true);
         a.b.w.Form_Load();
         a.b.w.txtBkBenennung.text = "Welle neu";
       },
       [](Aufbau& a) { a.b.w.cmdBkEintragenBeenden_Click(); },
       "Werte in Zeichnung und referenziertes SWX Dokument eintragen"},
      {"single document: the drawing", welle, [](Aufbau& a) { a.b.w.cmdBkEintragen_Click(); },
       "Werte in aktives SWX-Dokument eintragen"},
      {"single document: part with two configurations, then its density", teilAktiv(true),
       [](Aufbau& a) { a.b.w.cmdBkEintragen_Click(); }, "Werte in aktives SWX-Dokument eintragen"},
      {"single document: part with one configuration, assigning",
       [&](Aufbau& a) {
         teilAktiv(false)(a);
         a.b.w.chkGenProp.checked = false;
       },
       [](Aufbau& a) { a.b.w.cmdBkEintragen_Click(); }, "Werte in aktives SWX-Dokument eintragen"},
      {"single document: an assembly",
       [](Aufbau& a) {
         auto g = test::baugruppe(test::kGetriebeAsm, {"Standard", "leicht"});
         g.properties = alt("Getriebe");
         a.b.add(std::move(g), true);
         a.b.w.Form_Load();
         a.b.w.txtBkBenennung.text = "Getriebe neu";
       },
       [](Aufbau& a) { a.b.w.cmdBkEintragen_Click(); }, "Werte in aktives SWX-Dokument eintragen"},
      {"the density step alone, from the drawing", welle,
       [](Aufbau& a) { a.b.w.cmdBkDichte_Click(); }, "Dichte ins Modell eintragen"},
      {"the fits window's write, with its layers",
       [](Aufbau& a) {
         a.welle();
         a.passung.Form_Load();
         a.passung.txtBkPaßmaß[0].text = "";
         a.passung.txtBkPaßmaß[2].text = "";
         a.passung.txtBkPaßmaß[3].text = "40";
       },
       [](Aufbau& a) { a.passung.cmdBkPasEintrag_Click(); }, "Passungen eintragen"},
      {"the revisions window's write, assigning",
       [](Aufbau& a) {
         a.welle();
         a.änderungen.Form_Load();
         a.änderungen.chkGenPropÄnd.checked = false;
         a.änderungen.txtBkÄnderung[0].text = "geändert";
         a.änderungen.txtBkÄnderung[1].text = "zweite";
       },
       [](Aufbau& a) { a.änderungen.cmdBkÄndEintrag_Click(); }, "Änderungen eintragen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Aufbau a;
    c.aufbau(a);
    const Stand vorher = stand(a.b.session);
    const auto aktiv = a.b.session.active();
    c.schreiben(a);
    ASSERT_NE(stand(a.b.session), vorher) << "the write changed nothing";
    a.b.toolkit.shown.clear();

    a.b.w.cmdBkRückgängig_Click();
    EXPECT_EQ(stand(a.b.session), vorher);
    EXPECT_EQ(a.b.session.active(), aktiv);
    ASSERT_EQ(a.b.toolkit.shown.size(), 1u);
    EXPECT_EQ(a.b.toolkit.shown[0].second.rfind(
                  std::string("Rückgängig gemacht: »") + c.befehl + "«.", 0),
              0u)
        << a.b.toolkit.shown[0].second;

    // One level: the second press has nothing left, and changes nothing.
    a.b.toolkit.shown.clear();
    a.b.session.clearJournal();
    a.b.w.cmdBkRückgängig_Click();
    EXPECT_EQ(a.b.toolkit.shown,
              (test::Meldungen{{"Information", "Es gibt nichts rückgängig zu machen."}}));
    EXPECT_EQ(schreibende(a.b.session), std::vector<std::string>{});
  }
}

TEST(Undo, TellsWhatItPutBackAndReadsTheActiveDocumentAgain) {
  Aufbau a;
  a.welle();
  a.b.w.cmdBkEintragenBeenden_Click();
  a.b.w.txtBkBenennung.text = "getippt";
  a.b.toolkit.shown.clear();
  a.b.w.cmdBkRückgängig_Click();
  EXPECT_EQ(a.b.w.txtBkBenennung.text, "Welle alt");
  EXPECT_EQ(a.b.w.txtBkStück.text, "4");
  ASSERT_EQ(a.b.toolkit.shown.size(), 1u);
  EXPECT_EQ(a.b.toolkit.shown[0].second,
            "Rückgängig gemacht: »Werte in Zeichnung und referenziertes SWX Dokument eintragen«."
            "\r\n»Welle.SLDPRT«: allgemein 5 Eigenschaften wieder angelegt; in der Konfiguration "
            "»lang« »Bezeichnung«, »Datum«, »Stück« wieder mit altem Wert, 17 Eigenschaften "
            "entfernt; Dichte wieder 1000 kg/m³."
            "\r\n»Welle.SLDDRW«: allgemein »Benennung«, »Datum«, »Stück« wieder mit altem Wert, "
            "»Bezeichnung« wieder angelegt, 17 Eigenschaften entfernt.");
}

TEST(Undo, ADocumentClosedOrChangedSinceIsRefusedAndNothingChanges) {
  struct Case {
    const char* name;
    std::function<void(Büro&)> danach;
    const char* meldung;
  };
  const Case cases[] = {
      {"the model closed", [](Büro& b) { b.session.close(b.session.findByPath(test::kWellePrt)); },
       "»Welle.SLDPRT« ist nicht mehr geöffnet. Der Schreibvorgang »Werte in Zeichnung und "
       "referenziertes SWX Dokument eintragen« wird nicht rückgängig gemacht; es wurde nichts "
       "verändert."},
      {"two values typed in SolidWorks",
       [](Büro& b) {
         auto& p = b.session.findByPath(test::kWelleZng)->properties;
         p.set("Stück", "13");
         p.set("Datum", "heute");
       },
       "»Welle.SLDDRW« wurde seit dem Schreibvorgang »Werte in Zeichnung und referenziertes "
       "SWX Dokument eintragen« geändert (»Datum« und 1 weitere). Er wird nicht rückgängig "
       "gemacht; es wurde nichts verändert."},
      {"a property deleted in a configuration",
       [](Büro& b) {
         b.session.findByPath(test::kWellePrt)->configuration("lang")->properties.remove("Datum");
       },
       "»Welle.SLDPRT« wurde seit dem Schreibvorgang »Werte in Zeichnung und referenziertes "
       "SWX Dokument eintragen« geändert (»Datum«). Er wird nicht rückgängig gemacht; es wurde "
       "nichts verändert."},
      {"a written property given another type, its value kept",
       [](Büro& b) {
         b.session.findByPath(test::kWelleZng)->properties.find("Stück")->type = "Number";
       },
       "»Welle.SLDDRW« wurde seit dem Schreibvorgang »Werte in Zeichnung und referenziertes "
       "SWX Dokument eintragen« geändert (»Stück«). Er wird nicht rückgängig gemacht; es wurde "
       "nichts verändert."},
      {"the density set again",
       [](Büro& b) { b.session.findByPath(test::kWellePrt)->density = 7850; },
       "»Welle.SLDPRT« wurde seit dem Schreibvorgang »Werte in Zeichnung und referenziertes "
       "SWX Dokument eintragen« geändert (die Dichte). Er wird nicht rückgängig gemacht; es wurde "
       "nichts verändert."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Aufbau a;
    a.welle();
    a.b.w.cmdBkEintragenBeenden_Click();
    c.danach(a.b);
    const Stand danach = stand(a.b.session);
    const auto aktiv = a.b.session.active();
    a.b.toolkit.shown.clear();
    a.b.session.clearJournal();
    a.b.w.cmdBkRückgängig_Click();
    EXPECT_EQ(a.b.toolkit.shown, (test::Meldungen{{"Information", c.meldung}}));
    EXPECT_EQ(stand(a.b.session), danach);
    EXPECT_EQ(a.b.session.active(), aktiv);
    EXPECT_EQ(schreibende(a.b.session), std::vector<std::string>{});
  }
}

// A re-creating write knows how it left the properties, and the undo asks each scope once:
// neither asks SolidWorks for one property's type or value twice.
TEST(Undo, AReCreatingWriteAndItsUndoAskEachPropertyOnce) {
  const auto zweimalGelesen = [](const sim::Session& s) {
    std::map<std::string, int> gelesen;
    std::vector<std::string> doppelt;
    for (const auto& c : s.journal()) {
      const bool liest = (c.member == "GetCustomInfoType3" || c.member == "CustomInfo" ||
                          c.member == "CustomInfo2") &&
                         !c.assigned;
      if (liest && ++gelesen[c.text()] == 2) doppelt.push_back(c.text());
    }
    return doppelt;
  };
  struct Case {
    const char* name;
    std::function<void(Aufbau&)> schreiben;
  };
  const Case cases[] = {
      {"drawing and model, configuration-specific",
       [](Aufbau& a) { a.b.w.cmdBkEintragenBeenden_Click(); }},
      {"the drawing alone", [](Aufbau& a) { a.b.w.cmdBkEintragen_Click(); }},
      {"the fits window",
       [](Aufbau& a) {
         a.passung.Form_Load();
         a.passung.txtBkPaßmaß[3].text = "40";
         a.b.session.clearJournal();
         a.passung.cmdBkPasEintrag_Click();
       }},
      {"the revisions window",
       [](Aufbau& a) {
         a.änderungen.Form_Load();
         a.änderungen.txtBkÄnderung[0].text = "geändert";
         a.b.session.clearJournal();
         a.änderungen.cmdBkÄndEintrag_Click();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Aufbau a;
    a.welle();
    const Stand vorher = stand(a.b.session);
    a.b.session.clearJournal();
    c.schreiben(a);
    ASSERT_NE(stand(a.b.session), vorher) << "the write changed nothing";
    EXPECT_EQ(zweimalGelesen(a.b.session), std::vector<std::string>{});

    // The undo itself; the window's reading of the active document after it is a read of
    // its own.
    auto swApp = a.b.platform.cad.attach();
    a.b.session.clearJournal();
    const auto ergebnis = a.b.w.rücknahme.zurücksetzen(*swApp, a.b.platform.system.numberFormat());
    EXPECT_TRUE(ergebnis.zurückgesetzt) << ergebnis.text;
    EXPECT_EQ(ergebnis.text.rfind("Rückgängig gemacht: »", 0), 0u) << ergebnis.text;
    EXPECT_EQ(stand(a.b.session), vorher);
    EXPECT_EQ(zweimalGelesen(a.b.session), std::vector<std::string>{});
  }
}

TEST(Undo, ANeverSavedDocumentIsPutBackOnlyWhileItIsActive) {
  for (const bool nochAktiv : {true, false}) {
    SCOPED_TRACE(nochAktiv ? "still active" : "another document active");
    Aufbau a;
    auto t = test::teil("", {"Standard"});
    t.title = "Teil7";
    t.properties = alt("Teil");
    auto teil = a.b.add(std::move(t), true);
    a.b.add(test::teil(test::kDeckelPrt, {"Standard"}));
    a.b.w.Form_Load();
    const Stand vorher = stand(a.b.session);
    a.b.w.txtBkBenennung.text = "neu";
    a.b.w.cmdBkEintragen_Click();
    if (!nochAktiv) a.b.session.activate(a.b.session.findByPath(test::kDeckelPrt));
    const Stand danach = stand(a.b.session);
    a.b.toolkit.shown.clear();
    a.b.w.cmdBkRückgängig_Click();
    if (nochAktiv) {
      EXPECT_EQ(stand(a.b.session), vorher);
    } else {
      EXPECT_EQ(stand(a.b.session), danach);
      EXPECT_EQ(a.b.toolkit.shown,
                (test::Meldungen{{"Information",
                                  "»Teil7« ist nicht mehr geöffnet oder nicht mehr das aktive "
                                  "Dokument. Der Schreibvorgang »Werte in aktives SWX-Dokument "
                                  "eintragen« wird nicht rückgängig gemacht; es wurde nichts "
                                  "verändert."}}));
    }
  }
}

// A call that fails while the undo puts things back: the one failure path tells what is back,
// and a second press, once SolidWorks answers again, puts back the rest exactly.
TEST(Undo, AFailedCallStopsTheUndoAndASecondPressFinishesIt) {
  struct Case {
    const char* name;
    sim::Fault fault;
  };
  const Case cases[] = {
      {"re-creating a deleted property in the model", {"AddCustomInfo3", "Welle.SLDPRT", 2}},
      {"removing a created property in the drawing", {"DeleteCustomInfo", "Welle.SLDDRW", 3}},
      {"an old value in the model's configuration",
       {"CustomInfo2", "Welle.SLDPRT", 1, "",
        [](const sim::Call& c) { return c.assigned.has_value(); }}},
      {"the old density", {"SetUserPreferenceDoubleValue", "Welle.SLDPRT", 1}},
      {"the rebuild of the drawing", {"EditRebuild", "Welle.SLDDRW", 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Aufbau a;
    a.welle();
    const Stand vorher = stand(a.b.session);
    a.b.w.cmdBkEintragenBeenden_Click();
    a.b.session.clearJournal();
    a.b.session.inject(c.fault);
    std::string meldung;
    const bool fertig = ausführen(a.b.toolkit, [&] { a.b.w.cmdBkRückgängig_Click(); });
    EXPECT_FALSE(fertig);
    ASSERT_FALSE(a.b.toolkit.shown.empty());
    EXPECT_EQ(a.b.toolkit.shown.back().first, "Fehler");
    EXPECT_NE(a.b.toolkit.shown.back().second.find("»Rückgängig« hat »Werte in Zeichnung und "
                                                   "referenziertes SWX Dokument eintragen« "
                                                   "nicht ganz zurückgesetzt."),
              std::string::npos)
        << a.b.toolkit.shown.back().second;
    a.b.session.clearFaults();
    a.b.toolkit.shown.clear();
    a.b.w.cmdBkRückgängig_Click();
    EXPECT_EQ(stand(a.b.session), vorher);
    ASSERT_EQ(a.b.toolkit.shown.size(), 1u);
    EXPECT_EQ(a.b.toolkit.shown[0].second.rfind("Rückgängig gemacht: ", 0), 0u);
  }
}

// A write stopped by a failure asks SolidWorks nothing more, so how it left the documents is
// unknown: undo refuses it and changes nothing. So too when the reading after the write fails.
TEST(Undo, AWriteStoppedByAFailureIsRefused) {
  struct Case {
    const char* name;
    sim::Fault fault;
    const char* warum;
  };
  const Case cases[] = {
      {"a failure in the write",
       {"AddCustomInfo3", "Welle.SLDPRT", 5, "eingespielt", {}},
       "er wurde durch einen Fehler abgebrochen"},
      {"a failure reading the state after it",
       {"GetUserPreferenceDoubleValue", "Welle.SLDPRT", 2, "eingespielt", {}},
       "wie er die Dokumente hinterlassen hat, ließ sich nicht feststellen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Aufbau a;
    a.welle();
    a.b.session.inject(c.fault);
    EXPECT_FALSE(ausführen(a.b.toolkit, [&] { a.b.w.cmdBkEintragenBeenden_Click(); }));
    ASSERT_FALSE(a.b.toolkit.shown.empty());
    EXPECT_EQ(a.b.toolkit.shown.back().first, "Fehler");
    a.b.session.clearFaults();
    const Stand danach = stand(a.b.session);
    a.b.toolkit.shown.clear();
    a.b.session.clearJournal();
    a.b.w.cmdBkRückgängig_Click();
    EXPECT_EQ(stand(a.b.session), danach);
    EXPECT_EQ(schreibende(a.b.session), std::vector<std::string>{});
    EXPECT_EQ(a.b.toolkit.shown,
              (test::Meldungen{
                  {"Information", std::string("Der letzte Schreibvorgang »Werte in Zeichnung und "
                                              "referenziertes SWX Dokument eintragen« lässt sich "
                                              "nicht rückgängig machen: ") +
                                      c.warum + ". Es wurde nichts verändert."}}));
  }
}

// Every call the undo makes, failing in turn: one failure message, no property lost (each
// stands as before the write or as the write left it), the drawing still active; a second
// press then finishes with the same report, or, when only the reading after it had failed,
// finds the documents back already.
TEST(Undo, EveryFailingCallOfTheUndoLeavesASoundState) {
  auto schreiben = [](Aufbau& a) {
    a.b.w.cmdBkEintragenBeenden_Click();
    a.b.toolkit.shown.clear();
    a.b.session.clearJournal();
  };
  Aufbau probe;
  probe.welle();
  const Stand vorher = stand(probe.b.session);
  schreiben(probe);
  const Stand geschrieben = stand(probe.b.session);
  probe.b.w.cmdBkRückgängig_Click();
  ASSERT_EQ(stand(probe.b.session), vorher);
  const auto bericht = probe.b.toolkit.shown;
  const auto calls = probe.b.session.journal();
  ASSERT_GT(calls.size(), 40u);
  // Each call fails by throwing; those whose false answer means a refusal, by refusing too
  // (the rebuild's answer is not looked at).
  const std::set<std::string> ablehnbar = {"AddCustomInfo3", "DeleteCustomInfo",
                                           "DeleteCustomInfo2", "SetUserPreferenceDoubleValue"};
  std::vector<std::pair<std::size_t, bool>> stellen;
  for (std::size_t n = 0; n < calls.size(); ++n) {
    stellen.push_back({n, false});
    if (ablehnbar.count(calls[n].member)) stellen.push_back({n, true});
  }
  for (const auto& [n, ablehnen] : stellen) {
    SCOPED_TRACE(calls[n].text() + (ablehnen ? " (refused)" : ""));
    Aufbau a;
    a.welle();
    schreiben(a);
    int vorige = 0;
    for (std::size_t i = 0; i < n; ++i) {
      vorige += calls[i].member == calls[n].member && calls[i].target == calls[n].target;
    }
    a.b.session.inject(
        ablehnen ? sim::Fault::refusing(calls[n].member, calls[n].target, vorige + 1)
                 : sim::Fault(calls[n].member, calls[n].target, vorige + 1, "eingespielt"));
    EXPECT_FALSE(ausführen(a.b.toolkit, [&] { a.b.w.cmdBkRückgängig_Click(); }));
    ASSERT_EQ(a.b.toolkit.shown.size(), 1u);
    EXPECT_EQ(a.b.toolkit.shown[0].first, "Fehler");
    EXPECT_EQ(a.b.session.active(), a.b.session.findByPath(test::kWelleZng));
    const Stand jetzt = stand(a.b.session);
    for (const auto& [schlüssel, wert] : vorher) {
      const auto g = geschrieben.find(schlüssel);
      const auto j = jetzt.find(schlüssel);
      EXPECT_TRUE(j != jetzt.end()
                      ? j->second == wert || (g != geschrieben.end() && j->second == g->second)
                      : g == geschrieben.end())
          << "lost: " << schlüssel;
    }
    const bool schonZurück = jetzt == vorher;

    a.b.session.clearFaults();
    a.b.toolkit.shown.clear();
    a.b.w.cmdBkRückgängig_Click();
    EXPECT_EQ(stand(a.b.session), vorher);
    if (a.b.toolkit.shown ==
        test::Meldungen{{"Information", "Es gibt nichts rückgängig zu machen."}}) {
      EXPECT_TRUE(schonZurück);
    } else {
      EXPECT_EQ(a.b.toolkit.shown, bericht);
      EXPECT_EQ(a.b.w.txtBkBenennung.text, "Welle alt");
    }
  }
}

TEST(Undo, AWriteThatWroteNothingKeepsTheRecordOfTheOneBefore) {
  Aufbau a;
  a.welle();
  const Stand vorher = stand(a.b.session);
  a.b.w.cmdBkEintragen_Click();
  // The drawing-and-model write from a part stops before writing anything but the density;
  // a material not in the table sets none.
  a.b.w.cmbBKWerkstoff.text = "Unobtainium";
  a.b.session.activate(a.b.session.findByPath(test::kWellePrt));
  a.b.w.cmdBkEintragenBeenden_Click();
  a.b.session.activate(a.b.session.findByPath(test::kWelleZng));
  a.b.toolkit.shown.clear();
  a.b.w.cmdBkRückgängig_Click();
  EXPECT_EQ(stand(a.b.session), vorher);
  ASSERT_EQ(a.b.toolkit.shown.size(), 1u);
  EXPECT_EQ(a.b.toolkit.shown[0].second.rfind(
                "Rückgängig gemacht: »Werte in aktives SWX-Dokument eintragen«.", 0),
            0u);
}

}  // namespace
}  // namespace bk
