#include "core/fits/frm_bk_passung.h"

#include <vector>

#include "core/fits/letter_blocks.h"
#include "core/notices.h"
#include "core/platform/conversions.h"
#include "core/properties.h"
#include "core/swx.h"
#include "core/workbook/workbook.h"

namespace bk {

namespace {

constexpr Passungsspalte kSpalten[] = {Passungsspalte::Paßmaß, Passungsspalte::Passung,
                                       Passungsspalte::OAb, Passungsspalte::UAb};

const char* praefix(Passungsspalte spalte) {
  switch (spalte) {
    case Passungsspalte::Paßmaß:
      return "Paßmaß";
    case Passungsspalte::Passung:
      return "Passung";
    case Passungsspalte::OAb:
      return "OAb";
    case Passungsspalte::UAb:
      break;
  }
  return "UAb";
}

// The layer a row sets; row 2 has none, "Paßmaß 1+2" follows row 1 alone.
std::string zeilenlayer(int k) {
  return k == 1 ? "Paßmaß 1+2" : "Paßmaß " + std::to_string(k);
}

}  // namespace

std::string passungsControlName(Passungsspalte spalte, int k) {
  const std::string nummer = std::to_string(k);
  switch (spalte) {
    case Passungsspalte::Paßmaß:
      return "txtBkPaßmaß" + nummer;
    case Passungsspalte::Passung:
      return "cmbBkPassung" + nummer;
    case Passungsspalte::OAb:
      return "txtBkOAb" + nummer;
    case Passungsspalte::UAb:
      break;
  }
  return (k == 2 ? "txtBkUab" : "txtBkUAb") + nummer;
}

std::string passungsEigenschaft(Passungsspalte spalte, int k) {
  return praefix(spalte) + std::to_string(k);
}

std::string& FrmBkPassung::text(Passungsspalte spalte, int k) {
  const auto i = static_cast<std::size_t>(k - 1);
  switch (spalte) {
    case Passungsspalte::Paßmaß:
      return txtBkPaßmaß.at(i).text;
    case Passungsspalte::Passung:
      return cmbBkPassung.at(i).text;
    case Passungsspalte::OAb:
      return txtBkOAb.at(i).text;
    case Passungsspalte::UAb:
      break;
  }
  return txtBkUAb.at(i).text;
}

void FrmBkPassung::Form_Load() {
  Passungen_aktualisieren();
}

void FrmBkPassung::Passungen_aktualisieren() {
  for (auto& box : cmbBkPassung) box.items.clear();
  addItemPassung();
  Passungen_auslesen();
}

void FrmBkPassung::addItemPassung() {
  auto& b = cmbBkPassung;
  mappe::listeFüllen(p, mappe::kPassungen,
                     {&b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &b[7]});
}

void FrmBkPassung::Passungen_auslesen() {
  auto doc = aktivesDokument(p);
  if (!doc) {
    keinSWXDok(p.toolkit);
    return;
  }
  for (int k = 1; k <= kPassungszeilen; ++k) {
    for (auto spalte : kSpalten) text(spalte, k) = doc->CustomInfo(passungsEigenschaft(spalte, k));
  }
}

void FrmBkPassung::Passungen_eintragen() {
  Rücknahme::Befehl befehl(rücknahme, "Passungen eintragen");
  auto doc = aktivesDokument(p);
  if (!doc) {
    keinSWXDok(p.toolkit);
    return;
  }
  std::vector<std::string> fehlendeLayer;
  for (int k = 1; k <= kPassungszeilen; ++k) {
    if (k == 2) continue;
    const std::string name = zeilenlayer(k);
    auto verwaltung = doc->GetLayerManager();
    auto layer = verwaltung ? verwaltung->GetLayer(name) : nullptr;
    if (!layer) {
      fehlendeLayer.push_back(name);
      continue;
    }
    if (rücknahme) rücknahme->layer(doc, name, layer->visible());
    // A nominal size of blanks counts as filled.
    layer->visible(!text(Passungsspalte::Paßmaß, k).empty());
  }
  std::vector<eigenschaften::Eintrag> einträge;
  for (int k = 1; k <= kPassungszeilen; ++k) {
    for (auto spalte : kSpalten)
      einträge.push_back({passungsEigenschaft(spalte, k), text(spalte, k)});
  }
  std::vector<eigenschaften::Sicherung> vorher;
  if (rücknahme) {
    std::vector<std::string> namen;
    for (const auto& e : einträge) namen.push_back(e.name);
    if (auto stand = rücknahme->eigenschaften(doc, "", namen)) vorher.push_back(std::move(*stand));
  }
  auto nachher = eigenschaften::schreiben(*doc, einträge, chkGenPropPas.checked, std::move(vorher));
  if (rücknahme) rücknahme->nachher(doc, nachher);
  neuAufbauen(*doc);
  befehl.abschließen();
  if (!fehlendeLayer.empty()) layerFehlen(p.toolkit, doc->GetTitle(), fehlendeLayer);
}

void FrmBkPassung::cmdBkAktual_Click(int k) {
  auto blatt = mappe::blatt(p, mappe::kAbmaße);
  const std::string passung = text(Passungsspalte::Passung, k);
  const auto block = passungen::blockZu(passung);
  if (!block) return;
  const std::string nennmaßText = text(Passungsspalte::Paßmaß, k);
  if (nennmaßText.empty()) {
    keineBemassung(p.toolkit);
    text(Passungsspalte::OAb, k).clear();
    text(Passungsspalte::UAb, k).clear();
    return;
  }
  const auto format = p.system.numberFormat();
  double nennmaß = 0;
  try {
    nennmaß = conv::parseDouble(nennmaßText, format);
  } catch (const AutomationError&) {
    // Letters or a unit behind the number: tell, and leave the row as it is.
    nennmaßKeineZahl(p.toolkit, k, nennmaßText);
    return;
  }
  blatt.vorladen('A', 'E', block->s + 1, block->e + 1);
  for (std::int32_t i = block->s; i <= block->e; ++i) {
    const std::int32_t r = i + 1;
    const std::string a = blatt.text('A', r);
    const std::int16_t von = blatt.ganzzahl16('B', r);
    const std::int16_t bis = blatt.ganzzahl16('C', r);
    const float oben = blatt.einfach('D', r);
    const float unten = blatt.einfach('E', r);
    if (passungen::passt(a, von, bis, passung, nennmaß)) {
      text(Passungsspalte::OAb, k) = conv::singleText(oben, format);
      text(Passungsspalte::UAb, k) = conv::singleText(unten, format);
      return;
    }
  }
  p.toolkit.messageBox(kAnwendungstitel,
                       "Zu " + nennmaßText + " " + passung + " keine Abmaße gefunden");
}

void FrmBkPassung::Passung_suchen() {
  auto doc = aktivesDokument(p);
  if (!doc) {
    p.toolkit.messageBox(kAnwendungstitel, "Kein Dokument geöffnet");
    return;
  }
  if (doc->GetType() != cad::swDocDRAWING) {
    p.toolkit.messageBox(kAnwendungstitel, "Keine Zeichnung aktiv");
    return;
  }
  mappe::Stapel stapel(p, false);
  // Emptied only now: a workbook that cannot be bound leaves the rows as they were.
  for (int k = 1; k <= kPassungszeilen; ++k) {
    for (auto spalte : kSpalten) text(spalte, k).clear();
  }
  const auto format = p.system.numberFormat();
  std::string überlauf;
  int i = 1;
  for (auto ansicht = doc->GetFirstView(); ansicht; ansicht = ansicht->GetNextView()) {
    for (auto anzeige = ansicht->GetFirstDisplayDimension3(); anzeige;
         anzeige = anzeige->GetNext3()) {
      auto maß = anzeige->GetDimension();
      if (!maß) continue;
      const long typ = maß->GetToleranceType();
      if (typ != cad::swTolFIT && typ != cad::swTolFITWITHTOL) continue;
      const double wert = maß->GetValue2("");
      const std::string werte = maß->GetToleranceFitValues();
      // Without a comma the whole text is the first part.
      const auto komma = werte.find(',');
      const std::string erster = werte.substr(0, komma);
      std::string zweiter = komma == std::string::npos ? "" : werte.substr(komma + 1);
      const double gerundet = conv::parseDouble(conv::formatNumber(wert, "#0.000", format), format);
      const std::string wertText = conv::doubleText(gerundet, format);
      // Where the second part lands follows the rows' state, as drawings filled so expect.
      for (int k = 1; k <= kPassungszeilen; ++k) {
        if (k == i) {
          text(Passungsspalte::Paßmaß, k) = wertText;
          text(Passungsspalte::Passung, k) = erster;
          cmdBkAktual_Click(k);
        }
        if (text(Passungsspalte::Passung, k).empty()) {
          text(Passungsspalte::Passung, k) = zweiter;
          cmdBkAktual_Click(k);
          zweiter.clear();
        }
      }
      if (i >= 9) überlauf += wertText + " " + erster + " " + zweiter + "\r\n";
      ++i;
    }
  }
  stapel.schließen();
  p.toolkit.messageBox(kAnwendungstitel,
                       "Für folgende Passungen sind keine Textfelder frei\r\n" + überlauf);
}

void FrmBkPassung::cmdBkPasEintrag_Click() {
  Passungen_eintragen();
}

void FrmBkPassung::cmdBkPassuchen_Click() {
  Passung_suchen();
}

}  // namespace bk
