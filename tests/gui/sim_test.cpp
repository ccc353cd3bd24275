// The windows on the simulated SolidWorks: what a document holds reaches the screen through
// the core windows, in the main window at start and in a side window at its first showing.

#include <QTest>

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

}  // namespace
}  // namespace bk::guitest
