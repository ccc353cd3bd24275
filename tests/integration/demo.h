#pragma once

// The demo session on the sample workbook, as the tool starts on Linux, in-process.

#include <filesystem>

#include "core/fakes.h"
#include "sim/automation.h"
#include "sim/session_file.h"
#include "xls/spreadsheet.h"

namespace bk::test {

struct Demo {
  sim::Session session;
  sim::Connector connector{session};
  xls::Spreadsheet workbooks;
  RecordingToolkit toolkit;
  FixedSystem system;
  Platform platform{connector, workbooks, toolkit, system};

  Demo() {
    sim::loadSession(session, BK_DEMO_SESSION_FILE);
    system.directory = std::filesystem::path(BK_WORKBOOK_FILE).parent_path().string();
  }
};

}  // namespace bk::test
