#include "core/workbook/workbook.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include "core/platform/conversions.h"
#include "core/swx.h"

namespace bk::mappe {

std::string pfad(System& system) {
  return (std::filesystem::path(system.programDirectory()) / kDateiname).string();
}

const sheet::CellValue* Blockspeicher::finden(std::int16_t position, char spalte,
                                              std::int32_t zeile) const {
  auto it = blöcke_.find(position);
  if (it == blöcke_.end()) return nullptr;
  for (const Block& b : it->second) {
    if (spalte >= b.von && spalte <= b.bis && zeile >= b.erste && zeile <= b.letzte) {
      const auto breite = static_cast<std::size_t>(b.bis - b.von + 1);
      return &b.werte[static_cast<std::size_t>(zeile - b.erste) * breite +
                      static_cast<std::size_t>(spalte - b.von)];
    }
  }
  return nullptr;
}

bool Blockspeicher::enthält(std::int16_t position, char von, char bis, std::int32_t erste,
                            std::int32_t letzte) const {
  auto it = blöcke_.find(position);
  if (it == blöcke_.end()) return false;
  for (const Block& b : it->second) {
    if (von >= b.von && bis <= b.bis && erste >= b.erste && letzte <= b.letzte) return true;
  }
  return false;
}

void Blockspeicher::ablegen(std::int16_t position, Block block) {
  blöcke_[position].push_back(std::move(block));
}

Blatt::Blatt(Platform& platform, std::shared_ptr<sheet::Workbook> workbook, std::int16_t position)
    : p(platform), workbook_(std::move(workbook)), position_(position), speicher_(&eigene_) {
  if (Stapel* stapel = Stapel::aktiver(p)) speicher_ = &stapel->blöcke();
  // A worksheet the batch has read already is not asked for again; any other is asked for
  // at once, so that a missing one fails before anything is read.
  if (!speicher_->kennt(position_)) blatt();
}

sheet::Worksheet& Blatt::blatt() {
  if (!sheet_) {
    sheet_ = workbook_->Worksheets(position_);
    if (!sheet_) {
      throw AutomationError("Worksheets", pfad(p.system),
                            "kein Arbeitsblatt Nr. " + std::to_string(position_));
    }
  }
  return *sheet_;
}

sheet::CellValue Blatt::wert(char spalte, std::int32_t zeile) {
  if (const sheet::CellValue* v = speicher_->finden(position_, spalte, zeile)) return *v;
  return blatt().Range(std::string(1, spalte) + std::to_string(zeile));
}

void Blatt::vorladen(char von, char bis, std::int32_t erste, std::int32_t letzte) {
  if (erste > letzte || speicher_->enthält(position_, von, bis, erste, letzte)) return;
  auto* block = dynamic_cast<sheet::CellBlock*>(&blatt());
  if (!block) return;
  std::vector<sheet::CellValue> werte;
  try {
    werte = block->Values(von, bis, erste, letzte);
  } catch (const AutomationError&) {
    // Read cell by cell instead: a cell that cannot be read then fails where and when it
    // would have failed read on its own.
    return;
  }
  const auto zellen =
      static_cast<std::size_t>(letzte - erste + 1) * static_cast<std::size_t>(bis - von + 1);
  if (werte.size() != zellen) return;
  speicher_->ablegen(position_, {von, bis, erste, letzte, std::move(werte)});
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
    const std::function<bool(std::int16_t zeile, const std::string& a)>& besuch, char bis) {
  // Lists are short: one block covers them; a longer column is read on in growing blocks.
  // A and B go together: the lookups need B beside A, and so a batch reads each block once.
  bis = std::max(bis, 'B');
  std::int32_t geladenBis = 1;
  std::int32_t blockzeilen = 256;
  for (std::int32_t zeile = 2; zeile <= kLetzteZeile; ++zeile) {
    if (zeile > geladenBis) {
      geladenBis = std::min<std::int32_t>(kLetzteZeile, zeile + blockzeilen - 1);
      vorladen('A', bis, zeile, geladenBis);
      blockzeilen *= 2;
    }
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
  // Outside a batch the command holds what its first reader bound, so that its next reader's
  // bind finds the workbook open instead of opening it once more.
  if (Anbindung* befehl = Anbindung::aktive(platform); befehl && !Stapel::aktiver(platform)) {
    befehl->mappe = workbook;
  }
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

namespace {
// One thread, and batches do not nest: at most one batch runs per platform.
std::map<const Platform*, Stapel*>& laufende() {
  static std::map<const Platform*, Stapel*> stapel;
  return stapel;
}
}  // namespace

Stapel* Stapel::aktiver(const Platform& platform) {
  auto it = laufende().find(&platform);
  return it == laufende().end() ? nullptr : it->second;
}

Stapel::Stapel(Platform& platform, bool sichtbar) : p(platform) {
  // A batch opens the workbook in its own instance, not in the one a reader before it used.
  if (Anbindung* befehl = Anbindung::aktive(platform)) befehl->mappe.reset();
  instanz_ = platform.workbooks.startInstance();
  if (!instanz_) {
    throw AutomationError("CreateObject", "Excel.Application",
                          "die Tabellenkalkulation ließ sich nicht starten");
  }
  try {
    // Before anything is opened in it: a dialog in a hidden instance would hold the tool.
    instanz_->DisplayAlerts(false);
    instanz_->Visible(sichtbar);
    mappe_ = platform.workbooks.bind(pfad(platform.system));
  } catch (...) {
    try {
      auto instanz = std::move(instanz_);
      instanz->Quit();
    } catch (...) {
      // The failure that got us here is the one to tell.
    }
    throw;
  }
  laufende()[&p] = this;
}

Stapel::~Stapel() {
  try {
    schließen();
  } catch (...) {
    // Closing after a failure must not hide the failure that got us here.
  }
}

void Stapel::schließen() {
  if (aktiver(p) == this) laufende().erase(&p);
  // Each step runs even when one before it failed; the first failure is the one told.
  std::exception_ptr fehler;
  const auto schritt = [&](auto&& f) {
    try {
      f();
    } catch (...) {
      if (!fehler) fehler = std::current_exception();
    }
  };
  if (mappe_) {
    auto mappe = std::move(mappe_);
    schritt([&] { mappe->Close(); });
  }
  if (instanz_) {
    auto instanz = std::move(instanz_);
    // Quit alone: should it fail, the instance stays where the user can see and end it.
    schritt([&] { instanz->Quit(); });
  }
  if (fehler) std::rethrow_exception(fehler);
}

}  // namespace bk::mappe
