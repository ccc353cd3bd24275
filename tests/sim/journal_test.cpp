// The call journal and injected faults.

#include <gtest/gtest.h>

#include <functional>

#include "sim/workshop.h"

namespace bk::sim {
namespace {

using test::Workshop;

TEST(Journal, RecordsEveryCallInOrderWithTargetAndArguments) {
  Workshop w;
  auto app = w.connector.attach();
  app->visible(true);
  auto drawing = app->ActiveDoc();
  drawing->GetTitle();
  drawing->DeleteCustomInfo("Benennung");
  drawing->AddCustomInfo("Benennung", "Text", "Welle");
  drawing->CustomInfo("Datum", "22.12.2026");
  auto view = drawing->GetFirstView()->GetNextView();
  long errors = 0;
  app->ActivateDoc2(view->GetReferencedModelName(), true, errors);
  w.object(w.wellePrt)->AddCustomInfo3("lang", "Bezeichnung", cad::swCustomInfoText, "Welle");
  w.object(w.wellePrt)->SetUserPreferenceDoubleValue(cad::swMaterialPropertyDensity, 7850.5);
  drawing->GetLayerManager()->GetLayer("Paßmaß 3");

  EXPECT_EQ(w.session.journalText(),
            (std::vector<std::string>{
                "SldWorks: attach()",
                "SldWorks: visible = true",
                "SldWorks: ActiveDoc()",
                "Welle.SLDDRW: GetTitle()",
                "Welle.SLDDRW: DeleteCustomInfo(Benennung)",
                "Welle.SLDDRW: AddCustomInfo(Benennung, Text, Welle)",
                "Welle.SLDDRW: CustomInfo(Datum) = 22.12.2026",
                "Welle.SLDDRW: GetFirstView()",
                "Welle.SLDDRW/Blatt1: GetNextView()",
                "Welle.SLDDRW/Ansicht1: GetReferencedModelName()",
                R"(SldWorks: ActivateDoc2(C:\Konstruktion\Welle.SLDPRT, true))",
                "Welle.SLDPRT: AddCustomInfo3(lang, Bezeichnung, 30, Welle)",
                "Welle.SLDPRT: SetUserPreferenceDoubleValue(7, 7850.5)",
                "Welle.SLDDRW: GetLayerManager()",
                "Welle.SLDDRW: GetLayer(Paßmaß 3)",
            }));

  const Call& put = w.session.journal()[6];
  EXPECT_EQ(put.member, "CustomInfo");
  EXPECT_EQ(put.args, (std::vector<std::string>{"Datum"}));
  EXPECT_EQ(put.assigned, "22.12.2026");

  EXPECT_EQ(w.session.journalText({"AddCustomInfo", "DeleteCustomInfo"}),
            (std::vector<std::string>{"Welle.SLDDRW: DeleteCustomInfo(Benennung)",
                                      "Welle.SLDDRW: AddCustomInfo(Benennung, Text, Welle)"}));
  w.session.clearJournal();
  EXPECT_TRUE(w.session.journal().empty());
}

TEST(Journal, KeepsTheMostRecentCallsUpToItsLimitAndCountsTheOthers) {
  Workshop w;
  EXPECT_EQ(w.session.journalLimit(), Session::kDefaultJournalLimit);
  w.session.setJournalLimit(3);
  auto app = w.connector.attach();
  app->visible(true);
  auto drawing = app->ActiveDoc();
  drawing->GetTitle();
  EXPECT_EQ(w.session.journalText(),
            (std::vector<std::string>{"SldWorks: visible = true", "SldWorks: ActiveDoc()",
                                      "Welle.SLDDRW: GetTitle()"}));
  EXPECT_EQ(w.session.journalDropped(), 1u);

  // A long session: the ring stays at its limit however many calls come.
  for (int i = 0; i < 5000; ++i) drawing->GetTitle();
  EXPECT_EQ(w.session.journal().size(), 3u);
  EXPECT_EQ(w.session.journalDropped(), 5001u);

  // Narrowing it lets the oldest go at once; a limit of 0 still keeps the last call.
  drawing->GetPathName();
  w.session.setJournalLimit(0);
  EXPECT_EQ(w.session.journalText(), (std::vector<std::string>{"Welle.SLDDRW: GetPathName()"}));
  EXPECT_EQ(w.session.journalDropped(), 5004u);
  w.session.clearJournal();
  EXPECT_TRUE(w.session.journal().empty());
  EXPECT_EQ(w.session.journalDropped(), 0u);
}

// Calls a step list on the workshop; returns the index of the step that threw, -1 for none.
struct Outcome {
  int failedStep = -1;
  std::string member, target, reason;
};

Outcome run(Workshop& w, const std::vector<std::function<void(Workshop&)>>& steps) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    try {
      steps[i](w);
    } catch (const AutomationError& e) {
      return {static_cast<int>(i), e.member(), e.target(), e.reason()};
    }
  }
  return {};
}

