#pragma once

#include <string>

#include "core/controls.h"
#include "core/platform/platform.h"

namespace bk {

// The main window "Dateieigenschaften eintragen": its controls with their start texts and
// its procedures. The Qt view mirrors the controls; the procedures never see a widget.
class FrmBkInfo {
 public:
  explicit FrmBkInfo(Platform& platform) : p(platform) {}

  // Title-block fields, in catalogue order.
  TextBox txtBKBlattgröße;
  TextBox txtBkBenennung;
  TextBox txtBkZeichnungsnummer{"XXX XXX XX"};
  ComboBox cmbBkModellierer{" H. Muster", {}};
  ComboBox cmbBkKonstrukteur{" H. Muster", {}};
  TextBox txtBkDatum{"Datum"};
  ComboBox cmbBkOberfläche;
  TextBox txtBkStück;
  ComboBox cmbBKWerkstoff;
  TextBox txtBkRohmaße;
  ComboBox cmbBkAuftraggeber;
  TextBox txtBkGruppe{"XXXXXXXXXXX"};
  ComboBox cmbBKLieferant;
  TextBox txtBkBqsKürzel;
  ComboBox cmbBKBQS;
  TextBox txtBkBemerkung{"XXXXXXXXXXX"};
  TextBox txtBkVolumen;
  TextBox txtBkGewicht;
  ComboBox cmbBkMaßstab2;
  ComboBox cmbBkMaßstab3;
  TextBox txtBkDatumgepr;
  ComboBox cmbBkKonstrukteurgepr;

  // Display fields that belong to no property.
  TextBox txtBkAktDok;
  TextBox txtBkAktMod;
  TextBox txtBkAktKonf;
  TextBox txtBkMaßstab1;

  CheckBox chkGenProp{true};
  CheckBox chkRebuild{true};

  // Configuration addressed by configuration-specific reading and writing.
  std::string KonfigName;

  // The window's load, before it is first shown.
  void Form_Load();

  void cmdAutoDate_Click();
  void cmdAutoDate2_Click();
  void cmdBKDrm_Click();
  void cmdBkAuslesen_Click();

  // Reading the active document by its kind.
  void barBkAuslesenZng();
  void barBkAuslesenMod();
  void barBkAuslesenBG();

 private:
  Platform& p;
};

}  // namespace bk
