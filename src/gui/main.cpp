// The tool: the Qt windows on the outside world that this build links (gui/outside.h).

#include <QApplication>
#include <QStringList>
#include <clocale>
#include <string>
#include <string_view>
#include <vector>

#include "core/workbook/check.h"
#include "gui/fonts.h"
#include "gui/outside.h"
#include "gui/qt_toolkit.h"
#include "gui/shell.h"

int main(int argc, char** argv) {
  // Dates and the decimal separator are the user's regional settings.
  std::setlocale(LC_ALL, "");
  // The workbook check runs without a window, so it works without a display too.
  if (argc > 1 && std::string_view(argv[1]) == bk::mappe::kPrüfenOption)
    return bk::gui::checkWorkbook(std::vector<std::string>(argv + 2, argv + argc));
  QApplication app(argc, argv);
  // Hiding the main window for a side window must not end the tool.
  QApplication::setQuitOnLastWindowClosed(false);
  bk::gui::installFontSubstitutions();

  bk::gui::QtToolkit toolkit;
  std::vector<std::string> arguments;
  for (const QString& a : QCoreApplication::arguments().mid(1))
    arguments.push_back(a.toStdString());
  auto outside = bk::gui::makeOutside(arguments, toolkit);
  if (!outside) return 1;

  bk::gui::Shell shell(
      bk::Platform{outside->cad(), outside->workbooks(), toolkit, outside->system()});
  shell.start();
  outside->besideShell(shell);

  const int status = QApplication::exec();
  outside->beforeExit(shell);
  return status;
}
