// The tool on Windows: its three windows as native windows, on SolidWorks and Excel reached
// through their automation servers, with the user's regional settings from Windows.

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "com/cad.h"
#include "com/dispatch.h"
#include "com/spreadsheet.h"
#include "com/windows_system.h"
#include "core/notices.h"
#include "core/workbook/check.h"
#include "front/shell.h"
#include "win/screen.h"
#include "win/toolkit.h"

namespace {

// The program's arguments after its name, in UTF-8.
std::vector<std::string> arguments() {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> result;
  for (int i = 1; words && i < count; ++i) {
    result.push_back(bk::com::narrow(words[i], std::wcslen(words[i])));
  }
  LocalFree(words);
  return result;
}

// A stream the caller gave (a file, a pipe) stays; otherwise the stream goes to the console the
// program was started from, as a program without a console of its own has none.
void toCallersConsole() {
  const bool outGiven = GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) != FILE_TYPE_UNKNOWN;
  const bool errGiven = GetFileType(GetStdHandle(STD_ERROR_HANDLE)) != FILE_TYPE_UNKNOWN;
  if ((!outGiven || !errGiven) && AttachConsole(ATTACH_PARENT_PROCESS)) {
    FILE* reopened = nullptr;
    if (!outGiven) freopen_s(&reopened, "CONOUT$", "w", stdout);
    if (!errGiven) freopen_s(&reopened, "CONOUT$", "w", stderr);
    std::ios::sync_with_stdio();
  }
  SetConsoleOutputCP(CP_UTF8);
}

// `blattkopf --mappe-pruefen [Mappe]`: the workbook check without a window, through Excel and
// with the user's regional settings, as the program reads the workbook.
int checkWorkbook(const std::vector<std::string>& rest) {
  toCallersConsole();
  try {
    bk::com::Apartment apartment;
    bk::com::ComSpreadsheet workbooks;
    bk::com::WindowsSystem system;
    const int status = bk::mappe::mappePrüfenBefehl(rest, workbooks, system, std::cout, std::cerr);
    std::cout.flush();
    return status;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  if (const auto words = arguments();
      !words.empty() && std::string_view(words.front()) == bk::mappe::kPrüfenOption) {
    return checkWorkbook(std::vector<std::string>(words.begin() + 1, words.end()));
  }
  // The manifest declares the awareness; this covers a start without it. A system that has
  // declared it already, or does not know it, answers FALSE, and the layout follows its dpi.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);

  bk::win::Toolkit plainBoxes;
  try {
    // This thread is the one COM apartment; a busy server is retried through its filter.
    bk::com::Apartment apartment;
    bk::com::CadConnector cad;
    bk::com::ComSpreadsheet workbooks;
    bk::com::WindowsSystem system;
    bk::win::Skin skin(instance);
    bk::win::Toolkit boxes(&skin);
    bk::front::Shell shell(bk::Platform{cad, workbooks, boxes, system}, skin);
    skin.attach(shell);
    shell.start();
    return skin.loop();
  } catch (const std::exception& e) {
    plainBoxes.messageBox(bk::kFehlertitel,
                          std::string(e.what()) + "\n\nDas Programm wird beendet.");
    return 1;
  }
}
