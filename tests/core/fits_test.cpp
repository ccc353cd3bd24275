#include <gtest/gtest.h>

#include <algorithm>

#include "core/fits/frm_bk_passung.h"
#include "core/notices.h"
#include "names.h"
#include "office.h"

namespace bk {
namespace {

using test::Büro;
using test::Meldungen;

const Passungsspalte kSpalten[] = {Passungsspalte::Paßmaß, Passungsspalte::Passung,
                                   Passungsspalte::OAb, Passungsspalte::UAb};

const std::vector<std::string>& kanonisch() {
  return test::kPassungsnamen;
}

// The property of row k's column, as the office's templates name it.
const std::string& nameZu(int k, int spalte) {
  return test::kPassungsnamen.at(static_cast<std::size_t>((k - 1) * 4 + spalte));
}

const std::vector<std::string>& kLayer = test::kZeilenlayer;

sim::DocumentData zeichnungMitLayern() {
  auto z = test::zeichnung(test::kWelleZng, test::kWellePrt, "Standard");
  for (const auto& name : kLayer) z.layers.push_back({name, true});
  return z;
}

struct Passungsbüro : Büro {
  FrmBkPassung f{platform};

  Passungsbüro() {
    workbook.list(1, {"H7", "h6", "H7"});
    auto& s = workbook.cells[2];
    auto zeile = [&](int r, const char* a, double von, double bis, double o, double u) {
      const std::string n = std::to_string(r);
      s["A" + n] = sheet::CellValue{a};
      s["B" + n] = von;
      s["C" + n] = bis;
      s["D" + n] = o;
      s["E" + n] = u;
    };
    zeile(203, "h6", 18, 30, 0, -0.013);
    zeile(151, "g6", 18, 30, -0.007, -0.02);
    zeile(432, "H7", 10, 18, 0.018, 0);
    zeile(433, "H7", 18, 30, 0.021, 0);
  }
};

TEST(FitRows, PropertyAndControlNamesOfEveryRow) {
  std::vector<std::string> eigenschaften, controls;
  for (int k = 1; k <= kPassungszeilen; ++k) {
    for (auto s : kSpalten) {
      eigenschaften.push_back(passungsEigenschaft(s, k));
      controls.push_back(passungsControlName(s, k));
    }
  }
  EXPECT_EQ(eigenschaften, test::kPassungsnamen);
  EXPECT_EQ(controls, test::kPassungsControls);
}

TEST(FitRows, FirstOpeningReadsTheDocumentInCanonicalOrder) {
  Passungsbüro b;
  auto z = zeichnungMitLayern();
  for (const auto& name : kanonisch()) z.properties.add(name, "Text", "v:" + name);
  b.add(test::teil(test::kWellePrt, {"Standard"}));
  b.add(z, true);
  b.session.clearJournal();
  b.f.Form_Load();
  EXPECT_EQ(b.f.cmbBkPassung[7].items, (std::vector<std::string>{"H7", "h6", "H7"}));
  for (int k = 1; k <= 8; ++k) {
    for (int s = 0; s < 4; ++s) EXPECT_EQ(b.f.text(kSpalten[s], k), "v:" + nameZu(k, s));
  }
  std::vector<std::string> gelesen;
  for (const auto& c : b.session.journal()) {
    if (c.member == "CustomInfo") gelesen.push_back(c.args.at(0));
  }
  EXPECT_EQ(gelesen, kanonisch());
}

TEST(FitRows, FirstOpeningWithoutDocumentThenWriteToADocument) {
  Passungsbüro b;
  b.f.Form_Load();
  EXPECT_EQ(b.toolkit.shown, (Meldungen{{kInformation, "Kein SolidWorks Dokument geöffnet"}}));
  EXPECT_EQ(b.f.cmbBkPassung[0].items.size(), 3u);
  EXPECT_EQ(b.f.txtBkPaßmaß[1].text, " ");
  EXPECT_EQ(b.f.txtBkPaßmaß[0].text, "");

  b.add(test::teil(test::kWellePrt, {"Standard"}));
  auto zng = b.add(zeichnungMitLayern(), true);
  b.f.Passungen_eintragen();
  EXPECT_EQ(zng->properties.names(), kanonisch());
  for (const auto& p : zng->properties.items) {
    const bool blank = p.name == "Paßmaß2" || p.name == "OAb2" || p.name == "UAb2";
    EXPECT_EQ(p.value, blank ? " " : "") << p.name;
  }
  for (const auto& l : zng->layers) EXPECT_FALSE(l.visible) << l.name;
  EXPECT_EQ(zng->rebuilds, 1);
}

TEST(FitRows, RowLayersFollowTheNominalSizes) {
  struct Case {
    const char* name;
    std::vector<int> gefüllt;  // rows with a nominal size
    std::vector<std::string> sichtbar;
  };
  const Case cases[] = {
      {"row 2 has no say", {2}, {}},
      {"rows 1 and 3", {1, 3}, {"Paßmaß 1+2", "Paßmaß 3"}},
      {"all empty", {}, {}},
      {"all filled",
       {1, 2, 3, 4, 5, 6, 7, 8},
       {"Paßmaß 1+2", "Paßmaß 3", "Paßmaß 4", "Paßmaß 5", "Paßmaß 6", "Paßmaß 7", "Paßmaß 8"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Passungsbüro b;
    b.add(test::teil(test::kWellePrt, {"Standard"}));
    auto zng = b.add(zeichnungMitLayern(), true);
    for (int k = 1; k <= 8; ++k) b.f.txtBkPaßmaß[k - 1].text = "";
    // A nominal size of blanks counts as filled.
    for (int k : c.gefüllt) b.f.txtBkPaßmaß[k - 1].text = k == 3 ? " " : "20";
    b.session.clearJournal();
    b.f.Passungen_eintragen();
    std::vector<std::string> sichtbar;
    for (const auto& l : zng->layers) {
      if (l.visible) sichtbar.push_back(l.name);
    }
    EXPECT_EQ(sichtbar, c.sichtbar);
    const auto j = b.session.journal();
    std::vector<std::string> gefragt;
    for (const auto& x : j) {
      if (x.member == "GetLayer") gefragt.push_back(x.args.at(0));
    }
    EXPECT_EQ(gefragt, test::kZeilenlayer);
    // Layers before properties.
    const auto letzterLayer = std::find_if(j.rbegin(), j.rend(), [](auto& x) {
      return x.member == "visible" && x.target.find("Paßmaß") != std::string::npos;
    });
    const auto erstesLöschen =
        std::find_if(j.begin(), j.end(), [](auto& x) { return x.member == "DeleteCustomInfo"; });
    ASSERT_NE(letzterLayer, j.rend());
    EXPECT_LT(letzterLayer.base() - j.begin(), erstesLöschen - j.begin() + 1);
    EXPECT_TRUE(b.toolkit.shown.empty());
  }
}

TEST(FitRows, AssigningModeSendsOnlyTheSetOperations) {
  Passungsbüro b;
  b.add(test::teil(test::kWellePrt, {"Standard"}));
  b.add(zeichnungMitLayern(), true);
  b.f.chkGenPropPas.checked = false;
  b.session.clearJournal();
  b.f.Passungen_eintragen();
  std::vector<std::string> gesetzt;
  for (const auto& c : b.session.journal()) {
    EXPECT_NE(c.member, "DeleteCustomInfo");
    EXPECT_NE(c.member, "AddCustomInfo");
    if (c.member == "CustomInfo" && c.assigned) gesetzt.push_back(c.args.at(0));
  }
  EXPECT_EQ(gesetzt, kanonisch());
}

TEST(FitRows, MissingLayersArePassedOverAndToldOnce) {
  struct Case {
    const char* name;
    bool zeichnung;
    std::vector<std::string> fehlend;
  };
  const Case cases[] = {
      {"drawing lacking one layer", true, {"Paßmaß 8"}},
      {"part model: no layers at all",
       false,
       {"Paßmaß 1+2", "Paßmaß 3", "Paßmaß 4", "Paßmaß 5", "Paßmaß 6", "Paßmaß 7", "Paßmaß 8"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Passungsbüro b;
    b.add(test::teil(test::kWellePrt, {"Standard"}));
    auto z = zeichnungMitLayern();
    z.layers.pop_back();
    auto doc =
        c.zeichnung ? b.add(z, true) : b.add(test::teil(test::kDeckelPrt, {"Standard"}), true);
    b.f.txtBkPaßmaß[7].text = "30";
    b.f.Passungen_eintragen();
    EXPECT_EQ(doc->properties.names(), kanonisch());  // the rows are written all the same
    ASSERT_EQ(b.toolkit.shown.size(), 1u);
    std::string liste;
    for (const auto& name : c.fehlend) liste += (liste.empty() ? "»" : ", »") + name + "«";
    EXPECT_NE(b.toolkit.shown[0].second.find("fehlen die Layer " + liste + "."), std::string::npos)
        << b.toolkit.shown[0].second;
    if (c.zeichnung) {
      EXPECT_FALSE(doc->layer("Paßmaß 3")->visible);
    }
  }
}

// A drawing whose views carry the given dimensions; the sheet's own view carries the first.
sim::DocumentData zeichnungMitMaßen(std::vector<sim::DimensionData> blatt,
                                    std::vector<std::vector<sim::DimensionData>> ansichten) {
  auto z = zeichnungMitLayern();
  z.sheet.dimensions = std::move(blatt);
  z.views.clear();
  for (std::size_t i = 0; i < ansichten.size(); ++i) {
    z.views.push_back(
        {"Ansicht" + std::to_string(i + 1), test::kWellePrt, "Standard", std::move(ansichten[i])});
  }
  return z;
}

sim::DimensionData passung(double wert, const char* werte, long typ = 7) {
  return {"D", typ, wert, werte};
}

struct Zeile {
  const char* maß;
  const char* passung;
  const char* oben;
  const char* unten;
};

void zeilenPrüfen(FrmBkPassung& f, const std::vector<Zeile>& erwartet) {
  for (int k = 1; k <= 8; ++k) {
    const Zeile leer{"", "", "", ""};
    const Zeile& z = k <= static_cast<int>(erwartet.size()) ? erwartet[k - 1] : leer;
    EXPECT_EQ(f.text(Passungsspalte::Paßmaß, k), z.maß) << "row " << k;
    EXPECT_EQ(f.text(Passungsspalte::Passung, k), z.passung) << "row " << k;
    EXPECT_EQ(f.text(Passungsspalte::OAb, k), z.oben) << "row " << k;
    EXPECT_EQ(f.text(Passungsspalte::UAb, k), z.unten) << "row " << k;
  }
}

TEST(FitSearch, FillsRowsInTheOrderFound) {
  Passungsbüro b;
  b.add(test::teil(test::kWellePrt, {"Standard"}));
  b.add(zeichnungMitMaßen({passung(19.99951, "H7,")},
                          {{{"L", 0, 120.0, ""}, passung(25, "h6,", 8)}, {passung(25, "H7,")}}),
        true);
  for (auto& t : b.f.txtBkOAb) t.text = "alt";
  b.f.Passung_suchen();
  zeilenPrüfen(
      b.f, {{"20", "H7", "0,021", "0"}, {"25", "h6", "0", "-0,013"}, {"25", "H7", "0,021", "0"}});
  EXPECT_EQ(
      b.toolkit.shown,
      (Meldungen{{kAnwendungstitel, "Für folgende Passungen sind keine Textfelder frei\r\n"}}));
  // A batch of its own: alerts off before anything is opened, quit at its end.
  EXPECT_EQ(b.workbook.journal.front(), "startInstance");
  EXPECT_EQ(b.workbook.journal[1], "DisplayAlerts(false)");
  EXPECT_EQ(b.workbook.journal[2], "Visible(false)");
  EXPECT_EQ(b.workbook.journal.back(), "Quit");
}

TEST(FitSearch, WhereTheSecondPartLands) {
  struct Case {
    const char* name;
    std::vector<sim::DimensionData> maße;
    std::vector<Zeile> zeilen;
    Meldungen meldungen;
  };
  const std::pair<std::string, std::string> schluss{
      kAnwendungstitel, "Für folgende Passungen sind keine Textfelder frei\r\n"};
  const std::pair<std::string, std::string> keineBemassung{kInformation,
                                                           "Es ist keine Bemassung angegeben"};
  const Case cases[] = {
      {"second part only", {passung(25, ",h6")}, {{"25", "h6", "0", "-0,013"}}, {schluss}},
      {"both parts: the second goes to the next empty row",
       {passung(25, "H7,g6")},
       {{"25", "H7", "0,021", "0"}, {"", "g6", "", ""}},
       {keineBemassung, schluss}},
      {"the next fit overwrites that row",
       {passung(25, "H7,g6"), passung(25, "h6,")},
       {{"25", "H7", "0,021", "0"}, {"25", "h6", "0", "-0,013"}},
       {keineBemassung, schluss}},
      {"no comma: the whole text is the first part",
       {passung(25, "H7")},
       {{"25", "H7", "0,021", "0"}},
       {schluss}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Passungsbüro b;
    b.add(test::teil(test::kWellePrt, {"Standard"}));
    b.add(zeichnungMitMaßen({}, {c.maße}), true);
    b.f.Passung_suchen();
    zeilenPrüfen(b.f, c.zeilen);
    EXPECT_EQ(b.toolkit.shown, c.meldungen);
  }
}

TEST(FitRows, NominalSizeThatIsNoNumberIsToldAndTheRowKept) {
  Passungsbüro b;
  b.f.txtBkPaßmaß[0].text = "25 mm";
  b.f.cmbBkPassung[0].text = "H7";
  b.f.txtBkOAb[0].text = "bleibt";
  b.f.cmdBkAktual_Click(1);
  EXPECT_EQ(b.f.txtBkOAb[0].text, "bleibt");
  ASSERT_EQ(b.toolkit.shown.size(), 1u);
  EXPECT_NE(b.toolkit.shown[0].second.find("»25 mm« in Zeile 1"), std::string::npos);
}

TEST(FitSearch, FitsBeyondTheEighthAreListed) {
  Passungsbüro b;
  std::vector<sim::DimensionData> maße;
  for (int i = 1; i <= 11; ++i) maße.push_back(passung(12.5 + i, "e8,"));  // no block: no lookup
  b.add(test::teil(test::kWellePrt, {"Standard"}));
  b.add(zeichnungMitMaßen({}, {maße}), true);
  b.f.Passung_suchen();
  EXPECT_EQ(b.f.txtBkPaßmaß[7].text, "20,5");
  EXPECT_EQ(b.toolkit.shown, (Meldungen{{kAnwendungstitel,
                                         "Für folgende Passungen sind keine Textfelder frei\r\n"
                                         "21,5 e8 \r\n22,5 e8 \r\n23,5 e8 \r\n"}}));
}

TEST(FitSearch, RefusalsLeaveTheRowsAlone) {
  struct Case {
    const char* name;
    std::function<void(Passungsbüro&)> aufbau;
    Meldungen meldungen;
    bool fehler;
  };
  const Case cases[] = {
      {"no document", [](Passungsbüro&) {}, {{kAnwendungstitel, "Kein Dokument geöffnet"}}, false},
      {"no drawing",
       [](Passungsbüro& b) { b.add(test::teil(test::kDeckelPrt, {"Standard"}), true); },
       {{kAnwendungstitel, "Keine Zeichnung aktiv"}},
       false},
      {"workbook missing",
       [](Passungsbüro& b) {
         b.add(test::teil(test::kWellePrt, {"Standard"}));
         b.add(zeichnungMitMaßen({}, {{passung(25, "H7,")}}), true);
         b.workbook.missing = true;
       },
       {},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Passungsbüro b;
    c.aufbau(b);
    b.f.txtBkPaßmaß[0].text = "bleibt";
    if (c.fehler) {
      EXPECT_THROW(b.f.Passung_suchen(), AutomationError);
    } else {
      b.f.Passung_suchen();
    }
    EXPECT_EQ(b.f.txtBkPaßmaß[0].text, "bleibt");
    EXPECT_EQ(b.toolkit.shown, c.meldungen);
  }
}

}  // namespace
}  // namespace bk
