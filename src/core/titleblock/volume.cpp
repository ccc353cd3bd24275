#include <algorithm>
#include <cctype>

#include "core/notices.h"
#include "core/platform/conversions.h"
#include "core/swx.h"
#include "core/titleblock/frm_bk_info.h"

namespace bk {

namespace {

bool enthältOhneGroßKlein(std::string text, const std::string& endung) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text.find(endung) != std::string::npos;
}

}  // namespace

void FrmBkInfo::barBkVolumen() {
  volumenLesen(true);
}

void FrmBkInfo::volumenLesen(bool gewicht) {
  auto swApp = anbinden(p);
  auto zeichnung = swApp->ActiveDoc();
  if (!zeichnung) {
    keinSWXDok(p.toolkit);
    return;
  }
  if (zeichnung->GetType() != cad::swDocDRAWING) return;
  auto ansicht = ersteModellansicht(*zeichnung);
  if (!ansicht) {
    keinModBaugr(p.toolkit);
    return;
  }
  const std::string konfiguration = ansicht->ReferencedConfiguration();
  const std::string name = ansicht->GetReferencedModelName();
  const std::string zeichnungTitel = zeichnung->GetTitle();

  const bool teil = enthältOhneGroßKlein(name, ".sldprt");
  const bool baugruppe = enthältOhneGroßKlein(name, ".sldasm");
  if (!teil && !baugruppe) {
    keinTeilOderBaugruppe(p.toolkit, name);
    return;
  }
  std::shared_ptr<cad::Document> modell;
  bool konfigurationDa = true;
  std::vector<double> masse;
  try {
    const auto öffnen = [&](long art) {
      return fürDokument(name, [&] { return swApp->OpenDoc(name, art); });
    };
    const auto zurZeichnung = [&] {
      fürDokument(zeichnungTitel, [&] { return swApp->ActivateDoc(zeichnungTitel); });
    };
    if (teil) modell = öffnen(cad::swDocPART);
    if (baugruppe) modell = öffnen(cad::swDocASSEMBLY);
    if (!modell) {
      zurZeichnung();
      refNichtGeöffnet(p.toolkit, name);
      return;
    }
    // Without the drawing's configuration the mass would be another configuration's.
    konfigurationDa = modell->ShowConfiguration(konfiguration);
    const bool sichtbar = modell->visible();
    if (konfigurationDa) {
      if (modell->GetType() == cad::swDocASSEMBLY) modell->ResolveAllLightWeightComponents(true);
      try {
        masse = modell->GetMassProperties();
      } catch (const AutomationError&) {
        // No mass properties to be had: the fields stay, the user is told below.
        masse.clear();
      }
    }

    if (masse.size() > 5) {
      // Rounded to the patterns' decimals first, so the fields keep 0.001 cm³ and 0.1 g.
      const auto format = p.system.numberFormat();
      const double volumen =
          conv::parseDouble(conv::formatNumber(masse[3], "#0.000000000", format), format);
      const double gewichtKg =
          conv::parseDouble(conv::formatNumber(masse[5], "0.0000", format), format);
      txtBkVolumen.text = conv::doubleText(volumen * 1000000, format);
      if (gewicht) txtBkGewicht.text = conv::doubleText(gewichtKg * 1000, format);
    }
    if (!sichtbar) {
      const std::string titel = modell->GetTitle();
      fürDokument(titel, [&] { swApp->CloseDoc(titel); });
    }
    zurZeichnung();
  } catch (const AutomationError& fehler) {
    startdokumentZurück(*swApp, zeichnungTitel, fehler,
                        [&] { return swApp->ActivateDoc(zeichnungTitel); });
  }
  if (!konfigurationDa) {
    konfigurationFehltMasse(p.toolkit, konfiguration, name);
  } else if (masse.size() <= 5) {
    keineMasseneigenschaften(p.toolkit, name);
  }
}

void FrmBkInfo::cmdBkVolumen_Click() {
  barBkVolumen();
}

}  // namespace bk
