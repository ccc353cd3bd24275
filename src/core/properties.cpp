#include "core/properties.h"

#include <algorithm>

#include "core/abbruch.h"

namespace bk::eigenschaften {

namespace {

using Stand = Gesichert::Stand;

std::string namensliste(const std::vector<std::string>& namen) {
  std::string liste;
  for (const auto& name : namen) liste += (liste.empty() ? "»" : ", »") + name + "«";
  return liste;
}

// "»A«, »B« und in der Konfiguration »lang« »C«" over the scopes of one document.
std::string bereichsliste(std::span<const Sicherung> sicherungen,
                          std::span<const Rückschrieb> ergebnisse,
                          std::vector<std::string> Rückschrieb::*welche) {
  std::vector<std::string> teile;
  for (std::size_t i = 0; i < sicherungen.size() && i < ergebnisse.size(); ++i) {
    const auto& namen = ergebnisse[i].*welche;
    if (namen.empty()) continue;
    const std::string& konfiguration = sicherungen[i].konfiguration;
    teile.push_back((konfiguration.empty() ? "" : "in der Konfiguration »" + konfiguration + "« ") +
                    namensliste(namen));
  }
  std::string text;
  for (std::size_t i = 0; i < teile.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == teile.size() ? " und " : ", ") + teile[i];
  }
  return text;
}

void markieren(Sicherung& s, const std::string& name, Stand stand) {
  if (Gesichert* g = s.finden(name)) g->stand = stand;
}

bool warDa(Sicherung& s, const std::string& name) {
  const Gesichert* g = s.finden(name);
  return g && g->vorhanden;
}

std::string bereich(const std::string* konfiguration) {
  return konfiguration ? " der Konfiguration »" + *konfiguration + "«" : "";
}

// SolidWorks answers false for a property it will not delete or add; going on as if it had
// would leave the old value in place, or none, with the command saying it was done.
[[noreturn]] void abgelehnt(const char* mitglied, const std::string& dokument,
                            const std::string& grund) {
  throw AutomationError(mitglied, dokument, "SolidWorks hat " + grund);
}

// How a re-creating write that went through left its scopes: each name deleted is gone, each
// entry a text property with its value, in the general scope or in the configuration.
std::vector<Sicherung> nachSchreiben(const std::vector<Sicherung>& vorher,
                                     std::span<const Eintrag> einträge, bool mitKonfiguration) {
  std::vector<Sicherung> nachher;
  for (const auto& s : vorher) {
    Sicherung n{s.dokument, s.konfiguration, {}};
    for (const auto& g : s.eigenschaften)
      n.eigenschaften.push_back({g.name, false, cad::swCustomInfoUnknown, {}});
    nachher.push_back(std::move(n));
  }
  if (nachher.size() != (mitKonfiguration ? 2u : 1u)) return {};
  Sicherung& hinzu = nachher.back();
  for (const auto& e : einträge) {
    Gesichert* g = hinzu.finden(e.name);
    if (!g) {
      hinzu.eigenschaften.push_back({e.name, false, cad::swCustomInfoUnknown, {}});
      g = &hinzu.eigenschaften.back();
    }
    g->vorhanden = true;
    g->typ = cad::swCustomInfoText;
    g->wert = e.wert;
  }
  return nachher;
}

}  // namespace

Gesichert* Sicherung::finden(const std::string& name) {
  auto it = std::find_if(eigenschaften.begin(), eigenschaften.end(),
                         [&](const Gesichert& g) { return g.name == name; });
  return it == eigenschaften.end() ? nullptr : &*it;
}

Sicherung sichern(cad::Document& doc, const std::string& konfiguration,
                  std::span<const std::string> namen, const std::string* titel) {
  Sicherung s{titel ? *titel : doc.GetTitle(), konfiguration, {}};
  const auto vorhandene = doc.GetCustomInfoNames2(konfiguration);
  for (const auto& name : namen) {
    if (s.finden(name)) continue;
    Gesichert g;
    g.name = name;
    g.vorhanden = std::find(vorhandene.begin(), vorhandene.end(), name) != vorhandene.end();
    if (g.vorhanden) {
      g.typ = doc.GetCustomInfoType3(konfiguration, name);
      g.wert = konfiguration.empty() ? doc.CustomInfo(name) : doc.CustomInfo2(konfiguration, name);
    }
    s.eigenschaften.push_back(std::move(g));
  }
  return s;
}

Rückschrieb zurückschreiben(cad::Document& doc, Sicherung& s) {
  Rückschrieb r;
  for (auto& g : s.eigenschaften) {
    if (g.stand == Stand::geschrieben) {
      // The written value goes first, so that the old one can be added back with its type.
      bool weg = false;
      try {
        weg = doc.DeleteCustomInfo2(s.konfiguration, g.name);
      } catch (const AutomationError&) {
        weg = false;
      }
      if (!weg) {
        (g.vorhanden ? r.neuerWert : r.zusätzlich).push_back(g.name);
        continue;
      }
      g.stand = Stand::gelöscht;
    }
    if (g.stand != Stand::gelöscht) continue;
    if (!g.vorhanden) {
      g.stand = Stand::unberührt;
      continue;
    }
    bool zurück = false;
    try {
      zurück = doc.AddCustomInfo3(s.konfiguration, g.name, g.typ, g.wert);
    } catch (const AutomationError&) {
      zurück = false;
    }
    if (zurück) {
      g.stand = Stand::unberührt;
    } else {
      r.fehlend.push_back(g.name);
    }
  }
  return r;
}

