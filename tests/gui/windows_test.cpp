// The windows as built: size, caption, frame, control names, accessible names, locks,
// fonts and a layout in which nothing overlaps or is cut off.

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include "core/compare/frm_bk_vergleich.h"
#include "core/fits/frm_bk_passung.h"
#include "core/names.h"
#include "core/revisions/frm_bk_aenderungen.h"
#include "front/layout.h"
#include "gui/typing_limit.h"
#include "gui/wrap_button.h"
#include "gui_fixture.h"
#include "patience.h"

namespace bk::guitest {
namespace {

QSet<QString> namesOf(const QList<QWidget*>& widgets) {
  QSet<QString> names;
  for (QWidget* w : widgets) names << w->objectName();
  return names;
}

QSet<QString> fromUtf8(std::initializer_list<const char*> names) {
  QSet<QString> set;
  for (const char* name : names) set << QString::fromUtf8(name);
  return set;
}

// The side windows' inputs by the names the office knows them by, typed out.
QSet<QString> namesFrom(const std::vector<std::string>& names) {
  QSet<QString> set;
  for (const auto& name : names) set << QString::fromStdString(name);
  return set;
}

QSet<QString> fitInputNames() {
  return namesFrom(test::kPassungsControls);
}

QSet<QString> revisionInputNames() {
  return namesFrom(test::kÄnderungsControls);
}

const QSet<QString> kMainInputs =
    fromUtf8({"txtBKBlattgröße",       "txtBkBenennung",    "txtBkZeichnungsnummer",
              "cmbBkModellierer",      "cmbBkKonstrukteur", "txtBkDatum",
              "cmbBkOberfläche",       "txtBkStück",        "cmbBKWerkstoff",
              "txtBkRohmaße",          "cmbBkAuftraggeber", "txtBkGruppe",
              "cmbBKLieferant",        "txtBkBqsKürzel",    "cmbBKBQS",
              "txtBkBemerkung",        "txtBkVolumen",      "txtBkGewicht",
              "cmbBkMaßstab2",         "cmbBkMaßstab3",     "txtBkDatumgepr",
              "cmbBkKonstrukteurgepr", "txtBkAktDok",       "txtBkAktMod",
              "txtBkAktKonf",          "txtBkMaßstab1"});

TEST_F(GuiTest, WindowsHaveTheirNameCaptionAndFixedSize) {
  struct Fall {
    gui::FormWidget* window;
    const char* name;
    const char* caption;
    QSize size;
  };
  for (const Fall& fall : {Fall{&main(), "frmBkInfo", "Dateieigenschaften eintragen", {799, 552}},
                           Fall{&fits(), "frmBkPassung", "Passungen", {455, 415}},
                           Fall{&revisions(), "frmBkÄnderungen", "Änderungen", {344, 294}}}) {
    SCOPED_TRACE(fall.name);
    EXPECT_EQ(fall.window->objectName(), QString::fromUtf8(fall.name));
    EXPECT_EQ(fall.window->windowTitle(), QString::fromUtf8(fall.caption));
    EXPECT_EQ(fall.window->size(), fall.size);
    EXPECT_EQ(fall.window->minimumSize(), fall.size);
    EXPECT_EQ(fall.window->maximumSize(), fall.size);
  }
}

TEST_F(GuiTest, NoWindowHasACloseBoxOrClosesOnRequest) {
  for (gui::FormWidget* window : allWindows()) {
    SCOPED_TRACE(window->objectName().toStdString());
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));

    window->show();
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    QCloseEvent request;
    QApplication::sendEvent(window, &request);
    EXPECT_FALSE(request.isAccepted());
    window->hide();
  }
}

TEST_F(GuiTest, InputsAreNamedAfterTheirControls) {
  EXPECT_EQ(namesOf(inputs(&main())), kMainInputs);
  EXPECT_EQ(namesOf(inputs(&fits())), fitInputNames());
  EXPECT_EQ(namesOf(inputs(&revisions())), revisionInputNames());
}

