// The three windows' commands through COM against the test servers, each compared with the
// same command in-process on the same session and workbook.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>

#include "core/compare/frm_bk_vergleich.h"
#include "core/fits/frm_bk_passung.h"
#include "core/notices.h"
#include "core/revisions/frm_bk_aenderungen.h"
#include "core/titleblock/frm_bk_info.h"
#include "world.h"

namespace bk {
namespace {

using test::ComOffice;
using test::LocalOffice;

using test::kWellePrt;
using test::kWelleZng;

// Everything the main window shows: texts, list entries, check boxes, the configuration name.
std::vector<std::string> shown(const FrmBkInfo& w) {
  std::vector<std::string> out;
  for (auto box : {&FrmBkInfo::txtBKBlattgröße, &FrmBkInfo::txtBkBenennung,
                   &FrmBkInfo::txtBkZeichnungsnummer, &FrmBkInfo::txtBkDatum,
                   &FrmBkInfo::txtBkStück, &FrmBkInfo::txtBkRohmaße, &FrmBkInfo::txtBkGruppe,
                   &FrmBkInfo::txtBkBqsKürzel, &FrmBkInfo::txtBkBemerkung, &FrmBkInfo::txtBkVolumen,
                   &FrmBkInfo::txtBkGewicht, &FrmBkInfo::txtBkDatumgepr, &FrmBkInfo::txtBkAktDok,
                   &FrmBkInfo::txtBkAktMod, &FrmBkInfo::txtBkAktKonf, &FrmBkInfo::txtBkMaßstab1}) {
    out.push_back((w.*box).text);
  }
  for (auto box :
       {&FrmBkInfo::cmbBkModellierer, &FrmBkInfo::cmbBkKonstrukteur, &FrmBkInfo::cmbBkOberfläche,
        &FrmBkInfo::cmbBKWerkstoff, &FrmBkInfo::cmbBkAuftraggeber, &FrmBkInfo::cmbBKLieferant,
        &FrmBkInfo::cmbBKBQS, &FrmBkInfo::cmbBkMaßstab2, &FrmBkInfo::cmbBkMaßstab3,
        &FrmBkInfo::cmbBkKonstrukteurgepr}) {
    out.push_back((w.*box).text);
    for (const auto& item : (w.*box).items) out.push_back("  " + item);
  }
  out.push_back(w.KonfigName);
  return out;
}

// A document's title-block, fit and revision properties, general and per configuration, read
// through the CAD interface of either world.
std::vector<std::string> properties(cad::Connector& connector, const std::string& path, long kind) {
  static const std::vector<std::string> titleBlock = {
      "Blattgröße",     "Benennung",      "Bezeichnung", "Zeichnungsnummer",
      "modelliert von", "gezeichnet von", "Datum",       "Oberfläche",
      "Stück",          "Werkstoff",      "Rohmaße",     "ME",
      "Gruppe",         "Lieferant",      "BQS",         "Bemerkung",
      "Volumen",        "Gewicht",        "Maßstab2",    "Maßstab3",
      "geprüft am",     "geprüft von"};
  static const std::vector<std::string> drawing = [] {
    std::vector<std::string> n = titleBlock;
    for (int i = 1; i <= 8; ++i) {
      for (const char* p :
           {"Paßmaß", "Passung", "OAb", "UAb", "Änderung", "Datum", "ÄnderungsName"}) {
        n.push_back(p + std::to_string(i));
      }
    }
    return n;
  }();
  const auto& names = kind == cad::swDocDRAWING ? drawing : titleBlock;
  auto app = connector.attach();
  // A document never saved is reached as the active one.
  auto doc = path.empty() ? app->ActiveDoc() : app->OpenDoc(path, kind);
  std::vector<std::string> out;
  for (const auto& n : names) out.push_back(n + "=" + doc->CustomInfo(n));
  // Which properties exist, in stored order, and of which type.
  const auto stored = [&](const std::string& scope) {
    for (const auto& n : doc->GetCustomInfoNames2(scope)) {
      out.push_back(scope + "/" + n + ": " + std::to_string(doc->GetCustomInfoType3(scope, n)));
    }
  };
  stored("");
  if (kind != cad::swDocDRAWING) {
    for (const auto& c : doc->GetConfigurationNames()) {
      for (const auto& n : names) out.push_back(c + "/" + n + "=" + doc->CustomInfo2(c, n));
      stored(c);
    }
    const auto mass = doc->GetMassProperties();
    out.push_back("Masse=" + std::to_string(mass.at(5)));
  }
  return out;
}

TEST(Windows, StartShowsTheDemoDrawingAsInProcess) {
  ComOffice com;
  FrmBkInfo w{com.platform};
  w.Form_Load();
  EXPECT_TRUE(com.toolkit.shown.empty()) << com.toolkit.shown.front().second;
  EXPECT_EQ(w.txtBkAktDok.text, "Zeichnung ( Z )");
  EXPECT_EQ(w.txtBkBenennung.text, "Welle");
  EXPECT_EQ(w.txtBKBlattgröße.text, "A3");
  EXPECT_EQ(w.txtBkMaßstab1.text, "1:2");
  EXPECT_EQ(w.cmbBKBQS.text, "Eigenfertigung");
  EXPECT_EQ(w.txtBkAktMod.text, kWellePrt);
  EXPECT_FALSE(w.cmbBKWerkstoff.items.empty());

  LocalOffice local;
  FrmBkInfo l{local.platform};
  l.Form_Load();
  EXPECT_EQ(shown(w), shown(l));
  EXPECT_EQ(com.toolkit.shown, local.toolkit.shown);

  // The refresh's batch bound the workbook once and then reached the open copy.
  EXPECT_EQ(com.xl->count("Workbook.Load") + com.xl->count("Workbooks.Open"), 1);
  EXPECT_EQ(com.xl->count("Workbook.Close"), 1);
}

// Properties come through the list of all of them where SolidWorks offers it, and name by name
// where it does not (a version before it) or answers it otherwise than as documented: the
// window shows the same in every case, and a missing list is not asked for again.
TEST(Windows, PropertiesThroughTheListOrNameByNameShowTheSame) {
  LocalOffice local;
  FrmBkInfo l{local.platform};
  l.Form_Load();
  l.cmdBkAuslesen_Click();
  struct Case {
    const char* name;
    std::vector<std::string> options;
    bool list;
  };
  const Case cases[] = {{"with the list", {}, true},
                        {"a version without it", {"--no-list", "yes"}, false},
                        {"a count that is no number", {"--odd", "GetAll3"}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    com::forgetMemberIds();
    ComOffice com(c.options);
    FrmBkInfo w{com.platform};
    w.Form_Load();
    const long namesBefore = com::callCounts().names;
    w.cmdBkAuslesen_Click();
    EXPECT_EQ(shown(w), shown(l));
    EXPECT_EQ(com.toolkit.shown, local.toolkit.shown);
    const long byName = com.sw->count("ModelDoc2.CustomInfo");
    if (c.list) {
      EXPECT_EQ(byName, 0);
      EXPECT_EQ(com.sw->count("CustomPropertyManager.GetAll3"), 2);
    } else {
      // Twenty fields, read at the start and again.
      EXPECT_GE(byName, 40);
    }
    if (c.options.empty() || c.options[0] != "--odd") {
      // The second command knew every member number, and what the server lacks.
      EXPECT_EQ(com::callCounts().names, namesBefore);
    }
  }
}

// The server calls the interface member `member` made while `f` ran, by server member.
template <typename F>
std::map<std::string, long> callsOf(const std::string& member, F&& f) {
  const com::CallRecord before = com::callRecord();
  f();
  std::map<std::string, long> out;
  for (const auto& [call, n] : com::callRecord()) {
    if (call.first != member) continue;
    const auto was = before.find(call);
    const long d = n - (was == before.end() ? 0 : was->second);
    if (d > 0) out[call.second] = d;
  }
  return out;
}

// The start's refresh reads eight worksheets, each bind of the workbook asking for one: they
// come from one enumeration of the worksheets, and where the workbook offers none or a broken
// one, one by one, the same cells either way.
struct EnumerationCase {
  const char* mode;
  std::map<std::string, long> calls;
};

class RefreshWorksheets : public testing::TestWithParam<EnumerationCase> {};

TEST_P(RefreshWorksheets, ComeAsInProcess) {
  const EnumerationCase& c = GetParam();
  ComOffice com({}, {"--enum", c.mode});
  LocalOffice local;
  FrmBkInfo w{com.platform};
  FrmBkInfo l{local.platform};
  const auto calls = callsOf("sheet::Workbook::Worksheets", [&] { w.Form_Load(); });
  l.Form_Load();
  EXPECT_EQ(com.toolkit.shown, local.toolkit.shown);
  EXPECT_EQ(shown(w), shown(l));
  EXPECT_FALSE(w.cmbBKWerkstoff.items.empty());
  EXPECT_EQ(calls, c.calls);
  // The server saw the calls the tool counted (its interface queries are also the runtime's).
  for (const char* member : {"Sheets._NewEnum", "IEnumVARIANT.Next"}) {
    const auto it = c.calls.find(member);
    EXPECT_EQ(com.xl->count(member), it == c.calls.end() ? 0 : it->second) << member;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Com, RefreshWorksheets,
    testing::Values(
        // The collection, its enumerator, its interface, one batch of all eleven.
        EnumerationCase{"yes",
                        {{"Workbook.Worksheets", 1},
                         {"Sheets._NewEnum", 1},
                         {"IEnumVARIANT.QueryInterface", 1},
                         {"IEnumVARIANT.Next", 1}}},
        // The collection, then each of the eight by its position.
        EnumerationCase{"none", {{"Workbook.Worksheets", 9}}},
        // Names where objects belong: given up after the batch, then one by one.
        EnumerationCase{"names",
                        {{"Workbook.Worksheets", 9},
                         {"Sheets._NewEnum", 1},
                         {"IEnumVARIANT.QueryInterface", 1},
                         {"IEnumVARIANT.Next", 1}}}),
    [](const auto& info) { return std::string(info.param.mode); });

// The main window's commands after the start, each compared in both worlds: what the window
// shows, the notices, and the properties of the drawing and its model afterwards.
struct CommandCase {
  const char* name;
  void (*edit)(FrmBkInfo&);
  void (*run)(FrmBkInfo&);
};

class MainWindowCommand : public testing::TestWithParam<CommandCase> {};

TEST_P(MainWindowCommand, DoesThroughComWhatItDoesInProcess) {
  const CommandCase& c = GetParam();
  ComOffice com;
  LocalOffice local;
  FrmBkInfo w{com.platform};
  FrmBkInfo l{local.platform};
  for (FrmBkInfo* window : {&w, &l}) {
    window->Form_Load();
    c.edit(*window);
    c.run(*window);
  }
  EXPECT_EQ(com.toolkit.shown, local.toolkit.shown);
  EXPECT_EQ(shown(w), shown(l));
  EXPECT_EQ(properties(com.cad, kWelleZng, cad::swDocDRAWING),
            properties(local.cad, kWelleZng, cad::swDocDRAWING));
  EXPECT_EQ(properties(com.cad, kWellePrt, cad::swDocPART),
            properties(local.cad, kWellePrt, cad::swDocPART));
}

void renameAndChooseSteel(FrmBkInfo& w) {
  w.txtBkBenennung.text = "Welle lang";
  w.cmbBKWerkstoff.text = "S235JR";
  w.txtBkBemerkung.text = "gehärtet · Ø 45";
}

INSTANTIATE_TEST_SUITE_P(
    Com, MainWindowCommand,
    testing::Values(CommandCase{"Read",
                                [](FrmBkInfo& w) { w.txtBkBenennung.text = "überschrieben"; },
                                [](FrmBkInfo& w) { w.cmdBkAuslesen_Click(); }},
                    CommandCase{"DrawingAndModelWrite", renameAndChooseSteel,
                                [](FrmBkInfo& w) { w.cmdBkEintragenBeenden_Click(); }},
                    CommandCase{"DrawingAndModelWriteWithoutRecreating",
                                [](FrmBkInfo& w) {
                                  renameAndChooseSteel(w);
                                  w.chkGenProp.checked = false;
                                  w.chkRebuild.checked = false;
                                },
                                [](FrmBkInfo& w) { w.cmdBkEintragenBeenden_Click(); }},
                    CommandCase{"SingleDocumentWrite", renameAndChooseSteel,
                                [](FrmBkInfo& w) { w.cmdBkEintragen_Click(); }},
                    CommandCase{"DrawingAndModelWriteUndone", renameAndChooseSteel,
                                [](FrmBkInfo& w) {
                                  w.cmdBkEintragenBeenden_Click();
                                  w.cmdBkRückgängig_Click();
                                }},
                    CommandCase{"VolumeAndDensity",
                                [](FrmBkInfo& w) { w.cmbBKWerkstoff.text = "AlMg3"; },
                                [](FrmBkInfo& w) {
                                  w.cmdBkDichte_Click();
                                  w.cmdBkVolumen_Click();
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

// The compare window reads the drawing's model through its view, without activating it.
TEST(Windows, CompareShowsThroughComWhatItShowsInProcess) {
  ComOffice com;
  LocalOffice local;
  FrmBkInfo w{com.platform};
  FrmBkInfo l{local.platform};
  FrmBkVergleich vw{com.platform};
  FrmBkVergleich vl{local.platform};
  for (auto [window, vergleich] : {std::pair{&w, &vw}, std::pair{&l, &vl}}) {
    window->Form_Load();
    window->txtBkStück.text = "7";
    EXPECT_TRUE(vergleich->Vergleichen(*window));
  }
  EXPECT_EQ(com.toolkit.shown, local.toolkit.shown);
  EXPECT_EQ(vw.txtVglDokumente.text, vl.txtVglDokumente.text);
  EXPECT_EQ(vw.txtVglBefund.text, vl.txtVglBefund.text);
  EXPECT_NE(vw.txtVglDokumente.text.find("Modell"), std::string::npos) << vw.txtVglDokumente.text;
  for (int k = 1; k <= kVergleichszeilen; ++k) {
    for (auto s : {Vergleichsspalte::Fenster, Vergleichsspalte::Dokument, Vergleichsspalte::Modell,
                   Vergleichsspalte::Abweichung, Vergleichsspalte::ZeichnungModell}) {
      EXPECT_EQ(vw.text(s, k), vl.text(s, k)) << vergleichsControlName(s, k);
    }
  }
  EXPECT_EQ(com.sw->count("SldWorks.ActivateDoc2") + com.sw->count("SldWorks.ActivateDoc"), 0);
  EXPECT_EQ(com.sw->count("View.ReferencedDocument"), 1);
}

// The main window on the other kinds of documents, made active first in both worlds.
struct ActiveCase {
  const char* name;
  const char* title;
  void (*run)(FrmBkInfo&);
  const char* session = nullptr;  // a test session instead of the demo
};

class OtherDocument : public testing::TestWithParam<ActiveCase> {};

TEST_P(OtherDocument, ReadsAndWritesAsInProcess) {
  const ActiveCase& c = GetParam();
  const std::string session =
      c.session ? test::windowsPath(std::string(BK_SIM_TEST_DATA) + "/" + c.session)
                : test::kDemoSession;
  ComOffice com({}, {}, session);
  LocalOffice local(session);
  FrmBkInfo w{com.platform};
  FrmBkInfo l{local.platform};
  std::string path;
  for (auto [window, cad] : {std::pair<FrmBkInfo*, cad::Connector*>{&w, &com.cad},
                             std::pair<FrmBkInfo*, cad::Connector*>{&l, &local.cad}}) {
    auto doc = cad->attach()->ActivateDoc(c.title);
    ASSERT_NE(doc, nullptr) << c.title;
    path = doc->GetPathName();
    window->Form_Load();
    window->txtBkBemerkung.text = "geändert";
    c.run(*window);
  }
  EXPECT_EQ(com.toolkit.shown, local.toolkit.shown);
  EXPECT_EQ(shown(w), shown(l));
  const long kind = com.cad.attach()->ActiveDoc()->GetType();
  EXPECT_EQ(properties(com.cad, path, kind), properties(local.cad, path, kind));
}

void volumeAndWrite(FrmBkInfo& w) {
  w.cmdBkVolumen_Click();
  w.cmdBkEintragen_Click();
}

INSTANTIATE_TEST_SUITE_P(
    Com, OtherDocument,
    testing::Values(
        ActiveCase{"AssemblyVolumeAndWrite", "Getriebe.SLDASM", volumeAndWrite},
        ActiveCase{"PartWithConfigurations", "Welle.SLDPRT", volumeAndWrite},
        // The drawing references an assembly not yet loaded; its mass needs it resolved.
        ActiveCase{"AssemblyDrawingVolume", "Zeichnung4", volumeAndWrite, "werkstatt.json"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Windows, DrawingAndModelWriteReachesBothDocuments) {
  ComOffice com;
  FrmBkInfo w{com.platform};
  w.Form_Load();
  renameAndChooseSteel(w);
  w.cmdBkEintragenBeenden_Click();
  ASSERT_EQ(com.toolkit.shown, (test::Meldungen{{kInformation, "Die Daten wurden eingetragen"}}));

  // Read back through the server, as another client would see the documents.
  auto app = com.cad.attach();
  auto zeichnung = app->ActiveDoc();
  ASSERT_NE(zeichnung, nullptr);
  EXPECT_EQ(zeichnung->GetPathName(), kWelleZng);
  EXPECT_EQ(zeichnung->CustomInfo("Benennung"), "Welle lang");
  EXPECT_EQ(zeichnung->CustomInfo("Bemerkung"), "gehärtet · Ø 45");
  auto modell = app->OpenDoc(kWellePrt, cad::swDocPART);
  ASSERT_NE(modell, nullptr);
  const std::string konfiguration = w.txtBkAktKonf.text;
  const auto names = modell->GetConfigurationNames();
  const bool perConfiguration = names.size() > 1;
  EXPECT_EQ(perConfiguration ? modell->CustomInfo2(konfiguration, "Bezeichnung")
                             : modell->CustomInfo("Bezeichnung"),
            "Welle lang");
  EXPECT_GT(com.sw->count("ModelDoc2.SetUserPreferenceDoubleValue"), 0);
}

TEST(Windows, FitSearchFillsTheRowsAsInProcess) {
  ComOffice com;
  LocalOffice local;
  FrmBkPassung f{com.platform};
  FrmBkPassung l{local.platform};
  l.Form_Load();
  l.Passung_suchen();
  f.Form_Load();
  f.Passung_suchen();
  ASSERT_FALSE(com.toolkit.shown.empty());
  EXPECT_EQ(com.toolkit.shown.back().first, kAnwendungstitel);
  EXPECT_FALSE(f.txtBkPaßmaß[0].text.empty());
  EXPECT_FALSE(f.txtBkOAb[0].text.empty());
  EXPECT_EQ(com.toolkit.shown, local.toolkit.shown);
  for (std::size_t i = 0; i < f.txtBkPaßmaß.size(); ++i) {
    EXPECT_EQ(f.txtBkPaßmaß[i].text, l.txtBkPaßmaß[i].text) << i;
    EXPECT_EQ(f.cmbBkPassung[i].text, l.cmbBkPassung[i].text) << i;
    EXPECT_EQ(f.cmbBkPassung[i].items, l.cmbBkPassung[i].items) << i;
    EXPECT_EQ(f.txtBkOAb[i].text, l.txtBkOAb[i].text) << i;
    EXPECT_EQ(f.txtBkUAb[i].text, l.txtBkUAb[i].text) << i;
  }

  // The rows written set the row layers' visibility in the drawing.
  for (FrmBkPassung* window : {&f, &l}) window->cmdBkPasEintrag_Click();
  EXPECT_EQ(com.toolkit.shown, local.toolkit.shown);
  EXPECT_EQ(properties(com.cad, kWelleZng, cad::swDocDRAWING),
            properties(local.cad, kWelleZng, cad::swDocDRAWING));
  EXPECT_GT(com.sw->count("Layer.Visible ="), 0);
}

TEST(Windows, RevisionWriteAsInProcess) {
  ComOffice com;
  LocalOffice local;
  FrmBkÄnderungen r{com.platform};
  FrmBkÄnderungen l{local.platform};
  for (FrmBkÄnderungen* window : {&r, &l}) {
    window->Form_Load();
    window->txtBkÄnderung[1].text = "Passung Lagersitz geändert";
    window->txtBkDatum[1].text = "22.12.2026";
    window->cmbBkÄnderungsName[1].text = "K. Schneider";
    window->cmdBkÄndEintrag_Click();
  }
  EXPECT_EQ(r.txtBkÄnderung[0].text, "Erstausgabe");
  EXPECT_FALSE(r.cmbBkÄnderungsName[0].items.empty());
  EXPECT_EQ(r.cmbBkÄnderungsName[0].items, l.cmbBkÄnderungsName[0].items);
  EXPECT_EQ(com.toolkit.shown, local.toolkit.shown);
  auto zeichnung = com.cad.attach()->ActiveDoc();
  EXPECT_EQ(zeichnung->CustomInfo("Änderung2"), "Passung Lagersitz geändert");
  EXPECT_EQ(zeichnung->CustomInfo("ÄnderungsName2"), "K. Schneider");
  EXPECT_EQ(properties(com.cad, kWelleZng, cad::swDocDRAWING),
            properties(local.cad, kWelleZng, cad::swDocDRAWING));
}

}  // namespace
}  // namespace bk

namespace bk {
namespace {

// The cross-process calls (GetIDsOfNames and Invoke) each command of the demo makes, in the
// order of a session that starts with no member number known, printed beside its goal as a
// table with each command's time, also with every server call taking 1 ms longer (as across
// processes on a real machine), and where the calls go. The times are figures; the calls
// must stay within each command's goal, and each command must have gone through COM.
TEST(CallCounts, PerCommandOnTheDemo) {
  struct Row {
    const char* name;
    long goal;
    long calls[2];
    long names[2];
    double ms[2];
  };
  Row rows[] = {{"refresh (start)", 60, {}, {}, {}},
                {"read", 110, {}, {}, {}},
                {"drawing-and-model write", 200, {}, {}, {}},
                {"fit search", 150, {}, {}, {}}};
  for (int latency : {0, 1}) {
    std::vector<std::string> options;
    if (latency) options = {"--latency-ms", std::to_string(latency)};
    ComOffice com(options, options);
    com::forgetMemberIds();
    FrmBkInfo w{com.platform};
    FrmBkPassung f{com.platform};
    const std::function<void()> steps[] = {[&] { w.Form_Load(); }, [&] { w.cmdBkAuslesen_Click(); },
                                           [&] { w.cmdBkEintragenBeenden_Click(); },
                                           [&] { f.Passung_suchen(); }};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
      if (i == 3) f.Form_Load();
      const com::CallCounts before = com::callCounts();
      const com::CallRecord recordBefore = com::callRecord();
      const auto start = std::chrono::steady_clock::now();
      steps[i]();
      const auto took = std::chrono::steady_clock::now() - start;
      const com::CallCounts& after = com::callCounts();
      if (latency == 0) {
        // Where the calls go, by server member, for the record.
        std::map<std::string, long> members;
        for (const auto& [call, n] : com::callRecord()) {
          const auto was = recordBefore.find(call);
          const long d = n - (was == recordBefore.end() ? 0 : was->second);
          if (d > 0) members[call.second] += d;
        }
        std::string line;
        for (const auto& [m, n] : members) line += " " + m + " " + std::to_string(n) + ",";
        std::printf("%s:%s\n", rows[i].name, line.c_str());
      }
      rows[i].calls[latency] = after.total() - before.total();
      rows[i].names[latency] = after.names - before.names;
      rows[i].ms[latency] = std::chrono::duration<double, std::milli>(took).count();
      EXPECT_GT(after.invokes - before.invokes, 0) << rows[i].name;
    }
    const test::Meldungen::value_type written{kInformation, "Die Daten wurden eingetragen"};
    EXPECT_NE(std::find(com.toolkit.shown.begin(), com.toolkit.shown.end(), written),
              com.toolkit.shown.end());
    EXPECT_FALSE(f.txtBkPaßmaß[0].text.empty());
  }
  // Printed, and written beside the logs for the Wine step to show.
  std::string table;
  char line[200];
  std::snprintf(line, sizeof line, "%-24s %6s %14s %5s %10s %16s\n", "calls per command", "calls",
                "GetIDsOfNames", "goal", "time", "time at +1 ms");
  table += line;
  for (const Row& r : rows) {
    std::snprintf(line, sizeof line, "%-24s %6ld %14ld %5ld %7.0f ms %13.0f ms\n", r.name,
                  r.calls[0], r.names[0], r.goal, r.ms[0], r.ms[1]);
    table += line;
  }
  std::fputs(table.c_str(), stdout);
  std::ofstream(com::wide(test::logDirectory() + "\\calls-per-command.txt").c_str(),
                std::ios::binary)
      << table;
  for (const Row& r : rows) {
    RecordProperty(r.name, static_cast<int>(r.calls[0]));
    // The latency changes the time, never the calls; the calls stay within their goal.
    EXPECT_EQ(r.calls[1], r.calls[0]) << r.name;
    EXPECT_LE(r.calls[0], r.goal) << r.name;
  }
}

}  // namespace
}  // namespace bk