std::string rückschriebText(std::span<const Sicherung> sicherungen,
                            std::span<const Rückschrieb> ergebnisse) {
  if (sicherungen.empty()) return {};
  const std::string anfang =
      "Die Eigenschaften, die der Befehl in »" + sicherungen.front().dokument + "« gelöscht hatte,";
  const bool vollständig = std::all_of(ergebnisse.begin(), ergebnisse.end(),
                                       [](const Rückschrieb& r) { return r.vollständig(); });
  if (vollständig) return anfang + " wurden wiederhergestellt.";
  std::string text = anfang + " ließen sich nicht alle wiederherstellen.";
  if (auto liste = bereichsliste(sicherungen, ergebnisse, &Rückschrieb::fehlend); !liste.empty()) {
    text += " Es fehlen jetzt " + liste + ".";
  }
  if (auto liste = bereichsliste(sicherungen, ergebnisse, &Rückschrieb::neuerWert);
      !liste.empty()) {
    text += " Den neuen statt des alten Werts tragen " + liste + ".";
  }
  if (auto liste = bereichsliste(sicherungen, ergebnisse, &Rückschrieb::zusätzlich);
      !liste.empty()) {
    text += " Neu hinzugekommen sind " + liste + ".";
  }
  return text;
}

std::vector<Sicherung> schreiben(cad::Document& doc, std::span<const std::string> löschen,
                                 std::span<const Eintrag> einträge, bool erzeugen,
                                 const std::string* konfiguration, std::vector<Sicherung> vorher) {
  if (!erzeugen) {
    for (const auto& e : einträge) {
      if (konfiguration) {
        doc.CustomInfo2(*konfiguration, e.name, e.wert);
      } else {
        doc.CustomInfo(e.name, e.wert);
      }
    }
    return {};
  }
  std::vector<std::string> namen;
  for (const auto& e : einträge) namen.push_back(e.name);
  std::vector<Sicherung> sicherungen = std::move(vorher);
  if (sicherungen.size() != (konfiguration ? 2u : 1u)) {
    sicherungen.clear();
    sicherungen.push_back(sichern(doc, "", löschen));
    if (konfiguration) sicherungen.push_back(sichern(doc, *konfiguration, namen));
  }
  for (auto& s : sicherungen) {
    for (auto& g : s.eigenschaften) g.stand = Stand::unberührt;
  }
  Sicherung& allgemein = sicherungen.front();
  Sicherung& hinzu = sicherungen.back();
  const std::string dokument = allgemein.dokument;
  try {
    for (const auto& name : löschen) {
      // A name that is not there is no error; one that stays was not touched.
      if (doc.DeleteCustomInfo(name)) {
        markieren(allgemein, name, Stand::gelöscht);
      } else if (warDa(allgemein, name)) {
        abgelehnt("DeleteCustomInfo", dokument, "die Eigenschaft »" + name + "« nicht gelöscht");
      }
    }
    if (konfiguration) {
      for (const auto& e : einträge) {
        if (doc.DeleteCustomInfo2(*konfiguration, e.name)) {
          markieren(hinzu, e.name, Stand::gelöscht);
        } else if (warDa(hinzu, e.name)) {
          abgelehnt(
              "DeleteCustomInfo2", dokument,
              "die Eigenschaft »" + e.name + "«" + bereich(konfiguration) + " nicht gelöscht");
        }
      }
    }
    for (const auto& e : einträge) {
      const bool neu =
          konfiguration ? doc.AddCustomInfo3(*konfiguration, e.name, cad::swCustomInfoText, e.wert)
                        : doc.AddCustomInfo(e.name, "Text", e.wert);
      if (!neu) {
        abgelehnt(konfiguration ? "AddCustomInfo3" : "AddCustomInfo", dokument,
                  "die Eigenschaft »" + e.name + "«" + bereich(konfiguration) + " mit dem Wert »" +
                      e.wert + "« nicht angelegt");
      }
      markieren(hinzu, e.name, Stand::geschrieben);
    }
    return nachSchreiben(sicherungen, einträge, konfiguration != nullptr);
  } catch (const AutomationError& fehler) {
    const bool berührt = std::any_of(sicherungen.begin(), sicherungen.end(), [](auto& s) {
      return std::any_of(s.eigenschaften.begin(), s.eigenschaften.end(),
                         [](const Gesichert& g) { return g.stand != Stand::unberührt; });
    });
    if (!berührt) throw;
    std::vector<Rückschrieb> ergebnisse;
    for (auto& s : sicherungen) ergebnisse.push_back(zurückschreiben(doc, s));
    mitFolgeWeiter(fehler, rückschriebText(sicherungen, ergebnisse));
  }
}

std::vector<Sicherung> schreiben(cad::Document& doc, std::span<const Eintrag> einträge,
                                 bool erzeugen, std::vector<Sicherung> vorher) {
  std::vector<std::string> namen;
  namen.reserve(einträge.size());
  for (const auto& e : einträge) namen.push_back(e.name);
  return schreiben(doc, namen, einträge, erzeugen, nullptr, std::move(vorher));
}

}  // namespace bk::eigenschaften
