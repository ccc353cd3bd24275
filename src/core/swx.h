#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/platform/platform.h"

namespace bk {

// One command's hold on the CAD application: while it lives, every step of the command on
// this platform reaches the application attached by its first step, instead of attaching
// and making it visible once per step; what the command learnt of the active document and
// of each document it holds (kind, path, title, the sheet's properties, a property's value
// while nothing was changed since) is not asked again,
// and a lookup workbook bound outside a batch stays bound for the next reader. One made
// inside another joins the outer one.
class Anbindung {
 public:
  explicit Anbindung(Platform& platform);
  ~Anbindung();
  Anbindung(const Anbindung&) = delete;
  Anbindung& operator=(const Anbindung&) = delete;

  // The one held for this platform, or none.
  static Anbindung* aktive(const Platform& platform);
  std::shared_ptr<cad::Application> anwendung;  // empty until the first step attaches
  std::shared_ptr<sheet::Workbook> mappe;       // the workbook a reader bound, held

 private:
  const Platform* p_;
  bool äußere_ = false;
};

// The application as one command sees it: the active document is asked again only after a
// call that may make another one active; a document's kind, path and title and its current
// sheet's properties, which nothing the tool does changes, are asked once per document object,
// and a property's value once until a call that may change any document's properties.
std::shared_ptr<cad::Application> fürEinenBefehl(std::shared_ptr<cad::Application> swApp);

// Every command obtains the CAD application anew and makes it visible.
inline std::shared_ptr<cad::Application> anbinden(Platform& p) {
  Anbindung* anbindung = Anbindung::aktive(p);
  if (anbindung && anbindung->anwendung) return anbindung->anwendung;
  auto swApp = p.cad.attach();
  swApp->visible(true);
  if (anbindung) {
    anbindung->anwendung = fürEinenBefehl(std::move(swApp));
    return anbindung->anwendung;
  }
  return swApp;
}

inline std::shared_ptr<cad::Document> aktivesDokument(Platform& p) {
  return anbinden(p)->ActiveDoc();
}

// The first model view: the view after the sheet's own view.
inline std::shared_ptr<cad::View> ersteModellansicht(cad::Document& doc) {
  auto blattansicht = doc.GetFirstView();
  return blattansicht ? blattansicht->GetNextView() : nullptr;
}

// An application call about one document (activate, open, close) names that document when
// it fails, so the user learns which one it was.
template <typename F>
auto fürDokument(const std::string& dokument, F&& aufruf) -> decltype(aufruf()) {
  try {
    return aufruf();
  } catch (const AutomationError& e) {
    if (e.target() == dokument) throw;
    throw AutomationError(e.member(), dokument, e.reason());
  }
}

// EditRebuild after a write. A thrown failure goes to the caller; what the member answers is
// not looked at.
void neuAufbauen(cad::Document& doc);

// After a failure while another document was active: the start document, named so for the
// user, made active again by `aktivieren` (which gives none when it cannot), and the failure
// thrown on with a sentence saying so, or saying which document is active now.
[[noreturn]] void startdokumentZurück(
    cad::Application& swApp, const std::string& name, const AutomationError& fehler,
    const std::function<std::shared_ptr<cad::Document>()>& aktivieren);

}  // namespace bk
