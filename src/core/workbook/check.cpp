#include "core/workbook/check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "core/fits/letter_blocks.h"
#include "core/platform/conversions.h"
#include "core/platform/error.h"
#include "core/platform/used_range.h"
#include "core/workbook/workbook.h"

namespace bk::mappe {

namespace {

constexpr std::int16_t kBlattzahl = 11;
// The last worksheet row any letter block reads.
constexpr std::int32_t kLetzteBlockzeile = 2057;
// Far more worksheets than anyone keeps: the count stops here.
constexpr std::int16_t kHöchstensGezählt = 1000;
// Below this, a density with decimals is most likely written in kg/dm³ (7,85), not kg/m³.
constexpr double kKleinsteDichteMitKomma = 100;
// The notice after a refresh shows this many findings.
constexpr std::size_t kImHinweis = 5;

const char* rolle(std::int16_t blatt) {
  switch (blatt) {
    case kPassungen:
      return "Passungen";
    case kAbmaße:
      return "Abmaße";
    case kPersonen:
      return "Personen";
    case kOberflächen:
      return "Oberflächen";
    case kWerkstoffe:
      return "Werkstoffe";
    case kAuftraggeber:
      return "Auftraggeber";
    case kLieferanten:
      return "Lieferanten";
    case kBezugsquellen:
      return "Bezugsquellen";
    case kMaßstäbe:
      return "Maßstäbe";
    case kÄnderungsnamen:
      return "Änderungsnamen";
    case kBlattgrößen:
      return "Blattgrößen";
    default:
      return "";
  }
}

std::string zelle(char spalte, std::int32_t zeile) {
  return std::string(1, spalte) + std::to_string(zeile);
}

std::string zitat(const std::string& text) {
  return "»" + text + "«";
}

// The first character of a text, all of its bytes: a fit may begin with an umlaut.
std::string erstesZeichen(const std::string& text) {
  std::size_t länge = 1;
  while (länge < text.size() && (static_cast<unsigned char>(text[länge]) & 0xC0) == 0x80) ++länge;
  return text.substr(0, länge);
}

std::string zeilen(std::int32_t anzahl) {
  return std::to_string(anzahl) + (anzahl == 1 ? " Zeile" : " Zeilen");
}

bool leer(const sheet::CellValue& w) {
  if (w.isEmpty()) return true;
  const auto* text = std::get_if<std::string>(&w.value);
  return text && text->empty();
}

std::string blockzeilen(const passungen::Buchstabenblock& b) {
  return "Zeilen " + std::to_string(b.s + 1) + " bis " + std::to_string(b.e + 1);
}

std::optional<passungen::Buchstabenblock> blockDerZeile(std::int32_t zeile) {
  for (const auto& b : passungen::alleBlöcke()) {
    if (zeile >= b.s + 1 && zeile <= b.e + 1) return b;
  }
  return std::nullopt;
}

// The text of a whole number as the sheet-size lookup compares it: no sign for 0, no leading
// zero, no blanks, no decimals.
bool istCodetext(const std::string& text) {
  std::string_view ziffern = text;
  if (!ziffern.empty() && ziffern.front() == '-') ziffern.remove_prefix(1);
  if (ziffern.empty() || (ziffern.front() == '0' && (ziffern.size() > 1 || text != "0")))
    return false;
  return std::all_of(ziffern.begin(), ziffern.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A positive number written as the tool writes the sheet's own scale: digits, at most one
// decimal separator, nothing else.
bool istMaßstabszahl(std::string_view text, const NumberFormat& format) {
  if (text.empty()) return false;
  bool ziffer = false;
  bool nichtNull = false;
  bool trenner = false;
  const std::string& sep = format.decimalSeparator;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] >= '0' && text[i] <= '9') {
      ziffer = true;
      nichtNull = nichtNull || text[i] != '0';
      ++i;
    } else if (!trenner && ziffer && !sep.empty() && text.substr(i, sep.size()) == sep &&
               i + sep.size() < text.size()) {
      trenner = true;
      i += sep.size();
    } else {
      return false;
    }
  }
  return ziffer && nichtNull;
}

bool istMaßstab(const std::string& text, const NumberFormat& format) {
  const auto doppelpunkt = text.find(':');
  if (doppelpunkt == std::string::npos) return false;
  const std::string_view t = text;
  return istMaßstabszahl(t.substr(0, doppelpunkt), format) &&
         istMaßstabszahl(t.substr(doppelpunkt + 1), format);
}

struct Eintrag {
  std::int32_t zeile;
  bool zahl;  // a number cell, not a text
  std::string text;
};

struct Bereich {
  std::int32_t zeile;
  std::int16_t von;
  std::int16_t bis;
};

// One worksheet as the check reads it: with a used range and block reads in a handful of
// calls (the columns A to E that any lookup reads, down to the last cell), else cell by cell.
class Blattleser {
 public:
  static constexpr char kLetzteSpalte = 'E';

