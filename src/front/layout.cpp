#include "front/layout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/compare/frm_bk_vergleich.h"
#include "core/fits/frm_bk_passung.h"
#include "core/revisions/frm_bk_aenderungen.h"

namespace bk::front {

namespace {

// Small builders, so that each window reads as a list of its controls.
Control label(std::string name, std::string caption, Rect rect) {
  Control c;
  c.name = std::move(name);
  c.kind = Kind::Label;
  c.caption = std::move(caption);
  c.rect = rect;
  return c;
}

struct InputStyle {
  int typingLimit = 0;
  bool selectAll = false;
  bool locked = false;
  bool centred = false;
  std::string toolTip = {};
};

Control input(Kind kind, std::string name, Rect rect, std::string accessibleName,
              InputStyle style = {}) {
  Control c;
  c.name = std::move(name);
  c.kind = kind;
  c.rect = rect;
  c.accessibleName = std::move(accessibleName);
  c.typingLimit = style.typingLimit;
  c.selectAll = style.selectAll;
  c.locked = style.locked;
  c.centred = style.centred;
  c.toolTip = std::move(style.toolTip);
  return c;
}

Control textBox(std::string name, Rect rect, std::string accessibleName, InputStyle style = {}) {
  return input(Kind::TextBox, std::move(name), rect, std::move(accessibleName), std::move(style));
}

Control comboBox(std::string name, Rect rect, std::string accessibleName, bool selectAll) {
  return input(Kind::ComboBox, std::move(name), rect, std::move(accessibleName),
               {.selectAll = selectAll});
}

Control button(std::string name, std::string caption, Rect rect, std::string toolTip = {},
               std::string accessibleName = {}) {
  Control c;
  c.name = std::move(name);
  c.kind = Kind::Button;
  c.rect = rect;
  c.accessibleName = accessibleName.empty() ? caption : std::move(accessibleName);
  c.caption = std::move(caption);
  c.toolTip = std::move(toolTip);
  return c;
}

Control checkBox(std::string name, std::string caption, Rect rect) {
  Control c;
  c.name = std::move(name);
  c.kind = Kind::CheckBox;
  c.rect = rect;
  c.caption = caption;
  c.accessibleName = std::move(caption);
  return c;
}

// ---- the main window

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

constexpr const char* kAlle = "( B ) , ( M ) , ( Z )";
constexpr const char* kMZ = "( M ) , ( Z )";
constexpr const char* kZ = "( Z )";

Rect row(int screenRow, int x, int width, int height = kRowHeight) {
  return {x, kFirstRowY + kRowStep * screenRow, width, height};
}

// One row of the field column: the kind marks, the label just before its input, the input.
void field(std::vector<Control>& cs, int screenRow, const std::string& name,
           const std::string& caption, const char* marks, Control in) {
  const std::string stem = name.substr(3);
  if (*marks)
    cs.push_back(label("lbl" + stem + "Art", marks, row(screenRow, kMarksX, kMarksWidth)));
  if (!caption.empty()) {
    cs.push_back(label("lbl" + stem, caption, row(screenRow, kLabelX, kLabelWidth)));
  }
  cs.push_back(std::move(in));
}

Control text(int screenRow, std::string name, std::string accessibleName, InputStyle style,
             int x = kInputX, int width = kInputWidth) {
  return textBox(std::move(name), row(screenRow, x, width), std::move(accessibleName),
                 std::move(style));
}

Control combo(int screenRow, std::string name, std::string accessibleName, bool selectAll = true,
              int x = kInputX, int width = kInputWidth) {
  return comboBox(std::move(name), row(screenRow, x, width), std::move(accessibleName), selectAll);
}

Layout makeInfo() {
  Layout l{WindowId::Info,          "frmBkInfo", "Dateieigenschaften eintragen", 799, 552,
           "cmdBkEintragenBeenden", {}};
  auto& cs = l.controls;
  const InputStyle sel{.selectAll = true};

  Control headline = label("lblBkÜberschrift",
                           "Eintragen der Dateieigenschaften in aktive Zeichnung und ref. "
                           "Modell/Baugruppe oder in aktives Modell oder in aktive Baugruppe",
                           {8, 4, 783, 50});
  headline.font = kHeadlineFont;
  headline.centred = true;
  headline.wrap = true;
  headline.red = true;
  cs.push_back(std::move(headline));

  // The document kind opens the column; the sheet size box stands to its right.
  cs.push_back(label("lblBkAktDok", "Aktive Dokumentart:", row(0, kLabelX, kLabelWidth)));
  cs.push_back(text(0, "txtBkAktDok", "Aktive Dokumentart",
                    {.locked = true,
                     .centred = true,
                     .toolTip = "Gibt die Art des aktiven Dokuments an beim Start des Programms"},
                    kInputX, 120));
  cs.push_back(text(0, "txtBKBlattgröße", "Blattgröße", {.locked = true, .centred = true},
                    kInputX + 126, 64));

  field(cs, 1, "txtBkBenennung", "Benennung:", kAlle,
        text(1, "txtBkBenennung", "Benennung", {.typingLimit = 25, .selectAll = true}));
  field(
      cs, 2, "txtBkZeichnungsnummer", "Zeichnungsnummer:", kAlle,
      text(2, "txtBkZeichnungsnummer", "Zeichnungsnummer", {.typingLimit = 15, .selectAll = true}));
  field(cs, 3, "cmbBkModellierer", "modelliert von:", kAlle,
        combo(3, "cmbBkModellierer", "modelliert von"));
  field(cs, 4, "cmbBkKonstrukteur", "gezeichnet von:", kAlle,
        combo(4, "cmbBkKonstrukteur", "gezeichnet von"));
  field(cs, 5, "txtBkDatum", "Datum:", kZ, text(5, "txtBkDatum", "Datum", sel));
  cs.push_back(button("cmdAutoDate", "aktuelles Datum eintragen", row(5, kInlineX, kInlineWidth),
                      "trägt das aktuelle Datum ein", "aktuelles Datum eintragen, Datum"));
  field(cs, 6, "cmbBkOberfläche", "Oberfläche:", kZ, combo(6, "cmbBkOberfläche", "Oberfläche"));
  field(cs, 7, "txtBkStück", "Stück:", kZ,
        text(7, "txtBkStück", "Stück", {.typingLimit = 6, .selectAll = true}));
  field(cs, 8, "cmbBKWerkstoff", "Werkstoff:", kMZ, combo(8, "cmbBKWerkstoff", "Werkstoff"));
  cs.push_back(button("cmdBkDichte", "Dichte ins Modell eintragen", row(8, kInlineX, kInlineWidth),
                      "Trägt die Dichte der ensprechenden Werkstoffwahl in das Modell ein"));
  field(cs, 9, "txtBkRohmaße", "Rohmaße:", kMZ, text(9, "txtBkRohmaße", "Rohmaße", sel));
  cs.push_back(button("cmdBKDrm", "Ø", row(9, kInlineX, 26),
                      "Trägt das Ø-Symbol in das Textfeld ein", "Ø-Symbol eintragen"));
  cs.push_back(label("lblBkRohmaßeHinweis", "(Länge/Breite/Höhe)", row(9, kInlineX + 30, 120)));
  field(cs, 10, "cmbBkAuftraggeber", "Auftraggeber:", kZ,
        combo(10, "cmbBkAuftraggeber", "Auftraggeber", false));
  field(cs, 11, "txtBkGruppe", "Gruppe:", kZ, text(11, "txtBkGruppe", "Gruppe", sel));
  field(cs, 12, "cmbBKLieferant", "Lieferant:", kMZ, combo(12, "cmbBKLieferant", "Lieferant"));
  field(cs, 13, "txtBkBqsKürzel", "Bezugsquellenschlüssel:", kMZ,
        text(13, "txtBkBqsKürzel", "Bezugsquellenschlüssel Kürzel", {}, kInputX, 56));
  // The key's long text, chosen from the list, stands beside the key.
  cs.push_back(combo(13, "cmbBKBQS", "Bezugsquellenschlüssel Langtext", true, kInputX + 62, 284));
  field(cs, 14, "txtBkBemerkung", "Bemerkung:", kAlle,
        text(14, "txtBkBemerkung", "Bemerkung", sel));
  field(cs, 15, "txtBkVolumen", "Volumen:", kAlle,
        text(15, "txtBkVolumen", "Volumen", {.selectAll = true, .locked = true}, kInputX, 120));
  cs.push_back(label("lblBkVolumenEinheit", "cm³", row(15, kInputX + 126, 60)));
  cs.push_back(button("cmdBkVolumen",
                      "Volumen und Gewicht des referenzierte/n Modells/Baugruppe auslesen",
                      row(15, kInlineX, kInlineWidth, kRowStep + kRowHeight),
                      "Volumen und Gewicht wird aus dem referenzierten Modell/Baugruppe gelesen"));
  field(cs, 16, "txtBkGewicht", "Gewicht:", kAlle,
        text(16, "txtBkGewicht", "Gewicht", {.selectAll = true, .locked = true}, kInputX, 120));
  cs.push_back(label("lblBkGewichtEinheit", "Gramm", row(16, kInputX + 126, 60)));
  // The scales' row, labelled once: the sheet scale from the drawing, then the two typed ones.
  cs.push_back(label("lblBkMaßstab1", "Maßstäbe:", row(17, kLabelX, kLabelWidth)));
  cs.push_back(text(17, "txtBkMaßstab1", "Maßstab 1", {.locked = true}, kInputX, 58));
  cs.push_back(combo(17, "cmbBkMaßstab2", "Maßstab 2", true, kInputX + 64, 60));
  cs.push_back(combo(17, "cmbBkMaßstab3", "Maßstab 3", true, kInputX + 130, 60));
  field(cs, 18, "txtBkDatumgepr", "geprüft am :", "",
        text(18, "txtBkDatumgepr", "geprüft am", sel));
  cs.push_back(button("cmdAutoDate2", "aktuelles Datum eintragen", row(18, kInlineX, kInlineWidth),
                      "trägt das aktuelle Datum ein", "aktuelles Datum eintragen, geprüft am"));
  field(cs, 19, "cmbBkKonstrukteurgepr", "geprüft von :", "",
        combo(19, "cmbBkKonstrukteurgepr", "geprüft von"));

  // The referenced or active document and configuration, upper right.
  cs.push_back(label("lblBkAktMod",
                     "referenzierte/s bzw.aktive/s Model/Baugruppe:", {470, kFirstRowY, 321, 16}));
  cs.push_back(textBox("txtBkAktMod", {470, kFirstRowY + 17, 321, kRowHeight},
                       "referenzierte/s bzw.aktive/s Model/Baugruppe", {.locked = true}));
  cs.push_back(label("lblBkAktKonf", "referenzierte bzw. aktive Konfiguration:",
                     {470, kFirstRowY + 2 * kRowStep - 2, 321, 16}));
  cs.push_back(textBox(
      "txtBkAktKonf", {470, kFirstRowY + 2 * kRowStep + 15, 321, kRowHeight},
      "referenzierte bzw. aktive Konfiguration",
      {.locked = true,
       .toolTip =
           "Gibt das referenzierte Modell bzw. Baugruppe und die verwendete Konfiguration an"}));

  // The command buttons down the right side.
  cs.push_back(
      button("cmdBkEintragenBeenden",
             "Werte in Zeichnung und referenziertes SWX Dokument (Modell, Baugruppe) eintragen",
             {kRightX, 150, kRightWidth, 52},
             "trägt die eingegebenen Werte in die aktive SW-Zeichnung und in das referenziertes "
             "Dokument ein"));
  cs.push_back(button("cmdBkEintragen", "Werte in aktives SWX-Dokument eintragen",
                      {kRightX, 206, kRightWidth, 38},
                      "trägt die eingegebenen Werte in das/die aktive SW-Model/Baugruppe ein"));
  cs.push_back(button("cmdBKTabbearb", "Tabelle für Auswahlfelder bearbeiten",
                      {kRightX, 248, kRightWidth, 38}));
  cs.push_back(button("cmdBkAuslesen", "Werte aus aktivem SW-Dokument lesen",
                      {kRightX, 290, kRightWidth, 38},
                      "liest die vorhandenen Werte aus der Dateiinfo des aktiven Dokuments aus"));
  cs.push_back(button("cmdBkTabAktual", "Daten in Auswahlfeldern aktuallisieren",
                      {kRightX, 332, kRightWidth, 38},
                      "aktuallisiert die Daten der Auswahlfelder"));
  Control exit =
      button("cmdExit", "Beenden", {kRightX, 376, kRightWidth, 40}, "Beendet das Programm");
  exit.font = kExitFont;
  exit.shadowBack = true;
  cs.push_back(std::move(exit));
  cs.push_back(
      checkBox("chkGenProp", "Attribute erzeugen", {kRightX + 4, 424, kRightWidth - 4, 20}));
  cs.push_back(
      checkBox("chkRebuild", "automatisches Rebuild", {kRightX + 4, 446, kRightWidth - 4, 20}));
  cs.push_back(button("Änderungen", "Änderungen", {kRightX, 476, kRightWidth, 28},
                      "Wechselt zum Formular Änderungen"));
  cs.push_back(button("Passungen", "Passungen", {kRightX, 510, kRightWidth, 28},
                      "Wechselt zum Formular Passungen"));
  // Beside the write buttons, in the column's free rows; last, so no other control's place in
  // the tab order or its identifier changes.
  cs.push_back(button("cmdBkVergleichen", "Vergleichen", row(6, kInlineX, kInlineWidth),
                      "Zeigt Feld für Feld Hauptfenster, aktives Dokument und referenziertes "
                      "Modell nebeneinander"));
  cs.push_back(button("cmdBkRückgängig", "Rückgängig", row(7, kInlineX, kInlineWidth),
                      "Setzt die Dokumente auf den Stand vor dem letzten Eintragen zurück"));
  return l;
}

// ---- the fits window

Layout makeFits() {
  Layout l{WindowId::Fits, "frmBkPassung", "Passungen", 455, 415, "Zurück", {}};
  auto& cs = l.controls;
  cs.push_back(label("lblBkBemassung", "Bemassung", {80, 16, 60, 16}));
  cs.push_back(label("lblBkPassung", "Passung", {152, 16, 60, 16}));
  for (int k = 1; k <= kPassungszeilen; ++k) {
    // Row k's line lies at 40·k; the two deviation boxes sit one above the other around it.
    const int line = 40 * k;
    const int upperY = line - 8;
    const int lowerY = upperY + 19;
    const std::string n = std::to_string(k);
    cs.push_back(label("lblBkPaßmaß" + n, "Paßmaß " + n, {16, line, 54, 19}));
    cs.push_back(textBox(passungsControlName(Passungsspalte::Paßmaß, k), {72, line, 65, 19},
                         "Paßmaß " + n, {.selectAll = true}));
    cs.push_back(comboBox(passungsControlName(Passungsspalte::Passung, k), {144, line, 57, 21},
                          "Passung " + n, false));
    cs.push_back(label("lblBkOAb" + n, "Oberes Abmaß " + n, {216, upperY, 94, 19}));
    cs.push_back(textBox(passungsControlName(Passungsspalte::OAb, k), {312, upperY, 49, 19},
                         "Oberes Abmaß " + n, {.selectAll = true}));
    cs.push_back(label("lblBkUAb" + n, "Unteres Abmaß " + n, {216, lowerY, 94, 19}));
    cs.push_back(textBox(passungsControlName(Passungsspalte::UAb, k), {312, lowerY, 49, 19},
                         "Unteres Abmaß " + n, {.selectAll = true}));
    cs.push_back(button("cmdBkAktual" + n, "Abmaße aktuallisieren", {368, line - 8, 73, 33}, {},
                        "Abmaße aktuallisieren " + n));
  }
  cs.push_back(checkBox("chkGenPropPas", "Attribute erzeugen", {72, 352, 160, 17}));
  cs.push_back(button("cmdBkPassuchen", "Passungen suchen", {16, 384, 121, 25},
                      "Es werden Passungen in der Zeichnung gesucht"));
  cs.push_back(button("cmdBkPasEintrag", "Eintragen und Zurück", {160, 384, 129, 25},
                      "Trägt die Angaben in die Dateieigenschaften ein und wechselt zurück zum "
                      "Hauptformular"));
  cs.push_back(
      button("Zurück", "Zurück", {312, 384, 129, 25}, "Welchselt zurück zum Hauptformular"));
  return l;
}

// ---- the revisions window

Layout makeRevisions() {
  Layout l{WindowId::Revisions, "frmBkÄnderungen", "Änderungen", 344, 294, "Zurück", {}};
  auto& cs = l.controls;
  // Columns: index label, revision text (the widest), date, name.
  constexpr int kIndexX = 8;
  constexpr int kTextX = 56;
  constexpr int kTextWidth = 124;
  constexpr int kDateX = 184;
  constexpr int kDateWidth = 66;
  constexpr int kNameX = 254;
  constexpr int kNameWidth = 82;
  cs.push_back(label("lblBkÄnderungen", "Änderungen:", {kTextX, 6, kTextWidth, 16}));
  cs.push_back(label("lblBkDatum", "Datum:", {kDateX, 6, kDateWidth, 16}));
  cs.push_back(label("lblBkName", "Name:", {kNameX, 6, kNameWidth, 16}));
  for (int i = 1; i <= kÄnderungszeilen; ++i) {
    const int y = 26 + 24 * (i - 1);
    const std::string letter(1, static_cast<char>('a' + (i - 1)));
    cs.push_back(
        label("lblBkIndex" + letter, "Index " + letter, {kIndexX, y, kTextX - kIndexX - 2, 20}));
    cs.push_back(textBox(änderungsControlName(Änderungsspalte::Änderung, i),
                         {kTextX, y, kTextWidth, 20}, "Änderung " + letter, {.selectAll = true}));
    cs.push_back(textBox(änderungsControlName(Änderungsspalte::Datum, i),
                         {kDateX, y, kDateWidth, 20}, "Datum " + letter, {.selectAll = true}));
    cs.push_back(comboBox(änderungsControlName(Änderungsspalte::Name, i),
                          {kNameX, y, kNameWidth, 20}, "Name " + letter, true));
  }
  cs.push_back(checkBox("chkGenPropÄnd", "Attribute erzeugen", {kTextX, 222, 160, 20}));
  cs.push_back(button("cmdBkÄndEintrag", "Eintragen und Zurück", {kTextX, 254, 124, 25}));
  cs.push_back(button("Zurück", "Zurück", {206, 254, 130, 25}));
  return l;
}

// ---- the compare window

Layout makeCompare() {
  Layout l{WindowId::Compare, "frmBkVergleich", "Vergleichen", 880, 580, "Zurück", {}};
  auto& cs = l.controls;
  constexpr int kLabelX = 8;
  constexpr int kRight = 872;
  constexpr int kNameWidth = 140;
  constexpr int kWertWidth = 165;
  constexpr int kFensterX = kLabelX + kNameWidth + 4;
  constexpr int kDokumentX = kFensterX + kWertWidth + 4;
  constexpr int kModellX = kDokumentX + kWertWidth + 4;
  constexpr int kAbweichungX = kModellX + kWertWidth + 4;
  constexpr int kAbweichungWidth = 110;
  constexpr int kUneinigX = kAbweichungX + kAbweichungWidth + 4;
  constexpr int kUneinigWidth = kRight - kUneinigX;
  constexpr int kErsteZeile = 78;
  cs.push_back(textBox("txtVglDokumente", {kLabelX, 8, kRight - kLabelX, 20},
                       "Verglichene Dokumente", {.locked = true}));
  cs.push_back(
      textBox("txtVglBefund", {kLabelX, 32, kRight - kLabelX, 20}, "Befund", {.locked = true}));
  cs.push_back(label("lblVglFeld", "Feld", {kLabelX, 58, kNameWidth, 16}));
  cs.push_back(label("lblVglFenster", "Hauptfenster", {kFensterX, 58, kWertWidth, 16}));
  cs.push_back(label("lblVglDokument", "aktives Dokument", {kDokumentX, 58, kWertWidth, 16}));
  cs.push_back(label("lblVglModell", "referenziertes Modell", {kModellX, 58, kWertWidth, 16}));
  cs.push_back(
      label("lblVglAbweichung", "weicht ab von", {kAbweichungX, 58, kAbweichungWidth, 16}));
  cs.push_back(
      label("lblVglZeichnungModell", "Zeichnung/Modell", {kUneinigX, 58, kUneinigWidth, 16}));
  const struct {
    Vergleichsspalte spalte;
    int x;
    int width;
    const char* name;
  } spalten[] = {
      {Vergleichsspalte::Fenster, kFensterX, kWertWidth, "Hauptfenster"},
      {Vergleichsspalte::Dokument, kDokumentX, kWertWidth, "aktives Dokument"},
      {Vergleichsspalte::Modell, kModellX, kWertWidth, "referenziertes Modell"},
      {Vergleichsspalte::Abweichung, kAbweichungX, kAbweichungWidth, "Hauptfenster weicht ab von"},
      {Vergleichsspalte::ZeichnungModell, kUneinigX, kUneinigWidth, "Zeichnung und Modell"},
  };
  for (int k = 1; k <= kVergleichszeilen; ++k) {
    const int y = kErsteZeile + 22 * (k - 1);
    const std::string feld = vergleichsFeldname(k);
    cs.push_back(label("lblVgl" + std::to_string(k), feld, {kLabelX, y, kNameWidth, 20}));
    for (const auto& s : spalten) {
      cs.push_back(textBox(vergleichsControlName(s.spalte, k), {s.x, y, s.width, 20},
                           feld + ", " + s.name, {.locked = true}));
    }
  }
  cs.push_back(
      button("Zurück", "Zurück", {832 - 130, 548, 130, 25}, "Wechselt zurück zum Hauptformular"));
  return l;
}

}  // namespace

const Control* Layout::find(std::string_view control) const {
  const auto it = std::ranges::find(controls, control, &Control::name);
  return it == controls.end() ? nullptr : &*it;
}

int Layout::controlId(std::string_view control) const {
  const auto it = std::ranges::find(controls, control, &Control::name);
  return it == controls.end() ? 0 : kFirstControlId + static_cast<int>(it - controls.begin());
}

const Control* Layout::byId(int id) const {
  const int index = id - kFirstControlId;
  if (index < 0 || index >= static_cast<int>(controls.size())) return nullptr;
  return &controls[static_cast<std::size_t>(index)];
}

const Layout& infoLayout() {
  static const Layout l = makeInfo();
  return l;
}

const Layout& fitsLayout() {
  static const Layout l = makeFits();
  return l;
}

const Layout& revisionsLayout() {
  static const Layout l = makeRevisions();
  return l;
}

const Layout& compareLayout() {
  static const Layout l = makeCompare();
  return l;
}

const Layout& layout(WindowId window) {
  switch (window) {
    case WindowId::Compare:
      return compareLayout();
    case WindowId::Fits:
      return fitsLayout();
    case WindowId::Revisions:
      return revisionsLayout();
    case WindowId::Info:
      break;
  }
  return infoLayout();
}

int scaled(int length, int dpi) {
  return static_cast<int>(std::lround(static_cast<double>(length) * dpi / 96.0));
}

Rect scaled(const Rect& r, int dpi) {
  // Edges are scaled, not sizes, so that neighbours that touch at 96 dpi still touch.
  const int left = scaled(r.x, dpi);
  const int top = scaled(r.y, dpi);
  return {left, top, scaled(r.x + r.width, dpi) - left, scaled(r.y + r.height, dpi) - top};
}

}  // namespace bk::front
