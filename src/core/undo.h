#pragma once

// What the last write command changed, kept so that "Rückgängig" can put the documents back:
// for each document and scope it wrote, each property's existence, type and value before and
// after, the density and the layers' visibility. One level: a new write replaces the record.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/platform/cad.h"
#include "core/platform/system.h"
#include "core/properties.h"

namespace bk {

class Rücknahme {
 public:
  // One write command. What is recorded while it is open belongs to it; one opened inside
  // another joins the outer one. A command that recorded anything replaces the last record.
  // Its end on every normal way out is abschließen(), which reads how the write left the
  // documents; a command left by a failure reads nothing more, and its record only refuses.
  class Befehl {
   public:
    Befehl(Rücknahme* rücknahme, std::string name);
    ~Befehl();
    Befehl(const Befehl&) = delete;
    Befehl& operator=(const Befehl&) = delete;
    // A failed read goes on up as the command's failure; its record then only refuses.
    void abschließen();

   private:
    Rücknahme* r_;
    bool geschlossen_ = false;
  };

  // Before a write: the named properties of one scope ("" for the general ones). Gives them
  // as just read when this command had recorded none of them yet, for the write's own record.
  std::optional<eigenschaften::Sicherung> eigenschaften(const std::shared_ptr<cad::Document>& doc,
                                                        const std::string& konfiguration,
                                                        std::span<const std::string> namen);
  // After a write that went through: how it left properties, known exactly without reading
  // them back (eigenschaften::schreiben's answer). The command's end reads only the rest.
  void nachher(const std::shared_ptr<cad::Document>& doc,
               std::span<const eigenschaften::Sicherung> stand);
  // Before a density is set: the part's density.
  void dichte(const std::shared_ptr<cad::Document>& doc);
  // Before a layer's visibility is set.
  void layer(const std::shared_ptr<cad::Document>& doc, const std::string& name, bool sichtbar);

  bool leer() const { return !letzte_; }

  struct Ergebnis {
    bool zurückgesetzt = false;  // the documents are back as before the write
    std::string text;            // for the user: what was put back, or why nothing was
  };
  // Puts the last write's documents back, or changes nothing and says why: a document no
  // longer open, or changed since. A failed call goes on up with what was put back before it;
  // pressing again then puts back the rest.
  Ergebnis zurücksetzen(cad::Application& swApp, const NumberFormat& format);

 private:
  struct Posten {
    std::string konfiguration;
    eigenschaften::Gesichert vorher;
    eigenschaften::Gesichert nachher;      // as the documents should stand now
    eigenschaften::Gesichert geschrieben;  // as the write left it, for the report
    bool bekannt = false;                  // nachher told by the write, not to be read
  };
  struct Layerstand {
    std::string name;
    bool vorher = false;
    bool nachher = false;
    bool geschrieben = false;
  };
  struct Dokument {
    std::shared_ptr<cad::Document> doc;  // only while the command runs
    std::string pfad;                    // empty: never saved, found as the active document
    std::string titel;
    std::vector<Posten> posten;
    std::optional<double> dichteVorher;
    double dichteNachher = 0;
    double dichteGeschrieben = 0;
    std::vector<Layerstand> layer;
    bool neuAufbauen = false;  // put back, the rebuild still to come
  };
  struct Aufzeichnung {
    std::string befehl;
    std::vector<Dokument> dokumente;
    bool unbekannt = false;    // the state after the write could not be read
    bool abgebrochen = false;  // the write was stopped by a failure
  };

  Dokument* dokument(const std::shared_ptr<cad::Document>& doc);
  void abschließen();
  void abbrechen();
  std::shared_ptr<cad::Document> finden(cad::Application& swApp, const Dokument& d);
  // The recorded items whose present state differs from the state after the write.
  std::vector<std::string> geändert(cad::Document& doc, const Dokument& d);
  void zurückschreiben(cad::Document& doc, Dokument& d, const NumberFormat& format);

  int offen_ = 0;
  std::optional<Aufzeichnung> laufend_;
  std::optional<Aufzeichnung> letzte_;
};

}  // namespace bk
