// The simulated SolidWorks' window beside the real tool on the demo session and the sample
// workbook: what a person does there reaches the tool's next command, and what the tool does
// shows there.

#include "sim/gui/simulator_window.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <map>
#include <memory>

#include "core/fakes.h"
#include "core/notices.h"
#include "gui/form_widget.h"
#include "gui/gui_fakes.h"
#include "gui/outside.h"
#include "gui/patience.h"
#include "gui/shell.h"
#include "sim/automation.h"
#include "sim/gui/title_block_view.h"
#include "sim/session_file.h"
#include "xls/spreadsheet.h"

// Readable failures for Qt's strings and rectangles.
inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << r.width() << "x" << r.height() << "+" << r.x() << "+" << r.y();
}

namespace bk {
namespace {

namespace fs = std::filesystem;

const std::string kEingetragen = "Die Daten wurden eingetragen";
const std::string kErstSpeichern =
    "Zeichnung zuerst Speichern danach selbe Aktion erneut durchführen!";

template <typename W>
W* child(QWidget* window, const char* name) {
  auto* widget = window->findChild<W*>(QString::fromUtf8(name));
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

void click(QWidget* window, const char* name) {
  auto* button = child<QPushButton>(window, name);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isEnabled()) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

void type(QWidget* window, const char* name, const QString& text) {
  auto* edit = child<QLineEdit>(window, name);
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

// The tool started on a temporary copy of the demo session, with the simulator's window beside
// it, wired as the program wires it; its path question answers itself.
struct Bench {
  fs::path dir;
  fs::path file;
  sim::Session session;
  sim::Connector connector{session};
  xls::Spreadsheet workbooks;
  guitest::RecordingToolkit toolkit;
  test::FixedSystem system;
  int quits = 0;
  std::unique_ptr<gui::Shell> shell;
  std::unique_ptr<sim::SimulatorWindow> simulator;
  QString pathAnswer;  // empty: the user cancels
  QStringList suggestions;

  Bench() {
    std::string pattern = (fs::temp_directory_path() / "bk-simgui-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
    file = dir / "sitzung.json";
    fs::copy_file(BK_DEMO_SESSION_FILE, file);
    sim::loadSession(session, file);
    system.directory = fs::path(BK_WORKBOOK_FILE).parent_path().string();

    shell = std::make_unique<gui::Shell>(Platform{connector, workbooks, toolkit, system},
                                         [this] { ++quits; });
    shell->start();
    simulator = std::make_unique<sim::SimulatorWindow>(session, file);
    shell->setCommandObserver([this] { simulator->refresh(); });
    simulator->setPathQuery([this](QWidget*, const QString&, const QString& suggestion,
                                   const std::function<void(const QString&)>& answer) {
      suggestions << suggestion;
      if (!pathAnswer.isEmpty()) answer(pathAnswer);
    });
    simulator->showBeside(shell->infoWindow());
    toolkit.shown.clear();
    session.clearJournal();
  }

  ~Bench() {
    shell->setCommandObserver({});
    simulator.reset();
    shell.reset();
    fs::remove_all(dir);
  }

  QWidget* main() { return &shell->infoWindow(); }
  QWidget* sim() { return simulator.get(); }

  QTreeWidgetItem* documentItem(const QString& title) {
    auto* tree = child<QTreeWidget>(sim(), "dokumente");
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      if (tree->topLevelItem(i)->text(2) == title) return tree->topLevelItem(i);
    }
    return nullptr;
  }

  // Aktiv, Art, Titel, Pfad, Zustand as the list shows them.
  QStringList documentRow(const QString& title) {
    QTreeWidgetItem* item = documentItem(title);
    if (!item) return {};
    QStringList cells;
    for (int c = 0; c < item->columnCount(); ++c) cells << item->text(c);
    return cells;
  }

  void selectDocument(const QString& title) {
    auto* tree = child<QTreeWidget>(sim(), "dokumente");
    QTreeWidgetItem* item = documentItem(title);
    ASSERT_NE(item, nullptr) << title.toStdString();
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    ASSERT_EQ(tree->currentItem(), item);
  }

  void selectConfiguration(const QString& name) {
    auto* list = child<QListWidget>(sim(), "konfigurationen");
    for (int i = 0; i < list->count(); ++i) {
      QListWidgetItem* item = list->item(i);
      if (item->data(Qt::UserRole).toString() != name) continue;
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
      ASSERT_EQ(list->currentItem(), item);
      return;
    }
    FAIL() << "no configuration " << name.toStdString();
  }

  // The value the property table shows; "(fehlt)" when it lists no such property.
  QString propertyShown(const QString& scope, const QString& name) {
    auto* table = child<QTableWidget>(sim(), "eigenschaften");
    for (int r = 0; r < table->rowCount(); ++r) {
      if (table->item(r, 0)->text() == scope && table->item(r, 1)->text() == name) {
        return table->item(r, 3)->text();
      }
    }
    return QStringLiteral("(fehlt)");
  }

  QString titleBlockShows(const QString& label) {
    return child<sim::TitleBlockView>(sim(), "schriftfeld")->fieldText(label);
  }

  // The tool's own three windows that are on screen.
  QList<QWidget*> toolWindowsUp() {
    QList<QWidget*> up;
    for (QWidget* w : QList<QWidget*>{main(), shell->fitsWindow(), shell->revisionsWindow()}) {
      if (w && w->isVisible()) up << w;
    }
    return up;
  }

  std::string lastNotice() const {
    return toolkit.shown.empty() ? std::string("(keine)") : toolkit.shown.back().second;
  }
};

TEST(SimulatorWindow, WhatIsDoneThereIsWhatTheToolsNextCommandReads) {
  struct Case {
    const char* what;
    std::function<void(Bench&)> steps;
    const char* activeTitle;
    const char* kind;
    const char* benennung;
    const char* konfiguration;
  };
  const Case cases[] = {
      {"another document",
       [](Bench& b) {
         b.selectDocument("Zahnrad.SLDPRT");
         click(b.sim(), "aktivieren");
       },
       "Zahnrad.SLDPRT", "Modell ( M )", "Stirnrad z=42", "Standard"},
      {"a hidden part, then its other configuration",
       [](Bench& b) {
         b.selectDocument("Welle.SLDPRT");
         click(b.sim(), "aktivieren");
         b.selectConfiguration("lang");
         click(b.sim(), "konfigurationAktivieren");
       },
       "Welle.SLDPRT", "Modell ( M )", "Welle lang", "lang"},
      {"the active drawing closed: the next window in session order",
       [](Bench& b) {
         b.selectDocument("Welle.SLDDRW");
         click(b.sim(), "schliessen");
       },
       "Getriebe.SLDASM", "Baugruppe ( B )", "Getriebe", "Standard"},
      {"a document loaded: it comes without a window and the drawing stays active",
       [](Bench& b) {
         b.selectDocument("Flansch.SLDPRT");
         EXPECT_EQ(b.documentRow("Flansch.SLDPRT").value(4), "nicht geladen");
         click(b.sim(), "laden");
         EXPECT_EQ(b.documentRow("Flansch.SLDPRT").value(4), "geladen, ohne Fenster");
       },
       "Welle.SLDDRW", "Zeichnung ( Z )", "Welle", "Standard"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bench b;
    c.steps(b);
    ASSERT_NE(b.session.active(), nullptr);
    EXPECT_EQ(b.session.active()->title, c.activeTitle);
    // The list marks the new active document, and only it.
    for (const auto& doc : b.session.documents()) {
      EXPECT_EQ(b.documentRow(QString::fromStdString(doc->title)).value(0) == QStringLiteral("●"),
                doc->title == c.activeTitle)
          << doc->title;
    }
    EXPECT_TRUE(b.session.journal().empty()) << "the window acts as SolidWorks, not as the tool";

    click(b.main(), "cmdBkAuslesen");
    EXPECT_EQ(b.lastNotice(), "Die Daten wurden ausgelesen");
    EXPECT_EQ(b.shell->info().txtBkAktDok.text, c.kind);
    EXPECT_EQ(b.shell->info().txtBkBenennung.text, c.benennung);
    EXPECT_EQ(b.shell->info().txtBkAktKonf.text, c.konfiguration);
  }
}

TEST(SimulatorWindow, SavingTheNeverSavedDrawingThereLetsTheDrawingAndModelWriteGoThrough) {
  Bench b;
  b.selectDocument("Zeichnung4");
  click(b.sim(), "aktivieren");
  type(b.main(), "txtBkBenennung", QStringLiteral("Neue Benennung"));
  auto model = b.session.findByPath(R"(C:\Konstruktion\Zahnrad.SLDPRT)");
  ASSERT_NE(model, nullptr);

  click(b.main(), "cmdBkEintragenBeenden");
  EXPECT_NE(std::find(b.toolkit.shown.begin(), b.toolkit.shown.end(),
                      std::pair<std::string, std::string>{kInformation, kErstSpeichern}),
            b.toolkit.shown.end());
  EXPECT_NE(b.lastNotice(), kEingetragen);
  EXPECT_NE(model->properties.value("Bezeichnung"), "Neue Benennung");

  b.pathAnswer = QStringLiteral(R"(C:\Konstruktion\Zahnrad.SLDDRW)");
  click(b.sim(), "speichernUnter");
  // Offered: the shown model's name and folder.
  EXPECT_EQ(b.suggestions, QStringList{R"(C:\Konstruktion\Zahnrad.SLDDRW)"});
  EXPECT_EQ(b.documentItem("Zeichnung4"), nullptr);
  EXPECT_EQ(b.documentRow("Zahnrad.SLDDRW"),
            (QStringList{"●", "Zeichnung", "Zahnrad.SLDDRW", R"(C:\Konstruktion\Zahnrad.SLDDRW)",
                         "Fenster"}));

  b.toolkit.shown.clear();
  click(b.main(), "cmdBkEintragenBeenden");
  EXPECT_EQ(b.toolkit.shown, (guitest::Meldungen{{kInformation, kEingetragen}}));
  EXPECT_EQ(model->properties.value("Bezeichnung"), "Neue Benennung");
  // The tool made the drawing active again by its new path.
  EXPECT_EQ(b.session.active()->title, "Zahnrad.SLDDRW");
}

TEST(SimulatorWindow, APathThatIsRefusedOrCancelledLeavesTheDrawingUnsaved) {
  struct Case {
    const char* answer;
    const char* message;  // start of what the window tells
  };
  const Case cases[] = {
      {R"(C:\Konstruktion\Welle.SLDDRW)",
       "Nicht gespeichert: Pfad »C:\\Konstruktion\\Welle.SLDDRW«"},
      {R"(C:\Konstruktion\)", "Nicht gespeichert: Pfad »C:\\Konstruktion\\« nennt keine Datei"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Bench b;
    b.selectDocument("Zeichnung4");
    b.pathAnswer = QString::fromUtf8(c.answer);
    click(b.sim(), "speichernUnter");
    EXPECT_EQ(b.suggestions.size(), 1);
    EXPECT_EQ(b.documentRow("Zeichnung4").value(3), "(nie gespeichert)");
    const QString told = child<QLabel>(b.sim(), "meldung")->text();
    if (*c.message) {
      EXPECT_TRUE(told.startsWith(QString::fromUtf8(c.message))) << told.toStdString();
    } else {
      EXPECT_TRUE(told.isEmpty()) << told.toStdString();
    }
  }
}

TEST(SimulatorWindow, TheSessionWrittenBackLoadsAgainWithEverythingIntact) {
  Bench b;
  // A state the demo does not start with: another configuration, a saved drawing, a density
  // the write set, values written without a rebuild.
  b.selectDocument("Welle.SLDPRT");
  b.selectConfiguration("lang");
  click(b.sim(), "konfigurationAktivieren");
  b.selectDocument("Zeichnung4");
  b.pathAnswer = QStringLiteral(R"(C:\Konstruktion\Zahnrad.SLDDRW)");
  click(b.sim(), "speichernUnter");
  click(b.sim(), "aktivieren");
  click(b.main(), "cmdBkAuslesen");
  type(b.main(), "txtBkBenennung", QStringLiteral("Stirnrad z=42"));
  child<QComboBox>(b.main(), "cmbBKWerkstoff")->setEditText(QStringLiteral("42CrMo4"));
  child<QCheckBox>(b.main(), "chkRebuild")->click();
  click(b.main(), "cmdBkEintragenBeenden");
  ASSERT_EQ(b.lastNotice(), kEingetragen);

  click(b.sim(), "sitzungSpeichern");
  EXPECT_TRUE(child<QLabel>(b.sim(), "meldung")->text().startsWith("Sitzung gespeichert"));

  sim::Session reloaded;
  sim::loadSession(reloaded, b.file);
  ASSERT_EQ(reloaded.documents().size(), b.session.documents().size());
  for (std::size_t i = 0; i < reloaded.documents().size(); ++i) {
    const sim::DocumentData& saved = *b.session.documents()[i];
    SCOPED_TRACE(saved.title);
    EXPECT_EQ(*reloaded.documents()[i], saved);
  }
  ASSERT_NE(reloaded.active(), nullptr);
  EXPECT_EQ(reloaded.active()->title, "Zahnrad.SLDDRW");
  // What the steps changed is in the file, not only in memory.
  const auto zahnrad = reloaded.findByPath(R"(C:\Konstruktion\Zahnrad.SLDPRT)");
  EXPECT_EQ(zahnrad->properties.value("Werkstoff"), "42CrMo4");
  EXPECT_NE(zahnrad->density, 7850);
  EXPECT_EQ(reloaded.findByTitle("Welle.SLDPRT")->activeConfiguration, "lang");
  EXPECT_NE(reloaded.findByTitle("Zahnrad.SLDDRW")->rebuiltProperties,
            reloaded.findByTitle("Zahnrad.SLDDRW")->properties);
  EXPECT_EQ(reloaded.findByTitle("Welle.SLDDRW")->layers.size(), 8u);

  // A file that cannot be written is told there, and the tool goes on.
  fs::remove_all(b.dir);
  click(b.sim(), "sitzungSpeichern");
  EXPECT_TRUE(child<QLabel>(b.sim(), "meldung")->text().startsWith("Sitzung nicht gespeichert"));
  click(b.main(), "cmdBkAuslesen");
  EXPECT_EQ(b.lastNotice(), "Die Daten wurden ausgelesen");
}

TEST(SimulatorWindow, ShowsWhatTheToolWroteAndTheTitleBlockOnlyAfterARebuild) {
  Bench b;
  auto drawing = b.session.findByTitle("Welle.SLDDRW");
  ASSERT_EQ(b.simulator->selected(), drawing);
  const int rebuilds = drawing->rebuilds;
  auto* hint = child<QLabel>(b.sim(), "rebuildHinweis");
  EXPECT_FALSE(hint->isVisible());

  // Without the rebuild the properties change, the drawn title block does not; the window
  // shows so already while the tool's notice waits.
  QString shownDuringNotice;
  b.toolkit.onShow = [&] {
    if (shownDuringNotice.isEmpty()) shownDuringNotice = b.propertyShown("Allgemein", "Benennung");
  };
  child<QCheckBox>(b.main(), "chkRebuild")->click();
  type(b.main(), "txtBkBenennung", QStringLiteral("Welle geschliffen"));
  click(b.main(), "cmdBkEintragen");
  EXPECT_EQ(b.toolkit.shown.front().second,
            "Werte werden erst nach dem nächsten Rebuild im Blattkopf eingetragen");
  EXPECT_EQ(shownDuringNotice, "Welle geschliffen");
  EXPECT_EQ(b.propertyShown("Allgemein", "Benennung"), "Welle geschliffen");
  EXPECT_EQ(b.titleBlockShows("Benennung"), "Welle");
  EXPECT_TRUE(hint->isVisible());
  EXPECT_EQ(drawing->rebuilds, rebuilds);

  child<QCheckBox>(b.main(), "chkRebuild")->click();
  click(b.main(), "cmdBkEintragen");
  EXPECT_EQ(b.titleBlockShows("Benennung"), "Welle geschliffen");
  EXPECT_EQ(b.titleBlockShows("Maßstab"), "1:2");
  EXPECT_FALSE(hint->isVisible());
  EXPECT_TRUE(child<QLabel>(b.sim(), "kopf")
                  ->text()
                  .endsWith(QStringLiteral("Rebuilds: %1").arg(rebuilds + 1)));

  // The referenced model, selected there, shows the write into its configuration.
  click(b.main(), "cmdBkEintragenBeenden");
  b.selectDocument("Welle.SLDPRT");
  EXPECT_EQ(b.propertyShown("Standard", "Bezeichnung"), "Welle geschliffen");
  EXPECT_EQ(b.propertyShown("lang", "Bezeichnung"), "Welle lang");

  // A command that ends without a notice: the fit rows written from the fits window.
  b.selectDocument("Welle.SLDDRW");
  b.toolkit.shown.clear();
  click(b.main(), "Passungen");
  type(b.shell->fitsWindow(), "txtBkPaßmaß1", QStringLiteral("30"));
  click(b.shell->fitsWindow(), "cmdBkPasEintrag");
  ASSERT_TRUE(b.toolkit.shown.empty()) << b.lastNotice();
  EXPECT_EQ(b.propertyShown("Allgemein", "Paßmaß1"), "30");
  auto* layers = child<QListWidget>(b.sim(), "layer");
  EXPECT_EQ(layers->findItems(QStringLiteral("Paßmaß 1+2 — sichtbar"), Qt::MatchExactly).size(), 1);
}

TEST(SimulatorWindow, TheDrawnTitleBlockWritesTheSheetScaleInTheRegionalFormat) {
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  sim::DocumentData drawing;
  drawing.kind = cad::swDocDRAWING;
  drawing.sheet.scaleNumerator = 2.5;
  drawing.sheet.scaleDenominator = 1;
  drawing.rebuiltProperties.set("Maßstab2", "1:5");
  sim::TitleBlockView view;
  view.setDrawing(&drawing);
  // As the sheet line beside it and the tool's own scale box write it.
  EXPECT_EQ(view.fieldText(QStringLiteral("Maßstab")), QStringLiteral("2,5:1  1:5"));
  QLocale::setDefault(before);
}

TEST(SimulatorWindow, ItsListsLeaveRoomForTheDotsOfCapitalUmlauts) {
  Bench b;
  b.selectDocument("Welle.SLDDRW");
  auto* dokumente = child<QTreeWidget>(b.sim(), "dokumente");
  auto* ansichten = child<QTreeWidget>(b.sim(), "ansichten");
  auto* layer = child<QListWidget>(b.sim(), "layer");
  ASSERT_TRUE(dokumente && ansichten && layer);
  const std::vector<std::pair<QWidget*, QRect>> zeilen{
      {dokumente, dokumente->visualItemRect(dokumente->topLevelItem(1))},
      {ansichten, ansichten->visualItemRect(ansichten->topLevelItem(0))},
      {layer, layer->visualItemRect(layer->item(0))},
  };
  for (const auto& [liste, zeile] : zeilen) {
    SCOPED_TRACE(liste->objectName().toStdString());
    ASSERT_FALSE(zeile.isEmpty());
    // A line of text stands centred in its row; "Ö" reaches above the font's ascent.
    const QFontMetrics fm(liste->font());
    const int grundlinie = (zeile.height() - fm.height()) / 2 + fm.ascent();
    EXPECT_GE(grundlinie + fm.tightBoundingRect(QStringLiteral("ÄÖÜ")).top(), 0);
    EXPECT_LE(grundlinie + fm.descent(), zeile.height());
  }
}

TEST(SimulatorWindow, StandsBesideTheToolWithinTheScreensAvailableArea) {
  const QRect tool(0, 0, 801, 580);  // the tool's outer rectangle
  const QSize size(882, 870);
  const QSize minimum(700, 500);
  struct Fall {
    QRect available;
    QRect expected;
  };
  const Fall fälle[] = {
      // Room enough: beside the tool, top-aligned with it.
      {{0, 0, 1920, 1080}, {809, 0, 882, 870}},
      // A 1600-pixel display: narrower beside it rather than over it.
      {{0, 0, 1600, 900}, {809, 0, 791, 870}},
      // A panel takes the screen's top: under it, and short enough to stay on the screen.
      {{0, 40, 1600, 860}, {809, 40, 791, 860}},
      // Not even the smallest width fits beside: over the tool, at the screen's right edge.
      {{0, 0, 1280, 1024}, {580, 0, 700, 870}},
      {{0, 0, 1024, 768}, {324, 0, 700, 768}},
      // A second screen to the left of the first.
      {{-1600, 0, 1600, 900}, {-791, 0, 791, 870}},
  };
  for (const Fall& fall : fälle) {
    const QRect tool2 = fall.available.left() < 0 ? tool.translated(-1600, 0) : tool;
    const QRect at = sim::placeBeside(tool2, size, minimum, fall.available);
    EXPECT_EQ(at, fall.expected) << fall.available.width() << "x" << fall.available.height();
    EXPECT_TRUE(fall.available.contains(at)) << fall.available.width();
  }
}

// Where each of the window's controls stands, by name, in the window's coordinates.
std::map<QString, QRect> controlPlaces(QWidget* window) {
  std::map<QString, QRect> places;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->objectName().isEmpty() || !w->isVisible()) continue;
    if (!qobject_cast<QPushButton*>(w) && !qobject_cast<QAbstractItemView*>(w) &&
        !qobject_cast<QGroupBox*>(w)) {
      continue;
    }
    places[w->objectName()] = QRect(w->mapTo(window, QPoint(0, 0)), w->size());
  }
  return places;
}

TEST(SimulatorWindow, ItsControlsStayWhereTheyAreWhenTheRebuildLineAppears) {
  Bench b;
  auto drawing = b.session.findByTitle("Welle.SLDDRW");
  ASSERT_EQ(b.simulator->selected(), drawing);
  auto* hint = child<QLabel>(b.sim(), "rebuildHinweis");
  ASSERT_FALSE(hint->isVisible());
  const QSize size = b.sim()->size();
  const auto before = controlPlaces(b.sim());
  ASSERT_TRUE(before.count("speichernUnter"));

  child<QCheckBox>(b.main(), "chkRebuild")->click();
  type(b.main(), "txtBkBenennung", QStringLiteral("Welle geschliffen"));
  click(b.main(), "cmdBkEintragen");
  ASSERT_TRUE(hint->isVisible());
  EXPECT_EQ(b.sim()->size(), size);
  const auto after = controlPlaces(b.sim());
  for (const auto& [name, place] : before) {
    ASSERT_TRUE(after.count(name)) << name.toStdString();
    EXPECT_EQ(after.at(name), place) << name.toStdString();
  }
}

TEST(SimulatorWindow, IsNoneOfTheToolsWindowsAndNeverHoldsTheToolUp) {
  Bench b;
  ASSERT_TRUE(b.sim()->isVisible());
  EXPECT_EQ(b.toolWindowsUp(), QList<QWidget*>{b.main()});
  EXPECT_GE(b.sim()->geometry().left(), b.main()->frameGeometry().right());

  click(b.main(), "Passungen");
  EXPECT_EQ(b.toolWindowsUp(), QList<QWidget*>{b.shell->fitsWindow()});
  EXPECT_TRUE(b.sim()->isVisible());
  click(b.shell->fitsWindow(), "Zurück");
  EXPECT_EQ(b.toolWindowsUp(), QList<QWidget*>{b.main()});

  // The real path question waits beside the tool: the tool's commands go on meanwhile.
  b.simulator = std::make_unique<sim::SimulatorWindow>(b.session, b.file);
  b.simulator->showBeside(*b.main());
  b.selectDocument("Zeichnung4");
  click(b.sim(), "speichernUnter");
  QInputDialog* question = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        question = b.sim()->findChild<QInputDialog*>("pfadAbfrage");
        return question && question->isVisible();
      },
      guitest::kPatienceMs));
  EXPECT_EQ(question->windowModality(), Qt::WindowModal);
  EXPECT_EQ(question->textValue(), R"(C:\Konstruktion\Zahnrad.SLDDRW)");
  click(b.main(), "cmdBkAuslesen");
  EXPECT_EQ(b.lastNotice(), "Die Daten wurden ausgelesen");
  question->setTextValue(R"(C:\Konstruktion\Zahnrad-Bohrung.SLDDRW)");
  question->accept();
  EXPECT_EQ(b.documentRow("Zahnrad-Bohrung.SLDDRW").value(3),
            R"(C:\Konstruktion\Zahnrad-Bohrung.SLDDRW)");

