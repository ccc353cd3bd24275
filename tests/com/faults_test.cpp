// What goes wrong between the tool and the automation servers, through COM: busy and missing
// servers, refused calls, results of the wrong type, and the spreadsheet's own failures; also
// the conversions that each direction of a call makes.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "com/windows_system.h"
#include "core/notices.h"
#include "core/platform/used_range.h"
#include "core/titleblock/frm_bk_info.h"
#include "core/workbook/check.h"
#include "world.h"

namespace bk {
namespace {

using test::ComOffice;
using test::LocalOffice;

using test::kWellePrt;
using test::kWelleZng;

using test::contains;
using test::failureOf;

// ---- a busy server

TEST(BusyServer, RejectedCallsAreRetriedUntilTheServerTakesThem) {
  ComOffice com({"--busy", "5"}, {"--busy", "5"});
  LocalOffice local;
  FrmBkInfo w{com.platform};
  FrmBkInfo l{local.platform};
  w.Form_Load();
  l.Form_Load();
  EXPECT_EQ(com.sw->count("busy: call rejected"), 5);
  EXPECT_EQ(com.xl->count("busy: call rejected"), 5);
  EXPECT_EQ(w.txtBkBenennung.text, l.txtBkBenennung.text);
  EXPECT_EQ(w.cmbBKWerkstoff.items, l.cmbBKWerkstoff.items);
  EXPECT_EQ(com.toolkit.shown, local.toolkit.shown);
}

TEST(BusyServer, AServerBusyBeyondTheBoundIsTheOneErrorWithTheMember) {
  ComOffice com({"--busy", "1000000"});
  const DWORD bound = com::Apartment::retryBound();
  com::Apartment::setRetryBound(400);
  const auto start = std::chrono::steady_clock::now();
  const auto e = failureOf([&] { com.cad.attach()->ActiveDoc(); });
  const auto took = std::chrono::steady_clock::now() - start;
  com::Apartment::setRetryBound(bound);
  EXPECT_EQ(e.member(), "ActiveDoc");
  EXPECT_TRUE(contains(e.reason(), "beschäftigt")) << e.what();
  EXPECT_GE(took, std::chrono::milliseconds(400));
  EXPECT_GT(com.sw->count("busy: call rejected"), 1);
}

// ---- servers not there

// Takes a ProgID out of the registry for the test and puts it back afterwards.
class Unregistered {
 public:
  explicit Unregistered(const std::string& progId) : key_(com::wide(progId + "\\CLSID")) {
    wchar_t value[64];
    LONG size = sizeof value;
    if (RegQueryValueW(HKEY_CLASSES_ROOT, key_.c_str(), value, &size) == ERROR_SUCCESS) {
      clsid_ = value;
    }
    RegDeleteTreeW(HKEY_CLASSES_ROOT, com::wide(progId).c_str());
  }
  ~Unregistered() {
    if (clsid_.empty()) return;
    HKEY k = nullptr;
    RegCreateKeyExW(HKEY_CLASSES_ROOT, key_.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k,
                    nullptr);
    RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(clsid_.c_str()),
                   static_cast<DWORD>((clsid_.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
  }
  bool wasRegistered() const { return !clsid_.empty(); }

 private:
  std::wstring key_;
  std::wstring clsid_;
};

TEST(MissingServer, AServerNotRegisteredIsTheOneErrorAndTheWindowStaysUsable) {
  {
    Unregistered sw("SldWorks.Application");
    ASSERT_TRUE(sw.wasRegistered());
    com::CadConnector cad;
    const auto e = failureOf([&] { cad.attach(); });
    EXPECT_EQ(e.member(), "CreateObject");
    EXPECT_EQ(e.target(), "SldWorks.Application");
    EXPECT_TRUE(contains(e.reason(), "nicht registriert")) << e.what();
  }
  {
    Unregistered xl("Excel.Application");
    ASSERT_TRUE(xl.wasRegistered());
    com::ComSpreadsheet workbooks;
    const auto e = failureOf([&] { workbooks.startInstance(); });
    EXPECT_EQ(e.member(), "CreateObject");
    EXPECT_TRUE(contains(e.reason(), "nicht registriert")) << e.what();
  }
  // Registered again, the same objects reach the servers.
  ComOffice com;
  EXPECT_EQ(com.cad.attach()->ActiveDoc()->GetTitle(), "Welle.SLDDRW");
}

// Waits, bounded, until the log has `line` `count` times.
bool logReaches(const std::string& log, const std::string& line, int count) {
  for (int i = 0; i < 500; ++i) {
    std::ifstream in(com::wide(log).c_str());
    int n = 0;
    for (std::string l; std::getline(in, l);) n += l == line;
    if (n >= count) return true;
    Sleep(20);
  }
  return false;
}

int linesOf(const std::string& log, const std::string& line) {
  std::ifstream in(com::wide(log).c_str());
  int n = 0;
  for (std::string l; std::getline(in, l);) n += l == line;
  return n;
}

TEST(MissingServer, AServerNotRunningIsStartedThroughItsRegistration) {
  const std::string swLog = test::logDirectory() + "\\registered.sw_server.log";
  const std::string xlLog = test::logDirectory() + "\\registered.excel_server.log";
  const int swEnded = linesOf(swLog, "server: ended");
  const int xlEnded = linesOf(xlLog, "server: ended");
  {
    com::CadConnector cad;
    auto doc = cad.attach()->ActiveDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), "Welle.SLDDRW");
    com::ComSpreadsheet workbooks;
    auto excel = workbooks.startInstance();
    excel->Visible(false);
    excel->Quit();
    // SolidWorks ends on its own quit member, which the tool never calls.
    com::Object(com::connect("SldWorks.Application"), "SolidWorks", "SldWorks.SldWorks")
        .call("ExitApp");
  }
  EXPECT_TRUE(logReaches(swLog, "server: ended", swEnded + 1));
  EXPECT_TRUE(logReaches(xlLog, "server: ended", xlEnded + 1));
}

// ---- refused calls and unexpected results

struct RefusedCase {
  const char* option;  // --fail or --odd
  const char* member;
  void (*call)(cad::Application&);
  const char* reason;  // a part of the German reason
};

class Refused : public testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, IsTheOneErrorWithTheMembersName) {
  const RefusedCase& c = GetParam();
  ComOffice com({c.option, c.member});
  const auto e = failureOf([&] {
    auto app = com.cad.attach();
    c.call(*app);
  });
  EXPECT_EQ(e.member(), c.member);
  EXPECT_TRUE(contains(e.reason(), c.reason)) << e.what();
  // The server lives on: the next call goes through.
  EXPECT_EQ(com.cad.attach()->ActiveDoc()->GetPathName(), kWelleZng);
}

INSTANTIATE_TEST_SUITE_P(
    Com, Refused,
    testing::Values(
        RefusedCase{"--fail", "GetTitle", [](cad::Application& a) { a.ActiveDoc()->GetTitle(); },
                    "Simulierter Fehler"},
        RefusedCase{
            "--fail", "CustomInfo2",
            [](cad::Application& a) {
              a.OpenDoc(kWellePrt, cad::swDocPART)->CustomInfo2("Standard", "Bezeichnung", "x");
            },
            "Simulierter Fehler"},
        RefusedCase{
            "--fail", "GetMassProperties",
            [](cad::Application& a) { a.OpenDoc(kWellePrt, cad::swDocPART)->GetMassProperties(); },
            "Simulierter Fehler"},
        RefusedCase{"--odd", "GetType", [](cad::Application& a) { a.ActiveDoc()->GetType(); },
                    "VARIANT-Typ 7"},
        RefusedCase{"--odd", "GetProperties",
                    [](cad::Application& a) { a.ActiveDoc()->GetCurrentSheet()->GetProperties(); },
                    "Reihe von Zahlen"},
        RefusedCase{"--odd", "GetConfigurationNames",
                    [](cad::Application& a) {
                      a.OpenDoc(kWellePrt, cad::swDocPART)->GetConfigurationNames();
                    },
                    "Reihe von Texten"},
        RefusedCase{"--odd", "GetFirstView",
                    [](cad::Application& a) { a.ActiveDoc()->GetFirstView(); }, "einem Objekt"}),
    [](const auto& info) { return std::string(info.param.option + 2) + "_" + info.param.member; });

TEST(Refused, AFailingCallStopsTheCommandThere) {
  // Without the list of all properties, so that the read asks name by name.
  ComOffice com({"--fail", "CustomInfo", "--no-list", "yes"});
  FrmBkInfo w{com.platform};
  const auto e = failureOf([&] { w.cmdBkAuslesen_Click(); });
  EXPECT_EQ(e.member(), "CustomInfo");
  EXPECT_EQ(com.sw->count("ModelDoc2.CustomInfo"), 1);
}

// ---- arguments and results across the process boundary

TEST(Conversions, ActivateDoc2HandsItsErrorCodeBack) {
  ComOffice com;
  LocalOffice local;
  for (const std::string& name :
       {std::string(kWellePrt), std::string(R"(C:\Konstruktion\Fehlt.SLDPRT)")}) {
    long viaCom = -1, inProcess = -1;
    auto a = com.cad.attach()->ActivateDoc2(name, true, viaCom);
    auto b = local.cad.attach()->ActivateDoc2(name, true, inProcess);
    EXPECT_EQ(viaCom, inProcess) << name;
    EXPECT_EQ(a == nullptr, b == nullptr) << name;
    if (a) {
      EXPECT_EQ(a->GetPathName(), b->GetPathName());
    }
  }
}

// Members the commands only ever set, read back in both worlds.
TEST(Conversions, VisibilityReadsBackAsSet) {
  ComOffice com;
  LocalOffice local;
  for (const bool value : {false, true}) {
    std::vector<bool> seen[2];
    int i = 0;
    for (cad::Connector* cad :
         {static_cast<cad::Connector*>(&com.cad), static_cast<cad::Connector*>(&local.cad)}) {
      auto app = cad->attach();
      app->visible(value);
      auto layer = app->ActiveDoc()->GetLayerManager()->GetLayer("Bemaßung");
      ASSERT_NE(layer, nullptr);
      layer->visible(value);
      seen[i++] = {app->visible(), layer->visible()};
    }
    EXPECT_EQ(seen[0], (std::vector<bool>{value, value}));
    EXPECT_EQ(seen[0], seen[1]);
  }
}

TEST(Conversions, TextsKeepEveryCharacterBothWays) {
  ComOffice com;
  auto doc = com.cad.attach()->ActiveDoc();
  for (const std::string& text :
       {std::string(""), std::string("Ø 45 × 130 – gehärtet, Maß ±0,1 µm"),
        std::string("日本語 ✓ \xF0\x9F\x94\xA9"), std::string(300, 'x')}) {
    doc->CustomInfo("Bemerkung", text);
    EXPECT_EQ(doc->CustomInfo("Bemerkung"), text);
  }
  EXPECT_EQ(doc->CustomInfo("gibt es nicht"), "");
}

// ---- the spreadsheet through COM

// Every cell of the first columns and rows of every worksheet reads through COM as it reads
// from the file in-process: empty, text, numbers, booleans, error values.
class Cells : public testing::TestWithParam<const char*> {};

TEST_P(Cells, ReadThroughComAsFromTheFile) {
  const std::string path = test::windowsPath(std::string(BK_XLS_FIXTURES) + "/" + GetParam());
  ComOffice com;
  test::FileWorkbooks files;
  auto viaCom = com.workbooks.bind(path);
  auto fromFile = files.bind(path);
  int filled = 0;
  for (std::int16_t s = 1;; ++s) {
    std::shared_ptr<sheet::Worksheet> a, b;
    try {
      b = fromFile->Worksheets(s);
    } catch (const AutomationError&) {
      EXPECT_THROW(viaCom->Worksheets(s), AutomationError);
      break;
    }
    a = viaCom->Worksheets(s);
    // Where the cells end; the spreadsheet application calls an empty worksheet's range A1.
    auto* used = dynamic_cast<sheet::UsedRange*>(a.get());
    ASSERT_NE(used, nullptr);
    EXPECT_EQ(used->LastUsedRow(), std::max(1, dynamic_cast<sheet::UsedRange&>(*b).LastUsedRow()))
        << GetParam() << " " << s;
    for (const char* column : {"A", "B", "C", "D"}) {
      for (int row = 1; row <= 8; ++row) {
        const std::string cell = column + std::to_string(row);
        const sheet::CellValue expected = b->Range(cell);
        EXPECT_EQ(a->Range(cell), expected) << GetParam() << " " << s << " " << cell;
        filled += !expected.isEmpty();
      }
    }
  }
  EXPECT_GT(filled, 0);
  // The workbook check finds through COM what it finds in the file.
  const auto befunde = mappe::mappePrüfen(com.workbooks, path, NumberFormat{","});
  EXPECT_FALSE(befunde.empty()) << GetParam();
  EXPECT_EQ(befunde, mappe::mappePrüfen(files, path, NumberFormat{","})) << GetParam();
  viaCom->Close();
}

INSTANTIATE_TEST_SUITE_P(Com, Cells,
                         testing::Values("formula_cached_results.xls", "rk_mulrk_boolerr.xls",
                                         "blanks_gap_number_in_text.xls", "empty_string_cell.xls",
                                         "positions_not_names.xls"),
                         [](const auto& info) {
                           std::string n = info.param;
                           return n.substr(0, n.find('.'));
                         });

TEST(Workbook, FailuresNameTheWorkbookWorksheetAndCell) {
  ComOffice com;
  auto book = com.workbooks.bind(test::kWorkbook);
  auto e = failureOf([&] { book->Worksheets(12); });
  EXPECT_EQ(e.member(), "Worksheets");
  EXPECT_TRUE(contains(e.reason(), "hat kein Arbeitsblatt Nr. 12 (sie hat 11)")) << e.what();
  e = failureOf([&] { book->Worksheets(1)->Range("A0"); });
  EXPECT_EQ(e.member(), "Range");
  EXPECT_TRUE(contains(e.reason(), "Arbeitsblatt 1: »A0« ist keine Zelladresse")) << e.what();
  book->Close();
  e = failureOf([&] { book->Worksheets(1); });
  EXPECT_TRUE(contains(e.reason(), "bereits geschlossen")) << e.what();

  const std::string missing = test::kWorkbookDirectory + "\\Fehlt.xls";
  e = failureOf([&] { com.workbooks.bind(missing); });
  EXPECT_EQ(e.member(), "GetObject");
  EXPECT_EQ(e.target(), missing);
  EXPECT_TRUE(contains(e.reason(), "wurde nicht gefunden")) << e.what();

  const std::string broken = test::windowsPath(std::string(BK_XLS_FIXTURES) + "/truncated.xls");
  e = failureOf([&] { com.workbooks.bind(broken); });
  EXPECT_EQ(e.member(), "GetObject");
  EXPECT_TRUE(contains(e.reason(), "ist beschädigt")) << e.what();
}

// A position beyond the worksheets, and a workbook closed meanwhile, fail alike whether the
// worksheets came from their enumeration or one by one; the enumerated count costs no call.
TEST(Workbook, AMissingWorksheetFailsAsWithoutTheEnumeration) {
  std::vector<std::string> failures[2];
  for (int enumerated : {1, 0}) {
    ComOffice com({}, {"--enum", enumerated ? "yes" : "none"});
    auto book = com.workbooks.bind(test::kWorkbook);
    EXPECT_EQ(book->Worksheets(11)->Range("A1"),
              test::FileWorkbooks().bind(test::kWorkbook)->Worksheets(11)->Range("A1"));
    for (std::int16_t position : {12, 0}) {
      const long before = com::callCounts().total();
      const auto e = failureOf([&] { book->Worksheets(position); });
      if (enumerated) {
        EXPECT_EQ(com::callCounts().total(), before) << position;
      }
      failures[enumerated].push_back(e.member() + " | " + e.target() + " | " + e.reason());
    }
    EXPECT_TRUE(contains(failures[enumerated].front(), "hat kein Arbeitsblatt Nr. 12 (sie hat 11)"))
        << failures[enumerated].front();
    book->Close();
    const auto e = failureOf([&] { book->Worksheets(1); });
    failures[enumerated].push_back(e.member() + " | " + e.target() + " | " + e.reason());
    EXPECT_TRUE(contains(failures[enumerated].back(), "bereits geschlossen"))
        << failures[enumerated].back();
  }
  EXPECT_EQ(failures[1], failures[0]);
}

TEST(Workbook, BindingReachesTheOpenCopyUntilItIsClosed) {
  ComOffice com;
  auto opens = [&] { return com.xl->count("Workbook.Load") + com.xl->count("Workbooks.Open"); };
  auto first = com.workbooks.bind(test::kWorkbook);
  auto second = com.workbooks.bind(test::kWorkbook);
  EXPECT_EQ(opens(), 1);
  EXPECT_EQ(second->Worksheets(5)->Range("A2"), first->Worksheets(5)->Range("A2"));
  second->Close();
  // The closed copy is gone from the running object table: the next bind opens the file anew.
  auto third = com.workbooks.bind(test::kWorkbook);
  EXPECT_EQ(opens(), 2);
  EXPECT_EQ(third->Worksheets(5)->Range("A2"), sheet::CellValue{"S235JR"});
  third->Close();
}

}  // namespace
}  // namespace bk

