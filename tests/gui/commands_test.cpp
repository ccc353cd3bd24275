// Buttons run their procedures through the one runner: the screen goes into the controls
// before, comes back after and before every box, and a failed call ends in one message.

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "core/notices.h"
#include "core/titleblock/frm_bk_info.h"
#include "gui_fixture.h"

namespace bk::guitest {
namespace {

void click(QWidget* window, const char* name) {
  auto* button = window->findChild<QAbstractButton*>(QString::fromUtf8(name));
  ASSERT_NE(button, nullptr) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

void type(QWidget* window, const char* name, const QString& text) {
  auto* box = window->findChild<QLineEdit*>(QString::fromUtf8(name));
  ASSERT_NE(box, nullptr) << name;
  box->selectAll();
  QTest::keyClicks(box, text);
}

TEST_F(GuiTest, DateButtonsPutTheSystemsDateAndLeaveTheOtherFieldsAsTyped) {
  system.date = "31.01.1999";
  for (auto [button, field] :
       {std::pair{"cmdAutoDate", "txtBkDatum"}, std::pair{"cmdAutoDate2", "txtBkDatumgepr"}}) {
    SCOPED_TRACE(button);
    type(&main(), field, QStringLiteral("irgendwann"));
    type(&main(), "txtBkBenennung", QStringLiteral("Welle"));
    click(&main(), button);
    EXPECT_EQ(textOf(&main(), field), QStringLiteral("31.01.1999"));
    EXPECT_EQ(textOf(&main(), "txtBkBenennung"), QStringLiteral("Welle"));
    EXPECT_EQ(shell->info().txtBkBenennung.text, "Welle");
  }
  EXPECT_TRUE(toolkit.shown.empty());
}

TEST_F(GuiTest, DiameterButtonReplacesTheWholeRawSize) {
  type(&main(), "txtBkRohmaße", QStringLiteral("120x40"));
  click(&main(), "cmdBKDrm");
  EXPECT_EQ(textOf(&main(), "txtBkRohmaße"), QStringLiteral("Ø"));
}

// The refresh button's own notice, then the workbook check's with what it found.
TEST_F(GuiTest, RefreshButtonTellsTheWorkbooksFindingsAfterItsNotice) {
  for (bool befund : {false, true}) {
    SCOPED_TRACE(befund);
    toolkit.shown.clear();
    workbooks.list(5, {"AlMg3", "S235JR"},
                   {2660.0, befund ? sheet::CellValue{"schwer"} : sheet::CellValue{7850.0}});
    click(&main(), "cmdBkTabAktual");
    ASSERT_GE(toolkit.shown.size(), 2u);
    const auto& [titel, text] = toolkit.shown.back();
    const auto& davor = toolkit.shown[toolkit.shown.size() - 2];
    if (!befund) {
      EXPECT_EQ(text, "Die Daten in den Auswahlfeldern wurden aktualisiert");
      continue;
    }
    EXPECT_EQ(davor.second, "Die Daten in den Auswahlfeldern wurden aktualisiert");
    EXPECT_EQ(titel, "Information");
    EXPECT_EQ(text.rfind("Die Prüfung der Arbeitsmappe", 0), 0u) << text;
    EXPECT_NE(text.find("Arbeitsblatt 5 (Werkstoffe), Zelle B3: die Dichte »schwer«"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("--mappe-pruefen"), std::string::npos) << text;
  }
}

TEST_F(GuiTest, ReadingWithoutActiveDocumentShowsOnlyTheNotice) {
  click(&main(), "cmdBkAuslesen");
  EXPECT_EQ(toolkit.shown, (Meldungen{{"Information", "Kein SolidWorks Dokument geöffnet"}}));
}

TEST_F(GuiTest, AFailedCallShowsOneMessageAndTheToolGoesOn) {
  struct Fall {
    FakeCad::Zustand zustand;
    const char* was;
  };
  // Only a command that writes says that what it wrote stays written.
  struct Befehl {
    const char* button;
    bool schreibt;
  };
  for (const Befehl befehl : {Befehl{"cmdBkAuslesen", false}, Befehl{"cmdBkEintragen", true},
                              Befehl{"cmdBkTabAktual", false}}) {
    for (const Fall& fall :
         {Fall{FakeCad::Zustand::unerreichbar,
               "»GetObject« auf »SldWorks.Application« ist fehlgeschlagen: SolidWorks läuft nicht"},
          Fall{FakeCad::Zustand::kaputt, "interner Fehler"}}) {
      SCOPED_TRACE(std::string(befehl.button) + ": " + fall.was);
      toolkit.shown.clear();
      cad.zustand = fall.zustand;
      click(&main(), befehl.button);
      ASSERT_EQ(toolkit.shown.size(), 1u);
      EXPECT_EQ(toolkit.shown[0].first, "Fehler");
      EXPECT_NE(toolkit.shown[0].second.find(fall.was), std::string::npos)
          << toolkit.shown[0].second;
      EXPECT_NE(toolkit.shown[0].second.find("Der Befehl wurde an dieser Stelle abgebrochen."),
                std::string::npos);
      EXPECT_EQ(toolkit.shown[0].second.find(
                    "Was bis dahin eingetragen wurde, bleibt eingetragen") != std::string::npos,
                befehl.schreibt)
          << toolkit.shown[0].second;
      EXPECT_EQ(visibleWindows(), QList<QWidget*>{&main()});

      // The next command runs as usual.
      click(&main(), "cmdBKDrm");
      EXPECT_EQ(textOf(&main(), "txtBkRohmaße"), QStringLiteral("Ø"));
      EXPECT_EQ(toolkit.shown.size(), 1u);
    }
  }
}

TEST_F(GuiTest, TableEditingThatNoProgramCanOpenNamesTheFileAndSpeaksOfNoWrite) {
  // The opener missing, or started and ended with an error: the reasons the workbook reader
  // gives; a spreadsheet application that does not start at all.
  const std::string pfad = test::mappenpfad();
  struct Fall {
    std::string reason;
    bool ohneInstanz;
  };
  const Fall fälle[] = {
      {"Die Arbeitsmappe »" + pfad +
           "« ließ sich mit keinem Programm öffnen: für .xls-Dateien ist kein Programm "
           "eingerichtet, oder es ließ sich nicht starten (»xdg-open« endete mit dem "
           "Rückgabewert 3)",
       false},
      {"Klasse nicht registriert", false},
      {"", true},
  };
  for (const Fall& fall : fälle) {
    SCOPED_TRACE(fall.reason);
    toolkit.shown.clear();
    workbooks.openFails = fall.reason;
    workbooks.noInstance = fall.ohneInstanz;
    click(&main(), "cmdBKTabbearb");
    ASSERT_EQ(toolkit.shown.size(), 1u);
    const std::string& text = toolkit.shown[0].second;
    EXPECT_EQ(toolkit.shown[0].first, "Fehler");
    EXPECT_EQ(text.rfind("Die Arbeitsmappe »" + pfad + "« ließ sich mit keinem Programm öffnen", 0),
              0u)
        << text;
    if (!fall.reason.empty() && fall.reason.rfind("Die Arbeitsmappe", 0) != 0) {
      EXPECT_NE(text.find(": " + fall.reason + "."), std::string::npos) << text;
    }
    EXPECT_EQ(text.find("Workbooks.Open"), std::string::npos) << text;
    EXPECT_EQ(text.find("eingetragen"), std::string::npos) << text;
    EXPECT_NE(text.find("Der Befehl wurde an dieser Stelle abgebrochen."), std::string::npos);
  }
}

TEST_F(GuiTest, TheScreenIsCurrentWhenAMessageShows) {
  struct Fall {
    const char* wie;
    bool scheitert;
  };
  for (const Fall& fall : {Fall{"notice", false}, Fall{"failure", true}}) {
    SCOPED_TRACE(fall.wie);
    QString onScreen;
    toolkit.onShow = [&] { onScreen = textOf(&main(), "txtBkBenennung"); };
    const std::string name = std::string("Welle ") + fall.wie;
    const bool finished = shell->run([&] {
      shell->info().txtBkBenennung.text = name;
      if (fall.scheitert) throw AutomationError("CustomInfo2", "Welle.SLDPRT", "abgelehnt");
      information(shell->platform().toolkit, "x");
    });
    EXPECT_EQ(finished, !fall.scheitert);
    EXPECT_EQ(onScreen, QString::fromStdString(name));
    EXPECT_EQ(textOf(&main(), "txtBkBenennung"), QString::fromStdString(name));
  }
}

TEST_F(GuiTest, ComboListsAreRebuiltOnlyWhenChangedAndKeepTheControlsText) {
  auto* combo = child<QComboBox>(&main(), "cmbBKWerkstoff");
  QSignalSpy rebuilt(combo->model(), &QAbstractItemModel::rowsInserted);
  struct Fall {
    std::vector<std::string> items;
    const char* text;
    int rebuilds;
  };
  const Fall fälle[] = {
      {{"S235JR", "C45", "42CrMo4"}, "", 1},
      {{"S235JR", "C45", "42CrMo4"}, "16MnCr5", 1},  // not in the list
      {{"S235JR", "C45", "42CrMo4"}, "C45", 1},
      {{"AlMgSi1", "S235JR"}, "frei getippt", 2},
      {{}, "", 2},
  };
  for (const Fall& fall : fälle) {
    SCOPED_TRACE(fall.text);
    shell->run([&] { shell->info().cmbBKWerkstoff = ComboBox{fall.text, fall.items}; });
    QStringList expected;
    for (const auto& item : fall.items) expected << QString::fromStdString(item);
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(combo->currentText(), QString::fromUtf8(fall.text));
    EXPECT_EQ(rebuilt.count(), fall.rebuilds);
  }
}

TEST_F(GuiTest, AProcedureSeesTheListTheWidgetHoldsEvenWhenItsControlWasChangedAside) {
  shell->run([&] { shell->info().cmbBkOberfläche = ComboBox{"", {"Ra 3,2", "Ra 1,6"}}; });
  // Changed outside any command: the screen still shows the old list, and that is what counts.
  shell->info().cmbBkOberfläche.items = {"anders"};
  std::vector<std::string> seen;
  shell->run([&] { seen = shell->info().cmbBkOberfläche.items; });
  EXPECT_EQ(seen, (std::vector<std::string>{"Ra 3,2", "Ra 1,6"}));
  EXPECT_EQ(child<QComboBox>(&main(), "cmbBkOberfläche")->count(), 2);
}

TEST_F(GuiTest, ProceduresSeeWhatTheUserChoseAndTyped) {
  shell->run([&] { shell->info().cmbBkOberfläche = ComboBox{"", {"Ra 3,2", "Ra 1,6"}}; });
  child<QComboBox>(&main(), "cmbBkOberfläche")->setCurrentIndex(1);
  child<QCheckBox>(&main(), "chkRebuild")->click();
  type(&main(), "txtBkGruppe", QStringLiteral("Getriebe"));
  shell->run([] {});
  EXPECT_EQ(shell->info().cmbBkOberfläche.text, "Ra 1,6");
  EXPECT_FALSE(shell->info().chkRebuild.checked);
  EXPECT_TRUE(shell->info().chkGenProp.checked);
  EXPECT_EQ(shell->info().txtBkGruppe.text, "Getriebe");
}

TEST_F(GuiTest, ExitEndsTheToolAtOnce) {
  click(&main(), "cmdExit");
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(toolkit.shown.empty());
}

// The start itself, with boxes recorded from the first one on.
class StartTest : public GuiTest {
 protected:
  void SetUp() override {}
  void starten() {
    shell = std::make_unique<gui::Shell>(Platform{cad, workbooks, toolkit, system},
                                         [this] { ++quits; });
    toolkit.onShow = [this] { mainVisibleAtBox = shell->infoWindow().isVisible(); };
    shell->start();
  }
  bool mainVisibleAtBox = true;
};

TEST_F(StartTest, WithoutDocumentTheListsAreFilledAndTheWindowOpensAfterTheNotices) {
  workbooks.list(3, {"H. Muster", "E. Beispiel"});
  starten();
  EXPECT_EQ(toolkit.shown, (Meldungen{{"Information", "Es ist keine Zeichnung aktiv"},
                                      {"Information", "Kein SolidWorks Dokument geöffnet"}}));
  EXPECT_FALSE(mainVisibleAtBox);
  EXPECT_EQ(visibleWindows(), QList<QWidget*>{&main()});
  auto* modellierer = child<QComboBox>(&main(), "cmbBkModellierer");
  ASSERT_EQ(modellierer->count(), 2);
  EXPECT_EQ(modellierer->itemText(1), QStringLiteral("E. Beispiel"));
  EXPECT_EQ(modellierer->currentText(), QString());
  EXPECT_EQ(textOf(&main(), "txtBkZeichnungsnummer"), QStringLiteral("XXX XXX XX"));
}

TEST_F(StartTest, AFailedStartStillOpensTheWindow) {
  cad.zustand = FakeCad::Zustand::unerreichbar;
  starten();
  ASSERT_EQ(toolkit.shown.size(), 1u);
  EXPECT_EQ(toolkit.shown[0].first, "Fehler");
  EXPECT_EQ(visibleWindows(), QList<QWidget*>{&main()});
}

}  // namespace
}  // namespace bk::guitest
