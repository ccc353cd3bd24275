#include <cmath>

#include "core/notices.h"
#include "core/platform/conversions.h"
#include "core/swx.h"
#include "core/titleblock/frm_bk_info.h"
#include "core/workbook/workbook.h"

namespace bk {

namespace {

// Whether a cell that did not convert to a whole number holds a number all the same, one
// outside the range of the conversion.
bool zahlAußerhalb(const sheet::CellValue& zelle, const NumberFormat& format) {
  if (const double* zahl = std::get_if<double>(&zelle.value)) return std::isfinite(*zahl);
  if (const std::string* text = std::get_if<std::string>(&zelle.value)) {
    try {
      return std::isfinite(conv::parseDouble(*text, format));
    } catch (const AutomationError&) {
      return false;
    }
  }
  return false;
}

}  // namespace

FrmBkInfo::Dichteschritt FrmBkInfo::dichteSuchen(const std::shared_ptr<cad::Document>& teil,
                                                 mappe::Blatt& blatt) {
  Dichteschritt ergebnis;
  bool zuEnde = false;
  blatt.spalteAbwärts(
      [&](std::int16_t zeile, const std::string& a) {
        const sheet::CellValue b = blatt.wert('B', zeile);
        if (cmbBKWerkstoff.text != a) return true;
        zuEnde = true;
        const std::string zelle = "Arbeitsblatt " + std::to_string(mappe::kWerkstoffe) +
                                  ", Zelle B" + std::to_string(zeile);
        const auto format = p.system.numberFormat();
        std::int32_t dichte = 0;
        try {
          // An empty cell would be 0 kg/m³: refuse it like any other cell without a number.
          if (b.isEmpty()) throw AutomationError("Dichte", "", "leer");
          dichte = conv::toInt32(b, format);
        } catch (const AutomationError&) {
          if (zahlAußerhalb(b, format)) {
            dichteAußerhalb(p.toolkit, a, zelle, conv::cellText(b, format));
          } else {
            keineDichteZahl(p.toolkit, a, zelle);
          }
          return false;
        }
        rücknahme.dichte(teil);
        if (teil->SetUserPreferenceDoubleValue(cad::swMaterialPropertyDensity, dichte)) {
          ergebnis.gesetzt = true;
        } else {
          // SolidWorks keeps the density it had; saying nothing would pass the old one off.
          ergebnis.abgelehnt = true;
          dichteAbgelehnt(p.toolkit, a, zelle, std::to_string(dichte), teil->GetTitle());
        }
        return false;
      },
      'B');
  if (!zuEnde) information(p.toolkit, "Keine Dichte zum angegebenen Werkstoff gefunden");
  return ergebnis;
}

FrmBkInfo::Dichteschritt FrmBkInfo::dichteSchritt() {
  // The workbook is bound before SolidWorks is asked anything, so a missing table stops here.
  auto werkstoffe = mappe::blatt(p, mappe::kWerkstoffe);
  auto swApp = anbinden(p);
  auto doc = swApp->ActiveDoc();
  if (!doc) {
    keinSWXDok(p.toolkit);
    return {};
  }
  const long art = doc->GetType();
  if (art == cad::swDocASSEMBLY) {
    information(p.toolkit, "In einer Baugruppe kann keine Dichte eingetragen werden");
    return {};
  }
  if (cmbBKWerkstoff.text == " ") return {};
  if (art == cad::swDocPART) return dichteSuchen(doc, werkstoffe);
  if (art != cad::swDocDRAWING) return {};

  auto referenz = referenzAktivieren(*swApp, *doc, true);
  if (!referenz) return {};
  Dichteschritt ergebnis;
  try {
    if (referenz->modell->GetType() == cad::swDocASSEMBLY) {
      refBaugruppe(p.toolkit);
    } else {
      ergebnis = dichteSuchen(referenz->modell, werkstoffe);
    }
    zeichnungWiederAktivieren(*swApp, referenz->zeichnungspfad);
  } catch (const AutomationError& fehler) {
    zurückZurZeichnung(*swApp, referenz->zeichnungspfad, fehler);
  }
  return ergebnis;
}

bool FrmBkInfo::barBkDichte() {
  return dichteSchritt().gesetzt;
}

void FrmBkInfo::cmdBkDichte_Click() {
  Rücknahme::Befehl befehl(&rücknahme, "Dichte ins Modell eintragen");
  const bool gesetzt = barBkDichte();
  befehl.abschließen();
  if (gesetzt) information(p.toolkit, "Die Dichte wurde erfolgreich eingetragen");
}

}  // namespace bk