TEST_F(GuiTest, ButtonsCarryTheirNamesCaptionsAndToolTips) {
  struct Fall {
    QWidget* window;
    const char* name;
    const char* caption;
    const char* toolTip;
  };
  const Fall fälle[] = {
      {&main(), "cmdBkEintragenBeenden",
       "Werte in Zeichnung und referenziertes SWX Dokument (Modell, Baugruppe) eintragen",
       "trägt die eingegebenen Werte in die aktive SW-Zeichnung und in das referenziertes "
       "Dokument ein"},
      {&main(), "cmdBkEintragen", "Werte in aktives SWX-Dokument eintragen",
       "trägt die eingegebenen Werte in das/die aktive SW-Model/Baugruppe ein"},
      {&main(), "cmdBKTabbearb", "Tabelle für Auswahlfelder bearbeiten", ""},
      {&main(), "cmdBkAuslesen", "Werte aus aktivem SW-Dokument lesen",
       "liest die vorhandenen Werte aus der Dateiinfo des aktiven Dokuments aus"},
      {&main(), "cmdBkTabAktual", "Daten in Auswahlfeldern aktuallisieren",
       "aktuallisiert die Daten der Auswahlfelder"},
      {&main(), "cmdExit", "Beenden", "Beendet das Programm"},
      {&main(), "Änderungen", "Änderungen", "Wechselt zum Formular Änderungen"},
      {&main(), "Passungen", "Passungen", "Wechselt zum Formular Passungen"},
      {&main(), "cmdAutoDate", "aktuelles Datum eintragen", "trägt das aktuelle Datum ein"},
      {&main(), "cmdBkDichte", "Dichte ins Modell eintragen",
       "Trägt die Dichte der ensprechenden Werkstoffwahl in das Modell ein"},
      {&main(), "cmdBKDrm", "Ø", "Trägt das Ø-Symbol in das Textfeld ein"},
      {&main(), "cmdBkVolumen",
       "Volumen und Gewicht des referenzierte/n Modells/Baugruppe auslesen",
       "Volumen und Gewicht wird aus dem referenzierten Modell/Baugruppe gelesen"},
      {&main(), "cmdAutoDate2", "aktuelles Datum eintragen", "trägt das aktuelle Datum ein"},
      {&main(), "chkGenProp", "Attribute erzeugen", ""},
      {&main(), "chkRebuild", "automatisches Rebuild", ""},
      {&fits(), "cmdBkPassuchen", "Passungen suchen",
       "Es werden Passungen in der Zeichnung gesucht"},
      {&fits(), "cmdBkPasEintrag", "Eintragen und Zurück",
       "Trägt die Angaben in die Dateieigenschaften ein und wechselt zurück zum Hauptformular"},
      {&fits(), "Zurück", "Zurück", "Welchselt zurück zum Hauptformular"},
      {&fits(), "chkGenPropPas", "Attribute erzeugen", ""},
      {&revisions(), "cmdBkÄndEintrag", "Eintragen und Zurück", ""},
      {&revisions(), "Zurück", "Zurück", ""},
      {&revisions(), "chkGenPropÄnd", "Attribute erzeugen", ""},
  };
  for (const Fall& fall : fälle) {
    SCOPED_TRACE(fall.name);
    auto* button = child<QAbstractButton>(fall.window, fall.name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QString::fromUtf8(fall.caption));
    EXPECT_EQ(button->toolTip(), QString::fromUtf8(fall.toolTip));
  }
  for (int k = 1; k <= kPassungszeilen; ++k) {
    auto* aktual = child<QPushButton>(&fits(), ("cmdBkAktual" + std::to_string(k)).c_str());
    ASSERT_NE(aktual, nullptr);
    EXPECT_EQ(aktual->text(), QString::fromUtf8("Abmaße aktuallisieren"));
  }
}

TEST_F(GuiTest, EveryInputAndButtonHasItsOwnAccessibleName) {
  for (gui::FormWidget* window : allWindows()) {
    SCOPED_TRACE(window->objectName().toStdString());
    QList<QWidget*> widgets = inputs(window);
    for (auto* button : window->findChildren<QAbstractButton*>()) widgets << button;
    QSet<QString> seen;
    for (QWidget* widget : widgets) {
      SCOPED_TRACE(widget->objectName().toStdString());
      EXPECT_FALSE(widget->accessibleName().trimmed().isEmpty());
      EXPECT_FALSE(seen.contains(widget->accessibleName()))
          << widget->accessibleName().toStdString();
      seen << widget->accessibleName();
    }
  }
  struct Fall {
    QWidget* window;
    const char* name;
    const char* accessibleName;
  };
  const Fall fälle[] = {
      {&main(), "txtBkBenennung", "Benennung"},
      {&main(), "cmbBkModellierer", "modelliert von"},
      {&main(), "txtBkRohmaße", "Rohmaße"},
      {&main(), "txtBkDatumgepr", "geprüft am"},
      {&main(), "cmbBkKonstrukteurgepr", "geprüft von"},
      {&main(), "txtBKBlattgröße", "Blattgröße"},
      {&main(), "txtBkBqsKürzel", "Bezugsquellenschlüssel Kürzel"},
      {&main(), "cmbBKBQS", "Bezugsquellenschlüssel Langtext"},
      {&main(), "txtBkMaßstab1", "Maßstab 1"},
      {&main(), "cmbBkMaßstab2", "Maßstab 2"},
      {&main(), "cmbBkMaßstab3", "Maßstab 3"},
      {&main(), "txtBkAktDok", "Aktive Dokumentart"},
      {&fits(), "txtBkPaßmaß1", "Paßmaß 1"},
      {&fits(), "cmbBkPassung3", "Passung 3"},
      {&fits(), "txtBkOAb2", "Oberes Abmaß 2"},
      {&fits(), "txtBkUab2", "Unteres Abmaß 2"},
      {&fits(), "txtBkUAb8", "Unteres Abmaß 8"},
      {&revisions(), "txtBkÄnderung1", "Änderung a"},
      {&revisions(), "txtBkDatum4", "Datum d"},
      {&revisions(), "cmbBkÄnderungsName8", "Name h"},
  };
  for (const Fall& fall : fälle) {
    auto* widget = child<QWidget>(fall.window, fall.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->accessibleName(), QString::fromUtf8(fall.accessibleName)) << fall.name;
  }
}

