#pragma once

#include <string>

namespace bk {

// The system's regional number format as far as this tool needs it.
struct NumberFormat {
  std::string decimalSeparator = ",";
};

class System {
 public:
  virtual ~System() = default;
  virtual std::string programDirectory() = 0;
  // Today's date in the system's short date format, date only.
  virtual std::string today() = 0;
  virtual NumberFormat numberFormat() = 0;
};

}  // namespace bk
