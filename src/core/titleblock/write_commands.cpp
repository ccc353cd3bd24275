#include "core/notices.h"
#include "core/swx.h"
#include "core/titleblock/frm_bk_info.h"

namespace bk {

void FrmBkInfo::cmdBkEintragen_Click() {
  barBkVolumen();
  barBqsKürAkt();
  auto doc = aktivesDokument(p);
  if (!doc) return;  // the volume step has told the user already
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
        return;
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
  datenEingetragen(p.toolkit);
}

bool FrmBkInfo::barBkEintragenZeichnungUndModell() {
  barBkDichte();
  barBkVolumen();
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
  auto ansicht = ersteModellansicht(*zeichnung);
  if (!ansicht) {
    keinModell(p.toolkit);
    return false;
  }
  const std::string name = ansicht->GetReferencedModelName();
  const std::string pfad = zeichnung->GetPathName();
  if (pfad.empty()) {
    saveAktion(p.toolkit);
    return false;
  }
  long fehler = 0;
  auto modell = swApp->ActivateDoc2(name, true, fehler);
  if (!modell) {
    refNichtGeladen(p.toolkit, name);
    return false;
  }
  modell->visible(true);
  bool geschrieben = true;
  if (modell->GetConfigurationCount() == 1 || modell->GetType() == cad::swDocASSEMBLY) {
    barBkEintragenMod_BG();
  } else {
    geschrieben = barBkKonfigSpezEintragen();
  }
  auto wieder = swApp->ActivateDoc2(pfad, true, fehler);
  if (!wieder) {
    throw AutomationError("ActivateDoc2", pfad, "die Zeichnung ließ sich nicht wieder aktivieren");
  }
  wieder->visible(true);
  return geschrieben;
}

void FrmBkInfo::cmdBkEintragenBeenden_Click() {
  if (barBkEintragenZeichnungUndModell()) datenEingetragen(p.toolkit);
}

}  // namespace bk