TEST(Faults, TheChosenCallThrowsWithMemberTargetAndReason) {
  const std::vector<std::function<void(Workshop&)>> steps = {
      [](Workshop& w) { w.object(w.deckel)->CustomInfo("Bezeichnung", "Deckel"); },
      [](Workshop& w) { w.object(w.welleDrw)->CustomInfo("Benennung"); },
      [](Workshop& w) { w.object(w.welleDrw)->CustomInfo("Benennung", "Welle"); },
      [](Workshop& w) { w.object(w.welleDrw)->CustomInfo("Datum", "22.12.2026"); },
      [](Workshop& w) { w.object(w.welleDrw)->EditRebuild(); },
  };
  struct Case {
    const char* what;
    Fault fault;
    int failedStep;
    std::string target;
  };
  const auto isPut = [](const Call& c) { return c.assigned.has_value(); };
  const Case cases[] = {
      {"first call of the member", {"CustomInfo"}, 0, "Deckel.SLDPRT"},
      {"on one target", {"CustomInfo", "Welle.SLDDRW"}, 1, "Welle.SLDDRW"},
      {"second occurrence", {"CustomInfo", "Welle.SLDDRW", 2}, 2, "Welle.SLDDRW"},
      {"puts only", {"CustomInfo", "Welle.SLDDRW", 2, "", isPut}, 3, "Welle.SLDDRW"},
      {"another member", {"EditRebuild"}, 4, "Welle.SLDDRW"},
      {"no such call", {"EditRebuild", "Deckel.SLDPRT"}, -1, ""},
      {"occurrence beyond", {"CustomInfo", "", 5}, -1, ""},
  };
  for (const auto& c : cases) {
    Workshop w;
    w.session.inject(c.fault);
    const Outcome o = run(w, steps);
    EXPECT_EQ(o.failedStep, c.failedStep) << c.what;
    if (c.failedStep < 0) continue;
    EXPECT_EQ(o.member, c.fault.member) << c.what;
    EXPECT_EQ(o.target, c.target) << c.what;
    EXPECT_FALSE(o.reason.empty()) << c.what;
    EXPECT_TRUE(w.session.journal().back().failed) << c.what;
    EXPECT_EQ(w.session.journal().size(), static_cast<std::size_t>(c.failedStep + 1)) << c.what;
  }
}

TEST(Faults, AFailedCallHasNoEffectAndAOnceFaultFiresOnce) {
  Workshop w;
  w.welleDrw->properties.set("Benennung", "Welle");
  w.session.inject({"DeleteCustomInfo", "", 1, "Zugriff verweigert"});
  auto drawing = w.object(w.welleDrw);
  try {
    drawing->DeleteCustomInfo("Benennung");
    FAIL() << "no error";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.reason(), "Zugriff verweigert");
    EXPECT_STREQ(e.what(),
                 "»DeleteCustomInfo« auf »Welle.SLDDRW« ist fehlgeschlagen: Zugriff verweigert");
  }
  EXPECT_EQ(w.welleDrw->properties.value("Benennung"), "Welle");
  EXPECT_TRUE(drawing->DeleteCustomInfo("Benennung"));
}

