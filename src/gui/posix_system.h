#pragma once

#include <ctime>

#include "core/platform/system.h"

namespace bk::gui {

// The system's settings as the C library knows them on Linux: the program's directory from
// /proc/self/exe, the short date of LC_TIME and the decimal point of LC_NUMERIC. main() calls
// setlocale(LC_ALL, "") first, so these are the user's regional settings.
class PosixSystem : public System {
 public:
  std::string programDirectory() override;
  std::string today() override;
  NumberFormat numberFormat() override;

  // A point in time as the current LC_TIME writes a short date ("%x").
  static std::string shortDate(std::time_t when);
};

}  // namespace bk::gui
