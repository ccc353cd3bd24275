#include <algorithm>
#include <vector>

#include "core/notices.h"
#include "core/titleblock/catalogue.h"
#include "core/titleblock/frm_bk_info.h"
#include "core/titleblock/swx.h"

namespace bk {

namespace {

constexpr const char* kTextTyp = "Text";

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

void FrmBkInfo::felderSchreiben(cad::Document& doc, Dokumentnamen namen,
                                const std::string* konfiguration) {
  const auto katalog = feldkatalog();
  if (chkGenProp.checked) {
    // Every deletion comes before the first addition, so the fields are created afresh in
    // catalogue order.
    for (const auto& name : löschliste()) doc.DeleteCustomInfo(name);
    if (konfiguration) {
      for (const auto& feld : katalog)
        doc.DeleteCustomInfo2(*konfiguration, feld.eigenschaft(namen));
    }
    for (const auto& feld : katalog) {
      const std::string& wert = feldtext(*this, feld);
      if (konfiguration) {
        doc.AddCustomInfo3(*konfiguration, feld.eigenschaft(namen), cad::swCustomInfoText, wert);
      } else {
        doc.AddCustomInfo(feld.eigenschaft(namen), kTextTyp, wert);
      }
    }
  } else {
    for (const auto& feld : katalog) {
      const std::string& wert = feldtext(*this, feld);
      if (konfiguration) {
        doc.CustomInfo2(*konfiguration, feld.eigenschaft(namen), wert);
      } else {
        doc.CustomInfo(feld.eigenschaft(namen), wert);
      }
    }
  }
  if (chkRebuild.checked) {
    doc.EditRebuild();
  } else {
    rebuildHinweis(p.toolkit);
  }
}

void FrmBkInfo::barBkEintragenZng() {
  auto doc = aktivesDokument(p);
  if (!doc) throw AutomationError("ActiveDoc", "SolidWorks", "kein aktives Dokument");
  felderSchreiben(*doc, Dokumentnamen::Zeichnung, nullptr);
}

void FrmBkInfo::barBkEintragenMod_BG() {
  auto doc = aktivesDokument(p);
  if (!doc) throw AutomationError("ActiveDoc", "SolidWorks", "kein aktives Dokument");
  felderSchreiben(*doc, Dokumentnamen::Modell, nullptr);
}

bool FrmBkInfo::barBkKonfigSpezEintragen() {
  auto doc = aktivesDokument(p);
  if (!doc) throw AutomationError("ActiveDoc", "SolidWorks", "kein aktives Dokument");
  KonfigName = txtBkAktKonf.text;
  // Writing to a configuration the model lacks would store nothing and still look done.
  const auto vorhandene = doc->GetConfigurationNames();
  if (KonfigName.empty() ||
      std::find(vorhandene.begin(), vorhandene.end(), KonfigName) == vorhandene.end()) {
    konfigurationFehlt(p.toolkit, KonfigName, doc->GetTitle());
    return false;
  }
  felderSchreiben(*doc, Dokumentnamen::Modell, &KonfigName);
  return true;
}

}  // namespace bk