  // Closing it only hides it; the tool stays up and is not told to end.
  b.sim()->close();
  EXPECT_FALSE(b.sim()->isVisible());
  EXPECT_EQ(b.toolWindowsUp(), QList<QWidget*>{b.main()});
  EXPECT_EQ(b.quits, 0);
}

// Every row of the property table: scope, name, type, value.
std::vector<QStringList> tableRows(QTableWidget* table) {
  std::vector<QStringList> rows;
  for (int r = 0; r < table->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < table->columnCount(); ++c) {
      cells << (table->item(r, c) ? table->item(r, c)->text() : QStringLiteral("(leer)"));
    }
    rows.push_back(cells);
  }
  return rows;
}

TEST(SimulatorWindow, ARefreshShowsExactlyTheSessionAndTouchesOnlyWhatChanged) {
  sim::Session session;
  sim::loadSession(session, BK_DEMO_SESSION_FILE);
  sim::SimulatorWindow window(session, BK_DEMO_SESSION_FILE);
  window.show();
  auto* table = child<QTableWidget>(&window, "eigenschaften");
  ASSERT_NE(table, nullptr);
  auto drawing = session.active();
  ASSERT_TRUE(drawing && drawing->isDrawing());

  auto expected = [&](const sim::DocumentData& doc) {
    std::vector<QStringList> rows;
    for (const auto& p : doc.properties.items) {
      rows.push_back({"Allgemein", QString::fromStdString(p.name), QString::fromStdString(p.type),
                      QString::fromStdString(p.value)});
    }
    for (const auto& c : doc.configurations) {
      for (const auto& p : c.properties.items) {
        rows.push_back({QString::fromStdString(c.name), QString::fromStdString(p.name),
                        QString::fromStdString(p.type), QString::fromStdString(p.value)});
      }
    }
    return rows;
  };
  ASSERT_EQ(tableRows(table), expected(*drawing));

  // Nothing changed: not one cell is set again.
  QSignalSpy cellsSet(table->model(), &QAbstractItemModel::dataChanged);
  window.refresh();
  EXPECT_EQ(cellsSet.count(), 0);

  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"a value changed", [&] { drawing->properties.items.front().value = "anders"; }},
      {"a property added", [&] { drawing->properties.add("Neu", "Text", "neu"); }},
      {"the first property removed",
       [&] { drawing->properties.remove(drawing->properties.items.front().name); }},
      {"all but one removed", [&] { drawing->properties.items.resize(1); }},
      {"another document selected",
       [&] {
         auto* tree = child<QTreeWidget>(&window, "dokumente");
         const auto found = tree->findItems(QStringLiteral("Welle.SLDPRT"), Qt::MatchExactly, 2);
         ASSERT_EQ(found.size(), 1);
         tree->setCurrentItem(found.front());
         ASSERT_EQ(window.selected()->title, "Welle.SLDPRT");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    window.refresh();
    const auto doc = window.selected();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(tableRows(table), expected(*doc));
  }
}

