#include "core/swx.h"

#include <map>

#include "core/abbruch.h"

namespace bk {

namespace {

std::map<const Platform*, Anbindung*>& anbindungen() {
  static std::map<const Platform*, Anbindung*> laufende;
  return laufende;
}

}  // namespace

Anbindung::Anbindung(Platform& platform) : p_(&platform) {
  äußere_ = anbindungen().emplace(p_, this).second;
}

Anbindung::~Anbindung() {
  if (äußere_) anbindungen().erase(p_);
}

Anbindung* Anbindung::aktive(const Platform& platform) {
  auto it = anbindungen().find(&platform);
  return it == anbindungen().end() ? nullptr : it->second;
}

void neuAufbauen(cad::Document& doc) {
  // The answer is not looked at: the properties are written either way, and the rebuild
  // member of older SolidWorks versions answers nothing at all.
  doc.EditRebuild();
}

void startdokumentZurück(cad::Application& swApp, const std::string& name,
                         const AutomationError& fehler,
                         const std::function<std::shared_ptr<cad::Document>()>& aktivieren) {
  bool aktiv = false;
  try {
    if (auto doc = aktivieren()) {
      aktiv = true;
      doc->visible(true);
    }
  } catch (const AutomationError&) {
    // Told below: which document SolidWorks shows now.
  }
  if (aktiv) mitFolgeWeiter(fehler, "»" + name + "« ist wieder das aktive Dokument.");
  std::string jetzt;
  try {
    auto doc = swApp.ActiveDoc();
    jetzt = doc ? "aktiv ist jetzt »" + doc->GetTitle() + "«." : "es ist kein Dokument aktiv.";
  } catch (const AutomationError&) {
    jetzt = "welches Dokument jetzt aktiv ist, ließ sich nicht feststellen.";
  }
  mitFolgeWeiter(fehler, "»" + name + "« ließ sich nicht wieder aktivieren; " + jetzt);
}

}  // namespace bk
