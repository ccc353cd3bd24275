#pragma once

// The main window against a small simulated SolidWorks session and an in-memory lookup
// workbook: the world most core tests work in.

#include <memory>
#include <string>
#include <vector>

#include "core/titleblock/frm_bk_info.h"
#include "fakes.h"
#include "sim/automation.h"
#include "sim/session.h"

namespace bk::test {

inline constexpr const char* kWelleZng = R"(C:\Konstruktion\Welle.SLDDRW)";
inline constexpr const char* kWellePrt = R"(C:\Konstruktion\Welle.SLDPRT)";
inline constexpr const char* kDeckelPrt = R"(C:\Konstruktion\Deckel.SLDPRT)";
inline constexpr const char* kGetriebeAsm = R"(C:\Konstruktion\Getriebe.SLDASM)";

inline sim::Properties eigenschaften(
    const std::vector<std::pair<std::string, std::string>>& werte) {
  sim::Properties p;
  for (const auto& [name, wert] : werte) p.add(name, "Text", wert);
  return p;
}

inline sim::DocumentData teil(std::string pfad, std::vector<std::string> konfigurationen) {
  sim::DocumentData d;
  d.kind = cad::swDocPART;
  d.path = std::move(pfad);
  for (auto& name : konfigurationen) d.configurations.push_back({name, {}, std::nullopt});
  d.activeConfiguration = d.configurations.front().name;
  d.volume = 0.0000125;
  d.density = 7850;
  return d;
}

inline sim::DocumentData baugruppe(std::string pfad, std::vector<std::string> konfigurationen) {
  auto d = teil(std::move(pfad), std::move(konfigurationen));
  d.kind = cad::swDocASSEMBLY;
  d.mass = 2.5;
  return d;
}

inline sim::DocumentData zeichnung(std::string pfad, std::string modell, std::string konfiguration,
                                   std::string titel = "") {
  sim::DocumentData d;
  d.kind = cad::swDocDRAWING;
  d.path = std::move(pfad);
  d.title = std::move(titel);
  d.sheet.format = 8;
  d.sheet.scaleNumerator = 1;
  d.sheet.scaleDenominator = 2;
  if (!modell.empty())
    d.views.push_back({"Ansicht1", std::move(modell), std::move(konfiguration), {}});
  return d;
}

struct Büro {
  sim::Session session;
  sim::Connector connector{session};
  MemorySpreadsheet workbook;
  RecordingToolkit toolkit;
  FixedSystem system;
  Platform platform{connector, workbook, toolkit, system};
  FrmBkInfo w{platform};

  Büro() {
    workbook.list(3, {"H. Muster", "K. Schneider", "H. Muster"});
    workbook.list(4, {"Ra 3,2", "   ", "verzinkt"});
    workbook.list(5, {"S235JR", "C45", "AlMg3"}, {7850.0, 7850.5, 2660.0});
    workbook.list(6, {"Muster GmbH"});
    workbook.list(7, {"Lieferant Nord"});
    workbook.list(8, {"Eigenfertigung", "Zukaufteil", "Normteil"}, {"EF", "ZK", "NT"});
    workbook.list(9, {"1:1", "2:1"});
    workbook.list(11, {"6", "8", "9"}, {"A4", "A3", "A2"});
    // Format codes stand as numbers in the workbook.
    for (int row = 2; row <= 4; ++row) {
      auto& a = workbook.cells[11]["A" + std::to_string(row)];
      a = sheet::CellValue{std::stod(std::get<std::string>(a.value))};
    }
  }

  sim::DocumentPtr add(sim::DocumentData d, bool aktiv = false) {
    auto doc = session.add(std::move(d));
    if (aktiv) session.activate(doc);
    return doc;
  }

  // The usual pair: the shaft drawing (active) showing configuration "lang" of the shaft.
  void welle(sim::Properties zng = {}, sim::Properties prt = {}) {
    auto z = zeichnung(kWelleZng, kWellePrt, "lang");
    z.properties = std::move(zng);
    auto t = teil(kWellePrt, {"Standard", "lang"});
    t.properties = std::move(prt);
    t.visible = false;
    add(std::move(t));
    add(std::move(z), true);
  }

  std::vector<std::string> journal(const std::vector<std::string>& members = {}) const {
    return session.journalText(members);
  }
};

}  // namespace bk::test