TEST(Faults, ARefusalAnswersFalseAndChangesNothing) {
  struct Case {
    const char* member;
    std::function<bool(cad::Document&)> call;
    std::function<bool(Workshop&)> unchanged;
  };
  const Case cases[] = {
      {"AddCustomInfo", [](cad::Document& d) { return d.AddCustomInfo("Neu", "Text", "x"); },
       [](Workshop& w) { return w.wellePrt->properties.find("Neu") == nullptr; }},
      {"AddCustomInfo3",
       [](cad::Document& d) { return d.AddCustomInfo3("lang", "Neu", cad::swCustomInfoText, "x"); },
       [](Workshop& w) {
         return w.wellePrt->configuration("lang")->properties.find("Neu") == nullptr;
       }},
      {"DeleteCustomInfo", [](cad::Document& d) { return d.DeleteCustomInfo("Benennung"); },
       [](Workshop& w) { return w.wellePrt->properties.value("Benennung") == "Welle"; }},
      {"DeleteCustomInfo2",
       [](cad::Document& d) { return d.DeleteCustomInfo2("lang", "Benennung"); },
       [](Workshop& w) {
         return w.wellePrt->configuration("lang")->properties.value("Benennung") == "lang";
       }},
      {"EditRebuild", [](cad::Document& d) { return d.EditRebuild(); },
       [](Workshop& w) { return w.wellePrt->rebuilds == 0; }},
      {"ShowConfiguration", [](cad::Document& d) { return d.ShowConfiguration("lang"); },
       [](Workshop& w) { return w.wellePrt->activeConfiguration == "Standard"; }},
      {"SetUserPreferenceDoubleValue",
       [](cad::Document& d) {
         return d.SetUserPreferenceDoubleValue(cad::swMaterialPropertyDensity, 2700);
       },
       [](Workshop& w) { return w.wellePrt->density == 7850; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    Workshop w;
    w.wellePrt->properties.set("Benennung", "Welle");
    w.wellePrt->configuration("lang")->properties.set("Benennung", "lang");
    auto doc = w.object(w.wellePrt);
    w.session.clearJournal();
    w.session.inject(Fault::refusing(c.member));
    EXPECT_FALSE(c.call(*doc));
    EXPECT_TRUE(c.unchanged(w));
    ASSERT_EQ(w.session.journal().size(), 1u);
    EXPECT_TRUE(w.session.journal().back().refused);
    EXPECT_EQ(w.session.journal().back().answer, false);
    // Once: the same call then does what it is asked and says so.
    EXPECT_TRUE(c.call(*doc));
    EXPECT_FALSE(c.unchanged(w));
    EXPECT_EQ(w.session.journal().back().answer, true);
  }
  // A member that answers nothing does not refuse: the refusal does not match it.
  Workshop w;
  w.session.inject(Fault::refusing("GetTitle", "", 0));
  EXPECT_EQ(w.object(w.deckel)->GetTitle(), "Deckel.SLDPRT");
  EXPECT_FALSE(w.session.journal().back().refused);
}

TEST(Faults, EveryOccurrenceUntilCleared) {
  Workshop w;
  w.session.inject({"GetType", "", 0});
  auto doc = w.object(w.deckel);
  EXPECT_THROW(doc->GetType(), AutomationError);
  EXPECT_THROW(doc->GetType(), AutomationError);
  w.session.clearFaults();
  EXPECT_EQ(doc->GetType(), cad::swDocPART);
}

TEST(Faults, AttachFailsWhileSolidWorksIsUnreachable) {
  Workshop w;
  w.session.setReachable(false);
  try {
    w.connector.attach();
    FAIL() << "no error";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.member(), "attach");
    EXPECT_EQ(e.reason(), "SolidWorks ist nicht erreichbar");
  }
  w.session.setReachable(true);
  EXPECT_NE(w.connector.attach(), nullptr);

  // The same once, as an injected fault.
  w.session.inject({"attach"});
  EXPECT_THROW(w.connector.attach(), AutomationError);
  EXPECT_NE(w.connector.attach(), nullptr);
}

}  // namespace
}  // namespace bk::sim
