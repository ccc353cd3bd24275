#include "core/notices.h"
#include "core/swx.h"
#include "core/titleblock/frm_bk_info.h"

namespace bk {

void FrmBkInfo::Form_Load() {
  barBkTabAktual();
}

void FrmBkInfo::aktivesDokumentLesen(cad::Document& doc) {
  switch (doc.GetType()) {
    case cad::swDocDRAWING:
      barBkAuslesenZng();
      break;
    case cad::swDocPART:
      barBkAuslesenMod();
      break;
    case cad::swDocASSEMBLY:
      barBkAuslesenBG();
      break;
    default:
      break;  // any other kind reads nothing
  }
}

void FrmBkInfo::cmdAutoDate_Click() {
  txtBkDatum.text = p.system.today();
}

void FrmBkInfo::cmdAutoDate2_Click() {
  txtBkDatumgepr.text = p.system.today();
}

void FrmBkInfo::cmdBKDrm_Click() {
  txtBkRohmaße.text = "Ø";
}

void FrmBkInfo::cmdBkAuslesen_Click() {
  Anbindung anbindung(p);
  auto doc = aktivesDokument(p);
  if (!doc) {
    keinSWXDok(p.toolkit);
    return;
  }
  aktivesDokumentLesen(*doc);
  information(p.toolkit, "Die Daten wurden ausgelesen");
}

}  // namespace bk
