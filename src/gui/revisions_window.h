#pragma once

#include "gui/form_widget.h"

namespace bk {
class FrmBkÄnderungen;
}

namespace bk::gui {

class Shell;

// The revisions window "Änderungen": eight revision rows (index a to h) and the two ways back
// to the main window.
class RevisionsWindow : public FormWidget {
  Q_OBJECT

 public:
  RevisionsWindow(Shell& shell, FrmBkÄnderungen& form);

  void cmdBkÄndEintrag_Click();
  void Zurück_Click();

 private:
  Shell& shell_;
  FrmBkÄnderungen& form_;
};

}  // namespace bk::gui
