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
#include <stdexcept>
#include <string>
#include <variant>

#include "gui/fonts.h"
#include "gui/named_combo_box.h"
#include "gui/typing_limit.h"
#include "gui/wrap_button.h"

namespace bk::gui {

namespace {

QString qt(const std::string& text) {
  return QString::fromStdString(text);
}

void selectWholeText(QWidget* input) {
  if (auto* edit = qobject_cast<QLineEdit*>(input)) {
    edit->selectAll();
  } else if (auto* combo = qobject_cast<QComboBox*>(input); combo && combo->lineEdit()) {
    combo->lineEdit()->selectAll();
  }
}

bool isFormFont(const front::Font& font) {
  const front::Font& form = front::kFormFont;
  return std::string_view(font.family) == form.family && font.points == form.points &&
         font.bold == form.bold && font.italic == form.italic;
}

// The core control an input or check box mirrors; a description without it is a fault of the
// build, not of the user's data.
template <typename C>
C& boundAs(const front::Control& control, const front::Bound* bound) {
  if (!bound || !std::holds_alternative<C*>(bound->control)) {
    throw std::logic_error("Das Steuerelement »" + control.name +
                           "« ist an kein passendes Feld gebunden");
  }
  return *std::get<C*>(bound->control);
}

}  // namespace

FormWidget::FormWidget(const front::Layout& layout, const front::Bindings& bindings, Press press)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      layout_(layout) {
  setObjectName(qt(layout.name));
  setWindowTitle(qt(layout.caption));
  // The outer size is the client size: without a window manager's frame the window is exactly
  // this big, as it is on the office's screens at 96 dpi apart from the caption bar.
  setFixedSize(layout.width, layout.height);
  setFont(fontOf(front::kFormFont));

  // Created in the description's order, which Qt takes as the tab order.
  QLabel* label = nullptr;
  for (const front::Control& control : layout.controls) {
    QWidget* widget = build(control, front::find(bindings, control.name), press);
    // A label just before an input names it, so assistive technology reads it with the input.
    if (label && control.isInput()) label->setBuddy(widget);
    label = qobject_cast<QLabel*>(widget);
  }
  toScreen();
}

QWidget* FormWidget::build(const front::Control& control, const front::Bound* bound,
                           const Press& press) {
  QWidget* widget = nullptr;
  switch (control.kind) {
    case front::Kind::Label: {
      auto* label = new QLabel(qt(control.caption), this);
      label->setAlignment(control.centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
      label->setWordWrap(control.wrap);
      if (control.red) {
        QPalette red = label->palette();
        red.setColor(QPalette::WindowText, Qt::red);
        label->setPalette(red);
      }
      widget = label;
      break;
    }
    case front::Kind::TextBox: {
      auto* edit = new QLineEdit(this);
      edit->setReadOnly(control.locked);
      if (control.centred) edit->setAlignment(Qt::AlignCenter);
      if (control.typingLimit > 0) {
        // QLineEdit::setMaxLength would also cut texts that the program sets.
        auto* limit = new TypingLimit(control.typingLimit, edit);
        edit->setValidator(limit);
        connect(edit, &QLineEdit::textChanged, limit,
                [limit](const QString& text) { limit->settle(text.size()); });
      }
      binding_.add(edit, boundAs<TextBox>(control, bound));
      watchInput(edit, control.selectAll);
      widget = edit;
      break;
    }
    case front::Kind::ComboBox: {
      auto* combo = new NamedComboBox(this);
      combo->setEditable(true);
      combo->setInsertPolicy(QComboBox::NoInsert);
      // Typed text passes exactly as typed: no completion from the list (which would also match
      // without regard to case when the box loses the focus).
      combo->setCompleter(nullptr);
      combo->lineEdit()->setAccessibleName(qt(control.accessibleName));
      binding_.add(combo, boundAs<ComboBox>(control, bound));
      watchInput(combo, control.selectAll);
      widget = combo;
      break;
    }
    case front::Kind::Button: {
      auto* button = new WrapButton(qt(control.caption), this);
      button->setAutoDefault(false);
      if (control.shadowBack) {
        QPalette shadow = button->palette();
        shadow.setColor(QPalette::Button, shadow.color(QPalette::Dark));
        button->setPalette(shadow);
      }
      if (control.name == layout_.defaultButton) {
        default_ = button;
        button->setDefault(true);
      }
      connect(button, &QPushButton::clicked, this, [press, name = control.name] { press(name); });
      widget = button;
      break;
    }
    case front::Kind::CheckBox: {
      auto* check = new QCheckBox(qt(control.caption), this);
      binding_.add(check, boundAs<CheckBox>(control, bound));
      widget = check;
      break;
    }
  }
  widget->setObjectName(qt(control.name));
  widget->setGeometry(control.rect.x, control.rect.y, control.rect.width, control.rect.height);
  if (!isFormFont(control.font)) widget->setFont(fontOf(control.font));
  if (!control.toolTip.empty()) widget->setToolTip(qt(control.toolTip));
  if (!control.accessibleName.empty()) widget->setAccessibleName(qt(control.accessibleName));
  return widget;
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

}  // namespace bk::gui
