#pragma once

// A small session built in code: the documents most tests need, and the automation objects
// onto it.

#include <memory>
#include <string>
#include <vector>

#include "sim/automation.h"
#include "sim/session.h"

namespace bk::sim::test {

inline DocumentData part(std::string path, std::vector<std::string> configurations = {"Standard"},
                         bool loaded = true, bool visible = true) {
  DocumentData d;
  d.kind = cad::swDocPART;
  d.path = std::move(path);
  d.loaded = loaded;
  d.visible = visible;
  for (auto& name : configurations) d.configurations.push_back({name, {}, std::nullopt});
  d.activeConfiguration = d.configurations.front().name;
  d.volume = 0.001;
  d.density = 7850;
  return d;
}

inline DocumentData drawing(std::string path, std::vector<std::string> models, bool loaded = true,
                            std::string title = "") {
  DocumentData d;
  d.kind = cad::swDocDRAWING;
  d.path = std::move(path);
  d.title = std::move(title);
  d.loaded = loaded;
  d.visible = loaded;
  for (std::size_t i = 0; i < models.size(); ++i) {
    d.views.push_back({"Ansicht" + std::to_string(i + 1), models[i], "Standard", {}});
  }
  return d;
}

// Welle.SLDDRW (active) shows Welle.SLDPRT, which is loaded without a window; Lager.SLDDRW
// and Lager.SLDPRT are known but not loaded; Deckel.SLDPRT has a window and is shown by the
// never-saved Zeichnung4.
struct Workshop {
  Session session;
  Connector connector{session};
  std::shared_ptr<cad::Application> app;

  DocumentPtr welleDrw, wellePrt, lagerDrw, lagerPrt, deckel, zeichnung4;

  Workshop() {
    welleDrw = session.add(
        drawing(R"(C:\Konstruktion\Welle.SLDDRW)", {R"(C:\Konstruktion\Welle.SLDPRT)"}));
    wellePrt =
        session.add(part(R"(C:\Konstruktion\Welle.SLDPRT)", {"Standard", "lang"}, true, false));
    lagerDrw = session.add(
        drawing(R"(C:\Konstruktion\Lager.SLDDRW)", {R"(C:\Konstruktion\Lager.SLDPRT)"}, false));
    lagerPrt = session.add(part(R"(C:\Konstruktion\Lager.SLDPRT)", {"Standard"}, false, false));
    deckel = session.add(part(R"(C:\Konstruktion\Deckel.SLDPRT)"));
    zeichnung4 = session.add(drawing("", {R"(C:\Konstruktion\Deckel.SLDPRT)"}, true, "Zeichnung4"));
    session.activate(welleDrw);
    app = connector.attach();
    session.clearJournal();
  }

  std::shared_ptr<cad::Document> object(const DocumentPtr& doc) {
    return documentObject(session, doc);
  }
};

}  // namespace bk::sim::test
