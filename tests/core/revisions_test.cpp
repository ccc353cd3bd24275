#include <gtest/gtest.h>

#include "core/notices.h"
#include "core/revisions/frm_bk_aenderungen.h"
#include "names.h"
#include "office.h"

namespace bk {
namespace {

using test::Büro;
using test::Meldungen;

const Änderungsspalte kSpalten[] = {Änderungsspalte::Änderung, Änderungsspalte::Datum,
                                    Änderungsspalte::Name};

const std::vector<std::string>& reihenfolge() {
  return test::kÄnderungsnamen;
}

const std::string& nameZu(int spalte, int i) {
  return test::kÄnderungsnamen.at(static_cast<std::size_t>(spalte * 8 + i - 1));
}

struct Änderungsbüro : Büro {
  FrmBkÄnderungen f{platform};
  Änderungsbüro() { workbook.list(10, {"H. Muster", "K. Schneider"}); }
};

TEST(RevisionRows, NamesAndStartTexts) {
  std::vector<std::string> eigenschaften, controls;
  for (auto s : kSpalten) {
    for (int i = 1; i <= kÄnderungszeilen; ++i) {
      eigenschaften.push_back(änderungsEigenschaft(s, i));
      controls.push_back(änderungsControlName(s, i));
    }
  }
  EXPECT_EQ(eigenschaften, test::kÄnderungsnamen);
  EXPECT_EQ(controls, test::kÄnderungsControls);
  Änderungsbüro b;
  EXPECT_EQ(b.f.txtBkÄnderung[0].text, "");
  EXPECT_EQ(b.f.txtBkÄnderung[1].text, " ");
  EXPECT_EQ(b.f.txtBkDatum[0].text, " ");
  EXPECT_EQ(b.f.cmbBkÄnderungsName[7].text, " ");
}

TEST(RevisionRows, FirstOpeningWithoutDocument) {
  Änderungsbüro b;
  b.f.Form_Load();
  EXPECT_EQ(b.toolkit.shown, (Meldungen{{kInformation, "Kein SolidWorks Dokument geöffnet"}}));
  EXPECT_EQ(b.f.cmbBkÄnderungsName[4].items,
            (std::vector<std::string>{"H. Muster", "K. Schneider"}));
  EXPECT_EQ(b.f.cmbBkÄnderungsName[4].text, "");  // emptied with its list
  EXPECT_EQ(b.f.txtBkDatum[4].text, " ");
  EXPECT_EQ(b.f.txtBkÄnderung[0].text, "");
  // Its own hidden batch, closed also without a document.
  EXPECT_EQ(b.workbook.journal,
            (std::vector<std::string>{"startInstance", "DisplayAlerts(false)", "Visible(false)",
                                      "bind(" + test::mappenpfad() + ")",
                                      "bind(" + test::mappenpfad() + ")", "Close", "Quit"}));
}

TEST(RevisionRows, PartWithConfigurationsIsReadAndWrittenAsGeneral) {
  Änderungsbüro b;
  auto t = test::teil(test::kDeckelPrt, {"Standard", "kurz"});
  for (const auto& name : reihenfolge()) t.properties.add(name, "Text", "allg " + name);
  t.configuration("Standard")->properties.add("Änderung1", "Text", "konfiguriert");
  auto doc = b.add(t, true);
  b.session.clearJournal();
  b.f.Form_Load();
  for (int s = 0; s < 3; ++s) {
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(b.f.text(kSpalten[s], i), "allg " + nameZu(s, i));
  }
  std::vector<std::string> gelesen;
  for (const auto& c : b.session.journal()) {
    if (c.member == "CustomInfo") gelesen.push_back(c.args.at(0));
  }
  EXPECT_EQ(gelesen, reihenfolge());

  b.f.txtBkÄnderung[0].text = "neu";
  b.f.Änderungen_eintragen();
  EXPECT_EQ(doc->properties.value("Änderung1"), "neu");
  EXPECT_EQ(doc->configuration("Standard")->properties.value("Änderung1"), "konfiguriert");
  EXPECT_EQ(doc->rebuilds, 1);
  EXPECT_TRUE(b.toolkit.shown.empty());
}

TEST(RevisionRows, WritingEmptyRowsReCreatesAll24) {
  Änderungsbüro b;
  auto t = test::teil(test::kDeckelPrt, {"Standard"});
  t.properties.add("Datum3", "Text", "alt");
  t.properties.add("Fremd", "Text", "bleibt");
  auto doc = b.add(t, true);
  b.f.Änderungen_eintragen();
  auto erwartet = reihenfolge();
  erwartet.insert(erwartet.begin(), "Fremd");
  EXPECT_EQ(doc->properties.names(), erwartet);
  for (const auto& p : doc->properties.items) {
    if (p.name == "Fremd") continue;
    EXPECT_EQ(p.value, p.name == "Änderung1" ? "" : " ") << p.name;
  }
}

TEST(RevisionRows, AssigningModeOnlySets) {
  Änderungsbüro b;
  auto doc = b.add(test::teil(test::kDeckelPrt, {"Standard"}), true);
  b.f.chkGenPropÄnd.checked = false;
  b.session.clearJournal();
  b.f.Änderungen_eintragen();
  std::vector<std::string> gesetzt;
  for (const auto& c : b.session.journal()) {
    EXPECT_NE(c.member, "DeleteCustomInfo");
    EXPECT_NE(c.member, "AddCustomInfo");
    if (c.member == "CustomInfo" && c.assigned) gesetzt.push_back(c.args.at(0));
  }
  EXPECT_EQ(gesetzt, reihenfolge());
  EXPECT_EQ(doc->rebuilds, 1);  // always rebuilt, whatever the main window's option
}

TEST(RevisionRows, WritingWithoutDocumentTells) {
  Änderungsbüro b;
  b.f.Änderungen_eintragen();
  EXPECT_EQ(b.toolkit.shown, (Meldungen{{kInformation, "Kein SolidWorks Dokument geöffnet"}}));
}

}  // namespace
}  // namespace bk
