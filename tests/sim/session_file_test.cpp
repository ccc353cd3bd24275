// The session file: reading, its error messages, atomic writing, the demo session.

#include "sim/session_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "sim/automation.h"
#include "temp_dir.h"

namespace bk::sim {
namespace {

namespace fs = std::filesystem;

const fs::path kData = BK_SIM_TEST_DATA;

using test::TempDir;

std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

void expectSameSession(const Session& a, const Session& b) {
  ASSERT_EQ(a.documents().size(), b.documents().size());
  for (std::size_t i = 0; i < a.documents().size(); ++i) {
    EXPECT_EQ(*a.documents()[i], *b.documents()[i]) << a.documents()[i]->title;
  }
  ASSERT_EQ(a.active() == nullptr, b.active() == nullptr);
  if (a.active()) {
    EXPECT_EQ(a.active()->title, b.active()->title);
  }
  EXPECT_EQ(a.applicationVisible(), b.applicationVisible());
}

TEST(SessionFile, ReadsDocumentsWithTheirDefaults) {
  Session s;
  loadSession(s, kData / "werkstatt.json");
  ASSERT_EQ(s.documents().size(), 5u);
  EXPECT_FALSE(s.applicationVisible());
  ASSERT_NE(s.active(), nullptr);

  const DocumentData& drw = *s.active();
  EXPECT_EQ(drw.title, "Welle.SLDDRW");  // from the path
  EXPECT_TRUE(drw.loaded && drw.visible);
  EXPECT_EQ(drw.properties.items, (std::vector<Property>{{"Benennung", "Text", "Welle"},
                                                         {"Stück", "Number", "2"},
                                                         {"Datum", "Text", "15.12.2026"}}));
  EXPECT_EQ(drw.rebuilds, 3);
  EXPECT_EQ(drw.rebuiltProperties.value("Benennung"), "Welle alt");
  EXPECT_EQ(drw.sheet, (SheetData{"Blatt1", 8, 1, 2, {{"Notiz", 7, 12.5, "H8,"}}}));
  EXPECT_EQ(drw.layers, (std::vector<LayerData>{{"Paßmaß 1+2", false}, {"Paßmaß 3", true}}));
  ASSERT_EQ(drw.views.size(), 2u);
  EXPECT_EQ(drw.views[0].dimensions[1], (DimensionData{"D2@Skizze1", 0, 125.25, ""}));
  EXPECT_EQ(drw.views[1].name, "Zeichenansicht2");
  EXPECT_EQ(drw.views[1].configuration, "");

  const DocumentData& prt = *s.findByTitle("Welle.SLDPRT");
  EXPECT_TRUE(prt.loaded);
  EXPECT_FALSE(prt.visible);
  EXPECT_EQ(prt.activeConfiguration, "lang");
  EXPECT_EQ(prt.configuration("lang")->volume, 0.000142);
  EXPECT_EQ(prt.configuration("Standard")->volume, std::nullopt);
  // Without a snapshot in the file the title block shows what the document holds.
  EXPECT_EQ(prt.rebuiltProperties, prt.properties);

  const DocumentData& asm1 = *s.findByTitle("Getriebe.SLDASM");
  EXPECT_EQ(asm1.configurations, (std::vector<ConfigurationData>{{"Standard", {}, std::nullopt}}));
  EXPECT_EQ(s.massProperties(asm1).mass, 2 * 0.000142 * 7850);

  const DocumentData& motor = *s.findByTitle("Motor.SLDASM");
  EXPECT_FALSE(motor.loaded);
  EXPECT_FALSE(motor.visible);
  EXPECT_EQ(s.massProperties(motor).mass, 8.4);

  const DocumentData& unsaved = *s.findByTitle("Zeichnung4");
  EXPECT_EQ(unsaved.path, "");
  EXPECT_EQ(unsaved.sheet, SheetData{});
}

TEST(SessionFile, RoundTripsEverythingIncludingChangesMadeThroughAutomation) {
  TempDir dir;
  Session original;
  loadSession(original, kData / "werkstatt.json");
  Connector connector(original);
  auto app = connector.attach();
  auto drawing = app->ActiveDoc();
  drawing->CustomInfo("Werkstoff", "C45");
  drawing->DeleteCustomInfo("Stück");
  drawing->GetLayerManager()->GetLayer("Paßmaß 3")->visible(false);
  auto part = app->OpenDoc(R"(C:\Konstruktion\Welle.SLDPRT)", cad::swDocPART);
  part->ShowConfiguration("Standard");
  part->AddCustomInfo3("Standard", "Gewicht", cad::swCustomInfoText, "926,3");
  part->SetUserPreferenceDoubleValue(cad::swMaterialPropertyDensity, 7800.5);
  app->OpenDoc(R"(C:\Zukauf\Motor.SLDASM)", cad::swDocASSEMBLY);
  long errors = 0;
  app->ActivateDoc2("Zeichnung4", true, errors);
  drawing->EditRebuild();

  const fs::path file = dir.path() / "sitzung.json";
  saveSession(original, file);
  Session reread;
  loadSession(reread, file);
  expectSameSession(original, reread);
  EXPECT_EQ(reread.active()->title, "Zeichnung4");
  EXPECT_TRUE(reread.findByTitle("Motor.SLDASM")->loaded);

  // Writing again gives the very same text.
  EXPECT_EQ(sessionText(reread), read(file));
}

TEST(SessionFile, TextThatIsNoJsonNamesFileLineAndColumn) {
  const fs::path file = kData / "malformed.json";
  Session s;
  try {
    loadSession(s, file);
    FAIL() << "no error";
  } catch (const SessionFileError& e) {
    EXPECT_EQ(e.line(), 3);
    EXPECT_EQ(e.column(), 48);
    const std::string message = e.what();
    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    EXPECT_NE(message.find("Zeile 3, Spalte 48"), std::string::npos) << message;
  }

  struct Case {
    std::string text;
    int line, column;
  };
  const Case cases[] = {
      {"", 1, 1},
      {"{\"documents\": [\n", 2, 1},                         // ends early
      {"{\n  \"documents\": [],\n  \"x\": tru\n}", 3, 11},   // bad literal
      {"{\"documents\": [{\"title\": \"Maß\n\"}]}", 1, 30},  // raw line feed in a string
      // Where the unexpected token ends; columns count characters, not bytes.
      {"\n\n  {\"a\": \"Ö\" \"b\"}", 3, 15},
  };
  for (const auto& c : cases) {
    try {
      loadSessionText(s, c.text, "probe.json");
      ADD_FAILURE() << c.text;
    } catch (const SessionFileError& e) {
      EXPECT_EQ(e.line(), c.line) << c.text;
      EXPECT_EQ(e.column(), c.column) << c.text;
      EXPECT_EQ(e.file(), "probe.json");
    }
  }
}

// Slips of a hand edit: each told in German, without the parser's English, at its line and
// column (counted in characters, so the umlauts before the place do not shift it).
TEST(SessionFile, HandWrittenSlipsAreToldInGermanAtTheirPlace) {
  const std::string head = "{\n  \"documents\": [\n    {\"kind\": \"part\", ";
  struct Case {
    std::string text;
    int line, column;
    std::string expected;
  };
  const Case cases[] = {
      {head + "\"path\": \"C:\\Konstruktion\\Welle.SLDPRT\"}\n  ]\n}", 3, 34,
       "ein »\\« im Text, etwa in einem Windows-Pfad, wird doppelt geschrieben"},
      {head + "'path': 'A'}\n  ]\n}", 3, 22, "doppelten Anführungszeichen"},
      {"{\n  // Demo\n  \"documents\": []\n}", 2, 3, "Kommentare sind"},
      {head + "\"path\": \"A\",}\n  ]\n}", 3, 34,
       "erwartet wird ein Feldname in Anführungszeichen – ein Komma zu viel?"},
      {head + "\"path\": \"A\"},\n  ]\n}", 4, 3, "ein Komma zu viel?"},
      {head + "\"path\": \"A\"}\n    {\"kind\": \"part\"}\n  ]\n}", 4, 5, "fehlt davor ein Komma?"},
      {head + "\"path\": \"A\", \"loaded\": ture}\n  ]\n}", 3, 46, "nur true, false und null"},
      {head + "\"title\": \"Maß\n\"}]}", 3, 35, "endet nicht mit »\"« in derselben Zeile"},
      {head + "\"title\": \"Maß\tx\"}]}", 3, 35, "Steuerzeichen"},
      {head + "\"title\": \"Ma\xdf\"}]}", 3, 35, "nicht in UTF-8 gespeichert"},
      {head + "\"path\": \"A\"}", 3, 34, "die Datei endet mitten in den Daten"},
      {" \n ", 2, 2, "die Datei ist leer"},
      {head + "\"path\": \"Ä\", \"loaded\": \"ja\"}\n  ]\n}", 3, 45,
       ".loaded: erwartet true oder false"},
      {head + "\"path\": \"Ä\", \"visibel\": true}\n  ]\n}", 3, 46, "unbekanntes Feld »visibel«"},
      {head + "\"path\": \"A\", \"density\": \"7850\"}\n  ]\n}", 3, 46,
       ".density: erwartet eine Zahl"},
      {head + "\"path\": \"A\", \"properties\": [\n      {\"value\": \"x\"}]}\n  ]\n}", 4, 7,
       "properties[0]: Feld »name« fehlt"},
      {"{\"documents\": [\n  {\"kind\": \"Teil\", \"path\": \"A\"}]}", 2, 12,
       "kind: erwartet \"part\", \"assembly\" oder \"drawing\", nicht \"Teil\""},
  };
  for (const auto& c : cases) {
    Session s;
    try {
      loadSessionText(s, c.text, "probe.json");
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const SessionFileError& e) {
      const std::string message = e.what();
      EXPECT_EQ(e.line(), c.line) << message;
      EXPECT_EQ(e.column(), c.column) << message;
      EXPECT_NE(message.find("»probe.json«, Zeile " + std::to_string(c.line) + ", Spalte " +
                             std::to_string(c.column) + ": "),
                std::string::npos)
          << message;
      EXPECT_NE(message.find(c.expected), std::string::npos) << message;
      for (const char* english : {"syntax", "error", "unexpected", "expected", "literal", "parsing",
                                  "invalid", "last read", "input"}) {
        EXPECT_EQ(message.find(english), std::string::npos) << message;
      }
    }
  }
}

TEST(SessionFile, AWrongStructureNamesWhereAndWhat) {
  const std::string part = R"({"kind": "part", "path": "C:\\K\\A.SLDPRT"})";
  struct Case {
    std::string documents;  // the array's content
    std::string expected;   // part of the message
  };
  const Case cases[] = {
      {R"({"path": "C:\\K\\A.SLDPRT"})", "documents[0] (A.SLDPRT): Feld »kind« fehlt"},
      {R"({"kind": "Teil", "path": "C:\\K\\A.SLDPRT"})",
       "documents[0] (A.SLDPRT).kind: erwartet \"part\", \"assembly\" oder \"drawing\", nicht "
       "\"Teil\""},
      {R"({"kind": "Teil", "title": "Zeichnung1"})", "documents[0] (Zeichnung1).kind: erwartet"},
      {R"({"kind": 1, "path": "C:\\K\\A.SLDPRT"})",
       "documents[0] (A.SLDPRT).kind: erwartet einen Text"},
      {R"({"kind": "part"})", "braucht einen »title«"},
      {R"({"kind": "part", "path": "C:\\K\\A.SLDPRT", "loaded": "ja"})",
       "documents[0] (A.SLDPRT).loaded: erwartet true oder false"},
      {R"({"kind": "part", "path": "C:\\K\\A.SLDPRT", "visibel": true})",
       "unbekanntes Feld »visibel«"},
      {R"({"kind": "part", "path": "C:\\K\\A.SLDPRT", "views": []})", "unbekanntes Feld »views«"},
      {R"({"kind": "part", "path": "C:\\K\\A.SLDPRT", "properties": [{"value": "x"}]})",
       "properties[0]: Feld »name« fehlt"},
      {R"({"kind": "part", "path": "C:\\K\\A.SLDPRT", "properties": [{"name": "a"}, {"name": "a"}]})",
       "»a« kommt zweimal vor"},
      {R"({"kind": "part", "path": "C:\\K\\A.SLDPRT", "density": "7850"})",
       "density: erwartet eine Zahl"},
      {R"({"kind": "part", "path": "C:\\K\\A.SLDPRT", "configurations": []})",
       "mindestens eine Konfiguration"},
      {R"({"kind": "part", "path": "C:\\K\\A.SLDPRT", "configurations": [{"name": "A", "active": true}, {"name": "B", "active": true}]})",
       "configurations[1]: nur eine Konfiguration kann aktiv sein"},
      {R"({"kind": "part", "path": "C:\\K\\A.SLDPRT", "loaded": false, "active": true})",
       "das aktive Dokument muss geladen und sichtbar sein"},
      {R"({"kind": "drawing", "title": "Zeichnung1", "loaded": false})",
       "nie gespeichertes Dokument gibt es nur geladen"},
      {R"({"kind": "drawing", "path": "C:\\K\\A.SLDDRW", "sheet": {"scale": [1]}})",
       "sheet.scale: erwartet [Zähler, Nenner]"},
      {R"({"kind": "drawing", "path": "C:\\K\\A.SLDDRW", "views": [{"name": "V"}]})",
       "views[0]: Feld »model« fehlt"},
      {R"({"kind": "drawing", "path": "C:\\K\\A.SLDDRW", "views": [{"model": "m", "dimensions": [{"tolerance": "7", "value": 1}]}]})",
       "dimensions[0].tolerance: erwartet eine ganze Zahl"},
      {part + R"(, {"kind": "part", "path": "c:/k/a.sldprt", "title": "B"})",
       "documents[1] (B): Pfad »c:/k/a.sldprt« kommt zweimal vor"},
      {R"({"kind": "part", "path": "C:\\K\\A.SLDPRT", "active": true}, )"
       R"({"kind": "drawing", "path": "C:\\K\\B.SLDDRW", "active": true})",
       "documents[1] (B.SLDDRW): nur ein Dokument kann aktiv sein; aktiv ist schon documents[0] "
       "(A.SLDPRT)"},
      {part + ", 42", "documents[1]: erwartet ein Objekt"},
  };
  for (const auto& c : cases) {
    Session s;
    const std::string text = R"({"documents": [)" + c.documents + "]}";
    try {
      loadSessionText(s, text, "probe.json");
      ADD_FAILURE() << "no error for " << c.documents;
    } catch (const SessionFileError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("»probe.json«"), std::string::npos) << message;
      EXPECT_NE(message.find(c.expected), std::string::npos) << message;
      // A place in the file is told where there is a value to point at: all on line 1 here.
      if (e.line() != 0) {
        EXPECT_EQ(e.line(), 1) << message;
        EXPECT_NE(message.find("»probe.json«, Zeile 1, Spalte "), std::string::npos) << message;
      }
    }
  }