TEST_F(GuiTest, OnlyTheDisplayAndDerivedBoxesAreLockedAndOnlyKindAndSizeCentred) {
  QSet<QString> locked;
  QSet<QString> centred;
  for (QWidget* input : inputs(&main())) {
    auto* edit = qobject_cast<QLineEdit*>(input);
    if (!edit) {
      auto* combo = qobject_cast<QComboBox*>(input);
      EXPECT_TRUE(combo->isEditable()) << combo->objectName().toStdString();
      EXPECT_EQ(combo->insertPolicy(), QComboBox::NoInsert);
      continue;
    }
    if (edit->isReadOnly()) locked << edit->objectName();
    if (edit->alignment() & Qt::AlignHCenter) centred << edit->objectName();
  }
  EXPECT_EQ(locked, fromUtf8({"txtBKBlattgröße", "txtBkAktDok", "txtBkAktMod", "txtBkAktKonf",
                              "txtBkMaßstab1", "txtBkVolumen", "txtBkGewicht"}));
  EXPECT_EQ(centred, fromUtf8({"txtBKBlattgröße", "txtBkAktDok"}));
  EXPECT_EQ(child<QLineEdit>(&main(), "txtBkAktDok")->toolTip(),
            QString::fromUtf8("Gibt die Art des aktiven Dokuments an beim Start des Programms"));
  EXPECT_EQ(child<QLineEdit>(&main(), "txtBkAktKonf")->toolTip(),
            QString::fromUtf8("Gibt das referenzierte Modell bzw. Baugruppe und die verwendete "
                              "Konfiguration an"));
}

TEST_F(GuiTest, StartShowsTheDefaultTextsAndTickedBoxes) {
  struct Fall {
    QWidget* window;
    const char* name;
    const char* text;
  };
  for (const Fall& fall :
       {Fall{&main(), "txtBkZeichnungsnummer", "XXX XXX XX"}, Fall{&main(), "txtBkDatum", "Datum"},
        Fall{&main(), "txtBkGruppe", "XXXXXXXXXXX"}, Fall{&main(), "txtBkBemerkung", "XXXXXXXXXXX"},
        Fall{&main(), "txtBkBenennung", ""}, Fall{&fits(), "txtBkPaßmaß2", " "},
        Fall{&fits(), "txtBkUab2", " "}, Fall{&fits(), "txtBkPaßmaß1", ""},
        Fall{&revisions(), "txtBkÄnderung1", ""}, Fall{&revisions(), "txtBkÄnderung2", " "}}) {
    EXPECT_EQ(child<QLineEdit>(fall.window, fall.name)->text(), QString::fromUtf8(fall.text))
        << fall.name;
  }
  for (auto [window, name] : {std::pair<QWidget*, const char*>{&main(), "chkGenProp"},
                              {&main(), "chkRebuild"},
                              {&fits(), "chkGenPropPas"},
                              {&revisions(), "chkGenPropÄnd"}}) {
    EXPECT_TRUE(child<QCheckBox>(window, name)->isChecked()) << name;
  }
}

