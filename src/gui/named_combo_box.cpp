#include "gui/named_combo_box.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QLineEdit>

namespace bk::gui {

namespace {

// Name from the widget (its accessible name, else a buddy label), value from the edit text, the
// list and the editor as children, as Qt's own combo box has them, and opening the list as its
// action.
class AccessibleNamedComboBox : public QAccessibleWidget {
 public:
  explicit AccessibleNamedComboBox(QComboBox* box)
      : QAccessibleWidget(box, QAccessible::ComboBox) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return box()->currentText();
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = box()->isEditable();
    s.expandable = true;
    s.expanded = box()->view() && box()->view()->isVisible();
    return s;
  }

  int childCount() const override { return int(children().size()); }
  QAccessibleInterface* child(int index) const override {
    const auto list = children();
    return index >= 0 && index < list.size() ? QAccessible::queryAccessibleInterface(list[index])
                                             : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child ? int(children().indexOf(child->object())) : -1;
  }

  QStringList actionNames() const override {
    return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& actionName) override {
    if (actionName == showMenuAction()) {
      box()->showPopup();
    } else {
      QAccessibleWidget::doAction(actionName);
    }
  }

 private:
  QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
  QList<QObject*> children() const {
    QList<QObject*> list;
    if (box()->view()) list << box()->view();
    if (box()->lineEdit()) list << box()->lineEdit();
    return list;
  }
};

QAccessibleInterface* namedComboBoxFactory(const QString& className, QObject* object) {
  if (className == QLatin1String(NamedComboBox::staticMetaObject.className())) {
    if (auto* box = qobject_cast<NamedComboBox*>(object)) return new AccessibleNamedComboBox(box);
  }
  return nullptr;
}

}  // namespace

NamedComboBox::NamedComboBox(QWidget* parent) : QComboBox(parent) {
  static const bool installed = [] {
    QAccessible::installFactory(namedComboBoxFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace bk::gui