  Session s;
  EXPECT_THROW(loadSessionText(s, "[]", "probe.json"), SessionFileError);
  EXPECT_THROW(loadSessionText(s, R"({"documents": {}})", "probe.json"), SessionFileError);
  EXPECT_THROW(loadSessionText(s, R"({"version": 2, "documents": []})", "probe.json"),
               SessionFileError);
}

TEST(SessionFile, AFailedLoadLeavesTheSessionAsItWas) {
  Session s;
  loadSession(s, kData / "werkstatt.json");
  const std::string before = sessionText(s);
  EXPECT_THROW(loadSession(s, kData / "malformed.json"), SessionFileError);
  EXPECT_THROW(loadSessionText(s, R"({"documents": [{"kind": "part", "path": "p"}, 1]})", "x"),
               SessionFileError);
  EXPECT_EQ(sessionText(s), before);
}

// A missing file or a folder: the message names the path and tells why in German.
TEST(SessionFile, AFileThatCannotBeReadOrSavedIsNamedWithItsReason) {
  TempDir dir;
  const struct {
    fs::path path;
    const char* why;
  } cases[] = {
      {kData / "fehlt.json", "die Datei oder ihr Ordner fehlt"},
      {dir.path(), "das ist ein Ordner, keine Datei"},
      {dir.path() / "kein-ordner" / "x.json", "die Datei oder ihr Ordner fehlt"},
  };
  Session s;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      loadSession(s, c.path);
      ADD_FAILURE() << "no error";
    } catch (const SessionFileError& e) {
      EXPECT_EQ(std::string(e.what()),
                "Die Sitzungsdatei »" + c.path.string() + "« lässt sich nicht lesen: " + c.why);
      EXPECT_EQ(e.file(), c.path.string());
    }
  }
  try {
    saveSession(s, dir.path());
    ADD_FAILURE() << "no error";
  } catch (const SessionFileError& e) {
    EXPECT_EQ(std::string(e.what()), "Die Sitzungsdatei »" + dir.path().string() +
                                         "« lässt sich nicht speichern: das ist ein Ordner, "
                                         "keine Datei");
  }
  EXPECT_TRUE(fs::is_directory(dir.path()));
  EXPECT_TRUE(dir.entries().empty());
}

