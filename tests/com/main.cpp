#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "com/dispatch.h"

namespace {

// The test servers' processes running now.
std::vector<DWORD> serverProcesses() {
  std::vector<DWORD> out;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return out;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    const std::wstring name = entry.szExeFile;
    if (name.find(L"excel_server") != std::wstring::npos ||
        name.find(L"sw_server") != std::wstring::npos) {
      out.push_back(entry.th32ProcessID);
    }
  }
  CloseHandle(snapshot);
  return out;
}

// After every test no test server may be left running: what the tool started it has quit,
// and what a test started as the user's it has ended. A leftover fails the run (and is ended,
// so that the next test starts clean).
class NoServerLeft : public testing::EmptyTestEventListener {
 public:
  void OnTestEnd(const testing::TestInfo& test) override {
    std::vector<DWORD> left;
    for (DWORD pid : serverProcesses()) {
      HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
      if (!h) continue;
      if (WaitForSingleObject(h, 10000) == WAIT_TIMEOUT) {
        left.push_back(pid);
        TerminateProcess(h, 1);
        WaitForSingleObject(h, 5000);
      }
      CloseHandle(h);
    }
    if (!left.empty()) {
      failed = true;
      std::printf("FEHLER: nach %s.%s liefen noch %zu Testserver-Prozesse\n",
                  test.test_suite_name(), test.name(), left.size());
    }
  }
  bool failed = false;
};

std::string logDirectory() {
  wchar_t buffer[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"BK_COM_LOGS", buffer, MAX_PATH);
  return n > 0 && n < MAX_PATH ? bk::com::narrow(buffer, n) : std::string{};
}

}  // namespace

// The whole test program runs in one COM apartment with the message filter, as the tool does.
// At the end it writes which interface member made which COM call, for the coverage check.
int main(int argc, char** argv) {
  bk::com::Apartment apartment;
  testing::InitGoogleTest(&argc, argv);
  auto* listener = new NoServerLeft;
  testing::UnitTest::GetInstance()->listeners().Append(listener);
  const int result = RUN_ALL_TESTS();
  if (const std::string logs = logDirectory(); !logs.empty()) {
    std::ofstream out(bk::com::wide(logs + "\\client.calls").c_str(), std::ios::binary);
    for (const auto& [call, count] : bk::com::callRecord()) {
      out << call.first << "\t" << call.second << "\t" << count << "\n";
    }
  }
  return result != 0 || listener->failed ? 1 : 0;
}