namespace bk {
namespace {

// One of the user's regional settings set for a test, the old one put back at its end.
class Regionaleinstellung {
 public:
  Regionaleinstellung(LCTYPE art, const wchar_t* wert) : art_(art) {
    wchar_t alt[80];
    const int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, art, alt, 80);
    if (n > 0) alt_.assign(alt, static_cast<std::size_t>(n - 1));
    gesetzt_ = SetLocaleInfoW(LOCALE_USER_DEFAULT, art, wert) != 0;
  }
  ~Regionaleinstellung() {
    if (gesetzt_) SetLocaleInfoW(LOCALE_USER_DEFAULT, art_, alt_.c_str());
  }
  bool gesetzt() const { return gesetzt_; }

 private:
  LCTYPE art_;
  std::wstring alt_;
  bool gesetzt_ = false;
};

// A date written out by the test from its day, month and year, as the pattern names them.
std::string datumstext(const SYSTEMTIME& t, const char* muster) {
  char text[32];
  if (std::strcmp(muster, "dd.MM.yyyy") == 0) {
    std::snprintf(text, sizeof text, "%02u.%02u.%04u", t.wDay, t.wMonth, t.wYear);
  } else if (std::strcmp(muster, "M/d/yyyy") == 0) {
    std::snprintf(text, sizeof text, "%u/%u/%04u", t.wMonth, t.wDay, t.wYear);
  } else {
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", t.wYear, t.wMonth, t.wDay);
  }
  return text;
}

// The program's folder, and the user's regional settings as they are set: today in the short
// date format and the decimal separator, each against a text the test writes out itself.
TEST(WindowsSystem, GivesTheProgramsFolderAndTheUsersRegionalSettings) {
  com::WindowsSystem system;
  wchar_t exe[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  EXPECT_EQ(system.programDirectory() + "\\com_tests.exe", com::narrow(exe, n));

  struct Fall {
    const wchar_t* datumsformat;
    const char* muster;
    const wchar_t* dezimal;
    const char* trennzeichen;
  };
  const Fall fälle[] = {
      {L"dd.MM.yyyy", "dd.MM.yyyy", L",", ","},
      {L"M/d/yyyy", "M/d/yyyy", L".", "."},
      {L"yyyy-MM-dd", "yyyy-MM-dd", L"\u00B7", "\u00B7"},  // a separator beyond ASCII: ·
  };
  for (const Fall& fall : fälle) {
    SCOPED_TRACE(fall.muster);
    Regionaleinstellung datum(LOCALE_SSHORTDATE, fall.datumsformat);
    Regionaleinstellung dezimal(LOCALE_SDECIMAL, fall.dezimal);
    ASSERT_TRUE(datum.gesetzt() && dezimal.gesetzt());
    SYSTEMTIME vorher, nachher;
    GetLocalTime(&vorher);
    const std::string heute = system.today();
    GetLocalTime(&nachher);
    // Midnight may pass between the two looks at the clock.
    if (heute != datumstext(nachher, fall.muster)) {
      EXPECT_EQ(heute, datumstext(vorher, fall.muster));
    }
    EXPECT_EQ(system.numberFormat().decimalSeparator, fall.trennzeichen);
  }
}

}  // namespace
}  // namespace bk
