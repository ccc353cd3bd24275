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

bool sameItems(const QComboBox* widget, const std::vector<std::string>& items) {
  if (widget->count() != static_cast<int>(items.size())) return false;
  for (int i = 0; i < widget->count(); ++i) {
    if (widget->itemText(i) != qt(items[static_cast<std::size_t>(i)])) return false;
  }
  return true;
}

}  // namespace

void setProgramText(QLineEdit* widget, const QString& text) {
  if (widget->text() == text) return;  // keeps cursor, selection and undo history
  if (auto* limit = widget->findChild<TypingLimit*>(QString(), Qt::FindDirectChildrenOnly)) {
    limit->allow(text.size());
  }
  widget->setText(text);
}

void Binding::add(QLineEdit* widget, TextBox& control) {
  texts_.push_back({widget, &control});
}
void Binding::add(QComboBox* widget, ComboBox& control) {
  combos_.push_back({widget, &control});
}
void Binding::add(QCheckBox* widget, CheckBox& control) {
  checks_.push_back({widget, &control});
}

void Binding::toControls() const {
  for (const auto& [widget, control] : texts_) control->text = widget->text().toStdString();
  for (const auto& [widget, control] : combos_) {
    control->text = widget->currentText().toStdString();
    control->items.clear();
    for (int i = 0; i < widget->count(); ++i) {
      control->items.push_back(widget->itemText(i).toStdString());
    }
  }
  for (const auto& [widget, control] : checks_) control->checked = widget->isChecked();
}

void Binding::toWidgets() const {
  for (const auto& [widget, control] : texts_) setProgramText(widget, qt(control->text));
  for (const auto& [widget, control] : combos_) {
    if (!sameItems(widget, control->items)) {
      // Filling a list moves the edit text to its first entry; the edit text is set below.
      QStringList items;
      for (const auto& item : control->items) items << qt(item);
      widget->clear();
      widget->addItems(items);
    }
    const QString text = qt(control->text);
    if (widget->currentText() != text) widget->setEditText(text);
  }
  for (const auto& [widget, control] : checks_) widget->setChecked(control->checked);
}

}  // namespace bk::gui
