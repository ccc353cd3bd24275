#pragma once

#include <QPushButton>

namespace bk::gui {

// A command button whose caption wraps onto several lines, as the tool's long captions need;
// text() stays the caption as given.
class WrapButton : public QPushButton {
  Q_OBJECT

 public:
  using QPushButton::QPushButton;

  // Where the caption is drawn: the button less its frame.
  QRect captionArea() const { return rect().adjusted(3, 2, -3, -2); }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace bk::gui
