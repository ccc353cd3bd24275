#pragma once

#include <array>
#include <string>

#include "core/controls.h"
#include "core/platform/platform.h"

namespace bk {

class FrmBkInfo;

inline constexpr int kVergleichszeilen = 21;

// The columns of a row: the main window's value, the active document's, the referenced
// model's, which of the documents the main window differs from, and drawing against model.
enum class Vergleichsspalte { Fenster, Dokument, Modell, Abweichung, ZeichnungModell };

// Control name of row k (1 … 21) in a column: "txtVglFenster1", "txtVglModell21" …
std::string vergleichsControlName(Vergleichsspalte spalte, int k);
// The field's name as the row's label shows it: "Benennung", "Maßstab 2" …
std::string vergleichsFeldname(int k);

// The compare window "Vergleichen": for each title-block field what the main window holds,
// what the active document holds and, for a drawing, what its referenced model holds in the
// scope a write would use. It only reads.
class FrmBkVergleich {
 public:
  explicit FrmBkVergleich(Platform& platform) : p(platform) {}

  TextBox txtVglDokumente;  // which documents and scopes were read
  TextBox txtVglBefund;     // how many fields differ
  std::array<TextBox, kVergleichszeilen> txtVglFenster;
  std::array<TextBox, kVergleichszeilen> txtVglDokument;
  std::array<TextBox, kVergleichszeilen> txtVglModell;
  std::array<TextBox, kVergleichszeilen> txtVglAbweichung;
  std::array<TextBox, kVergleichszeilen> txtVglZeichnungModell;

  std::string& text(Vergleichsspalte spalte, int k);

  // Fills the window from the main window and the documents; false when there is nothing to
  // compare with (no document open), after the notice that says so.
  bool Vergleichen(FrmBkInfo& w);

 private:
  Platform& p;
};

}  // namespace bk