TEST(SessionFile, SavingReplacesTheFileWholeAndLeavesNoTemporaryBehind) {
  TempDir dir;
  const fs::path file = dir.path() / "sitzung.json";
  write(file, "alt");
  ::chmod(file.c_str(), 0640);

  Session s;
  loadSession(s, kData / "werkstatt.json");
  saveSession(s, file);
  EXPECT_EQ(read(file), sessionText(s));
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"sitzung.json"}));
  EXPECT_EQ(fs::status(file).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // A session that cannot be written leaves the old file as it was.
  s.active()->properties.set("Benennung", "\xFF");
  EXPECT_THROW(saveSession(s, file), SessionFileError);
  EXPECT_NE(read(file).find("\"Welle\""), std::string::npos);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"sitzung.json"}));

  EXPECT_THROW(saveSession(s, dir.path() / "fehlt" / "sitzung.json"), SessionFileError);
}

TEST(DemoSession, StartsWithTheShaftDrawingActive) {
  Session s;
  loadSession(s, BK_DEMO_SESSION);
  Connector connector(s);
  auto app = connector.attach();

  auto drawing = app->ActiveDoc();
  ASSERT_NE(drawing, nullptr);
  EXPECT_EQ(drawing->GetTitle(), "Welle.SLDDRW");
  EXPECT_EQ(drawing->GetType(), cad::swDocDRAWING);
  EXPECT_EQ(drawing->GetPathName(), R"(C:\Konstruktion\Welle.SLDDRW)");
  EXPECT_EQ(drawing->CustomInfo("Benennung"), "Welle");
  EXPECT_EQ(drawing->CustomInfo("Werkstoff"), "C45");
  EXPECT_EQ(drawing->CustomInfo("BQS"), "EF");
  const auto sheet = drawing->GetCurrentSheet()->GetProperties();
  EXPECT_EQ(sheet[0], 8);  // A3
  EXPECT_EQ(sheet[2], 1);
  EXPECT_EQ(sheet[3], 2);

  auto view = drawing->GetFirstView()->GetNextView();
  ASSERT_NE(view, nullptr);
  std::vector<std::pair<long, std::string>> fits;
  for (auto v = drawing->GetFirstView(); v; v = v->GetNextView()) {
    for (auto dd = v->GetFirstDisplayDimension3(); dd; dd = dd->GetNext3()) {
      auto d = dd->GetDimension();
      const long type = d->GetToleranceType();
      if (type == cad::swTolFIT || type == cad::swTolFITWITHTOL) {
        fits.emplace_back(type, d->GetToleranceFitValues());
      }
    }
  }
  EXPECT_EQ(fits,
            (std::vector<std::pair<long, std::string>>{{7, ",h6"}, {8, "H7,g6"}, {7, "H7,"}}));
  auto layers = drawing->GetLayerManager();
  for (const char* name :
       {"Paßmaß 1+2", "Paßmaß 3", "Paßmaß 4", "Paßmaß 5", "Paßmaß 6", "Paßmaß 7", "Paßmaß 8"}) {
    EXPECT_NE(layers->GetLayer(name), nullptr) << name;
  }

  // The referenced part has two configurations and is loaded, so it can be activated.
  long errors = -1;
  auto shaft = app->ActivateDoc2(view->GetReferencedModelName(), true, errors);
  ASSERT_NE(shaft, nullptr);
  EXPECT_EQ(shaft->GetType(), cad::swDocPART);
  EXPECT_EQ(shaft->GetConfigurationCount(), 2);
  EXPECT_EQ(shaft->GetActiveConfiguration()->Name(), view->ReferencedConfiguration());
  EXPECT_GT(shaft->GetMassProperties()[5], 0);

  auto assembly = s.findByTitle("Getriebe.SLDASM");
  ASSERT_NE(assembly, nullptr);
  EXPECT_TRUE(assembly->isAssembly() && !assembly->path.empty());
  EXPECT_GT(s.massProperties(*assembly).mass,
            s.massProperties(*s.findByTitle("Welle.SLDPRT")).mass);

  // The never-saved drawing shows a part with one configuration.
  auto unsaved = app->ActivateDoc2("Zeichnung4", true, errors);
  ASSERT_NE(unsaved, nullptr);
  EXPECT_EQ(unsaved->GetPathName(), "");
  auto single = app->OpenDoc(unsaved->GetFirstView()->GetNextView()->GetReferencedModelName(),
                             cad::swDocPART);
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->GetConfigurationCount(), 1);

  // A drawing whose model is known but not loaded: it cannot be activated until opened.
  auto flansch = app->ActivateDoc2("Flansch.SLDDRW", true, errors);
  ASSERT_NE(flansch, nullptr);
  const std::string model = flansch->GetFirstView()->GetNextView()->GetReferencedModelName();
  EXPECT_EQ(app->ActivateDoc2(model, true, errors), nullptr);
  EXPECT_NE(errors, 0);
  EXPECT_NE(app->OpenDoc(model, cad::swDocPART), nullptr);
}

}  // namespace
}  // namespace bk::sim
