#pragma once

// Which of a window's controls a front end mirrors, by the control's name: the inputs and check
// boxes of each layout against the core window's controls. Labels and buttons hold no state.

#include <string>
#include <variant>
#include <vector>

#include "core/controls.h"

namespace bk {
class FrmBkInfo;
class FrmBkPassung;
class FrmBkÄnderungen;
class FrmBkVergleich;
}  // namespace bk

namespace bk::front {

struct Bound {
  std::string name;
  std::variant<TextBox*, ComboBox*, CheckBox*> control;
};
using Bindings = std::vector<Bound>;

Bindings bindings(FrmBkInfo& w);
Bindings bindings(FrmBkPassung& w);
Bindings bindings(FrmBkÄnderungen& w);
Bindings bindings(FrmBkVergleich& w);

// The bound control of that name; nullptr for none.
const Bound* find(const Bindings& bindings, const std::string& name);

// How long the user may make a text by typing: its limit, or the length of a longer text that
// the program has set, so that such a text stays whole and may only be shortened. 0: no limit.
inline int typingCeiling(int typingLimit, std::size_t currentLength) {
  if (typingLimit <= 0) return 0;
  return currentLength > static_cast<std::size_t>(typingLimit) ? static_cast<int>(currentLength)
                                                               : typingLimit;
}

}  // namespace bk::front
