// The reference for the tool's first paint: a bare Qt program with the widgets of the tool's
// main window (42 labels, 16 line edits, 10 combo boxes, 13 buttons, 2 check boxes), its size,
// caption and fonts (the form's, the headline's, the exit button's), and nothing behind them.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "gui/fonts.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  bk::gui::installFontSubstitutions();
  QWidget window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  window.setWindowTitle(QStringLiteral("Dateieigenschaften eintragen"));
  window.setFixedSize(799, 552);
  window.setFont(bk::gui::fontOf(bk::front::kFormFont));

  auto* headline = new QLabel(QStringLiteral("Eintragen der Dateieigenschaften"), &window);
  headline->setFont(bk::gui::fontOf(bk::front::kHeadlineFont));
  headline->setGeometry(8, 8, 780, 40);
  for (int i = 1; i < 42; ++i) {
    auto* label = new QLabel(QStringLiteral("Beschriftung %1:").arg(i), &window);
    label->setGeometry(i < 21 ? 8 : 150, 60 + 24 * (i % 21), 140, 20);
  }
  for (int i = 0; i < 16; ++i) {
    auto* edit = new QLineEdit(QStringLiteral("Text %1").arg(i), &window);
    edit->setGeometry(262, 60 + 24 * i, 190, 20);
  }
  for (int i = 0; i < 10; ++i) {
    auto* combo = new QComboBox(&window);
    combo->setEditable(true);
    combo->setGeometry(458, 60 + 24 * i, 150, 20);
  }
  for (int i = 0; i < 13; ++i) {
    auto* button = new QPushButton(QStringLiteral("Schaltfläche %1").arg(i), &window);
    button->setGeometry(616, 60 + 34 * i, 175, 30);
    if (i == 12) button->setFont(bk::gui::fontOf(bk::front::kExitFont));
  }
  for (int i = 0; i < 2; ++i) {
    auto* check = new QCheckBox(QStringLiteral("Auswahl %1").arg(i), &window);
    check->setChecked(true);
    check->setGeometry(458, 320 + 24 * i, 150, 20);
  }
  window.show();
  return QApplication::exec();
}
