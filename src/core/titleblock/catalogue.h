#pragma once

#include <span>
#include <string>
#include <variant>

#include "core/titleblock/frm_bk_info.h"

namespace bk {

// Which of the two property names of the designation row a procedure uses.
enum class Dokumentnamen { Zeichnung, Modell };

// One title-block field: its control in the main window and its custom property names.
struct Titelblockfeld {
  int nummer;
  std::variant<TextBox FrmBkInfo::*, ComboBox FrmBkInfo::*> control;
  const char* eigenschaftZeichnung;  // name in drawings
  const char* eigenschaftModell;     // name in part models and assemblies
  const char* beschriftung;          // label caption, "" where the row has none of its own
  const char* dokumentarten;         // kind marks beside the label, "" where none

  const char* eigenschaft(Dokumentnamen namen) const {
    return namen == Dokumentnamen::Zeichnung ? eigenschaftZeichnung : eigenschaftModell;
  }
};

// The 21 fields in their fixed order: every read and write walks this table.
std::span<const Titelblockfeld> feldkatalog();

// The text of the field's control in the given window.
std::string& feldtext(FrmBkInfo& w, const Titelblockfeld& feld);

}  // namespace bk
