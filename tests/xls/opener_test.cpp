#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support.h"
#include "xls/spreadsheet.h"

namespace bk::xls {
namespace {

std::string contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A stand-in for xdg-open that records its pid and arguments, one per line, then ends.
class OpenerTest : public testing::Test {
 protected:
  void SetUp() override {
    std::ofstream script(opener);
    script << "#!/bin/sh\n"
           << "{ echo $$; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" << record
           << ".tmp'\n"
           << "mv '" << record << ".tmp' '" << record << "'\n";
    script.close();
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  }

  test::TempDir dir;
  std::string opener = dir.file("opener");
  std::string record = dir.file("record");
};

// A path that a shell would split, expand or run.
TEST_F(OpenerTest, HandsThePathOverAsOneArgumentAndLeavesNoZombie) {
  const std::string workbook = dir.file("Blatt kopf; $(touch pwned) 'x'.xls");
  test::writeBytes(workbook, {1});
  Spreadsheet spreadsheet(opener);
  auto app = spreadsheet.startInstance();
  app->WorkbooksOpen(workbook);

  ASSERT_TRUE(test::waitFor([&] { return std::filesystem::exists(record); }));
  std::istringstream lines(contents(record));
  std::string pid, argument, rest;
  std::getline(lines, pid);
  std::getline(lines, argument);
  EXPECT_EQ(argument, workbook);
  EXPECT_FALSE(std::getline(lines, rest)) << "more than one argument";
  EXPECT_FALSE(std::filesystem::exists(dir.file("pwned")));

  // Reaped: its /proc entry goes; a zombie would keep it.
  EXPECT_TRUE(test::waitFor([&] { return !std::filesystem::exists("/proc/" + pid); }))
      << "process " << pid << " not reaped";
}

TEST_F(OpenerTest, AnOpenerThatCannotStartIsReported) {
  const std::string workbook = dir.file("Blattkopf.xls");
  test::writeBytes(workbook, {1});
  Spreadsheet spreadsheet(dir.file("kein-programm"));
  try {
    spreadsheet.startInstance()->WorkbooksOpen(workbook);
    FAIL() << "no error";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.member(), "Workbooks.Open");
    EXPECT_EQ(e.reason(), "Die Arbeitsmappe »" + workbook +
                              "« ließ sich mit keinem Programm öffnen: das Programm »" +
                              dir.file("kein-programm") +
                              "«, das sie der Tabellenkalkulation übergibt, ließ sich nicht "
                              "starten (es ist nicht installiert)");
  }
}

// What the opener does once started: it finds no program and ends with an error, is killed,
// hands the file over and ends, or keeps running beside the editor.
TEST(Opener, AnOpenerThatEndsWithAnErrorIsReportedOneThatEndsWellOrRunsOnIsNot) {
  test::TempDir dir;
  const std::string workbook = dir.file("Blatt kopf.xls");
  test::writeBytes(workbook, {1});
  const std::string release = dir.file("weiter");
  struct Fall {
    const char* body;     // the opener's shell script after #!/bin/sh
    const char* failure;  // nullptr: none; else the end of the reason
    bool runsOn = false;  // keeps running until let go
  };
  const Fall fälle[] = {
      {"exit 3", "(»OPENER« endete mit dem Rückgabewert 3)"},
      {"echo 'xdg-open: no method available' >&2; exit 4",
       "(»OPENER« endete mit dem Rückgabewert 4)"},
      {"kill -9 $$", "(»OPENER« wurde mit dem Signal 9 beendet)"},
      {"exit 0", nullptr},
      {"echo $$ > 'WEITER.pid'; while [ ! -e 'WEITER' ]; do sleep 0.01; done; exit 3", nullptr,
       true},
  };
  int n = 0;
  for (const Fall& fall : fälle) {
    SCOPED_TRACE(fall.body);
    const std::string opener = dir.file("opener" + std::to_string(++n));
    std::string body = fall.body;
    for (auto at = body.find("WEITER"); at != std::string::npos; at = body.find("WEITER")) {
      body.replace(at, 6, release);
    }
    {
      std::ofstream script(opener);
      script << "#!/bin/sh\n" << body << "\n";
    }
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    // The one that runs on is given up on after a short verdict time; one that ends is waited
    // for as long as a loaded machine may take to start and end it.
    Spreadsheet spreadsheet(
        opener, fall.runsOn ? std::chrono::milliseconds(300) : std::chrono::milliseconds(120'000));
    try {
      spreadsheet.startInstance()->WorkbooksOpen(workbook);
      EXPECT_EQ(fall.failure, nullptr) << "no error";
    } catch (const AutomationError& e) {
      ASSERT_NE(fall.failure, nullptr) << e.reason();
      std::string ende = fall.failure;
      ende.replace(ende.find("OPENER"), 6, opener);
      EXPECT_EQ(e.reason(), "Die Arbeitsmappe »" + workbook +
                                "« ließ sich mit keinem Programm öffnen: für .xls-Dateien ist "
                                "kein Programm eingerichtet, oder es ließ sich nicht starten " +
                                ende);
    }
  }
  // The one that ran on ends once let go, and is reaped: its /proc entry goes.
  std::string pid;
  ASSERT_TRUE(test::waitFor([&] {
    std::ifstream(release + ".pid") >> pid;
    return !pid.empty();
  }));
  test::writeBytes(release, {1});
  EXPECT_TRUE(test::waitFor([&] { return !std::filesystem::exists("/proc/" + pid); }))
      << "process " << pid << " not reaped";
}

TEST_F(OpenerTest, AMissingWorkbookIsReportedAndNothingIsStarted) {
  Spreadsheet spreadsheet(opener);
  const std::string missing = dir.file("fehlt.xls");
  try {
    spreadsheet.startInstance()->WorkbooksOpen(missing);
    FAIL() << "no error";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.reason(), "Die Arbeitsmappe »" + missing + "« wurde nicht gefunden");
  }
  EXPECT_FALSE(std::filesystem::exists(record));
}

TEST(Instance, StartsHiddenAndRemembersVisibility) {
  Spreadsheet spreadsheet;
  auto app = std::dynamic_pointer_cast<Application>(spreadsheet.startInstance());
  ASSERT_TRUE(app);
  EXPECT_FALSE(app->visible());
  app->Visible(true);
  EXPECT_TRUE(app->visible());
  app->Visible(false);
  EXPECT_FALSE(app->visible());
}

}  // namespace
}  // namespace bk::xls
