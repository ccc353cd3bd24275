#pragma once

// The outside world the Qt program runs against, linked by CMake: the simulated SolidWorks
// with its own window and the workbook file reader (outside_sim.cpp). main() knows neither.
// On Windows the native program (src/win) reaches SolidWorks and Excel over COM.

#include <memory>
#include <string>
#include <vector>

#include "core/platform/platform.h"

namespace bk::gui {

class Shell;

class Outside {
 public:
  virtual ~Outside() = default;
  virtual cad::Connector& cad() = 0;
  virtual sheet::Spreadsheet& workbooks() = 0;
  virtual System& system() = 0;
  // Once the main window is up: what the platform shows beside it, and its hooks on the shell.
  virtual void besideShell(Shell&) {}
  // Before the shell goes.
  virtual void beforeExit(Shell&) {}
};

// The program's arguments after its name. nullptr when the outside world cannot be set up;
// the user has been told why.
std::unique_ptr<Outside> makeOutside(const std::vector<std::string>& arguments, Toolkit& toolkit);

// `blattkopf --mappe-pruefen [workbook]` on this build's own workbook reader and regional
// settings, without a window; `arguments` are those after the option. Returns the exit status.
int checkWorkbook(const std::vector<std::string>& arguments);

}  // namespace bk::gui
