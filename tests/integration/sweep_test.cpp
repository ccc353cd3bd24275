// Every command that calls SolidWorks or the workbook, run once cleanly to record its calls and
// then once per call with that call failing: the failure is told once, nothing of the command
// is done after it but putting back and reactivating, the start document is active again, no
// property is lost, and the same command run again gives exactly the clean result. A second
// round makes every call that told it succeeded answer false, as SolidWorks does for what it
// refuses; where the failure came while another document was active, a third run has the start
// document fail to come back as well.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/abbruch.h"
#include "core/fits/frm_bk_passung.h"
#include "core/notices.h"
#include "core/platform/used_range.h"
#include "core/revisions/frm_bk_aenderungen.h"
#include "core/titleblock/catalogue.h"
#include "core/titleblock/frm_bk_info.h"
#include "core/workbook/workbook.h"
#include "integration/demo.h"

namespace bk {
namespace {

using test::FixedSystem;
using test::RecordingToolkit;

constexpr const char* kWelleZng = R"(C:\Konstruktion\Welle.SLDDRW)";
constexpr const char* kWellePrt = R"(C:\Konstruktion\Welle.SLDPRT)";
constexpr const char* kZahnradZng = R"(C:\Konstruktion\Zahnrad.SLDDRW)";
constexpr const char* kZahnradPrt = R"(C:\Konstruktion\Zahnrad.SLDPRT)";
constexpr const char* kGetriebeZng = R"(C:\Konstruktion\Getriebe.SLDDRW)";
constexpr const char* kGetriebeAsm = R"(C:\Konstruktion\Getriebe.SLDASM)";

// The lookup workbook with a journal of every operation and one operation made to fail, as
// the simulation does for SolidWorks.
class Mappe : public sheet::Spreadsheet {
 public:
  explicit Mappe(sheet::Spreadsheet& echt) : echt_(echt) {}

  std::vector<std::string> journal;
  // Index into the journal of the operation that is to throw; none: all go through.
  std::optional<std::size_t> scheitern;
  // Where the SolidWorks journal stood when the operation failed.
  std::function<std::size_t()> swStand;
  std::optional<std::size_t> swStandBeimFehler;

  void aufruf(const std::string& text, const std::string& mitglied, const std::string& ziel) {
    journal.push_back(text);
    if (scheitern && *scheitern == journal.size() - 1) {
      scheitern.reset();
      if (swStand) swStandBeimFehler = swStand();
      throw AutomationError(mitglied, ziel, "eingespielt");
    }
  }

  std::shared_ptr<sheet::Application> startInstance() override {
    aufruf("startInstance", "CreateObject", "Excel.Application");
    return std::make_shared<Instanz>(*this, echt_.startInstance());
  }
  std::shared_ptr<sheet::Workbook> bind(const std::string& pfad) override {
    aufruf("bind(" + pfad + ")", "GetObject", pfad);
    auto buch = echt_.bind(pfad);
    return buch ? std::make_shared<Buch>(*this, std::move(buch), pfad) : nullptr;
  }

 private:
  // Offers where the cells end as the reader underneath does.
  class Blatt : public sheet::Worksheet, public sheet::UsedRange {
   public:
    Blatt(Mappe& m, std::shared_ptr<sheet::Worksheet> echt, std::string ziel)
        : m_(m), echt_(std::move(echt)), ziel_(std::move(ziel)) {}
    sheet::CellValue Range(const std::string& adresse) override {
      m_.aufruf("Range(" + ziel_ + ", " + adresse + ")", "Range", ziel_);
      return echt_->Range(adresse);
    }
    std::int32_t LastUsedRow() override {
      m_.aufruf("LastUsedRow(" + ziel_ + ")", "LastUsedRow", ziel_);
      auto* bereich = dynamic_cast<sheet::UsedRange*>(echt_.get());
      return bereich ? bereich->LastUsedRow() : sheet::kZeilenJeBlatt;
    }

   private:
    Mappe& m_;
    std::shared_ptr<sheet::Worksheet> echt_;
    std::string ziel_;
  };
  class Buch : public sheet::Workbook {
   public:
    Buch(Mappe& m, std::shared_ptr<sheet::Workbook> echt, std::string pfad)
        : m_(m), echt_(std::move(echt)), pfad_(std::move(pfad)) {}
    std::shared_ptr<sheet::Worksheet> Worksheets(std::int16_t position) override {
      const std::string ziel = pfad_ + ", Arbeitsblatt " + std::to_string(position);
      m_.aufruf("Worksheets(" + std::to_string(position) + ")", "Worksheets", ziel);
      auto blatt = echt_->Worksheets(position);
      return blatt ? std::make_shared<Blatt>(m_, std::move(blatt), ziel) : nullptr;
    }
    void Close() override {
      m_.aufruf("Close", "Close", pfad_);
      echt_->Close();
    }

