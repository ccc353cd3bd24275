#include "sim/gui/title_block_view.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QStringList>
#include <array>

namespace bk::sim {

namespace {

// One field of the office's drawing template: the property it shows and its cell on a grid of
// 12 columns and 6 rows.
struct Field {
  const char* label;
  const char* property;  // nullptr: the scales, made from the sheet and two properties
  int column, row, columns, rows;
  bool prominent = false;
};

constexpr int kColumns = 12;
constexpr int kRows = 6;

constexpr std::array<Field, 20> kTemplate{{
    {"Oberfläche", "Oberfläche", 0, 0, 3, 1},
    {"Stück", "Stück", 3, 0, 1, 1},
    {"Werkstoff", "Werkstoff", 4, 0, 4, 1},
    {"Rohmaße", "Rohmaße", 8, 0, 4, 1},
    {"Gruppe", "Gruppe", 0, 1, 2, 1},
    {"Lieferant", "Lieferant", 2, 1, 4, 1},
    {"BQS", "BQS", 6, 1, 2, 1},
    {"Volumen", "Volumen", 8, 1, 2, 1},
    {"Gewicht", "Gewicht", 10, 1, 2, 1},
    {"Bemerkung", "Bemerkung", 0, 2, 6, 1},
    {"Maßstab", nullptr, 6, 2, 3, 1},
    {"Blattgröße", "Blattgröße", 9, 2, 3, 1},
    {"modelliert", "modelliert von", 0, 3, 3, 1},
    {"gezeichnet", "gezeichnet von", 3, 3, 3, 1},
    {"Datum", "Datum", 6, 3, 2, 1},
    {"geprüft", "geprüft von", 8, 3, 2, 1},
    {"geprüft am", "geprüft am", 10, 3, 2, 1},
    {"Auftraggeber", "ME", 0, 4, 4, 2},
    {"Benennung", "Benennung", 4, 4, 8, 1, true},
    {"Zeichnungsnummer", "Zeichnungsnummer", 4, 5, 8, 1, true},
}};

// In the regional format, as the sheet line of the window and the tool's scale box write it.
QString number(double value) {
  return QLocale().toString(value, 'g', 6);
}

}  // namespace

TitleBlockView::TitleBlockView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("schriftfeld"));
  setMinimumSize(460, 132);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TitleBlockView::sizeHint() const {
  return {520, 156};
}

void TitleBlockView::setDrawing(const DocumentData* drawing) {
  QMap<QString, QString> texts;
  if (drawing) {
    const Properties& drawn = drawing->rebuiltProperties;
    for (const Field& f : kTemplate) {
      if (f.property) {
        texts[QString::fromUtf8(f.label)] = QString::fromStdString(drawn.value(f.property));
        continue;
      }
      QStringList scales{number(drawing->sheet.scaleNumerator) + ':' +
                         number(drawing->sheet.scaleDenominator)};
      for (const char* name : {"Maßstab2", "Maßstab3"}) {
        const std::string value = drawn.value(name);
        if (!value.empty()) scales << QString::fromStdString(value);
      }
      texts[QString::fromUtf8(f.label)] = scales.join(QStringLiteral("  "));
    }
  }
  // Repainted only when a field changed: the window refreshes after every command.
  if (texts == texts_) return;
  texts_ = std::move(texts);
  update();
}

QString TitleBlockView::fieldText(const QString& label) const {
  return texts_.value(label);
}

void TitleBlockView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRectF frame = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
  p.fillRect(frame, Qt::white);
  const double cellWidth = frame.width() / kColumns;
  const double rowHeight = frame.height() / kRows;

  QFont labelFont = font();
  labelFont.setPointSizeF(6.5);
  QFont valueFont = font();
  valueFont.setPointSizeF(8.5);
  QFont prominentFont = valueFont;
  prominentFont.setPointSizeF(10);
  prominentFont.setBold(true);

  for (const Field& f : kTemplate) {
    const QRectF cell(frame.left() + f.column * cellWidth, frame.top() + f.row * rowHeight,
                      f.columns * cellWidth, f.rows * rowHeight);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(cell);

    p.setFont(labelFont);
    p.setPen(Qt::darkGray);
    const QRectF labelArea = cell.adjusted(3, 1, -3, 0);
    p.drawText(labelArea, Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8(f.label));

    const QFont& font = f.prominent ? prominentFont : valueFont;
    p.setFont(font);
    p.setPen(Qt::black);
    const QRectF valueArea = cell.adjusted(4, QFontMetricsF(labelFont).height(), -4, -1);
    const QString value = texts_.value(QString::fromUtf8(f.label));
    if (f.rows > 1) {
      // A tall cell wraps its text, as the template's multi-line notes do.
      p.drawText(valueArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, value);
    } else {
      p.drawText(valueArea, Qt::AlignLeft | Qt::AlignVCenter,
                 QFontMetrics(font).elidedText(value, Qt::ElideRight, int(valueArea.width())));
    }
  }
  p.setPen(QPen(Qt::black, 2));
  p.drawRect(frame);
}

}  // namespace bk::sim
