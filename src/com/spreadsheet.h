#pragma once

// The lookup workbook through the spreadsheet application's automation server
// ("Excel.Application") by late binding.

#include <memory>
#include <string>

#include "core/platform/spreadsheet.h"

namespace bk::com {

class ComSpreadsheet final : public sheet::Spreadsheet {
 public:
  // A new instance of the spreadsheet application, hidden.
  std::shared_ptr<sheet::Application> startInstance() override;
  // As Basic's GetObject(path): through the file's moniker, the workbook already open in a
  // running instance, else the file opened anew.
  std::shared_ptr<sheet::Workbook> bind(const std::string& path) override;
};

}  // namespace bk::com
