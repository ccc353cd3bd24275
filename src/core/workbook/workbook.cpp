#include "core/workbook/workbook.h"

#include <filesystem>

#include "core/platform/conversions.h"

namespace bk::mappe {

std::string pfad(System& system) {
  return (std::filesystem::path(system.programDirectory()) / kDateiname).string();
}

Blatt::Blatt(Platform& platform, std::shared_ptr<sheet::Workbook> workbook, std::int16_t position)
    : p(platform),
      workbook_(std::move(workbook)),
      sheet_(workbook_->Worksheets(position)),
      position_(position) {
  if (!sheet_) {
    throw AutomationError("Worksheets", pfad(p.system),
                          "kein Arbeitsblatt Nr. " + std::to_string(position));
  }
}

sheet::CellValue Blatt::wert(char spalte, std::int32_t zeile) {
  return sheet_->Range(std::string(1, spalte) + std::to_string(zeile));
}

namespace {
// A conversion failure names the worksheet and the cell, so the office can mend the table.
template <typename F>
auto mitZelle(std::int16_t position, char spalte, std::int32_t zeile, F&& f) {
  try {
    return f();
  } catch (const AutomationError& e) {
    throw AutomationError(e.member(),
                          "Arbeitsblatt " + std::to_string(position) + ", Zelle " +
                              std::string(1, spalte) + std::to_string(zeile),
                          "»" + e.target() + "«: " + e.reason());
  }
}
}  // namespace

std::string Blatt::text(char spalte, std::int32_t zeile) {
  const auto w = wert(spalte, zeile);
  return mitZelle(position_, spalte, zeile,
                  [&] { return conv::cellText(w, p.system.numberFormat()); });
}

std::int16_t Blatt::ganzzahl16(char spalte, std::int32_t zeile) {
  const auto w = wert(spalte, zeile);
  return mitZelle(position_, spalte, zeile,
                  [&] { return conv::toInt16(w, p.system.numberFormat()); });
}

std::int32_t Blatt::ganzzahl32(char spalte, std::int32_t zeile) {
  const auto w = wert(spalte, zeile);
  return mitZelle(position_, spalte, zeile,
                  [&] { return conv::toInt32(w, p.system.numberFormat()); });
}

float Blatt::einfach(char spalte, std::int32_t zeile) {
  const auto w = wert(spalte, zeile);
  return mitZelle(position_, spalte, zeile,
                  [&] { return conv::toSingle(w, p.system.numberFormat()); });
}

void Blatt::spalteAbwärts(
    const std::function<bool(std::int16_t zeile, const std::string& a)>& besuch) {
  for (std::int32_t zeile = 2; zeile <= kLetzteZeile; ++zeile) {
    const std::string a = text('A', zeile);
    if (a.empty()) return;
    if (!besuch(static_cast<std::int16_t>(zeile), a)) return;
  }
  // The row counter has no room for another row: refuse rather than read on.
  throw AutomationError("Zeilenzähler", "Arbeitsblatt " + std::to_string(position_),
                        "die Spalte A ist bis Zeile " + std::to_string(kLetzteZeile) +
                            " gefüllt; eine Liste darf höchstens bis dahin reichen");
}

Blatt blatt(Platform& platform, std::int16_t position) {
  auto workbook = platform.workbooks.bind(pfad(platform.system));
  if (!workbook) throw AutomationError("GetObject", pfad(platform.system), "keine Arbeitsmappe");
  return Blatt(platform, std::move(workbook), position);
}

void listeFüllen(Platform& platform, std::int16_t position,
                 std::initializer_list<ComboBox*> boxen) {
  auto liste = blatt(platform, position);
  liste.spalteAbwärts([&](std::int16_t, const std::string& a) {
    for (ComboBox* box : boxen) box->AddItem(a);
    return true;
  });
}

Stapel::Stapel(Platform& platform, bool sichtbar) {
  instanz_ = platform.workbooks.startInstance();
  if (!instanz_) {
    throw AutomationError("CreateObject", "Excel.Application",
                          "die Tabellenkalkulation ließ sich nicht starten");
  }
  instanz_->Visible(sichtbar);
  try {
    mappe_ = platform.workbooks.bind(pfad(platform.system));
  } catch (...) {
    instanz_->Visible(false);
    throw;
  }
}

Stapel::~Stapel() {
  try {
    schließen();
  } catch (...) {
    // Closing after a failure must not hide the failure that got us here.
  }
}

void Stapel::schließen() {
  if (mappe_) {
    auto mappe = std::move(mappe_);
    mappe->Close();
  }
  if (instanz_) {
    auto instanz = std::move(instanz_);
    instanz->Visible(false);
  }
}

}  // namespace bk::mappe
