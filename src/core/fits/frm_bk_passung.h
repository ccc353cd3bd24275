#pragma once

#include <array>
#include <string>

#include "core/controls.h"
#include "core/platform/platform.h"
#include "core/undo.h"

namespace bk {

inline constexpr int kPassungszeilen = 8;

// The four inputs of a fit row, in the order of the row's properties.
enum class Passungsspalte { Paßmaß, Passung, OAb, UAb };

// Control name of row k (1 … 8) in a column; row 2's lower deviation is "txtBkUab2".
std::string passungsControlName(Passungsspalte spalte, int k);
// Custom property of row k in a column: "Paßmaß1", "Passung1", "OAb1", "UAb1" …
std::string passungsEigenschaft(Passungsspalte spalte, int k);

// The fits window "Passungen". Row k lives at index k - 1 of each column.
class FrmBkPassung {
 public:
  explicit FrmBkPassung(Platform& platform) : p(platform) {
    // Row 2 starts with a single blank in its text boxes.
    txtBkPaßmaß[1].text = " ";
    txtBkOAb[1].text = " ";
    txtBkUAb[1].text = " ";
  }

  std::array<TextBox, kPassungszeilen> txtBkPaßmaß;
  std::array<ComboBox, kPassungszeilen> cmbBkPassung;
  std::array<TextBox, kPassungszeilen> txtBkOAb;
  std::array<TextBox, kPassungszeilen> txtBkUAb;
  CheckBox chkGenPropPas{true};

  // Where the write records what it changes, for the main window's "Rückgängig"; none: not kept.
  Rücknahme* rücknahme = nullptr;

  std::string& text(Passungsspalte spalte, int k);

  // The window's load, at its first showing.
  void Form_Load();

  void Passungen_aktualisieren();
  void addItemPassung();
  void Passungen_auslesen();
  void Passungen_eintragen();
  void Passung_suchen();
  // The deviation lookup of row k, behind each row's button "Abmaße aktuallisieren".
  void cmdBkAktual_Click(int k);
  void cmdBkPasEintrag_Click();
  void cmdBkPassuchen_Click();

 private:
  Platform& p;
};

}  // namespace bk
