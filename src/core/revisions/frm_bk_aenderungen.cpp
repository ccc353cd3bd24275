#include "core/revisions/frm_bk_aenderungen.h"

#include <vector>

#include "core/notices.h"
#include "core/properties.h"
#include "core/swx.h"
#include "core/workbook/workbook.h"

namespace bk {

std::string änderungsControlName(Änderungsspalte spalte, int i) {
  const std::string nummer = std::to_string(i);
  switch (spalte) {
    case Änderungsspalte::Änderung:
      return "txtBkÄnderung" + nummer;
    case Änderungsspalte::Datum:
      return "txtBkDatum" + nummer;
    case Änderungsspalte::Name:
      break;
  }
  return "cmbBkÄnderungsName" + nummer;
}

std::string änderungsEigenschaft(Änderungsspalte spalte, int i) {
  const std::string nummer = std::to_string(i);
  switch (spalte) {
    case Änderungsspalte::Änderung:
      return "Änderung" + nummer;
    case Änderungsspalte::Datum:
      return "Datum" + nummer;
    case Änderungsspalte::Name:
      break;
  }
  return "ÄnderungsName" + nummer;
}

FrmBkÄnderungen::FrmBkÄnderungen(Platform& platform) : p(platform) {
  // Every box but the first revision text starts with a single blank.
  const std::string blank(1, ' ');
  for (std::size_t i = 0; i < kÄnderungszeilen; ++i) {
    if (i > 0) txtBkÄnderung[i].text = blank;
    txtBkDatum[i].text = blank;
    cmbBkÄnderungsName[i].text = blank;
  }
}

std::string& FrmBkÄnderungen::text(Änderungsspalte spalte, int i) {
  const auto index = static_cast<std::size_t>(i - 1);
  switch (spalte) {
    case Änderungsspalte::Änderung:
      return txtBkÄnderung.at(index).text;
    case Änderungsspalte::Datum:
      return txtBkDatum.at(index).text;
    case Änderungsspalte::Name:
      break;
  }
  return cmbBkÄnderungsName.at(index).text;
}

void FrmBkÄnderungen::Form_Load() {
  Änderungen_aktualisieren();
}

namespace {
constexpr Änderungsspalte kSpalten[] = {Änderungsspalte::Änderung, Änderungsspalte::Datum,
                                        Änderungsspalte::Name};
}  // namespace

void FrmBkÄnderungen::Änderungen_aktualisieren() {
  mappe::Stapel stapel(p, false);
  for (auto& box : cmbBkÄnderungsName) box.Clear();
  addItemÄnderungsName();
  Änderungen_auslesen();
  stapel.schließen();
}

void FrmBkÄnderungen::addItemÄnderungsName() {
  auto& b = cmbBkÄnderungsName;
  mappe::listeFüllen(p, mappe::kÄnderungsnamen,
                     {&b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &b[7]});
}

void FrmBkÄnderungen::Änderungen_auslesen() {
  auto doc = aktivesDokument(p);
  if (!doc) {
    keinSWXDok(p.toolkit);
    return;
  }
  // All texts first, then all dates, then all names.
  for (auto spalte : kSpalten) {
    for (int i = 1; i <= kÄnderungszeilen; ++i) {
      text(spalte, i) = doc->CustomInfo(änderungsEigenschaft(spalte, i));
    }
  }
}

void FrmBkÄnderungen::Änderungen_eintragen() {
  Rücknahme::Befehl befehl(rücknahme, "Änderungen eintragen");
  auto doc = aktivesDokument(p);
  if (!doc) {
    keinSWXDok(p.toolkit);
    return;
  }
  std::vector<eigenschaften::Eintrag> einträge;
  for (auto spalte : kSpalten) {
    for (int i = 1; i <= kÄnderungszeilen; ++i) {
      einträge.push_back({änderungsEigenschaft(spalte, i), text(spalte, i)});
    }
  }
  std::vector<eigenschaften::Sicherung> vorher;
  if (rücknahme) {
    std::vector<std::string> namen;
    for (const auto& e : einträge) namen.push_back(e.name);
    if (auto stand = rücknahme->eigenschaften(doc, "", namen)) vorher.push_back(std::move(*stand));
  }
  auto nachher = eigenschaften::schreiben(*doc, einträge, chkGenPropÄnd.checked, std::move(vorher));
  if (rücknahme) rücknahme->nachher(doc, nachher);
  neuAufbauen(*doc);
  befehl.abschließen();
}

void FrmBkÄnderungen::cmdBkÄndEintrag_Click() {
  Änderungen_eintragen();
}

}  // namespace bk
