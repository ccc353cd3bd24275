#include "core/compare/frm_bk_vergleich.h"

#include <algorithm>
#include <optional>

#include "core/notices.h"
#include "core/swx.h"
#include "core/titleblock/catalogue.h"
#include "core/titleblock/frm_bk_info.h"

namespace bk {

namespace {

const char* spaltenname(Vergleichsspalte spalte) {
  switch (spalte) {
    case Vergleichsspalte::Fenster:
      return "Fenster";
    case Vergleichsspalte::Dokument:
      return "Dokument";
    case Vergleichsspalte::Modell:
      return "Modell";
    case Vergleichsspalte::Abweichung:
      return "Abweichung";
    case Vergleichsspalte::ZeichnungModell:
      break;
  }
  return "ZeichnungModell";
}

const char* artname(long art) {
  switch (art) {
    case cad::swDocDRAWING:
      return "Zeichnung";
    case cad::swDocASSEMBLY:
      return "Baugruppe";
    default:
      return "Modell";
  }
}

// One document as a write would address it: which names, which scope.
struct Quelle {
  std::shared_ptr<cad::Document> doc;
  std::string art;  // "Zeichnung", "Modell", "Baugruppe"
  std::string titel;
  Dokumentnamen namen;
  std::optional<std::string> konfiguration;  // none: the general properties

