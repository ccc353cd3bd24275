#include "gui/info_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "core/titleblock/catalogue.h"
#include "core/titleblock/frm_bk_info.h"
#include "gui/fonts.h"
#include "gui/shell.h"

namespace bk::gui {

namespace {

// The field column: one row every 24 pixels below the headline.
constexpr int kFirstRowY = 60;
constexpr int kRowStep = 24;
constexpr int kRowHeight = 20;
constexpr int kLabelX = 8;
constexpr int kLabelWidth = 140;
constexpr int kMarksX = 150;
constexpr int kMarksWidth = 108;
constexpr int kInputX = 262;
constexpr int kInputWidth = 190;
constexpr int kInlineX = 458;
constexpr int kInlineWidth = 150;
// The command buttons down the right side.
constexpr int kRightX = 616;
constexpr int kRightWidth = 175;

int rowY(int row) {
  return kFirstRowY + kRowStep * row;
}

// The screen row of a catalogue row: row 1 stands beside the document kind, rows 18 and 19
// share the scales' row with the sheet scale.
int screenRow(int feld) {
  if (feld == 1) return 0;
  if (feld <= 17) return feld - 1;
  if (feld <= 19) return 17;
  return feld - 2;
}

QRect rowRect(int row, int x, int width, int height = kRowHeight) {
  return {x, rowY(row), width, height};
}

// A label's caption as an input's name: without its colon and the blank before it.
QString withoutColon(const char* caption) {
  QString name = QString::fromUtf8(caption);
  if (name.endsWith(u':')) name.chop(1);
  return name.trimmed();
}

// How the field column shows each catalogue row's input.
struct Eingabe {
  int feld;
  const char* name;
  int x;
  int width;
  TextBoxStyle style;                    // text boxes
  bool selectAll = true;                 // combo boxes
  const char* accessibleName = nullptr;  // none: the row's label caption
};

const Eingabe kEingaben[] = {
    {1,
     "txtBKBlattgröße",
     kInputX + 126,
     64,
     {.locked = true, .centred = true},
     false,
     "Blattgröße"},
    {2, "txtBkBenennung", kInputX, kInputWidth, {.typingLimit = 25, .selectAll = true}},
    {3, "txtBkZeichnungsnummer", kInputX, kInputWidth, {.typingLimit = 15, .selectAll = true}},
    {4, "cmbBkModellierer", kInputX, kInputWidth, {}},
    {5, "cmbBkKonstrukteur", kInputX, kInputWidth, {}},
    {6, "txtBkDatum", kInputX, kInputWidth, {.selectAll = true}},
    {7, "cmbBkOberfläche", kInputX, kInputWidth, {}},
    {8, "txtBkStück", kInputX, kInputWidth, {.typingLimit = 6, .selectAll = true}},
    {9, "cmbBKWerkstoff", kInputX, kInputWidth, {}},
    {10, "txtBkRohmaße", kInputX, kInputWidth, {.selectAll = true}},
    {11, "cmbBkAuftraggeber", kInputX, kInputWidth, {}, false},
    {12, "txtBkGruppe", kInputX, kInputWidth, {.selectAll = true}},
    {13, "cmbBKLieferant", kInputX, kInputWidth, {}},
    {14, "txtBkBqsKürzel", kInputX, 56, {}, false, "Bezugsquellenschlüssel Kürzel"},
    {15, "txtBkBemerkung", kInputX, kInputWidth, {.selectAll = true}},
    {16, "txtBkVolumen", kInputX, 120, {.locked = true, .selectAll = true}},
    {17, "txtBkGewicht", kInputX, 120, {.locked = true, .selectAll = true}},
    {18, "cmbBkMaßstab2", kInputX + 64, 60, {}, true, "Maßstab 2"},
    {19, "cmbBkMaßstab3", kInputX + 130, 60, {}, true, "Maßstab 3"},
    {20, "txtBkDatumgepr", kInputX, kInputWidth, {.selectAll = true}},
    {21, "cmbBkKonstrukteurgepr", kInputX, kInputWidth, {}},
};

QString labelName(const char* controlName) {
  return QStringLiteral("lbl") + QString::fromUtf8(controlName).mid(3);
}

}  // namespace

InfoWindow::InfoWindow(Shell& shell, FrmBkInfo& form)
    : FormWidget(QStringLiteral("frmBkInfo"), QStringLiteral("Dateieigenschaften eintragen"),
                 {799, 552}),
      shell_(shell),
      form_(form) {
  auto* headline = label(QStringLiteral("lblBkÜberschrift"),
                         QStringLiteral("Eintragen der Dateieigenschaften in aktive Zeichnung und "
                                        "ref. Modell/Baugruppe oder in aktives Modell oder in "
                                        "aktive Baugruppe"),
                         {8, 4, 783, 50}, Qt::AlignCenter);
  headline->setWordWrap(true);
  headline->setFont(headlineFont());
  QPalette red = headline->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  headline->setPalette(red);

  buildFields();
  buildButtons();
}

void InfoWindow::buildFields() {
  // The document kind opens the column; the sheet size box stands to its right.
  auto* aktDokLabel = label(QStringLiteral("lblBkAktDok"), QStringLiteral("Aktive Dokumentart:"),
                            rowRect(0, kLabelX, kLabelWidth));
  auto* aktDok = textBox(QStringLiteral("txtBkAktDok"), rowRect(0, kInputX, 120),
                         QStringLiteral("Aktive Dokumentart"), form_.txtBkAktDok,
                         {.locked = true, .centred = true});
  // Each label is tied to its input, so assistive technology reads it with the input.
  aktDokLabel->setBuddy(aktDok);
  aktDok->setToolTip(
      QStringLiteral("Gibt die Art des aktiven Dokuments an beim Start des Programms"));

  const auto katalog = feldkatalog();
  for (const Eingabe& eingabe : kEingaben) {
    const auto found = std::ranges::find(katalog, eingabe.feld, &Titelblockfeld::nummer);
    if (found == katalog.end()) continue;
    const Titelblockfeld& feld = *found;
    const int row = screenRow(feld.nummer);
    const QString name = QString::fromUtf8(eingabe.name);
    const QString accessible = eingabe.accessibleName ? QString::fromUtf8(eingabe.accessibleName)
                                                      : withoutColon(feld.beschriftung);
    const QRect geometry = rowRect(row, eingabe.x, eingabe.width);
    QWidget* input = nullptr;
    std::visit(
        [&](auto member) {
          auto& control = form_.*member;
          if constexpr (std::is_same_v<std::decay_t<decltype(control)>, TextBox>) {
            input = textBox(name, geometry, accessible, control, eingabe.style);
          } else {
            input = comboBox(name, geometry, accessible, control, eingabe.selectAll);
          }
        },
        feld.control);
    // One label per row: the scales' row is labelled once, by its first input.
    QLabel* rowLabel = nullptr;
    if (*feld.beschriftung && feld.nummer != 19) {
      rowLabel = label(labelName(eingabe.name), QString::fromUtf8(feld.beschriftung),
                       rowRect(row, kLabelX, kLabelWidth));
      rowLabel->setBuddy(input);
    }
    if (*feld.dokumentarten) {
      label(labelName(eingabe.name) + QStringLiteral("Art"), QString::fromUtf8(feld.dokumentarten),
            rowRect(row, kMarksX, kMarksWidth));
    }
    if (feld.nummer == 14) {
      // The key's long text, chosen from the list, stands beside the key.
      comboBox(QStringLiteral("cmbBKBQS"), rowRect(row, kInputX + 62, 284),
               QStringLiteral("Bezugsquellenschlüssel Langtext"), form_.cmbBKBQS, true);
    }
    if (feld.nummer == 18) {
      // The sheet scale opens the scales' row; it comes from the drawing, not typed.
      auto* maßstab1 = textBox(QStringLiteral("txtBkMaßstab1"), rowRect(row, kInputX, 58),
                               QStringLiteral("Maßstab 1"), form_.txtBkMaßstab1, {.locked = true});
      // The scales' label stands before the first of the three.
      if (rowLabel) rowLabel->setBuddy(maßstab1);
    }
  }

  label(QStringLiteral("lblBkRohmaßeHinweis"), QStringLiteral("(Länge/Breite/Höhe)"),
        rowRect(screenRow(10), kInlineX + 30, 120));
  label(QStringLiteral("lblBkVolumenEinheit"), QStringLiteral("cm³"),
        rowRect(screenRow(16), kInputX + 126, 60));
  label(QStringLiteral("lblBkGewichtEinheit"), QStringLiteral("Gramm"),
        rowRect(screenRow(17), kInputX + 126, 60));

  // The referenced or active document and configuration, upper right.
  auto* aktModLabel = label(QStringLiteral("lblBkAktMod"),
                            QStringLiteral("referenzierte/s bzw.aktive/s Model/Baugruppe:"),
                            {470, rowY(0), 321, 16});
  aktModLabel->setBuddy(textBox(QStringLiteral("txtBkAktMod"), {470, rowY(0) + 17, 321, kRowHeight},
                                QStringLiteral("referenzierte/s bzw.aktive/s Model/Baugruppe"),
                                form_.txtBkAktMod, {.locked = true}));
  auto* aktKonfLabel = label(QStringLiteral("lblBkAktKonf"),
                             QStringLiteral("referenzierte bzw. aktive Konfiguration:"),
                             {470, rowY(2) - 2, 321, 16});
  auto* aktKonf = textBox(QStringLiteral("txtBkAktKonf"), {470, rowY(2) + 15, 321, kRowHeight},
                          QStringLiteral("referenzierte bzw. aktive Konfiguration"),
                          form_.txtBkAktKonf, {.locked = true});
  aktKonfLabel->setBuddy(aktKonf);
  aktKonf->setToolTip(QStringLiteral(
      "Gibt das referenzierte Modell bzw. Baugruppe und die verwendete Konfiguration an"));
}

void InfoWindow::buildButtons() {
  auto connectTo = [this](QPushButton* button, void (InfoWindow::*handler)()) {
    connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
  };

  auto* eintragenBeenden = button(
      QStringLiteral("cmdBkEintragenBeenden"),
      QStringLiteral("Werte in Zeichnung und referenziertes SWX Dokument (Modell, Baugruppe) "
                     "eintragen"),
      {kRightX, 150, kRightWidth, 52},
      QStringLiteral("trägt die eingegebenen Werte in die aktive SW-Zeichnung und in das "
                     "referenziertes Dokument ein"));
  connectTo(eintragenBeenden, &InfoWindow::cmdBkEintragenBeenden_Click);
  setDefaultButton(eintragenBeenden);

  connectTo(button(QStringLiteral("cmdBkEintragen"),
                   QStringLiteral("Werte in aktives SWX-Dokument eintragen"),
                   {kRightX, 206, kRightWidth, 38},
                   QStringLiteral("trägt die eingegebenen Werte in das/die aktive "
                                  "SW-Model/Baugruppe ein")),
            &InfoWindow::cmdBkEintragen_Click);
  connectTo(button(QStringLiteral("cmdBKTabbearb"),
                   QStringLiteral("Tabelle für Auswahlfelder bearbeiten"),
                   {kRightX, 248, kRightWidth, 38}),
            &InfoWindow::cmdBKTabbearb_Click);
  connectTo(
      button(QStringLiteral("cmdBkAuslesen"), QStringLiteral("Werte aus aktivem SW-Dokument lesen"),
             {kRightX, 290, kRightWidth, 38},
             QStringLiteral("liest die vorhandenen Werte aus der Dateiinfo des aktiven "
                            "Dokuments aus")),
      &InfoWindow::cmdBkAuslesen_Click);
  connectTo(button(QStringLiteral("cmdBkTabAktual"),
                   QStringLiteral("Daten in Auswahlfeldern aktuallisieren"),
                   {kRightX, 332, kRightWidth, 38},
                   QStringLiteral("aktuallisiert die Daten der Auswahlfelder")),
            &InfoWindow::cmdBkTabAktual_Click);

  auto* exit = button(QStringLiteral("cmdExit"), QStringLiteral("Beenden"),
                      {kRightX, 376, kRightWidth, 40}, QStringLiteral("Beendet das Programm"));
  exit->setFont(exitFont());
  QPalette shadow = exit->palette();
  shadow.setColor(QPalette::Button, shadow.color(QPalette::Dark));
  exit->setPalette(shadow);
  connectTo(exit, &InfoWindow::cmdExit_Click);

  checkBox(QStringLiteral("chkGenProp"), QStringLiteral("Attribute erzeugen"),
           {kRightX + 4, 424, kRightWidth - 4, 20}, form_.chkGenProp);
  checkBox(QStringLiteral("chkRebuild"), QStringLiteral("automatisches Rebuild"),
           {kRightX + 4, 446, kRightWidth - 4, 20}, form_.chkRebuild);

  connectTo(
      button(QStringLiteral("Änderungen"), QStringLiteral("Änderungen"),
             {kRightX, 476, kRightWidth, 28}, QStringLiteral("Wechselt zum Formular Änderungen")),
      &InfoWindow::Änderungen_Click);
  connectTo(
      button(QStringLiteral("Passungen"), QStringLiteral("Passungen"),
             {kRightX, 510, kRightWidth, 28}, QStringLiteral("Wechselt zum Formular Passungen")),
      &InfoWindow::Passungen_Click);

  // Inline buttons, right of the field they serve.
  connectTo(button(QStringLiteral("cmdAutoDate"), QStringLiteral("aktuelles Datum eintragen"),
                   rowRect(screenRow(6), kInlineX, kInlineWidth),
                   QStringLiteral("trägt das aktuelle Datum ein"),
                   QStringLiteral("aktuelles Datum eintragen, Datum")),
            &InfoWindow::cmdAutoDate_Click);
  connectTo(button(QStringLiteral("cmdBkDichte"), QStringLiteral("Dichte ins Modell eintragen"),
                   rowRect(screenRow(9), kInlineX, kInlineWidth),
                   QStringLiteral("Trägt die Dichte der ensprechenden Werkstoffwahl in das "
                                  "Modell ein")),
            &InfoWindow::cmdBkDichte_Click);
  connectTo(
      button(QStringLiteral("cmdBKDrm"), QStringLiteral("Ø"), rowRect(screenRow(10), kInlineX, 26),
             QStringLiteral("Trägt das Ø-Symbol in das Textfeld ein"),
             QStringLiteral("Ø-Symbol eintragen")),
      &InfoWindow::cmdBKDrm_Click);
  connectTo(button(QStringLiteral("cmdBkVolumen"),
                   QStringLiteral("Volumen und Gewicht des referenzierte/n Modells/Baugruppe "
                                  "auslesen"),
                   rowRect(screenRow(16), kInlineX, kInlineWidth, kRowStep + kRowHeight),
                   QStringLiteral("Volumen und Gewicht wird aus dem referenzierten "
                                  "Modell/Baugruppe gelesen")),
            &InfoWindow::cmdBkVolumen_Click);
  connectTo(button(QStringLiteral("cmdAutoDate2"), QStringLiteral("aktuelles Datum eintragen"),
                   rowRect(screenRow(20), kInlineX, kInlineWidth),
                   QStringLiteral("trägt das aktuelle Datum ein"),
                   QStringLiteral("aktuelles Datum eintragen, geprüft am")),
            &InfoWindow::cmdAutoDate2_Click);
}

void InfoWindow::cmdBkEintragenBeenden_Click() {
  shell_.run([this] { form_.cmdBkEintragenBeenden_Click(); });
}

void InfoWindow::cmdBkEintragen_Click() {
  shell_.run([this] { form_.cmdBkEintragen_Click(); });
}

void InfoWindow::cmdBKTabbearb_Click() {
  shell_.run([this] { form_.cmdBKTabbearb_Click(); });
}

void InfoWindow::cmdBkAuslesen_Click() {
  shell_.run([this] { form_.cmdBkAuslesen_Click(); });
}

void InfoWindow::cmdBkTabAktual_Click() {
  shell_.run([this] { form_.cmdBkTabAktual_Click(); });
}

void InfoWindow::cmdExit_Click() {
  shell_.exit();
}

void InfoWindow::Änderungen_Click() {
  shell_.showRevisions();
}

void InfoWindow::Passungen_Click() {
  shell_.showFits();
}

void InfoWindow::cmdAutoDate_Click() {
  shell_.run([this] { form_.cmdAutoDate_Click(); });
}

void InfoWindow::cmdBkDichte_Click() {
  shell_.run([this] { form_.cmdBkDichte_Click(); });
}

void InfoWindow::cmdBKDrm_Click() {
  shell_.run([this] { form_.cmdBKDrm_Click(); });
}

void InfoWindow::cmdBkVolumen_Click() {
  shell_.run([this] { form_.cmdBkVolumen_Click(); });
}

void InfoWindow::cmdAutoDate2_Click() {
  shell_.run([this] { form_.cmdAutoDate2_Click(); });
}

}  // namespace bk::gui
