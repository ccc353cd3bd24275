#include "gui_fixture.h"

namespace bk::guitest {

void GuiTest::SetUp() {
  workbooks.list(3, {"H. Muster", "E. Beispiel"});
  workbooks.list(10, {"H. Muster", "E. Beispiel"});
  shell =
      std::make_unique<gui::Shell>(Platform{cad, workbooks, toolkit, system}, [this] { ++quits; });
  shell->start();
  toolkit.shown.clear();
}

gui::FormWidget& GuiTest::fits() {
  if (!shell->fitsWindow()) {
    shell->showFits();
    shell->backFromFits();
  }
  return *shell->fitsWindow();
}

gui::FormWidget& GuiTest::revisions() {
  if (!shell->revisionsWindow()) {
    shell->showRevisions();
    shell->backFromRevisions();
  }
  return *shell->revisionsWindow();
}

gui::FormWidget& GuiTest::compare() {
  if (!shell->compareWindow()) {
    shell->showCompare();
    toolkit.shown.clear();
  }
  return *shell->compareWindow();
}

QList<gui::FormWidget*> GuiTest::allWindows() {
  return {&main(), &fits(), &revisions(), &compare()};
}

QList<QWidget*> GuiTest::visibleWindows() const {
  QList<QWidget*> shown;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible()) shown << window;
  }
  return shown;
}

QList<QWidget*> GuiTest::inputs(QWidget* window) {
  QList<QWidget*> found;
  for (auto* edit : window->findChildren<QLineEdit*>()) {
    if (!qobject_cast<QComboBox*>(edit->parentWidget())) found << edit;
  }
  for (auto* combo : window->findChildren<QComboBox*>()) found << combo;
  return found;
}

}  // namespace bk::guitest
