#include "gui/binding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "gui/typing_limit.h"

namespace bk::gui {

namespace {

QString qt(const std::string& text) {
  return QString::fromStdString(text);
}

std::vector<std::string> itemsOf(const QComboBox* widget) {
  std::vector<std::string> items;
  items.reserve(static_cast<std::size_t>(widget->count()));
  for (int i = 0; i < widget->count(); ++i) items.push_back(widget->itemText(i).toStdString());
  return items;
}

}  // namespace

void setProgramText(QLineEdit* widget, const QString& text) {
  if (widget->text() == text) return;  // keeps cursor, selection and undo history
  if (auto* limit = widget->findChild<TypingLimit*>(QString(), Qt::FindDirectChildrenOnly)) {
    limit->allow(text.size());
  }
  widget->setText(text);
  // A long value shows its start, as the user reads from the left.
  widget->setCursorPosition(0);
}

void Binding::add(QLineEdit* widget, TextBox& control) {
  texts_.push_back({widget, &control});
}
void Binding::add(QComboBox* widget, ComboBox& control) {
  combos_.push_back({widget, &control, itemsOf(widget)});
}
void Binding::add(QCheckBox* widget, CheckBox& control) {
  checks_.push_back({widget, &control});
}

void Binding::toControls() const {
  for (const auto& [widget, control] : texts_) control->text = widget->text().toStdString();
  for (auto& [widget, control, shown] : combos_) {
    control->text = widget->currentText().toStdString();
    // Nothing but the binding fills the list; should something else have, take it as it is.
    if (widget->count() != static_cast<int>(shown.size())) shown = itemsOf(widget);
    if (control->items != shown) control->items = shown;
  }
  for (const auto& [widget, control] : checks_) control->checked = widget->isChecked();
}

void Binding::toWidgets() const {
  for (const auto& [widget, control] : texts_) setProgramText(widget, qt(control->text));
  for (auto& [widget, control, shown] : combos_) {
    if (widget->count() != static_cast<int>(shown.size())) shown = itemsOf(widget);
    bool refilled = false;
    if (control->items != shown) {
      // Filling a list moves the edit text to its first entry; the edit text is set below.
      QStringList items;
      items.reserve(static_cast<qsizetype>(control->items.size()));
      for (const auto& item : control->items) items << qt(item);
      widget->clear();
      widget->addItems(items);
      shown = control->items;
      refilled = true;
    }
    const QString text = qt(control->text);
    // Also when the list's first entry was the text: filling left the cursor at its end.
    if (widget->currentText() != text || refilled) {
      widget->setEditText(text);
      if (widget->lineEdit()) widget->lineEdit()->setCursorPosition(0);
    }
  }
  for (const auto& [widget, control] : checks_) widget->setChecked(control->checked);
}

}  // namespace bk::gui
