#include "user.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "com/dispatch.h"

namespace bk::wintest {

namespace {

constexpr auto kPatience = std::chrono::seconds(60);

std::string logDirectory() {
  wchar_t buffer[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"BK_COM_LOGS", buffer, MAX_PATH);
  if (n > 0 && n < MAX_PATH) return utf8(std::wstring(buffer, n));
  return std::filesystem::temp_directory_path().string();
}

std::string testName() {
  const auto* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "run";
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return name;
}

std::wstring classOf(HWND hwnd) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return name;
}

std::wstring titleOf(HWND hwnd) {
  wchar_t title[512] = {};
  GetWindowTextW(hwnd, title, 512);
  return title;
}

struct Search {
  DWORD process;
  std::vector<HWND> found;
};

BOOL CALLBACK collect(HWND hwnd, LPARAM lParam) {
  auto& search = *reinterpret_cast<Search*>(lParam);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  if (owner == search.process && IsWindowVisible(hwnd)) search.found.push_back(hwnd);
  return TRUE;
}

std::vector<HWND> visibleOf(DWORD process) {
  Search search{process, {}};
  EnumWindows(collect, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Another process's window text: asked of the control itself, as GetWindowText would not.
std::wstring askText(HWND hwnd) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_BLOCK, 10000, &length)) {
    throw std::runtime_error("the control does not answer WM_GETTEXTLENGTH");
  }
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                      SMTO_BLOCK, 10000, &copied);
  text.resize(copied);
  return text;
}

}  // namespace

std::wstring wide(const std::string& text) {
  return com::wide(text);
}

std::string utf8(const std::wstring& text) {
  return com::narrow(text.data(), text.size());
}

std::string windowsPath(const std::string& unixPath) {
  std::string p = unixPath;
  for (char& c : p) {
    if (c == '/') c = '\\';
  }
  return p.rfind('\\', 0) == 0 ? "Z:" + p : p;
}

std::string scratchFile(const std::string& name, const std::string& content) {
  const std::string path = logDirectory() + "\\" + testName() + "." + name;
  std::ofstream(wide(path).c_str(), std::ios::binary) << content;
  return path;
}

int screenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi;
}

// ---- processes

Process::Process(const std::string& commandLine, const std::string& ready) {
  HANDLE event = ready.empty() ? nullptr : CreateEventW(nullptr, TRUE, FALSE, wide(ready).c_str());
  std::wstring line = wide(commandLine);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &info_)) {
    if (event) CloseHandle(event);
    throw std::runtime_error("does not start: " + commandLine);
  }
  if (event) {
    HANDLE waits[] = {event, info_.hProcess};
    const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, 60000);
    CloseHandle(event);
    if (woke != WAIT_OBJECT_0) {
      stop();
      throw std::runtime_error("did not get ready: " + commandLine);
    }
  }
}

Process::~Process() {
  stop();
}

