// What the inputs do with keys and focus: Enter presses the window's default button, chosen
// inputs select their whole text on entry, character limits hold for typing only.

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "core/fits/frm_bk_passung.h"
#include "core/revisions/frm_bk_aenderungen.h"
#include "core/titleblock/frm_bk_info.h"
#include "gui/binding.h"
#include "gui_fixture.h"
#include "patience.h"

namespace bk::guitest {
namespace {

QLineEdit* editorOf(QWidget* input) {
  if (auto* combo = qobject_cast<QComboBox*>(input)) return combo->lineEdit();
  return qobject_cast<QLineEdit*>(input);
}

TEST_F(GuiTest, EnterInAnyInputPressesTheDefaultButton) {
  struct Fall {
    gui::FormWidget* window;
    const char* defaultButton;
    std::function<void()> open;
  };
  const Fall fälle[] = {
      {&main(), "cmdBkEintragenBeenden", [] {}},
      {&fits(), "Zurück", [this] { shell->showFits(); }},
      {&revisions(), "Zurück", [this] { shell->showRevisions(); }},
  };
  for (const Fall& fall : fälle) {
    SCOPED_TRACE(fall.window->objectName().toStdString());
    ASSERT_NE(fall.window->defaultButton(), nullptr);
    EXPECT_EQ(fall.window->defaultButton()->objectName(), QString::fromUtf8(fall.defaultButton));
    EXPECT_TRUE(fall.window->defaultButton()->isDefault());
    QSignalSpy clicks(fall.window->defaultButton(), &QPushButton::clicked);
    int expected = 0;
    for (QWidget* input : inputs(fall.window)) {
      // A combo box takes the key itself or through its editor.
      QList<QWidget*> targets{input};
      if (auto* combo = qobject_cast<QComboBox*>(input)) targets << combo->lineEdit();
      for (QWidget* target : targets) {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
          SCOPED_TRACE(input->objectName().toStdString());
          fall.open();
          QTest::keyClick(target, key);
          EXPECT_EQ(clicks.count(), ++expected);
        }
      }
    }
  }
}

TEST_F(GuiTest, EnterInASideWindowGoesBackToTheMainWindow) {
  shell->showFits();
  QTest::keyClick(child<QLineEdit>(&fits(), "txtBkPaßmaß3"), Qt::Key_Return);
  EXPECT_EQ(visibleWindows(), QList<QWidget*>{&main()});
  shell->showRevisions();
  QTest::keyClick(child<QComboBox>(&revisions(), "cmbBkÄnderungsName5"), Qt::Key_Enter);
  EXPECT_EQ(visibleWindows(), QList<QWidget*>{&main()});
}

QSet<QString> selectingInputs(gui::FormWidget* window, bool mainWindow) {
  QSet<QString> names;
  if (mainWindow) {
    for (const char* name :
         {"txtBkBenennung", "txtBkZeichnungsnummer", "cmbBkModellierer", "cmbBkKonstrukteur",
          "txtBkDatum", "cmbBkOberfläche", "txtBkStück", "cmbBKWerkstoff", "txtBkRohmaße",
          "txtBkGruppe", "cmbBKLieferant", "cmbBKBQS", "txtBkBemerkung", "txtBkVolumen",
          "txtBkGewicht", "cmbBkMaßstab2", "cmbBkMaßstab3", "txtBkDatumgepr",
          "cmbBkKonstrukteurgepr"}) {
      names << QString::fromUtf8(name);
    }
    return names;
  }
  // The compare window only shows: none of its boxes selects itself.
  if (window->objectName() == "frmBkVergleich") return names;
  for (QWidget* input : GuiTest::inputs(window)) {
    // Fits: the text boxes only; revisions: every input.
    if (window->objectName() != "frmBkPassung" || qobject_cast<QLineEdit*>(input)) {
      names << input->objectName();
    }
  }
  return names;
}

TEST_F(GuiTest, EnteringAnInputSelectsItsWholeTextExactlyWhereListed) {
  const QString text = QStringLiteral("abc def");
  for (gui::FormWidget* window : allWindows()) {
    SCOPED_TRACE(window->objectName().toStdString());
    const QSet<QString> selecting = selectingInputs(window, window == &main());
    EXPECT_EQ(selecting.size(), window == &main() ? 19 : window == &compare() ? 0 : 24);
    for (QWidget* other : QApplication::topLevelWidgets()) {
      if (other != window) other->hide();
    }
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, kPatienceMs));

    for (const bool byMouse : {true, false}) {
      SCOPED_TRACE(byMouse ? "click" : "Tab");
      QSet<QString> selected;
      for (QWidget* input : inputs(window)) {
        SCOPED_TRACE(input->objectName().toStdString());
        QLineEdit* editor = editorOf(input);
        gui::setProgramText(editor, text);
        editor->setCursorPosition(0);
        window->defaultButton()->setFocus(Qt::OtherFocusReason);
        ASSERT_FALSE(input->hasFocus());
        if (byMouse) {
          // A click at the start of the text: the click itself leaves only a cursor there.
          QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(3, editor->height() / 2));
        } else {
          input->setFocus(Qt::TabFocusReason);
        }
        ASSERT_TRUE(input->hasFocus());
        // Whatever the entry deferred has run once this later timer fires.
        bool settled = false;
        QTimer::singleShot(0, window, [&settled] { settled = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return settled; }, kPatienceMs));
        if (editor->selectedText() == text) selected << input->objectName();
      }
      EXPECT_EQ(selected, selecting);
    }
  }
}