TEST_F(GuiTest, HeadlineAndExitButtonHaveTheirFonts) {
  auto* headline = main().findChild<QLabel*>(QString::fromUtf8("lblBkÜberschrift"));
  ASSERT_NE(headline, nullptr);
  EXPECT_EQ(headline->text(),
            QString::fromUtf8("Eintragen der Dateieigenschaften in aktive Zeichnung und ref. "
                              "Modell/Baugruppe oder in aktives Modell oder in aktive Baugruppe"));
  EXPECT_TRUE(headline->wordWrap());
  EXPECT_TRUE(headline->alignment() & Qt::AlignHCenter);
  EXPECT_EQ(headline->font().family(), "Tahoma");
  EXPECT_DOUBLE_EQ(headline->font().pointSizeF(), 14.25);
  EXPECT_TRUE(headline->font().bold());
  EXPECT_TRUE(headline->font().italic());
  EXPECT_EQ(headline->palette().color(QPalette::WindowText), QColor(Qt::red));

  auto* exit = child<QPushButton>(&main(), "cmdExit");
  EXPECT_EQ(exit->font().family(), "MS Sans Serif");
  EXPECT_DOUBLE_EQ(exit->font().pointSizeF(), 13.5);
  EXPECT_TRUE(exit->font().bold());
  EXPECT_EQ(exit->palette().color(QPalette::Button), exit->palette().color(QPalette::Dark));
}

// A caption must show whole: one line for labels and check boxes, wrapped for buttons.
bool captionFits(QWidget* widget) {
  const QFontMetrics metrics(widget->font());
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    if (label->wordWrap()) return label->heightForWidth(label->width()) <= label->height();
    return metrics.horizontalAdvance(label->text()) <= label->width();
  }
  if (auto* check = qobject_cast<QCheckBox*>(widget)) {
    return check->sizeHint().width() <= check->width();
  }
  if (auto* button = qobject_cast<gui::WrapButton*>(widget)) {
    const QRect area = button->captionArea();
    const QRect text =
        metrics.boundingRect(area, Qt::AlignCenter | Qt::TextWordWrap, button->text());
    return area.contains(text);
  }
  return true;
}

TEST_F(GuiTest, ControlsStayInsideTheirWindowWithoutOverlapOrCutCaptions) {
  for (gui::FormWidget* window : allWindows()) {
    SCOPED_TRACE(window->objectName().toStdString());
    QList<QWidget*> controls = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls) {
      SCOPED_TRACE(control->objectName().toStdString());
      EXPECT_TRUE(window->rect().contains(control->geometry()));
      EXPECT_TRUE(captionFits(control));
    }
    for (qsizetype a = 0; a < controls.size(); ++a) {
      for (qsizetype b = a + 1; b < controls.size(); ++b) {
        EXPECT_FALSE(controls[a]->geometry().intersects(controls[b]->geometry()))
            << controls[a]->objectName().toStdString() << " / "
            << controls[b]->objectName().toStdString();
      }
    }
  }
}

// Each window is drawn from its description: each control stands where the description puts
// it and carries its texts, so every front end shows the same windows.
TEST_F(GuiTest, EveryWindowIsAsItsDescriptionSays) {
  const QList<gui::FormWidget*> windows = allWindows();
  const front::Layout* layouts[] = {&front::infoLayout(), &front::fitsLayout(),
                                    &front::revisionsLayout(), &front::compareLayout()};
  for (int w = 0; w < 4; ++w) {
    gui::FormWidget* window = windows[w];
    const front::Layout& layout = *layouts[w];
    SCOPED_TRACE(layout.name);
    EXPECT_EQ(window->objectName(), QString::fromStdString(layout.name));
    EXPECT_EQ(window->windowTitle(), QString::fromStdString(layout.caption));
    EXPECT_EQ(window->size(), QSize(layout.width, layout.height));
    ASSERT_NE(window->defaultButton(), nullptr);
    EXPECT_EQ(window->defaultButton()->objectName(), QString::fromStdString(layout.defaultButton));
    int labels = 0;
    for (const front::Control& c : layout.controls) {
      SCOPED_TRACE(c.name);
      const QRect rect(c.rect.x, c.rect.y, c.rect.width, c.rect.height);
      const QString caption = QString::fromStdString(c.caption);
      if (c.kind == front::Kind::Label) {
        // Labels are found by caption and place; their names are the description's own.
        bool found = false;
        for (auto* label : window->findChildren<QLabel*>()) {
          found = found || (label->text() == caption && label->geometry() == rect);
        }
        EXPECT_TRUE(found) << caption.toStdString();
        auto* named = window->findChild<QLabel*>(QString::fromStdString(c.name));
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(named->text(), caption);
        EXPECT_EQ(named->geometry(), rect);
        ++labels;
        continue;
      }
      auto* widget = window->findChild<QWidget*>(QString::fromStdString(c.name));
      ASSERT_NE(widget, nullptr);
      EXPECT_EQ(widget->geometry(), rect);
      EXPECT_EQ(widget->toolTip(), QString::fromStdString(c.toolTip));
      EXPECT_EQ(widget->accessibleName(), QString::fromStdString(c.accessibleName));
      if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        EXPECT_EQ(button->text(), caption);
      }
      if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        EXPECT_EQ(edit->isReadOnly(), c.locked);
        EXPECT_EQ(edit->alignment().testFlag(Qt::AlignHCenter), c.centred);
        EXPECT_EQ(window->selectAllInputs().contains(edit), c.selectAll);
        auto* limit = edit->findChild<gui::TypingLimit*>();
        EXPECT_EQ(limit ? limit->limit() : 0, c.typingLimit);
      }
      if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        EXPECT_EQ(window->selectAllInputs().contains(combo), c.selectAll);
      }
      EXPECT_EQ(widget->font().family(), QString::fromUtf8(c.font.family));
      EXPECT_EQ(widget->font().pointSizeF(), c.font.points);
      EXPECT_EQ(widget->font().bold(), c.font.bold);
    }
    EXPECT_EQ(window->findChildren<QLabel*>().size(), labels);
    // Nothing on screen that the description leaves out.
    int described = 0;
    for (const front::Control& c : layout.controls) described += c.kind != front::Kind::Label;
    int shown = 0;
    for (auto* widget : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      shown += !qobject_cast<QLabel*>(widget);
    }
    EXPECT_EQ(shown, described);
  }
}

