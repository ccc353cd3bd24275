#pragma once

// What every front end of the tool does alike: the three core windows, the one runner of
// procedures with its failure path, the buttons' work and the moves between the windows. A
// front end supplies only the screens (Skin, Screen) and its message boxes (Toolkit).

#include <functional>
#include <memory>
#include <string_view>

#include "core/compare/frm_bk_vergleich.h"
#include "core/fits/frm_bk_passung.h"
#include "core/notices.h"
#include "core/platform/platform.h"
#include "core/revisions/frm_bk_aenderungen.h"
#include "core/titleblock/frm_bk_info.h"
#include "front/binding.h"
#include "front/layout.h"

namespace bk::front {

// One window as a front end draws it, built from its layout and bound to its core controls.
class Screen {
 public:
  virtual ~Screen() = default;
  // What the user typed, picked and ticked, into the core controls.
  virtual void toControls() = 0;
  // The core controls on screen. Moves only what differs from what the screen shows.
  virtual void toScreen() = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
};

class Skin {
 public:
  virtual ~Skin() = default;
  // A new window, hidden, with the core controls' start texts already on screen.
  virtual std::unique_ptr<Screen> open(const Layout& layout, const Bindings& bindings) = 0;
  // Ends the tool at once: nothing is written, nothing is asked.
  virtual void quit() = 0;
};

// Shows every window's controls before the inner toolkit's message box, so the screen is never
// stale while the box waits.
class SyncingToolkit : public Toolkit {
 public:
  SyncingToolkit(Toolkit& inner, std::function<void()> beforeShow)
      : inner_(inner), beforeShow_(std::move(beforeShow)) {}
  void messageBox(const std::string& title, const std::string& text) override;

 private:
  Toolkit& inner_;
  std::function<void()> beforeShow_;
};

// The running tool. The main window lives from start to end; a side window is opened at its
// first showing, runs its load then, and is afterwards only hidden and shown. Exactly one
// window is visible once the tool has started.
class Shell {
 public:
  Shell(const Platform& outside, Skin& skin);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // The main window's load through run(), then the main window shows.
  void start();

  // Runs one procedure: screens into controls, the call, controls back on screen (and before
  // each message box it shows). A failed call ends in one message titled "Fehler" and the tool
  // goes on. True when the procedure ran to its end. The message speaks of what stays written
  // only for a procedure that writes into documents.
  bool run(const std::function<void()>& procedure, Wirkung wirkung = Wirkung::schreibt);

  // A button of a window was pressed, by a click or by Enter on the window's default button.
  // False when the window has no such button.
  bool press(WindowId window, std::string_view button);

  void showFits();
  void showRevisions();
  // Compares afresh at every press; the window shows only when there was something to compare.
  void showCompare();
  void backFromFits();
  void backFromRevisions();
  void backFromCompare();
  void exit();

  // The window on screen; none before start().
  const Layout* visible() const { return visible_; }

  // Runs whenever a command has ended and before each message box: the moments the outside
  // world may have changed while the tool waits. Must not throw.
  void setCommandObserver(std::function<void()> observer) { observer_ = std::move(observer); }

  Platform& platform() { return platform_; }
  FrmBkInfo& info() { return info_; }
  FrmBkPassung* passung() { return passung_.get(); }
  FrmBkÄnderungen* änderungen() { return änderungen_.get(); }
  FrmBkVergleich* vergleich() { return vergleich_.get(); }
  Screen& infoScreen() { return *infoScreen_; }
  Screen* fitsScreen() { return fitsScreen_.get(); }
  Screen* revisionsScreen() { return revisionsScreen_.get(); }
  Screen* compareScreen() { return compareScreen_.get(); }

  void toControls() const;
  void toScreens() const;

 private:
  void notifyObserver() const;
  void showOnly(Screen& screen, const Layout& layout);

  Skin& skin_;
  SyncingToolkit toolkit_;
  Platform platform_;
  std::function<void()> observer_;
  FrmBkInfo info_;
  std::unique_ptr<FrmBkPassung> passung_;
  std::unique_ptr<FrmBkÄnderungen> änderungen_;
  std::unique_ptr<FrmBkVergleich> vergleich_;
  std::unique_ptr<Screen> infoScreen_;
  std::unique_ptr<Screen> fitsScreen_;
  std::unique_ptr<Screen> revisionsScreen_;
  std::unique_ptr<Screen> compareScreen_;
  const Layout* visible_ = nullptr;
};

}  // namespace bk::front
