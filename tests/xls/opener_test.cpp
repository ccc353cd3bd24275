#include <gtest/gtest.h>

#include <sys/stat.h>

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
    EXPECT_NE(e.reason().find("Das Programm »" + dir.file("kein-programm") + "«"),
              std::string::npos)
        << e.reason();
    EXPECT_NE(e.reason().find("»" + workbook + "«"), std::string::npos) << e.reason();
    EXPECT_NE(e.reason().find("ließ sich nicht starten"), std::string::npos) << e.reason();
  }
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
