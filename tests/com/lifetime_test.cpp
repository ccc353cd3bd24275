// The spreadsheet application's instances as the tool starts, uses and ends them, the waits
// that must end, the busy server's retries and the results the adapter takes as they come;
// all through COM against the test servers, which keep the rules the real servers keep.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <thread>

#include "core/fits/frm_bk_passung.h"
#include "core/titleblock/frm_bk_info.h"
#include "world.h"

namespace bk {
namespace {

using test::ComOffice;
using test::LocalOffice;

using test::contains;
using test::failureOf;

std::vector<std::string> lines(const std::string& log) {
  std::vector<std::string> out;
  std::istringstream in(log);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Position of the first line equal to `line` after `from`, or -1.
long lineAt(const std::vector<std::string>& log, const std::string& line, long from = -1) {
  for (std::size_t i = static_cast<std::size_t>(from + 1); i < log.size(); ++i) {
    if (log[i] == line) return static_cast<long>(i);
  }
  return -1;
}

// ---- the message filter's answers

TEST(MessageFilter, RetriesAfterADelayUntilTheBoundAndThenGivesUp) {
  const DWORD bound = com::Apartment::retryBound();
  com::Apartment::setRetryBound(1000);
  IMessageFilter* filter = com::newMessageFilter();
  struct Case {
    DWORD elapsed;
    DWORD type;
    bool retried;
  };
  for (const Case& c :
       {Case{0, SERVERCALL_RETRYLATER, true}, Case{0, SERVERCALL_REJECTED, true},
        Case{999, SERVERCALL_RETRYLATER, true}, Case{1000, SERVERCALL_RETRYLATER, false},
        Case{60000, SERVERCALL_REJECTED, false}, Case{0, SERVERCALL_ISHANDLED, false}}) {
    const DWORD answer = filter->RetryRejectedCall(nullptr, c.elapsed, c.type);
    if (c.retried) {
      // Below 100 COM would try again at once, in a tight loop.
      EXPECT_GE(answer, 100u) << c.elapsed;
      EXPECT_LT(answer, 0xFFFFFFFFu) << c.elapsed;
    } else {
      EXPECT_EQ(answer, 0xFFFFFFFFu) << c.elapsed << " " << c.type;
    }
  }
  // No call waiting: a message arriving is handled as usual.
  EXPECT_EQ(filter->MessagePending(nullptr, 0, PENDINGTYPE_TOPLEVEL),
            static_cast<DWORD>(PENDINGMSG_WAITDEFPROCESS));
  filter->Release();
  com::Apartment::setRetryBound(bound);
}

TEST(MessageFilter, RetriesOfABusyServerComeADelayApart) {
  ComOffice com({"--busy-ms", "450"});
  EXPECT_EQ(com.cad.attach()->ActiveDoc()->GetTitle(), "Welle.SLDDRW");
  std::vector<long> at;
  for (const auto& l : lines(com.sw->log())) {
    long ms = 0;
    if (std::sscanf(l.c_str(), "busy: at %ld ms", &ms) == 1) at.push_back(ms);
  }
  // Rejected from the first call until 450 ms: four or five tries, at least 100 ms apart
  // (a few ms less where the two processes' clocks tick apart).
  ASSERT_GE(at.size(), 4u);
  for (std::size_t i = 1; i < at.size(); ++i) EXPECT_GE(at[i] - at[i - 1], 95) << i;
}

// ---- what the server says when it fails

TEST(Exceptions, TellTheServersNumberOrCodeAsTheRightOneOfThem) {
  struct Case {
    unsigned short wCode;
    HRESULT scode;
    const wchar_t* description;
    const char* reason;
  };
  const Case cases[] = {
      // wCode is the server's own error number, with scode 0: never taken for an HRESULT.
      {1004, 0, nullptr, "Der Automatisierungsserver meldet den Fehler Nr. 1004"},
      {1004, 0, L"Die Methode Open ist fehlgeschlagen",
       "Die Methode Open ist fehlgeschlagen (Fehler Nr. 1004)"},
      {0, static_cast<HRESULT>(0x800A03EC), nullptr,
       "Der Automatisierungsserver meldet den Fehler Nr. 1004 (Fehlercode 0x800A03EC)"},
      {0, E_FAIL, L"Simulierter Fehler", "Simulierter Fehler (Fehlercode 0x80004005)"},
      {0, DISP_E_BADINDEX, nullptr,
       "Die Nummer liegt außerhalb der Sammlung (Fehlercode 0x8002000B)"},
      {0, 0, L"nur ein Text", "nur ein Text"},
  };
  for (const Case& c : cases) {
    EXCEPINFO info{};
    info.wCode = c.wCode;
    info.scode = c.scode;
    info.bstrDescription = c.description ? SysAllocString(c.description) : nullptr;
    EXPECT_EQ(com::exceptionReason(info), c.reason);
    SysFreeString(info.bstrDescription);
  }
}

// ---- instances: one per batch, quit at its end; none per bind

TEST(Lifetime, TheRefreshUsesOneInstanceWithAlertsOffAndQuitsIt) {
  ComOffice com;
  FrmBkInfo w{com.platform};
  w.Form_Load();
  EXPECT_TRUE(com.toolkit.shown.empty());
  const auto log = lines(com.xl->log());
  EXPECT_EQ(com.xl->count("server: new Application"), 1);
  EXPECT_EQ(com.xl->count("Workbooks.Open"), 1);
  // Alerts off before anything is opened, closed without saving, then quit.
  const long alerts = lineAt(log, "state: DisplayAlerts False");
  const long open = lineAt(log, "Workbooks.Open");
  ASSERT_GE(alerts, 0);
  EXPECT_LT(alerts, open);
  EXPECT_GE(lineAt(log, "Workbook.Close", open), 0);
  EXPECT_EQ(
      com.xl->count("dialog: Möchten Sie die Änderungen in »" + test::kWorkbook + "« speichern?"),
      0);
  EXPECT_GE(lineAt(log, "Application.Quit", open), 0);
  // The instance was visible, so only the quit ends it; it has ended without waiting for us.
  EXPECT_TRUE(com.xl->running().empty());
}

TEST(Lifetime, ReadsOutsideABatchShareOneHiddenInstanceAndCloseTheirWorkbook) {
  ComOffice com;
  auto sheets = std::make_unique<com::ComSpreadsheet>();
  Platform platform{com.cad, *sheets, com.toolkit, com.system};
  FrmBkInfo w{platform};
  w.Form_Load();
  const int started = com.xl->count("server: new Application");
  const int opened = com.xl->count("Workbooks.Open");
  const int closed = com.xl->count("state: closed " + test::kWorkbook);
  // The read binds twice (sheet sizes, supplier keys), the write again (density, supplier
  // key); each command opens the workbook once, its later readers find it open.
  w.cmdBkAuslesen_Click();
  w.cmdBkEintragenBeenden_Click();
  const int opens = com.xl->count("Workbooks.Open") - opened;
  EXPECT_EQ(opens, 2);
  EXPECT_EQ(com.xl->count("server: new Application"), started + 1);
  // Each reader's workbook is closed again once the reader is done, without saving.
  EXPECT_EQ(com.xl->count("state: closed " + test::kWorkbook) - closed, opens);
  EXPECT_EQ(com.xl->count("state: DisplayAlerts False"), 2);
  // The hidden reader lives until the tool ends; then it is quit.
  EXPECT_EQ(com.xl->running(0).size(), 1u);
  sheets.reset();
  EXPECT_TRUE(com.xl->running().empty());
}

// The hidden reader ended behind the tool's back (by the user, or a crash): the next read
// starts a new one instead of failing for the rest of the session.
TEST(Lifetime, AReaderThatHasEndedIsReplacedByTheNextRead) {
  ComOffice com;
  auto first = com.workbooks.bind(test::kWorkbook);
  EXPECT_EQ(first->Worksheets(5)->Range("A2"), sheet::CellValue{"S235JR"});
  first->Close();
  first.reset();
  const auto running = com.xl->running(0);
  ASSERT_EQ(running.size(), 1u);
  ASSERT_TRUE(com.xl->end(running.front()));
  const auto start = std::chrono::steady_clock::now();
  auto second = com.workbooks.bind(test::kWorkbook);
  EXPECT_EQ(second->Worksheets(5)->Range("A2"), sheet::CellValue{"S235JR"});
  second->Close();
  std::printf(
      "[ figure   ] a read after its reader ended: %.0f ms\n",
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  EXPECT_EQ(com.xl->count("server: new Application"), 2);
}

// The user's own spreadsheet application with the workbook open.
struct UsersExcel {
  com::Object app{com::start("Excel.Application"), "Excel", "Excel.Application"};
  com::Object book;
  explicit UsersExcel(const std::string& path) {
    app.put("Visible", {}, com::Variant::boolean(true));
    auto books = com::objectOf(app.call("Workbooks"), "Workbooks", "Excel", "", "Excel.Workbooks");
    book = com::objectOf(books.call("Open", com::Args().text(path)), "Open", path, path,
                         "Excel.Workbook");
  }
};

TEST(Lifetime, AWorkbookTheUserHasOpenIsReadAndLeftOpen) {
  ComOffice com;
  LocalOffice local;
  DWORD users = 0;
  {
    UsersExcel user(test::kWorkbook);
    users = com.xl->instances().back().first;
    FrmBkInfo w{com.platform};
    FrmBkInfo l{local.platform};
    w.Form_Load();
    l.Form_Load();
    w.cmdBkAuslesen_Click();
    l.cmdBkAuslesen_Click();
    EXPECT_EQ(w.cmbBKWerkstoff.items, l.cmbBKWerkstoff.items);
    EXPECT_EQ(w.cmbBKBQS.text, l.cmbBKBQS.text);
    // Read from the user's copy: opened once only, by the user, and still open.
    EXPECT_EQ(com.xl->count("Workbooks.Open"), 1);
    EXPECT_EQ(com::textOf(user.book.call("FullName"), "FullName", "Mappe"), test::kWorkbook);
    EXPECT_EQ(com.xl->count("Workbook.Close"), 0);
    // The refresh's own instance was started and quit.
    EXPECT_EQ(com.xl->count("server: new Application"), 2);
  }
  // The user's instance is theirs and stays after the last reference: the user ends it.
  EXPECT_EQ(com.xl->running(), std::vector<DWORD>{users});
  EXPECT_TRUE(com.xl->end(users));
}

TEST(Lifetime, TableEditingLeavesAVisibleInstanceWithTheWorkbookToTheUser) {
  ComOffice com;
  FrmBkInfo w{com.platform};
  w.cmdBKTabbearb_Click();
  EXPECT_EQ(com.xl->count("server: new Application"), 1);
  EXPECT_EQ(com.xl->count("state: Visible True"), 1);
  EXPECT_EQ(com.xl->count("state: UserControl True"), 1);
  EXPECT_EQ(com.xl->count("Workbooks.Open"), 1);
  // The user's alerts stay on: their unsaved edits are asked about when they close it.
  EXPECT_EQ(com.xl->count("state: DisplayAlerts False"), 0);
  EXPECT_EQ(com.xl->count("Application.Quit"), 0);
  const auto running = com.xl->running(500);
  ASSERT_EQ(running.size(), 1u);
  EXPECT_TRUE(com.xl->end(running.front()));
}

// ---- the close that would wait for ever

// A changed workbook closed without a save choice asks whether to save: in a hidden
// instance that dialog holds the call for good. The test server does so; the test bounds the
// wait (the call runs on a thread of its own) and ends the server, so it never hangs. The
// tool's own close gives SaveChanges False and returns at once. A file the spreadsheet
// application saved itself opens unchanged and closes at once either way.
struct CloseCase {
  const char* name;
  bool savedBySpreadsheet;
  bool blocks;
};

class ClosingWithoutSaveChoice : public testing::TestWithParam<CloseCase> {};

std::string copyNamingTheClass() {
  const std::string copy = test::logDirectory() + "\\Blattkopf-mit-Klasse.xls";
  std::ifstream in(com::wide(test::kWorkbook).c_str(), std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
  };
  // The root entry's class, as the spreadsheet application writes it.
  const std::size_t root = (std::size_t{u32(0x30)} + 1) * 512;
  CLSID id{};
  wchar_t key[] = L"Excel.Sheet.8";
  CLSIDFromProgID(key, &id);
  std::memcpy(&bytes[root + 80], &id, sizeof id);
  std::ofstream out(com::wide(copy).c_str(), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return copy;
}

// Opens the workbook in an instance of its own and closes it without a save choice, on a
// thread with its own apartment.
struct CloseOnAThread {
  std::string path;
  std::string failed;
  static DWORD WINAPI run(void* self) {
    auto& c = *static_cast<CloseOnAThread*>(self);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    try {
      com::Object app(com::start("Excel.Application"), "Excel", "Excel.Application");
      auto books =
          com::objectOf(app.call("Workbooks"), "Workbooks", "Excel", "", "Excel.Workbooks");
      auto book = com::objectOf(books.call("Open", com::Args().text(c.path)), "Open", c.path,
                                c.path, "Excel.Workbook");
      book.call("Close", com::Args().omitted(3));
      app.call("Quit");
    } catch (const AutomationError& e) {
      c.failed = e.member() + ": " + e.reason();
    }
    CoUninitialize();
    return 0;
  }
};

TEST_P(ClosingWithoutSaveChoice, BlocksLikeTheDialogWhileTheToolsCloseReturns) {
  const CloseCase& c = GetParam();
  const std::string path = c.savedBySpreadsheet ? copyNamingTheClass() : test::kWorkbook;
  ComOffice com;
  CloseOnAThread close{path, {}};
  HANDLE thread = CreateThread(nullptr, 0, &CloseOnAThread::run, &close, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  const bool returned = WaitForSingleObject(thread, 3000) == WAIT_OBJECT_0;
  EXPECT_EQ(!returned, c.blocks);
  EXPECT_EQ(com.xl->count("dialog: Möchten Sie die Änderungen in »" + path + "« speichern?"),
            c.blocks ? 1 : 0);
  if (!returned) {
    // Only ending the instance helps; the call then fails instead of returning.
    for (DWORD pid : com.xl->running(0)) EXPECT_TRUE(com.xl->end(pid));
    EXPECT_EQ(WaitForSingleObject(thread, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_FALSE(close.failed.empty());
  } else {
    EXPECT_TRUE(close.failed.empty()) << close.failed;
  }
  CloseHandle(thread);

  // The tool's batch on the same file: opened in its own instance, closed with SaveChanges
  // False, no dialog, and the instance quit.
  const int dialogs =
      com.xl->count("dialog: Möchten Sie die Änderungen in »" + path + "« speichern?");
  {
    auto instance = com.workbooks.startInstance();
    instance->DisplayAlerts(false);
    auto book = com.workbooks.bind(path);
    EXPECT_EQ(book->Worksheets(5)->Range("A2"), sheet::CellValue{"S235JR"});
    book->Close();
    instance->Quit();
  }
  EXPECT_EQ(com.xl->count("dialog: Möchten Sie die Änderungen in »" + path + "« speichern?"),
            dialogs);
  EXPECT_TRUE(com.xl->running().empty());
  if (c.savedBySpreadsheet) DeleteFileW(com::wide(path).c_str());
}

INSTANTIATE_TEST_SUITE_P(Com, ClosingWithoutSaveChoice,
                         testing::Values(CloseCase{"WrittenByAnotherProgram", false, true},
                                         CloseCase{"SavedByTheSpreadsheet", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The tool's own calls are bounded: once a call has waited on a dialog nobody sees beyond its
// bound, the message filter cancels it, and COM then fails it as the one error with the
// member's name. Wine's COM asks the filter and takes the answer, but goes on waiting; there
// the test ends the instance, as the user would in the task manager.
TEST(CallBound, ACallWaitingOnAHiddenDialogIsCancelledOnceItsBoundHasPassed) {
  constexpr DWORD kBound = 1500;
  const DWORD was = com::Apartment::callBound("Excel.Application");
  com::Apartment::setCallBound("Excel.Application", kBound);
  struct Restore {
    DWORD was;
    ~Restore() { com::Apartment::setCallBound("Excel.Application", was); }
  } restore{was};
  const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  ComOffice com;
  const std::string dialog =
      "dialog: Möchten Sie die Änderungen in »" + std::string(test::kWorkbook) + "« speichern?";
  com::Object app(com::start("Excel.Application"), "Excel", "Excel.Application");
  auto books = com::objectOf(app.call("Workbooks"), "Workbooks", "Excel", "", "Excel.Workbooks");
  auto book = com::objectOf(books.call("Open", com::Args().text(test::kWorkbook)), "Open",
                            test::kWorkbook, test::kWorkbook, "Excel.Workbook");
  const unsigned long cancels = com::Apartment::cancelledCalls();
  // Whatever COM does with the cancel, the instance waits on its dialog until it is ended:
  // some time after the cancel, or long after the bound should the filter never cancel.
  std::atomic<bool> ended{false};
  std::thread ender([&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (com::Apartment::cancelledCalls() == cancels && std::chrono::steady_clock::now() < until)
      Sleep(20);
    Sleep(2000);
    for (DWORD pid : com.xl->running(0)) com.xl->end(pid);
    ended = true;
  });
  const auto start = std::chrono::steady_clock::now();
  std::string member, reason;
  try {
    book.call("Close", com::Args().omitted(3));
  } catch (const AutomationError& e) {
    member = e.member();
    reason = e.reason();
  }
  const auto took = std::chrono::steady_clock::now() - start;
  const bool endedFirst = ended;
  ender.join();
  EXPECT_EQ(member, "Close");
  EXPECT_EQ(com::Apartment::cancelledCalls(), cancels + 1);
  EXPECT_GE(com::Apartment::lastCancelAfter(), kBound);
  EXPECT_LT(com::Apartment::lastCancelAfter(), kBound + 1000);
  EXPECT_EQ(com.xl->count(dialog), 1);
  if (!wine) {
    EXPECT_FALSE(endedFirst);
    EXPECT_LT(took, std::chrono::milliseconds(kBound + 1500));
    EXPECT_NE(reason.find("hat nicht geantwortet"), std::string::npos) << reason;
  } else {
    std::printf(
        "[ note     ] Wine's COM after the cancel: %s\n",
        endedFirst ? "went on waiting until the instance was ended" : "failed the call by itself");
  }
}

// ---- results as the servers give them

// SolidWorks gives a dimension's fit values as an array of two texts; one text holding both
// works as well. The search fills the rows the same either way.
class FitValues : public testing::TestWithParam<const char*> {};

TEST_P(FitValues, FillTheRowsAsInProcess) {
  std::vector<std::string> options;
  if (std::strcmp(GetParam(), "text") == 0) options = {"--fit-text", "yes"};
  ComOffice com(options);
  LocalOffice local;
  FrmBkPassung f{com.platform};
  FrmBkPassung l{local.platform};
  for (FrmBkPassung* window : {&f, &l}) {
    window->Form_Load();
    window->Passung_suchen();
  }
  EXPECT_EQ(com.toolkit.shown, local.toolkit.shown);
  EXPECT_FALSE(f.cmbBkPassung[0].text.empty());
  for (std::size_t i = 0; i < f.cmbBkPassung.size(); ++i) {
    EXPECT_EQ(f.cmbBkPassung[i].text, l.cmbBkPassung[i].text) << i;
    EXPECT_EQ(f.txtBkPaßmaß[i].text, l.txtBkPaßmaß[i].text) << i;
    EXPECT_EQ(f.txtBkOAb[i].text, l.txtBkOAb[i].text) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Com, FitValues, testing::Values("array", "text"),
                         [](const auto& info) { return std::string(info.param); });

// A block read in one go holds what the cells hold one by one, a single cell included.
class Blocks : public testing::TestWithParam<const char*> {};

TEST_P(Blocks, HoldWhatTheCellsHold) {
  const std::string path = test::windowsPath(std::string(BK_XLS_FIXTURES) + "/" + GetParam());
  ComOffice com;
  auto book = com.workbooks.bind(path);
  auto sheet = book->Worksheets(1);
  auto& blocks = dynamic_cast<sheet::CellBlock&>(*sheet);
  const long before = com::callCounts().invokes;
  const auto block = blocks.Values('A', 'D', 1, 8);
  EXPECT_EQ(com::callCounts().invokes - before, 2);  // Range, Value2
  ASSERT_EQ(block.size(), 32u);
  for (int row = 1; row <= 8; ++row) {
    for (char column = 'A'; column <= 'D'; ++column) {
      const std::string cell = std::string(1, column) + std::to_string(row);
      EXPECT_EQ(
          block[static_cast<std::size_t>(row - 1) * 4 + static_cast<std::size_t>(column - 'A')],
          sheet->Range(cell))
          << cell;
    }
  }
  // One cell: the server gives the value itself, no array.
  EXPECT_EQ(blocks.Values('B', 'B', 2, 2), std::vector<sheet::CellValue>{sheet->Range("B2")});
  // Beyond the worksheet: the one error, naming the range.
  const auto e = failureOf([&] { blocks.Values('A', 'B', 65536, 65537); });
  EXPECT_TRUE(contains(e.reason(), "A65536:B65537")) << e.reason();
  book->Close();
}

INSTANTIATE_TEST_SUITE_P(Com, Blocks,
                         testing::Values("formula_cached_results.xls", "rk_mulrk_boolerr.xls",
                                         "blanks_gap_number_in_text.xls"),
                         [](const auto& info) {
                           std::string n = info.param;
                           return n.substr(0, n.find('.'));
                         });

}  // namespace
}  // namespace bk
