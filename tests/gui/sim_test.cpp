// The windows on the simulated SolidWorks: what a document holds reaches the screen through
// the core windows, in the main window at start and in a side window at its first showing.

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/office.h"
#include "gui_fixture.h"
#include "sim/automation.h"
#include "sim/session.h"
#include "sim/session_file.h"

namespace bk::guitest {
namespace {

constexpr const char* kWelle = R"({
  "format": "blattkopf-session", "version": 1,
  "documents": [{
    "kind": "part", "path": "C:\\Konstruktion\\Welle.SLDPRT",
    "loaded": true, "visible": true, "active": true,
    "properties": [
      {"name": "Bezeichnung", "type": "Text", "value": "Welle"},
      {"name": "Zeichnungsnummer", "type": "Text", "value": "BK 100 101"},
      {"name": "Paßmaß1", "type": "Text", "value": "30"},
      {"name": "Passung1", "type": "Text", "value": "h6"},
      {"name": "Änderung1", "type": "Text", "value": "Erstausgabe"}
    ]
  }]
})";

TEST(GuiOnSimulation, DocumentValuesReachEveryWindow) {
  sim::Session session;
  sim::loadSessionText(session, kWelle, "welle.json");
  sim::Connector cad(session);
  test::MemorySpreadsheet workbooks;
  RecordingToolkit toolkit;
  test::FixedSystem system;
  gui::Shell shell(Platform{cad, workbooks, toolkit, system}, [] {});
  shell.start();

  QWidget* main = &shell.infoWindow();
  EXPECT_EQ(textOf(main, "txtBkAktDok"), QStringLiteral("Modell ( M )"));
  EXPECT_EQ(textOf(main, "txtBkBenennung"), QStringLiteral("Welle"));
  EXPECT_EQ(textOf(main, "txtBkZeichnungsnummer"), QStringLiteral("BK 100 101"));
  EXPECT_EQ(textOf(main, "txtBkAktMod"), QStringLiteral("C:\\Konstruktion\\Welle.SLDPRT"));

  shell.showFits();
  EXPECT_EQ(textOf(shell.fitsWindow(), "txtBkPaßmaß1"), QStringLiteral("30"));
  EXPECT_EQ(textOf(shell.fitsWindow(), "cmbBkPassung1"), QStringLiteral("h6"));
  EXPECT_EQ(textOf(shell.fitsWindow(), "txtBkPaßmaß2"), QString());
  shell.backFromFits();

  shell.showRevisions();
  EXPECT_EQ(textOf(shell.revisionsWindow(), "txtBkÄnderung1"), QStringLiteral("Erstausgabe"));
  EXPECT_EQ(textOf(shell.revisionsWindow(), "txtBkÄnderung2"), QString());
}

// The two buttons pressed as a user presses them: "Vergleichen" opens the compare window on
// the drawing and its model, "Zurück" leaves it; "Rückgängig" takes the write back.
TEST(GuiOnSimulation, CompareShowsDrawingAndModelAndUndoTakesTheWriteBack) {
  sim::Session session;
  auto teil = test::teil(test::kWellePrt, {"Standard", "lang"});
  teil.configuration("lang")->properties = test::eigenschaften({{"Bezeichnung", "Welle lang"}});
  teil.visible = false;
  session.add(std::move(teil));
  auto zeichnung = test::zeichnung(test::kWelleZng, test::kWellePrt, "lang");
  zeichnung.properties = test::eigenschaften({{"Benennung", "Welle"}, {"Stück", "4"}});
  session.activate(session.add(std::move(zeichnung)));
  sim::Connector cad(session);
  test::MemorySpreadsheet workbooks;
  RecordingToolkit toolkit;
  test::FixedSystem system;
  gui::Shell shell(Platform{cad, workbooks, toolkit, system}, [] {});
  shell.start();
  QWidget* main = &shell.infoWindow();
  main->show();
  auto press = [](QWidget* window, const char* name) {
    auto* button = window->findChild<QPushButton*>(QString::fromUtf8(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
  };

  press(main, "cmdBkVergleichen");
  QWidget* compare = shell.compareWindow();
  ASSERT_NE(compare, nullptr);
  QTRY_VERIFY(compare->isVisible());
  EXPECT_FALSE(main->isVisible());
  EXPECT_EQ(textOf(compare, "txtVglDokument2"), QStringLiteral("Welle"));
  EXPECT_EQ(textOf(compare, "txtVglModell2"), QStringLiteral("Welle lang"));
  EXPECT_EQ(textOf(compare, "txtVglAbweichung2"), QStringLiteral("Modell"));
  EXPECT_EQ(textOf(compare, "txtVglZeichnungModell2"), QStringLiteral("verschieden"));
  EXPECT_EQ(session.active(), session.findByPath(test::kWelleZng));
  press(compare, "Zurück");
  QTRY_VERIFY(main->isVisible());
  EXPECT_FALSE(compare->isVisible());

  const sim::Properties vorher = session.findByPath(test::kWelleZng)->properties;
  main->findChild<QLineEdit*>(QStringLiteral("txtBkBenennung"))->setText(QStringLiteral("Neu"));
  press(main, "cmdBkEintragenBeenden");
  ASSERT_EQ(session.findByPath(test::kWelleZng)->properties.value("Benennung"), "Neu");
  toolkit.shown.clear();
  press(main, "cmdBkRückgängig");
  EXPECT_EQ(session.findByPath(test::kWelleZng)->properties, vorher);
  EXPECT_TRUE(session.findByPath(test::kWellePrt)->configuration("lang")->properties ==
              test::eigenschaften({{"Bezeichnung", "Welle lang"}}));
  EXPECT_EQ(textOf(main, "txtBkBenennung"), QStringLiteral("Welle"));
  ASSERT_EQ(toolkit.shown.size(), 1u);
  EXPECT_EQ(toolkit.shown[0].second.rfind("Rückgängig gemacht: ", 0), 0u);
}

}  // namespace
}  // namespace bk::guitest
