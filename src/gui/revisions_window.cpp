#include "gui/revisions_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/revisions/frm_bk_aenderungen.h"
#include "gui/shell.h"

namespace bk::gui {

namespace {

QString controlName(Änderungsspalte spalte, int i) {
  return QString::fromStdString(änderungsControlName(spalte, i));
}

// Columns: index label, revision text (the widest), date, name.
constexpr int kIndexX = 8;
constexpr int kTextX = 56;
constexpr int kTextWidth = 124;
constexpr int kDateX = 184;
constexpr int kDateWidth = 66;
constexpr int kNameX = 254;
constexpr int kNameWidth = 82;
constexpr int kFirstRowY = 26;
constexpr int kRowStep = 24;

}  // namespace

RevisionsWindow::RevisionsWindow(Shell& shell, FrmBkÄnderungen& form)
    : FormWidget(QStringLiteral("frmBkÄnderungen"), QStringLiteral("Änderungen"), {344, 294}),
      shell_(shell),
      form_(form) {
  label(QStringLiteral("lblBkÄnderungen"), QStringLiteral("Änderungen:"),
        {kTextX, 6, kTextWidth, 16});
  label(QStringLiteral("lblBkDatum"), QStringLiteral("Datum:"), {kDateX, 6, kDateWidth, 16});
  label(QStringLiteral("lblBkName"), QStringLiteral("Name:"), {kNameX, 6, kNameWidth, 16});

  for (int i = 1; i <= kÄnderungszeilen; ++i) {
    const auto index = static_cast<std::size_t>(i - 1);
    const int y = kFirstRowY + kRowStep * (i - 1);
    const QString letter = QChar(u'a' + (i - 1));
    label(QStringLiteral("lblBkIndex") + letter, QStringLiteral("Index ") + letter,
          {kIndexX, y, kTextX - kIndexX - 2, 20});
    textBox(controlName(Änderungsspalte::Änderung, i), {kTextX, y, kTextWidth, 20},
            QStringLiteral("Änderung ") + letter, form_.txtBkÄnderung[index], {.selectAll = true});
    textBox(controlName(Änderungsspalte::Datum, i), {kDateX, y, kDateWidth, 20},
            QStringLiteral("Datum ") + letter, form_.txtBkDatum[index], {.selectAll = true});
    comboBox(controlName(Änderungsspalte::Name, i), {kNameX, y, kNameWidth, 20},
             QStringLiteral("Name ") + letter, form_.cmbBkÄnderungsName[index], true);
  }

  checkBox(QStringLiteral("chkGenPropÄnd"), QStringLiteral("Attribute erzeugen"),
           {kTextX, 222, 160, 20}, form_.chkGenPropÄnd);

  auto* eintragen = button(QStringLiteral("cmdBkÄndEintrag"),
                           QStringLiteral("Eintragen und Zurück"), {kTextX, 254, 124, 25});
  connect(eintragen, &QPushButton::clicked, this, [this] { cmdBkÄndEintrag_Click(); });
  auto* zurück = button(QStringLiteral("Zurück"), QStringLiteral("Zurück"), {206, 254, 130, 25});
  connect(zurück, &QPushButton::clicked, this, [this] { Zurück_Click(); });
  setDefaultButton(zurück);
}

// The way back follows the write only when the write ran to its end.
void RevisionsWindow::cmdBkÄndEintrag_Click() {
  if (shell_.run([this] { form_.cmdBkÄndEintrag_Click(); })) shell_.backFromRevisions();
}

void RevisionsWindow::Zurück_Click() {
  shell_.backFromRevisions();
}

}  // namespace bk::gui