  explicit Blattleser(sheet::Worksheet& ws) : ws_(ws) {
    auto* bereich = dynamic_cast<sheet::UsedRange*>(&ws);
    ende_ = bereich ? std::clamp(bereich->LastUsedRow(), 0, sheet::kZeilenJeBlatt)
                    : sheet::kZeilenJeBlatt;
    auto* block = dynamic_cast<sheet::CellBlock*>(&ws);
    if (bereich && block && ende_ > 0) {
      werte_ = block->Values('A', kLetzteSpalte, 1, ende_);
      if (werte_.size() != static_cast<std::size_t>(ende_) * kSpalten) {
        throw AutomationError("Range", "A1:" + zelle(kLetzteSpalte, ende_),
                              "der Bereich liefert " + std::to_string(werte_.size()) + " statt " +
                                  std::to_string(ende_ * kSpalten) + " Zellen");
      }
      vorab_ = true;
    }
  }

  // Where the cells end, when the reader can tell; else every row a worksheet can have.
  std::int32_t ende() const { return ende_; }

  // Valid until the next read of the same column.
  const sheet::CellValue& wert(char spalte, std::int32_t zeile) {
    if (!vorab_ || spalte > kLetzteSpalte) {
      auto& platz = einzeln_[static_cast<std::size_t>(spalte - 'A')];
      platz = ws_.Range(zelle(spalte, zeile));
      return platz;
    }
    // Below the last cell every cell is empty.
    if (zeile > ende_) return leer_;
    return werte_[static_cast<std::size_t>(zeile - 1) * kSpalten +
                  static_cast<std::size_t>(spalte - 'A')];
  }

 private:
  static constexpr std::int32_t kSpalten = kLetzteSpalte - 'A' + 1;
  sheet::Worksheet& ws_;
  std::int32_t ende_ = 0;
  bool vorab_ = false;
  std::vector<sheet::CellValue> werte_;
  std::array<sheet::CellValue, 26> einzeln_;  // the last cell read one by one, per column
  const sheet::CellValue leer_;
};

class Prüfung {
 public:
  Prüfung(sheet::Workbook& mappe, const NumberFormat& format) : mappe_(mappe), format_(format) {}

  std::vector<Befund> ergebnis() {
    blätterZählen();
    for (std::int16_t blatt = 1; blatt <= kBlattzahl; ++blatt) {
      if (!blätter_[blatt]) continue;
      Blattleser leser(*blätter_[blatt]);
      auto* ws = &leser;
      switch (blatt) {
        case kPassungen:
          passungsliste(*ws);
          break;
        case kAbmaße:
          abmaßtabelle(*ws);
          break;
        case kWerkstoffe:
          werkstoffe(*ws);
          break;
        case kBezugsquellen:
          bezugsquellen(*ws);
          break;
        case kMaßstäbe:
          maßstäbe(*ws);
          break;
        case kBlattgrößen:
          blattgrößen(*ws);
          break;
        default:
          liste(blatt, *ws, "A");
          break;
      }
    }
    passungenOhneAbmaße();
    std::stable_sort(befunde_.begin(), befunde_.end(), [](const Befund& x, const Befund& y) {
      return std::make_tuple(x.blatt, zeileVon(x.zelle), x.zelle.substr(0, 1)) <
             std::make_tuple(y.blatt, zeileVon(y.zelle), y.zelle.substr(0, 1));
    });
    return std::move(befunde_);
  }

 private:
  static std::int32_t zeileVon(const std::string& z) {
    return z.size() > 1 ? std::stoi(z.substr(1)) : 0;
  }

  void melden(std::vector<Befund>& ziel, std::int16_t blatt, std::string z, std::string text) {
    ziel.push_back({blatt, std::move(z), std::move(text)});
  }
  void melden(std::int16_t blatt, std::string z, std::string text) {
    melden(befunde_, blatt, std::move(z), std::move(text));
  }

  std::shared_ptr<sheet::Worksheet> blattOderNichts(std::int16_t position) {
    try {
      return mappe_.Worksheets(position);
    } catch (const AutomationError&) {
      return nullptr;
    }
  }

  // What stops at the first missing worksheet: the refresh reads worksheets 3 to 9, the
  // revision window 10, the reading of a drawing 11.
  static std::string folgeFehlenderBlätter(std::int16_t fehlt) {
    if (fehlt <= kMaßstäbe) return "jede Aktualisierung der Auswahllisten bricht dort ab";
    const std::string zeichnung =
        "das Lesen einer Zeichnung (beim Aktualisieren der Auswahllisten und mit »Werte aus "
        "aktivem SW-Dokument lesen«)";
    if (fehlt == kÄnderungsnamen)
      return "das Öffnen des Fensters »Änderungen« und " + zeichnung + " brechen dort ab";
    return zeichnung + " bricht dort ab";
  }

