#include "core/titleblock/catalogue.h"

#include <array>

namespace bk {

namespace {

using W = FrmBkInfo;
constexpr const char* kAlle = "( B ) , ( M ) , ( Z )";
constexpr const char* kMZ = "( M ) , ( Z )";
constexpr const char* kZ = "( Z )";

const std::array<Titelblockfeld, 21> kKatalog{{
    {1, &W::txtBKBlattgröße, "Blattgröße", "Blattgröße", "", ""},
    {2, &W::txtBkBenennung, "Benennung", "Bezeichnung", "Benennung:", kAlle},
    {3, &W::txtBkZeichnungsnummer, "Zeichnungsnummer", "Zeichnungsnummer",
     "Zeichnungsnummer:", kAlle},
    {4, &W::cmbBkModellierer, "modelliert von", "modelliert von", "modelliert von:", kAlle},
    {5, &W::cmbBkKonstrukteur, "gezeichnet von", "gezeichnet von", "gezeichnet von:", kAlle},
    {6, &W::txtBkDatum, "Datum", "Datum", "Datum:", kZ},
    {7, &W::cmbBkOberfläche, "Oberfläche", "Oberfläche", "Oberfläche:", kZ},
    {8, &W::txtBkStück, "Stück", "Stück", "Stück:", kZ},
    {9, &W::cmbBKWerkstoff, "Werkstoff", "Werkstoff", "Werkstoff:", kMZ},
    {10, &W::txtBkRohmaße, "Rohmaße", "Rohmaße", "Rohmaße:", kMZ},
    {11, &W::cmbBkAuftraggeber, "ME", "ME", "Auftraggeber:", kZ},
    {12, &W::txtBkGruppe, "Gruppe", "Gruppe", "Gruppe:", kZ},
    {13, &W::cmbBKLieferant, "Lieferant", "Lieferant", "Lieferant:", kMZ},
    {14, &W::txtBkBqsKürzel, "BQS", "BQS", "Bezugsquellenschlüssel:", kMZ},
    {15, &W::txtBkBemerkung, "Bemerkung", "Bemerkung", "Bemerkung:", kAlle},
    {16, &W::txtBkVolumen, "Volumen", "Volumen", "Volumen:", kAlle},
    {17, &W::txtBkGewicht, "Gewicht", "Gewicht", "Gewicht:", kAlle},
    {18, &W::cmbBkMaßstab2, "Maßstab2", "Maßstab2", "Maßstäbe:", ""},
    {19, &W::cmbBkMaßstab3, "Maßstab3", "Maßstab3", "Maßstäbe:", ""},
    {20, &W::txtBkDatumgepr, "geprüft am", "geprüft am", "geprüft am :", ""},
    {21, &W::cmbBkKonstrukteurgepr, "geprüft von", "geprüft von", "geprüft von :", ""},
}};

}  // namespace

std::span<const Titelblockfeld> feldkatalog() {
  return kKatalog;
}

std::string& feldtext(FrmBkInfo& w, const Titelblockfeld& feld) {
  return std::visit([&w](auto member) -> std::string& { return (w.*member).text; }, feld.control);
}

}  // namespace bk
