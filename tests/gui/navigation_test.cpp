// Moves between the windows: exactly one is up at a time, hidden windows keep every input, a
// side window is made once and loads once, before it first shows.

#include <QPushButton>
#include <QTest>

#include "gui/binding.h"
#include "gui_fixture.h"

namespace bk::guitest {
namespace {

void click(QWidget* window, const char* name) {
  auto* button = window->findChild<QPushButton*>(QString::fromUtf8(name));
  ASSERT_NE(button, nullptr) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

// Puts a text into every input that tells it apart; locked boxes get it from the program.
void fillEveryInput(QWidget* window, const QString& prefix) {
  for (QWidget* input : GuiTest::inputs(window)) {
    auto* edit = qobject_cast<QLineEdit*>(input);
    if (!edit) edit = qobject_cast<QComboBox*>(input)->lineEdit();
    const QString text = prefix + QString::number(qHash(input->objectName()) % 1000);
    if (edit->isReadOnly()) {
      gui::setProgramText(edit, text);
    } else {
      edit->selectAll();
      QTest::keyClicks(edit, text);
    }
  }
}

QMap<QString, QString> textsOf(QWidget* window) {
  QMap<QString, QString> texts;
  for (QWidget* input : GuiTest::inputs(window)) {
    auto* edit = qobject_cast<QLineEdit*>(input);
    texts[input->objectName()] =
        edit ? edit->text() : qobject_cast<QComboBox*>(input)->currentText();
  }
  return texts;
}

TEST_F(GuiTest, EachMoveLeavesExactlyOneWindowUpAndEveryInputAsItWas) {
  fillEveryInput(&main(), QStringLiteral("m"));
  const auto mainTexts = textsOf(&main());

  struct Fall {
    const char* open;
    const char* back;
    std::function<gui::FormWidget*()> window;
  };
  const Fall fälle[] = {
      {"Passungen", "Zurück", [this] { return shell->fitsWindow(); }},
      {"Passungen", "cmdBkPasEintrag", [this] { return shell->fitsWindow(); }},
      {"Änderungen", "Zurück", [this] { return shell->revisionsWindow(); }},
      {"Änderungen", "cmdBkÄndEintrag", [this] { return shell->revisionsWindow(); }},
  };
  for (const Fall& fall : fälle) {
    SCOPED_TRACE(std::string(fall.open) + " / " + fall.back);
    click(&main(), fall.open);
    gui::FormWidget* side = fall.window();
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(visibleWindows(), QList<QWidget*>{side});
    fillEveryInput(side, QStringLiteral("s"));
    const auto sideTexts = textsOf(side);

    click(side, fall.back);
    EXPECT_EQ(visibleWindows(), QList<QWidget*>{&main()});
    EXPECT_EQ(textsOf(&main()), mainTexts);

    click(&main(), fall.open);
    EXPECT_EQ(fall.window(), side);
    EXPECT_EQ(visibleWindows(), QList<QWidget*>{side});
    EXPECT_EQ(textsOf(side), sideTexts);
    click(side, "Zurück");
  }
}

TEST_F(GuiTest, ASideWindowLoadsOnceAndBeforeItShows) {
  struct Fall {
    const char* open;
    std::function<QWidget*()> window;
  };
  for (const Fall& fall : {Fall{"Passungen", [this] { return shell->fitsWindow(); }},
                           Fall{"Änderungen", [this] { return shell->revisionsWindow(); }}}) {
    SCOPED_TRACE(fall.open);
    ASSERT_EQ(fall.window(), nullptr);
    bool shownDuringLoad = false;
    cad.onAttach = [&] { shownDuringLoad |= fall.window() && fall.window()->isVisible(); };
    toolkit.onShow = [&] { shownDuringLoad |= fall.window() && fall.window()->isVisible(); };
    click(&main(), fall.open);
    EXPECT_FALSE(shownDuringLoad);
    click(fall.window(), "Zurück");

    const int attachesBefore = cad.attaches;
    const auto boxesBefore = toolkit.shown.size();
    click(&main(), fall.open);
    EXPECT_EQ(cad.attaches, attachesBefore);
    EXPECT_EQ(toolkit.shown.size(), boxesBefore);
    click(fall.window(), "Zurück");
  }
}

TEST_F(GuiTest, ASideWindowOpensAfterAFailedLoadAndStaysUpAfterAFailedWrite) {
  struct Fall {
    const char* open;
    const char* write;
    std::function<QWidget*()> window;
  };
  for (const Fall& fall :
       {Fall{"Passungen", "cmdBkPasEintrag", [this] { return shell->fitsWindow(); }},
        Fall{"Änderungen", "cmdBkÄndEintrag", [this] { return shell->revisionsWindow(); }}}) {
    SCOPED_TRACE(fall.open);
    cad.zustand = FakeCad::Zustand::unerreichbar;
    toolkit.shown.clear();
    click(&main(), fall.open);
    ASSERT_EQ(toolkit.shown.size(), 1u);
    EXPECT_EQ(toolkit.shown[0].first, "Fehler");
    EXPECT_EQ(visibleWindows(), QList<QWidget*>{fall.window()});

    click(fall.window(), fall.write);
    EXPECT_EQ(toolkit.shown.size(), 2u);
    EXPECT_EQ(visibleWindows(), QList<QWidget*>{fall.window()});

    // Without a document the write ends with its notice, and the way back follows.
    cad.zustand = FakeCad::Zustand::ohneDokument;
    click(fall.window(), fall.write);
    EXPECT_EQ(toolkit.shown.back(), (std::pair<std::string, std::string>{
                                        "Information", "Kein SolidWorks Dokument geöffnet"}));
    EXPECT_EQ(visibleWindows(), QList<QWidget*>{&main()});
  }
}

}  // namespace
}  // namespace bk::guitest
