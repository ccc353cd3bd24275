#pragma once

// The tool's windows described once, as plain data: every front end builds its window
// from this description, so a layout changes in one place and looks the same in every front end.

#include <string>
#include <string_view>
#include <vector>

namespace bk::front {

enum class Kind { Label, TextBox, ComboBox, Button, CheckBox };

// The three fonts of the tool. Point sizes; a front end turns them into pixels for its screen.
struct Font {
  const char* family;
  double points;
  bool bold = false;
  bool italic = false;
};
inline constexpr Font kFormFont{"MS Sans Serif", 8.0};
inline constexpr Font kHeadlineFont{"Tahoma", 14.25, true, true};
inline constexpr Font kExitFont{"MS Sans Serif", 13.5, true};

// Pixels at 96 dpi inside the window's client area, from its top-left corner.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Control {
  std::string name;  // the control's own name: "txtBkBenennung", "cmdExit", "lblBkBenennung"
  Kind kind = Kind::Label;
  Rect rect;
  std::string caption;         // labels, buttons and check boxes
  std::string toolTip;         // empty: none
  std::string accessibleName;  // inputs, buttons and check boxes; what a screen reader says
  Font font = kFormFont;
  int typingLimit = 0;      // text boxes: most characters the user may type; 0: no limit
  bool selectAll = false;   // inputs: the whole text is selected when the input gets the focus
  bool locked = false;      // text boxes: the user cannot type, the program still sets the text
  bool centred = false;     // labels and text boxes: the text stands centred
  bool wrap = false;        // labels: the caption breaks into lines (buttons always may)
  bool red = false;         // labels: red text
  bool shadowBack = false;  // buttons: the back colour is the system's button-shadow colour

  bool isInput() const { return kind == Kind::TextBox || kind == Kind::ComboBox; }
  // Inputs, buttons and check boxes take the focus; labels do not.
  bool takesFocus() const { return kind != Kind::Label; }
};

enum class WindowId { Info, Fits, Revisions, Compare };

struct Layout {
  WindowId window;
  std::string name;     // "frmBkInfo"
  std::string caption;  // the title bar
  int width = 0;        // client size at 96 dpi
  int height = 0;
  std::string defaultButton;  // pressed by Enter in any input of the window
  // In creation order, which is also the tab order; each label stands just before the input it
  // names, so that a screen reader names the input by it.
  std::vector<Control> controls;

  // nullptr when the window has no control of that name.
  const Control* find(std::string_view control) const;
  // A child window identifier for front ends that address controls by number; 0 when the
  // window has no control of that name. Stable for one build of the tool.
  int controlId(std::string_view control) const;
  // The control with that identifier; nullptr for none.
  const Control* byId(int id) const;
};

// The first identifier; below it the system's own (IDOK, IDCANCEL …) stay free.
inline constexpr int kFirstControlId = 1001;

const Layout& infoLayout();
const Layout& fitsLayout();
const Layout& revisionsLayout();
const Layout& compareLayout();
const Layout& layout(WindowId window);

// A length at 96 dpi on a screen of `dpi` dots per inch, rounded to the nearest pixel.
int scaled(int length, int dpi);
Rect scaled(const Rect& rect, int dpi);

}  // namespace bk::front
