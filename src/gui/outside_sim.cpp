// The tool on Linux: the simulated SolidWorks from a session file, with its own window, the
// lookup workbook read from its .xls file and the C library's regional settings.

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>

#include "core/notices.h"
#include "core/workbook/check.h"
#include "gui/form_widget.h"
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

// Runs `then` from the event loop once `window` has painted for the first time; should it not
// paint within a few seconds (never shown, say), then anyway.
class AfterFirstPaint : public QObject {
 public:
  AfterFirstPaint(QWidget& window, std::function<void()> then)
      : QObject(&window), then_(std::move(then)) {
    window.installEventFilter(this);
    QTimer::singleShot(std::chrono::seconds(3), this, [this] { fire(); });
  }

  bool eventFilter(QObject*, QEvent* event) override {
    // Queued: the window's children paint right after it, in the same pass.
    if (event->type() == QEvent::Paint) {
      QTimer::singleShot(0, this, [this] { fire(); });
    }
    return false;
  }

 private:
  void fire() {
    if (!then_) return;
    const auto then = std::move(then_);
    then_ = nullptr;
    deleteLater();
    then();
  }

  std::function<void()> then_;
};

void afterFirstPaint(QWidget& window, std::function<void()> then) {
  new AfterFirstPaint(window, std::move(then));
}

class Simulated final : public Outside {
 public:
  explicit Simulated(std::filesystem::path sessionFile) : sessionFile_(std::move(sessionFile)) {
    sim::loadSession(session_, sessionFile_);
  }

  cad::Connector& cad() override { return cad_; }
  sheet::Spreadsheet& workbooks() override { return workbooks_; }
  System& system() override { return system_; }

  // The simulated SolidWorks' own window: beside the tool, refreshed whenever a command of
  // the tool ends or waits on a message box. It belongs to the simulation, not to the tool, so
  // it is built only once the tool's window has painted: it never delays the tool's start.
  void besideShell(Shell& shell) override {
    shell.setCommandObserver([this] {
      if (simulator_) simulator_->refresh();
    });
    QWidget& main = shell.infoWindow();
    afterFirstPaint(main, [this, &main] {
      if (simulator_) return;
      simulator_ = std::make_unique<sim::SimulatorWindow>(session_, sessionFile_);
      simulator_->showBeside(main);
    });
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

int checkWorkbook(const std::vector<std::string>& arguments) {
  xls::Spreadsheet workbooks;
  PosixSystem system;
  return mappe::mappePrüfenBefehl(arguments, workbooks, system, std::cout, std::cerr);
}

}  // namespace bk::gui
