#pragma once

#include <array>
#include <string>

#include "core/controls.h"
#include "core/platform/platform.h"
#include "core/undo.h"

namespace bk {

inline constexpr int kÄnderungszeilen = 8;

// The three inputs of a revision row, in the order their properties are read and written.
enum class Änderungsspalte { Änderung, Datum, Name };

// Control name of row i (1 … 8): "txtBkÄnderung1", "txtBkDatum1", "cmbBkÄnderungsName1" …
std::string änderungsControlName(Änderungsspalte spalte, int i);
// Custom property of row i: "Änderung1", "Datum1", "ÄnderungsName1" …
std::string änderungsEigenschaft(Änderungsspalte spalte, int i);

// The revisions window "Änderungen". Row i lives at index i - 1 of each column.
class FrmBkÄnderungen {
 public:
  explicit FrmBkÄnderungen(Platform& platform);

  std::array<TextBox, kÄnderungszeilen> txtBkÄnderung;
  std::array<TextBox, kÄnderungszeilen> txtBkDatum;
  std::array<ComboBox, kÄnderungszeilen> cmbBkÄnderungsName;
  CheckBox chkGenPropÄnd{true};

  // Where the write records what it changes, for the main window's "Rückgängig"; none: not kept.
  Rücknahme* rücknahme = nullptr;

  std::string& text(Änderungsspalte spalte, int i);

  // The window's load, at its first showing.
  void Form_Load();

  void Änderungen_aktualisieren();
  void addItemÄnderungsName();
  void Änderungen_auslesen();
  void Änderungen_eintragen();
  void cmdBkÄndEintrag_Click();

 private:
  Platform& p;
};

}  // namespace bk
