#include <optional>
#include <utility>

#include "core/notices.h"
#include "core/platform/conversions.h"
#include "core/swx.h"
#include "core/titleblock/frm_bk_info.h"
#include "core/workbook/check.h"
#include "core/workbook/workbook.h"

namespace bk {

void FrmBkInfo::addItemKonstrukteur() {
  mappe::listeFüllen(p, mappe::kPersonen,
                     {&cmbBkModellierer, &cmbBkKonstrukteur, &cmbBkKonstrukteurgepr});
}
void FrmBkInfo::addItemOberfläche() {
  mappe::listeFüllen(p, mappe::kOberflächen, {&cmbBkOberfläche});
}
void FrmBkInfo::addItemWerkstoff() {
  mappe::listeFüllen(p, mappe::kWerkstoffe, {&cmbBKWerkstoff});
}
void FrmBkInfo::addItemAuftraggeber() {
  mappe::listeFüllen(p, mappe::kAuftraggeber, {&cmbBkAuftraggeber});
}
void FrmBkInfo::addItemLieferant() {
  mappe::listeFüllen(p, mappe::kLieferanten, {&cmbBKLieferant});
}
void FrmBkInfo::addItemBQS() {
  mappe::listeFüllen(p, mappe::kBezugsquellen, {&cmbBKBQS});
}
void FrmBkInfo::addItemMaßstab() {
  mappe::listeFüllen(p, mappe::kMaßstäbe, {&cmbBkMaßstab2, &cmbBkMaßstab3});
}

bool FrmBkInfo::barBkTabAktual() {
  Anbindung anbindung(p);
  auto doc = aktivesDokument(p);

  std::optional<mappe::Stapel> stapel;
  try {
    stapel.emplace(p, true);
  } catch (const AutomationError& e) {
    // Without its workbook the refresh keeps the lists and still reads the document.
    p.toolkit.messageBox(kFehlertitel, mappenfehlertext(e));
  }
  ohneMappe_ = !stapel;
  struct Zurücksetzen {
    bool& flag;
    ~Zurücksetzen() { flag = false; }
  } zurücksetzen{ohneMappe_};

  if (stapel) {
    for (ComboBox* box : {&cmbBkModellierer, &cmbBkKonstrukteur, &cmbBkKonstrukteurgepr}) {
      box->Clear();
    }
    addItemKonstrukteur();
    cmbBkOberfläche.Clear();
    addItemOberfläche();
    cmbBKWerkstoff.Clear();
    addItemWerkstoff();
    cmbBkAuftraggeber.Clear();
    addItemAuftraggeber();
    cmbBKLieferant.Clear();
    addItemLieferant();
    cmbBKBQS.Clear();
    addItemBQS();
    cmbBkMaßstab2.Clear();
    cmbBkMaßstab3.Clear();
    addItemMaßstab();
  }
  barBkBlattMaßstab();

  if (!doc) {
    keinSWXDok(p.toolkit);
  } else {
    aktivesDokumentLesen(*doc);
  }
  if (stapel) {
    if (prüfenBeimAktualisieren_) mappePrüfenImStapel();
    stapel->schließen();
  }
  return stapel.has_value();
}

void FrmBkInfo::barBkBlattMaßstab() {
  auto doc = aktivesDokument(p);
  if (!doc) {
    keineZeichnung(p.toolkit);
    return;
  }
  if (doc->GetType() != cad::swDocDRAWING) return;
  auto blatt = doc->GetCurrentSheet();
  const auto eigenschaften = blatt ? blatt->GetProperties() : std::vector<double>{};
  if (eigenschaften.size() < 4) {
    throw AutomationError("GetProperties", doc->GetTitle(), "das Blatt liefert keinen Maßstab");
  }
  const auto format = p.system.numberFormat();
  txtBkMaßstab1.text =
      conv::doubleText(eigenschaften[2], format) + ":" + conv::doubleText(eigenschaften[3], format);
}

void FrmBkInfo::barBqsKürAkt() {
  auto blatt = mappe::blatt(p, mappe::kBezugsquellen);
  blatt.spalteAbwärts(
      [&](std::int16_t zeile, const std::string& a) {
        const std::string b = blatt.text('B', zeile);
        if (a == cmbBKBQS.text) txtBkBqsKürzel.text = b;
        return true;
      },
      'B');
}

void FrmBkInfo::barBkTabelle_bearbeiten() {
  const std::string pfad = mappe::pfad(p.system);
  // Whatever stops the opening, the user is told which file no program could open.
  const auto keinProgramm = [&](const AutomationError& e) {
    const std::string datei = "»" + pfad + "«";
    throw AutomationError::gesagt(
        e.member(), pfad,
        e.reason().find(datei) != std::string::npos
            ? e.reason()
            : "Die Arbeitsmappe " + datei + " ließ sich mit keinem Programm öffnen: " + e.reason());
  };
  try {
    auto instanz = p.workbooks.startInstance();
    if (!instanz) {
      throw AutomationError("CreateObject", "Excel.Application",
                            "die Tabellenkalkulation ließ sich nicht starten");
    }
    instanz->Visible(true);
    instanz->WorkbooksOpen(pfad);
  } catch (const AutomationError& e) {
    keinProgramm(e);
  }
}

void FrmBkInfo::cmdBkTabAktual_Click() {
  befunde_.reset();
  prüfFehler_ = nullptr;
  prüfenBeimAktualisieren_ = true;
  struct Zurücksetzen {
    bool& flag;
    ~Zurücksetzen() { flag = false; }
  } zurücksetzen{prüfenBeimAktualisieren_};
  // After a failure its message stands alone: no success notice follows it.
  if (!barBkTabAktual()) return;
  Daten_aktualisiert(p.toolkit);
  mappeBefundeMelden();
}

void FrmBkInfo::mappePrüfenImStapel() {
  try {
    befunde_ = mappe::mappePrüfen(p.workbooks, mappe::pfad(p.system), p.system.numberFormat());
  } catch (...) {
    prüfFehler_ = std::current_exception();
  }
}

void FrmBkInfo::mappeBefundeMelden() {
  // The refresh was done and said so; a failed check is told after it.
  if (prüfFehler_) std::rethrow_exception(std::exchange(prüfFehler_, nullptr));
  // A refresh without its workbook has told why already; there was nothing to check.
  if (!befunde_ || befunde_->empty()) return;
  information(p.toolkit, mappe::befundHinweis(mappe::pfad(p.system), *befunde_));
}

void FrmBkInfo::cmdBKTabbearb_Click() {
  barBkTabelle_bearbeiten();
}

}  // namespace bk
