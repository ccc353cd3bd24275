#pragma once

#include <vector>

#include "core/controls.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QString;

namespace bk::gui {

// Mirrors a window's widgets and its core controls: before a procedure the widgets' state goes
// into the controls, afterwards (and before every message box) the controls go back on screen.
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
  std::vector<Pair<QLineEdit, TextBox>> texts_;
  std::vector<Pair<QComboBox, ComboBox>> combos_;
  std::vector<Pair<QCheckBox, CheckBox>> checks_;
};

// Sets a text box's text as the program does: a typing limit never cuts it.
void setProgramText(QLineEdit* widget, const QString& text);

}  // namespace bk::gui
