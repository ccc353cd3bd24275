#pragma once

#include "gui/form_widget.h"

namespace bk {
class FrmBkInfo;
}

namespace bk::gui {

class Shell;

// The main window "Dateieigenschaften eintragen": the column of title-block fields, the display
// boxes, the command buttons down the right side and the inline buttons beside their fields.
class InfoWindow : public FormWidget {
  Q_OBJECT

 public:
  InfoWindow(Shell& shell, FrmBkInfo& form);

  // One handler per button; each runs its procedure through Shell::run().
  void cmdBkEintragenBeenden_Click();
  void cmdBkEintragen_Click();
  void cmdBKTabbearb_Click();
  void cmdBkAuslesen_Click();
  void cmdBkTabAktual_Click();
  void cmdExit_Click();
  void Änderungen_Click();
  void Passungen_Click();
  void cmdAutoDate_Click();
  void cmdBkDichte_Click();
  void cmdBKDrm_Click();
  void cmdBkVolumen_Click();
  void cmdAutoDate2_Click();

 private:
  void buildFields();
  void buildButtons();

  Shell& shell_;
  FrmBkInfo& form_;
};

}  // namespace bk::gui
