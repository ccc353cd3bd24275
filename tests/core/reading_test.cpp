#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/notices.h"
#include "core/swx.h"
#include "names.h"
#include "office.h"

namespace bk {
namespace {

using test::Büro;
using test::eigenschaften;
using test::Meldungen;

const Meldungen kNurKeinDokument{{kInformation, "Kein SolidWorks Dokument geöffnet"}};

enum class Namen { Zeichnung, Modell };

const char* nameVon(const test::Titelblockname& n, Namen namen) {
  return namen == Namen::Zeichnung ? n.zeichnung : n.modell;
}

// Every title-block property with a value that names it, so a wrong mapping shows.
sim::Properties alleFelder(const std::string& präfix, Namen namen) {
  sim::Properties p;
  for (const auto& n : test::titelblockNamen()) {
    p.add(nameVon(n, namen), "Text", präfix + nameVon(n, namen));
  }
  return p;
}

TEST(Start, WithoutDocumentFillsListsAndTellsTwice) {
  Büro b;
  b.w.Form_Load();
  EXPECT_EQ(b.toolkit.shown, (Meldungen{{kInformation, "Es ist keine Zeichnung aktiv"},
                                        {kInformation, "Kein SolidWorks Dokument geöffnet"}}));
  // Unsorted, duplicates kept, a cell of blanks is an entry.
  const std::vector<std::string> personen{"H. Muster", "K. Schneider", "H. Muster"};
  EXPECT_EQ(b.w.cmbBkModellierer.items, personen);
  EXPECT_EQ(b.w.cmbBkKonstrukteur.items, personen);
  EXPECT_EQ(b.w.cmbBkKonstrukteurgepr.items, personen);
  EXPECT_EQ(b.w.cmbBkOberfläche.items, (std::vector<std::string>{"Ra 3,2", "   ", "verzinkt"}));
  EXPECT_EQ(b.w.cmbBKWerkstoff.items, (std::vector<std::string>{"S235JR", "C45", "AlMg3"}));
  EXPECT_EQ(b.w.cmbBKBQS.items,
            (std::vector<std::string>{"Eigenfertigung", "Zukaufteil", "Normteil"}));
  EXPECT_EQ(b.w.cmbBkMaßstab3.items, (std::vector<std::string>{"1:1", "2:1"}));
  // The refresh empties the combo boxes' start texts; text boxes keep theirs.
  EXPECT_EQ(b.w.cmbBkModellierer.text, "");
  EXPECT_EQ(b.w.txtBkZeichnungsnummer.text, "XXX XXX XX");
  EXPECT_EQ(b.w.txtBkAktDok.text, "");
  EXPECT_EQ(b.workbook.journal,
            (std::vector<std::string>{
                "startInstance", "DisplayAlerts(false)", "Visible(true)",
                "bind(" + test::mappenpfad() + ")", "bind(" + test::mappenpfad() + ")",
                "bind(" + test::mappenpfad() + ")", "bind(" + test::mappenpfad() + ")",
                "bind(" + test::mappenpfad() + ")", "bind(" + test::mappenpfad() + ")",
                "bind(" + test::mappenpfad() + ")", "bind(" + test::mappenpfad() + ")", "Close",
                "Quit"}));
}

TEST(Start, WithDrawingShowsItsValuesSheetAndReference) {
  Büro b;
  b.welle(eigenschaften({{"Benennung", "Welle"}, {"BQS", "ZK"}, {"Datum", "01.12.2026"}}));
  b.w.Form_Load();
  EXPECT_TRUE(b.toolkit.shown.empty());
  EXPECT_EQ(b.w.txtBkAktDok.text, "Zeichnung ( Z )");
  EXPECT_EQ(b.w.txtBkBenennung.text, "Welle");
  EXPECT_EQ(b.w.txtBkDatum.text, "01.12.2026");
  EXPECT_EQ(b.w.txtBkZeichnungsnummer.text, "");  // absent: replaces the default text
  EXPECT_EQ(b.w.txtBKBlattgröße.text, "A3");
  EXPECT_EQ(b.w.txtBkMaßstab1.text, "1:2");
  EXPECT_EQ(b.w.txtBkAktMod.text, test::kWellePrt);
  EXPECT_EQ(b.w.txtBkAktKonf.text, "lang");
  EXPECT_EQ(b.w.txtBkBqsKürzel.text, "ZK");
  EXPECT_EQ(b.w.cmbBKBQS.text, "Zukaufteil");
}

// Within one command the active document, its kind and its sheet's properties are asked once;
// the active document again only after a call that may have made another one active.
TEST(OneCommand, AsksTheActiveDocumentAndWhatItIsOnce) {
  const auto anzahl = [](const Büro& b, const char* mitglied) {
    const auto j = b.session.journal();
    return std::count_if(j.begin(), j.end(), [&](const auto& c) { return c.member == mitglied; });
  };
  struct Case {
    const char* name;
    std::function<void(FrmBkInfo&)> befehl;
  };
  const Case cases[] = {
      {"the start-up refresh", [](FrmBkInfo& w) { w.Form_Load(); }},
      {"the refresh button", [](FrmBkInfo& w) { w.cmdBkTabAktual_Click(); }},
      {"the read command", [](FrmBkInfo& w) { w.cmdBkAuslesen_Click(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Büro b;
    b.welle(eigenschaften({{"Benennung", "Welle"}, {"BQS", "ZK"}}));
    b.session.clearJournal();
    c.befehl(b.w);
    EXPECT_EQ(b.w.txtBkBenennung.text, "Welle");
    EXPECT_EQ(b.w.txtBKBlattgröße.text, "A3");
    EXPECT_EQ(b.w.cmbBKBQS.text, "Zukaufteil");
    for (const char* mitglied : {"attach", "ActiveDoc", "GetType", "GetCurrentSheet"}) {
      EXPECT_EQ(anzahl(b, mitglied), 1) << mitglied;
    }
    EXPECT_LE(anzahl(b, "GetProperties"), 1);
    // The supplier key, read as a field and again for its long text.
    const auto gelesen = b.journal({"CustomInfo"});
    EXPECT_EQ(std::count(gelesen.begin(), gelesen.end(), "Welle.SLDDRW: CustomInfo(BQS)"), 1);
  }

  // A write that goes to the model and back: between two questions for the active document
  // there is always a call that may have changed it.
  Büro b;
  b.welle(eigenschaften({{"Benennung", "alt"}}));
  b.w.Form_Load();
  b.session.clearJournal();
  b.w.cmdBkEintragenBeenden_Click();
  EXPECT_EQ(b.session.findByPath(test::kWellePrt)
                ->configuration("lang")
                ->properties.value("Zeichnungsnummer"),
            b.w.txtBkZeichnungsnummer.text);
  bool gefragt = false;
  for (const auto& call : b.session.journal()) {
    if (call.member == "ActiveDoc") {
      EXPECT_FALSE(gefragt) << "the active document asked twice without a change between";
      gefragt = true;
    } else if (call.member == "ActivateDoc2" || call.member == "ActivateDoc" ||
               call.member == "OpenDoc" || call.member == "CloseDoc" ||
               (call.member == "visible" && call.assigned && call.target != "SldWorks")) {
      gefragt = false;
    }
  }
}

// A property's value read twice in one command is asked once, unless a call that may have
// changed it came between, on this document object or on another one.
TEST(OneCommand, AsksAValueAgainOnlyAfterACallThatMayHaveChangedIt) {
  struct Case {
    const char* name;
    std::function<void(Büro&, cad::Document&)> dazwischen;
    std::string danach;  // what the second read gives
    int gefragt;         // how often SolidWorks was asked
  };
  const Case cases[] = {
      {"nothing", [](Büro&, cad::Document&) {}, "alt", 1},
      {"another property read",
       [](Büro&, cad::Document& d) { EXPECT_EQ(d.CustomInfo("Datum"), ""); }, "alt", 1},
      {"the setter", [](Büro&, cad::Document& d) { d.CustomInfo("Benennung", "neu"); }, "neu", 2},
      {"deleted and added anew",
       [](Büro&, cad::Document& d) {
         d.DeleteCustomInfo("Benennung");
         d.AddCustomInfo("Benennung", "Text", "neu");
       },
       "neu", 2},
      {"the setter on another object of the document",
       [](Büro& b, cad::Document&) {
         long fehler = 0;
         auto zng = anbinden(b.platform)->ActivateDoc2(test::kWelleZng, true, fehler);
         zng->CustomInfo("Benennung", "neu");
       },
       "neu", 2},
      {"a rebuild", [](Büro&, cad::Document& d) { d.EditRebuild(); }, "alt", 2},
      {"a refused setter",
       [](Büro& b, cad::Document& d) {
         b.session.inject({"CustomInfo", "", 1});
         EXPECT_THROW(d.CustomInfo("Benennung", "neu"), AutomationError);
       },
       "alt", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Büro b;
    b.welle(eigenschaften({{"Benennung", "alt"}}));
    b.session.clearJournal();
    {
      Anbindung befehl(b.platform);
      auto doc = aktivesDokument(b.platform);
      ASSERT_NE(doc, nullptr);
      EXPECT_EQ(doc->CustomInfo("Benennung"), "alt");
      c.dazwischen(b, *doc);
      EXPECT_EQ(doc->CustomInfo("Benennung"), c.danach);
    }
    const auto gelesen = b.journal({"CustomInfo"});
    EXPECT_EQ(std::count(gelesen.begin(), gelesen.end(), "Welle.SLDDRW: CustomInfo(Benennung)"),
              c.gefragt);
  }
}

TEST(ReadCommand, EachKindReadsItsRowsAndNames) {
  struct Case {
    const char* name;
    sim::DocumentData doc;
    std::string aktDok;
    std::string präfix;  // whose values the fields show: "" for none
    bool blattgrößeGelesen;
    std::string konfigName;
  };
  auto teil1 = test::teil(test::kDeckelPrt, {"Standard"});
  teil1.properties = alleFelder("allg:", Namen::Modell);
  auto teil2 = test::teil(test::kDeckelPrt, {"Standard", "kurz"});
  teil2.activeConfiguration = "kurz";
  teil2.properties = alleFelder("allg:", Namen::Modell);
  teil2.configuration("kurz")->properties = alleFelder("kurz:", Namen::Modell);
  teil2.configuration("Standard")->properties = alleFelder("std:", Namen::Modell);
  auto teil2NurAllgemein = test::teil(test::kDeckelPrt, {"Standard", "kurz"});
  teil2NurAllgemein.properties = alleFelder("allg:", Namen::Modell);
  auto bg = test::baugruppe(test::kGetriebeAsm, {"Standard", "Variante"});
  bg.activeConfiguration = "Variante";
  bg.properties = alleFelder("allg:", Namen::Modell);
  bg.configuration("Variante")->properties = alleFelder("var:", Namen::Modell);
  auto zng = test::zeichnung(test::kWelleZng, "", "");
  zng.properties = alleFelder("zng:", Namen::Zeichnung);

  const Case cases[] = {
      {"part, one configuration", teil1, "Modell ( M )", "allg:", true, "Standard"},
      {"part, active configuration", teil2, "Modell ( M )", "kurz:", true, "kurz"},
      {"part, no fall-back", teil2NurAllgemein, "Modell ( M )", "", true, "Standard"},
      {"assembly, always general", bg, "Baugruppe ( B )", "allg:", false, "vorher"},
      {"drawing without model view", zng, "Zeichnung ( Z )", "zng:", false, "vorher"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Büro b;
    b.add(c.doc, true);
    b.w.txtBKBlattgröße.text = "vorher";
    b.w.txtBkAktKonf.text = "vorher";
    b.w.txtBkAktMod.text = "vorher";
    b.w.KonfigName = "vorher";
    b.w.cmdBkAuslesen_Click();
    EXPECT_EQ(b.toolkit.shown, (Meldungen{{kInformation, "Die Daten wurden ausgelesen"}}));
    EXPECT_EQ(b.w.txtBkAktDok.text, c.aktDok);
    const auto namen = c.doc.isDrawing() ? Namen::Zeichnung : Namen::Modell;
    for (const auto& n : test::titelblockNamen()) {
      if (n.control == test::titelblockNamen().front().control) continue;  // the sheet size
      const std::string erwartet = c.präfix.empty() ? "" : c.präfix + nameVon(n, namen);
      EXPECT_EQ(test::textVon(b.w, n), erwartet) << nameVon(n, namen);
    }
    if (c.blattgrößeGelesen) {
      EXPECT_EQ(b.w.txtBKBlattgröße.text, c.präfix.empty() ? "" : c.präfix + "Blattgröße");
    } else if (!c.doc.isDrawing()) {
      EXPECT_EQ(b.w.txtBKBlattgröße.text, "vorher");
    }
    if (c.doc.isDrawing()) {
      EXPECT_EQ(b.w.txtBkAktKonf.text, "vorher");  // no model view: kept
      EXPECT_EQ(b.w.txtBkAktMod.text, "vorher");
    } else {
      EXPECT_EQ(b.w.txtBkAktMod.text, c.doc.path);
      EXPECT_EQ(b.w.txtBkAktKonf.text, c.doc.activeConfiguration);
    }
    EXPECT_EQ(b.w.KonfigName, c.konfigName);
  }
}

TEST(ReadCommand, DesignationUnderTheOtherNameReadsEmpty) {
  auto zng = test::zeichnung(test::kWelleZng, test::kWellePrt, "Standard");
  zng.properties = eigenschaften({{"Bezeichnung", "falsch"}});
  auto prt = test::teil(test::kDeckelPrt, {"Standard"});
  prt.properties = eigenschaften({{"Benennung", "falsch"}});
  for (auto* doc : {&zng, &prt}) {
    Büro b;
    b.add(test::teil(test::kWellePrt, {"Standard"}));
    b.add(*doc, true);
    b.w.txtBkBenennung.text = "vorher";
    b.w.cmdBkAuslesen_Click();
    EXPECT_EQ(b.w.txtBkBenennung.text, "");
  }
}

TEST(ReadCommand, WithoutDocumentOnlyTells) {
  Büro b;
  b.w.cmdBkAuslesen_Click();
  EXPECT_EQ(b.toolkit.shown, kNurKeinDokument);
  EXPECT_EQ(b.w.txtBkDatum.text, "Datum");
}

TEST(ReadCommand, PartWithSeveralConfigurationsFollowsTheGeneralKeyInTheCombo) {
  Büro b;
  auto t = test::teil(test::kDeckelPrt, {"Standard", "kurz"});
  t.properties = eigenschaften({{"BQS", "EF"}});
  t.configuration("Standard")->properties = eigenschaften({{"BQS", "ZK"}});
  b.add(t, true);
  b.w.cmdBkAuslesen_Click();
  EXPECT_EQ(b.w.txtBkBqsKürzel.text, "ZK");
  EXPECT_EQ(b.w.cmbBKBQS.text, "Eigenfertigung");
}

TEST(ReadCommand, SwitchedConfigurationIsReadAnew) {
  Büro b;
  auto t = test::teil(test::kDeckelPrt, {"Standard", "kurz"});
  t.configuration("Standard")->properties = eigenschaften({{"Werkstoff", "C45"}});
  t.configuration("kurz")->properties = eigenschaften({{"Werkstoff", "AlMg3"}});
  auto doc = b.add(t, true);
  b.w.cmdBkAuslesen_Click();
  EXPECT_EQ(b.w.cmbBKWerkstoff.text, "C45");
  doc->activeConfiguration = "kurz";
  b.w.cmdBkAuslesen_Click();
  EXPECT_EQ(b.w.cmbBKWerkstoff.text, "AlMg3");
  EXPECT_EQ(b.w.txtBkAktKonf.text, "kurz");
}

TEST(Lookups, LongTextAndSheetSize) {
  struct Case {
    const char* name;
    std::vector<std::string> a8;
    std::vector<sheet::CellValue> b8;
    std::string bqs;  // the drawing's key; "-" for none
    std::string erwartetLangtext;
    std::vector<std::string> a11;
    std::vector<sheet::CellValue> b11;
    std::string erwartetGröße;
  };
  const Case cases[] = {
      {"last match wins",
       {"Eins", "Zwei"},
       {"EF", "EF"},
       "EF",
       "Zwei",
       {"8", "8"},
       {"A3 erst", "A3 zuletzt"},
       "A3 zuletzt"},
      {"no match keeps the text", {"Eins"}, {"EF"}, "XX", "vorher", {"6"}, {"A4"}, "vorher"},
      {"empty A2 ends at once",
       {"", "Zwei"},
       {"EF", "EF"},
       "EF",
       "vorher",
       {"", "8"},
       {"", "A3"},
       "vorher"},
      {"no key matches an empty B",
       {"Eins", "Ohne", "Auch ohne"},
       {"EF", {}, {}},
       "-",
       "Auch ohne",
       {"8 "},
       {"A3"},
       "vorher"},
      {"exact and case-sensitive", {"Eins"}, {"ef"}, "EF", "vorher", {"08"}, {"A3"}, "vorher"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Büro b;
    b.workbook.cells.erase(8);
    b.workbook.cells.erase(11);
    b.workbook.list(8, c.a8, c.b8);
    b.workbook.list(11, c.a11, c.b11);
    b.welle(c.bqs == "-" ? sim::Properties{} : eigenschaften({{"BQS", c.bqs}}));
    b.w.cmbBKBQS.text = "vorher";
    b.w.txtBKBlattgröße.text = "vorher";
    b.w.barBkAuslesenZng();
    EXPECT_EQ(b.w.cmbBKBQS.text, c.erwartetLangtext);
    EXPECT_EQ(b.w.txtBKBlattgröße.text, c.erwartetGröße);
  }
}

TEST(Lookups, ShortKeyFromTheChosenLongText) {
  struct Case {
    std::string langtext;
    std::string erwartet;
  };
  const Case cases[] = {{"Zukaufteil", "ZK"}, {"Neu getippt", "vorher"}, {"zukaufteil", "vorher"}};
  for (const auto& c : cases) {
    Büro b;
    b.workbook.list(8, {"Eigenfertigung", "Zukaufteil", "Zukaufteil"}, {"EF", "Z1", "ZK"});
    b.w.cmbBKBQS.text = c.langtext;
    b.w.txtBkBqsKürzel.text = "vorher";
    b.w.barBqsKürAkt();
    EXPECT_EQ(b.w.txtBkBqsKürzel.text, c.erwartet) << c.langtext;
  }
}

TEST(Refresh, PartOrAssemblyKeepsTheScaleAndReadsAgain) {
  Büro b;
  auto t = test::teil(test::kDeckelPrt, {"Standard"});
  t.properties = eigenschaften({{"Bezeichnung", "Deckel"}});
  b.add(t, true);
  b.w.txtBkMaßstab1.text = "1:5";
  b.w.txtBkBenennung.text = "getippt";
  b.w.cmdBkTabAktual_Click();
  EXPECT_EQ(b.w.txtBkMaßstab1.text, "1:5");
  EXPECT_EQ(b.w.txtBkBenennung.text, "Deckel");
  EXPECT_EQ(b.toolkit.shown,
            (Meldungen{{kInformation, "Die Daten in den Auswahlfeldern wurden aktualisiert"}}));
}

TEST(Refresh, ButtonTellsAlsoWithoutDocument) {
  Büro b;
  b.w.cmdBkTabAktual_Click();
  ASSERT_EQ(b.toolkit.shown.size(), 3u);
  EXPECT_EQ(b.toolkit.shown.back().second, "Die Daten in den Auswahlfeldern wurden aktualisiert");
}

TEST(Refresh, MissingWorkbookKeepsListsAndStillReadsTheDocument) {
  Büro b;
  b.welle(eigenschaften({{"Benennung", "Welle"}, {"BQS", "EF"}}));
  b.w.cmbBKWerkstoff.items = {"alt"};
  b.w.cmbBKBQS.text = "vorher";
  b.workbook.missing = true;
  b.w.Form_Load();
  ASSERT_EQ(b.toolkit.shown.size(), 1u);
  EXPECT_EQ(b.toolkit.shown[0].first, kFehlertitel);
  EXPECT_NE(b.toolkit.shown[0].second.find("Blattkopf.xls"), std::string::npos);
  EXPECT_EQ(b.w.cmbBKWerkstoff.items, (std::vector<std::string>{"alt"}));
  EXPECT_EQ(b.w.txtBkBenennung.text, "Welle");
  EXPECT_EQ(b.w.txtBkMaßstab1.text, "1:2");
  EXPECT_EQ(b.w.cmbBKBQS.text, "vorher");
  EXPECT_EQ(b.w.txtBkAktKonf.text, "lang");
  // The instance started for the batch is quit again: none is left behind.
  EXPECT_EQ(b.workbook.journal,
            (std::vector<std::string>{"startInstance", "DisplayAlerts(false)", "Visible(true)",
                                      "bind(" + test::mappenpfad() + ")", "Quit"}));
}

TEST(Refresh, ButtonTellsNoSuccessAfterAFailure) {
  // The workbook missing, with and without a document: its failure is the last word.
  for (const bool mitDokument : {true, false}) {
    Büro b;
    if (mitDokument) b.welle(eigenschaften({{"Benennung", "Welle"}}));
    b.workbook.missing = true;
    b.w.cmdBkTabAktual_Click();
    ASSERT_FALSE(b.toolkit.shown.empty());
    for (const auto& [titel, text] : b.toolkit.shown) {
      EXPECT_NE(text, "Die Daten in den Auswahlfeldern wurden aktualisiert") << mitDokument;
    }
    EXPECT_EQ(std::count_if(b.toolkit.shown.begin(), b.toolkit.shown.end(),
                            [](const auto& m) { return m.first == kFehlertitel; }),
              1)
        << mitDokument;
    if (mitDokument) {
      EXPECT_EQ(b.w.txtBkBenennung.text, "Welle");
    }
  }
}

TEST(Refresh, ListThatNeverEndsIsRefusedNotReadForever) {
  Büro b;
  for (int row = 2; row <= 32767; ++row) {
    b.workbook.cells[8]["A" + std::to_string(row)] = sheet::CellValue{"x"};
  }
  try {
    b.w.barBkTabAktual();
    FAIL() << "no failure";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.target(), "Arbeitsblatt 8");
  }
  // The batch still closed its workbook and quit the instance.
  const auto& j = b.workbook.journal;
  ASSERT_GE(j.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(j.end() - 2, j.end()),
            (std::vector<std::string>{"Close", "Quit"}));
}

TEST(TableEditing, OpensTheWorkbookInAVisibleInstance) {
  Büro b;
  b.w.cmdBKTabbearb_Click();
  EXPECT_EQ(b.workbook.journal,
            (std::vector<std::string>{"startInstance", "Visible(true)",
                                      "Workbooks.Open(" + test::mappenpfad() + ")"}));
}

}  // namespace
}  // namespace bk
