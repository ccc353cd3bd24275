#pragma once

// A user at the Windows program: the test starts the two automation servers and blattkopf.exe,
// finds the program's windows by their titles and its controls by their identifiers, types,
// presses buttons and Enter, and reads and answers every message box, all from outside the
// program's process, as a person at the screen would.

#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

#include "front/layout.h"

namespace bk::wintest {

std::wstring wide(const std::string& utf8);
std::string utf8(const std::wstring& text);

// Wine shows the build machine's root as drive Z:.
std::string windowsPath(const std::string& unixPath);

// A process the test started and ends, by force if it has not ended itself.
class Process {
 public:
  // `ready`: the name of an event the process sets once it serves; empty: none.
  Process(const std::string& commandLine, const std::string& ready = {});
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  DWORD id() const { return info_.dwProcessId; }
  DWORD threadId() const { return info_.dwThreadId; }
  // True once the process has ended within `timeout`; its exit code in `code`.
  bool ended(std::chrono::milliseconds timeout, DWORD* code = nullptr) const;
  // Asks a server's message loop to end, then ends the process.
  void stop();

 private:
  PROCESS_INFORMATION info_{};
};

// What a program started with its standard streams on files left there, and how it ended.
struct Ran {
  DWORD status = 0;
  std::string out;
  std::string err;
};
// Starts the command line with standard output and error on files, waits for its end.
Ran runToEnd(const std::string& commandLine, std::chrono::milliseconds timeout);

struct Box {
  HWND hwnd = nullptr;
  std::string title;
  std::string text;
};

// One run of the program against its own pair of servers.
class Session {
 public:
  struct Options {
    std::vector<std::string> swServer;  // more options for the SolidWorks server
    std::string session;                // the SolidWorks server's session file; empty: the demo
  };
  Session() : Session(Options{}) {}
  explicit Session(const Options& options);
  ~Session();

  // Starts blattkopf.exe and answers the boxes of its start until the main window shows.
  void start();
  // From the start of the process to its main window on screen.
  std::chrono::milliseconds startTime() const { return startTime_; }
  // The boxes answered during start().
  const std::vector<Box>& startBoxes() const { return startBoxes_; }

  // The program's window of that layout, when it is on screen; nullptr otherwise.
  HWND window(const front::Layout& layout) const;
  // Waits for that window to be the one window of the program on screen.
  HWND waitAlone(const front::Layout& layout);
  // The program's windows on screen (its own and its message boxes).
  std::vector<HWND> visibleWindows() const;

  HWND control(const front::Layout& layout, const std::string& name);
  std::string text(const front::Layout& layout, const std::string& name);
  // As the program would set it, bypassing typing limits.
  void setText(const front::Layout& layout, const std::string& name, const std::string& text);
  // Selects the input's whole text and types over it, key by key.
  void type(const front::Layout& layout, const std::string& name, const std::string& text);
  std::vector<std::string> items(const front::Layout& layout, const std::string& name);
  bool checked(const front::Layout& layout, const std::string& name);
  // The control's place in the client area of its window, in the screen's pixels.
  RECT placeOf(const front::Layout& layout, const std::string& name);

  // A left click into an input, as the mouse gives it.
  void click(const front::Layout& layout, const std::string& input);
  // The Tab key in the input that has the focus.
  void tab();
  // The program's control with the keyboard focus; a combo box for its field.
  HWND focused() const;
  // An input's selection: first character and one past the last.
  std::pair<int, int> selection(const front::Layout& layout, const std::string& input);

  // Posted, so that the driver never waits inside a box the click opens.
  void press(const front::Layout& layout, const std::string& button);
  // The Enter key in that input.
  void enter(const front::Layout& layout, const std::string& input);

  // The next message box of the program; fails the test when none comes in time.
  Box waitBox();
  // Presses the box's OK and waits for it to go.
  void answer(const Box& box);
  // Answers boxes until one with this text has been answered; returns all answered.
  std::vector<Box> answerUntil(const std::string& text);

  Process& program() { return *program_; }
  // The server's log: every member called, one per line.
  std::string swLog() const;

 private:
  Process* program_ = nullptr;
  Process* sw_ = nullptr;
  Process* excel_ = nullptr;
  std::string swLog_;
  std::chrono::milliseconds startTime_{0};
  std::vector<Box> startBoxes_;
};

// Polls `condition` until it holds or `timeout` passes.
template <typename F>
bool waitFor(F condition, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (true) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    Sleep(20);
  }
}

// A file of the test's own beside the servers' logs; its path as Windows sees it.
std::string scratchFile(const std::string& name, const std::string& content);

// The screen's dots per inch as the system tells programs.
int screenDpi();

}  // namespace bk::wintest
