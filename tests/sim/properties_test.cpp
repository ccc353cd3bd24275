// Custom properties, general and per configuration; configurations; rebuild.

#include <gtest/gtest.h>

#include "sim/workshop.h"

namespace bk::sim {
namespace {

using test::Workshop;

std::vector<Property> props(std::initializer_list<Property> list) {
  return list;
}

// The same rules hold for the general properties (configuration "") and for a configuration's.
class PropertyRules : public ::testing::TestWithParam<std::string> {
 protected:
  PropertyRules() {
    auto& p = target();
    p.items = {{"Benennung", "Text", "Welle"}, {"Stück", "Number", "2"}, {"Datum", "Text", "1.1."}};
    doc = w.object(w.wellePrt);
  }

  Properties& target() {
    return GetParam().empty() ? w.wellePrt->properties
                              : w.wellePrt->configuration(GetParam())->properties;
  }
  std::string get(const std::string& name) {
    return GetParam().empty() ? doc->CustomInfo(name) : doc->CustomInfo2(GetParam(), name);
  }
  void set(const std::string& name, const std::string& value) {
    GetParam().empty() ? doc->CustomInfo(name, value) : doc->CustomInfo2(GetParam(), name, value);
  }
  bool add(const std::string& name, const std::string& value) {
    return GetParam().empty() ? doc->AddCustomInfo(name, "Text", value)
                              : doc->AddCustomInfo3(GetParam(), name, cad::swCustomInfoText, value);
  }
  bool remove(const std::string& name) {
    return GetParam().empty() ? doc->DeleteCustomInfo(name)
                              : doc->DeleteCustomInfo2(GetParam(), name);
  }