  // Worksheets are found by position only, so a missing one makes reading it fail, and a
  // surplus one most likely shifted the others.
  void blätterZählen() {
    std::int16_t vorhanden = 0;
    std::optional<AutomationError> lücke;
    for (std::int16_t blatt = 1; blatt <= kBlattzahl; ++blatt) {
      try {
        blätter_[blatt] = mappe_.Worksheets(blatt);
      } catch (const AutomationError& e) {
        blätter_[blatt] = nullptr;
        if (!lücke) lücke = e;
      }
      if (blätter_[blatt]) vorhanden = blatt;
    }
    // Worksheets go by position without gaps: one that failed while a later one answered was
    // a failed call, not a missing worksheet, and the check could not look at it.
    if (lücke) {
      for (std::int16_t blatt = 1; blatt < vorhanden; ++blatt) {
        if (!blätter_[blatt]) throw *lücke;
      }
    }
    if (vorhanden < kBlattzahl) {
      const std::int16_t fehlt = static_cast<std::int16_t>(vorhanden + 1);
      melden(0, "",
             "die Mappe hat " + std::to_string(vorhanden) + " statt 11 Arbeitsblätter; es " +
                 (fehlt == kBlattzahl ? "fehlt " : "fehlen ") +
                 (fehlt == kBlattzahl ? blattBezeichnung(fehlt)
                                      : blattBezeichnung(fehlt) + " und alle danach") +
                 ", und " + folgeFehlenderBlätter(fehlt));
      return;
    }
    std::int16_t anzahl = kBlattzahl;
    while (anzahl < kHöchstensGezählt &&
           blattOderNichts(static_cast<std::int16_t>(anzahl + 1)) != nullptr)
      ++anzahl;
    if (anzahl > kBlattzahl) {
      melden(0, "",
             "die Mappe hat " + std::to_string(anzahl) +
                 " statt 11 Arbeitsblätter; gelesen werden nur die ersten 11 nach ihrer "
                 "Position. Steht ein zusätzliches Blatt vor einem der 11, liest das Programm "
                 "ab dort die falschen Blätter");
    }
  }

  // Walks column A as the list readers do. Tells an error value that stops them, a list that
  // fills its column to the last row they count, and what stands below its end in `spalten`.
  std::vector<Eintrag> liste(std::int16_t blatt, Blattleser& ws, std::string_view spalten) {
    std::vector<Eintrag> einträge;
    std::int32_t zeile = 2;
    for (; zeile <= kLetzteZeile; ++zeile) {
      const auto& wert = ws.wert('A', zeile);
      if (const auto* e = std::get_if<sheet::ErrorValue>(&wert.value)) {
        melden(blatt, zelle('A', zeile),
               "enthält den Fehlerwert " + conv::errorText(*e) +
                   "; das Lesen dieser Liste bricht hier mit einem Fehler ab");
        return einträge;
      }
      std::string text = conv::cellText(wert, format_);
      if (text.empty()) break;
      einträge.push_back({zeile, std::holds_alternative<double>(wert.value), std::move(text)});
    }
    if (zeile > kLetzteZeile) {
      melden(blatt, zelle('A', kLetzteZeile),
             "die Liste reicht bis Zeile " + std::to_string(kLetzteZeile) +
                 ", der letzten, die das Programm zählen kann; das Lesen bricht hier mit einem "
                 "Fehler ab");
      return einträge;
    }
    std::int32_t erste = 0;
    std::int32_t letzte = 0;
    std::int32_t belegt = 0;
    const std::int32_t ende = ws.ende();
    for (std::int32_t r = zeile + 1; r <= ende; ++r) {
      const bool mitWert =
          std::any_of(spalten.begin(), spalten.end(), [&](char s) { return !leer(ws.wert(s, r)); });
      if (!mitWert) continue;
      if (erste == 0) erste = r;
      letzte = r;
      ++belegt;
    }
    if (belegt > 0) {
      melden(blatt, zelle('A', zeile),
             "ist leer und beendet die Liste; darunter " +
                 std::string(belegt == 1 ? "steht" : "stehen") + " noch " + zeilen(belegt) +
                 " mit Werten (" +
                 (erste == letzte
                      ? "Zeile " + std::to_string(erste)
                      : "Zeile " + std::to_string(erste) + " bis " + std::to_string(letzte)) +
                 "), die nie angeboten oder gefunden werden");
    }
    return einträge;
  }

  // --- worksheet 1 ------------------------------------------------------------------------

  void passungsliste(Blattleser& ws) {
    auto einträge = liste(kPassungen, ws, "A");
    std::vector<Befund> befunde;
    bool eineMitBlock = false;
    for (auto& e : einträge) {
      const auto block = passungen::blockZu(e.text);
      if (block) {
        eineMitBlock = true;
        passungsliste_.emplace_back(e.zeile, std::move(e.text));
        continue;
      }
      melden(befunde, kPassungen, zelle('A', e.zeile),
             "die Passung " + zitat(e.text) + " beginnt mit " + zitat(erstesZeichen(e.text)) +
                 ", für das Arbeitsblatt 2 keinen Block hat; sie bekommt nie Abmaße");
    }
    if (!einträge.empty() && !eineMitBlock) {
      passungsliste_.clear();
      reihenfolge(kPassungen,
                  "keine Passung der Liste beginnt mit einem Buchstaben, für den "
                  "Arbeitsblatt 2 einen Block hat");
      return;
    }
    befunde_.insert(befunde_.end(), befunde.begin(), befunde.end());
  }

  // One finding instead of one per row when a worksheet does not hold what its position
  // stands for.
  void reihenfolge(std::int16_t blatt, const std::string& warum) {
    melden(blatt, "",
           warum + ": hält " + blattBezeichnung(blatt) +
               " die richtige Tabelle? Die Arbeitsblätter werden nur nach ihrer Position "
               "gelesen; die Reihenfolge der Blätter prüfen");
  }

  // --- worksheet 2 ------------------------------------------------------------------------