QWidget* simulatorUp() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QStringLiteral("simulator")) return w;
  }
  return nullptr;
}

// Records whether the simulator's window existed when the tool's main window first painted.
class FirstPaintWatch : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !painted &&
        watched->objectName() == QStringLiteral("frmBkInfo")) {
      painted = true;
      simulatorAtFirstPaint = simulatorUp() != nullptr;
    }
    return false;
  }
  bool painted = false;
  bool simulatorAtFirstPaint = false;
};

TEST(SimulatorWindow, ComesUpOnlyAfterTheToolsWindowHasPainted) {
  // The program's own start on a copy of the demo session, the workbook beside the test.
  std::string pattern = (fs::temp_directory_path() / "bk-simstart-XXXXXX").string();
  const fs::path dir = ::mkdtemp(pattern.data());
  const fs::path file = dir / "sitzung.json";
  fs::copy_file(BK_DEMO_SESSION_FILE, file);
  guitest::RecordingToolkit toolkit;
  {
    auto outside = gui::makeOutside({file.string()}, toolkit);
    ASSERT_NE(outside, nullptr);
    gui::Shell shell(Platform{outside->cad(), outside->workbooks(), toolkit, outside->system()},
                     [] {});
    FirstPaintWatch watch;
    qApp->installEventFilter(&watch);
    shell.start();
    outside->besideShell(shell);
    EXPECT_EQ(simulatorUp(), nullptr);
    // A command before it is there has nothing to refresh and goes through.
    click(&shell.infoWindow(), "cmdBkAuslesen");
    EXPECT_EQ(toolkit.shown.back().second, "Die Daten wurden ausgelesen");

    ASSERT_TRUE(QTest::qWaitFor([] { return simulatorUp() && simulatorUp()->isVisible(); },
                                guitest::kPatienceMs));
    qApp->removeEventFilter(&watch);
    EXPECT_TRUE(watch.painted);
    EXPECT_FALSE(watch.simulatorAtFirstPaint);
    EXPECT_EQ(toolkit.shown.size(), 1u) << "the start read the demo drawing without a notice";

    // From now on every command refreshes it.
    auto* table = child<QTableWidget>(simulatorUp(), "eigenschaften");
    ASSERT_NE(table, nullptr);
    type(&shell.infoWindow(), "txtBkBenennung", QStringLiteral("Welle nach dem Start"));
    click(&shell.infoWindow(), "cmdBkEintragen");
    EXPECT_FALSE(
        table->findItems(QStringLiteral("Welle nach dem Start"), Qt::MatchExactly).empty());
    outside->beforeExit(shell);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace bk
