// A re-creating write that cannot finish puts back what it deleted; a command that fails while
// another document is active makes its start document active again; the message says which.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/abbruch.h"
#include "core/notices.h"
#include "core/properties.h"
#include "office.h"

namespace bk {
namespace {

using test::Büro;

// Properties as the document held them before: some text, one date, one of a type without a
// code, one foreign property that no write touches.
sim::Properties vorher() {
  sim::Properties p;
  p.add("Benennung", "Text", "Welle alt");
  p.add("Datum", "Date", "01.02.2025");
  p.add("Fremd", "Text", "bleibt");
  p.add("Stück", "Number", "4");
  p.add("Bemerkung", "Text", "");
  return p;
}

std::string fehlertext(const std::function<void()>& befehl) {
  try {
    befehl();
  } catch (const AutomationError& e) {
    return abbruchtext(e);
  }
  return "kein Fehler";
}

TEST(Restore, AReCreatingWriteThatCannotFinishPutsEveryDeletedPropertyBack) {
  struct Case {
    const char* name;
    sim::Fault fault;
    bool konfiguration;
  };
  const Case cases[] = {
      {"a deletion in the middle", {"DeleteCustomInfo", "", 7}, false},
      {"the first addition", {"AddCustomInfo", "", 1}, false},
      {"the last addition", {"AddCustomInfo", "", 21}, false},
      {"the rebuild after the write", {"EditRebuild"}, false},
      {"a configuration deletion", {"DeleteCustomInfo2", "", 3}, true},
      {"a configuration addition", {"AddCustomInfo3", "", 20}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Büro b;
    auto t = test::teil(test::kWellePrt, {"Standard", "lang"});
    t.properties = vorher();
    t.configuration("lang")->properties = vorher();
    auto doc = b.add(std::move(t), true);
    b.w.txtBkAktKonf.text = "lang";
    b.w.txtBkBenennung.text = "Welle neu";
    b.session.inject(c.fault);
    const std::string text = fehlertext([&] {
      if (c.konfiguration) {
        EXPECT_TRUE(b.w.barBkKonfigSpezEintragen());
      } else {
        b.w.barBkEintragenMod_BG();
      }
    });

    const bool nachDemSchreiben = std::string(c.fault.member) == "EditRebuild";
    if (nachDemSchreiben) {
      // The write itself finished: nothing to put back, the new values stand.
      EXPECT_EQ(text.find("wiederhergestellt"), std::string::npos) << text;
      EXPECT_EQ(doc->properties.value("Bezeichnung"), "Welle neu");
      continue;
    }
    EXPECT_NE(text.find("»" + c.fault.member + "« auf »Welle.SLDPRT« ist fehlgeschlagen"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Die Eigenschaften, die der Befehl in »Welle.SLDPRT« gelöscht hatte, "
                        "wurden wiederhergestellt."),
              std::string::npos)
        << text;
    // Every property back with its old value and type; the written ones gone again.
    auto sortiert = [](sim::Properties p) {
      std::sort(p.items.begin(), p.items.end(), [](auto& x, auto& y) { return x.name < y.name; });
      return p.items;
    };
    EXPECT_EQ(sortiert(doc->properties), sortiert(vorher()));
    EXPECT_EQ(sortiert(doc->configuration("lang")->properties), sortiert(vorher()));
    EXPECT_TRUE(doc->configuration("Standard")->properties.items.empty());
  }
}

TEST(Restore, ARefusalIsToldWithWhatWasRefusedAndPutBackAsAFailureIs) {
  struct Case {
    const char* name;
    sim::Fault fault;
    bool konfiguration;
    const char* text;  // the message's first sentence
  };
  const Case cases[] = {
      {"a deletion of a property that is there", sim::Fault::refusing("DeleteCustomInfo", "", 7),
       false,
       "»DeleteCustomInfo« auf »Welle.SLDPRT« ist fehlgeschlagen: SolidWorks hat die "
       "Eigenschaft »Datum« nicht gelöscht."},
      {"an addition", sim::Fault::refusing("AddCustomInfo", "", 2), false,
       "»AddCustomInfo« auf »Welle.SLDPRT« ist fehlgeschlagen: SolidWorks hat die Eigenschaft "
       "»Bezeichnung« mit dem Wert »Welle neu« nicht angelegt."},
      {"a configuration's deletion", sim::Fault::refusing("DeleteCustomInfo2", "", 6), true,
       "»DeleteCustomInfo2« auf »Welle.SLDPRT« ist fehlgeschlagen: SolidWorks hat die "
       "Eigenschaft »Datum« der Konfiguration »lang« nicht gelöscht."},
      {"a configuration's addition", sim::Fault::refusing("AddCustomInfo3", "", 2), true,
       "»AddCustomInfo3« auf »Welle.SLDPRT« ist fehlgeschlagen: SolidWorks hat die Eigenschaft "
       "»Bezeichnung« der Konfiguration »lang« mit dem Wert »Welle neu« nicht angelegt."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Büro b;
    auto t = test::teil(test::kWellePrt, {"Standard", "lang"});
    t.properties = vorher();
    t.configuration("lang")->properties = vorher();
    auto doc = b.add(std::move(t), true);
    b.w.txtBkAktKonf.text = "lang";
    b.w.txtBkBenennung.text = "Welle neu";
    b.session.inject(c.fault);
    const std::string text = fehlertext([&] {
      if (c.konfiguration) {
        b.w.barBkKonfigSpezEintragen();
      } else {
        b.w.barBkEintragenMod_BG();
      }
    });
    EXPECT_EQ(text.rfind(c.text, 0), 0u) << text;
    ASSERT_EQ(std::count_if(b.session.journal().begin(), b.session.journal().end(),
                            [](const sim::Call& call) { return call.refused; }),
              1);
    EXPECT_NE(text.find("Die Eigenschaften, die der Befehl in »Welle.SLDPRT« gelöscht hatte, "
                        "wurden wiederhergestellt."),
              std::string::npos)
        << text;
    auto sortiert = [](sim::Properties p) {
      std::sort(p.items.begin(), p.items.end(), [](auto& x, auto& y) { return x.name < y.name; });
      return p.items;
    };
    EXPECT_EQ(sortiert(doc->properties), sortiert(vorher()));
    EXPECT_EQ(sortiert(doc->configuration("lang")->properties), sortiert(vorher()));
  }
}

TEST(Restore, WhenPuttingBackFailsTooTheMessageNamesEveryMissingProperty) {
  Büro b;
  auto z = test::zeichnung(test::kWelleZng, "", "");
  z.properties = vorher();
  auto doc = b.add(std::move(z), true);
  // Fails at the 5th addition, and every call that would put a property back fails too.
  b.session.inject({"AddCustomInfo", "", 5});
  b.session.inject({"AddCustomInfo3", "", 0});
  const std::string text = fehlertext([&] { b.w.barBkEintragenZng(); });
  // "Benennung" was written anew before the failure; "Datum" (6th), "Stück" and "Bemerkung"
  // were deleted and not yet written again.
  EXPECT_NE(text.find("Die Eigenschaften, die der Befehl in »Welle.SLDDRW« gelöscht hatte, "
                      "ließen sich nicht alle wiederherstellen. Es fehlen jetzt »Benennung«, "
                      "»Datum«, »Stück«, »Bemerkung«."),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("wurden wiederhergestellt"), std::string::npos);
  for (const char* name : {"Benennung", "Datum", "Stück", "Bemerkung"}) {
    EXPECT_EQ(doc->properties.find(name), nullptr) << name;
  }
  EXPECT_EQ(doc->properties.value("Fremd"), "bleibt");
}

TEST(Restore, TheRecordUndoesAFinishedWrite) {
  Büro b;
  auto t = test::teil(test::kDeckelPrt, {"Standard"});
  t.properties = vorher();
  auto doc = b.add(std::move(t), true);
  auto objekt = sim::documentObject(b.session, doc);
  const std::vector<std::string> namen{"Benennung", "Datum", "Stück", "Neu", "Bemerkung"};
  auto sicherung = eigenschaften::sichern(*objekt, "", namen);
  EXPECT_EQ(sicherung.dokument, "Deckel.SLDPRT");
  ASSERT_EQ(sicherung.eigenschaften.size(), 5u);
  EXPECT_TRUE(sicherung.eigenschaften[1].vorhanden);
  EXPECT_EQ(sicherung.eigenschaften[1].typ, cad::swCustomInfoDate);
  EXPECT_EQ(sicherung.eigenschaften[1].wert, "01.02.2025");
  EXPECT_FALSE(sicherung.eigenschaften[3].vorhanden);

  std::vector<eigenschaften::Eintrag> einträge;
  for (const auto& n : namen) einträge.push_back({n, "x"});
  eigenschaften::schreiben(*objekt, einträge, true);
  ASSERT_EQ(doc->properties.value("Neu"), "x");

  const auto ergebnis = eigenschaften::zurückschreiben(*objekt, sicherung);
  EXPECT_TRUE(ergebnis.vollständig());
  EXPECT_EQ(doc->properties.find("Neu"), nullptr);
  for (const auto& p : vorher().items) {
    ASSERT_NE(doc->properties.find(p.name), nullptr) << p.name;
    EXPECT_EQ(*doc->properties.find(p.name), p);
  }
}

TEST(Restore, TheDrawingIsActiveAgainOrTheMessageSaysWhichDocumentIs) {
  struct Case {
    const char* name;
    std::vector<sim::Fault> faults;
    const char* folge;
  };
  const Case cases[] = {
      {"model write fails",
       {{"AddCustomInfo3", "", 2}},
       "»C:\\Konstruktion\\Welle.SLDDRW« ist wieder das aktive Dokument."},
      {"model write fails, drawing cannot be activated again",
       {{"AddCustomInfo3", "", 2},
        {"ActivateDoc2",
         "",
         0,
         {},
         [](const sim::Call& c) { return c.args[0] == test::kWelleZng; }}},
       "»C:\\Konstruktion\\Welle.SLDDRW« ließ sich nicht wieder aktivieren; aktiv ist jetzt "
       "»Welle.SLDPRT«."},
      {"the model's window cannot be shown",
       {{"visible",
         "Welle.SLDPRT",
         1,
         {},
         [](const sim::Call& c) { return c.assigned == "true"; }}},
       "»C:\\Konstruktion\\Welle.SLDDRW« ist wieder das aktive Dokument."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Büro b;
    b.welle();
    b.w.cmdBkAuslesen_Click();
    b.w.cmbBKWerkstoff.text = " ";
    b.toolkit.shown.clear();
    // The density step is left out by the single blank; the faults hit the model's write.
    b.session.clearJournal();
    for (const auto& f : c.faults) b.session.inject(f);
    const std::string text = fehlertext([&] { b.w.cmdBkEintragenBeenden_Click(); });
    EXPECT_NE(text.find(c.folge), std::string::npos) << text;
    const bool zurück = std::string(c.folge).find("ist wieder") != std::string::npos;
    EXPECT_EQ(b.session.active(), b.session.findByPath(zurück ? test::kWelleZng : test::kWellePrt));
    EXPECT_EQ(std::count(b.toolkit.shown.begin(), b.toolkit.shown.end(),
                         std::pair<std::string, std::string>{kInformation,
                                                             "Die Daten wurden eingetragen"}),
              0);
  }
}

}  // namespace
}  // namespace bk
