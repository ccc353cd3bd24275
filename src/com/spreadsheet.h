#pragma once

// The lookup workbook through the spreadsheet application's automation server
// ("Excel.Application") by late binding.

#include <memory>
#include <string>

#include "core/platform/spreadsheet.h"

namespace bk::com {

class ComSpreadsheet final : public sheet::Spreadsheet {
 public:
  ComSpreadsheet();
  // Quits the instance the tool kept for reading outside a batch.
  ~ComSpreadsheet() override;
  ComSpreadsheet(const ComSpreadsheet&) = delete;
  ComSpreadsheet& operator=(const ComSpreadsheet&) = delete;

  // A new instance of the spreadsheet application, hidden. Once its alerts are off it is
  // the tool's own: workbooks bound meanwhile open in it.
  std::shared_ptr<sheet::Application> startInstance() override;
  // The workbook at path: the handle the tool holds already, else the copy open in a running
  // instance (the running object table; a copy the user has open stays theirs, left open),
  // else the file opened in the tool's own instance: the batch's, or outside a batch one
  // hidden instance kept for all reads, where a workbook is closed again without saving
  // once its reader drops it.
  std::shared_ptr<sheet::Workbook> bind(const std::string& path) override;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace bk::com
