#include "core/properties.h"

namespace bk::eigenschaften {

void schreiben(cad::Document& doc, std::span<const std::string> löschen,
               std::span<const Eintrag> einträge, bool erzeugen, const std::string* konfiguration) {
  if (erzeugen) {
    for (const auto& name : löschen) doc.DeleteCustomInfo(name);
    if (konfiguration) {
      for (const auto& e : einträge) doc.DeleteCustomInfo2(*konfiguration, e.name);
    }
    for (const auto& e : einträge) {
      if (konfiguration) {
        doc.AddCustomInfo3(*konfiguration, e.name, cad::swCustomInfoText, e.wert);
      } else {
        doc.AddCustomInfo(e.name, "Text", e.wert);
      }
    }
    return;
  }
  for (const auto& e : einträge) {
    if (konfiguration) {
      doc.CustomInfo2(*konfiguration, e.name, e.wert);
    } else {
      doc.CustomInfo(e.name, e.wert);
    }
  }
}

void schreiben(cad::Document& doc, std::span<const Eintrag> einträge, bool erzeugen) {
  std::vector<std::string> namen;
  namen.reserve(einträge.size());
  for (const auto& e : einträge) namen.push_back(e.name);
  schreiben(doc, namen, einträge, erzeugen);
}

}  // namespace bk::eigenschaften
