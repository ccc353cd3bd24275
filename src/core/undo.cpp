#include "core/undo.h"

#include <algorithm>

#include "core/abbruch.h"
#include "core/platform/conversions.h"
#include "core/swx.h"

namespace bk {

namespace {

bool gleich(const eigenschaften::Gesichert& a, const eigenschaften::Gesichert& b) {
  return a.vorhanden == b.vorhanden && (!a.vorhanden || (a.typ == b.typ && a.wert == b.wert));
}

std::string namen(const std::vector<std::string>& liste) {
  std::string text;
  for (const auto& n : liste) text += (text.empty() ? "»" : ", »") + n + "«";
  return text;
}

// "3 Eigenschaften" or, for a few, their names.
std::string anzahl(const std::vector<std::string>& liste) {
  if (liste.size() <= 3) return namen(liste);
  return std::to_string(liste.size()) + " Eigenschaften";
}

// What putting back the items of one document achieved, scope by scope.
struct Bilanz {
  struct Bereich {
    std::string konfiguration;
    std::vector<std::string> alterWert, wiederAngelegt, entfernt;
  };
  std::vector<Bereich> bereiche;
  std::optional<double> dichte;
  std::vector<std::string> layer;

  Bereich& bereich(const std::string& konfiguration) {
    for (auto& b : bereiche) {
      if (b.konfiguration == konfiguration) return b;
    }
    bereiche.push_back({konfiguration, {}, {}, {}});
    return bereiche.back();
  }
  bool leer() const { return bereiche.empty() && !dichte && layer.empty(); }

