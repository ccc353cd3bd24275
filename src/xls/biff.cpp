// Our own reader of the BIFF8 records that carry cell values; everything else is skipped.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include "xls/address.h"
#include "xls/workbook_data.h"

namespace bk::xls {

SheetData::SheetData(std::string name, std::shared_ptr<const std::vector<std::string>> strings,
                     std::vector<Entry> cells)
    : name_(std::move(name)), strings_(std::move(strings)) {
  std::stable_sort(cells.begin(), cells.end(),
                   [](const Entry& a, const Entry& b) { return a.key < b.key; });
  cells_.reserve(cells.size());
  for (auto& entry : cells) {
    if (!cells_.empty() && cells_.back().key == entry.key) {
      cells_.back() = std::move(entry);
    } else {
      cells_.push_back(std::move(entry));
    }
  }
}

sheet::CellValue SheetData::cell(std::uint16_t row, std::uint16_t column) const {
  const std::uint32_t key = (std::uint32_t{row} << 16) | column;
  auto it = std::lower_bound(cells_.begin(), cells_.end(), key,
                             [](const Entry& e, std::uint32_t k) { return e.key < k; });
  if (it == cells_.end() || it->key != key) return {};
  switch (it->kind) {
    case Entry::Kind::text:
      return sheet::CellValue(strings_->at(it->index));
    case Entry::Kind::number:
      return sheet::CellValue(it->number);
    case Entry::Kind::boolean:
      return sheet::CellValue::boolean(it->index != 0);
    case Entry::Kind::error:
      return sheet::CellValue::error(static_cast<int>(it->index));
  }
  return {};
}

namespace {

using Bytes = std::span<const unsigned char>;

// What went wrong, in German, without the file name; parseBiff adds it.
struct Damage {
  std::string detail;
};

// Not damage but a file we deliberately do not read (older format, encrypted).
struct Unsupported {
  std::string reason;
};

const std::string kOnlyBiff8 = "; gelesen wird nur das Format Excel 97–2003 (.xls)";

constexpr std::uint16_t kFormula = 0x0006;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kFilePass = 0x002F;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kMulRk = 0x00BD;
constexpr std::uint16_t kRString = 0x00D6;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kLabelSst = 0x00FD;
constexpr std::uint16_t kNumber = 0x0203;
constexpr std::uint16_t kLabel = 0x0204;
constexpr std::uint16_t kBoolErr = 0x0205;
constexpr std::uint16_t kString = 0x0207;
constexpr std::uint16_t kRk = 0x027E;
constexpr std::uint16_t kBof = 0x0809;

constexpr std::uint16_t kBiff8 = 0x0600;
constexpr std::uint16_t kGlobals = 0x0005;

std::uint16_t u16(Bytes b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t u32(Bytes b, std::size_t at) {
  return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
         (std::uint32_t{b[at + 3]} << 24);
}
double f64(Bytes b, std::size_t at) {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[at + static_cast<std::size_t>(i)];
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

double rkValue(std::uint32_t rk) {
  double value = 0;
  if (rk & 2) {
    value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
  } else {
    const std::uint64_t bits = std::uint64_t{rk & 0xFFFFFFFCu} << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return (rk & 1) ? value / 100 : value;
}

void appendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// UTF-16 as the file stores it; a lone surrogate becomes U+FFFD rather than invalid UTF-8.
std::string utf8(const std::u16string& units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::uint32_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      appendUtf8(out, 0xFFFD);
    } else {
      appendUtf8(out, u);
    }
  }
  return out;
}

struct Record {
  std::uint16_t type = 0;
  std::size_t offset = 0;  // of the header in the stream
  Bytes data;
};

class Stream {
 public:
  explicit Stream(Bytes bytes) : bytes_(bytes) {}

  std::size_t size() const { return bytes_.size(); }
  bool atEnd(std::size_t pos) const { return pos >= bytes_.size(); }

  Record read(std::size_t& pos) const {
    if (pos + 4 > bytes_.size()) {
      throw Damage{"die Daten brechen bei Byte " + std::to_string(pos) +
                   " mitten in einem Datensatz ab"};
    }
    Record r;
    r.offset = pos;
    r.type = u16(bytes_, pos);
    const std::size_t length = u16(bytes_, pos + 2);
    if (pos + 4 + length > bytes_.size()) {
      throw Damage{"der Datensatz bei Byte " + std::to_string(pos) +
                   " reicht über das Ende der Daten hinaus"};
    }
    r.data = bytes_.subspan(pos + 4, length);
    pos += 4 + length;
    return r;
  }

  // The record's data and those of the CONTINUE records right after it.
  std::vector<Bytes> readContinues(std::size_t& pos) const {
    std::vector<Bytes> segments;
    while (pos + 4 <= bytes_.size() && u16(bytes_, pos) == kContinue) {
      segments.push_back(read(pos).data);
    }
    return segments;
  }

 private:
  Bytes bytes_;
};

// Reads across a record and its CONTINUE records: plain fields straight over the seams;
// characters of a string as the format splits them, with a fresh option byte after each seam.
class Segments {
 public:
  Segments(std::vector<Bytes> segments, std::string what)
      : segments_(std::move(segments)), what_(std::move(what)) {}

  bool atEnd() {
    while (seg_ < segments_.size() && pos_ == segments_[seg_].size()) {
      ++seg_;
      pos_ = 0;
    }
    return seg_ == segments_.size();
  }

  std::uint8_t byte() {
    if (atEnd()) short_();
    return segments_[seg_][pos_++];
  }
  std::uint16_t word() { return static_cast<std::uint16_t>(byte() | (byte() << 8)); }
  std::uint32_t dword() {
    const std::uint32_t lo = word();
    return lo | (std::uint32_t{word()} << 16);
  }
  void skip(std::uint64_t n) {
    while (n > 0) {
      if (atEnd()) short_();
      const std::size_t step =
          static_cast<std::size_t>(std::min<std::uint64_t>(n, segments_[seg_].size() - pos_));
      pos_ += step;
      n -= step;
    }
  }

  std::string characters(std::size_t count, bool wide) {
    std::u16string units;
    while (units.size() < count) {
      if (pos_ == segments_[seg_].size()) {
        if (seg_ + 1 >= segments_.size()) short_();
        ++seg_;
        pos_ = 0;
        wide = (byte() & 0x01) != 0;
        continue;
      }
      const Bytes s = segments_[seg_];
      const std::size_t width = wide ? 2 : 1;
      const std::size_t fit = std::min(count - units.size(), (s.size() - pos_) / width);
      if (fit == 0) {
        throw Damage{what_ + ": ein Zeichen ist über zwei Datensätze geteilt"};
      }
      for (std::size_t i = 0; i < fit; ++i, pos_ += width) {
        units.push_back(wide ? static_cast<char16_t>(s[pos_] | (s[pos_ + 1] << 8))
                             : static_cast<char16_t>(s[pos_]));
      }
    }
    return utf8(units);
  }

  // XLUnicodeString / XLUnicodeRichExtendedString: length, options, [runs], [extra], text.
  std::string unicodeString(bool shortLength = false) {
    if (atEnd()) short_();
    const std::size_t count = shortLength ? byte() : word();
    const std::uint8_t options = byte();
    const std::uint32_t runs = (options & 0x08) ? word() : 0;
    const std::uint32_t extra = (options & 0x04) ? dword() : 0;
    std::string text = count ? characters(count, (options & 0x01) != 0) : std::string();
    skip(std::uint64_t{runs} * 4);  // formatting runs
    skip(extra);                    // phonetic data
    return text;
  }

 private:
  [[noreturn]] void short_() { throw Damage{what_ + " bricht vorzeitig ab"}; }

  std::vector<Bytes> segments_;
  std::string what_;
  std::size_t seg_ = 0;
  std::size_t pos_ = 0;
};

struct SheetEntry {
  std::uint32_t offset = 0;
  std::string name;
};

struct Globals {
  std::vector<SheetEntry> worksheets;
  std::vector<std::string> strings;  // shared string table
  std::size_t end = 0;               // first byte after the globals' EOF
};

void requireBiff8Bof(const Record& r, const std::string& where) {
  if (r.type != kBof) {
    if (r.type == 0x0009 || r.type == 0x0209 || r.type == 0x0409) {
      throw Unsupported{"ist in einem Format vor Excel 97 gespeichert" + kOnlyBiff8};
    }
    throw Damage{where + ": der Anfangsdatensatz fehlt"};
  }
  if (r.data.size() < 4) throw Damage{where + ": der Anfangsdatensatz ist zu kurz"};
  if (u16(r.data, 0) != kBiff8) {
    throw Unsupported{"ist im Format Excel 5.0/95 oder älter gespeichert" + kOnlyBiff8};
  }
}

std::vector<std::string> readSst(std::vector<Bytes> segments) {
  Segments in(std::move(segments), "die Tabelle der Texte");
  in.dword();  // total uses, not needed
  const std::uint32_t unique = in.dword();
  std::vector<std::string> strings;
  // The claimed count only ends the loop; each string costs at least three bytes of the file.
  while (strings.size() < unique && !in.atEnd()) {
    strings.push_back(in.unicodeString());
  }
  return strings;
}

Globals readGlobals(const Stream& s) {
  Globals g;
  std::size_t pos = 0;
  const Record bof = s.read(pos);
  requireBiff8Bof(bof, "die Arbeitsmappen-Daten");
  if (u16(bof.data, 2) != kGlobals) {
    throw Damage{"die Daten beginnen nicht mit den Arbeitsmappen-Daten"};
  }
  while (true) {
    if (s.atEnd(pos)) throw Damage{"das Ende der Arbeitsmappen-Daten fehlt"};
    const Record r = s.read(pos);
    switch (r.type) {
      case kEof:
        g.end = pos;
        return g;
      case kFilePass:
        throw Unsupported{"ist verschlüsselt oder mit einem Kennwort geschützt"};
      case kBoundSheet: {
        std::vector<Bytes> parts{r.data};
        Segments in(parts, "ein Blatteintrag bei Byte " + std::to_string(r.offset));
        SheetEntry entry;
        entry.offset = in.dword();
        in.byte();  // visibility: hidden worksheets still count
        const std::uint8_t kind = in.byte();
        entry.name = in.unicodeString(true);
        if (kind == 0) g.worksheets.push_back(std::move(entry));  // not charts, macros, modules
        break;
      }
      case kSst: {
        std::vector<Bytes> parts{r.data};
        for (Bytes b : s.readContinues(pos)) parts.push_back(b);
        g.strings = readSst(std::move(parts));
        break;
      }
      default:
        break;
    }
  }
}

class SheetReader {
 public:
  SheetReader(const Stream& s, std::vector<std::string>& strings, std::size_t shared,
              std::size_t number, const SheetEntry& entry)
      : s_(s),
        strings_(strings),
        shared_(shared),
        where_("Arbeitsblatt " + std::to_string(number) + " (»" + entry.name + "«)") {}

  // Returns the position after the sheet's EOF.
  std::size_t read(std::size_t pos, std::vector<SheetData::Entry>& cells) {
    if (pos >= s_.size()) throw Damage{where_ + ": liegt außerhalb der Daten"};
    requireBiff8Bof(s_.read(pos), where_);
    int depth = 0;  // embedded charts come as nested BOF … EOF and hold no cells of ours
    while (true) {
      if (s_.atEnd(pos)) throw Damage{where_ + ": das Ende des Arbeitsblatts fehlt"};
      const Record r = s_.read(pos);
      if (r.type == kBof) {
        ++depth;
        continue;
      }
      if (r.type == kEof) {
        if (depth == 0) break;
        --depth;
        continue;
      }
      if (depth > 0) continue;
      cell(r, pos, cells);
    }
    requireNoPending();
    return pos;
  }

 private:
  struct Pending {
    std::uint16_t row, column;
  };

  std::string at(std::uint32_t row, std::uint32_t column) const {
    return where_ + ", Zelle " + cellName(row, column);
  }

  // A formula with a text result is followed by its STRING record before the next cell.
  void requireNoPending() const {
    if (pending_) {
      throw Damage{at(pending_->row, pending_->column) + ": das Textergebnis der Formel fehlt"};
    }
  }

  void need(const Record& r, std::size_t length) const {
    if (r.data.size() < length) {
      throw Damage{where_ + ": der Zelldatensatz bei Byte " + std::to_string(r.offset) +
                   " ist zu kurz"};
    }
  }

  using Entry = SheetData::Entry;

  void put(std::vector<Entry>& cells, std::uint16_t row, std::uint16_t column, Entry entry) {
    requireNoPending();
    entry.key = (std::uint32_t{row} << 16) | column;
    cells.push_back(entry);
  }
  void putShared(std::vector<Entry>& cells, std::uint16_t row, std::uint16_t column,
                 std::uint32_t index) {
    put(cells, row, column, {0, Entry::Kind::text, index, 0});
  }
  void putText(std::vector<Entry>& cells, std::uint16_t row, std::uint16_t column,
               std::string text) {
    strings_.push_back(std::move(text));
    putShared(cells, row, column, static_cast<std::uint32_t>(strings_.size() - 1));
  }
  void putNumber(std::vector<Entry>& cells, std::uint16_t row, std::uint16_t column, double value) {
    if (!std::isfinite(value)) throw Damage{at(row, column) + ": keine gültige Zahl"};
    put(cells, row, column, {0, Entry::Kind::number, 0, value});
  }
  void putBoolean(std::vector<Entry>& cells, std::uint16_t row, std::uint16_t column, bool value) {
    put(cells, row, column, {0, Entry::Kind::boolean, value ? 1u : 0u, 0});
  }
  void putError(std::vector<Entry>& cells, std::uint16_t row, std::uint16_t column,
                std::uint8_t code) {
    put(cells, row, column, {0, Entry::Kind::error, kErrorValueBase + std::uint32_t{code}, 0});
  }

  void cell(const Record& r, std::size_t& pos, std::vector<Entry>& cells) {
    const Bytes d = r.data;
    switch (r.type) {
      case kLabelSst: {
        need(r, 10);
        const std::uint16_t row = u16(d, 0), column = u16(d, 2);
        const std::uint32_t index = u32(d, 6);
        if (index >= shared_) {
          throw Damage{at(row, column) + ": verweist auf Text Nr. " + std::to_string(index) +
                       ", die Tabelle der Texte hat nur " + std::to_string(shared_)};
        }
        putShared(cells, row, column, index);
        break;
      }
      case kLabel:
      case kRString: {
        need(r, 6);
        const std::uint16_t row = u16(d, 0), column = u16(d, 2);
        std::vector<Bytes> parts{d.subspan(6)};
        Segments in(parts, at(row, column));
        // An RSTRING's formatting runs follow its text and do not matter here.
        const std::size_t count = in.word();
        const std::uint8_t options = in.byte();
        putText(cells, row, column, count ? in.characters(count, options & 0x01) : std::string());
        break;
      }
      case kNumber:
        need(r, 14);
        putNumber(cells, u16(d, 0), u16(d, 2), f64(d, 6));
        break;
      case kRk:
        need(r, 10);
        putNumber(cells, u16(d, 0), u16(d, 2), rkValue(u32(d, 6)));
        break;
      case kMulRk: {
        need(r, 6);
        const std::uint16_t row = u16(d, 0), first = u16(d, 2);
        const std::size_t count = (d.size() - 6) / 6;
        const std::uint16_t last = u16(d, d.size() - 2);
        if ((d.size() - 6) % 6 != 0 || count == 0 || last < first ||
            std::size_t{last} - first + 1 != count) {
          throw Damage{at(row, first) + ": die Zahlenreihe bei Byte " + std::to_string(r.offset) +
                       " ist widersprüchlich"};
        }
        for (std::size_t i = 0; i < count; ++i) {
          const auto column = static_cast<std::uint16_t>(first + i);
          putNumber(cells, row, column, rkValue(u32(d, 6 + 6 * i)));
        }
        break;
      }
      case kBoolErr: {
        need(r, 8);
        const std::uint8_t value = d[6];
        if (d[7]) {
          putError(cells, u16(d, 0), u16(d, 2), value);
        } else {
          putBoolean(cells, u16(d, 0), u16(d, 2), value != 0);
        }
        break;
      }
      case kFormula: {
        need(r, 20);
        const std::uint16_t row = u16(d, 0), column = u16(d, 2);
        if (u16(d, 12) != 0xFFFF) {
          putNumber(cells, row, column, f64(d, 6));
          break;
        }
        switch (d[6]) {
          case 0:  // text: it follows in a STRING record
            requireNoPending();
            pending_ = Pending{row, column};
            break;
          case 1:
            putBoolean(cells, row, column, d[8] != 0);
            break;
          case 2:
            putError(cells, row, column, d[8]);
            break;
          case 3:
            putText(cells, row, column, std::string());
            break;
          default:
            throw Damage{at(row, column) + ": unbekannte Art des Formelergebnisses"};
        }
        break;
      }
      case kString: {
        if (!pending_) break;  // no formula waits for it: nothing to attach
        const Pending p = *pending_;
        pending_.reset();
        std::vector<Bytes> parts{d};
        for (Bytes b : s_.readContinues(pos)) parts.push_back(b);
        Segments in(std::move(parts), at(p.row, p.column));
        const std::size_t count = in.word();
        const std::uint8_t options = in.byte();
        putText(cells, p.row, p.column,
                count ? in.characters(count, options & 0x01) : std::string());
        break;
      }
      default:
        break;
    }
  }

  const Stream& s_;
  std::vector<std::string>& strings_;  // the shared string table, then texts of single cells
  std::size_t shared_;                 // how many of them the shared string table holds
  std::string where_;
  std::optional<Pending> pending_;
};

}  // namespace

WorkbookData parseBiff(Bytes stream, const std::string& name) {
  try {
    const Stream s(stream);
    Globals g = readGlobals(s);
    const std::size_t shared = g.strings.size();
    auto strings = std::make_shared<std::vector<std::string>>(std::move(g.strings));

    // Read the worksheets in file order and let none overlap another or the globals:
    // so each byte is read once, however the sheet entries point.
    std::vector<std::size_t> order(g.worksheets.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return g.worksheets[a].offset < g.worksheets[b].offset;
    });
    std::vector<std::vector<SheetData::Entry>> cells(g.worksheets.size());
    std::size_t readUpTo = g.end;
    for (const std::size_t i : order) {
      const SheetEntry& entry = g.worksheets[i];
      if (entry.offset < readUpTo) {
        throw Damage{"Arbeitsblatt " + std::to_string(i + 1) + " (»" + entry.name +
                     "«): der Verweis auf seine Daten ist ungültig"};
      }
      readUpTo = SheetReader(s, *strings, shared, i + 1, entry).read(entry.offset, cells[i]);
    }

    WorkbookData data;
    data.sheets.reserve(g.worksheets.size());
    for (std::size_t i = 0; i < g.worksheets.size(); ++i) {
      data.sheets.emplace_back(g.worksheets[i].name, strings, std::move(cells[i]));
    }
    return data;
  } catch (const Damage& d) {
    throw AutomationError("GetObject", name,
                          "Die Arbeitsmappe »" + name + "« ist beschädigt: " + d.detail);
  } catch (const Unsupported& u) {
    throw AutomationError("GetObject", name, "Die Arbeitsmappe »" + name + "« " + u.reason);
  }
}

}  // namespace bk::xls
