#pragma once

#include <string>
#include <vector>

#include "core/controls.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QString;

namespace bk::gui {

// Mirrors a window's widgets and its core controls: before a procedure the widgets' state goes
// into the controls, afterwards (and before every message box) the controls go back on screen.
// Only what changed moves: a combo box's list, which the user cannot change, goes to its widget
// only when the program has changed it, and never back.
class Binding {
 public:
  void add(QLineEdit* widget, TextBox& control);
  void add(QComboBox* widget, ComboBox& control);
  void add(QCheckBox* widget, CheckBox& control);

  void toControls() const;
  void toWidgets() const;

 private:
  template <typename W, typename C>
  struct Pair {
    W* widget;
    C* control;
  };
  struct ComboPair {
    QComboBox* widget;
    ComboBox* control;
    std::vector<std::string> shown;  // the list as the widget holds it
  };
  std::vector<Pair<QLineEdit, TextBox>> texts_;
  // Mutable: what a widget shows is the binding's own record, kept up by both directions.
  mutable std::vector<ComboPair> combos_;
  std::vector<Pair<QCheckBox, CheckBox>> checks_;
};

// Sets a text box's text as the program does: a typing limit never cuts it.
void setProgramText(QLineEdit* widget, const QString& text);

}  // namespace bk::gui
