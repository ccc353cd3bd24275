// Hostile and out-of-range session files: nesting, numbers, duplicated keys, long input, and the
// leftovers of a killed save.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "sim/automation.h"
#include "sim/session_file.h"
#include "temp_dir.h"

namespace bk::sim {
namespace {

namespace fs = std::filesystem;

const fs::path kData = BK_SIM_TEST_DATA;

struct Refusal {
  std::string message;
  int line = 0, column = 0;
};

Refusal refusal(const std::string& text) {
  Session s;
  try {
    loadSessionText(s, text, "probe.json");
  } catch (const SessionFileError& e) {
    EXPECT_EQ(e.file(), "probe.json");
    return {e.what(), e.line(), e.column()};
  }
  ADD_FAILURE() << "no error for " << text.substr(0, 200);
  return {};
}

TEST(SessionLimits, NestingBeyondTheLimitIsToldNotFollowed) {
  const std::string head = "{\"documents\": [";  // two levels deep already
  struct Case {
    std::size_t extra;  // further levels inside the list of documents
    bool tooDeep;
  };
  for (const Case c : {Case{62, false}, Case{63, true}, Case{100000, true}}) {
    const std::string text = head + std::string(c.extra, '[') + std::string(c.extra, ']') + "]}";
    const Refusal r = refusal(text);
    const bool told =
        r.message.find("die Daten sind tiefer als 64 Ebenen verschachtelt") != std::string::npos;
    EXPECT_EQ(told, c.tooDeep) << c.extra << ": " << r.message.substr(0, 300);
    if (c.tooDeep) {
      EXPECT_EQ(r.line, 1);
      EXPECT_EQ(r.column, static_cast<int>(head.size() + 62 + 1));  // the 65th level's bracket
      EXPECT_NE(r.message.find("»probe.json«, Zeile 1, Spalte " + std::to_string(r.column)),
                std::string::npos)
          << r.message;
    }
  }
}

// Every number is checked against its field at load; the message points at the number.
TEST(SessionLimits, NumbersOutsideTheirFieldAreToldWithLineAndColumn) {
  struct Case {
    std::string document;  // the second line of the file
    std::string value;     // as written, where the message must point
    std::string expected;
  };
  const std::string part = R"({"kind": "part", "path": "C:\\K\\A.SLDPRT", )";
  const std::string drawing = R"({"kind": "drawing", "path": "C:\\K\\A.SLDDRW", )";
  const Case cases[] = {
      {part + R"("rebuilds": 2147483648})", "2147483648",
       "documents[0] (A.SLDPRT).rebuilds: 2147483648 ist zu groß (höchstens 2147483647)"},
      {part + R"("rebuilds": -1})", "-1", ".rebuilds: -1 ist zu klein (mindestens 0)"},
      {part + R"("rebuilds": 1.5})", "1.5", ".rebuilds: erwartet eine ganze Zahl, nicht 1.5"},
      {part + R"("rebuilds": 2e3})", "2e3", ".rebuilds: erwartet eine ganze Zahl, nicht 2e3"},
      {part + R"("rebuilds": 18446744073709551615})", "18446744073709551615",
       ".rebuilds: 18446744073709551615 ist zu groß (höchstens 2147483647)"},
      {part + R"("rebuilds": 99999999999999999999999})", "99999999999999999999999",
       ".rebuilds: 99999999999999999999999 ist zu groß"},
      {part + R"("rebuilds": -99999999999999999999999})", "-99999999999999999999999",
       ".rebuilds: -99999999999999999999999 ist zu klein (mindestens 0)"},
      {part + R"("rebuilds": 1e400})", "1e400", "die Zahl »1e400« ist zu groß"},
      {part + R"("density": 1e400})", "1e400", "die Zahl »1e400« ist zu groß"},
      {part + R"("density": -1e400})", "-1e400",
       "die Zahl »-1e400« ist zu klein (mindestens etwa -1,8e308)"},
      {part + R"("density": 0})", "0", ".density: muss größer als 0 sein"},
      {part + R"("volume": -0.5})", "-0.5", ".volume: darf nicht negativ sein"},
      {part + R"("configurations": [{"name": "A", "volume": -2}]})", "-2",
       "configurations[0].volume: darf nicht negativ sein"},
      {R"({"kind": "assembly", "path": "C:\\K\\B.SLDASM", "mass": -3})", "-3",
       ".mass: darf nicht negativ sein"},
      {drawing + R"("views": [{"model": "m", "dimensions": [{"tolerance": 7.5, "value": 1}]}]})",
       "7.5", "dimensions[0].tolerance: erwartet eine ganze Zahl, nicht 7.5"},
      {drawing +
           R"("views": [{"model": "m", "dimensions": [{"tolerance": 4294967296, "value": 1}]}]})",
       "4294967296", "tolerance: 4294967296 ist zu groß (höchstens 2147483647)"},
      {drawing +
           R"("views": [{"model": "m", "dimensions": [{"tolerance": -2147483649, "value": 1}]}]})",
       "-2147483649", "tolerance: -2147483649 ist zu klein (mindestens -2147483648)"},
      {drawing + R"("sheet": {"scale": [1, 0]}})", "0",
       "sheet.scale: Zähler und Nenner müssen größer als 0 sein"},
  };
  for (const auto& c : cases) {
    const Refusal r = refusal("{\"documents\": [\n" + c.document + "\n]}");
    EXPECT_NE(r.message.find(c.expected), std::string::npos) << r.message;
    EXPECT_EQ(r.line, 2) << c.document;
    EXPECT_EQ(r.column, static_cast<int>(c.document.rfind(c.value) + 1)) << c.document;
    EXPECT_NE(r.message.find("Sitzungsdatei »probe.json«, Zeile 2, Spalte " +
                             std::to_string(r.column) + ": "),
              std::string::npos)
        << r.message;
  }

  const Refusal version = refusal("{\"version\": 2,\n \"documents\": []}");
  EXPECT_NE(version.message.find("Zeile 1, Spalte 13: version: nur Version 1 bekannt, nicht 2"),
            std::string::npos)
      << version.message;
}

TEST(SessionLimits, TheLargestRebuildCountRoundTripsAndDoesNotOverflow) {
  const std::string text =
      R"({"documents": [{"kind": "part", "path": "C:\\K\\A.SLDPRT", "active": true, "rebuilds": 2147483647}]})";
  Session s;
  loadSessionText(s, text, "probe.json");
  ASSERT_EQ(s.active()->rebuilds, 2147483647);
  Connector connector(s);
  auto doc = connector.attach()->ActiveDoc();
  ASSERT_NE(doc, nullptr);
  doc->EditRebuild();
  EXPECT_EQ(s.active()->rebuilds, 2147483647);  // stays at its largest value, never wraps

  Session again;
  loadSessionText(again, sessionText(s), "wieder.json");
  EXPECT_EQ(again.active()->rebuilds, 2147483647);
}

TEST(SessionLimits, AKeyTwiceInOneObjectIsRefused) {
  struct Case {
    std::string first, second;  // the file's two lines
    std::string key;            // written twice; the message points at the second
  };
  const Case cases[] = {
      {"{\"documents\": [],", " \"documents\": []}", "documents"},
      {"{\"documents\": [", R"({"kind": "part", "path": "p", "kind": "drawing"}]})", "kind"},
      {"{\"documents\": [",
       R"({"kind": "part", "path": "p", "properties": [{"name": "a", "value": "1", "value": "2"}]}]})",
       "value"},
  };
  for (const auto& c : cases) {
    const Refusal r = refusal(c.first + "\n" + c.second);
    EXPECT_NE(r.message.find("das Feld »" + c.key + "« steht zweimal im selben Objekt"),
              std::string::npos)
        << r.message;
    EXPECT_EQ(r.line, 2) << c.second;
    EXPECT_EQ(r.column, static_cast<int>(c.second.rfind("\"" + c.key + "\"") + 1)) << c.second;
  }
  // The same key in two objects is no duplicate.
  Session s;
  loadSessionText(
      s,
      R"({"documents": [{"kind": "part", "path": "C:\\A.SLDPRT"}, {"kind": "part", "path": "C:\\B.SLDPRT"}]})",
      "probe.json");
  EXPECT_EQ(s.documents().size(), 2u);
}

TEST(SessionLimits, QuotedInputIsCutToAShortExcerpt) {
  const std::string huge(1 << 20, 'x');
  const std::string cases[] = {
      R"({"documents": [], ")" + huge + R"(": 1})",       // unknown key
      R"({"documents": [{"kind": ")" + huge + R"("}]})",  // unknown kind
      R"({"documents": [{"kind": "part", "title": ")" + huge +
          R"(", "loaded": 1}]})",  // in the place
      R"({"documents": [{"kind": "part", "path": "p", "properties": [{"name": ")" + huge +
          R"("}, {"name": ")" + huge + R"("}]}]})",                        // a name twice
      R"({"documents": [], ")" + huge + R"(": 1, ")" + huge + R"(": 2})",  // a key twice
      R"({"documents": [")" + huge + R"(" x]})",                           // no JSON after it
      R"({"documents": [)" + std::string(1 << 20, '7') + R"(e99999]})",    // a number too large
  };
  for (const auto& text : cases) {
    const Refusal r = refusal(text);
    EXPECT_LT(r.message.size(), 400u) << r.message.substr(0, 500);
    EXPECT_NE(r.message.find("»probe.json«"), std::string::npos) << r.message.substr(0, 500);
  }
  const Refusal r = refusal(R"({"documents": [], ")" + huge + R"(": 1})");
  EXPECT_NE(r.message.find("unbekanntes Feld »" + std::string(40, 'x') + "…«"), std::string::npos)
      << r.message;
}