bool Process::ended(std::chrono::milliseconds timeout, DWORD* code) const {
  if (WaitForSingleObject(info_.hProcess, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
    return false;
  }
  if (code) GetExitCodeProcess(info_.hProcess, code);
  return true;
}

void Process::stop() {
  if (!info_.hProcess) return;
  if (WaitForSingleObject(info_.hProcess, 0) != WAIT_OBJECT_0) {
    PostThreadMessageW(info_.dwThreadId, WM_QUIT, 0, 0);
    if (WaitForSingleObject(info_.hProcess, 5000) != WAIT_OBJECT_0) {
      TerminateProcess(info_.hProcess, 99);
      WaitForSingleObject(info_.hProcess, 10000);
    }
  }
  CloseHandle(info_.hThread);
  CloseHandle(info_.hProcess);
  info_ = {};
}

namespace {

std::string readAll(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

HANDLE inheritableFile(const std::wstring& path) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("no file " + utf8(path));
  return file;
}

}  // namespace

Ran runToEnd(const std::string& commandLine, std::chrono::milliseconds timeout) {
  const std::wstring stem = wide(logDirectory() + "\\" + testName());
  const std::wstring outPath = stem + L".stdout", errPath = stem + L".stderr";
  HANDLE out = inheritableFile(outPath);
  HANDLE err = inheritableFile(errPath);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = nullptr;
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION info{};
  std::wstring line = wide(commandLine);
  const BOOL started =
      CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &info);
  CloseHandle(out);
  CloseHandle(err);
  if (!started) throw std::runtime_error("does not start: " + commandLine);
  Ran ran;
  if (WaitForSingleObject(info.hProcess, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
    TerminateProcess(info.hProcess, 99);
    WaitForSingleObject(info.hProcess, 10000);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    throw std::runtime_error("did not end in time: " + commandLine);
  }
  GetExitCodeProcess(info.hProcess, &ran.status);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  ran.out = readAll(outPath);
  ran.err = readAll(errPath);
  return ran;
}

// ---- the session

Session::Session(const Options& options) {
  const std::string logs = logDirectory();
  const std::string stem = logs + "\\" + testName();
  static int instances = 0;
  auto readyName = [](const char* what) {
    return std::string("bk-driver-") + what + "-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(++instances);
  };
  swLog_ = stem + ".sw_server.log";
  std::filesystem::remove(wide(swLog_));
  const std::string session =
      options.session.empty() ? windowsPath(BK_DEMO_SESSION_FILE) : options.session;
  std::string sw = "\"" + windowsPath(BK_SW_SERVER) + "\" --session \"" + session + "\" --log \"" +
                   swLog_ + "\"";
  for (const auto& o : options.swServer) sw += " " + o;
  const std::string swReady = readyName("sw");
  sw_ = new Process(sw + " --ready " + swReady, swReady);
  const std::string excelReady = readyName("excel");
  excel_ = new Process("\"" + windowsPath(BK_EXCEL_SERVER) + "\" --log \"" + stem +
                           ".excel_server.log\" --ready " + excelReady,
                       excelReady);
}

Session::~Session() {
  delete program_;
  delete excel_;
  delete sw_;
}

void Session::start() {
  const auto begin = std::chrono::steady_clock::now();
  program_ = new Process("\"" + windowsPath(BK_PROGRAM) + "\"");
  const auto end = begin + kPatience;
  while (true) {
    if (window(front::infoLayout())) break;
    for (HWND hwnd : visibleOf(program_->id())) {
      if (classOf(hwnd) == L"#32770") {
        const Box box = waitBox();
        startBoxes_.push_back(box);
        answer(box);
        break;
      }
    }
    if (program_->ended(std::chrono::milliseconds(0))) {
      throw std::runtime_error("the program ended during its start");
    }
    if (std::chrono::steady_clock::now() > end) {
      throw std::runtime_error("the main window did not show");
    }
    Sleep(10);
  }
  startTime_ = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - begin);
}

HWND Session::window(const front::Layout& layout) const {
  if (!program_) return nullptr;
  for (HWND hwnd : visibleOf(program_->id())) {
    if (classOf(hwnd) == L"BlattkopfFenster" && titleOf(hwnd) == wide(layout.caption)) return hwnd;
  }
  return nullptr;
}

std::vector<HWND> Session::visibleWindows() const {
  return program_ ? visibleOf(program_->id()) : std::vector<HWND>{};
}

HWND Session::waitAlone(const front::Layout& layout) {
  HWND found = nullptr;
  const bool alone = waitFor(
      [&] {
        found = window(layout);
        return found && visibleWindows() == std::vector<HWND>{found};
      },
      kPatience);
  if (!alone) ADD_FAILURE() << layout.caption << " is not the one window on screen";
  return found;
}

HWND Session::control(const front::Layout& layout, const std::string& name) {
  HWND top = FindWindowW(L"BlattkopfFenster", wide(layout.caption).c_str());
  if (!top) throw std::runtime_error("no window " + layout.caption);
  HWND hwnd = nullptr;
  // The window's children may come a moment after the window itself.
  waitFor([&] { return (hwnd = GetDlgItem(top, layout.controlId(name))) != nullptr; });
  if (!hwnd) throw std::runtime_error("no control " + name + " in " + layout.caption);
  return hwnd;
}

std::string Session::text(const front::Layout& layout, const std::string& name) {
  return utf8(askText(control(layout, name)));
}

void Session::setText(const front::Layout& layout, const std::string& name,
                      const std::string& text) {
  const std::wstring w = wide(text);
  SendMessageW(control(layout, name), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(w.c_str()));
}

void Session::type(const front::Layout& layout, const std::string& name, const std::string& text) {
  HWND hwnd = control(layout, name);
  if (classOf(hwnd) == L"ComboBox") hwnd = FindWindowExW(hwnd, nullptr, L"Edit", nullptr);
  ASSERT_NE(hwnd, nullptr) << name;
  SendMessageW(hwnd, EM_SETSEL, 0, -1);
  for (wchar_t c : wide(text)) SendMessageW(hwnd, WM_CHAR, c, 1);
}

