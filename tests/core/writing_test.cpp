#include <gtest/gtest.h>

#include <algorithm>

#include "core/notices.h"
#include "names.h"
#include "office.h"

namespace bk {
namespace {

using test::Büro;
using test::eigenschaften;
using test::Meldungen;

const char* const kRebuildHinweis =
    "Werte werden erst nach dem nächsten Rebuild im Blattkopf eingetragen";

const std::vector<std::string>& schreibliste(bool zeichnung) {
  return zeichnung ? test::kSchreiblisteZeichnung : test::kSchreiblisteModell;
}

// Every field gets a text that names its property, so a field written under the wrong name
// shows.
std::string wertZu(const test::Titelblockname& n) {
  return std::string("Wert ") + n.modell;
}

void felderFüllen(FrmBkInfo& w) {
  for (const auto& n : test::titelblockNamen()) test::textVon(w, n) = wertZu(n);
}

// The names the calls of one member carried, in order; the setter's and the getter's apart.
std::vector<std::string> namenVon(const sim::Session& s, const std::string& member,
                                  bool gesetzt = false) {
  std::vector<std::string> out;
  for (const auto& c : s.journal()) {
    if (c.member == member && c.assigned.has_value() == gesetzt) out.push_back(c.args.at(0));
  }
  return out;
}

std::vector<std::string> mitglieder(const sim::Session& s) {
  std::vector<std::string> out;
  for (const auto& c : s.journal()) out.push_back(c.member);
  return out;
}

TEST(Writers, ReCreatingLeavesExactlyTheWriteListInOrder) {
  struct Case {
    const char* name;
    sim::DocumentData doc;
    bool zeichnungsschreiber;
  };
  auto zng = test::zeichnung(test::kWelleZng, "", "");
  zng.properties = eigenschaften({{"Bezeichnung", "alt"}, {"Fremd", "bleibt"}, {"Datum", "alt"}});
  auto prt = test::teil(test::kDeckelPrt, {"Standard"});
  prt.properties = eigenschaften({{"Benennung", "alt"}, {"Fremd", "bleibt"}});
  const Case cases[] = {{"drawing", zng, true}, {"part model", prt, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Büro b;
    auto doc = b.add(c.doc, true);
    felderFüllen(b.w);
    b.session.clearJournal();
    c.zeichnungsschreiber ? b.w.barBkEintragenZng() : b.w.barBkEintragenMod_BG();

    auto erwartet = schreibliste(c.zeichnungsschreiber);
    erwartet.insert(erwartet.begin(), "Fremd");  // not ours: untouched, stays first
    EXPECT_EQ(doc->properties.names(), erwartet);
    for (const auto& n : test::titelblockNamen()) {
      const auto* p = doc->properties.find(c.zeichnungsschreiber ? n.zeichnung : n.modell);
      ASSERT_NE(p, nullptr) << n.modell;
      EXPECT_EQ(p->value, wertZu(n));
      EXPECT_EQ(p->type, "Text");
    }
    EXPECT_EQ(namenVon(b.session, "DeleteCustomInfo"), test::kLöschliste);
    EXPECT_EQ(namenVon(b.session, "AddCustomInfo"), schreibliste(c.zeichnungsschreiber));
    // 22 deletions, every one before the first addition, then 21 additions and the rebuild.
    const auto m = mitglieder(b.session);
    const auto erstesAdd = std::find(m.begin(), m.end(), "AddCustomInfo");
    EXPECT_EQ(std::count(m.begin(), erstesAdd, "DeleteCustomInfo"), 22);
    EXPECT_EQ(std::count(erstesAdd, m.end(), "DeleteCustomInfo"), 0);
    EXPECT_EQ(std::count(m.begin(), m.end(), "AddCustomInfo"), 21);
    EXPECT_EQ(doc->rebuilds, 1);
    EXPECT_TRUE(b.toolkit.shown.empty());
  }
}

TEST(Writers, AssigningSetsOnlyAndKeepsOrder) {
  Büro b;
  auto prt = test::teil(test::kDeckelPrt, {"Standard"});
  prt.properties = eigenschaften({{"Werkstoff", "alt"}, {"Benennung", "bleibt"}});
  auto doc = b.add(prt, true);
  b.w.txtBkBenennung.text = "";
  b.w.cmbBKWerkstoff.text = "C45";
  b.w.chkGenProp.checked = false;
  b.session.clearJournal();
  b.w.barBkEintragenMod_BG();
  const auto m = mitglieder(b.session);
  EXPECT_EQ(std::count(m.begin(), m.end(), "DeleteCustomInfo"), 0);
  EXPECT_EQ(std::count(m.begin(), m.end(), "AddCustomInfo"), 0);
  EXPECT_EQ(std::count(m.begin(), m.end(), "CustomInfo"), 21);
  EXPECT_EQ(namenVon(b.session, "CustomInfo", true), test::kSchreiblisteModell);
  EXPECT_EQ(doc->properties.names().front(), "Werkstoff");  // assigned in place
  EXPECT_EQ(doc->properties.value("Werkstoff"), "C45");
  EXPECT_EQ(doc->properties.value("Benennung"), "bleibt");
  EXPECT_EQ(doc->properties.value("Bezeichnung"), "");
  EXPECT_NE(doc->properties.find("Bezeichnung"), nullptr);  // an empty value is written too
  // Default texts pass unchanged.
  EXPECT_EQ(doc->properties.value("Zeichnungsnummer"), "XXX XXX XX");
  EXPECT_EQ(doc->properties.value("Gruppe"), "XXXXXXXXXXX");
  EXPECT_EQ(doc->properties.value("Datum"), "Datum");
}

TEST(Writers, RebuildNoticeOncePerCallAfterEverything) {
  Büro b;
  auto doc = b.add(test::teil(test::kDeckelPrt, {"Standard"}), true);
  b.w.chkRebuild.checked = false;
  b.w.barBkEintragenMod_BG();
  EXPECT_EQ(doc->rebuilds, 0);
  EXPECT_EQ(b.toolkit.shown, (Meldungen{{kInformation, kRebuildHinweis}}));
  EXPECT_EQ(doc->properties.names().size(), 21u);
}

TEST(Writers, ConfigurationSpecific) {
  for (bool erzeugen : {true, false}) {
    SCOPED_TRACE(erzeugen ? "re-creating" : "assigning");
    Büro b;
    auto prt = test::teil(test::kDeckelPrt, {"A", "B"});
    prt.properties = eigenschaften({{"Benennung", "g"}, {"Werkstoff", "g"}, {"Fremd", "g"}});
    prt.configuration("A")->properties = eigenschaften({{"Werkstoff", "a"}});
    prt.configuration("B")->properties = eigenschaften({{"Werkstoff", "b"}, {"Fremd", "b"}});
    auto doc = b.add(prt, true);
    felderFüllen(b.w);
    b.w.txtBkAktKonf.text = "B";
    b.w.chkGenProp.checked = erzeugen;
    EXPECT_TRUE(b.w.barBkKonfigSpezEintragen());
    EXPECT_EQ(b.w.KonfigName, "B");
    EXPECT_EQ(doc->configuration("A")->properties, eigenschaften({{"Werkstoff", "a"}}));
    const auto& konfB = doc->configuration("B")->properties;
    if (erzeugen) {
      auto erwartet = test::kSchreiblisteModell;
      erwartet.insert(erwartet.begin(), "Fremd");
      EXPECT_EQ(konfB.names(), erwartet);
    }
    for (const auto& n : test::titelblockNamen()) EXPECT_EQ(konfB.value(n.modell), wertZu(n));
    EXPECT_EQ(konfB.find("Benennung"), nullptr);
    if (erzeugen) {
      EXPECT_EQ(doc->properties.names(), (std::vector<std::string>{"Fremd"}));
    } else {
      EXPECT_EQ(doc->properties,
                eigenschaften({{"Benennung", "g"}, {"Werkstoff", "g"}, {"Fremd", "g"}}));
    }
  }
}

TEST(Writers, MissingOrEmptyConfigurationWritesNothingAndSaysWhich) {
  for (const char* konfiguration : {"C", ""}) {
    Büro b;
    auto doc = b.add(test::teil(test::kDeckelPrt, {"A", "B"}), true);
    const auto vorher = *doc;
    b.w.txtBkAktKonf.text = konfiguration;
    b.session.clearJournal();
    EXPECT_FALSE(b.w.barBkKonfigSpezEintragen());
    EXPECT_EQ(*doc, vorher);
    ASSERT_EQ(b.toolkit.shown.size(), 1u);
    EXPECT_NE(b.toolkit.shown[0].second.find("Deckel.SLDPRT"), std::string::npos);
    if (*konfiguration) {
      EXPECT_NE(b.toolkit.shown[0].second.find("»C«"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace bk
