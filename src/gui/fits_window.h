#pragma once

#include "gui/form_widget.h"

namespace bk {
class FrmBkPassung;
}

namespace bk::gui {

class Shell;

// The fits window "Passungen": eight fit rows with their lookup buttons, the search and the
// two ways back to the main window.
class FitsWindow : public FormWidget {
  Q_OBJECT

 public:
  FitsWindow(Shell& shell, FrmBkPassung& form);

  // Row k's "Abmaße aktuallisieren", k = 1 … 8.
  void cmdBkAktual_Click(int k);
  void cmdBkPassuchen_Click();
  void cmdBkPasEintrag_Click();
  void Zurück_Click();

 private:
  Shell& shell_;
  FrmBkPassung& form_;
};

}  // namespace bk::gui