std::vector<std::string> Session::items(const front::Layout& layout, const std::string& name) {
  HWND combo = control(layout, name);
  std::vector<std::string> result;
  const auto n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    const auto length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    std::wstring item(static_cast<std::size_t>(length) + 1, L'\0');
    const auto copied = SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i),
                                     reinterpret_cast<LPARAM>(item.data()));
    item.resize(static_cast<std::size_t>(std::max<LRESULT>(copied, 0)));
    result.push_back(utf8(item));
  }
  return result;
}

bool Session::checked(const front::Layout& layout, const std::string& name) {
  return SendMessageW(control(layout, name), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

RECT Session::placeOf(const front::Layout& layout, const std::string& name) {
  HWND hwnd = control(layout, name);
  RECT r{};
  GetWindowRect(hwnd, &r);
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

namespace {

// Where the keys and the mouse go in an input: a combo box's field, a text box itself.
HWND fieldOf(HWND control) {
  if (classOf(control) == L"ComboBox") {
    if (HWND edit = FindWindowExW(control, nullptr, L"Edit", nullptr)) return edit;
  }
  return control;
}

}  // namespace

void Session::click(const front::Layout& layout, const std::string& input) {
  HWND field = fieldOf(control(layout, input));
  RECT r{};
  GetClientRect(field, &r);
  const LPARAM at = MAKELPARAM(3, r.bottom / 2);
  PostMessageW(field, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(field, WM_LBUTTONUP, 0, at);
}

void Session::tab() {
  HWND from = focused();
  if (!from) throw std::runtime_error("no control has the focus");
  from = fieldOf(from);
  PostMessageW(from, WM_KEYDOWN, VK_TAB, 0x000F0001);
  PostMessageW(from, WM_KEYUP, VK_TAB, static_cast<LPARAM>(0xC00F0001u));
}

HWND Session::focused() const {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!program_ || !GetGUIThreadInfo(program_->threadId(), &info) || !info.hwndFocus) {
    return nullptr;
  }
  HWND parent = GetParent(info.hwndFocus);
  return parent && classOf(parent) == L"ComboBox" ? parent : info.hwndFocus;
}

std::pair<int, int> Session::selection(const front::Layout& layout, const std::string& input) {
  const auto packed =
      static_cast<DWORD>(SendMessageW(fieldOf(control(layout, input)), EM_GETSEL, 0, 0));
  return {LOWORD(packed), HIWORD(packed)};
}

void Session::press(const front::Layout& layout, const std::string& button) {
  PostMessageW(control(layout, button), BM_CLICK, 0, 0);
}

void Session::enter(const front::Layout& layout, const std::string& input) {
  HWND hwnd = control(layout, input);
  if (classOf(hwnd) == L"ComboBox") hwnd = FindWindowExW(hwnd, nullptr, L"Edit", nullptr);
  // Through the program's own message loop, as a key press arrives.
  PostMessageW(hwnd, WM_KEYDOWN, VK_RETURN, 0x001C0001);
  PostMessageW(hwnd, WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC01C0001u));
}

Box Session::waitBox() {
  Box box;
  const bool came = waitFor(
      [&] {
        for (HWND hwnd : visibleWindows()) {
          if (classOf(hwnd) != L"#32770") continue;
          HWND text = GetDlgItem(hwnd, 0xFFFF);
          if (!text) continue;
          box.hwnd = hwnd;
          box.title = utf8(titleOf(hwnd));
          box.text = utf8(titleOf(text));
          return true;
        }
        return false;
      },
      kPatience);
  if (!came) throw std::runtime_error("no message box came");
  return box;
}

void Session::answer(const Box& box) {
  HWND ok = GetDlgItem(box.hwnd, IDOK);
  if (!ok) throw std::runtime_error("the box »" + box.text + "« has no OK button");
  PostMessageW(ok, BM_CLICK, 0, 0);
  if (!waitFor([&] { return !IsWindow(box.hwnd) || !IsWindowVisible(box.hwnd); }, kPatience)) {
    throw std::runtime_error("the box »" + box.text + "« does not go");
  }
}

std::vector<Box> Session::answerUntil(const std::string& text) {
  std::vector<Box> boxes;
  while (true) {
    Box box = waitBox();
    answer(box);
    boxes.push_back(box);
    if (box.text.rfind(text, 0) == 0) return boxes;
  }
}

std::string Session::swLog() const {
  std::ifstream in(wide(swLog_).c_str(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace bk::wintest
