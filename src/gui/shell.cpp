#include "gui/shell.h"

#include <QCoreApplication>

#include "core/abbruch.h"
#include "core/notices.h"
#include "core/platform/error.h"
#include "gui/fits_window.h"
#include "gui/info_window.h"
#include "gui/revisions_window.h"

namespace bk::gui {

void SyncingToolkit::messageBox(const std::string& title, const std::string& text) {
  if (beforeShow_) beforeShow_();
  inner_.messageBox(title, text);
}

void endNow() {
  // exit(), not quit(): quit() first asks every window to close, and the tool's windows refuse
  // (they have no close box), which cancels the quit after closing only the others.
  QCoreApplication::exit(0);
}

Shell::Shell(const Platform& outside, std::function<void()> quit)
    : toolkit_(outside.toolkit,
               [this] {
                 toWidgets();
                 notifyObserver();
               }),
      platform_{outside.cad, outside.workbooks, toolkit_, outside.system},
      quit_(quit ? std::move(quit) : [] { endNow(); }),
      info_(platform_),
      infoWindow_(std::make_unique<InfoWindow>(*this, info_)) {
  infoWindow_->binding().toWidgets();
}

Shell::~Shell() = default;

void Shell::start() {
  run([this] { info_.Form_Load(); });
  infoWindow_->show();
}

bool Shell::run(const std::function<void()>& procedure) {
  toControls();
  const bool finished = ausführen(platform_.toolkit, [&] {
    procedure();
    toWidgets();
  });
  // Also after a failure: what the command wrote before it stays written.
  notifyObserver();
  return finished;
}

void Shell::notifyObserver() const {
  if (observer_) observer_();
}

void Shell::toControls() const {
  infoWindow_->binding().toControls();
  if (fitsWindow_) fitsWindow_->binding().toControls();
  if (revisionsWindow_) revisionsWindow_->binding().toControls();
}

void Shell::toWidgets() const {
  infoWindow_->binding().toWidgets();
  if (fitsWindow_) fitsWindow_->binding().toWidgets();
  if (revisionsWindow_) revisionsWindow_->binding().toWidgets();
}

void Shell::showFits() {
  if (!fitsWindow_) {
    passung_ = std::make_unique<FrmBkPassung>(platform_);
    fitsWindow_ = std::make_unique<FitsWindow>(*this, *passung_);
    fitsWindow_->binding().toWidgets();
    // Its load runs once, before it first shows; a failure there still lets it open.
    run([this] { passung_->Form_Load(); });
  }
  fitsWindow_->show();
  infoWindow_->hide();
}

void Shell::showRevisions() {
  if (!revisionsWindow_) {
    änderungen_ = std::make_unique<FrmBkÄnderungen>(platform_);
    revisionsWindow_ = std::make_unique<RevisionsWindow>(*this, *änderungen_);
    revisionsWindow_->binding().toWidgets();
    run([this] { änderungen_->Form_Load(); });
  }
  revisionsWindow_->show();
  infoWindow_->hide();
}

void Shell::backFromFits() {
  infoWindow_->show();
  if (fitsWindow_) fitsWindow_->hide();
}

void Shell::backFromRevisions() {
  infoWindow_->show();
  if (revisionsWindow_) revisionsWindow_->hide();
}

void Shell::exit() {
  quit_();
}

}  // namespace bk::gui
