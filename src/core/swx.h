#pragma once

#include <memory>

#include "core/platform/platform.h"

namespace bk {

// Every command obtains the CAD application anew and makes it visible.
inline std::shared_ptr<cad::Application> anbinden(Platform& p) {
  auto swApp = p.cad.attach();
  swApp->visible(true);
  return swApp;
}

inline std::shared_ptr<cad::Document> aktivesDokument(Platform& p) {
  return anbinden(p)->ActiveDoc();
}

// The first model view: the view after the sheet's own view.
inline std::shared_ptr<cad::View> ersteModellansicht(cad::Document& doc) {
  auto blattansicht = doc.GetFirstView();
  return blattansicht ? blattansicht->GetNextView() : nullptr;
}

}  // namespace bk
