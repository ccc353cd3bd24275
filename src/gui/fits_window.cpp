#include "gui/fits_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/fits/frm_bk_passung.h"
#include "gui/shell.h"

namespace bk::gui {

namespace {

QString qt(const std::string& text) {
  return QString::fromStdString(text);
}

QString controlName(Passungsspalte spalte, int k) {
  return qt(passungsControlName(spalte, k));
}

}  // namespace

FitsWindow::FitsWindow(Shell& shell, FrmBkPassung& form)
    : FormWidget(QStringLiteral("frmBkPassung"), QStringLiteral("Passungen"), {455, 415}),
      shell_(shell),
      form_(form) {
  label(QStringLiteral("lblBkBemassung"), QStringLiteral("Bemassung"), {80, 16, 60, 16});
  label(QStringLiteral("lblBkPassung"), QStringLiteral("Passung"), {152, 16, 60, 16});

  for (int k = 1; k <= kPassungszeilen; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);
    const int line = 40 * k;
    const QString row = QString::number(k);
    // The two deviation boxes sit one above the other around the row's line.
    const int upperY = line - 8;
    const int lowerY = upperY + 19;

    // Each label is tied to its input, so assistive technology reads it with the input.
    label(QStringLiteral("lblBkPaßmaß") + row, QStringLiteral("Paßmaß ") + row, {16, line, 54, 19})
        ->setBuddy(textBox(controlName(Passungsspalte::Paßmaß, k), {72, line, 65, 19},
                           QStringLiteral("Paßmaß ") + row, form_.txtBkPaßmaß[i],
                           {.selectAll = true}));
    comboBox(controlName(Passungsspalte::Passung, k), {144, line, 57, 21},
             QStringLiteral("Passung ") + row, form_.cmbBkPassung[i], false);
    label(QStringLiteral("lblBkOAb") + row, QStringLiteral("Oberes Abmaß ") + row,
          {216, upperY, 94, 19})
        ->setBuddy(textBox(controlName(Passungsspalte::OAb, k), {312, upperY, 49, 19},
                           QStringLiteral("Oberes Abmaß ") + row, form_.txtBkOAb[i],
                           {.selectAll = true}));
    label(QStringLiteral("lblBkUAb") + row, QStringLiteral("Unteres Abmaß ") + row,
          {216, lowerY, 94, 19})
        ->setBuddy(textBox(controlName(Passungsspalte::UAb, k), {312, lowerY, 49, 19},
                           QStringLiteral("Unteres Abmaß ") + row, form_.txtBkUAb[i],
                           {.selectAll = true}));

    auto* aktual =
        button(QStringLiteral("cmdBkAktual") + row, QStringLiteral("Abmaße aktuallisieren"),
               {368, line - 8, 73, 33}, {}, QStringLiteral("Abmaße aktuallisieren ") + row);
    connect(aktual, &QPushButton::clicked, this, [this, k] { cmdBkAktual_Click(k); });
  }

  checkBox(QStringLiteral("chkGenPropPas"), QStringLiteral("Attribute erzeugen"),
           {72, 352, 160, 17}, form_.chkGenPropPas);

  auto* suchen =
      button(QStringLiteral("cmdBkPassuchen"), QStringLiteral("Passungen suchen"),
             {16, 384, 121, 25}, QStringLiteral("Es werden Passungen in der Zeichnung gesucht"));
  connect(suchen, &QPushButton::clicked, this, [this] { cmdBkPassuchen_Click(); });
  auto* eintragen = button(QStringLiteral("cmdBkPasEintrag"),
                           QStringLiteral("Eintragen und Zurück"), {160, 384, 129, 25},
                           QStringLiteral("Trägt die Angaben in die Dateieigenschaften ein und "
                                          "wechselt zurück zum Hauptformular"));
  connect(eintragen, &QPushButton::clicked, this, [this] { cmdBkPasEintrag_Click(); });
  auto* zurück = button(QStringLiteral("Zurück"), QStringLiteral("Zurück"), {312, 384, 129, 25},
                        QStringLiteral("Welchselt zurück zum Hauptformular"));
  connect(zurück, &QPushButton::clicked, this, [this] { Zurück_Click(); });
  setDefaultButton(zurück);
}

void FitsWindow::cmdBkAktual_Click(int k) {
  shell_.run([this, k] { form_.cmdBkAktual_Click(k); });
}

void FitsWindow::cmdBkPassuchen_Click() {
  shell_.run([this] { form_.cmdBkPassuchen_Click(); });
}

// The way back follows the write only when the write ran to its end.
void FitsWindow::cmdBkPasEintrag_Click() {
  if (shell_.run([this] { form_.cmdBkPasEintrag_Click(); })) shell_.backFromFits();
}

void FitsWindow::Zurück_Click() {
  shell_.backFromFits();
}

}  // namespace bk::gui
