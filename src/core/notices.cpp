#include "core/notices.h"

namespace bk {

void information(Toolkit& toolkit, const std::string& text) {
  toolkit.messageBox(kInformation, text);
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

}  // namespace bk