  // Every cell of a block row is converted while a lookup walks the block, so one that does
  // not convert stops every lookup of that letter.
  std::optional<std::int16_t> grenze(std::vector<Befund>& befunde, Blattleser& ws, char s,
                                     std::int32_t r, const std::string& folge) {
    const auto& w = ws.wert(s, r);
    if (const auto* e = std::get_if<sheet::ErrorValue>(&w.value)) {
      melden(befunde, kAbmaße, zelle(s, r),
             "enthält den Fehlerwert " + conv::errorText(*e) + folge);
      return std::nullopt;
    }
    double zahl = 0;
    if (const auto* d = std::get_if<double>(&w.value)) {
      zahl = *d;
    } else if (const auto* t = std::get_if<std::string>(&w.value)) {
      if (!zahlText(*t)) {
        melden(befunde, kAbmaße, zelle(s, r),
               "die Nennmaßgrenze " + zitat(*t) + " ist keine Zahl" + folge);
        return std::nullopt;
      }
      zahl = conv::parseDouble(*t, format_);
    } else if (const auto* b = std::get_if<bool>(&w.value)) {
      zahl = *b ? -1.0 : 0.0;
    }
    std::int16_t ganz = 0;
    try {
      ganz = conv::toInt16(w, format_);
    } catch (const AutomationError&) {
      melden(befunde, kAbmaße, zelle(s, r),
             "die Nennmaßgrenze " + zitat(conv::cellText(w, format_)) +
                 " liegt außerhalb von -32768 bis 32767" + folge);
      return std::nullopt;
    }
    if (zahl != static_cast<double>(ganz)) {
      melden(befunde, kAbmaße, zelle(s, r),
             "die Nennmaßgrenze " + zitat(conv::cellText(w, format_)) +
                 " ist keine ganze Zahl; die Suche rechnet mit " + std::to_string(ganz));
    }
    return ganz;
  }

  // A number or a number's text, as the conversions read it.
  std::optional<double> zahlwert(const sheet::CellValue& w) {
    if (const auto* d = std::get_if<double>(&w.value)) return *d;
    if (const auto* t = std::get_if<std::string>(&w.value); t && zahlText(*t))
      return conv::parseDouble(*t, format_);
    return std::nullopt;
  }

  bool zahlText(const std::string& text) {
    try {
      conv::parseDouble(text, format_);
      return true;
    } catch (const AutomationError&) {
      return false;
    }
  }

  std::optional<float> abmaß(std::vector<Befund>& befunde, Blattleser& ws, char s, std::int32_t r,
                             bool mitPassung, const std::string& folge) {
    const auto& w = ws.wert(s, r);
    if (const auto* e = std::get_if<sheet::ErrorValue>(&w.value)) {
      melden(befunde, kAbmaße, zelle(s, r),
             "enthält den Fehlerwert " + conv::errorText(*e) + folge);
      return std::nullopt;
    }
    if (mitPassung && w.isEmpty()) {
      melden(befunde, kAbmaße, zelle(s, r),
             std::string(s == 'D' ? "das obere" : "das untere") +
                 " Abmaß ist leer und wird als 0 gelesen; ein Abmaß 0 als Zahl eintragen");
      return std::nullopt;
    }
    try {
      return conv::toSingle(w, format_);
    } catch (const AutomationError&) {
      melden(befunde, kAbmaße, zelle(s, r),
             std::string(s == 'D' ? "das obere" : "das untere") + " Abmaß " +
                 zitat(conv::cellText(w, format_)) + " ist keine Zahl" + folge);
      return std::nullopt;
    }
  }

