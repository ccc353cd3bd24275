#include "core/notices.h"

#include "core/abbruch.h"

namespace bk {

void information(Toolkit& toolkit, const std::string& text) {
  toolkit.messageBox(kInformation, text);
}

std::string abbruchtext(const std::exception& fehler, Wirkung wirkung) {
  const auto folgen = folgenVon(fehler);
  std::string text =
      std::string(fehler.what()) + ".\n\nDer Befehl wurde an dieser Stelle abgebrochen.";
  for (const auto& folge : folgen) text += " " + folge;
  if (wirkung == Wirkung::schreibtNichts) return text;
  if (folgen.empty()) return text + " Was bis dahin eingetragen wurde, bleibt eingetragen.";
  return text + " Was sonst bis dahin eingetragen wurde, bleibt eingetragen.";
}

std::string mappenfehlertext(const std::exception& fehler) {
  return std::string(fehler.what()) +
         ".\n\nDie Auswahllisten, die Blattgröße und der Bezugsquellenschlüssel-Langtext "
         "wurden nicht aus der Tabelle gelesen.";
}

void keinSWXDok(Toolkit& toolkit) {
  information(toolkit, "Kein SolidWorks Dokument geöffnet");
}
void keineZeichnung(Toolkit& toolkit) {
  information(toolkit, "Es ist keine Zeichnung aktiv");
}
void keinModell(Toolkit& toolkit) {
  information(toolkit, "Es ist kein Modell referenziert");
}
void refBaugruppe(Toolkit& toolkit) {
  information(toolkit, "Es ist eine Baugruppe referenziert");
}
void saveAktion(Toolkit& toolkit) {
  information(toolkit, "Zeichnung zuerst Speichern danach selbe Aktion erneut durchführen!");
}
void keinModBaugr(Toolkit& toolkit) {
  information(toolkit, "Es ist kein Modell oder keine Baugruppe referenziert");
}
void Daten_aktualisiert(Toolkit& toolkit) {
  information(toolkit, "Die Daten in den Auswahlfeldern wurden aktualisiert");
}
void keineBemassung(Toolkit& toolkit) {
  information(toolkit, "Es ist keine Bemassung angegeben");
}

void rebuildHinweis(Toolkit& toolkit) {
  information(toolkit, "Werte werden erst nach dem nächsten Rebuild im Blattkopf eingetragen");
}
void datenEingetragen(Toolkit& toolkit) {
  information(toolkit, "Die Daten wurden eingetragen");
}

void refNichtGeladen(Toolkit& toolkit, const std::string& name) {
  information(toolkit, "Das referenzierte Dokument »" + name +
                           "« ist in SolidWorks nicht geladen. Es wurde nichts weiter "
                           "eingetragen; bitte das Dokument öffnen und die Aktion wiederholen.");
}

void refNichtGeladenKeineDichte(Toolkit& toolkit, const std::string& name) {
  information(toolkit, "Das referenzierte Dokument »" + name +
                           "« ist in SolidWorks nicht geladen. Die Dichte wurde nicht "
                           "eingetragen.");
}

void konfigurationFehlt(Toolkit& toolkit, const std::string& konfiguration,
                        const std::string& modell, bool dichteGesetzt) {
  const std::string was = dichteGesetzt
                              ? " In das Modell wurde nur die Dichte eingetragen, keine der "
                                "Eigenschaften; bitte die Werte zuerst auslesen."
                              : " In das Modell wurde nichts eingetragen; bitte die Werte "
                                "zuerst auslesen.";
  if (konfiguration.empty()) {
    information(toolkit,
                "Für das Modell »" + modell + "« ist keine Konfiguration angegeben." + was);
    return;
  }
  information(toolkit,
              "Das Modell »" + modell + "« hat keine Konfiguration »" + konfiguration + "«." + was);
}

void keinTeilOderBaugruppe(Toolkit& toolkit, const std::string& name) {
  information(toolkit, "Das referenzierte Dokument »" + name +
                           "« ist weder ein Teil (.sldprt) noch eine Baugruppe (.sldasm). "
                           "Volumen und Gewicht bleiben unverändert.");
}

void refNichtGeöffnet(Toolkit& toolkit, const std::string& name) {
  information(toolkit, "Das referenzierte Dokument »" + name +
                           "« ließ sich nicht öffnen. Volumen und Gewicht bleiben unverändert.");
}

void keineMasseneigenschaften(Toolkit& toolkit, const std::string& name) {
  information(toolkit, "SolidWorks liefert für »" + name +
                           "« keine Masseneigenschaften. Volumen und Gewicht bleiben "
                           "unverändert.");
}

void konfigurationFehltMasse(Toolkit& toolkit, const std::string& konfiguration,
                             const std::string& name) {
  information(toolkit, "Das referenzierte Dokument »" + name + "« hat keine Konfiguration »" +
                           konfiguration + "«. Volumen und Gewicht bleiben unverändert.");
}

void keineDichteZahl(Toolkit& toolkit, const std::string& werkstoff, const std::string& zelle) {
  information(toolkit, "Zum Werkstoff »" + werkstoff + "« steht in " + zelle +
                           " keine Dichte (die Zelle ist leer oder enthält keine Zahl). Es "
                           "wurde keine Dichte eingetragen.");
}

void dichteAußerhalb(Toolkit& toolkit, const std::string& werkstoff, const std::string& zelle,
                     const std::string& wert) {
  information(toolkit, "Die Dichte " + wert + " zum Werkstoff »" + werkstoff + "« in " + zelle +
                           " liegt außerhalb des Zahlenbereichs (ganze Zahl von -2147483648 bis "
                           "2147483647). Es wurde keine Dichte eingetragen.");
}

void dichteAbgelehnt(Toolkit& toolkit, const std::string& werkstoff, const std::string& zelle,
                     const std::string& wert, const std::string& modell) {
  information(toolkit, "SolidWorks hat die Dichte " + wert + " zum Werkstoff »" + werkstoff +
                           "« aus " + zelle + " für »" + modell +
                           "« nicht angenommen. Es wurde keine Dichte eingetragen; das Gewicht "
                           "wird nicht aus ihr berechnet.");
}

void nennmaßKeineZahl(Toolkit& toolkit, int zeile, const std::string& nennmaß) {
  information(toolkit, "Das Paßmaß »" + nennmaß + "« in Zeile " + std::to_string(zeile) +
                           " ist keine Zahl. Die Abmaße dieser Zeile bleiben unverändert.");
}

void layerFehlen(Toolkit& toolkit, const std::string& dokument,
                 const std::vector<std::string>& layer) {
  std::string liste;
  for (const auto& name : layer) liste += (liste.empty() ? "»" : ", »") + name + "«";
  information(toolkit, "Im Dokument »" + dokument + "« fehlen die Layer " + liste +
                           ". Ihre Sichtbarkeit wurde nicht gesetzt; die Passungen wurden "
                           "eingetragen.");
}

}  // namespace bk
