// The tool on Linux: the simulated SolidWorks from a session file, with its own window, the
// lookup workbook read from its .xls file and the C library's regional settings.

#include <exception>
#include <filesystem>

#include "core/notices.h"
#include "gui/info_window.h"
#include "gui/outside.h"
#include "gui/posix_system.h"
#include "gui/shell.h"
#include "sim/automation.h"
#include "sim/gui/simulator_window.h"
#include "sim/session.h"
#include "sim/session_file.h"
#include "xls/spreadsheet.h"

namespace bk::gui {

namespace {

class Simulated final : public Outside {
 public:
  explicit Simulated(std::filesystem::path sessionFile) : sessionFile_(std::move(sessionFile)) {
    sim::loadSession(session_, sessionFile_);
  }

  cad::Connector& cad() override { return cad_; }
  sheet::Spreadsheet& workbooks() override { return workbooks_; }
  System& system() override { return system_; }

  // The simulated SolidWorks' own window: beside the tool, refreshed whenever a command of
  // the tool ends or waits on a message box. It belongs to the simulation, not to the tool.
  void besideShell(Shell& shell) override {
    simulator_ = std::make_unique<sim::SimulatorWindow>(session_, sessionFile_);
    shell.setCommandObserver([this] { simulator_->refresh(); });
    simulator_->showBeside(shell.infoWindow());
  }
  void beforeExit(Shell& shell) override { shell.setCommandObserver({}); }

 private:
  std::filesystem::path sessionFile_;
  sim::Session session_;
  sim::Connector cad_{session_};
  xls::Spreadsheet workbooks_;
  PosixSystem system_;
  std::unique_ptr<sim::SimulatorWindow> simulator_;
};

}  // namespace

std::unique_ptr<Outside> makeOutside(const std::vector<std::string>& arguments, Toolkit& toolkit) {
  // The session file named on the command line, else the demo session beside the program.
  std::filesystem::path sessionFile;
  try {
    PosixSystem system;
    sessionFile = !arguments.empty()
                      ? std::filesystem::path(arguments.front())
                      : std::filesystem::path(system.programDirectory()) / "demo-session.json";
  } catch (const std::exception& e) {
    toolkit.messageBox(kFehlertitel, e.what());
    return nullptr;
  }
  try {
    return std::make_unique<Simulated>(sessionFile);
  } catch (const std::exception& e) {
    toolkit.messageBox(kFehlertitel, std::string(e.what()) + "\n\nDas Programm wird beendet.");
    return nullptr;
  }
}

}  // namespace bk::gui
