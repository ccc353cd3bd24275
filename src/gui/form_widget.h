#pragma once

#include <QRect>
#include <QSet>
#include <QString>
#include <QWidget>

#include "core/controls.h"
#include "gui/binding.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace bk::gui {

// How a text box behaves beyond its text.
struct TextBoxStyle {
  int typingLimit = 0;  // 0: none
  bool locked = false;  // read-only for the user, still set by the program
  bool centred = false;
  bool selectAll = false;  // select the whole text on entry
};

// One of the tool's windows: a fixed client size, a caption and no close box; Enter in any
// input presses the default button; chosen inputs select their text on entry. Widgets are
// built in code, each named after its control, and bound to the core window's controls.
class FormWidget : public QWidget {
  Q_OBJECT

 public:
  FormWidget(const QString& name, const QString& caption, QSize clientSize);

  const Binding& binding() const { return binding_; }
  QPushButton* defaultButton() const { return default_; }
  // The inputs that select their whole text on entry.
  const QSet<QWidget*>& selectAllInputs() const { return selectAll_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  QLabel* label(const QString& name, const QString& caption, QRect geometry,
                Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
  QLineEdit* textBox(const QString& name, QRect geometry, const QString& accessibleName,
                     TextBox& control, TextBoxStyle style = {});
  QComboBox* comboBox(const QString& name, QRect geometry, const QString& accessibleName,
                      ComboBox& control, bool selectAll);
  QCheckBox* checkBox(const QString& name, const QString& caption, QRect geometry,
                      CheckBox& control);
  QPushButton* button(const QString& name, const QString& caption, QRect geometry,
                      const QString& toolTip = {}, const QString& accessibleName = {});
  void setDefaultButton(QPushButton* button);

 private:
  void watchInput(QWidget* input, bool selectAll);

  Binding binding_;
  QPushButton* default_ = nullptr;
  QSet<QWidget*> selectAll_;
};

}  // namespace bk::gui
