#include "core/abbruch.h"
#include "core/notices.h"
#include "core/swx.h"
#include "core/titleblock/frm_bk_info.h"

namespace bk {

void FrmBkInfo::cmdBkEintragen_Click() {
  Rücknahme::Befehl befehl(&rücknahme, "Werte in aktives SWX-Dokument eintragen");
  Anbindung anbindung(p);
  const bool eingetragen = [this] {
    barBkVolumen();
    barBqsKürAkt();
    auto doc = aktivesDokument(p);
    if (!doc) return false;  // the volume step has told the user already
    const long konfigurationen = doc->GetConfigurationCount();
    switch (doc->GetType()) {
      case cad::swDocDRAWING:
        barBkEintragenZng();
        break;
      case cad::swDocPART:
        txtBKBlattgröße.text.clear();
        if (konfigurationen == 1) {
          barBkEintragenMod_BG();
        } else if (!barBkKonfigSpezEintragen()) {
          return false;
        }
        barBkDichte();
        break;
      case cad::swDocASSEMBLY:
        txtBKBlattgröße.text.clear();
        barBkEintragenMod_BG();
        break;
      default:
        break;
    }
    return true;
  }();
  befehl.abschließen();
  if (eingetragen) datenEingetragen(p.toolkit);
}

bool FrmBkInfo::barBkEintragenZeichnungUndModell() {
  const Dichteschritt dichte = dichteSchritt();
  // A refused density leaves the model's old one: no weight is derived from it.
  volumenLesen(!dichte.abgelehnt);
  barBqsKürAkt();
  auto swApp = anbinden(p);
  auto zeichnung = swApp->ActiveDoc();
  if (!zeichnung) {
    keinSWXDok(p.toolkit);
    return false;
  }
  const long art = zeichnung->GetType();
  if (art == cad::swDocPART || art == cad::swDocASSEMBLY) {
    keineZeichnung(p.toolkit);
    return false;
  }
  barBkEintragenZng();
  auto referenz = referenzAktivieren(*swApp, *zeichnung);
  if (!referenz) return false;
  bool geschrieben = true;
  try {
    if (referenz->modell->GetConfigurationCount() == 1 ||
        referenz->modell->GetType() == cad::swDocASSEMBLY) {
      barBkEintragenMod_BG();
    } else {
      geschrieben = konfigSpezEintragen(dichte.gesetzt);
    }
    zeichnungWiederAktivieren(*swApp, referenz->zeichnungspfad);
  } catch (const AutomationError& fehler) {
    zurückZurZeichnung(*swApp, referenz->zeichnungspfad, fehler);
  }
  return geschrieben;
}

void FrmBkInfo::cmdBkEintragenBeenden_Click() {
  Rücknahme::Befehl befehl(&rücknahme,
                           "Werte in Zeichnung und referenziertes SWX Dokument eintragen");
  Anbindung anbindung(p);
  const bool eingetragen = barBkEintragenZeichnungUndModell();
  befehl.abschließen();
  if (eingetragen) datenEingetragen(p.toolkit);
}

void FrmBkInfo::cmdBkRückgängig_Click() {
  if (rücknahme.leer()) {
    information(p.toolkit, "Es gibt nichts rückgängig zu machen.");
    return;
  }
  auto swApp = anbinden(p);
  const auto ergebnis = rücknahme.zurücksetzen(*swApp, p.system.numberFormat());
  if (ergebnis.zurückgesetzt) {
    // The window shows what the documents hold again; a failed read still tells the undo.
    try {
      if (auto doc = swApp->ActiveDoc()) aktivesDokumentLesen(*doc);
    } catch (const AutomationError& fehler) {
      mitFolgeWeiter(fehler,
                     "Zuvor war der letzte Schreibvorgang zurückgesetzt worden. " + ergebnis.text);
    }
  }
  information(p.toolkit, ergebnis.text);
}

}  // namespace bk

namespace bk {

std::optional<FrmBkInfo::Referenz> FrmBkInfo::referenzAktivieren(cad::Application& swApp,
                                                                 cad::Document& zeichnung,
                                                                 bool fürDichte) {
  auto ansicht = ersteModellansicht(zeichnung);
  if (!ansicht) {
    keinModell(p.toolkit);
    return std::nullopt;
  }
  const std::string name = ansicht->GetReferencedModelName();
  Referenz referenz{nullptr, zeichnung.GetPathName()};
  // Without a path the drawing could not be made active again afterwards.
  if (referenz.zeichnungspfad.empty()) {
    saveAktion(p.toolkit);
    return std::nullopt;
  }
  long fehler = 0;
  referenz.modell = fürDokument(name, [&] { return swApp.ActivateDoc2(name, true, fehler); });
  if (!referenz.modell) {
    // Nothing was activated, so the drawing is still the active document.
    if (fürDichte) {
      refNichtGeladenKeineDichte(p.toolkit, name);
    } else {
      refNichtGeladen(p.toolkit, name);
    }
    return std::nullopt;
  }
  try {
    referenz.modell->visible(true);
  } catch (const AutomationError& e) {
    zurückZurZeichnung(swApp, referenz.zeichnungspfad, e);
  }
  return referenz;
}

void FrmBkInfo::zeichnungWiederAktivieren(cad::Application& swApp, const std::string& pfad) {
  long fehler = 0;
  auto zeichnung = fürDokument(pfad, [&] { return swApp.ActivateDoc2(pfad, true, fehler); });
  if (!zeichnung) {
    throw AutomationError("ActivateDoc2", pfad, "die Zeichnung ließ sich nicht wieder aktivieren");
  }
  zeichnung->visible(true);
}

void FrmBkInfo::zurückZurZeichnung(cad::Application& swApp, const std::string& pfad,
                                   const AutomationError& fehler) {
  startdokumentZurück(swApp, pfad, fehler, [&] {
    long code = 0;
    return swApp.ActivateDoc2(pfad, true, code);
  });
}

}  // namespace bk
