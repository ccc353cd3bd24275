#pragma once

#include "core/platform/toolkit.h"

namespace bk::win {

class Skin;

// The tool's messages as the system's own message box: its title, its text, one OK button and
// no icon, modal to the window on screen.
class Toolkit final : public bk::Toolkit {
 public:
  explicit Toolkit(const Skin* skin = nullptr) : skin_(skin) {}
  void messageBox(const std::string& title, const std::string& text) override;

 private:
  const Skin* skin_;
};

}  // namespace bk::win
