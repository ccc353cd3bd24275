#include "core/fits/frm_bk_passung.h"

namespace bk {

namespace {
const char* praefix(Passungsspalte spalte) {
  switch (spalte) {
    case Passungsspalte::Paßmaß:
      return "Paßmaß";
    case Passungsspalte::Passung:
      return "Passung";
    case Passungsspalte::OAb:
      return "OAb";
    case Passungsspalte::UAb:
      return "UAb";
  }
  return "";
}
}  // namespace

std::string passungsControlName(Passungsspalte spalte, int k) {
  const std::string nummer = std::to_string(k);
  switch (spalte) {
    case Passungsspalte::Paßmaß:
      return "txtBkPaßmaß" + nummer;
    case Passungsspalte::Passung:
      return "cmbBkPassung" + nummer;
    case Passungsspalte::OAb:
      return "txtBkOAb" + nummer;
    case Passungsspalte::UAb:
      return (k == 2 ? "txtBkUab" : "txtBkUAb") + nummer;
  }
  return {};
}

std::string passungsEigenschaft(Passungsspalte spalte, int k) {
  return praefix(spalte) + std::to_string(k);
}

std::string& FrmBkPassung::text(Passungsspalte spalte, int k) {
  const auto i = static_cast<std::size_t>(k - 1);
  switch (spalte) {
    case Passungsspalte::Paßmaß:
      return txtBkPaßmaß.at(i).text;
    case Passungsspalte::Passung:
      return cmbBkPassung.at(i).text;
    case Passungsspalte::OAb:
      return txtBkOAb.at(i).text;
    case Passungsspalte::UAb:
      break;
  }
  return txtBkUAb.at(i).text;
}

void FrmBkPassung::Form_Load() {
  (void)p;
}

}  // namespace bk