// A label that stands just before an input in the description is that input's buddy, so that
// assistive technology reads the input by it; no other label is tied to anything.
TEST_F(GuiTest, EachLabelIsTiedToTheInputItStandsBefore) {
  const QList<gui::FormWidget*> windows = allWindows();
  const front::Layout* layouts[] = {&front::infoLayout(), &front::fitsLayout(),
                                    &front::revisionsLayout(), &front::compareLayout()};
  int tied = 0;
  for (int w = 0; w < 4; ++w) {
    const auto& controls = layouts[w]->controls;
    for (std::size_t i = 0; i < controls.size(); ++i) {
      if (controls[i].kind != front::Kind::Label) continue;
      SCOPED_TRACE(controls[i].name);
      auto* label = child<QLabel>(windows[w], controls[i].name.c_str());
      ASSERT_NE(label, nullptr);
      const bool beforeInput = i + 1 < controls.size() && controls[i + 1].isInput();
      QWidget* expected =
          beforeInput ? child<QWidget>(windows[w], controls[i + 1].name.c_str()) : nullptr;
      EXPECT_EQ(label->buddy(), expected);
      tied += beforeInput;
    }
  }
  // Main window: the document kind, 18 labelled fields, the scales' row, the two display boxes;
  // the fit rows' three text boxes each; the revision rows' texts; the compared fields' rows.
  EXPECT_EQ(tied, 22 + 3 * kPassungszeilen + kÄnderungszeilen + kVergleichszeilen);
}

// Tab walks each window in its description's order, every control that takes the focus once,
// and from the last back to the first.
TEST_F(GuiTest, TabWalksEachWindowInItsDescriptionsOrder) {
  const QList<gui::FormWidget*> windows = allWindows();
  const front::Layout* layouts[] = {&front::infoLayout(), &front::fitsLayout(),
                                    &front::revisionsLayout(), &front::compareLayout()};
  for (int w = 0; w < 4; ++w) {
    gui::FormWidget* window = windows[w];
    SCOPED_TRACE(layouts[w]->name);
    for (QWidget* other : QApplication::topLevelWidgets()) {
      if (other != window) other->hide();
    }
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, kPatienceMs));

    QStringList expected;
    for (const front::Control& c : layouts[w]->controls) {
      if (c.takesFocus()) expected << QString::fromStdString(c.name);
    }
    // The control that has the focus; a combo box's editor stands for its combo box.
    auto focused = [] {
      QWidget* focus = QApplication::focusWidget();
      if (focus && qobject_cast<QComboBox*>(focus->parentWidget())) focus = focus->parentWidget();
      return focus ? focus->objectName() : QString();
    };
    child<QWidget>(window, expected.front().toUtf8().constData())->setFocus(Qt::TabFocusReason);
    QStringList walked;
    for (qsizetype i = 0; i < expected.size(); ++i) {
      walked << focused();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(walked, expected);
    EXPECT_EQ(focused(), expected.front());
  }
}

}  // namespace
}  // namespace bk::guitest