  std::string text(const std::string& titel, const NumberFormat& format) const {
    std::vector<std::string> teile;
    for (const auto& b : bereiche) {
      std::vector<std::string> was;
      if (!b.alterWert.empty()) was.push_back(anzahl(b.alterWert) + " wieder mit altem Wert");
      if (!b.wiederAngelegt.empty()) was.push_back(anzahl(b.wiederAngelegt) + " wieder angelegt");
      if (!b.entfernt.empty()) was.push_back(anzahl(b.entfernt) + " entfernt");
      std::string teil = b.konfiguration.empty()
                             ? "allgemein "
                             : "in der Konfiguration »" + b.konfiguration + "« ";
      for (std::size_t i = 0; i < was.size(); ++i) teil += (i ? ", " : "") + was[i];
      teile.push_back(teil);
    }
    if (dichte) teile.push_back("Dichte wieder " + conv::doubleText(*dichte, format) + " kg/m³");
    if (!layer.empty()) teile.push_back("Sichtbarkeit der Layer " + namen(layer) + " wie zuvor");
    std::string text = "»" + titel + "«: ";
    for (std::size_t i = 0; i < teile.size(); ++i) text += (i ? "; " : "") + teile[i];
    return text + ".";
  }
};

Bilanz bilanz(const auto& posten, const std::optional<double>& dichteVorher, bool dichteGeändert,
              const auto& layer) {
  Bilanz b;
  for (const auto& p : posten) {
    if (gleich(p.vorher, p.geschrieben)) continue;
    auto& bereich = b.bereich(p.konfiguration);
    if (!p.vorher.vorhanden) {
      bereich.entfernt.push_back(p.vorher.name);
    } else if (p.geschrieben.vorhanden) {
      bereich.alterWert.push_back(p.vorher.name);
    } else {
      bereich.wiederAngelegt.push_back(p.vorher.name);
    }
  }
  if (dichteVorher && dichteGeändert) b.dichte = *dichteVorher;
  for (const auto& l : layer) {
    if (l.vorher != l.geschrieben) b.layer.push_back(l.name);
  }
  return b;
}

}  // namespace

Rücknahme::Befehl::Befehl(Rücknahme* rücknahme, std::string name) : r_(rücknahme) {
  if (!r_) return;
  if (r_->offen_++ == 0) r_->laufend_ = Aufzeichnung{std::move(name), {}, false};
}

Rücknahme::Befehl::~Befehl() {
  if (r_ && !geschlossen_ && --r_->offen_ == 0) r_->abbrechen();
}

void Rücknahme::Befehl::abschließen() {
  if (!r_ || geschlossen_) return;
  geschlossen_ = true;
  if (--r_->offen_ == 0) r_->abschließen();
}

void Rücknahme::abbrechen() {
  Aufzeichnung a = std::move(*laufend_);
  laufend_.reset();
  if (a.dokumente.empty()) return;
  // After a failure SolidWorks is asked nothing more: the record only tells that it cannot.
  for (auto& d : a.dokumente) d.doc.reset();
  a.abgebrochen = true;
  letzte_ = std::move(a);
}

Rücknahme::Dokument* Rücknahme::dokument(const std::shared_ptr<cad::Document>& doc) {
  if (!laufend_ || !doc) return nullptr;
  // The same object needs no asking which document it is.
  for (auto& d : laufend_->dokumente) {
    if (d.doc == doc) return &d;
  }
  const std::string pfad = doc->GetPathName();
  const std::string titel = doc->GetTitle();
  for (auto& d : laufend_->dokumente) {
    if (pfad.empty() ? d.pfad.empty() && d.titel == titel : d.pfad == pfad) {
      // The object the command now uses is the one its later steps hand in.
      d.doc = doc;
      return &d;
    }
  }
  Dokument d;
  d.doc = doc;
  d.pfad = pfad;
  d.titel = titel;
  laufend_->dokumente.push_back(std::move(d));
  return &laufend_->dokumente.back();
}

std::optional<eigenschaften::Sicherung> Rücknahme::eigenschaften(
    const std::shared_ptr<cad::Document>& doc, const std::string& konfiguration,
    std::span<const std::string> namen) {
  Dokument* d = dokument(doc);
  if (!d) return std::nullopt;
  // Names this command has recorded already keep their first state; the write now starting
  // may change them again, so how it leaves them is to be learnt anew.
  std::vector<std::string> neu;
  bool alleNeu = true;
  for (const auto& name : namen) {
    auto it = std::find_if(d->posten.begin(), d->posten.end(), [&](const Posten& p) {
      return p.konfiguration == konfiguration && p.vorher.name == name;
    });
    if (it != d->posten.end()) {
      it->bekannt = false;
      alleNeu = false;
    } else if (std::find(neu.begin(), neu.end(), name) == neu.end()) {
      neu.push_back(name);
    }
  }
  if (neu.empty()) return std::nullopt;
  auto stand = eigenschaften::sichern(*doc, konfiguration, neu, &d->titel);
  for (auto& g : stand.eigenschaften) d->posten.push_back({konfiguration, g, g, g});
  if (!alleNeu) return std::nullopt;
  return stand;
}

void Rücknahme::nachher(const std::shared_ptr<cad::Document>& doc,
                        std::span<const eigenschaften::Sicherung> stand) {
  if (stand.empty() || !laufend_) return;
  // Only a document this command recorded, reached through the same object.
  auto gefunden = std::find_if(laufend_->dokumente.begin(), laufend_->dokumente.end(),
                               [&](const Dokument& d) { return d.doc && d.doc == doc; });
  if (gefunden == laufend_->dokumente.end()) return;
  Dokument* d = &*gefunden;
  for (const auto& s : stand) {
    for (const auto& g : s.eigenschaften) {
      for (auto& p : d->posten) {
        if (p.konfiguration != s.konfiguration || p.vorher.name != g.name) continue;
        p.nachher = p.geschrieben = g;
        p.bekannt = true;
      }
    }
  }
}

void Rücknahme::dichte(const std::shared_ptr<cad::Document>& doc) {
  Dokument* d = dokument(doc);
  if (!d || d->dichteVorher) return;
  d->dichteVorher = doc->GetUserPreferenceDoubleValue(cad::swMaterialPropertyDensity);
}

void Rücknahme::layer(const std::shared_ptr<cad::Document>& doc, const std::string& name,
                      bool sichtbar) {
  Dokument* d = dokument(doc);
  if (!d) return;
  const bool bekannt = std::any_of(d->layer.begin(), d->layer.end(),
                                   [&](const Layerstand& l) { return l.name == name; });
  if (!bekannt) d->layer.push_back({name, sichtbar, sichtbar, sichtbar});
}

void Rücknahme::abschließen() {
  Aufzeichnung a = std::move(*laufend_);
  laufend_.reset();
  if (a.dokumente.empty()) return;
  // The documents are reached again as the write reached them: by path, or as the active one.
  try {
    for (auto& d : a.dokumente) {
      auto doc = d.doc;
      std::vector<std::string> konfigurationen;
      for (const auto& p : d.posten) {
        if (std::find(konfigurationen.begin(), konfigurationen.end(), p.konfiguration) ==
            konfigurationen.end()) {
          konfigurationen.push_back(p.konfiguration);
        }
      }
      for (const auto& k : konfigurationen) {
        std::vector<std::string> namen;
        for (const auto& p : d.posten) {
          if (p.konfiguration == k && !p.bekannt) namen.push_back(p.vorher.name);
        }
        if (namen.empty()) continue;
        auto stand = eigenschaften::sichern(*doc, k, namen, &d.titel);
        for (auto& p : d.posten) {
          if (p.konfiguration != k || p.bekannt) continue;
          if (auto* g = stand.finden(p.vorher.name)) p.nachher = p.geschrieben = *g;
        }
      }
      if (d.dichteVorher) {
        d.dichteNachher = d.dichteGeschrieben =
            doc->GetUserPreferenceDoubleValue(cad::swMaterialPropertyDensity);
      }
      if (!d.layer.empty()) {
        auto verwaltung = doc->GetLayerManager();
        for (auto& l : d.layer) {
          auto layer = verwaltung ? verwaltung->GetLayer(l.name) : nullptr;
          if (!layer) throw AutomationError("GetLayer", d.titel, "der Layer fehlt");
          l.nachher = l.geschrieben = layer->visible();
        }
      }
    }
  } catch (const AutomationError& fehler) {
    for (auto& d : a.dokumente) d.doc.reset();
    a.unbekannt = true;
    letzte_ = std::move(a);
    mitFolgeWeiter(fehler, "Diesen Schreibvorgang kann »Rückgängig« nicht zurücksetzen.");
  }
  for (auto& d : a.dokumente) d.doc.reset();
  letzte_ = std::move(a);
}

std::shared_ptr<cad::Document> Rücknahme::finden(cad::Application& swApp, const Dokument& d) {
  if (!d.pfad.empty()) return swApp.GetOpenDocumentByName(d.pfad);
  // A document never saved has no name to look it up by; it is taken only while active.
  auto aktiv = swApp.ActiveDoc();
  if (aktiv && aktiv->GetPathName().empty() && aktiv->GetTitle() == d.titel) return aktiv;
  return nullptr;
}

std::vector<std::string> Rücknahme::geändert(cad::Document& doc, const Dokument& d) {
  // Each scope's names are asked once; the items are then told in their recorded order.
  std::vector<eigenschaften::Sicherung> jetzt;
  for (const auto& p : d.posten) {
    const bool gelesen = std::any_of(jetzt.begin(), jetzt.end(), [&](const auto& s) {
      return s.konfiguration == p.konfiguration;
    });
    if (gelesen) continue;
    std::vector<std::string> bereich;
    for (const auto& q : d.posten) {
      if (q.konfiguration == p.konfiguration) bereich.push_back(q.vorher.name);
    }
    jetzt.push_back(eigenschaften::sichern(doc, p.konfiguration, bereich, &d.titel));
  }
  std::vector<std::string> namen;
  for (const auto& p : d.posten) {
    auto s = std::find_if(jetzt.begin(), jetzt.end(),
                          [&](const auto& s) { return s.konfiguration == p.konfiguration; });
    const eigenschaften::Gesichert* g = s->finden(p.vorher.name);
    if (!g || !gleich(*g, p.nachher)) namen.push_back("»" + p.vorher.name + "«");
  }
  if (d.dichteVorher &&
      doc.GetUserPreferenceDoubleValue(cad::swMaterialPropertyDensity) != d.dichteNachher) {
    namen.push_back("die Dichte");
  }
  if (!d.layer.empty()) {
    auto verwaltung = doc.GetLayerManager();
    for (const auto& l : d.layer) {
      auto layer = verwaltung ? verwaltung->GetLayer(l.name) : nullptr;
      if (!layer || layer->visible() != l.nachher) namen.push_back("der Layer »" + l.name + "«");
    }
  }
  return namen;
}

void Rücknahme::zurückschreiben(cad::Document& doc, Dokument& d, const NumberFormat& format) {
  bool verändert = false;
  for (auto& p : d.posten) {
    if (gleich(p.vorher, p.nachher)) continue;
    const std::string& k = p.konfiguration;
    const std::string& name = p.vorher.name;
    auto löschen = [&] {
      const bool weg = k.empty() ? doc.DeleteCustomInfo(name) : doc.DeleteCustomInfo2(k, name);
      if (!weg) throw AutomationError("DeleteCustomInfo2", d.titel, "»" + name + "« blieb stehen");
      p.nachher = {name, false, cad::swCustomInfoUnknown, {}};
      verändert = true;
    };
    if (!p.vorher.vorhanden) {
      löschen();
      continue;
    }
    if (p.nachher.vorhanden && p.nachher.typ == p.vorher.typ) {
      if (k.empty()) {
        doc.CustomInfo(name, p.vorher.wert);
      } else {
        doc.CustomInfo2(k, name, p.vorher.wert);
      }
    } else {
      // Another type: the written property goes, the old one comes back in its place. Should
      // that fail, the written one is put back, so nothing is lost and a second press can
      // try again.
      const eigenschaften::Gesichert geschrieben = p.nachher;
      if (geschrieben.vorhanden) löschen();
      const auto zurücklegen = [&] {
        if (!geschrieben.vorhanden) return;
        try {
          if (doc.AddCustomInfo3(k, name, geschrieben.typ, geschrieben.wert))
            p.nachher = geschrieben;
        } catch (const AutomationError&) {
          // The failure goes on up below; the property is then told as missing.
        }
      };
      bool angelegt = false;
      try {
        angelegt = doc.AddCustomInfo3(k, name, p.vorher.typ, p.vorher.wert);
      } catch (const AutomationError&) {
        zurücklegen();
        throw;
      }
      if (!angelegt) {
        zurücklegen();
        throw AutomationError("AddCustomInfo3", d.titel,
                              "»" + name + "« ließ sich nicht wieder anlegen");
      }
    }
    p.nachher = p.vorher;
    verändert = true;
  }
  if (d.dichteVorher && *d.dichteVorher != d.dichteNachher) {
    if (!doc.SetUserPreferenceDoubleValue(cad::swMaterialPropertyDensity, *d.dichteVorher)) {
      throw AutomationError(
          "SetUserPreferenceDoubleValue", d.titel,
          "die alte Dichte " + conv::doubleText(*d.dichteVorher, format) + " wurde abgelehnt");
    }
    d.dichteNachher = *d.dichteVorher;
    verändert = true;
  }
  if (!d.layer.empty()) {
    auto verwaltung = doc.GetLayerManager();
    for (auto& l : d.layer) {
      if (l.vorher == l.nachher) continue;
      auto layer = verwaltung ? verwaltung->GetLayer(l.name) : nullptr;
      if (!layer) throw AutomationError("GetLayer", d.titel, "der Layer »" + l.name + "« fehlt");
      layer->visible(l.vorher);
      l.nachher = l.vorher;
      verändert = true;
    }
  }
  // The title block shows the old values again only after a rebuild.
  if (verändert) d.neuAufbauen = true;
  if (d.neuAufbauen) {
    neuAufbauen(doc);
    d.neuAufbauen = false;
  }
}

Rücknahme::Ergebnis Rücknahme::zurücksetzen(cad::Application& swApp, const NumberFormat& format) {
  if (!letzte_) return {false, "Es gibt nichts rückgängig zu machen."};
  Aufzeichnung& a = *letzte_;
  const std::string befehl = "»" + a.befehl + "«";
  if (a.unbekannt || a.abgebrochen) {
    const std::string warum = a.abgebrochen
                                  ? "er wurde durch einen Fehler abgebrochen"
                                  : "wie er die Dokumente hinterlassen hat, ließ sich nicht "
                                    "feststellen";
    letzte_.reset();
    return {false, "Der letzte Schreibvorgang " + befehl + " lässt sich nicht rückgängig machen: " +
                       warum + ". Es wurde nichts verändert."};
  }

  // Everything is looked at before the first change, so that a refusal changes nothing.
  std::vector<std::shared_ptr<cad::Document>> docs;
  for (const auto& d : a.dokumente) {
    auto doc = finden(swApp, d);
    if (!doc) {
      return {false, "»" + d.titel + "« ist nicht mehr geöffnet" +
                         (d.pfad.empty() ? " oder nicht mehr das aktive Dokument" : "") +
                         ". Der Schreibvorgang " + befehl +
                         " wird nicht rückgängig gemacht; es wurde nichts verändert."};
    }
    if (auto namen = geändert(*doc, d); !namen.empty()) {
      return {false, "»" + d.titel + "« wurde seit dem Schreibvorgang " + befehl + " geändert (" +
                         namen.front() +
                         (namen.size() > 1 ? " und " + std::to_string(namen.size() - 1) + " weitere"
                                           : "") +
                         "). Er wird nicht rückgängig gemacht; es wurde nichts verändert."};
    }
    docs.push_back(std::move(doc));
  }

  std::vector<Bilanz> bilanzen;
  for (const auto& d : a.dokumente) {
    bilanzen.push_back(bilanz(d.posten, d.dichteVorher,
                              d.dichteVorher && *d.dichteVorher != d.dichteGeschrieben, d.layer));
  }
  const auto bericht = [&](std::size_t bis) {
    std::string text;
    for (std::size_t i = 0; i < bis; ++i) {
      if (!bilanzen[i].leer()) text += "\r\n" + bilanzen[i].text(a.dokumente[i].titel, format);
    }
    return text;
  };
  bool neuAufgebaut = false;
  for (std::size_t i = 0; i < a.dokumente.size(); ++i) {
    neuAufgebaut = neuAufgebaut || a.dokumente[i].neuAufbauen;
    try {
      zurückschreiben(*docs[i], a.dokumente[i], format);
    } catch (const AutomationError& fehler) {
      // What is back stays back; the record now holds the rest, so a second press goes on.
      mitFolgeWeiter(fehler, "»Rückgängig« hat " + befehl + " nicht ganz zurückgesetzt." +
                                 (i ? " Fertig waren:" + bericht(i) : std::string{}) +
                                 "\r\nEin weiterer Druck auf »Rückgängig« setzt das Übrige "
                                 "zurück.");
    }
  }
  const std::string text = bericht(bilanzen.size());
  letzte_.reset();
  if (text.empty()) {
    return {true, neuAufgebaut
                      ? "Rückgängig gemacht: " + befehl + "."
                      : "Der letzte Schreibvorgang " + befehl + " hatte nichts verändert."};
  }
  return {true, "Rückgängig gemacht: " + befehl + "." + text};
}

}  // namespace bk
