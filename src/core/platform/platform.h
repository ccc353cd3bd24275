#pragma once

#include "core/platform/cad.h"
#include "core/platform/spreadsheet.h"
#include "core/platform/system.h"
#include "core/platform/toolkit.h"

namespace bk {

// Everything a window's procedures reach outside themselves.
struct Platform {
  cad::Connector& cad;
  sheet::Spreadsheet& workbooks;
  Toolkit& toolkit;
  System& system;
};

}  // namespace bk
