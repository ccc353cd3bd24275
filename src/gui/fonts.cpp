#include "gui/fonts.h"

#include <QStringList>

namespace bk::gui {

void installFontSubstitutions() {
  const QStringList lookAlikes{QStringLiteral("Microsoft Sans Serif"),
                               QStringLiteral("DejaVu Sans Condensed"),
                               QStringLiteral("DejaVu Sans")};
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), lookAlikes);
  QFont::insertSubstitutions(QStringLiteral("Tahoma"), lookAlikes);
}

QFont fontOf(const front::Font& font) {
  QFont qfont(QString::fromUtf8(font.family));
  qfont.setPointSizeF(font.points);
  qfont.setBold(font.bold);
  qfont.setItalic(font.italic);
  return qfont;
}

}  // namespace bk::gui