  std::string wert(const Titelblockfeld& feld) const {
    const std::string name = feld.eigenschaft(namen);
    return konfiguration ? doc->CustomInfo2(*konfiguration, name) : doc->CustomInfo(name);
  }
  std::string beschreibung() const {
    return art + " »" + titel + "«, " +
           (konfiguration ? "Konfiguration »" + *konfiguration + "«"
                          : std::string("allgemeine Eigenschaften"));
  }
};

// The scope a write uses for a model: general with one configuration and for assemblies,
// otherwise the configuration the main window names. False when the model lacks it, as the
// write then writes nothing into it.
bool bereichWählen(Quelle& q, const std::string& konfiguration) {
  if (q.doc->GetConfigurationCount() == 1 || q.doc->GetType() == cad::swDocASSEMBLY) return true;
  const auto vorhandene = q.doc->GetConfigurationNames();
  if (konfiguration.empty() ||
      std::find(vorhandene.begin(), vorhandene.end(), konfiguration) == vorhandene.end()) {
    return false;
  }
  q.konfiguration = konfiguration;
  return true;
}

// After "in": the dative plural.
std::string inFeldern(int n) {
  return n == 1 ? "in 1 Feld" : "in " + std::to_string(n) + " Feldern";
}

}  // namespace

std::string vergleichsControlName(Vergleichsspalte spalte, int k) {
  return std::string("txtVgl") + spaltenname(spalte) + std::to_string(k);
}

std::string vergleichsFeldname(int k) {
  const Titelblockfeld& feld = feldkatalog()[static_cast<std::size_t>(k - 1)];
  if (feld.nummer == 1) return "Blattgröße";
  if (feld.nummer == 18) return "Maßstab 2";
  if (feld.nummer == 19) return "Maßstab 3";
  std::string name = feld.beschriftung;
  while (!name.empty() && (name.back() == ':' || name.back() == ' ')) name.pop_back();
  return name;
}

std::string& FrmBkVergleich::text(Vergleichsspalte spalte, int k) {
  const auto i = static_cast<std::size_t>(k - 1);
  switch (spalte) {
    case Vergleichsspalte::Fenster:
      return txtVglFenster[i].text;
    case Vergleichsspalte::Dokument:
      return txtVglDokument[i].text;
    case Vergleichsspalte::Modell:
      return txtVglModell[i].text;
    case Vergleichsspalte::Abweichung:
      return txtVglAbweichung[i].text;
    case Vergleichsspalte::ZeichnungModell:
      break;
  }
  return txtVglZeichnungModell[i].text;
}

bool FrmBkVergleich::Vergleichen(FrmBkInfo& w) {
  auto swApp = anbinden(p);
  auto doc = swApp->ActiveDoc();
  if (!doc) {
    keinSWXDok(p.toolkit);
    return false;
  }
  for (int k = 1; k <= kVergleichszeilen; ++k) {
    for (auto spalte :
         {Vergleichsspalte::Fenster, Vergleichsspalte::Dokument, Vergleichsspalte::Modell,
          Vergleichsspalte::Abweichung, Vergleichsspalte::ZeichnungModell}) {
      text(spalte, k).clear();
    }
  }

  const long art = doc->GetType();
  const bool zeichnung = art == cad::swDocDRAWING;
  Quelle aktiv{doc, artname(art), doc->GetTitle(),
               zeichnung ? Dokumentnamen::Zeichnung : Dokumentnamen::Modell, std::nullopt};
  bool aktivLesbar = true;
  std::optional<Quelle> modell;
  std::string hinweis;  // why a column stays empty

  if (zeichnung) {
    auto ansicht = ersteModellansicht(*doc);
    if (!ansicht) {
      keinModell(p.toolkit);
      hinweis = "kein Modell referenziert";
    } else if (auto ref = ansicht->ReferencedDocument(); !ref) {
      const std::string name = ansicht->GetReferencedModelName();
      information(p.toolkit, "Das referenzierte Dokument »" + name +
                                 "« ist in SolidWorks nicht geladen; verglichen wird nur die "
                                 "Zeichnung.");
      hinweis = "das Modell »" + name + "« ist nicht geladen";
    } else {
      Quelle q{ref, artname(ref->GetType()), ref->GetTitle(), Dokumentnamen::Modell, std::nullopt};
      if (bereichWählen(q, w.txtBkAktKonf.text)) {
        modell = std::move(q);
      } else {
        information(p.toolkit, "Das referenzierte Modell »" + q.titel +
                                   "« hat keine Konfiguration »" + w.txtBkAktKonf.text +
                                   "«; verglichen wird nur die Zeichnung. Bitte die Werte "
                                   "zuerst auslesen.");
        hinweis =
            "das Modell »" + q.titel + "« hat keine Konfiguration »" + w.txtBkAktKonf.text + "«";
      }
    }
  } else if (art == cad::swDocPART || art == cad::swDocASSEMBLY) {
    if (!bereichWählen(aktiv, w.txtBkAktKonf.text)) {
      information(p.toolkit, "Das Modell »" + aktiv.titel + "« hat keine Konfiguration »" +
                                 w.txtBkAktKonf.text +
                                 "«; ein Schreibbefehl trüge nichts ein. Bitte die Werte "
                                 "zuerst auslesen.");
      hinweis = "keine Konfiguration »" + w.txtBkAktKonf.text + "«";
      aktivLesbar = false;
    }
  } else {
    aktivLesbar = false;
    hinweis = "diese Dokumentart wird nicht beschrieben";
  }

  int abweichend = 0;
  int uneinig = 0;
  for (const auto& feld : feldkatalog()) {
    const int k = feld.nummer;
    // The single-document write empties the sheet size of a model or assembly first.
    const std::string fenster = !zeichnung && feld.nummer == 1 ? "" : feldtext(w, feld);
    text(Vergleichsspalte::Fenster, k) = fenster;
    std::string abweichung;
    auto vermerken = [&](const std::string& wo) {
      abweichung += (abweichung.empty() ? "" : ", ") + wo;
    };
    std::optional<std::string> dokumentwert;
    if (aktivLesbar) {
      dokumentwert = aktiv.wert(feld);
      text(Vergleichsspalte::Dokument, k) = *dokumentwert;
      if (*dokumentwert != fenster) vermerken(aktiv.art);
    }
    if (modell) {
      const std::string modellwert = modell->wert(feld);
      text(Vergleichsspalte::Modell, k) = modellwert;
      if (modellwert != fenster) vermerken(modell->art);
      if (dokumentwert && modellwert != *dokumentwert) {
        text(Vergleichsspalte::ZeichnungModell, k) = "verschieden";
        ++uneinig;
      }
    }
    text(Vergleichsspalte::Abweichung, k) = abweichung;
    if (!abweichung.empty()) ++abweichend;
  }

  txtVglDokumente.text = aktivLesbar ? aktiv.beschreibung() : aktiv.art + " »" + aktiv.titel + "«";
  if (modell) txtVglDokumente.text += "; " + modell->beschreibung();
  if (!hinweis.empty()) txtVglDokumente.text += "; " + hinweis;
  // A drawing never saved cannot be made active again, so the write stops before the model.
  if (modell && doc->GetPathName().empty()) {
    txtVglDokumente.text +=
        "; die Zeichnung ist nie gespeichert worden: ein Schreibbefehl trüge "
        "nur in die Zeichnung ein";
  }
  std::string befund = abweichend == 0 ? "Kein Feld weicht vom Hauptfenster ab"
                       : abweichend == 1
                           ? "1 Feld weicht vom Hauptfenster ab"
                           : std::to_string(abweichend) + " Felder weichen vom Hauptfenster ab";
  if (modell) {
    befund += uneinig == 0 ? "; Zeichnung und Modell stimmen überein"
                           : "; " + inFeldern(uneinig) + " unterscheiden sich Zeichnung und Modell";
  }
  txtVglBefund.text = befund + ".";
  return true;
}

}  // namespace bk
