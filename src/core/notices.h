#pragma once

#include <string>

#include "core/platform/toolkit.h"

namespace bk {

// Title of every fixed notice.
inline constexpr const char* kInformation = "Information";
// The application's own title, carried by the fits window's search and lookup messages.
inline constexpr const char* kAnwendungstitel = "Blattkopf";

void information(Toolkit& toolkit, const std::string& text);

void keinSWXDok(Toolkit& toolkit);
void keineZeichnung(Toolkit& toolkit);
void keinModell(Toolkit& toolkit);
void refBaugruppe(Toolkit& toolkit);
void saveAktion(Toolkit& toolkit);
void keinModBaugr(Toolkit& toolkit);
void Daten_aktualisiert(Toolkit& toolkit);
void keineBemassung(Toolkit& toolkit);

}  // namespace bk
