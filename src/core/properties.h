#pragma once

// Writing a set of custom properties in one of the two modes of "Attribute erzeugen",
// shared by the title block, the fit rows and the revision rows; and the record that puts
// properties back as they stood before a write.

#include <span>
#include <string>
#include <vector>

#include "core/platform/cad.h"

namespace bk::eigenschaften {

struct Eintrag {
  std::string name;
  std::string wert;
};

// One property as it stood before a write: whether it existed, its value and type code.
struct Gesichert {
  std::string name;
  bool vorhanden = false;
  long typ = cad::swCustomInfoUnknown;
  std::string wert;
  // What has happened to it since, as far as the writer knows; a record made for undoing a
  // finished write leaves it at geschrieben.
  enum class Stand { unberührt, gelöscht, geschrieben } stand = Stand::geschrieben;
};

// The named properties of one document in one scope, as they stood.
struct Sicherung {
  std::string dokument;       // the document's title, for messages
  std::string konfiguration;  // "" for the general properties
  std::vector<Gesichert> eigenschaften;

  Gesichert* finden(const std::string& name);
};

// Records the named properties of one scope: their names once, then type and value of each
// one present. A caller that knows the document's title already hands it in.
Sicherung sichern(cad::Document& doc, const std::string& konfiguration,
                  std::span<const std::string> namen, const std::string* titel = nullptr);

struct Rückschrieb {
  std::vector<std::string> fehlend;     // existed before, missing now
  std::vector<std::string> neuerWert;   // existed before, present with the written value
  std::vector<std::string> zusätzlich;  // did not exist before, still there
  bool vollständig() const { return fehlend.empty() && neuerWert.empty() && zusätzlich.empty(); }
};

// Puts every recorded property that was touched back as it stood: one that existed with its
// value and type, one that did not removed. Goes on past a failing call and tells what it
// could not put back.
Rückschrieb zurückschreiben(cad::Document& doc, Sicherung& s);

// One sentence for the user on what putting back the records of one document achieved;
// empty when none of them was touched.
std::string rückschriebText(std::span<const Sicherung> sicherungen,
                            std::span<const Rückschrieb> ergebnisse);

// Re-creating (erzeugen): every name of löschen is deleted as a general property, with a
// configuration also every entry's name in that configuration, all before the first
// addition; then each entry is added as a text property. The properties deleted are recorded
// first, so a write that cannot finish puts them back before the failure goes on up; vorher,
// when given, is that record as just read (the general scope over löschen, then with a
// configuration that scope over the entries' names), so it is not read a second time.
// Otherwise each entry's value is assigned through the setter, nothing deleted or added.
// Entries go in their given order. Gives how a re-creating write left the properties of
// both scopes (every name deleted or added), exact since it removed or added each one
// itself; empty after a write through the setter, whose result only a read tells.
std::vector<Sicherung> schreiben(cad::Document& doc, std::span<const std::string> löschen,
                                 std::span<const Eintrag> einträge, bool erzeugen,
                                 const std::string* konfiguration = nullptr,
                                 std::vector<Sicherung> vorher = {});

// The usual case: the names deleted are the entries' own.
std::vector<Sicherung> schreiben(cad::Document& doc, std::span<const Eintrag> einträge,
                                 bool erzeugen, std::vector<Sicherung> vorher = {});

}  // namespace bk::eigenschaften
