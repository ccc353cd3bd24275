#include <algorithm>
#include <vector>

#include "core/notices.h"
#include "core/properties.h"
#include "core/swx.h"
#include "core/titleblock/catalogue.h"
#include "core/titleblock/frm_bk_info.h"

namespace bk {

namespace {

// The 22 general names a re-creating write removes: the write list with both designation
// names, so a document carries its designation only under the name that was written.
std::vector<std::string> löschliste() {
  std::vector<std::string> namen;
  for (const auto& feld : feldkatalog()) {
    namen.emplace_back(feld.eigenschaftZeichnung);
    if (std::string_view(feld.eigenschaftModell) != feld.eigenschaftZeichnung) {
      namen.emplace_back(feld.eigenschaftModell);
    }
  }
  return namen;
}

}  // namespace

void FrmBkInfo::felderSchreiben(const std::shared_ptr<cad::Document>& doc, Dokumentnamen namen,
                                const std::string* konfiguration) {
  std::vector<eigenschaften::Eintrag> einträge;
  std::vector<std::string> geschrieben;
  for (const auto& feld : feldkatalog()) {
    einträge.push_back({feld.eigenschaft(namen), feldtext(*this, feld)});
    geschrieben.push_back(einträge.back().name);
  }
  const auto löschen = löschliste();
  // One read before the write serves both the undo and the write's own putting back.
  std::vector<eigenschaften::Sicherung> vorher;
  if (auto allgemein = rücknahme.eigenschaften(doc, "", löschen)) {
    vorher.push_back(std::move(*allgemein));
  }
  if (konfiguration) {
    if (auto bereich = rücknahme.eigenschaften(doc, *konfiguration, geschrieben)) {
      vorher.push_back(std::move(*bereich));
    } else {
      vorher.clear();
    }
  }
  rücknahme.nachher(doc, eigenschaften::schreiben(*doc, löschen, einträge, chkGenProp.checked,
                                                  konfiguration, std::move(vorher)));
  if (chkRebuild.checked) {
    neuAufbauen(*doc);
  } else {
    rebuildHinweis(p.toolkit);
  }
}

void FrmBkInfo::barBkEintragenZng() {
  auto doc = aktivesDokument(p);
  if (!doc) throw AutomationError("ActiveDoc", "SolidWorks", "kein aktives Dokument");
  felderSchreiben(doc, Dokumentnamen::Zeichnung, nullptr);
}

void FrmBkInfo::barBkEintragenMod_BG() {
  auto doc = aktivesDokument(p);
  if (!doc) throw AutomationError("ActiveDoc", "SolidWorks", "kein aktives Dokument");
  felderSchreiben(doc, Dokumentnamen::Modell, nullptr);
}

bool FrmBkInfo::barBkKonfigSpezEintragen() {
  return konfigSpezEintragen(false);
}

bool FrmBkInfo::konfigSpezEintragen(bool dichteGesetzt) {
  auto doc = aktivesDokument(p);
  if (!doc) throw AutomationError("ActiveDoc", "SolidWorks", "kein aktives Dokument");
  KonfigName = txtBkAktKonf.text;
  // Writing to a configuration the model lacks would store nothing and still look done.
  const auto vorhandene = doc->GetConfigurationNames();
  if (KonfigName.empty() ||
      std::find(vorhandene.begin(), vorhandene.end(), KonfigName) == vorhandene.end()) {
    konfigurationFehlt(p.toolkit, KonfigName, doc->GetTitle(), dichteGesetzt);
    return false;
  }
  felderSchreiben(doc, Dokumentnamen::Modell, &KonfigName);
  return true;
}

}  // namespace bk
