#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/controls.h"
#include "core/platform/platform.h"
#include "core/undo.h"
#include "core/workbook/check.h"

namespace bk {

enum class Dokumentnamen;
namespace mappe {
class Blatt;
}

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

  // What the last write changed, for "Rückgängig"; the side windows' writes record here too.
  Rücknahme rücknahme;

  // The window's load, before it is first shown.
  void Form_Load();

  void cmdAutoDate_Click();
  void cmdAutoDate2_Click();
  void cmdBKDrm_Click();
  void cmdBkAuslesen_Click();

  void cmdBkTabAktual_Click();
  void cmdBKTabbearb_Click();

  // Reading the active document by its kind.
  void barBkAuslesenZng();
  void barBkBlattgröße();
  void barBkAuslesenMod();
  void barBkAuslesenBG();

  // Selection lists, sheet scale, short key, table maintenance.
  // True when the lists came from the workbook; without it the refresh has told why.
  bool barBkTabAktual();
  void barBkBlattMaßstab();
  void barBqsKürAkt();
  void barBkTabelle_bearbeiten();
  void addItemKonstrukteur();
  void addItemOberfläche();
  void addItemWerkstoff();
  void addItemAuftraggeber();
  void addItemLieferant();
  void addItemBQS();
  void addItemMaßstab();

  // Writing: the three writers differ only in the designation's name and in general or
  // configuration-specific properties. The configuration writer reports false when it wrote
  // nothing because the configuration it names is not in the model.
  void barBkEintragenZng();
  void barBkEintragenMod_BG();
  bool barBkKonfigSpezEintragen();

  // The drawing-and-model write; false when it stopped at one of its notices.
  bool barBkEintragenZeichnungUndModell();
  void barBkVolumen();
  // True when a density was set.
  bool barBkDichte();

  void cmdBkEintragen_Click();
  void cmdBkEintragenBeenden_Click();
  void cmdBkDichte_Click();
  void cmdBkVolumen_Click();
  // Puts the last write's documents back, then reads the active document again.
  void cmdBkRückgängig_Click();

 private:
  // How a read covers the catalogue: from which row, which designation name, and the
  // configuration for configuration-specific properties (none: general ones).
  struct Leseart {
    int ersteZeile;
    Dokumentnamen namen;
    const std::string* konfiguration;
  };
  void felderLesen(cad::Document& doc, const Leseart& art);
  void bqsLangtextSuchen(cad::Document& doc);
  void dokumentartZeigen(cad::Document& doc);
  void felderSchreiben(const std::shared_ptr<cad::Document>& doc, Dokumentnamen namen,
                       const std::string* konfiguration);
  // The configuration writer; the notice for a missing configuration says whether the
  // command has set the model's density before.
  bool konfigSpezEintragen(bool dichteGesetzt);
  // What the density step did: set a density, or had it refused by SolidWorks.
  struct Dichteschritt {
    bool gesetzt = false;
    bool abgelehnt = false;
  };
  Dichteschritt dichteSchritt();
  Dichteschritt dichteSuchen(const std::shared_ptr<cad::Document>& teil, mappe::Blatt& werkstoffe);
  // The volume step; without gewicht the weight field is left as it is.
  void volumenLesen(bool gewicht);
  void aktivesDokumentLesen(cad::Document& doc);
  // The drawing's referenced document made active, with the drawing's path to come back
  // by; none after the notice that tells why not.
  struct Referenz {
    std::shared_ptr<cad::Document> modell;
    std::string zeichnungspfad;
  };
  // For the density step the notice of a model not loaded says that no density was set.
  std::optional<Referenz> referenzAktivieren(cad::Application& swApp, cad::Document& zeichnung,
                                             bool fürDichte = false);
  void zeichnungWiederAktivieren(cad::Application& swApp, const std::string& pfad);
  // After a failure while the referenced document was active: the drawing active again,
  // and the failure thrown on with what became of that.
  [[noreturn]] void zurückZurZeichnung(cad::Application& swApp, const std::string& pfad,
                                       const AutomationError& fehler);
  // The workbook check in the refresh's batch, on the workbook it holds open; a failure is
  // kept for after the refresh's notice.
  void mappePrüfenImStapel();
  // After a refresh by its button: one notice when the workbook check finds anything.
  void mappeBefundeMelden();

  Platform& p;
  // Set while a refresh runs without its workbook: the lookups that need it are left out.
  bool ohneMappe_ = false;
  // Set by the refresh button, whose refresh checks the workbook before closing it.
  bool prüfenBeimAktualisieren_ = false;
  // What that check found, none when it did not run; or why it failed.
  std::optional<std::vector<mappe::Befund>> befunde_;
  std::exception_ptr prüfFehler_;
};

}  // namespace bk
