#pragma once

#include <QMap>
#include <QSize>
#include <QString>
#include <QWidget>

#include "sim/model.h"

namespace bk::sim {

// A drawing's title block as its template draws it: the general properties as the last rebuild
// left them (so a value written without a rebuild shows only after the next one), and the
// current sheet's scale.
class TitleBlockView : public QWidget {
  Q_OBJECT

 public:
  explicit TitleBlockView(QWidget* parent = nullptr);

  // nullptr: an empty frame.
  void setDrawing(const DocumentData* drawing);
  // What the field of that label shows; "" for an unknown label.
  QString fieldText(const QString& label) const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QMap<QString, QString> texts_;  // by field label
};

}  // namespace bk::sim
