#pragma once

#include "core/platform/toolkit.h"

namespace bk::gui {

// Message boxes on QMessageBox: title, text, one OK button, no icon, application-modal, over
// the window that is up.
class QtToolkit : public Toolkit {
 public:
  void messageBox(const std::string& title, const std::string& text) override;
};

}  // namespace bk::gui
