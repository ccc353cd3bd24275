#include "gui/shell.h"

#include <QCoreApplication>

#include "gui/form_widget.h"

namespace bk::gui {

std::unique_ptr<front::Screen> QtSkin::open(const front::Layout& layout,
                                            const front::Bindings& bindings) {
  return std::make_unique<FormWidget>(layout, bindings,
                                      [this, window = layout.window](std::string_view button) {
                                        if (shell_) shell_->press(window, button);
                                      });
}

void endNow() {
  // exit(), not quit(): quit() first asks every window to close, and the tool's windows refuse
  // (they have no close box), which cancels the quit after closing only the others.
  QCoreApplication::exit(0);
}

Shell::Shell(const Platform& outside, std::function<void()> quit)
    : WithQtSkin(quit ? std::move(quit) : endNow), front::Shell(outside, skin) {
  skin.pressOn(this);
}

FormWidget& Shell::infoWindow() {
  return static_cast<FormWidget&>(infoScreen());
}

FormWidget* Shell::fitsWindow() {
  return static_cast<FormWidget*>(fitsScreen());
}

FormWidget* Shell::revisionsWindow() {
  return static_cast<FormWidget*>(revisionsScreen());
}

FormWidget* Shell::compareWindow() {
  return static_cast<FormWidget*>(compareScreen());
}

}  // namespace bk::gui
