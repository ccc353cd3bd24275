#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QWidget>
#include <memory>

#include "core/fakes.h"
#include "gui/form_widget.h"
#include "gui/shell.h"
#include "gui_fakes.h"

namespace bk::guitest {

// The text a window's text box or combo box shows.
inline QString textOf(QWidget* window, const char* name) {
  if (auto* box = window->findChild<QLineEdit*>(QString::fromUtf8(name))) return box->text();
  if (auto* combo = window->findChild<QComboBox*>(QString::fromUtf8(name))) {
    return combo->currentText();
  }
  ADD_FAILURE() << name;
  return {};
}

// The tool started on a CAD system without documents and a small workbook; the boxes of the
// start are recorded and then forgotten.
class GuiTest : public ::testing::Test {
 public:
  // The inputs of a window: its text boxes and combo boxes, without the combos' own editors.
  static QList<QWidget*> inputs(QWidget* window);

 protected:
  void SetUp() override;
  void TearDown() override { shell.reset(); }

  gui::FormWidget& main() { return shell->infoWindow(); }
  gui::FormWidget& fits();
  gui::FormWidget& revisions();
  // Opened by a press of "Vergleichen" with no document: its notice, and the window stays hidden.
  gui::FormWidget& compare();

  // All four windows; the other windows get created by this.
  QList<gui::FormWidget*> allWindows();
  // The windows on screen.
  QList<QWidget*> visibleWindows() const;

  template <typename W>
  static W* child(QWidget* window, const char* name) {
    auto* widget = window->findChild<W*>(QString::fromUtf8(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  FakeCad cad;
  test::MemorySpreadsheet workbooks;
  RecordingToolkit toolkit;
  test::FixedSystem system;
  int quits = 0;
  std::unique_ptr<gui::Shell> shell;
};

}  // namespace bk::guitest
