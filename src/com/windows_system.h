#pragma once

// The system's settings on Windows: the program's folder and the user's regional settings.

#include "core/platform/system.h"

namespace bk::com {

class WindowsSystem final : public System {
 public:
  std::string programDirectory() override;
  // GetDateFormatEx with DATE_SHORTDATE in the user's locale.
  std::string today() override;
  // LOCALE_SDECIMAL of the user's locale.
  NumberFormat numberFormat() override;
};

}  // namespace bk::com
