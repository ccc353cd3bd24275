#include "core/notices.h"
#include "core/platform/conversions.h"
#include "core/swx.h"
#include "core/titleblock/frm_bk_info.h"
#include "core/workbook/workbook.h"

namespace bk {

bool FrmBkInfo::dichteSuchen(cad::Document& teil, mappe::Blatt& blatt) {
  bool gefunden = false;
  bool zuEnde = false;
  blatt.spalteAbwärts([&](std::int16_t zeile, const std::string& a) {
    const sheet::CellValue b = blatt.wert('B', zeile);
    if (cmbBKWerkstoff.text != a) return true;
    zuEnde = true;
    std::int32_t dichte = 0;
    try {
      // An empty cell would be 0 kg/m³: refuse it like any other cell without a number.
      if (b.isEmpty()) throw AutomationError("Dichte", "", "leer");
      dichte = conv::toInt32(b, p.system.numberFormat());
    } catch (const AutomationError&) {
      keineDichteZahl(p.toolkit, a,
                      "Arbeitsblatt " + std::to_string(mappe::kWerkstoffe) + ", Zelle B" +
                          std::to_string(zeile));
      return false;
    }
    teil.SetUserPreferenceDoubleValue(cad::swMaterialPropertyDensity, dichte);
    gefunden = true;
    return false;
  });
  if (!zuEnde) information(p.toolkit, "Keine Dichte zum angegebenen Werkstoff gefunden");
  return gefunden;
}

bool FrmBkInfo::barBkDichte() {
  // The workbook is bound before SolidWorks is asked anything, so a missing table stops here.
  auto werkstoffe = mappe::blatt(p, mappe::kWerkstoffe);
  auto swApp = anbinden(p);
  auto doc = swApp->ActiveDoc();
  if (!doc) {
    keinSWXDok(p.toolkit);
    return false;
  }
  const long art = doc->GetType();
  if (art == cad::swDocASSEMBLY) {
    information(p.toolkit, "In einer Baugruppe kann keine Dichte eingetragen werden");
    return false;
  }
  if (cmbBKWerkstoff.text == " ") return false;
  if (art == cad::swDocPART) return dichteSuchen(*doc, werkstoffe);
  if (art != cad::swDocDRAWING) return false;

  auto referenz = referenzAktivieren(*swApp, *doc);
  if (!referenz) return false;
  bool gefunden = false;
  if (referenz->modell->GetType() == cad::swDocASSEMBLY) {
    refBaugruppe(p.toolkit);
  } else {
    gefunden = dichteSuchen(*referenz->modell, werkstoffe);
  }
  zeichnungWiederAktivieren(*swApp, referenz->zeichnungspfad);
  return gefunden;
}

void FrmBkInfo::cmdBkDichte_Click() {
  if (barBkDichte()) information(p.toolkit, "Die Dichte wurde erfolgreich eingetragen");
}

}  // namespace bk
