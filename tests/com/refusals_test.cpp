// SolidWorks answers false where it will not do what it was asked: a property name that is
// already there, one that is not there to delete, a configuration the model lacks, a density
// that is not positive. Through COM the answer reaches the tool as false, and each refusal a
// command meets is told to the user in one message, as in process.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/abbruch.h"
#include "core/notices.h"
#include "core/titleblock/frm_bk_info.h"
#include "world.h"

namespace bk {
namespace {

using test::ComOffice;
using test::kWellePrt;
using test::kWelleZng;
using test::LocalOffice;

// What the refusals could have touched: every property of the shaft's drawing and part, in
// stored order with type and value, the part's active configuration and its density.
std::vector<std::string> state(cad::Connector& connector) {
  auto app = connector.attach();
  std::vector<std::string> out;
  const auto scope = [&](cad::Document& doc, const std::string& configuration) {
    for (const auto& n : doc.GetCustomInfoNames2(configuration)) {
      out.push_back(
          configuration + "/" + n + ":" + std::to_string(doc.GetCustomInfoType3(configuration, n)) +
          "=" + (configuration.empty() ? doc.CustomInfo(n) : doc.CustomInfo2(configuration, n)));
    }
  };
  auto zeichnung = app->OpenDoc(kWelleZng, cad::swDocDRAWING);
  scope(*zeichnung, "");
  auto teil = app->OpenDoc(kWellePrt, cad::swDocPART);
  scope(*teil, "");
  for (const auto& c : teil->GetConfigurationNames()) scope(*teil, c);
  out.push_back("aktiv=" + teil->GetActiveConfiguration()->Name());
  out.push_back("Dichte=" +
                std::to_string(teil->GetUserPreferenceDoubleValue(cad::swMaterialPropertyDensity)));
  return out;
}

// Every message shown, for a failure's description.
std::string told(const test::Meldungen& shown) {
  std::string out;
  for (const auto& [title, text] : shown) out += "[" + title + "] " + text + "\n";
  return out;
}

std::shared_ptr<cad::Document> part(cad::Application& a) {
  return a.OpenDoc(kWellePrt, cad::swDocPART);
}

// ---- what SolidWorks refuses by itself

struct NativeCase {
  const char* name;
  bool (*call)(cad::Application&);
};

class NativeRefusal : public testing::TestWithParam<NativeCase> {};

TEST_P(NativeRefusal, AnswersFalseThroughComAndChangesNothing) {
  const NativeCase& c = GetParam();
  ComOffice com;
  LocalOffice local;
  const auto before = state(com.cad);
  EXPECT_FALSE(c.call(*com.cad.attach()));
  EXPECT_FALSE(c.call(*local.cad.attach()));
  EXPECT_EQ(state(com.cad), before);
  EXPECT_EQ(state(local.cad), before);
}

INSTANTIATE_TEST_SUITE_P(
    Com, NativeRefusal,
    testing::Values(
        NativeCase{"AddCustomInfoOfANameThatIsThere",
                   [](cad::Application& a) {
                     return a.ActiveDoc()->AddCustomInfo("Benennung", "Text", "Welle lang");
                   }},
        NativeCase{"AddCustomInfo3OfANameThatIsThere",
                   [](cad::Application& a) {
                     return part(a)->AddCustomInfo3("lang", "Bezeichnung", cad::swCustomInfoText,
                                                    "Welle lang");
                   }},
        NativeCase{
            "DeleteCustomInfoOfANameThatIsNotThere",
            [](cad::Application& a) { return a.ActiveDoc()->DeleteCustomInfo("Lieferzeit"); }},
        NativeCase{"DeleteCustomInfo2OfANameThatIsNotThere",
                   [](cad::Application& a) {
                     return part(a)->DeleteCustomInfo2("Standard", "Lieferzeit");
                   }},
        NativeCase{
            "DeleteCustomInfo2InAConfigurationThatIsNotThere",
            [](cad::Application& a) { return part(a)->DeleteCustomInfo2("kurz", "Bezeichnung"); }},
        NativeCase{"ShowConfigurationOfOneThatIsNotThere",
                   [](cad::Application& a) { return part(a)->ShowConfiguration("kurz"); }},
        NativeCase{"DensityZero",
                   [](cad::Application& a) {
                     return part(a)->SetUserPreferenceDoubleValue(cad::swMaterialPropertyDensity,
                                                                  0);
                   }},
        NativeCase{"DensityNegative",
                   [](cad::Application& a) {
                     return part(a)->SetUserPreferenceDoubleValue(cad::swMaterialPropertyDensity,
                                                                  -7850);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// The same members answer true where SolidWorks does what was asked: false is not all they
// can give through COM.
TEST(NativeRefusal, TheSameMembersAnswerTrueForWhatSolidWorksTakes) {
  ComOffice com;
  auto app = com.cad.attach();
  auto zeichnung = app->ActiveDoc();
  EXPECT_TRUE(zeichnung->AddCustomInfo("Lieferzeit", "Text", "3 Wochen"));
  EXPECT_EQ(zeichnung->CustomInfo("Lieferzeit"), "3 Wochen");
  EXPECT_TRUE(zeichnung->DeleteCustomInfo("Lieferzeit"));
  auto teil = part(*app);
  EXPECT_TRUE(teil->ShowConfiguration("lang"));
  EXPECT_EQ(teil->GetActiveConfiguration()->Name(), "lang");
  EXPECT_TRUE(teil->SetUserPreferenceDoubleValue(cad::swMaterialPropertyDensity, 2700));
  EXPECT_EQ(teil->GetUserPreferenceDoubleValue(cad::swMaterialPropertyDensity), 2700);
}

// ---- each refusal a command meets, told once

struct CommandCase {
  const char* name;
  const char* refused;  // the member the server refuses every call of
  void (*edit)(FrmBkInfo&);
  void (*run)(FrmBkInfo&);
  const char* told;  // the one message begins so
};

class RefusedInCommand : public testing::TestWithParam<CommandCase> {};

TEST_P(RefusedInCommand, IsTheUsersOneMessageAsInProcess) {
  const CommandCase& c = GetParam();
  ComOffice com({"--refuse", c.refused});
  LocalOffice local;
  local.session.inject(sim::Fault::refusing(c.refused, {}, 0));
  FrmBkInfo w{com.platform};
  FrmBkInfo l{local.platform};
  for (auto [window, toolkit] : {std::pair{&w, &com.toolkit}, std::pair{&l, &local.toolkit}}) {
    ausführen(
        *toolkit, [&] { window->Form_Load(); }, Wirkung::schreibtNichts);
    toolkit->shown.clear();
    c.edit(*window);
    ausführen(*toolkit, [&] { c.run(*window); });
  }
  ASSERT_EQ(com.toolkit.shown.size(), 1u) << told(com.toolkit.shown);
  EXPECT_EQ(com.toolkit.shown.front().second.rfind(c.told, 0), 0u)
      << com.toolkit.shown.front().second;
  EXPECT_EQ(com.toolkit.shown, local.toolkit.shown);
  EXPECT_EQ(state(com.cad), state(local.cad));
  EXPECT_GT(com.sw->count(std::string("ModelDoc2.") + c.refused), 0);
}

void rename(FrmBkInfo& w) {
  w.txtBkBenennung.text = "Welle lang";
}

INSTANTIATE_TEST_SUITE_P(
    Com, RefusedInCommand,
    testing::Values(
        CommandCase{
            "AddCustomInfo", "AddCustomInfo", rename,
            [](FrmBkInfo& w) { w.cmdBkEintragen_Click(); },
            "»AddCustomInfo« auf »Welle.SLDDRW« ist fehlgeschlagen: SolidWorks hat die Eigenschaft "
            "»Blattgröße« mit dem Wert »A3« nicht angelegt.\n\nDer Befehl wurde an dieser Stelle "
            "abgebrochen. Die Eigenschaften, die der Befehl in »Welle.SLDDRW« gelöscht hatte, "
            "wurden wiederhergestellt."},
        CommandCase{"AddCustomInfo3", "AddCustomInfo3", rename,
                    [](FrmBkInfo& w) { w.cmdBkEintragenBeenden_Click(); },
                    "»AddCustomInfo3« auf »Welle.SLDPRT« ist fehlgeschlagen: SolidWorks hat die "
                    "Eigenschaft »Blattgröße« der Konfiguration »Standard« mit dem Wert »A3« "
                    "nicht angelegt."},
        CommandCase{"DeleteCustomInfo", "DeleteCustomInfo", rename,
                    [](FrmBkInfo& w) { w.cmdBkEintragen_Click(); },
                    "»DeleteCustomInfo« auf »Welle.SLDDRW« ist fehlgeschlagen: SolidWorks hat die "
                    "Eigenschaft »Blattgröße« nicht gelöscht.\n\nDer Befehl wurde an dieser Stelle "
                    "abgebrochen. Was bis dahin eingetragen wurde, bleibt eingetragen."},
        CommandCase{
            "DeleteCustomInfo2", "DeleteCustomInfo2", rename,
            [](FrmBkInfo& w) { w.cmdBkEintragenBeenden_Click(); },
            "»DeleteCustomInfo2« auf »Welle.SLDPRT« ist fehlgeschlagen: SolidWorks hat die "
            "Eigenschaft »Bezeichnung« der Konfiguration »Standard« nicht gelöscht.\n\nDer "
            "Befehl wurde an dieser Stelle abgebrochen. Die Eigenschaften, die der Befehl in "
            "»Welle.SLDPRT« gelöscht hatte, wurden wiederhergestellt."},
        CommandCase{
            "ShowConfiguration", "ShowConfiguration", [](FrmBkInfo&) {},
            [](FrmBkInfo& w) { w.cmdBkVolumen_Click(); },
            "Das referenzierte Dokument »C:\\Konstruktion\\Welle.SLDPRT« hat keine Konfiguration "
            "»Standard«. Volumen und Gewicht bleiben unverändert."},
        CommandCase{"SetUserPreferenceDoubleValue", "SetUserPreferenceDoubleValue",
                    [](FrmBkInfo& w) { w.cmbBKWerkstoff.text = "AlMg3"; },
                    [](FrmBkInfo& w) { w.cmdBkDichte_Click(); },
                    "SolidWorks hat die Dichte 2660 zum Werkstoff »AlMg3« aus Arbeitsblatt 5, "
                    "Zelle B12 für »Welle.SLDPRT« nicht angenommen."}),
    [](const auto& info) { return std::string(info.param.name); });

// A drawing whose views show a configuration its model no longer has: SolidWorks itself
// refuses to show it, and the volume is not taken from another configuration.
TEST(RefusedInCommand, AConfigurationTheModelLacksIsToldAndTheFieldsStay) {
  std::ifstream in(com::wide(test::kDemoSession).c_str(), std::ios::binary);
  std::string json{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string standard = R"("configuration": "Standard")";
  // The shaft drawing's two views come first in the demo session.
  for (int view = 0; view < 2; ++view) {
    const auto at = json.find(standard);
    ASSERT_NE(at, std::string::npos);
    json.replace(at, standard.size(), R"("configuration": "kurz")");
  }
  const std::string session = test::logDirectory() + "\\ohne-konfiguration.json";
  std::ofstream(com::wide(session).c_str(), std::ios::binary) << json;

  ComOffice com({}, {}, session);
  LocalOffice local(session);
  FrmBkInfo w{com.platform};
  FrmBkInfo l{local.platform};
  for (auto [window, toolkit] : {std::pair{&w, &com.toolkit}, std::pair{&l, &local.toolkit}}) {
    ausführen(
        *toolkit, [&] { window->Form_Load(); }, Wirkung::schreibtNichts);
    toolkit->shown.clear();
    window->txtBkVolumen.text = "1,5";
    window->txtBkGewicht.text = "11,8";
    ausführen(*toolkit, [&] { window->cmdBkVolumen_Click(); });
  }
  ASSERT_EQ(com.toolkit.shown.size(), 1u) << told(com.toolkit.shown);
  EXPECT_EQ(com.toolkit.shown.front().second,
            "Das referenzierte Dokument »C:\\Konstruktion\\Welle.SLDPRT« hat keine Konfiguration "
            "»kurz«. Volumen "
            "und Gewicht bleiben unverändert.");
  EXPECT_EQ(com.toolkit.shown, local.toolkit.shown);
  EXPECT_EQ(w.txtBkVolumen.text, "1,5");
  EXPECT_EQ(w.txtBkGewicht.text, "11,8");
  EXPECT_EQ(com.sw->count("ModelDoc2.ShowConfiguration"), 1);
  EXPECT_EQ(com.sw->count("ModelDoc2.GetMassProperties"), 0);
}

}  // namespace
}  // namespace bk
