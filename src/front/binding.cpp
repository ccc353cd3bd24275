#include "front/binding.h"

#include <algorithm>

#include "core/compare/frm_bk_vergleich.h"
#include "core/fits/frm_bk_passung.h"
#include "core/revisions/frm_bk_aenderungen.h"
#include "core/titleblock/catalogue.h"
#include "core/titleblock/frm_bk_info.h"

namespace bk::front {

Bindings bindings(FrmBkInfo& w) {
  Bindings b;
  // The title-block fields by the catalogue, which names each one's control.
  static const char* const kFeldnamen[] = {
      "txtBKBlattgröße",      "txtBkBenennung", "txtBkZeichnungsnummer", "cmbBkModellierer",
      "cmbBkKonstrukteur",    "txtBkDatum",     "cmbBkOberfläche",       "txtBkStück",
      "cmbBKWerkstoff",       "txtBkRohmaße",   "cmbBkAuftraggeber",     "txtBkGruppe",
      "cmbBKLieferant",       "txtBkBqsKürzel", "txtBkBemerkung",        "txtBkVolumen",
      "txtBkGewicht",         "cmbBkMaßstab2",  "cmbBkMaßstab3",         "txtBkDatumgepr",
      "cmbBkKonstrukteurgepr"};
  const auto katalog = feldkatalog();
  for (std::size_t i = 0; i < katalog.size(); ++i) {
    std::visit(
        [&](auto member) {
          b.push_back({kFeldnamen[i], &(w.*member)});
        },
        katalog[i].control);
  }
  b.push_back({"cmbBKBQS", &w.cmbBKBQS});
  b.push_back({"txtBkAktDok", &w.txtBkAktDok});
  b.push_back({"txtBkAktMod", &w.txtBkAktMod});
  b.push_back({"txtBkAktKonf", &w.txtBkAktKonf});
  b.push_back({"txtBkMaßstab1", &w.txtBkMaßstab1});
  b.push_back({"chkGenProp", &w.chkGenProp});
  b.push_back({"chkRebuild", &w.chkRebuild});
  return b;
}

Bindings bindings(FrmBkPassung& w) {
  Bindings b;
  for (int k = 1; k <= kPassungszeilen; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);
    b.push_back({passungsControlName(Passungsspalte::Paßmaß, k), &w.txtBkPaßmaß[i]});
    b.push_back({passungsControlName(Passungsspalte::Passung, k), &w.cmbBkPassung[i]});
    b.push_back({passungsControlName(Passungsspalte::OAb, k), &w.txtBkOAb[i]});
    b.push_back({passungsControlName(Passungsspalte::UAb, k), &w.txtBkUAb[i]});
  }
  b.push_back({"chkGenPropPas", &w.chkGenPropPas});
  return b;
}

Bindings bindings(FrmBkÄnderungen& w) {
  Bindings b;
  for (int i = 1; i <= kÄnderungszeilen; ++i) {
    const auto r = static_cast<std::size_t>(i - 1);
    b.push_back({änderungsControlName(Änderungsspalte::Änderung, i), &w.txtBkÄnderung[r]});
    b.push_back({änderungsControlName(Änderungsspalte::Datum, i), &w.txtBkDatum[r]});
    b.push_back({änderungsControlName(Änderungsspalte::Name, i), &w.cmbBkÄnderungsName[r]});
  }
  b.push_back({"chkGenPropÄnd", &w.chkGenPropÄnd});
  return b;
}

Bindings bindings(FrmBkVergleich& w) {
  Bindings b;
  b.push_back({"txtVglDokumente", &w.txtVglDokumente});
  b.push_back({"txtVglBefund", &w.txtVglBefund});
  for (int k = 1; k <= kVergleichszeilen; ++k) {
    for (auto spalte :
         {Vergleichsspalte::Fenster, Vergleichsspalte::Dokument, Vergleichsspalte::Modell,
          Vergleichsspalte::Abweichung, Vergleichsspalte::ZeichnungModell}) {
      auto& box = spalte == Vergleichsspalte::Fenster      ? w.txtVglFenster
                  : spalte == Vergleichsspalte::Dokument   ? w.txtVglDokument
                  : spalte == Vergleichsspalte::Modell     ? w.txtVglModell
                  : spalte == Vergleichsspalte::Abweichung ? w.txtVglAbweichung
                                                           : w.txtVglZeichnungModell;
      b.push_back({vergleichsControlName(spalte, k), &box[static_cast<std::size_t>(k - 1)]});
    }
  }
  return b;
}

const Bound* find(const Bindings& bindings, const std::string& name) {
  const auto it = std::ranges::find(bindings, name, &Bound::name);
  return it == bindings.end() ? nullptr : &*it;
}

}  // namespace bk::front