   private:
    Mappe& m_;
    std::shared_ptr<sheet::Workbook> echt_;
    std::string pfad_;
  };
  class Instanz : public sheet::Application {
   public:
    Instanz(Mappe& m, std::shared_ptr<sheet::Application> echt) : m_(m), echt_(std::move(echt)) {}
    void Visible(bool wert) override {
      m_.aufruf(wert ? "Visible(true)" : "Visible(false)", "Visible", "Excel.Application");
      echt_->Visible(wert);
    }
    void DisplayAlerts(bool wert) override {
      m_.aufruf(wert ? "DisplayAlerts(true)" : "DisplayAlerts(false)", "DisplayAlerts",
                "Excel.Application");
      echt_->DisplayAlerts(wert);
    }
    void WorkbooksOpen(const std::string& pfad) override {
      m_.aufruf("WorkbooksOpen(" + pfad + ")", "Workbooks.Open", pfad);
      echt_->WorkbooksOpen(pfad);
    }
    void Quit() override {
      m_.aufruf("Quit", "Quit", "Excel.Application");
      echt_->Quit();
    }

   private:
    Mappe& m_;
    std::shared_ptr<sheet::Application> echt_;
  };

  sheet::Spreadsheet& echt_;
};

// One reader of the sample workbook for all worlds: it parses the file once.
sheet::Spreadsheet& beispielmappe() {
  static xls::Spreadsheet mappe;
  return mappe;
}

// The demo session with two drawings more, so every kind of referenced document is there: the
// gear's drawing saved (a part with one configuration), and a drawing of the gearbox. Loaded
// once; each world gets its own copy of the documents.
const sim::Session& vorlage() {
  static const auto session = [] {
    auto s = std::make_unique<sim::Session>();
    sim::loadSession(*s, BK_DEMO_SESSION_FILE);
    s->saveAs(s->findByTitle("Zeichnung4"), kZahnradZng);
    sim::DocumentData getriebe;
    getriebe.kind = cad::swDocDRAWING;
    getriebe.path = kGetriebeZng;
    getriebe.sheet.format = 6;
    getriebe.views.push_back({"Vorderansicht", kGetriebeAsm, "Standard", {}});
    getriebe.properties.add("Benennung", "Text", "Getriebe");
    getriebe.properties.add("Datum", "Date", "03.11.2026");
    s->add(std::move(getriebe));
    return s;
  }();
  return *session;
}

struct Welt {
  sim::Session session;
  sim::Connector connector{session};
  Mappe mappe{beispielmappe()};
  RecordingToolkit toolkit;
  FixedSystem system;
  Platform platform{connector, mappe, toolkit, system};
  FrmBkInfo w{platform};
  FrmBkPassung f{platform};
  FrmBkÄnderungen ä{platform};

  Welt() {
    for (const auto& d : vorlage().documents()) session.add(*d);
    system.directory = std::filesystem::path(BK_WORKBOOK_FILE).parent_path().string();
    session.activate(session.findByPath(kWelleZng));
    mappe.swStand = [this] { return session.journal().size(); };
  }

  // The tool's start: the main window's load.
  void starten() {
    ausführen(toolkit, [this] { w.Form_Load(); });
  }

