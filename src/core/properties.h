#pragma once

// Writing a set of custom properties in one of the two modes of "Attribute erzeugen",
// shared by the title block, the fit rows and the revision rows.

#include <span>
#include <string>
#include <vector>

#include "core/platform/cad.h"

namespace bk::eigenschaften {

struct Eintrag {
  std::string name;
  std::string wert;
};

// Re-creating (erzeugen): every name of löschen is deleted as a general property, with a
// configuration also every entry's name in that configuration, all before the first
// addition; then each entry is added as a text property. Otherwise each entry's value is
// assigned through the setter, nothing deleted or added. Entries go in their given order.
void schreiben(cad::Document& doc, std::span<const std::string> löschen,
               std::span<const Eintrag> einträge, bool erzeugen,
               const std::string* konfiguration = nullptr);

// The usual case: the names deleted are the entries' own.
void schreiben(cad::Document& doc, std::span<const Eintrag> einträge, bool erzeugen);

}  // namespace bk::eigenschaften
