#pragma once

#include <string>

namespace bk {

// Modal message box with one OK button and no icon; returns when the user pressed OK.
class Toolkit {
 public:
  virtual ~Toolkit() = default;
  virtual void messageBox(const std::string& title, const std::string& text) = 0;
};

}  // namespace bk
