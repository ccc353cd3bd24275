#pragma once

#include <QFont>

#include "front/layout.h"

namespace bk::gui {

// Where the office's Windows fonts are missing (Linux), narrow look-alikes stand in, so that
// the captions fit the fixed positions.
void installFontSubstitutions();

// A font of the windows' description as Qt draws it: its family and point size as given.
QFont fontOf(const front::Font& font);

}  // namespace bk::gui
