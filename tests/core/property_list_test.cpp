// Where SolidWorks lists all properties of the document or of a configuration in one call,
// the commands read through that list and get exactly what reading name by name gives; a
// property the list cannot answer for with certainty is asked by its name.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/swx.h"
#include "core/titleblock/catalogue.h"
#include "office.h"

namespace bk {
namespace {

using test::Büro;
using test::eigenschaften;

// Property getters by name in the journal (puts left out).
std::vector<std::string> einzelnGelesen(const sim::Session& s) {
  std::vector<std::string> out;
  for (const auto& c : s.journal()) {
    if ((c.member == "CustomInfo" || c.member == "CustomInfo2" ||
         c.member == "GetCustomInfoNames2" || c.member == "GetCustomInfoType3") &&
        !c.assigned) {
      out.push_back(c.text());
    }
  }
  return out;
}

long anzahl(const sim::Session& s, const char* mitglied) {
  const auto& j = s.journal();
  return std::count_if(j.begin(), j.end(), [&](const auto& c) { return c.member == mitglied; });
}

std::vector<std::string> felder(FrmBkInfo& w) {
  std::vector<std::string> out;
  for (const auto& feld : feldkatalog()) out.push_back(feldtext(w, feld));
  out.push_back(w.cmbBKBQS.text);
  out.push_back(w.txtBkAktMod.text);
  out.push_back(w.txtBkAktKonf.text);
  return out;
}

std::vector<std::string> alleEigenschaften(const sim::Session& s) {
  std::vector<std::string> out;
  for (const auto& d : s.documents()) {
    for (const auto& p : d->properties.items)
      out.push_back(d->title + ": " + p.name + "=" + p.value);
    for (const auto& k : d->configurations) {
      for (const auto& p : k.properties.items) {
        out.push_back(d->title + "/" + k.name + ": " + p.name + "=" + p.value);
      }
    }
  }
  return out;
}

TEST(PropertyList, CommandsReadThroughItWhatTheyReadNameByName) {
  struct Case {
    const char* name;
    std::function<sim::Properties()> zeichnung;
    std::function<void(Büro&)> vorher;  // on the world with the list
    // What must be asked by name even with the list.
    std::vector<std::string> einzeln;
  };
  const auto üblich = [] {
    return eigenschaften({{"Benennung", "Welle"}, {"BQS", "ZK"}, {"Zeichnungsnummer", "Z-1"}});
  };
  const Case cases[] = {
      {"plain text values", üblich, [](Büro&) {}, {}},
      {"a name that differs in case only",
       [] {
         return eigenschaften({{"benennung", "klein"}, {"BQS", "ZK"}});
       },
       [](Büro&) {},
       {"Welle.SLDDRW: CustomInfo(Benennung)"}},
      {"a linked value that evaluates to another text",
       [] {
         auto p = eigenschaften({{"Benennung", "$PRP:\"SW-Dateiname\""}, {"BQS", "ZK"}});
         p.items[0].evaluated = "Welle";
         return p;
       },
       [](Büro&) {},
       {"Welle.SLDDRW: CustomInfo(Benennung)"}},
      {"the list fails",
       üblich,
       [](Büro& b) {
         b.session.inject({"GetAll3", "", 1});
       },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Büro einzeln, liste;
    liste.session.setListsProperties(true);
    for (Büro* b : {&einzeln, &liste}) {
      b->welle(c.zeichnung());
      b->w.Form_Load();
      b->session.clearJournal();
    }
    c.vorher(liste);
    for (Büro* b : {&einzeln, &liste}) b->w.cmdBkAuslesen_Click();
    EXPECT_EQ(felder(liste.w), felder(einzeln.w));
    EXPECT_EQ(liste.toolkit.shown, einzeln.toolkit.shown);
    EXPECT_EQ(anzahl(liste.session, "GetAll3"), 1);
    if (std::string(c.name) == "the list fails") {
      EXPECT_EQ(einzelnGelesen(liste.session), einzelnGelesen(einzeln.session));
    } else {
      EXPECT_EQ(einzelnGelesen(liste.session), c.einzeln);
    }
  }
}

// The write to drawing and model records what it deletes from the lists, writes the same and
// asks SolidWorks less; a change in between makes the list be read again.
TEST(PropertyList, TheDrawingAndModelWriteLeavesTheSameDocumentsWithFewerCalls) {
  Büro einzeln, liste;
  liste.session.setListsProperties(true);
  for (Büro* b : {&einzeln, &liste}) {
    b->welle(eigenschaften({{"Benennung", "Welle"}, {"Eigene", "bleibt"}}),
             eigenschaften({{"Benennung", "alt"}, {"Gewicht", "1"}}));
    b->w.Form_Load();
    b->w.txtBkBenennung.text = "Welle, lang";
    b->session.clearJournal();
    b->w.cmdBkEintragenBeenden_Click();
  }
  EXPECT_EQ(liste.toolkit.shown, einzeln.toolkit.shown);
  EXPECT_EQ(alleEigenschaften(liste.session), alleEigenschaften(einzeln.session));
  EXPECT_EQ(liste.session.findByPath(test::kWelleZng)->properties.value("Benennung"),
            "Welle, lang");
  // One list per document and kind: the drawing's, the model's general and its configuration's.
  EXPECT_GE(anzahl(liste.session, "GetAll3"), 3);
  EXPECT_TRUE(einzelnGelesen(liste.session).empty()) << einzelnGelesen(liste.session).front();
  EXPECT_LT(liste.session.journal().size(), einzeln.session.journal().size());

  // A value read from the list, changed, and read again: read anew, not from the old list.
  Büro b;
  b.session.setListsProperties(true);
  b.welle(eigenschaften({{"Benennung", "alt"}}));
  {
    Anbindung befehl(b.platform);
    auto doc = aktivesDokument(b.platform);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->CustomInfo("Benennung"), "alt");
    doc->CustomInfo("Benennung", "neu");
    EXPECT_EQ(doc->CustomInfo("Benennung"), "neu");
    EXPECT_EQ(doc->GetCustomInfoNames2(""), std::vector<std::string>{"Benennung"});
  }
  EXPECT_EQ(anzahl(b.session, "GetAll3"), 2);
}

}  // namespace
}  // namespace bk
