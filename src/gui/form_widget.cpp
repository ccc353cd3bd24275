#include "gui/form_widget.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "gui/fonts.h"
#include "gui/named_combo_box.h"
#include "gui/typing_limit.h"
#include "gui/wrap_button.h"

namespace bk::gui {

namespace {

void selectWholeText(QWidget* input) {
  if (auto* edit = qobject_cast<QLineEdit*>(input)) {
    edit->selectAll();
  } else if (auto* combo = qobject_cast<QComboBox*>(input); combo && combo->lineEdit()) {
    combo->lineEdit()->selectAll();
  }
}

}  // namespace

FormWidget::FormWidget(const QString& name, const QString& caption, QSize clientSize)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(name);
  setWindowTitle(caption);
  // The outer size is the client size: without a window manager's frame the window is exactly
  // this big, as it is on the office's screens at 96 dpi apart from the caption bar.
  setFixedSize(clientSize);
  setFont(formFont());
}

void FormWidget::closeEvent(QCloseEvent* event) {
  // The tool ends only through "Beenden"; Alt+F4 and the window manager change nothing.
  event->ignore();
}

bool FormWidget::eventFilter(QObject* watched, QEvent* event) {
  auto* input = qobject_cast<QWidget*>(watched);
  if (event->type() == QEvent::KeyPress && default_) {
    const auto key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      default_->click();
      return true;
    }
  } else if (event->type() == QEvent::FocusIn) {
    if (selectAll_.contains(input)) {
      // Deferred, so that the mouse press that gave the focus does not undo the selection.
      QTimer::singleShot(0, input, [input] { selectWholeText(input); });
    } else if (const auto reason = static_cast<QFocusEvent*>(event)->reason();
               reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
               reason == Qt::ShortcutFocusReason) {
      // Qt selects the text on keyboard entry by itself; only the listed inputs may.
      QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
      QCoreApplication::sendEvent(watched, &plain);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void FormWidget::watchInput(QWidget* input, bool selectAll) {
  // A combo box's editor passes Enter on to the combo box, so watching the combo box suffices.
  input->installEventFilter(this);
  if (selectAll) selectAll_.insert(input);
}

QLabel* FormWidget::label(const QString& name, const QString& caption, QRect geometry,
                          Qt::Alignment alignment) {
  auto* widget = new QLabel(caption, this);
  widget->setObjectName(name);
  widget->setGeometry(geometry);
  widget->setAlignment(alignment);
  return widget;
}

QLineEdit* FormWidget::textBox(const QString& name, QRect geometry, const QString& accessibleName,
                               TextBox& control, TextBoxStyle style) {
  auto* widget = new QLineEdit(this);
  widget->setObjectName(name);
  widget->setGeometry(geometry);
  widget->setAccessibleName(accessibleName);
  widget->setReadOnly(style.locked);
  if (style.centred) widget->setAlignment(Qt::AlignCenter);
  if (style.typingLimit > 0) {
    // QLineEdit::setMaxLength would also cut texts that the program sets.
    auto* limit = new TypingLimit(style.typingLimit, widget);
    widget->setValidator(limit);
    connect(widget, &QLineEdit::textChanged, limit,
            [limit](const QString& text) { limit->settle(text.size()); });
  }
  binding_.add(widget, control);
  setProgramText(widget, QString::fromStdString(control.text));
  watchInput(widget, style.selectAll);
  return widget;
}

QComboBox* FormWidget::comboBox(const QString& name, QRect geometry, const QString& accessibleName,
                                ComboBox& control, bool selectAll) {
  auto* widget = new NamedComboBox(this);
  widget->setObjectName(name);
  widget->setGeometry(geometry);
  widget->setEditable(true);
  widget->setInsertPolicy(QComboBox::NoInsert);
  // Typed text passes exactly as typed: no completion from the list (which would also match
  // without regard to case when the box loses the focus).
  widget->setCompleter(nullptr);
  widget->setAccessibleName(accessibleName);
  widget->lineEdit()->setAccessibleName(accessibleName);
  binding_.add(widget, control);
  watchInput(widget, selectAll);
  return widget;
}

QCheckBox* FormWidget::checkBox(const QString& name, const QString& caption, QRect geometry,
                                CheckBox& control) {
  auto* widget = new QCheckBox(caption, this);
  widget->setObjectName(name);
  widget->setGeometry(geometry);
  widget->setAccessibleName(caption);
  binding_.add(widget, control);
  return widget;
}

QPushButton* FormWidget::button(const QString& name, const QString& caption, QRect geometry,
                                const QString& toolTip, const QString& accessibleName) {
  auto* widget = new WrapButton(caption, this);
  widget->setObjectName(name);
  widget->setGeometry(geometry);
  widget->setAutoDefault(false);
  if (!toolTip.isEmpty()) widget->setToolTip(toolTip);
  widget->setAccessibleName(accessibleName.isEmpty() ? caption : accessibleName);
  return widget;
}

void FormWidget::setDefaultButton(QPushButton* button) {
  default_ = button;
  button->setDefault(true);
}

}  // namespace bk::gui