  void abmaßtabelle(Blattleser& ws) {
    std::vector<Befund> befunde;
    std::unordered_map<std::string, std::vector<Bereich>> klassen;
    std::vector<std::string> klassenfolge;
    bool zeilenMitPassung = false;
    bool zeilenMitAbmaßen = false;
    // Below the last cell every row is empty, and an empty row of a block converts to 0.
    const std::int32_t ende = ws.ende();
    char folgeFür = 0;
    std::string folge;
    for (std::int32_t r = 2; r <= ende; ++r) {
      const auto& wa = ws.wert('A', r);
      const auto block = blockDerZeile(r);
      if (!block) {
        if (!leer(wa)) {
          const std::string text = std::get_if<sheet::ErrorValue>(&wa.value)
                                       ? conv::errorText(std::get<sheet::ErrorValue>(wa.value))
                                       : conv::cellText(wa, format_);
          melden(befunde, kAbmaße, zelle('A', r),
                 zitat(text) + " steht in keinem Block (" +
                     (r > kLetzteBlockzeile ? "nach Zeile 2057"
                                            : "die Zeilen 1320 bis 1329 und 1474 bis 1560") +
                     " werden nie gelesen)");
        }
        continue;
      }
      // Once per block, not per row: most rows have no finding.
      if (block->buchstabe != folgeFür) {
        folgeFür = block->buchstabe;
        folge = "; jede Suche nach Passungen mit " + zitat(std::string(1, folgeFür)) +
                ", die diese Zeile erreicht, bricht hier mit einem Fehler ab";
      }
      std::optional<std::string> passung;
      if (const auto* e = std::get_if<sheet::ErrorValue>(&wa.value)) {
        melden(befunde, kAbmaße, zelle('A', r),
               "enthält den Fehlerwert " + conv::errorText(*e) + folge);
      } else {
        std::string a = conv::cellText(wa, format_);
        if (!a.empty()) passung = std::move(a);
      }
      const auto von = grenze(befunde, ws, 'B', r, folge);
      const auto bis = grenze(befunde, ws, 'C', r, folge);
      const auto oben = abmaß(befunde, ws, 'D', r, passung.has_value(), folge);
      const auto unten = abmaß(befunde, ws, 'E', r, passung.has_value(), folge);
      if (!passung) continue;
      zeilenMitPassung = true;
      if (oben && unten) zeilenMitAbmaßen = true;

      const auto eigener = passungen::blockZu(*passung);
      if (!eigener) {
        melden(befunde, kAbmaße, zelle('A', r),
               zitat(*passung) + " beginnt mit " + zitat(erstesZeichen(*passung)) +
                   ", für das es keinen Block gibt; die Zeile wird nie gefunden");
        continue;
      }
      if (eigener->buchstabe != block->buchstabe) {
        melden(befunde, kAbmaße, zelle('A', r),
               zitat(*passung) + " steht im Block von " + zitat(std::string(1, block->buchstabe)) +
                   " (" + blockzeilen(*block) + "), gesucht wird es nur im Block von " +
                   zitat(std::string(1, eigener->buchstabe)) + " (" + blockzeilen(*eigener) +
                   "); die Zeile wird nie gefunden");
        continue;
      }
      imBlock_.insert(*passung);
      if (oben && unten && *oben < *unten) {
        melden(befunde, kAbmaße, zelle('D', r),
               "das obere Abmaß " + conv::singleText(*oben, format_) +
                   " ist kleiner als das untere " + conv::singleText(*unten, format_));
      }
      if (!von || !bis) continue;
      if (*von > *bis) {
        melden(befunde, kAbmaße, zelle('B', r),
               "der Nennmaßbereich von " + zitat(*passung) + " läuft rückwärts: über " +
                   std::to_string(*von) + " bis " + std::to_string(*bis));
      }
      auto& bereiche = klassen[*passung];
      if (bereiche.empty()) klassenfolge.push_back(*passung);
      bereiche.push_back({r, *von, *bis});
    }

    for (const auto& name : klassenfolge) {
      const auto& bereiche = klassen[name];
      for (std::size_t i = 1; i < bereiche.size(); ++i) {
        const Bereich& vor = bereiche[i - 1];
        const Bereich& b = bereiche[i];
        const std::string hier = "über " + std::to_string(b.von) + " bis " + std::to_string(b.bis);
        const std::string dort = "Zeile " + std::to_string(vor.zeile) + " (über " +
                                 std::to_string(vor.von) + " bis " + std::to_string(vor.bis) + ")";
        if (b.von < vor.von) {
          melden(befunde, kAbmaße, zelle('B', b.zeile),
                 "die Nennmaßbereiche von " + zitat(name) + " steigen nicht auf: " + hier +
                     " steht nach " + dort + "; die Suche nimmt die erste passende Zeile");
        } else if (b.von < vor.bis) {
          melden(befunde, kAbmaße, zelle('B', b.zeile),
                 "der Nennmaßbereich " + hier + " von " + zitat(name) + " überschneidet " + dort +
                     "; Nennmaße über " + std::to_string(b.von) + " bis " +
                     std::to_string(std::min(vor.bis, b.bis)) + " finden nur " + "Zeile " +
                     std::to_string(vor.zeile));
        } else if (b.von > vor.bis) {
          melden(befunde, kAbmaße, zelle('B', b.zeile),
                 "zwischen " + dort + " und dem Bereich " + hier + " von " + zitat(name) +
                     " fehlt ein Bereich: Nennmaße über " + std::to_string(vor.bis) +
                     " und unter " + std::to_string(b.von) + " finden keine Abmaße");
        }
      }
    }

    if (zeilenMitPassung && !zeilenMitAbmaßen) {
      abmaßeUngeprüft_ = true;
      reihenfolge(kAbmaße,
                  "keine Zeile mit einer Passung hat in den Spalten D und E Abmaße als "
                  "Zahlen");
      return;
    }
    befunde_.insert(befunde_.end(), befunde.begin(), befunde.end());
  }

  // A fit offered in worksheet 1 that its block in worksheet 2 does not hold finds nothing.
  void passungenOhneAbmaße() {
    if (abmaßeUngeprüft_ || !blätter_[kAbmaße]) return;
    for (const auto& [zeile, passung] : passungsliste_) {
      if (imBlock_.count(passung)) continue;
      const auto block = passungen::blockZu(passung);
      melden(kPassungen, zelle('A', zeile),
             "zur Passung " + zitat(passung) + " steht in ihrem Block auf Arbeitsblatt 2 (" +
                 blockzeilen(*block) + ") keine Zeile; sie findet nie Abmaße");
    }
  }

  // --- worksheets 5, 8, 9, 11 -------------------------------------------------------------

