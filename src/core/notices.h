#pragma once

#include <exception>
#include <string>
#include <vector>

#include "core/platform/toolkit.h"

namespace bk {

// Title of every fixed notice.
inline constexpr const char* kInformation = "Information";
// The application's own title, carried by the fits window's search and lookup messages.
inline constexpr const char* kAnwendungstitel = "Blattkopf";

// Title of the message that reports a failed automation call.
inline constexpr const char* kFehlertitel = "Fehler";

void information(Toolkit& toolkit, const std::string& text);

// What a command may do to the documents, which its failure text speaks of.
enum class Wirkung {
  schreibt,        // writes into documents: what it wrote before the failure stays written
  schreibtNichts,  // reads, shows or opens only
};

// The one message for a command stopped by a failed call: what failed, what the tool did
// about it, and for a writing command that what was written before stays written.
std::string abbruchtext(const std::exception& fehler, Wirkung wirkung = Wirkung::schreibt);
// A refresh that goes on without its workbook: what failed, and what is left out.
std::string mappenfehlertext(const std::exception& fehler);

void keinSWXDok(Toolkit& toolkit);
void keineZeichnung(Toolkit& toolkit);
void keinModell(Toolkit& toolkit);
void refBaugruppe(Toolkit& toolkit);
void saveAktion(Toolkit& toolkit);
void keinModBaugr(Toolkit& toolkit);
void Daten_aktualisiert(Toolkit& toolkit);
void keineBemassung(Toolkit& toolkit);
void rebuildHinweis(Toolkit& toolkit);
void datenEingetragen(Toolkit& toolkit);

// Conditions the tool tells the user about instead of going on against a document that is
// not there, not of the expected kind, or lacks what the write needs.
void refNichtGeladen(Toolkit& toolkit, const std::string& name);
void refNichtGeladenKeineDichte(Toolkit& toolkit, const std::string& name);
// dichteGesetzt: the command has set the model's density before it found the gap.
void konfigurationFehlt(Toolkit& toolkit, const std::string& konfiguration,
                        const std::string& modell, bool dichteGesetzt = false);
void keinTeilOderBaugruppe(Toolkit& toolkit, const std::string& name);
void refNichtGeöffnet(Toolkit& toolkit, const std::string& name);
void keineMasseneigenschaften(Toolkit& toolkit, const std::string& name);
void konfigurationFehltMasse(Toolkit& toolkit, const std::string& konfiguration,
                             const std::string& name);
void keineDichteZahl(Toolkit& toolkit, const std::string& werkstoff, const std::string& zelle);
void dichteAußerhalb(Toolkit& toolkit, const std::string& werkstoff, const std::string& zelle,
                     const std::string& wert);
void dichteAbgelehnt(Toolkit& toolkit, const std::string& werkstoff, const std::string& zelle,
                     const std::string& wert, const std::string& modell);
void nennmaßKeineZahl(Toolkit& toolkit, int zeile, const std::string& nennmaß);
void layerFehlen(Toolkit& toolkit, const std::string& dokument,
                 const std::vector<std::string>& layer);

}  // namespace bk
