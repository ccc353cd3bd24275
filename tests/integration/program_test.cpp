// The workbook check as the office runs it: the real program, its exit status and its output.

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/platform/error.h"
#include "xls/spreadsheet.h"

namespace bk {
namespace {

struct Lauf {
  int status = -1;
  std::string out;
  std::string err;
};

std::string lesen(const std::string& pfad) {
  std::ifstream in(pfad, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the program with the given arguments under a German locale and without any display.
Lauf starten(const std::vector<std::string>& argumente) {
  std::string muster = (std::filesystem::temp_directory_path() / "bk_prog_XXXXXX").string();
  const std::filesystem::path dir = mkdtemp(muster.data());
  const std::string out = (dir / "out").string();
  const std::string err = (dir / "err").string();

  std::vector<std::string> argv{BK_PROGRAM};
  argv.insert(argv.end(), argumente.begin(), argumente.end());
  std::vector<char*> av;
  for (auto& a : argv) av.push_back(a.data());
  av.push_back(nullptr);
  std::string lang = "LC_ALL=de_DE.UTF-8";
  std::string path = "PATH=/usr/bin:/bin";
  char* env[] = {lang.data(), path.data(), nullptr};

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  Lauf lauf;
  if (posix_spawn(&pid, av[0], &fa, nullptr, av.data(), env) == 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    lauf.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&fa);
  lauf.out = lesen(out);
  lauf.err = lesen(err);
  std::filesystem::remove_all(dir);
  return lauf;
}

std::string fixture(const std::string& name) {
  return std::string(BK_XLS_FIXTURES) + "/" + name;
}

// The reader's own message for a file it refuses.
std::string leserMeldung(const std::string& pfad) {
  try {
    xls::Spreadsheet workbooks;
    workbooks.bind(pfad);
  } catch (const AutomationError& e) {
    return e.reason();
  }
  return "(gelesen)";
}

// Where each finding line points: the part before its first ": ".
std::vector<std::string> befundOrte(const std::string& bericht) {
  std::vector<std::string> orte;
  std::istringstream in(bericht);
  for (std::string zeile; std::getline(in, zeile);) {
    if (zeile.rfind("Arbeitsblatt ", 0) == 0 || zeile.rfind("Arbeitsmappe: ", 0) == 0)
      orte.push_back(zeile.substr(0, zeile.find(": ")));
  }
  return orte;
}

TEST(WorkbookCheckProgram, SampleWorkbookPassesNamedOrBesideTheProgram) {
  const std::string beside =
      (std::filesystem::path(BK_PROGRAM).parent_path() / "Blattkopf.xls").string();
  struct Case {
    std::vector<std::string> argumente;
    std::string mappe;
  };
  const Case cases[] = {{{"--mappe-pruefen", BK_WORKBOOK_FILE}, BK_WORKBOOK_FILE},
                        {{"--mappe-pruefen"}, beside}};
  for (const auto& c : cases) {
    const Lauf lauf = starten(c.argumente);
    EXPECT_EQ(lauf.status, 0) << lauf.out << lauf.err;
    EXPECT_EQ(lauf.err, "");
    EXPECT_EQ(lauf.out.rfind("Prüfung der Arbeitsmappe »" + c.mappe + "«\n", 0), 0u) << lauf.out;
    EXPECT_NE(lauf.out.find("\nKeine Befunde"), std::string::npos) << lauf.out;
    EXPECT_EQ(befundOrte(lauf.out), std::vector<std::string>{});
  }
}

TEST(WorkbookCheckProgram, OneFaultOfEachKindGivesExactlyThoseFindings) {
  const Lauf lauf = starten({"--mappe-pruefen", fixture("one_fault_of_each_kind.xls")});
  EXPECT_EQ(lauf.status, 1) << lauf.err;
  EXPECT_EQ(lauf.err, "");
  EXPECT_EQ(befundOrte(lauf.out), (std::vector<std::string>{
                                      "Arbeitsmappe",
                                      "Arbeitsblatt 1 (Passungen), Zelle A4",
                                      "Arbeitsblatt 1 (Passungen), Zelle A5",
                                      "Arbeitsblatt 2 (Abmaße), Zelle B205",
                                      "Arbeitsblatt 2 (Abmaße), Zelle D206",
                                      "Arbeitsblatt 2 (Abmaße), Zelle B207",
                                      "Arbeitsblatt 2 (Abmaße), Zelle B209",
                                      "Arbeitsblatt 2 (Abmaße), Zelle C210",
                                      "Arbeitsblatt 2 (Abmaße), Zelle C211",
                                      "Arbeitsblatt 2 (Abmaße), Zelle E212",
                                      "Arbeitsblatt 2 (Abmaße), Zelle D213",
                                      "Arbeitsblatt 2 (Abmaße), Zelle B434",
                                      "Arbeitsblatt 2 (Abmaße), Zelle D435",
                                      "Arbeitsblatt 2 (Abmaße), Zelle A436",
                                      "Arbeitsblatt 2 (Abmaße), Zelle A1322",
                                      "Arbeitsblatt 3 (Personen), Zelle A3",
                                      "Arbeitsblatt 4 (Oberflächen), Zelle A3",
                                      "Arbeitsblatt 5 (Werkstoffe), Zelle B3",
                                      "Arbeitsblatt 5 (Werkstoffe), Zelle B4",
                                      "Arbeitsblatt 5 (Werkstoffe), Zelle A5",
                                      "Arbeitsblatt 5 (Werkstoffe), Zelle B6",
                                      "Arbeitsblatt 5 (Werkstoffe), Zelle B7",
                                      "Arbeitsblatt 5 (Werkstoffe), Zelle B8",
                                      "Arbeitsblatt 8 (Bezugsquellen), Zelle A3",
                                      "Arbeitsblatt 8 (Bezugsquellen), Zelle B4",
                                      "Arbeitsblatt 8 (Bezugsquellen), Zelle B7",
                                      "Arbeitsblatt 9 (Maßstäbe), Zelle A4",
                                      "Arbeitsblatt 9 (Maßstäbe), Zelle A5",
                                      "Arbeitsblatt 11 (Blattgrößen), Zelle A2",
                                      "Arbeitsblatt 11 (Blattgrößen), Zelle A4",
                                      "Arbeitsblatt 11 (Blattgrößen), Zelle B6",
                                  }))
      << lauf.out;
  // What is wrong, in the office's regional format.
  for (const char* teil :
       {"die Mappe hat 12 statt 11 Arbeitsblätter",
        "beginnt mit »e«",
        "»H7 «",
        "Nennmaße über 6 und unter 10 finden keine Abmaße",
        "»abc« ist keine Zahl",
        "von »h8« läuft rückwärts: über 10 bis 3",
        "die Nennmaßbereiche von »h9« steigen nicht auf",
        "»2,5« ist keine ganze Zahl; die Suche rechnet mit 2",
        "»40000« liegt außerhalb von -32768 bis 32767",
        "das untere Abmaß ist leer und wird als 0 gelesen",
        "Zelle D213: enthält den Fehlerwert #DIV/0!",
        "überschneidet Zeile 433",
        "das obere Abmaß 0,018 ist kleiner als das untere 0,02",
        "»h7« steht im Block von »H«",
        "»p6« steht in keinem Block",
        "noch 1 Zeile mit Werten",
        "Fehlerwert #NV",
        "»7,85 kg« von »C45« ist keine Zahl",
        "»-5« von »PTFE« ist nicht positiv",
        "»S235JR« steht schon in Zeile 2",
        "die Dichte von »St37« ist leer",
        "Zelle B7: enthält den Fehlerwert #DIV/0!; »GG25« bekommt keine Dichte",
        "die Dichte »8,96« von »Kupfer« wird als ganze Zahl in kg/m³ gesetzt, also 9",
        "Zelle B7: enthält den Fehlerwert #NV; jede Suche in diesem Blatt",
        "Zelle B6: enthält den Fehlerwert #WERT!; das Lesen der Blattgröße",
        "der Langtext »Normteil« steht noch einmal in Zeile 5",
        "das Kürzel »ZK« steht noch einmal in Zeile 6",
        "ist die Zahl »0,041666666666666664«",
        "»M 1:5« ist kein Maßstab",
        "der Code »8« steht noch einmal in Zeile 5",
        "»A4« ist kein Blattformat-Code",
        "\n\nZusammen 31 Befunde ("}) {
    EXPECT_NE(lauf.out.find(teil), std::string::npos) << teil << "\n" << lauf.out;
  }
}

TEST(WorkbookCheckProgram, UnreadableWorkbookGivesStatusTwoAndTheReadersMessage) {
  const std::string fehlt =
      (std::filesystem::temp_directory_path() / "bk_gibt_es_nicht" / "Blattkopf.xls").string();
  for (const std::string& pfad :
       {fixture("truncated.xls"), fixture("not_ole2.xls"), fixture("encrypted.xls"), fehlt}) {
    const std::string meldung = leserMeldung(pfad);
    ASSERT_NE(meldung, "(gelesen)") << pfad;
    const Lauf lauf = starten({"--mappe-pruefen", pfad});
    EXPECT_EQ(lauf.status, 2) << pfad;
    EXPECT_EQ(lauf.out, "") << pfad;
    // The reader's sentence names the workbook: told alone, without the call that failed.
    EXPECT_NE(meldung.find("Die Arbeitsmappe »" + pfad + "« "), std::string::npos) << meldung;
    EXPECT_EQ(lauf.err, meldung + "\n");
    EXPECT_EQ(lauf.err.find("GetObject"), std::string::npos) << lauf.err;
  }
}

TEST(WorkbookCheckProgram, WrongCallGivesStatusTwoAndHowToCall) {
  const Lauf lauf = starten({"--mappe-pruefen", "a.xls", "b.xls"});
  EXPECT_EQ(lauf.status, 2);
  EXPECT_EQ(lauf.out, "");
  EXPECT_EQ(lauf.err.rfind("Aufruf: blattkopf --mappe-pruefen [Arbeitsmappe]", 0), 0u) << lauf.err;
}

}  // namespace
}  // namespace bk