  void werkstoffe(Blattleser& ws) {
    const auto einträge = liste(kWerkstoffe, ws, "AB");
    std::vector<Befund> befunde;
    std::unordered_map<std::string, std::int32_t> erste;
    bool eineZahl = false;
    for (const auto& e : einträge) {
      const auto& b = ws.wert('B', e.zeile);
      if (std::get_if<double>(&b.value) ||
          (std::get_if<std::string>(&b.value) && zahlText(std::get<std::string>(b.value))))
        eineZahl = true;
      if (auto it = erste.find(e.text); it != erste.end()) {
        melden(befunde, kWerkstoffe, zelle('A', e.zeile),
               "der Werkstoff " + zitat(e.text) + " steht schon in Zeile " +
                   std::to_string(it->second) +
                   "; die Dichte wird dort gefunden, diese Zeile nie gelesen");
        continue;
      }
      erste[e.text] = e.zeile;
      const std::string z = zelle('B', e.zeile);
      if (const auto* f = std::get_if<sheet::ErrorValue>(&b.value)) {
        melden(befunde, kWerkstoffe, z,
               "enthält den Fehlerwert " + conv::errorText(*f) + "; " + zitat(e.text) +
                   " bekommt keine Dichte");
        continue;
      }
      if (leer(b)) {
        melden(befunde, kWerkstoffe, z,
               "die Dichte von " + zitat(e.text) + " ist leer; der Werkstoff bekommt keine Dichte");
        continue;
      }
      try {
        const std::int32_t dichte = conv::toInt32(b, format_);
        if (dichte <= 0) {
          melden(befunde, kWerkstoffe, z,
                 "die Dichte " + zitat(conv::cellText(b, format_)) + " von " + zitat(e.text) +
                     " ist nicht positiv" +
                     (std::get_if<bool>(&b.value) ? " (ein Wahrheitswert)" : "") +
                     "; gesetzt würde " + std::to_string(dichte) + " kg/m³");
        } else if (const auto genau = zahlwert(b);
                   genau && *genau < kKleinsteDichteMitKomma && *genau != std::floor(*genau)) {
          // 7,85 meant in kg/dm³ is set as 8 kg/m³: the mass comes out a thousandth.
          melden(befunde, kWerkstoffe, z,
                 "die Dichte " + zitat(conv::cellText(b, format_)) + " von " + zitat(e.text) +
                     " wird als ganze Zahl in kg/m³ gesetzt, also " + std::to_string(dichte) +
                     " kg/m³; eine Dichte in kg/dm³ oder g/cm³ in kg/m³ umrechnen (Stahl etwa "
                     "7850)");
        }
      } catch (const AutomationError&) {
        const std::string text = conv::cellText(b, format_);
        melden(befunde, kWerkstoffe, z,
               "die Dichte " + zitat(text) + " von " + zitat(e.text) +
                   (zahlText(text) ? " liegt außerhalb des Bereichs ganzer Zahlen (32 Bit)"
                                   : " ist keine Zahl") +
                   "; der Werkstoff bekommt keine Dichte");
      }
    }
    if (!einträge.empty() && !eineZahl) {
      reihenfolge(kWerkstoffe, "keine Zeile hat in Spalte B eine Dichte als Zahl");
      return;
    }
    befunde_.insert(befunde_.end(), befunde.begin(), befunde.end());
  }

  // Both lookups of worksheet 8 read to the end of the list and the last matching row wins, so
  // an earlier row with the same long text or the same short key is shadowed.
  void bezugsquellen(Blattleser& ws) {
    const auto einträge = liste(kBezugsquellen, ws, "AB");
    std::vector<Befund> befunde;
    struct Zeile {
      std::int32_t zeile;
      std::string a;
      std::optional<std::string> b;
    };
    std::vector<Zeile> tabelle;
    bool einKürzel = false;
    for (const auto& e : einträge) {
      const auto& b = ws.wert('B', e.zeile);
      if (const auto* f = std::get_if<sheet::ErrorValue>(&b.value)) {
        melden(befunde, kBezugsquellen, zelle('B', e.zeile),
               "enthält den Fehlerwert " + conv::errorText(*f) +
                   "; jede Suche in diesem Blatt bricht hier mit einem Fehler ab");
        tabelle.push_back({e.zeile, e.text, std::nullopt});
        continue;
      }
      const std::string kürzel = conv::cellText(b, format_);
      if (!kürzel.empty()) einKürzel = true;
      tabelle.push_back({e.zeile, e.text, kürzel});
    }
    // For each row the last row below it with the same long text, and the last one with the
    // same short key and another long text: one pass from the bottom, so a long list costs
    // its length, not its square.
    std::vector<std::optional<std::int32_t>> gleicheLangtexte(tabelle.size());
    std::vector<std::optional<std::int32_t>> gleicheKürzel(tabelle.size());
    {
      std::unordered_map<std::string_view, std::int32_t> letzterLangtext;
      struct Letzte {
        std::int32_t zeile;
        std::string_view a;
        std::optional<std::int32_t> andererLangtext;  // the last row with a long text not `a`
      };
      std::unordered_map<std::string_view, Letzte> letztesKürzel;
      for (std::size_t i = tabelle.size(); i-- > 0;) {
        const auto& z = tabelle[i];
        if (auto it = letzterLangtext.find(z.a); it != letzterLangtext.end()) {
          gleicheLangtexte[i] = it->second;
        } else {
          letzterLangtext.emplace(z.a, z.zeile);
        }
        if (!z.b) continue;
        auto it = letztesKürzel.find(*z.b);
        if (it == letztesKürzel.end()) {
          letztesKürzel.emplace(*z.b, Letzte{z.zeile, z.a, std::nullopt});
          continue;
        }
        Letzte& l = it->second;
        if (!z.b->empty()) gleicheKürzel[i] = l.a != z.a ? l.zeile : l.andererLangtext;
        if (!l.andererLangtext && l.a != z.a) l.andererLangtext = z.zeile;
      }
    }
    for (std::size_t i = 0; i < tabelle.size(); ++i) {
      const auto& z = tabelle[i];
      const std::optional<std::int32_t> gleicherLangtext = gleicheLangtexte[i];
      const std::optional<std::int32_t> gleichesKürzel = gleicheKürzel[i];
      if (gleicherLangtext) {
        melden(befunde, kBezugsquellen, zelle('A', z.zeile),
               "der Langtext " + zitat(z.a) + " steht noch einmal in Zeile " +
                   std::to_string(*gleicherLangtext) +
                   "; es gilt die letzte Zeile, das Kürzel dieser Zeile wird nie verwendet");
      }
      if (gleichesKürzel) {
        melden(befunde, kBezugsquellen, zelle('B', z.zeile),
               "das Kürzel " + zitat(*z.b) + " steht noch einmal in Zeile " +
                   std::to_string(*gleichesKürzel) +
                   "; beim Lesen eines Dokuments gilt die "
                   "letzte Zeile, der Langtext " +
                   zitat(z.a) + " wird dafür nie gezeigt");
      }
    }
    if (!einträge.empty() && !einKürzel) {
      reihenfolge(kBezugsquellen, "keine Zeile hat in Spalte B ein Kürzel");
      return;
    }
    befunde_.insert(befunde_.end(), befunde.begin(), befunde.end());
  }