using test::TempDir;

TEST(SessionLimits, TheNextSaveRemovesWhatKilledSavesLeftBehind) {
  TempDir dir;
  // What a save killed between creating and renaming its temporary file leaves, and files
  // that only look alike.
  for (const char* name : {".sitzung.json.Ab12Cd", ".sitzung.json.zz99ZZ", ".sitzung.json.bak",
                           ".sitzung.json.Ab12Cde", ".andere.json.Ab12Cd", "sitzung.json.Ab12Cd",
                           ".sitzung.json.Held01", ".sitzung.json.Fresh1"}) {
    std::ofstream(dir.path() / name) << "{\"documents\": [";
    if (std::string(name) != ".sitzung.json.Fresh1") {
      fs::last_write_time(dir.path() / name,
                          fs::file_time_type::clock::now() - std::chrono::minutes(5));
    }
  }
  fs::create_directory(dir.path() / ".sitzung.json.Dir123");
  // Another process's save still running holds its file locked, as a save does until its
  // rename; one only just created may not have locked it yet.
  const int held = ::open((dir.path() / ".sitzung.json.Held01").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  Session s;
  loadSession(s, kData / "werkstatt.json");
  saveSession(s, dir.path() / "sitzung.json");
  ::close(held);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{".andere.json.Ab12Cd", ".sitzung.json.Ab12Cde",
                                                     ".sitzung.json.Dir123", ".sitzung.json.Fresh1",
                                                     ".sitzung.json.Held01", ".sitzung.json.bak",
                                                     "sitzung.json", "sitzung.json.Ab12Cd"}));
}

TEST(SessionLimits, ASaveHoldsItsTemporaryFileLockedUntilItHasItsName) {
  TempDir dir;
  Session s;
  loadSession(s, kData / "werkstatt.json");
  // While the save runs, its temporary file is the only other entry: a lock on it must fail.
  std::atomic<bool> sawLocked{false};
  std::thread watcher;
  {
    std::atomic<bool> done{false};
    watcher = std::thread([&] {
      while (!done) {
        for (const auto& e : fs::directory_iterator(dir.path())) {
          if (e.path().filename().string().starts_with(".sitzung.json.")) {
            const int fd = ::open(e.path().c_str(), O_RDONLY);
            if (fd < 0) continue;
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) sawLocked = true;
            ::close(fd);
          }
        }
      }
    });
    for (int i = 0; i < 200 && !sawLocked; ++i) saveSession(s, dir.path() / "sitzung.json");
    done = true;
    watcher.join();
  }
  EXPECT_TRUE(sawLocked);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"sitzung.json"}));
}

}  // namespace
}  // namespace bk::sim
