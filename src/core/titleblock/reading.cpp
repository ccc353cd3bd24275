#include <optional>

#include "core/notices.h"
#include "core/platform/conversions.h"
#include "core/swx.h"
#include "core/titleblock/catalogue.h"
#include "core/titleblock/frm_bk_info.h"
#include "core/workbook/workbook.h"

namespace bk {

void FrmBkInfo::felderLesen(cad::Document& doc, const Leseart& art) {
  for (const auto& feld : feldkatalog()) {
    if (feld.nummer < art.ersteZeile) continue;
    const std::string name = feld.eigenschaft(art.namen);
    feldtext(*this, feld) =
        art.konfiguration ? doc.CustomInfo2(*art.konfiguration, name) : doc.CustomInfo(name);
  }
}

void FrmBkInfo::dokumentartZeigen(cad::Document& doc) {
  switch (doc.GetType()) {
    case cad::swDocPART:
      txtBkAktDok.text = "Modell ( M )";
      break;
    case cad::swDocASSEMBLY:
      txtBkAktDok.text = "Baugruppe ( B )";
      break;
    default:
      break;
  }
}

void FrmBkInfo::bqsLangtextSuchen(cad::Document& doc) {
  if (ohneMappe_) return;
  auto blatt = mappe::blatt(p, mappe::kBezugsquellen);
  // The document's key is asked once, at the first row; nothing changes it during the walk.
  std::optional<std::string> schlüssel;
  blatt.spalteAbwärts(
      [&](std::int16_t zeile, const std::string& a) {
        const std::string kürzel = blatt.text('B', zeile);
        if (!schlüssel) schlüssel = doc.CustomInfo("BQS");
        if (kürzel == *schlüssel) cmbBKBQS.text = a;
        return true;
      },
      'B');
}

void FrmBkInfo::barBkAuslesenZng() {
  auto doc = aktivesDokument(p);
  if (!doc) {
    keinSWXDok(p.toolkit);
    return;
  }
  felderLesen(*doc, {2, Dokumentnamen::Zeichnung, nullptr});
  txtBkAktDok.text = "Zeichnung ( Z )";
  barBkBlattgröße();
  auto ansicht = ersteModellansicht(*doc);
  if (!ansicht) return;
  txtBkAktKonf.text = ansicht->ReferencedConfiguration();
  txtBkAktMod.text = ansicht->GetReferencedModelName();
  bqsLangtextSuchen(*doc);
}

void FrmBkInfo::barBkBlattgröße() {
  auto doc = aktivesDokument(p);
  if (!doc) {
    keineZeichnung(p.toolkit);
    return;
  }
  if (ohneMappe_) return;
  std::string code;
  if (doc->GetType() == cad::swDocDRAWING) {
    auto blatt = doc->GetCurrentSheet();
    const auto eigenschaften = blatt ? blatt->GetProperties() : std::vector<double>{};
    if (eigenschaften.empty()) {
      throw AutomationError("GetProperties", doc->GetTitle(), "das Blatt liefert kein Format");
    }
    code = conv::doubleText(eigenschaften[0], p.system.numberFormat());
  }
  auto blatt = mappe::blatt(p, mappe::kBlattgrößen);
  blatt.spalteAbwärts(
      [&](std::int16_t zeile, const std::string& a) {
        const std::string b = blatt.text('B', zeile);
        if (a == code) txtBKBlattgröße.text = b;
        return true;
      },
      'B');
}

void FrmBkInfo::barBkAuslesenMod() {
  auto doc = aktivesDokument(p);
  if (!doc) {
    keinSWXDok(p.toolkit);
    return;
  }
  const std::string pfad = doc->GetPathName();
  const long konfigurationen = doc->GetConfigurationCount();
  auto aktive = doc->GetActiveConfiguration();
  if (!aktive) {
    throw AutomationError("GetActiveConfiguration", doc->GetTitle(), "keine aktive Konfiguration");
  }
  KonfigName = aktive->Name();
  txtBkAktKonf.text = KonfigName;
  txtBkAktMod.text = pfad;
  felderLesen(*doc, {1, Dokumentnamen::Modell, konfigurationen == 1 ? nullptr : &KonfigName});
  dokumentartZeigen(*doc);
  bqsLangtextSuchen(*doc);
}

void FrmBkInfo::barBkAuslesenBG() {
  auto doc = aktivesDokument(p);
  if (!doc) {
    keinSWXDok(p.toolkit);
    return;
  }
  const std::string pfad = doc->GetPathName();
  auto aktive = doc->GetActiveConfiguration();
  if (!aktive) {
    throw AutomationError("GetActiveConfiguration", doc->GetTitle(), "keine aktive Konfiguration");
  }
  txtBkAktKonf.text = aktive->Name();
  txtBkAktMod.text = pfad;
  felderLesen(*doc, {2, Dokumentnamen::Modell, nullptr});
  dokumentartZeigen(*doc);
  bqsLangtextSuchen(*doc);
}

}  // namespace bk
