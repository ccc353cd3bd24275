#include "gui/fonts.h"

#include <QStringList>

namespace bk::gui {

namespace {
const QString kMsSansSerif = QStringLiteral("MS Sans Serif");
const QString kTahoma = QStringLiteral("Tahoma");
}  // namespace

void installFontSubstitutions() {
  const QStringList lookAlikes{QStringLiteral("Microsoft Sans Serif"),
                               QStringLiteral("DejaVu Sans Condensed"),
                               QStringLiteral("DejaVu Sans")};
  QFont::insertSubstitutions(kMsSansSerif, lookAlikes);
  QFont::insertSubstitutions(kTahoma, lookAlikes);
}

QFont formFont() {
  QFont font(kMsSansSerif);
  font.setPointSizeF(8.0);
  return font;
}

QFont headlineFont() {
  QFont font(kTahoma);
  font.setPointSizeF(14.25);
  font.setBold(true);
  font.setItalic(true);
  return font;
}

QFont exitFont() {
  QFont font(kMsSansSerif);
  font.setPointSizeF(13.5);
  font.setBold(true);
  return font;
}

}  // namespace bk::gui
