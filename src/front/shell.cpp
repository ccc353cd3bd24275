#include "front/shell.h"

#include <charconv>
#include <string>

#include "core/abbruch.h"

namespace bk::front {

void SyncingToolkit::messageBox(const std::string& title, const std::string& text) {
  if (beforeShow_) beforeShow_();
  inner_.messageBox(title, text);
}

Shell::Shell(const Platform& outside, Skin& skin)
    : skin_(skin),
      toolkit_(outside.toolkit,
               [this] {
                 toScreens();
                 notifyObserver();
               }),
      platform_{outside.cad, outside.workbooks, toolkit_, outside.system},
      info_(platform_),
      infoScreen_(skin_.open(infoLayout(), bindings(info_))) {}

Shell::~Shell() = default;

void Shell::start() {
  run([this] { info_.Form_Load(); }, Wirkung::schreibtNichts);
  showOnly(*infoScreen_, infoLayout());
}

bool Shell::run(const std::function<void()>& procedure, Wirkung wirkung) {
  toControls();
  const bool finished = ausführen(
      platform_.toolkit,
      [&] {
        procedure();
        toScreens();
      },
      wirkung);
  // Also after a failure: what the command wrote before it stays written.
  notifyObserver();
  return finished;
}

void Shell::notifyObserver() const {
  if (observer_) observer_();
}

void Shell::toControls() const {
  infoScreen_->toControls();
  if (fitsScreen_) fitsScreen_->toControls();
  if (revisionsScreen_) revisionsScreen_->toControls();
  if (compareScreen_) compareScreen_->toControls();
}

void Shell::toScreens() const {
  infoScreen_->toScreen();
  if (fitsScreen_) fitsScreen_->toScreen();
  if (revisionsScreen_) revisionsScreen_->toScreen();
  if (compareScreen_) compareScreen_->toScreen();
}

bool Shell::press(WindowId window, std::string_view button) {
  auto runs = [this](void (FrmBkInfo::*procedure)(), Wirkung wirkung) {
    run([this, procedure] { (info_.*procedure)(); }, wirkung);
    return true;
  };
  constexpr Wirkung schreibt = Wirkung::schreibt;
  constexpr Wirkung liest = Wirkung::schreibtNichts;
  switch (window) {
    case WindowId::Info:
      if (button == "cmdBkEintragenBeenden")
        return runs(&FrmBkInfo::cmdBkEintragenBeenden_Click, schreibt);
      if (button == "cmdBkEintragen") return runs(&FrmBkInfo::cmdBkEintragen_Click, schreibt);
      if (button == "cmdBKTabbearb") return runs(&FrmBkInfo::cmdBKTabbearb_Click, liest);
      if (button == "cmdBkAuslesen") return runs(&FrmBkInfo::cmdBkAuslesen_Click, liest);
      if (button == "cmdBkTabAktual") return runs(&FrmBkInfo::cmdBkTabAktual_Click, liest);
      if (button == "cmdAutoDate") return runs(&FrmBkInfo::cmdAutoDate_Click, liest);
      if (button == "cmdAutoDate2") return runs(&FrmBkInfo::cmdAutoDate2_Click, liest);
      if (button == "cmdBkDichte") return runs(&FrmBkInfo::cmdBkDichte_Click, schreibt);
      if (button == "cmdBKDrm") return runs(&FrmBkInfo::cmdBKDrm_Click, liest);
      if (button == "cmdBkVolumen") return runs(&FrmBkInfo::cmdBkVolumen_Click, liest);
      if (button == "cmdBkRückgängig") return runs(&FrmBkInfo::cmdBkRückgängig_Click, schreibt);
      if (button == "cmdExit") {
        exit();
        return true;
      }
      if (button == "Passungen") {
        showFits();
        return true;
      }
      if (button == "Änderungen") {
        showRevisions();
        return true;
      }
      if (button == "cmdBkVergleichen") {
        showCompare();
        return true;
      }
      return false;
    case WindowId::Fits:
      if (!passung_) return false;
      if (button == "cmdBkPassuchen") {
        run([this] { passung_->cmdBkPassuchen_Click(); }, Wirkung::schreibtNichts);
        return true;
      }
      // The way back follows the write only when the write ran to its end.
      if (button == "cmdBkPasEintrag") {
        if (run([this] { passung_->cmdBkPasEintrag_Click(); })) backFromFits();
        return true;
      }
      if (button == "Zurück") {
        backFromFits();
        return true;
      }
      if (constexpr std::string_view stem = "cmdBkAktual"; button.starts_with(stem)) {
        const std::string_view digits = button.substr(stem.size());
        int k = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), k);
        if (error != std::errc{} || end != digits.data() + digits.size() || k < 1 ||
            k > kPassungszeilen) {
          return false;
        }
        run([this, k] { passung_->cmdBkAktual_Click(k); }, Wirkung::schreibtNichts);
        return true;
      }
      return false;
    case WindowId::Revisions:
      if (!änderungen_) return false;
      if (button == "cmdBkÄndEintrag") {
        if (run([this] { änderungen_->cmdBkÄndEintrag_Click(); })) backFromRevisions();
        return true;
      }
      if (button == "Zurück") {
        backFromRevisions();
        return true;
      }
      return false;
    case WindowId::Compare:
      if (!vergleich_) return false;
      if (button == "Zurück") {
        backFromCompare();
        return true;
      }
      return false;
  }
  return false;
}

void Shell::showOnly(Screen& screen, const Layout& layout) {
  // The new window shows before the old one hides, so the tool never has no window.
  screen.show();
  for (Screen* other :
       {infoScreen_.get(), fitsScreen_.get(), revisionsScreen_.get(), compareScreen_.get()}) {
    if (other && other != &screen) other->hide();
  }
  visible_ = &layout;
}

void Shell::showFits() {
  if (!fitsScreen_) {
    passung_ = std::make_unique<FrmBkPassung>(platform_);
    passung_->rücknahme = &info_.rücknahme;
    fitsScreen_ = skin_.open(fitsLayout(), bindings(*passung_));
    // Its load runs once, before it first shows; a failure there still lets it open.
    run([this] { passung_->Form_Load(); }, Wirkung::schreibtNichts);
  }
  showOnly(*fitsScreen_, fitsLayout());
}

void Shell::showRevisions() {
  if (!revisionsScreen_) {
    änderungen_ = std::make_unique<FrmBkÄnderungen>(platform_);
    änderungen_->rücknahme = &info_.rücknahme;
    revisionsScreen_ = skin_.open(revisionsLayout(), bindings(*änderungen_));
    run([this] { änderungen_->Form_Load(); }, Wirkung::schreibtNichts);
  }
  showOnly(*revisionsScreen_, revisionsLayout());
}

void Shell::showCompare() {
  if (!compareScreen_) {
    vergleich_ = std::make_unique<FrmBkVergleich>(platform_);
    compareScreen_ = skin_.open(compareLayout(), bindings(*vergleich_));
  }
  bool zeigen = false;
  run([this, &zeigen] { zeigen = vergleich_->Vergleichen(info_); }, Wirkung::schreibtNichts);
  if (zeigen) showOnly(*compareScreen_, compareLayout());
}

void Shell::backFromCompare() {
  showOnly(*infoScreen_, infoLayout());
}

void Shell::backFromFits() {
  showOnly(*infoScreen_, infoLayout());
}

void Shell::backFromRevisions() {
  showOnly(*infoScreen_, infoLayout());
}

void Shell::exit() {
  skin_.quit();
}

}  // namespace bk::front
