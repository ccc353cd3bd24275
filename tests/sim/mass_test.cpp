// Mass properties and the density preference.

#include <gtest/gtest.h>

#include "sim/workshop.h"

namespace bk::sim {
namespace {

using test::Workshop;

double volumeOf(cad::Document& doc) {
  return doc.GetMassProperties().at(3);
}
double massOf(cad::Document& doc) {
  return doc.GetMassProperties().at(5);
}

TEST(MassProperties, APartsMassIsItsVolumeTimesItsDensity) {
  Workshop w;
  w.wellePrt->volume = 0.000118;
  w.wellePrt->configuration("lang")->volume = 0.000142;
  auto part = w.object(w.wellePrt);

  EXPECT_EQ(part->GetMassProperties().size(), 13u);
  EXPECT_DOUBLE_EQ(volumeOf(*part), 0.000118);
  EXPECT_DOUBLE_EQ(massOf(*part), 0.000118 * 7850);

  EXPECT_TRUE(part->SetUserPreferenceDoubleValue(cad::swMaterialPropertyDensity, 2700));
  EXPECT_DOUBLE_EQ(massOf(*part), 0.000118 * 2700);

  // A configuration with a volume of its own.
  part->ShowConfiguration("lang");
  EXPECT_DOUBLE_EQ(volumeOf(*part), 0.000142);
  EXPECT_DOUBLE_EQ(massOf(*part), 0.000142 * 2700);
}

TEST(MassProperties, OnlyAPositiveDensityOfAPartIsTaken) {
  struct Case {
    long preference;
    double value;
    bool part;
  };
  const Case refused[] = {
      {cad::swMaterialPropertyDensity, 0, true},
      {cad::swMaterialPropertyDensity, -7850, true},
      {8, 2700, true},
      {cad::swMaterialPropertyDensity, 2700, false},
  };
  for (const auto& c : refused) {
    Workshop w;
    DocumentData assembly;
    assembly.kind = cad::swDocASSEMBLY;
    assembly.path = R"(C:\Konstruktion\Getriebe.SLDASM)";
    DocumentPtr target = c.part ? w.wellePrt : w.session.add(assembly);
    const double before = target->density;
    EXPECT_FALSE(w.object(target)->SetUserPreferenceDoubleValue(c.preference, c.value)) << c.value;
    EXPECT_EQ(target->density, before);
  }
}

class Assembly : public ::testing::Test {
 protected:
  Assembly() {
    DocumentData a;
    a.kind = cad::swDocASSEMBLY;
    a.path = R"(C:\Konstruktion\Getriebe.SLDASM)";
    a.configurations = {{"Standard", {}, std::nullopt}};
    a.activeConfiguration = "Standard";
    a.components = {w.wellePrt->path, w.deckel->path, w.deckel->path};
    assembly = w.session.add(a);
    w.wellePrt->volume = 0.0001;
    w.deckel->volume = 0.00002;
    w.deckel->density = 2700;
  }
  Workshop w;
  DocumentPtr assembly;
};

TEST_F(Assembly, SumsItsComponentsAndFollowsTheirDensity) {
  auto doc = w.object(assembly);
  EXPECT_DOUBLE_EQ(volumeOf(*doc), 0.0001 + 2 * 0.00002);
  EXPECT_DOUBLE_EQ(massOf(*doc), 0.0001 * 7850 + 2 * 0.00002 * 2700);
  w.object(w.deckel)->SetUserPreferenceDoubleValue(cad::swMaterialPropertyDensity, 7850);
  EXPECT_DOUBLE_EQ(massOf(*doc), 0.00014 * 7850);
}

TEST_F(Assembly, WithoutComponentsItsStoredValuesCount) {
  assembly->components.clear();
  assembly->volume = 0.5;
  assembly->mass = 12;
  auto doc = w.object(assembly);
  EXPECT_EQ(volumeOf(*doc), 0.5);
  EXPECT_EQ(massOf(*doc), 12);
}

TEST_F(Assembly, AMissingComponentOrACycleFails) {
  auto doc = w.object(assembly);
  assembly->components.push_back(R"(C:\Konstruktion\Fehlt.SLDPRT)");
  EXPECT_THROW(doc->GetMassProperties(), AutomationError);
  assembly->components = {assembly->path};
  EXPECT_THROW(doc->GetMassProperties(), AutomationError);
}

TEST_F(Assembly, LightweightComponentsAreResolvedOnAssembliesOnly) {
  EXPECT_EQ(w.object(assembly)->ResolveAllLightWeightComponents(true), 0);
  EXPECT_THROW(w.object(w.wellePrt)->ResolveAllLightWeightComponents(true), AutomationError);
  EXPECT_EQ(w.session.journalText({"ResolveAllLightWeightComponents"}),
            (std::vector<std::string>{"Getriebe.SLDASM: ResolveAllLightWeightComponents(true)",
                                      "Welle.SLDPRT: ResolveAllLightWeightComponents(true)"}));
}

TEST(MassProperties, ADrawingHasNone) {
  Workshop w;
  EXPECT_THROW(w.object(w.welleDrw)->GetMassProperties(), AutomationError);
}

// How the volume routine reaches a referenced model from its drawing and leaves things.
TEST(MassProperties, FromTheDrawingTheHiddenModelIsTakenAndLeftAsItWas) {
  Workshop w;
  w.wellePrt->configuration("lang")->volume = 0.000142;
  auto model = w.app->OpenDoc(w.wellePrt->path, cad::swDocPART);
  ASSERT_NE(model, nullptr);
  model->ShowConfiguration("lang");
  ASSERT_FALSE(model->visible());
  EXPECT_DOUBLE_EQ(massOf(*model), 0.000142 * 7850);
  w.app->CloseDoc(model->GetTitle());
  ASSERT_NE(w.app->ActivateDoc("Welle.SLDDRW"), nullptr);

  EXPECT_TRUE(w.wellePrt->loaded);  // the drawing keeps it
  EXPECT_EQ(w.wellePrt->activeConfiguration, "lang");
  EXPECT_EQ(w.session.active(), w.welleDrw);
}

}  // namespace
}  // namespace bk::sim