  void maßstäbe(Blattleser& ws) {
    const auto einträge = liste(kMaßstäbe, ws, "A");
    std::vector<Befund> befunde;
    bool einMaßstab = false;
    for (const auto& e : einträge) {
      if (e.zahl) {
        melden(befunde, kMaßstäbe, zelle('A', e.zeile),
               "ist die Zahl " + zitat(e.text) +
                   ", kein Maßstab wie »1:2«; ohne vorangestellten Apostroph macht die "
                   "Tabellenkalkulation aus 1:2 eine Uhrzeit, daher als Text eingeben: '1:2");
        continue;
      }
      if (istMaßstab(e.text, format_)) {
        einMaßstab = true;
        continue;
      }
      melden(befunde, kMaßstäbe, zelle('A', e.zeile),
             zitat(e.text) +
                 " ist kein Maßstab der Form »1:2« (zwei positive Zahlen mit "
                 "Doppelpunkt, ohne Leerzeichen), wie das Programm den Maßstab des "
                 "Blatts zeigt");
    }
    if (!einträge.empty() && !einMaßstab) {
      reihenfolge(kMaßstäbe, "kein Eintrag ist ein Maßstab der Form »1:2«");
      return;
    }
    befunde_.insert(befunde_.end(), befunde.begin(), befunde.end());
  }

  void blattgrößen(Blattleser& ws) {
    const auto einträge = liste(kBlattgrößen, ws, "AB");
    std::vector<Befund> befunde;
    std::vector<std::pair<std::int32_t, std::string>> codes;
    for (const auto& e : einträge) {
      const auto& b = ws.wert('B', e.zeile);
      if (const auto* f = std::get_if<sheet::ErrorValue>(&b.value)) {
        melden(befunde, kBlattgrößen, zelle('B', e.zeile),
               "enthält den Fehlerwert " + conv::errorText(*f) +
                   "; das Lesen der Blattgröße bricht hier mit einem Fehler ab");
      }
      if (!istCodetext(e.text)) {
        melden(befunde, kBlattgrößen, zelle('A', e.zeile),
               zitat(e.text) +
                   " ist kein Blattformat-Code: verglichen wird mit dem Code als ganzer Zahl "
                   "ohne Nachkommastellen und Leerzeichen (wie »6«); die Zeile passt zu keinem "
                   "Blatt");
        continue;
      }
      codes.emplace_back(e.zeile, e.text);
    }
    // The last row below each with the same code, found from the bottom in one pass.
    std::vector<std::optional<std::int32_t>> späterer(codes.size());
    {
      std::unordered_map<std::string_view, std::int32_t> letzter;
      for (std::size_t i = codes.size(); i-- > 0;) {
        const auto [it, neu] = letzter.emplace(codes[i].second, codes[i].first);
        if (!neu) späterer[i] = it->second;
      }
    }
    for (std::size_t i = 0; i < codes.size(); ++i) {
      const std::optional<std::int32_t> später = späterer[i];
      if (später) {
        melden(befunde, kBlattgrößen, zelle('A', codes[i].first),
               "der Code " + zitat(codes[i].second) + " steht noch einmal in Zeile " +
                   std::to_string(*später) +
                   "; es gilt die letzte Zeile, diese wird nie verwendet");
      }
    }
    if (!einträge.empty() && codes.empty()) {
      reihenfolge(kBlattgrößen, "kein Eintrag in Spalte A ist ein Blattformat-Code");
      return;
    }
    befunde_.insert(befunde_.end(), befunde.begin(), befunde.end());
  }

  sheet::Workbook& mappe_;
  NumberFormat format_;
  std::vector<Befund> befunde_;
  std::map<std::int16_t, std::shared_ptr<sheet::Worksheet>> blätter_;
  std::vector<std::pair<std::int32_t, std::string>> passungsliste_;  // fits with a block
  std::unordered_set<std::string> imBlock_;  // designations that stand in their own block
  bool abmaßeUngeprüft_ = false;
};

std::string befunde(std::size_t anzahl) {
  return std::to_string(anzahl) + (anzahl == 1 ? " Befund" : " Befunde");
}

}  // namespace

std::vector<Befund> mappePrüfen(sheet::Workbook& mappe, const NumberFormat& format) {
  return Prüfung(mappe, format).ergebnis();
}

