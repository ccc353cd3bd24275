#pragma once

// The names the office's drawing templates, part templates and documents rely on, typed out
// word for word. Tests compare the program against these, never against its own tables: a
// name misspelt or a position swapped there must fail here, since a template showing a
// property the program no longer writes stays blank without a word.

#include <string>
#include <variant>
#include <vector>

#include "core/titleblock/frm_bk_info.h"

namespace bk::test {

// One title-block row: its control, its property in drawings, its property in part models
// and assemblies. In write order.
struct Titelblockname {
  const char* name;  // the control's name, as the window's description and the front ends use it
  std::variant<TextBox FrmBkInfo::*, ComboBox FrmBkInfo::*> control;
  const char* zeichnung;
  const char* modell;
};

inline const std::vector<Titelblockname>& titelblockNamen() {
  using W = FrmBkInfo;
  static const std::vector<Titelblockname> namen = {
      {"txtBKBlattgröße", &W::txtBKBlattgröße, "Blattgröße", "Blattgröße"},
      {"txtBkBenennung", &W::txtBkBenennung, "Benennung", "Bezeichnung"},
      {"txtBkZeichnungsnummer", &W::txtBkZeichnungsnummer, "Zeichnungsnummer", "Zeichnungsnummer"},
      {"cmbBkModellierer", &W::cmbBkModellierer, "modelliert von", "modelliert von"},
      {"cmbBkKonstrukteur", &W::cmbBkKonstrukteur, "gezeichnet von", "gezeichnet von"},
      {"txtBkDatum", &W::txtBkDatum, "Datum", "Datum"},
      {"cmbBkOberfläche", &W::cmbBkOberfläche, "Oberfläche", "Oberfläche"},
      {"txtBkStück", &W::txtBkStück, "Stück", "Stück"},
      {"cmbBKWerkstoff", &W::cmbBKWerkstoff, "Werkstoff", "Werkstoff"},
      {"txtBkRohmaße", &W::txtBkRohmaße, "Rohmaße", "Rohmaße"},
      {"cmbBkAuftraggeber", &W::cmbBkAuftraggeber, "ME", "ME"},
      {"txtBkGruppe", &W::txtBkGruppe, "Gruppe", "Gruppe"},
      {"cmbBKLieferant", &W::cmbBKLieferant, "Lieferant", "Lieferant"},
      {"txtBkBqsKürzel", &W::txtBkBqsKürzel, "BQS", "BQS"},
      {"txtBkBemerkung", &W::txtBkBemerkung, "Bemerkung", "Bemerkung"},
      {"txtBkVolumen", &W::txtBkVolumen, "Volumen", "Volumen"},
      {"txtBkGewicht", &W::txtBkGewicht, "Gewicht", "Gewicht"},
      {"cmbBkMaßstab2", &W::cmbBkMaßstab2, "Maßstab2", "Maßstab2"},
      {"cmbBkMaßstab3", &W::cmbBkMaßstab3, "Maßstab3", "Maßstab3"},
      {"txtBkDatumgepr", &W::txtBkDatumgepr, "geprüft am", "geprüft am"},
      {"cmbBkKonstrukteurgepr", &W::cmbBkKonstrukteurgepr, "geprüft von", "geprüft von"},
  };
  return namen;
}

// The main window's other inputs: the long text of the supply source key, the display fields,
// the two check boxes that steer every write.
inline const std::vector<std::string> kInfoWeitereEingaben = {
    "cmbBKBQS",      "txtBkAktDok", "txtBkAktMod", "txtBkAktKonf",
    "txtBkMaßstab1", "chkGenProp",  "chkRebuild"};

// The main window's buttons.
inline const std::vector<std::string> kInfoKnöpfe = {
    "cmdBkAuslesen",  "cmdBkEintragen", "cmdBkEintragenBeenden",
    "cmdBkTabAktual", "cmdBKTabbearb",  "cmdBkVolumen",
    "cmdBkDichte",    "cmdBKDrm",       "cmdAutoDate",
    "cmdAutoDate2",   "Passungen",      "Änderungen",
    "cmdExit"};

inline std::string& textVon(FrmBkInfo& w, const Titelblockname& n) {
  return std::visit([&w](auto member) -> std::string& { return (w.*member).text; }, n.control);
}

// The 21 names written, in order.
inline const std::vector<std::string> kSchreiblisteZeichnung = {"Blattgröße",
                                                                "Benennung",
                                                                "Zeichnungsnummer",
                                                                "modelliert von",
                                                                "gezeichnet von",
                                                                "Datum",
                                                                "Oberfläche",
                                                                "Stück",
                                                                "Werkstoff",
                                                                "Rohmaße",
                                                                "ME",
                                                                "Gruppe",
                                                                "Lieferant",
                                                                "BQS",
                                                                "Bemerkung",
                                                                "Volumen",
                                                                "Gewicht",
                                                                "Maßstab2",
                                                                "Maßstab3",
                                                                "geprüft am",
                                                                "geprüft von"};
inline const std::vector<std::string> kSchreiblisteModell = {"Blattgröße",
                                                             "Bezeichnung",
                                                             "Zeichnungsnummer",
                                                             "modelliert von",
                                                             "gezeichnet von",
                                                             "Datum",
                                                             "Oberfläche",
                                                             "Stück",
                                                             "Werkstoff",
                                                             "Rohmaße",
                                                             "ME",
                                                             "Gruppe",
                                                             "Lieferant",
                                                             "BQS",
                                                             "Bemerkung",
                                                             "Volumen",
                                                             "Gewicht",
                                                             "Maßstab2",
                                                             "Maßstab3",
                                                             "geprüft am",
                                                             "geprüft von"};

// The 22 names the re-creating write deletes first, in order.
inline const std::vector<std::string> kLöschliste = {
    "Blattgröße",     "Benennung",      "Bezeichnung", "Zeichnungsnummer",
    "modelliert von", "gezeichnet von", "Datum",       "Oberfläche",
    "Stück",          "Werkstoff",      "Rohmaße",     "ME",
    "Gruppe",         "Lieferant",      "BQS",         "Bemerkung",
    "Volumen",        "Gewicht",        "Maßstab2",    "Maßstab3",
    "geprüft am",     "geprüft von"};

// The 32 fit properties in their canonical order.
inline const std::vector<std::string> kPassungsnamen = {
    "Paßmaß1", "Passung1", "OAb1", "UAb1", "Paßmaß2", "Passung2", "OAb2", "UAb2",
    "Paßmaß3", "Passung3", "OAb3", "UAb3", "Paßmaß4", "Passung4", "OAb4", "UAb4",
    "Paßmaß5", "Passung5", "OAb5", "UAb5", "Paßmaß6", "Passung6", "OAb6", "UAb6",
    "Paßmaß7", "Passung7", "OAb7", "UAb7", "Paßmaß8", "Passung8", "OAb8", "UAb8"};

// The controls of the fit rows in the same order; row 2's lower deviation has its lower-case b.
inline const std::vector<std::string> kPassungsControls = {
    "txtBkPaßmaß1",  "cmbBkPassung1", "txtBkOAb1",     "txtBkUAb1",     "txtBkPaßmaß2",
    "cmbBkPassung2", "txtBkOAb2",     "txtBkUab2",     "txtBkPaßmaß3",  "cmbBkPassung3",
    "txtBkOAb3",     "txtBkUAb3",     "txtBkPaßmaß4",  "cmbBkPassung4", "txtBkOAb4",
    "txtBkUAb4",     "txtBkPaßmaß5",  "cmbBkPassung5", "txtBkOAb5",     "txtBkUAb5",
    "txtBkPaßmaß6",  "cmbBkPassung6", "txtBkOAb6",     "txtBkUAb6",     "txtBkPaßmaß7",
    "cmbBkPassung7", "txtBkOAb7",     "txtBkUAb7",     "txtBkPaßmaß8",  "cmbBkPassung8",
    "txtBkOAb8",     "txtBkUAb8"};

// The fits window's check box and buttons: a lookup per row, the search, write and back.
inline const std::vector<std::string> kPassungsKnöpfe = {
    "cmdBkAktual1",   "cmdBkAktual2",    "cmdBkAktual3", "cmdBkAktual4",
    "cmdBkAktual5",   "cmdBkAktual6",    "cmdBkAktual7", "cmdBkAktual8",
    "cmdBkPassuchen", "cmdBkPasEintrag", "Zurück"};
inline const char* const kPassungsKontrollkästchen = "chkGenPropPas";

// The row layers in the order they are set; row 2 has none of its own.
inline const std::vector<std::string> kZeilenlayer = {
    "Paßmaß 1+2", "Paßmaß 3", "Paßmaß 4", "Paßmaß 5", "Paßmaß 6", "Paßmaß 7", "Paßmaß 8"};

// The 24 revision properties in the order they are read and written.
inline const std::vector<std::string> kÄnderungsnamen = {
    "Änderung1",      "Änderung2",      "Änderung3",      "Änderung4",      "Änderung5",
    "Änderung6",      "Änderung7",      "Änderung8",      "Datum1",         "Datum2",
    "Datum3",         "Datum4",         "Datum5",         "Datum6",         "Datum7",
    "Datum8",         "ÄnderungsName1", "ÄnderungsName2", "ÄnderungsName3", "ÄnderungsName4",
    "ÄnderungsName5", "ÄnderungsName6", "ÄnderungsName7", "ÄnderungsName8"};

inline const std::vector<std::string> kÄnderungsControls = {
    "txtBkÄnderung1",      "txtBkÄnderung2",      "txtBkÄnderung3",      "txtBkÄnderung4",
    "txtBkÄnderung5",      "txtBkÄnderung6",      "txtBkÄnderung7",      "txtBkÄnderung8",
    "txtBkDatum1",         "txtBkDatum2",         "txtBkDatum3",         "txtBkDatum4",
    "txtBkDatum5",         "txtBkDatum6",         "txtBkDatum7",         "txtBkDatum8",
    "cmbBkÄnderungsName1", "cmbBkÄnderungsName2", "cmbBkÄnderungsName3", "cmbBkÄnderungsName4",
    "cmbBkÄnderungsName5", "cmbBkÄnderungsName6", "cmbBkÄnderungsName7", "cmbBkÄnderungsName8"};

// The revisions window's check box and buttons.
inline const std::vector<std::string> kÄnderungsKnöpfe = {"cmdBkÄndEintrag", "Zurück"};
inline const char* const kÄnderungsKontrollkästchen = "chkGenPropÄnd";

}  // namespace bk::test
