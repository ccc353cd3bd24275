#pragma once

// The two worlds the COM tests compare: the tool on the COM platform against the test servers
// (each test starts its own), and the same session and workbook in-process.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "com/cad.h"
#include "com/dispatch.h"
#include "com/spreadsheet.h"
#include "core/fakes.h"
#include "core/platform/platform.h"
#include "core/platform/used_range.h"
#include "sim/automation.h"
#include "sim/session_file.h"
#include "xls/address.h"
#include "xls/workbook_data.h"

namespace bk::test {

// The failure a call ends in; none is a test failure.
template <typename F>
AutomationError failureOf(F&& f) {
  try {
    f();
  } catch (const AutomationError& e) {
    return e;
  }
  ADD_FAILURE() << "no AutomationError";
  return AutomationError("", "", "");
}

inline bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The demo session's shaft drawing and the part its first view shows.
inline constexpr const char* kWelleZng = R"(C:\Konstruktion\Welle.SLDDRW)";
inline constexpr const char* kWellePrt = R"(C:\Konstruktion\Welle.SLDPRT)";

// Wine shows the build machine's root as drive Z:.
inline std::string windowsPath(const std::string& unixPath) {
  std::string p = unixPath;
  for (char& c : p) {
    if (c == '/') c = '\\';
  }
  return p.rfind('\\', 0) == 0 ? "Z:" + p : p;
}

inline const std::string kDemoSession = windowsPath(BK_DEMO_SESSION_FILE);
inline const std::string kWorkbook = windowsPath(BK_WORKBOOK_FILE);
inline const std::string kWorkbookDirectory =
    std::filesystem::path(kWorkbook).parent_path().string();

inline std::string logDirectory() {
  wchar_t buffer[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"BK_COM_LOGS", buffer, MAX_PATH);
  if (n > 0 && n < MAX_PATH) return com::narrow(buffer, n);
  return std::filesystem::temp_directory_path().string();
}

// One test server process, ended when the test is done. Its log names every member called.
class Server {
 public:
  Server(const std::string& program, std::vector<std::string> options) {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::filesystem::path(program).stem().string();
    std::string file =
        (test ? std::string(test->test_suite_name()) + "." + test->name() : std::string("run")) +
        "." + name + ".log";
    // Parameterised tests have slashes in their names.
    for (char& c : file) {
      if (c == '/') c = '_';
    }
    log_ = logDirectory() + "\\" + file;
    std::filesystem::remove(log_);
    const std::string ready =
        "bk-ready-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++instances());
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, com::wide(ready).c_str());
    std::string command =
        "\"" + windowsPath(program) + "\" --log \"" + log_ + "\" --ready " + ready;
    for (const auto& o : options) command += " " + o;
    std::wstring line = com::wide(command);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &process_)) {
      CloseHandle(event);
      throw std::runtime_error("test server does not start: " + command);
    }
    // Bounded: a server that is not up by then has failed.
    HANDLE waits[] = {event, process_.hProcess};
    const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, 30000);
    CloseHandle(event);
    if (woke != WAIT_OBJECT_0) {
      stop();
      throw std::runtime_error("test server did not get ready: " + command + "\n" + log());
    }
  }
  ~Server() { stop(); }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  std::string log() const {
    std::ifstream in(com::wide(log_).c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // How many log lines are exactly `line`.
  int count(const std::string& line) const {
    std::istringstream in(log());
    int n = 0;
    for (std::string l; std::getline(in, l);) n += l == line;
    return n;
  }

 private:
  static int& instances() {
    static int n = 0;
    return n;
  }
  void stop() {
    if (!process_.hProcess) return;
    PostThreadMessageW(process_.dwThreadId, WM_QUIT, 0, 0);
    if (WaitForSingleObject(process_.hProcess, 10000) != WAIT_OBJECT_0) {
      TerminateProcess(process_.hProcess, 1);
      WaitForSingleObject(process_.hProcess, 10000);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
    process_ = {};
  }

  std::string log_;
  PROCESS_INFORMATION process_{};
};

inline std::unique_ptr<Server> solidWorks(std::vector<std::string> options = {},
                                          const std::string& session = kDemoSession) {
  options.insert(options.begin(), {"--session", "\"" + session + "\""});
  return std::make_unique<Server>(BK_SW_SERVER, std::move(options));
}

// The spreadsheet test server as COM starts it: one process per instance the tool (or the
// test) starts, each with the test's log and options. Every log line of every instance goes
// to the one log; the registration is the default one again afterwards.
class ExcelServers {
 public:
  explicit ExcelServers(std::vector<std::string> options) {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string file =
        (test ? std::string(test->test_suite_name()) + "." + test->name() : std::string("run")) +
        ".excel_server.log";
    for (char& c : file) {
      if (c == '/') c = '_';
    }
    log_ = logDirectory() + "\\" + file;
    std::filesystem::remove(log_);
    wchar_t value[2048];
    LONG size = sizeof value;
    if (RegQueryValueW(HKEY_CLASSES_ROOT, kKey, value, &size) == ERROR_SUCCESS) saved_ = value;
    std::string command = "\"" + windowsPath(BK_EXCEL_SERVER) + "\" --log \"" + log_ + "\"";
    for (const auto& o : options) command += " " + o;
    set(com::wide(command));
  }
  ~ExcelServers() {
    // Bounded: an instance the tool quit or released ends within moments.
    for (const auto& [pid, thread] : instances()) {
      if (HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid)) {
        WaitForSingleObject(h, 10000);
        CloseHandle(h);
      }
    }
    if (!saved_.empty()) set(saved_);
  }
  ExcelServers(const ExcelServers&) = delete;
  ExcelServers& operator=(const ExcelServers&) = delete;

  std::string log() const {
    std::ifstream in(com::wide(log_).c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  int count(const std::string& line) const {
    std::istringstream in(log());
    int n = 0;
    for (std::string l; std::getline(in, l);) n += l == line;
    return n;
  }
  // Process and thread of every instance started so far.
  std::vector<std::pair<DWORD, DWORD>> instances() const {
    std::vector<std::pair<DWORD, DWORD>> out;
    std::istringstream in(log());
    for (std::string l; std::getline(in, l);) {
      unsigned long pid = 0, thread = 0;
      if (std::sscanf(l.c_str(), "server: pid %lu thread %lu", &pid, &thread) == 2) {
        out.emplace_back(pid, thread);
      }
    }
    return out;
  }
  // The instances still running after `wait` ms at most.
  std::vector<DWORD> running(DWORD wait = 3000) const {
    std::vector<DWORD> out;
    const DWORD until = GetTickCount() + wait;
    for (const auto& [pid, thread] : instances()) {
      HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
      if (!h) continue;
      const DWORD left = static_cast<LONG>(until - GetTickCount()) > 0 ? until - GetTickCount() : 0;
      if (WaitForSingleObject(h, left) == WAIT_TIMEOUT) out.push_back(pid);
      CloseHandle(h);
    }
    return out;
  }
  // Ends a running instance as its user closing it would; true once it has gone.
  bool end(DWORD pid) const {
    for (const auto& [p, thread] : instances()) {
      if (p != pid) continue;
      PostThreadMessageW(thread, WM_QUIT, 0, 0);
      HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
      if (!h) return true;
      const bool gone = WaitForSingleObject(h, 10000) == WAIT_OBJECT_0;
      if (!gone) TerminateProcess(h, 1);
      CloseHandle(h);
      return gone;
    }
    return false;
  }

 private:
  static constexpr const wchar_t* kKey =
      L"CLSID\\{800D0FCB-7083-4787-A196-B6759052A87F}\\LocalServer32";
  static void set(const std::wstring& command) {
    HKEY k = nullptr;
    RegCreateKeyExW(HKEY_CLASSES_ROOT, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr);
    RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                   static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
  }
  std::string log_;
  std::wstring saved_;
};

inline std::unique_ptr<ExcelServers> excel(std::vector<std::string> options = {}) {
  return std::make_unique<ExcelServers>(std::move(options));
}

// The tool on the COM platform.
struct ComOffice {
  std::unique_ptr<Server> sw;
  std::unique_ptr<ExcelServers> xl;
  com::CadConnector cad;
  com::ComSpreadsheet workbooks;
  RecordingToolkit toolkit;
  FixedSystem system;
  Platform platform{cad, workbooks, toolkit, system};

  explicit ComOffice(std::vector<std::string> swOptions = {},
                     std::vector<std::string> excelOptions = {},
                     const std::string& session = kDemoSession)
      : sw(solidWorks(std::move(swOptions), session)), xl(excel(std::move(excelOptions))) {
    system.directory = kWorkbookDirectory;
  }
};

// The workbook file read in-process, a parse per bind: what the COM side must match.
class FileWorkbooks : public sheet::Spreadsheet {
 public:
  class Sheet : public sheet::Worksheet, public sheet::UsedRange {
   public:
    Sheet(std::shared_ptr<const xls::WorkbookData> data, std::size_t i) : data_(data), i_(i) {}
    std::int32_t LastUsedRow() override {
      return static_cast<std::int32_t>(data_->sheets[i_].lastRow());
    }
    sheet::CellValue Range(const std::string& address) override {
      xls::CellAddress cell;
      if (xls::parseAddress(address, cell) != xls::AddressFault::none) {
        throw AutomationError("Range", address, "keine Zelladresse");
      }
      return data_->sheets[i_].cell(cell.row, cell.column);
    }

   private:
    std::shared_ptr<const xls::WorkbookData> data_;
    std::size_t i_;
  };
  class Book : public sheet::Workbook {
   public:
    explicit Book(std::shared_ptr<const xls::WorkbookData> data) : data_(std::move(data)) {}
    std::shared_ptr<sheet::Worksheet> Worksheets(std::int16_t position) override {
      if (position < 1 || static_cast<std::size_t>(position) > data_->sheets.size()) {
        throw AutomationError("Worksheets", "", "kein Arbeitsblatt");
      }
      return std::make_shared<Sheet>(data_, static_cast<std::size_t>(position - 1));
    }
    void Close() override {}

   private:
    std::shared_ptr<const xls::WorkbookData> data_;
  };
  class Instance : public sheet::Application {
   public:
    void Visible(bool) override {}
    void DisplayAlerts(bool) override {}
    void WorkbooksOpen(const std::string&) override {}
    void Quit() override {}
  };

  std::shared_ptr<sheet::Application> startInstance() override {
    return std::make_shared<Instance>();
  }
  std::shared_ptr<sheet::Workbook> bind(const std::string& path) override {
    std::ifstream in(com::wide(path).c_str(), std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    return std::make_shared<Book>(
        std::make_shared<const xls::WorkbookData>(xls::parseWorkbook(bytes, path)));
  }
};

// The tool in-process on the same session file and workbook.
struct LocalOffice {
  sim::Session session;
  sim::Connector cad{session};
  FileWorkbooks workbooks;
  RecordingToolkit toolkit;
  FixedSystem system;
  Platform platform{cad, workbooks, toolkit, system};

  explicit LocalOffice(const std::string& sessionFile = kDemoSession) {
    sim::loadSession(session, sessionFile);
    system.directory = kWorkbookDirectory;
  }
};

}  // namespace bk::test
