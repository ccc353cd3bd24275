#include "core/revisions/frm_bk_aenderungen.h"

#include <vector>

#include "core/notices.h"
#include "core/properties.h"
#include "core/swx.h"
#include "core/workbook/workbook.h"

namespace bk {

std::string änderungsControlName(Änderungsspalte spalte, int i) {
  const std::string nummer = std::to_string(i);
  switch (spalte) {
    case Änderungsspalte::Änderung:
      return "txtBkÄnderung" + nummer;
    case Änderungsspalte::Datum:
      return "txtBkDatum" + nummer;
    case Änderungsspalte::Name:
      break;
  }
  return "cmbBkÄnderungsName" + nummer;
}

std::string änderungsEigenschaft(Änderungsspalte spalte, int i) {
  const std::string nummer = std::to_string(i);
  switch (spalte) {
    case Änderungsspalte::Änderung:
      return "Änderung" + nummer;
    case Änderungsspalte::Datum:
      return "Datum" + nummer;
    case Änderungsspalte::Name:
      break;
  }
  return "ÄnderungsName" + nummer;
}

FrmBkÄnderungen::FrmBkÄnderungen(Platform& platform) : p(platform) {
  // Every box but the first revision text starts with a single blank.
  for (int i = 1; i <= kÄnderungszeilen; ++i) {
    const auto index = static_cast<std::size_t>(i - 1);
    if (i > 1) txtBkÄnderung[index].text = " ";
    txtBkDatum[index].text = " ";
    cmbBkÄnderungsName[index].text = " ";
  }
}

std::string& FrmBkÄnderungen::text(Änderungsspalte spalte, int i) {
  const auto index = static_cast<std::size_t>(i - 1);
  switch (spalte) {
    case Änderungsspalte::Änderung:
      return txtBkÄnderung.at(index).text;
    case Änderungsspalte::Datum:
      return txtBkDatum.at(index).text;
    case Änderungsspalte::Name:
      break;
  }
  return cmbBkÄnderungsName.at(index).text;
}

void FrmBkÄnderungen::Form_Load() {
  (void)p;
}

}  // namespace bk