  Workshop w;
  std::shared_ptr<cad::Document> doc;
};

TEST_P(PropertyRules, AMissingNameReadsEmpty) {
  EXPECT_EQ(get("Werkstoff"), "");
  EXPECT_EQ(get("benennung"), "");  // names compare exactly
  EXPECT_EQ(get("Benennung"), "Welle");
}

TEST_P(PropertyRules, SettingChangesInPlaceOrAppendsATextProperty) {
  set("Stück", "4");
  set("Werkstoff", "C45");
  set("Leer", "");
  EXPECT_EQ(target().items, props({{"Benennung", "Text", "Welle"},
                                   {"Stück", "Number", "4"},
                                   {"Datum", "Text", "1.1."},
                                   {"Werkstoff", "Text", "C45"},
                                   {"Leer", "Text", ""}}));
}

TEST_P(PropertyRules, AddingAnExistingNameChangesNothing) {
  EXPECT_FALSE(add("Benennung", "Achse"));
  EXPECT_TRUE(add("Werkstoff", "C45"));
  EXPECT_EQ(target().items, props({{"Benennung", "Text", "Welle"},
                                   {"Stück", "Number", "2"},
                                   {"Datum", "Text", "1.1."},
                                   {"Werkstoff", "Text", "C45"}}));
}

TEST_P(PropertyRules, DeletingKeepsTheOrderOfTheRestAndAMissingNameIsHarmless) {
  EXPECT_TRUE(remove("Stück"));
  EXPECT_FALSE(remove("Stück"));
  EXPECT_FALSE(remove("Werkstoff"));
  EXPECT_TRUE(add("Stück", "3"));
  EXPECT_EQ(target().names(), (std::vector<std::string>{"Benennung", "Datum", "Stück"}));
}

INSTANTIATE_TEST_SUITE_P(GeneralAndPerConfiguration, PropertyRules,
                         ::testing::Values(std::string(), std::string("lang")),
                         [](const auto& info) {
                           return info.param.empty() ? std::string("General") : info.param;
                         });

TEST(CustomProperties, GeneralAndConfigurationPropertiesAreSeparate) {
  Workshop w;
  auto doc = w.object(w.wellePrt);
  doc->CustomInfo("Bezeichnung", "allgemein");
  doc->CustomInfo2("lang", "Bezeichnung", "lang");
  EXPECT_EQ(doc->CustomInfo2("Standard", "Bezeichnung"), "");
  EXPECT_EQ(doc->CustomInfo2("lang", "Bezeichnung"), "lang");
  // The empty configuration name addresses the general properties.
  EXPECT_EQ(doc->CustomInfo2("", "Bezeichnung"), "allgemein");
  EXPECT_TRUE(doc->DeleteCustomInfo("Bezeichnung"));
  EXPECT_EQ(doc->CustomInfo2("lang", "Bezeichnung"), "lang");
}

TEST(CustomProperties, AnUnknownConfigurationReadsEmptyAndRefusesWrites) {
  Workshop w;
  auto doc = w.object(w.wellePrt);
  EXPECT_EQ(doc->CustomInfo2("kurz", "Bezeichnung"), "");
  EXPECT_FALSE(doc->DeleteCustomInfo2("kurz", "Bezeichnung"));
  EXPECT_THROW(doc->CustomInfo2("kurz", "Bezeichnung", "x"), AutomationError);
  EXPECT_THROW(doc->AddCustomInfo3("kurz", "Bezeichnung", cad::swCustomInfoText, "x"),
               AutomationError);
  // A drawing has no configurations at all.
  EXPECT_THROW(w.object(w.welleDrw)->CustomInfo2("Standard", "Benennung", "x"), AutomationError);
  EXPECT_TRUE(w.wellePrt->properties.items.empty());
}

TEST(CustomProperties, AddingKeepsTheTypeGivenAndAcceptsOnlyKnownCodesPerConfiguration) {
  Workshop w;
  auto doc = w.object(w.wellePrt);
  EXPECT_TRUE(doc->AddCustomInfo("Gewicht", "Number", "926"));
  EXPECT_FALSE(doc->AddCustomInfo("Leer", "", "x"));
  EXPECT_FALSE(doc->AddCustomInfo3("lang", "Gewicht", 7, "926"));
  EXPECT_TRUE(doc->AddCustomInfo3("lang", "Gewicht", cad::swCustomInfoText, "926"));
  EXPECT_TRUE(doc->AddCustomInfo3("lang", "Datum", cad::swCustomInfoDate, "22.12.2026"));
  EXPECT_TRUE(doc->AddCustomInfo3("", "Stück", cad::swCustomInfoNumber, "4"));
  EXPECT_EQ(w.wellePrt->properties.items,
            props({{"Gewicht", "Number", "926"}, {"Stück", "Number", "4"}}));
  EXPECT_EQ(w.wellePrt->configuration("lang")->properties.items,
            props({{"Gewicht", "Text", "926"}, {"Datum", "Date", "22.12.2026"}}));
}

TEST(CustomProperties, NamesAndTypeCodesPerScope) {
  Workshop w;
  auto doc = w.object(w.wellePrt);
  doc->AddCustomInfo("Gewicht", "Number", "926");
  doc->AddCustomInfo("Benennung", "Text", "Welle");
  doc->AddCustomInfo("Sonder", "Farbe", "rot");
  doc->AddCustomInfo3("lang", "Datum", cad::swCustomInfoDate, "22.12.2026");
  EXPECT_EQ(doc->GetCustomInfoNames2(""),
            (std::vector<std::string>{"Gewicht", "Benennung", "Sonder"}));
  EXPECT_EQ(doc->GetCustomInfoNames2("lang"), (std::vector<std::string>{"Datum"}));
  EXPECT_TRUE(doc->GetCustomInfoNames2("kurz").empty());
  struct Case {
    const char* konfiguration;
    const char* name;
    long typ;
  };
  for (const auto& c :
       {Case{"", "Gewicht", cad::swCustomInfoNumber}, Case{"", "Benennung", cad::swCustomInfoText},
        Case{"", "Sonder", cad::swCustomInfoUnknown}, Case{"", "Datum", cad::swCustomInfoUnknown},
        Case{"lang", "Datum", cad::swCustomInfoDate},
        Case{"kurz", "Datum", cad::swCustomInfoUnknown}}) {
    SCOPED_TRACE(std::string(c.konfiguration) + "/" + c.name);
    EXPECT_EQ(doc->GetCustomInfoType3(c.konfiguration, c.name), c.typ);
  }
}

TEST(Configurations, CountActiveAndSwitching) {
  Workshop w;
  auto doc = w.object(w.wellePrt);
  EXPECT_EQ(doc->GetConfigurationCount(), 2);
  EXPECT_EQ(doc->GetActiveConfiguration()->Name(), "Standard");
  EXPECT_TRUE(doc->ShowConfiguration("lang"));
  EXPECT_EQ(doc->GetActiveConfiguration()->Name(), "lang");
  EXPECT_FALSE(doc->ShowConfiguration("kurz"));
  EXPECT_FALSE(doc->ShowConfiguration("LANG"));
  EXPECT_EQ(w.wellePrt->activeConfiguration, "lang");

  auto drawing = w.object(w.welleDrw);
  EXPECT_EQ(drawing->GetConfigurationCount(), 0);
  EXPECT_EQ(drawing->GetActiveConfiguration(), nullptr);
  EXPECT_FALSE(drawing->ShowConfiguration("Standard"));
}

TEST(EditRebuild, CountsAndDrawsTheValuesAsTheyStandThen) {
  Workshop w;
  auto doc = w.object(w.welleDrw);
  doc->CustomInfo("Benennung", "Welle");
  EXPECT_TRUE(doc->EditRebuild());
  doc->CustomInfo("Benennung", "Achse");
  EXPECT_EQ(w.welleDrw->rebuilds, 1);
  EXPECT_EQ(w.welleDrw->rebuiltProperties.value("Benennung"), "Welle");
  doc->EditRebuild();
  EXPECT_EQ(w.welleDrw->rebuilds, 2);
  EXPECT_EQ(w.welleDrw->rebuiltProperties.value("Benennung"), "Achse");
}

}  // namespace
}  // namespace bk::sim
