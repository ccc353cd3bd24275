// The tool on Windows: SolidWorks and Excel through their automation servers, the user's
// regional settings from Windows.

#include <exception>
#include <iostream>

#include "com/cad.h"
#include "com/dispatch.h"
#include "com/spreadsheet.h"
#include "com/windows_system.h"
#include "core/notices.h"
#include "core/workbook/check.h"
#include "gui/outside.h"

namespace bk::gui {

namespace {

class Automation final : public Outside {
 public:
  cad::Connector& cad() override { return cad_; }
  sheet::Spreadsheet& workbooks() override { return workbooks_; }
  System& system() override { return system_; }

 private:
  // The GUI thread is the one COM apartment; a busy server is retried through its filter.
  com::Apartment apartment_;
  com::CadConnector cad_;
  com::ComSpreadsheet workbooks_;
  com::WindowsSystem system_;
};

}  // namespace

std::unique_ptr<Outside> makeOutside(const std::vector<std::string>&, Toolkit& toolkit) {
  try {
    return std::make_unique<Automation>();
  } catch (const std::exception& e) {
    toolkit.messageBox(kFehlertitel, std::string(e.what()) + "\n\nDas Programm wird beendet.");
    return nullptr;
  }
}

int checkWorkbook(const std::vector<std::string>& arguments) {
  try {
    com::Apartment apartment;
    com::ComSpreadsheet workbooks;
    com::WindowsSystem system;
    return mappe::mappePrüfenBefehl(arguments, workbooks, system, std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
}

}  // namespace bk::gui
