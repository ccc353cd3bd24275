#pragma once

#include <QComboBox>

namespace bk::gui {

// An editable combo box that assistive technology announces by its accessible name (its
// label), whatever it holds. Qt's own accessible combo box on Linux reports its current text as
// its name, so a screen reader would read "K. Schneider" instead of "modelliert von".
class NamedComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit NamedComboBox(QWidget* parent = nullptr);
};

}  // namespace bk::gui