std::vector<Befund> mappePrüfen(sheet::Spreadsheet& workbooks, const std::string& pfad,
                                const NumberFormat& format) {
  auto mappe = workbooks.bind(pfad);
  if (!mappe) throw AutomationError("GetObject", pfad, "keine Arbeitsmappe");
  return mappePrüfen(*mappe, format);
}

std::string blattBezeichnung(std::int16_t blatt) {
  if (blatt == 0) return "Arbeitsmappe";
  const std::string name = rolle(blatt);
  return "Arbeitsblatt " + std::to_string(blatt) + (name.empty() ? "" : " (" + name + ")");
}

std::string befundZeile(const Befund& befund) {
  std::string zeile = blattBezeichnung(befund.blatt);
  if (!befund.zelle.empty()) zeile += ", Zelle " + befund.zelle;
  return zeile + ": " + befund.text;
}

std::string prüfbericht(const std::string& pfad, const std::vector<Befund>& befunde) {
  std::string bericht = "Prüfung der Arbeitsmappe " + zitat(pfad) + "\n";
  std::vector<std::pair<std::int16_t, std::size_t>> gruppen;
  for (const auto& b : befunde) {
    if (gruppen.empty() || gruppen.back().first != b.blatt) {
      gruppen.emplace_back(b.blatt, 0);
      bericht += "\n";
    }
    ++gruppen.back().second;
    bericht += befundZeile(b) + "\n";
  }
  bericht += "\n";
  if (befunde.empty()) {
    return bericht +
           "Keine Befunde: die Mappe erfüllt alle Regeln, auf die sich die Auswahllisten und "
           "Suchen verlassen.\n";
  }
  bericht += "Zusammen " + mappe::befunde(befunde.size()) + " (";
  for (std::size_t i = 0; i < gruppen.size(); ++i) {
    if (i > 0) bericht += ", ";
    bericht += (gruppen[i].first == 0 ? std::string("Arbeitsmappe")
                                      : "Arbeitsblatt " + std::to_string(gruppen[i].first)) +
               ": " + std::to_string(gruppen[i].second);
  }
  return bericht + ").\n";
}

// The call as typed at a prompt in the program's folder; Windows' cmd does not wait for a
// windowed program, so its report would run into the next prompt without start /wait.
#ifdef _WIN32
constexpr const char* kPrüfenAufruf = "start /wait blattkopf.exe ";
#else
constexpr const char* kPrüfenAufruf = "blattkopf ";
#endif

std::string befundHinweis(const std::string& pfad, const std::vector<Befund>& befunde) {
  if (befunde.empty()) return {};
  std::string text = "Die Prüfung der Arbeitsmappe " + zitat(pfad) + " ergab " +
                     mappe::befunde(befunde.size()) + ":\n";
  // An empty line between findings: each wraps over several lines in the box.
  for (std::size_t i = 0; i < befunde.size() && i < kImHinweis; ++i)
    text += "\n" + befundZeile(befunde[i]) + "\n";
  if (befunde.size() > kImHinweis)
    text += "\n… und " + std::to_string(befunde.size() - kImHinweis) + " weitere\n";
  return text + "\nAlle Befunde zeigt der Aufruf »" + kPrüfenAufruf + kPrüfenOption +
         "« in einer Eingabeaufforderung im Programmverzeichnis.";
}

int mappePrüfenAufruf(sheet::Spreadsheet& workbooks, const std::string& pfad,
                      const NumberFormat& format, std::ostream& out, std::ostream& err) {
  std::vector<Befund> gefunden;
  try {
    gefunden = mappePrüfen(workbooks, pfad, format);
  } catch (const AutomationError& e) {
    // The reader's own sentence names the workbook and what is wrong with it: told alone,
    // without the name of the call that reached it.
    if (e.reason().find(zitat(pfad)) != std::string::npos) {
      err << e.reason() << "\n";
    } else {
      err << "Die Arbeitsmappe " << zitat(pfad) << " ließ sich nicht prüfen: " << e.what() << "\n";
    }
    return 2;
  } catch (const std::exception& e) {
    err << "Die Arbeitsmappe " << zitat(pfad) << " ließ sich nicht prüfen: " << e.what() << "\n";
    return 2;
  }
  out << prüfbericht(pfad, gefunden);
  out.flush();
  // A report that never arrived (a full disk, a closed pipe) is no result.
  if (!out) {
    err << "Der Prüfbericht der Arbeitsmappe " << zitat(pfad)
        << " ließ sich nicht vollständig ausgeben.\n";
    return 2;
  }
  return gefunden.empty() ? 0 : 1;
}

int mappePrüfenBefehl(const std::vector<std::string>& argumente, sheet::Spreadsheet& workbooks,
                      System& system, std::ostream& out, std::ostream& err) {
  if (argumente.size() > 1) {
    err << "Aufruf: blattkopf " << kPrüfenOption
        << " [Arbeitsmappe]\nOhne Arbeitsmappe wird die Mappe neben dem Programm geprüft.\n";
    return 2;
  }
  std::string ziel;
  try {
    ziel = argumente.empty() ? pfad(system) : argumente.front();
  } catch (const std::exception& e) {
    err << "Das Programmverzeichnis ließ sich nicht bestimmen: " << e.what() << "\n";
    return 2;
  }
  return mappePrüfenAufruf(workbooks, ziel, system.numberFormat(), out, err);
}

}  // namespace bk::mappe
