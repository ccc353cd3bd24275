#pragma once

#include <functional>
#include <memory>

#include "core/fits/frm_bk_passung.h"
#include "core/platform/platform.h"
#include "core/revisions/frm_bk_aenderungen.h"
#include "core/titleblock/frm_bk_info.h"

namespace bk::gui {

class FitsWindow;
class InfoWindow;
class RevisionsWindow;

// Ends the tool at once with exit status 0: no window is asked, nothing is written. "Beenden"
// does exactly this on every system.
void endNow();

// Brings every window's controls on screen before a message box shows, so the screen is
// never stale while the box waits.
class SyncingToolkit : public Toolkit {
 public:
  SyncingToolkit(Toolkit& inner, std::function<void()> beforeShow)
      : inner_(inner), beforeShow_(std::move(beforeShow)) {}
  void messageBox(const std::string& title, const std::string& text) override;

 private:
  Toolkit& inner_;
  std::function<void()> beforeShow_;
};

// The running tool: the three core windows and their Qt views, the one command runner and the
// moves between the windows. The main window lives from start to end; a side window is created
// at its first showing and afterwards only hidden and shown.
class Shell {
 public:
  explicit Shell(const Platform& outside, std::function<void()> quit = {});
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // The main window's load through run(), then the main window shows.
  void start();

  // Runs one procedure: widgets into controls, the call, controls back on screen. A failed
  // call ends in one message and the tool goes on. True when the procedure ran to its end.
  bool run(const std::function<void()>& procedure);

  void showFits();
  void showRevisions();
  void backFromFits();
  void backFromRevisions();
  // Ends the tool at once.
  void exit();

  // Runs whenever a command has ended and before each message box it shows: the moments the
  // outside world may have changed while the tool waits. A view onto the outside world (the
  // simulated SolidWorks' window) refreshes itself there; it must not throw.
  void setCommandObserver(std::function<void()> observer) { observer_ = std::move(observer); }

  // What the procedures see: the outside world with the syncing message boxes.
  Platform& platform() { return platform_; }

  FrmBkInfo& info() { return info_; }
  FrmBkPassung* passung() { return passung_.get(); }
  FrmBkÄnderungen* änderungen() { return änderungen_.get(); }
  InfoWindow& infoWindow() { return *infoWindow_; }
  FitsWindow* fitsWindow() { return fitsWindow_.get(); }
  RevisionsWindow* revisionsWindow() { return revisionsWindow_.get(); }

  void toControls() const;
  void toWidgets() const;

 private:
  void notifyObserver() const;

  SyncingToolkit toolkit_;
  Platform platform_;
  std::function<void()> quit_;
  std::function<void()> observer_;
  FrmBkInfo info_;
  std::unique_ptr<FrmBkPassung> passung_;
  std::unique_ptr<FrmBkÄnderungen> änderungen_;
  std::unique_ptr<InfoWindow> infoWindow_;
  std::unique_ptr<FitsWindow> fitsWindow_;
  std::unique_ptr<RevisionsWindow> revisionsWindow_;
};

}  // namespace bk::gui
