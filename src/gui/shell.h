#pragma once

#include <functional>
#include <memory>

#include "core/platform/platform.h"
#include "front/shell.h"

namespace bk::gui {

class FormWidget;

// Ends the tool at once with exit status 0: no window is asked, nothing is written. "Beenden"
// does exactly this on every system.
void endNow();

// The Qt front end's windows: each drawn from its description; its buttons go to the shell.
class QtSkin : public front::Skin {
 public:
  explicit QtSkin(std::function<void()> quit) : quit_(std::move(quit)) {}

  std::unique_ptr<front::Screen> open(const front::Layout& layout,
                                      const front::Bindings& bindings) override;
  void quit() override { quit_(); }

  // Where the windows' buttons are pressed; none, and a click does nothing.
  void pressOn(front::Shell* shell) { shell_ = shell; }

 private:
  std::function<void()> quit_;
  front::Shell* shell_ = nullptr;
};

namespace detail {
// Comes before the shared shell, which opens the main window through the skin.
struct WithQtSkin {
  explicit WithQtSkin(std::function<void()> quit) : skin(std::move(quit)) {}
  QtSkin skin;
};
}  // namespace detail

// The running tool on Qt: the shell every front end shares (the core windows, the one runner,
// the buttons' work, the moves between the windows) on the Qt skin.
class Shell : private detail::WithQtSkin, public front::Shell {
 public:
  // `quit` ends the tool; none: endNow().
  explicit Shell(const Platform& outside, std::function<void()> quit = {});

  FormWidget& infoWindow();
  FormWidget* fitsWindow();
  FormWidget* revisionsWindow();
  FormWidget* compareWindow();
};

}  // namespace bk::gui