  // Activates a document and reads it, as the user does before a command.
  void aktivieren(const char* pfad) {
    session.activate(session.findByPath(pfad));
    ausführen(toolkit, [this] { w.cmdBkAuslesen_Click(); });
  }
};

// A document as the sweep compares it: everything but the rebuild count, in text.
std::vector<std::string> zustand(const sim::Session& s) {
  std::vector<std::string> out;
  auto eigenschaften = [&](const std::string& wo, const sim::Properties& p) {
    for (const auto& e : p.items) out.push_back(wo + e.name + " (" + e.type + ") = " + e.value);
  };
  for (const auto& d : s.documents()) {
    const std::string name = (d->path.empty() ? d->title : d->path) + ": ";
    out.push_back(name + (d->loaded ? "geladen" : "nicht geladen") +
                  (d->visible ? ", Fenster" : "") + (s.active() == d ? ", aktiv" : "") +
                  ", Konfiguration " + d->activeConfiguration + ", Dichte " +
                  std::to_string(d->density));
    eigenschaften(name, d->properties);
    for (const auto& c : d->configurations) eigenschaften(name + c.name + "/", c.properties);
    for (const auto& l : d->layers)
      out.push_back(name + "Layer " + l.name + (l.visible ? " an" : " aus"));
    eigenschaften(name + "nach Rebuild: ", d->rebuiltProperties);
  }
  return out;
}

// Which properties each document holds, per scope.
std::set<std::string> eigenschaftsnamen(const sim::Session& s) {
  std::set<std::string> out;
  for (const auto& d : s.documents()) {
    const std::string name = d->path.empty() ? d->title : d->path;
    for (const auto& e : d->properties.items) out.insert(name + ": " + e.name);
    for (const auto& c : d->configurations) {
      for (const auto& e : c.properties.items) out.insert(name + "/" + c.name + ": " + e.name);
    }
  }
  return out;
}

// What the three windows show.
std::vector<std::string> fenster(Welt& welt) {
  std::vector<std::string> out;
  for (const auto& feld : feldkatalog()) out.push_back(feldtext(welt.w, feld));
  for (auto box : {&FrmBkInfo::txtBkAktDok, &FrmBkInfo::txtBkAktMod, &FrmBkInfo::txtBkAktKonf,
                   &FrmBkInfo::txtBkMaßstab1}) {
    out.push_back((welt.w.*box).text);
  }
  for (auto box :
       {&FrmBkInfo::cmbBkModellierer, &FrmBkInfo::cmbBkKonstrukteur, &FrmBkInfo::cmbBkOberfläche,
        &FrmBkInfo::cmbBKWerkstoff, &FrmBkInfo::cmbBkAuftraggeber, &FrmBkInfo::cmbBKLieferant,
        &FrmBkInfo::cmbBKBQS, &FrmBkInfo::cmbBkMaßstab2, &FrmBkInfo::cmbBkMaßstab3,
        &FrmBkInfo::cmbBkKonstrukteurgepr}) {
    out.push_back((welt.w.*box).text + " [" + std::to_string((welt.w.*box).items.size()) + "]");
  }
  out.push_back(welt.w.KonfigName);
  for (int k = 1; k <= kPassungszeilen; ++k) {
    for (auto s : {Passungsspalte::Paßmaß, Passungsspalte::Passung, Passungsspalte::OAb,
                   Passungsspalte::UAb}) {
      out.push_back(welt.f.text(s, k));
    }
    out.push_back(std::to_string(welt.f.cmbBkPassung[k - 1].items.size()));
  }
  for (int i = 1; i <= kÄnderungszeilen; ++i) {
    for (auto s : {Änderungsspalte::Änderung, Änderungsspalte::Datum, Änderungsspalte::Name}) {
      out.push_back(welt.ä.text(s, i));
    }
  }
  return out;
}

const std::set<std::string> kErfolg = {
    "Die Daten wurden eingetragen",
    "Die Dichte wurde erfolgreich eingetragen",
    "Die Daten wurden ausgelesen",
    "Die Daten in den Auswahlfeldern wurden aktualisiert",
};

bool erfolg(const std::pair<std::string, std::string>& meldung) {
  return kErfolg.count(meldung.second) > 0 ||
         meldung.second.rfind("Für folgende Passungen sind keine Textfelder frei", 0) == 0;
}

// A call site: the index-th SolidWorks call or workbook operation of the clean run.
struct Stelle {
  bool mappe = false;
  std::size_t index = 0;
  sim::Call call;         // SolidWorks
  std::string operation;  // workbook
  // The call answers false, as SolidWorks does for what it refuses, instead of throwing.
  bool ablehnen = false;
};

// Refusals the steps tell with a notice of their own and go on without: the density, and
// the configuration the volume step asks for.
bool selbstGemeldet(const Stelle& s) {
  return s.ablehnen &&
         (s.call.member == "SetUserPreferenceDoubleValue" || s.call.member == "ShowConfiguration");
}

struct Befehl {
  std::string name;
  std::function<void(Welt&)> vorbereiten;
  std::function<void(Welt&)> befehl;
  // Failures the command handles itself by design, with a notice of its own, and goes on.
  std::function<bool(const Stelle&)> absichtlich = [](const Stelle&) { return false; };
  // The refresh checks the workbook after its success notice.
  bool prüftDanach = false;
  // SolidWorks also lists all properties in one call, as newer versions do.
  bool listen = false;
};

std::ostream& operator<<(std::ostream& os, const Befehl& b) {
  return os << b.name;
}

void titelblatt(Welt& welt, const char* pfad, bool erzeugen) {
  welt.starten();
  if (std::string(pfad) != kWelleZng) welt.aktivieren(pfad);
  welt.w.cmbBKWerkstoff.text = "C45";
  welt.w.chkGenProp.checked = erzeugen;
}

bool masse(const Stelle& s) {
  return !s.mappe && s.call.member == "GetMassProperties";
}

// The refresh goes on without its workbook when the batch cannot start, set up or bind it
// (startInstance, DisplayAlerts, Visible, bind).
bool stapelDerAktualisierung(const Stelle& s) {
  return s.mappe && s.index < 4;
}

std::vector<Befehl> befehle() {
  std::vector<Befehl> out;
  struct Dokument {
    const char* name;
    const char* pfad;
  };
  for (bool erzeugen : {true, false}) {
    const std::string modus = erzeugen ? ", erzeugen" : ", zuweisen";
    for (const auto& d : {Dokument{"Zeichnung und Teil mit Konfigurationen", kWelleZng},
                          Dokument{"Zeichnung und Teil mit einer Konfiguration", kZahnradZng},
                          Dokument{"Zeichnung und Baugruppe", kGetriebeZng}}) {
      out.push_back({std::string(d.name) + modus,
                     [d, erzeugen](Welt& w) { titelblatt(w, d.pfad, erzeugen); },
                     [](Welt& w) { w.w.cmdBkEintragenBeenden_Click(); }, masse});
    }
    for (const auto& d : {Dokument{"aktives Dokument: Zeichnung", kWelleZng},
                          Dokument{"aktives Dokument: Teil, eine Konfiguration", kZahnradPrt},
                          Dokument{"aktives Dokument: Teil mit Konfigurationen", kWellePrt},
                          Dokument{"aktives Dokument: Baugruppe", kGetriebeAsm}}) {
      out.push_back({std::string(d.name) + modus,
                     [d, erzeugen](Welt& w) { titelblatt(w, d.pfad, erzeugen); },
                     [](Welt& w) { w.w.cmdBkEintragen_Click(); }, masse});
    }
    out.push_back({"Passungen eintragen" + modus,
                   [erzeugen](Welt& w) {
                     ausführen(w.toolkit, [&] { w.f.Form_Load(); });
                     w.f.txtBkPaßmaß[2].text = "40";
                     w.f.chkGenPropPas.checked = erzeugen;
                   },
                   [](Welt& w) { w.f.cmdBkPasEintrag_Click(); }});
    out.push_back({"Änderungen eintragen" + modus,
                   [erzeugen](Welt& w) {
                     ausführen(w.toolkit, [&] { w.ä.Form_Load(); });
                     w.ä.txtBkÄnderung[1].text = "Bohrung geändert";
                     w.ä.chkGenPropÄnd.checked = erzeugen;
                   },
                   [](Welt& w) { w.ä.cmdBkÄndEintrag_Click(); }});
  }
  out.push_back({"Dichte aus der Zeichnung", [](Welt& w) { titelblatt(w, kWelleZng, true); },
                 [](Welt& w) { w.w.cmdBkDichte_Click(); }});
  out.push_back({"Dichte ins aktive Teil", [](Welt& w) { titelblatt(w, kZahnradPrt, true); },
                 [](Welt& w) { w.w.cmdBkDichte_Click(); }});
  out.push_back(
      {"Volumen eines Teils", [](Welt&) {}, [](Welt& w) { w.w.cmdBkVolumen_Click(); }, masse});
  out.push_back({"Volumen einer Baugruppe",
                 [](Welt& w) {
                   w.starten();
                   w.aktivieren(kGetriebeZng);
                 },
                 [](Welt& w) { w.w.cmdBkVolumen_Click(); }, masse});
  out.push_back({"Auswahlfelder aktualisieren", [](Welt& w) { w.starten(); },
                 [](Welt& w) { w.w.cmdBkTabAktual_Click(); }, stapelDerAktualisierung, true});
  out.push_back({"Lesen: Zeichnung", [](Welt& w) { w.starten(); },
                 [](Welt& w) { w.w.cmdBkAuslesen_Click(); }});
  out.push_back({"Lesen: Teil mit Konfigurationen",
                 [](Welt& w) {
                   w.starten();
                   w.session.activate(w.session.findByPath(kWellePrt));
                 },
                 [](Welt& w) { w.w.cmdBkAuslesen_Click(); }});
  out.push_back({"Lesen: Baugruppe",
                 [](Welt& w) {
                   w.starten();
                   w.session.activate(w.session.findByPath(kGetriebeAsm));
                 },
                 [](Welt& w) { w.w.cmdBkAuslesen_Click(); }});
  out.push_back({"Passungen suchen",
                 [](Welt& w) { ausführen(w.toolkit, [&] { w.f.Form_Load(); }); },
                 [](Welt& w) { w.f.cmdBkPassuchen_Click(); }});
  // Each once more where SolidWorks also lists all properties of a kind in one call.
  const std::size_t einzeln = out.size();
  for (std::size_t i = 0; i < einzeln; ++i) {
    Befehl b = out[i];
    b.name += ", mit Liste";
    b.listen = true;
    out.push_back(std::move(b));
  }
  return out;
}

// What a clean run of a command gives.
struct Lauf {
  std::vector<sim::Call> calls;
  std::vector<std::string> operationen;
  test::Meldungen meldungen;
  std::vector<std::string> zustand;
  std::vector<std::string> fenster;
  std::set<std::string> entfernt;  // properties there before and gone after
};

void bereit(Welt& welt, const Befehl& b) {
  welt.session.setListsProperties(b.listen);
  b.vorbereiten(welt);
  ASSERT_EQ(std::count_if(welt.toolkit.shown.begin(), welt.toolkit.shown.end(),
                          [](auto& m) { return m.first == kFehlertitel; }),
            0)
      << "the preparation itself failed";
  welt.toolkit.shown.clear();
  welt.session.clearJournal();
  welt.mappe.journal.clear();
}

Lauf laufen(Welt& welt, const Befehl& b) {
  ausführen(welt.toolkit, [&] { b.befehl(welt); });
  Lauf lauf;
  lauf.calls.assign(welt.session.journal().begin(), welt.session.journal().end());
  lauf.operationen = welt.mappe.journal;
  lauf.meldungen = welt.toolkit.shown;
  lauf.zustand = zustand(welt.session);
  lauf.fenster = fenster(welt);
  return lauf;
}

// The document a failure message must name for a call site.
std::string dokumentZu(const Stelle& s) {
  if (s.mappe) {
    return s.operation == "startInstance" || s.operation.rfind("Visible", 0) == 0 ||
                   s.operation.rfind("DisplayAlerts", 0) == 0 || s.operation == "Quit"
               ? "Excel.Application"
               : mappe::kDateiname;
  }
  const std::string& ziel = s.call.target;
  if (ziel == "SldWorks") {
    static const std::set<std::string> umDokument{"ActivateDoc2", "OpenDoc", "ActivateDoc",
                                                  "CloseDoc"};
    return umDokument.count(s.call.member) ? s.call.args.at(0) : "SldWorks";
  }
  return ziel.substr(0, ziel.find('/'));
}

std::string mitgliedZu(const Stelle& s) {
  if (!s.mappe) return s.call.member;
  const std::string& o = s.operation;
  if (o == "startInstance") return "CreateObject";
  if (o.rfind("bind(", 0) == 0) return "GetObject";
  if (o.rfind("WorkbooksOpen", 0) == 0) return "Workbooks.Open";
  return o.substr(0, o.find('('));
}

class Sweep : public testing::TestWithParam<Befehl> {};

// The figure over every command swept in this run.
struct Summe {
  std::size_t gesund = 0, alle = 0;
};
Summe& summe() {
  static Summe s;
  return s;
}

class SummeZeigen : public testing::Environment {
 public:
  void TearDown() override {
    if (summe().alle == 0) return;
    std::printf("[ sites    ] all commands swept: %zu sound of %zu\n", summe().gesund,
                summe().alle);
  }
};
const auto* const kSummeZeigen = testing::AddGlobalTestEnvironment(new SummeZeigen);

TEST_P(Sweep, EveryFailingCallLeavesASoundState) {
  const Befehl& b = GetParam();
  Welt sauber;
  bereit(sauber, b);
  const auto startdokument = sauber.session.active();
  ASSERT_NE(startdokument, nullptr);
  const auto sauberVorher = eigenschaftsnamen(sauber.session);
  Lauf clean = laufen(sauber, b);
  const auto sauberNachher = eigenschaftsnamen(sauber.session);
  std::set_difference(sauberVorher.begin(), sauberVorher.end(), sauberNachher.begin(),
                      sauberNachher.end(), std::inserter(clean.entfernt, clean.entfernt.end()));
  ASSERT_TRUE(std::none_of(clean.meldungen.begin(), clean.meldungen.end(), [](auto& m) {
    return m.first == kFehlertitel;
  })) << clean.meldungen.front().second;

  // The workbook check of a refresh by its button starts with the last bind before the
  // refresh closes its workbook: it reads the copy the refresh holds open.
  std::size_t prüfbeginn = clean.operationen.size();
  std::size_t prüfende = clean.operationen.size();
  if (b.prüftDanach) {
    const auto close = std::find(clean.operationen.begin(), clean.operationen.end(), "Close");
    ASSERT_NE(close, clean.operationen.end());
    prüfende = static_cast<std::size_t>(close - clean.operationen.begin());
    const auto bind = std::find_if(std::make_reverse_iterator(close), clean.operationen.rend(),
                                   [](const std::string& o) { return o.rfind("bind(", 0) == 0; });
    ASSERT_NE(bind, clean.operationen.rend());
    prüfbeginn = static_cast<std::size_t>(clean.operationen.rend() - bind - 1);
  }
  const auto inDerPrüfung = [&](const Stelle& s) {
    return s.mappe && s.index >= prüfbeginn && s.index < prüfende;
  };

  std::vector<Stelle> stellen;
  for (std::size_t i = 0; i < clean.calls.size(); ++i)
    stellen.push_back({false, i, clean.calls[i], {}});
  std::size_t ausgelassen = 0;
  for (std::size_t i = 0; i < clean.operationen.size(); ++i) {
    // The check reads some ten thousand cells, each run up to its failure: of a run of reads
    // in one worksheet the first and the last stand for the others, every other operation is
    // swept.
    const auto& o = clean.operationen;
    const auto blattVon = [&](std::size_t k) {
      return o[k].rfind("Range(", 0) == 0 ? o[k].substr(0, o[k].rfind(',')) : std::string();
    };
    if (i >= prüfbeginn && i < prüfende && !blattVon(i).empty() && i > 0 && i + 1 < o.size() &&
        blattVon(i - 1) == blattVon(i) && blattVon(i + 1) == blattVon(i)) {
      ++ausgelassen;
      continue;
    }
    stellen.push_back({true, i, {}, o[i]});
  }
  // Second round: every call that told it succeeded answers false instead.
  std::size_t ablehnungen = 0;
  for (std::size_t i = 0; i < clean.calls.size(); ++i) {
    if (clean.calls[i].answer != true) continue;
    stellen.push_back({false, i, clean.calls[i], {}, true});
    ++ablehnungen;
  }
  ASSERT_GT(stellen.size(), 10u);
  std::printf("[ sites    ] %s: %zu (SolidWorks %zu, Arbeitsmappe %zu, refusals %zu",
              b.name.c_str(), stellen.size(), clean.calls.size(),
              clean.operationen.size() - ausgelassen, ablehnungen);
  if (ausgelassen) std::printf("; of the check's cell reads %zu left out", ausgelassen);
  std::printf(")\n");
  std::fflush(stdout);

  // A site is sound when none of the checks below fails for it; the unsound ones are told
  // in full, the first few of them.
  std::size_t gesund = 0, erzählt = 0;
  std::size_t doppelt = 0;  // sites also swept with the start document not coming back
  for (const Stelle& s : stellen) {
    testing::TestPartResultArray befunde;
    {
      testing::ScopedFakeTestPartResultReporter abfangen(
          testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &befunde);
      [&] {
        SCOPED_TRACE(s.mappe      ? "Arbeitsmappe: " + s.operation
                     : s.ablehnen ? "SolidWorks lehnt ab: " + s.call.text()
                                  : "SolidWorks: " + s.call.text());
        Welt welt;
        bereit(welt, b);
        ASSERT_EQ(welt.session.active(), welt.session.findByPath(startdokument->path));
        const auto vorher = eigenschaftsnamen(welt.session);
        std::size_t fehlerStand = s.index;
        int vorige = 0;
        for (std::size_t i = 0; !s.mappe && i < s.index; ++i) {
          if (clean.calls[i].member == s.call.member && clean.calls[i].target == s.call.target) {
            ++vorige;
          }
        }
        // Whether another document than the start document was active when the call failed.
        bool fremd = false;
        if (s.mappe) {
          welt.mappe.scheitern = s.index;
        } else {
          // The fault sees each matching call; the last it sees is the one that fails.
          const auto merken = [&welt, &fremd, &startdokument](const sim::Call&) {
            welt.mappe.swStandBeimFehler = welt.mappe.journal.size();
            fremd = welt.session.active() != welt.session.findByPath(startdokument->path);
            return true;
          };
          welt.session.inject(
              s.ablehnen
                  ? sim::Fault::refusing(s.call.member, s.call.target, vorige + 1, merken)
                  : sim::Fault(s.call.member, s.call.target, vorige + 1, "eingespielt", merken));
        }
        ausführen(welt.toolkit, [&] { b.befehl(welt); });
        const auto& shown = welt.toolkit.shown;
        const auto fehler = std::count_if(shown.begin(), shown.end(),
                                          [](auto& m) { return m.first == kFehlertitel; });

        if (selbstGemeldet(s)) {
          // Told by the step, naming what was refused and the document; the command goes on
          // without it and says nothing of a density it did not set.
          EXPECT_EQ(fehler, 0);
          const bool dichte = s.call.member == "SetUserPreferenceDoubleValue";
          const std::string merkmal = dichte
                                          ? "SolidWorks hat die Dichte " + s.call.args.at(1)
                                          : "hat keine Konfiguration »" + s.call.args.at(0) + "«";
          test::Meldungen ohne;
          int notiz = 0;
          for (const auto& m : shown) {
            if (m.second.find(merkmal) == std::string::npos) {
              ohne.push_back(m);
              continue;
            }
            ++notiz;
            EXPECT_NE(m.second.find(dokumentZu(s)), std::string::npos) << m.second;
          }
          EXPECT_EQ(notiz, 1) << merkmal;
          test::Meldungen erwartet;
          for (const auto& m : clean.meldungen) {
            if (m.second != "Die Dichte wurde erfolgreich eingetragen") erwartet.push_back(m);
          }
          EXPECT_EQ(ohne, erwartet);
        } else if (s.ablehnen && s.call.member == "EditRebuild") {
          // The rebuild's answer is not looked at: everything was written, and said so.
          EXPECT_EQ(shown, clean.meldungen);
        } else if (inDerPrüfung(s) && s.operation == "Worksheets(11)") {
          // A last worksheet that does not answer is, to the check, one that is missing: it
          // tells so in its notice of findings after the refresh's own.
          EXPECT_EQ(fehler, 0);
          EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), erfolg));
          EXPECT_NE(shown.back().second.find("statt 11 Arbeitsblätter"), std::string::npos)
              << shown.back().second;
        } else if (inDerPrüfung(s) && s.operation == "Worksheets(12)") {
          // The check asks for a twelfth worksheet, which the sample has not: failing is the
          // answer.
          EXPECT_EQ(shown, clean.meldungen);
        } else if (!s.mappe && s.call.member == "GetAll3") {
          // Without the list each property is read by its own call: nothing else changes.
          EXPECT_EQ(shown, clean.meldungen);
          EXPECT_EQ(zustand(welt.session), clean.zustand);
          EXPECT_EQ(fenster(welt), clean.fenster);
          EXPECT_GT(
              welt.session.journalText({"CustomInfo", "CustomInfo2", "GetCustomInfoNames2"}).size(),
              0u);
        } else if (b.absichtlich(s)) {
          if (masse(s)) {
            // The volume step tells missing mass properties itself and the command goes on.
            EXPECT_EQ(fehler, 0);
            test::Meldungen ohne;
            int notiz = 0;
            for (const auto& m : shown) {
              if (m.second.find("keine Masseneigenschaften") != std::string::npos) {
                ++notiz;
              } else {
                ohne.push_back(m);
              }
            }
            EXPECT_EQ(notiz, 1);
            EXPECT_EQ(ohne, clean.meldungen);
          } else {
            // The refresh without its workbook: one box says what is left out, and it goes on.
            ASSERT_EQ(fehler, 1);
            const auto& box = *std::find_if(shown.begin(), shown.end(),
                                            [](auto& m) { return m.first == kFehlertitel; });
            EXPECT_NE(box.second.find("»" + mitgliedZu(s) + "«"), std::string::npos) << box.second;
            EXPECT_NE(box.second.find("wurden nicht aus der Tabelle gelesen"), std::string::npos);
            EXPECT_TRUE(std::none_of(shown.begin(), shown.end(), erfolg));
          }
        } else {
          ASSERT_EQ(fehler, 1) << (shown.empty() ? "no message" : shown.back().second);
          const auto box = std::find_if(shown.begin(), shown.end(),
                                        [](auto& m) { return m.first == kFehlertitel; });
          EXPECT_NE(box->second.find("»" + mitgliedZu(s) + "«"), std::string::npos) << box->second;
          EXPECT_NE(box->second.find(dokumentZu(s)), std::string::npos) << box->second;
          if (s.ablehnen) {
            // Told as a refusal, with the property and the value SolidWorks would not take.
            EXPECT_NE(box->second.find("SolidWorks hat "), std::string::npos) << box->second;
            const auto& a = s.call.args;
            if (s.call.member == "AddCustomInfo" || s.call.member == "AddCustomInfo3") {
              const std::size_t n = s.call.member == "AddCustomInfo" ? 0 : 1;
              EXPECT_NE(box->second.find("»" + a.at(n) + "«"), std::string::npos) << box->second;
              EXPECT_NE(box->second.find("»" + a.back() + "«"), std::string::npos) << box->second;
            } else if (!a.empty()) {
              EXPECT_NE(box->second.find("»" + a.back() + "«"), std::string::npos) << box->second;
            }
          }
          if (inDerPrüfung(s)) {
            // The refresh itself was done and said so; the failed check is the last word.
            EXPECT_TRUE(std::any_of(shown.begin(), box, erfolg));
            EXPECT_EQ(box + 1, shown.end());
          } else {
            EXPECT_TRUE(std::none_of(shown.begin(), shown.end(), erfolg)) << box->second;
          }

          // After the failure: only putting back and making the start document active again.
          const auto& journal = welt.session.journal();
          if (s.mappe) {
            ASSERT_TRUE(welt.mappe.swStandBeimFehler.has_value());
            fehlerStand = *welt.mappe.swStandBeimFehler;
            // The check tells a worksheet that failed from one that is missing by asking for
            // the ones after it; it reads, it changes nothing.
            const bool blätterZählen = inDerPrüfung(s) && s.operation.rfind("Worksheets(", 0) == 0;
            for (std::size_t i = s.index + 1; i < welt.mappe.journal.size(); ++i) {
              const auto& o = welt.mappe.journal[i];
              EXPECT_TRUE(o == "Close" || o == "Visible(false)" || o == "Quit" ||
                          (blätterZählen && o.rfind("Worksheets(", 0) == 0))
                  << "after the failure: " << o;
            }
          } else {
            ASSERT_GT(journal.size(), s.index);
            EXPECT_TRUE(s.ablehnen ? journal[s.index].refused : journal[s.index].failed);
            fehlerStand = s.index + 1;
            ASSERT_TRUE(welt.mappe.swStandBeimFehler.has_value());
            for (std::size_t i = *welt.mappe.swStandBeimFehler; i < welt.mappe.journal.size();
                 ++i) {
              const auto& o = welt.mappe.journal[i];
              EXPECT_TRUE(o == "Close" || o == "Visible(false)" || o == "Quit")
                  << "after the failure: " << o;
            }
          }
          for (std::size_t i = fehlerStand; i < journal.size(); ++i) {
            const sim::Call& c = journal[i];
            // Putting back, and reading the document's name for the message.
            const bool zurück = c.member == "DeleteCustomInfo2" || c.member == "AddCustomInfo3" ||
                                c.member == "GetTitle";
            const bool start =
                (c.member == "ActivateDoc2" && c.args.at(0) == startdokument->path) ||
                (c.member == "ActivateDoc" && c.args.at(0) == startdokument->title) ||
                (c.member == "visible" && c.target == startdokument->title && c.assigned == "true");
            EXPECT_TRUE(zurück || start) << "after the failure: " << c.text();
          }
        }

        EXPECT_EQ(welt.session.active(), welt.session.findByPath(startdokument->path));
        const auto nachher = eigenschaftsnamen(welt.session);
        // Gone may be only what the command itself removes when it runs to its end.
        for (const auto& name : vorher) {
          if (clean.entfernt.count(name)) continue;
          EXPECT_EQ(nachher.count(name), 1u) << "lost: " << name;
        }

        // The same command once more, without the fault: exactly the clean result.
        welt.session.clearFaults();
        welt.toolkit.shown.clear();
        welt.session.clearJournal();
        welt.mappe.journal.clear();
        const Lauf wieder = laufen(welt, b);
        EXPECT_EQ(wieder.meldungen, clean.meldungen);
        EXPECT_EQ(wieder.zustand, clean.zustand);
        EXPECT_EQ(wieder.fenster, clean.fenster);

        // A list that could not be read is no failure: the command went on by name.
        if (s.mappe || s.ablehnen || !fremd || s.call.member == "GetAll3") return;
        // Once more, with making the start document active again failing as well: the one box
        // says which document is active now, and still no property is lost.
        Welt zweite;
        bereit(zweite, b);
        const auto start = zweite.session.findByPath(startdokument->path);
        const auto vorher2 = eigenschaftsnamen(zweite.session);
        int gezählt = 0;
        bool gescheitert = false;
        zweite.session.inject(sim::Fault(s.call.member, s.call.target, vorige + 1, "eingespielt",
                                         [&](const sim::Call&) {
                                           gescheitert = ++gezählt == vorige + 1;
                                           return true;
                                         }));
        const auto zurStart = [&](const sim::Call& c) {
          return gescheitert && (c.args.at(0) == start->path || c.args.at(0) == start->title);
        };
        zweite.session.inject(sim::Fault("ActivateDoc2", "", 0, "eingespielt", zurStart));
        zweite.session.inject(sim::Fault("ActivateDoc", "", 0, "eingespielt", zurStart));
        ausführen(zweite.toolkit, [&] { b.befehl(zweite); });
        const auto& gezeigt = zweite.toolkit.shown;
        ASSERT_EQ(std::count_if(gezeigt.begin(), gezeigt.end(),
                                [](auto& m) { return m.first == kFehlertitel; }),
                  1);
        const auto& box = *std::find_if(gezeigt.begin(), gezeigt.end(),
                                        [](auto& m) { return m.first == kFehlertitel; });
        EXPECT_EQ(box.second.rfind("»" + mitgliedZu(s) + "«", 0), 0u) << box.second;
        EXPECT_TRUE(std::none_of(gezeigt.begin(), gezeigt.end(), erfolg)) << box.second;
        const auto aktiv = zweite.session.active();
        EXPECT_NE(aktiv, start) << box.second;
        ASSERT_NE(aktiv, nullptr);
        EXPECT_NE(box.second.find("ließ sich nicht wieder aktivieren; aktiv ist jetzt »" +
                                  aktiv->title + "«."),
                  std::string::npos)
            << box.second;
        const auto nachher2 = eigenschaftsnamen(zweite.session);
        for (const auto& name : vorher2) {
          if (clean.entfernt.count(name)) continue;
          EXPECT_EQ(nachher2.count(name), 1u) << "lost: " << name;
        }
        ++doppelt;
      }();
    }
    if (befunde.size() == 0) {
      ++gesund;
      continue;
    }
    if (erzählt++ >= 3) continue;
    for (int i = 0; i < befunde.size(); ++i) {
      const auto& r = befunde.GetTestPartResult(i);
      ADD_FAILURE_AT(r.file_name() ? r.file_name() : __FILE__, r.line_number()) << r.message();
    }
  }
  std::printf(
      "[ sites    ] %s: %zu sound of %zu (%zu of them also with the start document "
      "failing to come back)\n",
      b.name.c_str(), gesund, stellen.size(), doppelt);
  summe().gesund += gesund;
  summe().alle += stellen.size();
  EXPECT_EQ(gesund, stellen.size()) << "unsound call sites of " << b.name;
}

INSTANTIATE_TEST_SUITE_P(Commands, Sweep, testing::ValuesIn(befehle()),
                         [](const testing::TestParamInfo<Befehl>& info) {
                           std::string name;
                           for (unsigned char c : info.param.name) {
                             name += std::isalnum(c) && c < 0x80 ? static_cast<char>(c) : '_';
                           }
                           return std::to_string(info.index) + "_" + name;
                         });

}  // namespace
}  // namespace bk
