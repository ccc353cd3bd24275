// The tool on Linux: the simulated SolidWorks from a session file, with its own window, the
// lookup workbook read from its .xls file, Qt message boxes and the C library's regional
// settings.

#include <QApplication>
#include <QStringList>
#include <clocale>
#include <exception>
#include <filesystem>
#include <string>

#include "core/notices.h"
#include "gui/fonts.h"
#include "gui/info_window.h"
#include "gui/posix_system.h"
#include "gui/qt_toolkit.h"
#include "gui/shell.h"
#include "sim/automation.h"
#include "sim/gui/simulator_window.h"
#include "sim/session.h"
#include "sim/session_file.h"
#include "xls/spreadsheet.h"

int main(int argc, char** argv) {
  // Dates and the decimal separator are the user's regional settings.
  std::setlocale(LC_ALL, "");
  QApplication app(argc, argv);
  // Hiding the main window for a side window must not end the tool.
  QApplication::setQuitOnLastWindowClosed(false);
  bk::gui::installFontSubstitutions();

  bk::gui::QtToolkit toolkit;
  bk::gui::PosixSystem system;

  // The session file named on the command line, else the demo session beside the program.
  const QStringList arguments = QCoreApplication::arguments();
  std::filesystem::path sessionFile;
  try {
    sessionFile = arguments.size() > 1
                      ? std::filesystem::path(arguments.at(1).toStdString())
                      : std::filesystem::path(system.programDirectory()) / "demo-session.json";
  } catch (const std::exception& e) {
    toolkit.messageBox(bk::kFehlertitel, e.what());
    return 1;
  }

  bk::sim::Session session;
  try {
    bk::sim::loadSession(session, sessionFile);
  } catch (const std::exception& e) {
    toolkit.messageBox(bk::kFehlertitel, std::string(e.what()) + "\n\nDas Programm wird beendet.");
    return 1;
  }

  bk::sim::Connector cad(session);
  bk::xls::Spreadsheet workbooks;
  bk::gui::Shell shell(bk::Platform{cad, workbooks, toolkit, system});
  shell.start();

  // ---- The simulated SolidWorks' own window: beside the tool, refreshed whenever a command of
  // the tool ends or waits on a message box. It belongs to the simulation, not to the tool.
  bk::sim::SimulatorWindow simulator(session, sessionFile);
  shell.setCommandObserver([&simulator] { simulator.refresh(); });
  simulator.showBeside(shell.infoWindow());
  // ----

  const int status = QApplication::exec();
  shell.setCommandObserver({});
  return status;
}