TEST_F(GuiTest, CharacterLimitsHoldForTypingButNotForTextsTheProgramSets) {
  struct Fall {
    const char* name;
    TextBox FrmBkInfo::*control;
    int limit;  // 0: none
  };
  const QString typed = QString(40, u'7');
  const std::string programText(40, 'Z');
  for (const Fall& fall : {Fall{"txtBkBenennung", &FrmBkInfo::txtBkBenennung, 25},
                           Fall{"txtBkZeichnungsnummer", &FrmBkInfo::txtBkZeichnungsnummer, 15},
                           Fall{"txtBkStück", &FrmBkInfo::txtBkStück, 6},
                           Fall{"txtBkRohmaße", &FrmBkInfo::txtBkRohmaße, 0},
                           Fall{"txtBkBemerkung", &FrmBkInfo::txtBkBemerkung, 0}}) {
    SCOPED_TRACE(fall.name);
    auto* box = child<QLineEdit>(&main(), fall.name);
    box->selectAll();
    QTest::keyClicks(box, typed);
    EXPECT_EQ(box->text().size(), fall.limit ? fall.limit : typed.size());

    // A text the program sets stays whole; the user may shorten it but not lengthen it.
    shell->run([&] { shell->info().*fall.control = TextBox{programText}; });
    EXPECT_EQ(box->text(), QString::fromStdString(programText));
    box->end(false);
    QTest::keyClick(box, Qt::Key_A);
    EXPECT_EQ(box->text().size(), fall.limit ? 40 : 41);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text().size(), fall.limit ? 38 : 39);
    if (fall.limit) {
      QTest::keyClick(box, Qt::Key_A);
      EXPECT_EQ(box->text().size(), 38);
    }
  }
}

TEST_F(GuiTest, TypedComboTextPassesExactlyAsTyped) {
  struct Fall {
    QStringList list;
    QString typed;
  };
  // Prefixes and whole entries in another case: neither completed nor matched to the list.
  const Fall fälle[] = {
      {{"Ra 0,8", "Ra 1,6"}, QStringLiteral("ra")}, {{"C45", "St37"}, QStringLiteral("c4")},
      {{"C45", "St37"}, QStringLiteral("c45")},     {{"H. Muster"}, QStringLiteral("h. muster")},
      {{"1:2", "1:5"}, QStringLiteral("1:")},
  };
  for (gui::FormWidget* window : allWindows()) {
    for (QWidget* other : QApplication::topLevelWidgets()) {
      if (other != window) other->hide();
    }
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, kPatienceMs));
    for (auto* combo : window->findChildren<QComboBox*>()) {
      for (const Fall& fall : fälle) {
        SCOPED_TRACE((combo->objectName() + u' ' + fall.typed).toStdString());
        combo->clear();
        combo->addItems(fall.list);
        combo->setEditText({});
        combo->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(combo->lineEdit(), fall.typed);
        EXPECT_EQ(combo->currentText().toStdString(), fall.typed.toStdString());
        // Leaving the box must not turn it into an entry either.
        window->defaultButton()->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(combo->currentText().toStdString(), fall.typed.toStdString());
      }
      // Choosing from the list gives the entry unchanged.
      combo->setCurrentIndex(0);
      QTest::keyClick(combo, Qt::Key_Down);
      EXPECT_EQ(combo->currentText(), QStringLiteral("1:5")) << combo->objectName().toStdString();
    }
  }

  // And so the procedures get it: the density lookup compares exactly.
  shell->backFromFits();
  shell->backFromRevisions();
  main().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main(), kPatienceMs));
  shell->run([&] {
    shell->info().cmbBKWerkstoff = ComboBox{"", {"C45", "St37"}};
    shell->info().cmbBkOberfläche = ComboBox{"", {"Ra 0,8", "Ra 1,6"}};
  });
  for (auto [name, typed] :
       {std::pair{"cmbBKWerkstoff", "c45"}, std::pair{"cmbBkOberfläche", "ra"}}) {
    auto* combo = child<QComboBox>(&main(), name);
    combo->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(combo->lineEdit(), QString::fromUtf8(typed));
  }
  main().defaultButton()->setFocus(Qt::TabFocusReason);
  shell->run([] {});
  EXPECT_EQ(shell->info().cmbBKWerkstoff.text, "c45");
  EXPECT_EQ(shell->info().cmbBkOberfläche.text, "ra");
}

TEST_F(GuiTest, ALongValueSetByTheProgramShowsItsStart) {
  const std::string lang =
      "Sechskantschraube mit Flansch und sehr langer Bezeichnung Größe ÄÖÜ – Überwurfmutter";
  shell->run([&] {
    shell->info().txtBkBenennung.text = lang;
    shell->info().txtBkAktMod.text = "C:\\Konstruktion\\" + lang + ".SLDPRT";
    shell->info().cmbBKLieferant = ComboBox{lang, {"kurz"}};
    shell->info().cmbBkModellierer.text = lang;
    // A list filled anew whose first entry is the text: filling put the text in already.
    shell->info().cmbBkAuftraggeber = ComboBox{lang, {lang, "kurz"}};
  });
  for (const char* name : {"txtBkBenennung", "txtBkAktMod", "cmbBKLieferant", "cmbBkModellierer",
                           "cmbBkAuftraggeber"}) {
    SCOPED_TRACE(name);
    QLineEdit* editor = editorOf(child<QWidget>(&main(), name));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->cursorPosition(), 0);
    // The box is narrower than the text: what shows is its beginning.
    EXPECT_LT(editor->width(), editor->fontMetrics().horizontalAdvance(editor->text()));
    const int cursorX = editor->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    EXPECT_LT(cursorX, editor->width() / 4);
  }
}

}  // namespace
}  // namespace bk::guitest
