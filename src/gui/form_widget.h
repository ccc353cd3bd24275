#pragma once

#include <QSet>
#include <QWidget>
#include <functional>
#include <string_view>

// moc cannot read the core's identifiers with umlauts, and needs nothing of them.
#ifndef Q_MOC_RUN
#include "front/binding.h"
#include "front/layout.h"
#include "front/shell.h"
#endif
#include "gui/binding.h"

class QPushButton;

namespace bk::gui {

// One of the tool's windows drawn by Qt from its description: every control a widget named
// after it, bound by that name to its core control. A fixed client size, a caption and no
// close box; Enter in any input presses the default button; the inputs the description marks
// select their text on entry.
class FormWidget : public QWidget, public front::Screen {
  Q_OBJECT

 public:
  // Called with a button's name when it is clicked, or when Enter presses the default button.
  using Press = std::function<void(std::string_view button)>;

  FormWidget(const front::Layout& layout, const front::Bindings& bindings, Press press);

  const front::Layout& layout() const { return layout_; }
  QPushButton* defaultButton() const { return default_; }
  // The inputs that select their whole text on entry.
  const QSet<QWidget*>& selectAllInputs() const { return selectAll_; }

  void toControls() override { binding_.toControls(); }
  void toScreen() override { binding_.toWidgets(); }
  void show() override { QWidget::show(); }
  void hide() override { QWidget::hide(); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* build(const front::Control& control, const front::Bound* bound, const Press& press);
  void watchInput(QWidget* input, bool selectAll);

  const front::Layout& layout_;
  Binding binding_;
  QPushButton* default_ = nullptr;
  QSet<QWidget*> selectAll_;
};

}  // namespace bk::gui
