#pragma once

#include <QFont>

namespace bk::gui {

// Where the office's Windows fonts are missing (Linux), narrow look-alikes stand in, so that
// the captions fit the fixed positions.
void installFontSubstitutions();

// Every window's own font: 8-point MS Sans Serif.
QFont formFont();
// The main window's headline: bold italic 14.25-point Tahoma.
QFont headlineFont();
// "Beenden": bold 13.5-point MS Sans Serif.
QFont exitFont();

}  // namespace bk::gui
