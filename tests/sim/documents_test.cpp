// Which documents are loaded, which have a window, which is active.

#include <gtest/gtest.h>

#include "sim/workshop.h"

namespace bk::sim {
namespace {

using test::Workshop;

std::string activeTitle(cad::Application& app) {
  auto doc = app.ActiveDoc();
  return doc ? doc->GetTitle() : "(keins)";
}

TEST(OpenDoc, LoadsAKnownDocumentWithoutAWindowAndReturnsALoadedOneAsItIs) {
  Workshop w;

  // Windows compares paths without regard to case or slash direction.
  auto lager = w.app->OpenDoc("c:/konstruktion/LAGER.sldprt", cad::swDocPART);
  ASSERT_NE(lager, nullptr);
  EXPECT_EQ(lager->GetTitle(), "Lager.SLDPRT");
  EXPECT_TRUE(w.lagerPrt->loaded);
  EXPECT_FALSE(lager->visible());
  EXPECT_EQ(activeTitle(*w.app), "Welle.SLDDRW");

  auto deckel = w.app->OpenDoc(w.deckel->path, cad::swDocPART);
  ASSERT_NE(deckel, nullptr);
  EXPECT_TRUE(deckel->visible());
}

TEST(OpenDoc, UnknownPathOrOtherKindGivesNoneAndIsJournaled) {
  Workshop w;
  EXPECT_EQ(w.app->OpenDoc(R"(C:\Konstruktion\Fehlt.SLDPRT)", cad::swDocPART), nullptr);
  EXPECT_EQ(w.app->OpenDoc(w.lagerPrt->path, cad::swDocASSEMBLY), nullptr);
  EXPECT_FALSE(w.lagerPrt->loaded);
  EXPECT_EQ(w.session.journalText(),
            (std::vector<std::string>{R"(SldWorks: OpenDoc(C:\Konstruktion\Fehlt.SLDPRT, 1))",
                                      R"(SldWorks: OpenDoc(C:\Konstruktion\Lager.SLDPRT, 2))"}));
}

TEST(OpenDoc, ADrawingBringsTheModelsItShowsIntoMemory) {
  Workshop w;
  auto lager = w.app->OpenDoc(w.lagerDrw->path, cad::swDocDRAWING);
  ASSERT_NE(lager, nullptr);
  EXPECT_TRUE(w.lagerPrt->loaded);
  EXPECT_FALSE(w.lagerPrt->visible);
}

TEST(ActivateDoc2, ReachesOnlyLoadedDocuments) {
  struct Case {
    std::string name;
    std::string activeAfter;  // empty: not reached
  };
  const Case cases[] = {
      {R"(C:\Konstruktion\Welle.SLDPRT)", "Welle.SLDPRT"},  // loaded without a window
      {R"(c:\konstruktion\welle.sldprt)", "Welle.SLDPRT"},
      {"Deckel.SLDPRT", "Deckel.SLDPRT"},  // by title
      {"Zeichnung4", "Zeichnung4"},
      {R"(C:\Konstruktion\Lager.SLDPRT)", ""},  // known, not loaded
      {"Lager.SLDDRW", ""},
      {R"(C:\Konstruktion\Fehlt.SLDPRT)", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    Workshop w;
    long errors = -1;
    auto doc = w.app->ActivateDoc2(c.name, true, errors);
    if (c.activeAfter.empty()) {
      EXPECT_EQ(doc, nullptr) << c.name;
      EXPECT_NE(errors, 0) << c.name;
      EXPECT_EQ(activeTitle(*w.app), "Welle.SLDDRW") << c.name;
      EXPECT_FALSE(w.lagerPrt->loaded) << c.name;
    } else {
      ASSERT_NE(doc, nullptr) << c.name;
      EXPECT_EQ(errors, 0) << c.name;
      EXPECT_EQ(doc->GetTitle(), c.activeAfter);
      EXPECT_TRUE(doc->visible()) << c.name;
      EXPECT_EQ(activeTitle(*w.app), c.activeAfter) << c.name;
    }
  }
}

TEST(ActivateDoc, ActivatesALoadedDocumentByTitleOnly) {
  Workshop w;
  EXPECT_EQ(w.app->ActivateDoc("Lager.SLDPRT"), nullptr);
  EXPECT_EQ(w.app->ActivateDoc(w.wellePrt->path), nullptr);
  ASSERT_NE(w.app->ActivateDoc("Welle.SLDPRT"), nullptr);
  EXPECT_TRUE(w.wellePrt->visible);
  EXPECT_EQ(activeTitle(*w.app), "Welle.SLDPRT");
}

TEST(CloseDoc, AReferencedDocumentStaysLoadedWithoutAWindow) {
  Workshop w;
  long errors = 0;
  w.app->ActivateDoc2("Welle.SLDPRT", true, errors);
  w.app->CloseDoc("Welle.SLDPRT");
  EXPECT_TRUE(w.wellePrt->loaded);
  EXPECT_FALSE(w.wellePrt->visible);

  // The shown part of the never-saved drawing likewise.
  w.app->CloseDoc("Deckel.SLDPRT");
  EXPECT_TRUE(w.deckel->loaded);
  EXPECT_FALSE(w.deckel->visible);
}

TEST(CloseDoc, ClosingTheDrawingReleasesWhatOnlyItKeptInMemory) {
  Workshop w;
  w.app->CloseDoc("Welle.SLDDRW");
  EXPECT_FALSE(w.welleDrw->loaded);
  EXPECT_FALSE(w.wellePrt->loaded);
  EXPECT_TRUE(w.session.findByTitle("Welle.SLDDRW"));  // still known by path

  // A model with its own window stays open when its drawing closes.
  w.app->CloseDoc("Zeichnung4");
  EXPECT_TRUE(w.deckel->loaded);
  EXPECT_TRUE(w.deckel->visible);
  // A never-saved drawing cannot be loaded again: it is gone.
  EXPECT_EQ(w.session.findByTitle("Zeichnung4"), nullptr);
}

TEST(CloseDoc, TheMostRecentlyActivatedWindowBecomesActive) {
  Workshop w;
  long errors = 0;
  w.app->ActivateDoc2("Zeichnung4", true, errors);
  w.app->ActivateDoc2("Deckel.SLDPRT", true, errors);
  w.app->ActivateDoc2("Welle.SLDDRW", true, errors);

  w.app->CloseDoc("Welle.SLDDRW");
  EXPECT_EQ(activeTitle(*w.app), "Deckel.SLDPRT");
  w.app->CloseDoc("Deckel.SLDPRT");
  EXPECT_EQ(activeTitle(*w.app), "Zeichnung4");
  w.app->CloseDoc("Zeichnung4");
  EXPECT_EQ(w.app->ActiveDoc(), nullptr);
}

TEST(CloseDoc, ANotLoadedOrUnknownTitleChangesNothing) {
  Workshop w;
  w.app->CloseDoc("Lager.SLDDRW");
  w.app->CloseDoc("Fehlt.SLDPRT");
  EXPECT_EQ(activeTitle(*w.app), "Welle.SLDDRW");
  EXPECT_TRUE(w.welleDrw->visible);
  EXPECT_EQ(w.session.journalText({"CloseDoc"}).size(), 2u);
}

TEST(DocumentObject, GoesStaleWhenItsDocumentIsUnloaded) {
  Workshop w;
  auto drawing = w.app->ActiveDoc();
  w.app->CloseDoc("Welle.SLDDRW");
  try {
    drawing->CustomInfo("Benennung", "Welle");
    FAIL() << "no error";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.member(), "CustomInfo");
    EXPECT_EQ(e.target(), "Welle.SLDDRW");
  }
  EXPECT_TRUE(w.welleDrw->properties.items.empty());
}

TEST(SaveAs, ANeverSavedDrawingGetsItsPathAndTheFileNameAsTitle) {
  Workshop w;
  const std::string pfad = R"(C:\Konstruktion\Deckel.SLDDRW)";
  w.session.saveAs(w.zeichnung4, pfad);
  auto drawing = w.object(w.zeichnung4);
  EXPECT_EQ(drawing->GetPathName(), pfad);
  EXPECT_EQ(drawing->GetTitle(), "Deckel.SLDDRW");
  EXPECT_EQ(w.session.findByPath("c:/konstruktion/deckel.slddrw"), w.zeichnung4);
  EXPECT_EQ(w.session.findByTitle("Zeichnung4"), nullptr);

  // Activating it again by its path now works, and closing no longer loses it.
  long errors = 0;
  EXPECT_NE(w.app->ActivateDoc2(pfad, true, errors), nullptr);
  w.app->CloseDoc("Deckel.SLDDRW");
  EXPECT_EQ(w.session.findByPath(pfad), w.zeichnung4);
}

TEST(SaveAs, RefusesAPathWithoutFileNameOrOneAnotherDocumentHas) {
  struct Case {
    const char* path;
    const char* why;
  };
  const Case cases[] = {
      {"", "empty"},
      {R"(C:\Konstruktion\)", "no file name"},
      {"c:/konstruktion/welle.slddrw", "path of another document, as Windows compares"},
      {R"(D:\Archiv\Lager.SLDDRW)", "title of a known, not loaded document"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Workshop w;
    EXPECT_THROW(w.session.saveAs(w.zeichnung4, c.path), std::invalid_argument);
    EXPECT_EQ(w.zeichnung4->path, "");
    EXPECT_EQ(w.zeichnung4->title, "Zeichnung4");
  }
}

TEST(SaveAs, DocumentsInMemoryFollowAModelToItsNewPath) {
  Workshop w;
  // Saving under its own path again is no conflict.
  w.session.saveAs(w.wellePrt, w.wellePrt->path);
  EXPECT_EQ(w.wellePrt->title, "Welle.SLDPRT");

  const std::string welle2 = R"(C:\Konstruktion\Welle2.SLDPRT)";
  w.session.saveAs(w.wellePrt, welle2);
  EXPECT_EQ(w.welleDrw->views.at(0).model, welle2);
  EXPECT_TRUE(w.wellePrt->loaded);
  // The loaded drawing keeps its model in memory under the new path.
  EXPECT_TRUE(w.session.referencedByLoaded(*w.wellePrt));

  // A drawing that is not loaded still names the old file.
  const std::string lagerAlt = w.lagerPrt->path;
  w.session.saveAs(w.lagerPrt, R"(C:\Konstruktion\Lager2.SLDPRT)");
  EXPECT_EQ(w.lagerDrw->views.at(0).model, lagerAlt);
}

TEST(Application, VisibleIsKept) {
  Workshop w;
  w.app->visible(false);
  EXPECT_FALSE(w.connector.attach()->visible());
  w.app->visible(true);
  EXPECT_TRUE(w.session.applicationVisible());
}

}  // namespace
}  // namespace bk::sim
