// Our own reader of the BIFF8 records that carry cell values. Records of other kinds are not
// interpreted, but every record must hold together: a workbook that does not is damaged.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>

#include "xls/address.h"
#include "xls/workbook_data.h"

namespace bk::xls {

double CellRun::rkValue(std::uint32_t rk) {
  double value = 0;
  if (rk & 2) {
    value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
  } else {
    const std::uint64_t bits = std::uint64_t{rk & 0xFFFFFFFCu} << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return (rk & 1) ? value / 100 : value;
}

std::size_t CellRun::lowerBound(std::uint32_t wanted) const {
  std::size_t first = 0, count = size();
  while (count > 0) {
    const std::size_t half = count / 2;
    if (place(cells_[first + half]) < wanted) {
      first += half + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  return first;
}

std::size_t CellRun::lowerBound(std::uint32_t wanted, std::size_t& hint) const {
  constexpr std::size_t kSteps = 16;
  if (hint < size() && place(cells_[hint]) <= wanted) {
    // Places are unique and ascending: the bound lies at or after the hint.
    for (std::size_t at = hint; at < size() && at < hint + kSteps; ++at) {
      if (place(cells_[at]) >= wanted) return hint = at;
    }
  }
  return hint = lowerBound(wanted);
}

void CellRun::sort() {
  std::vector<Cell> all = cells_.take();
  std::stable_sort(all.begin(), all.end(),
                   [](const Cell& a, const Cell& b) { return place(a) < place(b); });
  for (const Cell& c : all) cells_.push(c);
}

SheetData::SheetData(std::string name, std::shared_ptr<const std::vector<std::string>> strings,
                     std::vector<Entry> cells)
    : name_(std::move(name)), strings_(std::move(strings)) {
  std::stable_sort(cells.begin(), cells.end(),
                   [](const Entry& a, const Entry& b) { return a.key < b.key; });
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const Entry& e = cells[i];
    if (i + 1 < cells.size() && cells[i + 1].key == e.key) continue;
    const std::uint32_t row = e.key >> 16, column = e.key & 0xFFFF;
    if (column >= 256) continue;  // beyond IV: no address reaches it
    if (e.kind == Entry::Kind::number) {
      cells_.pushNumber(row, column, e.number);
    } else {
      cells_.push({CellRun::tag(row, column, static_cast<CellRun::Kind>(e.kind)), e.index});
    }
  }
  describe();
}

SheetData::SheetData(std::string name, std::shared_ptr<const std::vector<std::string>> strings,
                     CellRun cells)
    : name_(std::move(name)), strings_(std::move(strings)), cells_(std::move(cells)) {
  describe();
}

void SheetData::describe() {
  filled_ = cells_.size() - cells_.blanks();
  if (filled_ == 0) return;
  std::size_t first = 0, last = cells_.size() - 1;
  while (CellRun::kind(cells_[first]) == CellRun::blank) ++first;
  while (CellRun::kind(cells_[last]) == CellRun::blank) --last;
  firstRow_ = CellRun::row(cells_[first]) + 1;
  lastRow_ = CellRun::row(cells_[last]) + 1;
}

sheet::CellValue SheetData::cell(std::uint16_t row, std::uint16_t column) const {
  if (column >= 256) return {};
  const std::uint32_t wanted = std::uint32_t{row} << 8 | column;
  const std::size_t at = cells_.lowerBound(wanted);
  if (at == cells_.size() || CellRun::place(cells_[at]) != wanted) return {};
  return value(cells_[at]);
}

sheet::CellValue SheetData::cell(std::uint16_t row, std::uint16_t column, std::size_t& hint) const {
  if (column >= 256) return {};
  const std::uint32_t wanted = std::uint32_t{row} << 8 | column;
  const std::size_t at = cells_.lowerBound(wanted, hint);
  if (at == cells_.size() || CellRun::place(cells_[at]) != wanted) return {};
  return value(cells_[at]);
}

std::vector<sheet::CellValue> SheetData::block(std::uint16_t firstRow, std::uint16_t lastRow,
                                               std::uint16_t firstColumn,
                                               std::uint16_t lastColumn) const {
  const std::size_t width = std::size_t{lastColumn} - firstColumn + 1;
  std::vector<sheet::CellValue> values((std::size_t{lastRow} - firstRow + 1) * width);
  const std::uint32_t end = std::uint32_t{lastRow} << 8 | std::min<std::uint32_t>(lastColumn, 255);
  std::size_t at = cells_.lowerBound(std::uint32_t{firstRow} << 8 | firstColumn);
  while (at < cells_.size() && CellRun::place(cells_[at]) <= end) {
    const CellRun::Cell& c = cells_[at];
    const std::uint32_t row = CellRun::row(c), column = CellRun::column(c);
    // Cells beside the block are jumped over, a row at a time.
    if (column < firstColumn) {
      at = cells_.lowerBound(row << 8 | firstColumn);
    } else if (column > lastColumn) {
      at = cells_.lowerBound((row + 1) << 8 | firstColumn);
    } else {
      values[(row - firstRow) * width + (column - firstColumn)] = value(c);
      ++at;
    }
  }
  return values;
}

sheet::CellValue SheetData::value(const CellRun::Cell& c) const {
  switch (CellRun::kind(c)) {
    case CellRun::text:
      return sheet::CellValue(strings_->at(c.value));
    case CellRun::number:
    case CellRun::rk:
      return sheet::CellValue(cells_.numberOf(c));
    case CellRun::boolean:
      return sheet::CellValue::boolean(c.value != 0);
    case CellRun::error:
      return sheet::CellValue::error(static_cast<int>(c.value));
    case CellRun::blank:
      break;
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
constexpr std::uint16_t kPassword = 0x0013;
constexpr std::uint16_t kFilePass = 0x002F;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kMulRk = 0x00BD;
constexpr std::uint16_t kMulBlank = 0x00BE;
constexpr std::uint16_t kDbCell = 0x00D7;
constexpr std::uint16_t kMergeCells = 0x00E5;
constexpr std::uint16_t kHLink = 0x01B8;
constexpr std::uint16_t kHLinkTooltip = 0x0800;
constexpr std::uint16_t kRString = 0x00D6;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kLabelSst = 0x00FD;
constexpr std::uint16_t kDimensions = 0x0200;
constexpr std::uint16_t kBlank = 0x0201;
constexpr std::uint16_t kNumber = 0x0203;
constexpr std::uint16_t kLabel = 0x0204;
constexpr std::uint16_t kBoolErr = 0x0205;
constexpr std::uint16_t kString = 0x0207;
constexpr std::uint16_t kRow = 0x0208;
constexpr std::uint16_t kIndex = 0x020B;
constexpr std::uint16_t kArray = 0x0221;
constexpr std::uint16_t kTable = 0x0236;
constexpr std::uint16_t kShrFmla = 0x04BC;
constexpr std::uint16_t kRk = 0x027E;
constexpr std::uint16_t kBof = 0x0809;

// The class every hyperlink record names: {79EAC9D0-BAF9-11CE-8C82-00AA004BA90B}, as stored.
constexpr unsigned char kStdLink[] = {0xD0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                      0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};

constexpr std::uint16_t kBiff8 = 0x0600;
constexpr std::uint16_t kGlobalsKind = 0x0005;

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

// BIFF8 caps a record's data at this size; longer content goes on in CONTINUE records.
constexpr std::size_t kMaxRecordData = 8224;

std::string hex(std::uint16_t type) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s = "0x";
  for (int shift = 12; shift >= 0; shift -= 4) s += kDigits[(type >> shift) & 0xF];
  return s;
}

std::string byteAt(std::size_t offset) {
  return "bei Byte " + std::to_string(offset);
}

// Records whose data have exactly one size in BIFF8; a record of another size is not what its
// type says, and reading it would go on out of step.
std::optional<std::size_t> fixedSize(std::uint16_t type) {
  switch (type) {
    case kEof:
    case 0x00E2:  // INTERFACEEND
    case 0x01C0:  // EXCEL9FILE
      return 0;
    case 0x000C:  // CALCCOUNT
    case 0x000D:  // CALCMODE
    case 0x000E:  // PRECISION
    case 0x000F:  // REFMODE
    case 0x0011:  // ITERATION
    case 0x0012:  // PROTECT
    case kPassword:
    case 0x0019:  // WINDOWPROTECT
    case 0x0022:  // DATEMODE
    case 0x002A:  // PRINTHEADERS
    case 0x002B:  // PRINTGRIDLINES
    case 0x0040:  // BACKUP
    case 0x0042:  // CODEPAGE
    case 0x0055:  // DEFCOLWIDTH
    case 0x005F:  // SAVERECALC
    case 0x0063:  // OBJECTPROTECT
    case 0x0081:  // WSBOOL
    case 0x0082:  // GRIDSET
    case 0x0083:  // HCENTER
    case 0x0084:  // VCENTER
    case 0x008D:  // HIDEOBJ
    case 0x009C:  // FNGROUPCOUNT
    case 0x00C1:  // MMS
    case 0x00DA:  // BOOKBOOL
    case 0x00DD:  // SCENPROTECT
    case 0x00E1:  // INTERFACEHDR
    case 0x0160:  // USESELFS
    case 0x0161:  // DSF
    case 0x01AF:  // PROT4REV
    case 0x01B7:  // REFRESHALL
    case 0x01BC:  // PROT4REVPASS
      return 2;
    case 0x008C:  // COUNTRY
    case 0x0225:  // DEFAULTROWHEIGHT
      return 4;
    case kBlank:
      return 6;
    case 0x0010:  // DELTA
    case 0x0026:  // LEFTMARGIN
    case 0x0027:  // RIGHTMARGIN
    case 0x0028:  // TOPMARGIN
    case 0x0029:  // BOTTOMMARGIN
    case 0x0080:  // GUTS
    case kBoolErr:
      return 8;
    case kLabelSst:
    case kRk:
      return 10;
    case kDimensions:
    case kNumber:
      return 14;
    case kRow:
    case kBof:
      return 16;
    case 0x003D:  // WINDOW1
      return 18;
    case 0x00A1:  // SETUP
      return 34;
    default:
      return std::nullopt;
  }
}

// BIFF8 record types come in these ranges only (0x08xx: records added by later versions,
// 0x10xx: chart records).
bool knownFamily(std::uint16_t type) {
  switch (type >> 8) {
    case 0x00:
    case 0x01:
    case 0x02:
    case 0x04:
    case 0x08:
    case 0x10:
      return true;
    default:
      return false;
  }
}

// Records that hold a cell or the layout of the cell table: nothing continues them.
bool cellTableRecord(std::uint16_t type) {
  switch (type) {
    case kLabelSst:
    case kLabel:
    case kRString:
    case kNumber:
    case kRk:
    case kMulRk:
    case kBlank:
    case kMulBlank:
    case kBoolErr:
    case kFormula:
    case kRow:
    case kDimensions:
    case kIndex:
    case kDbCell:
    case kBof:
    case kEof:
      return true;
    default:
      return false;
  }
}

class Stream {
 public:
  explicit Stream(Bytes bytes) : bytes_(bytes) {}

  std::size_t size() const { return bytes_.size(); }
  bool atEnd(std::size_t pos) const { return pos >= bytes_.size(); }
  // A 16-bit field ahead of reading, 0 beyond the end.
  std::uint16_t word(std::size_t pos) const { return pos + 2 <= size() ? u16(bytes_, pos) : 0; }

  // Only zero bytes from pos to the end: the padding some writers put after the last sheet.
  bool onlyZerosFrom(std::size_t pos) const {
    return std::all_of(bytes_.begin() + static_cast<std::ptrdiff_t>(std::min(pos, size())),
                       bytes_.end(), [](unsigned char b) { return b == 0; });
  }

  // One record, checked against the rules of its type. `where` names the sheet for messages.
  Record read(std::size_t& pos, const std::string& where) const {
    if (pos + 4 > bytes_.size()) {
      throw Damage{where + ": die Daten brechen " + byteAt(pos) + " mitten in einem Datensatz ab"};
    }
    Record r;
    r.offset = pos;
    r.type = u16(bytes_, pos);
    const std::size_t length = u16(bytes_, pos + 2);
    if (r.type == 0) {
      throw Damage{where + ": " + byteAt(pos) +
                   " stehen Nullbytes, wo ein Datensatz beginnen müsste"};
    }
    if (!knownFamily(r.type)) {
      throw Damage{where + ": der Datensatz " + byteAt(pos) + " hat die unbekannte Art " +
                   hex(r.type)};
    }
    if (length > kMaxRecordData) {
      throw Damage{where + ": der Datensatz " + byteAt(pos) + " ist mit " + std::to_string(length) +
                   " Bytes länger als erlaubt (höchstens " + std::to_string(kMaxRecordData) + ")"};
    }
    if (pos + 4 + length > bytes_.size()) {
      throw Damage{where + ": der Datensatz " + byteAt(pos) +
                   " reicht über das Ende der Daten hinaus"};
    }
    if (const auto fixed = fixedSize(r.type); fixed && *fixed != length) {
      throw Damage{where + ": der Datensatz " + byteAt(pos) + " (Art " + hex(r.type) + ") hat " +
                   std::to_string(length) + " statt " + std::to_string(*fixed) + " Bytes"};
    }
    r.data = bytes_.subspan(pos + 4, length);
    pos += 4 + length;
    return r;
  }

  // The data of the CONTINUE records right after a record.
  std::vector<Bytes> readContinues(std::size_t& pos, const std::string& where) const {
    std::vector<Bytes> segments;
    while (word(pos) == kContinue) segments.push_back(read(pos, where).data);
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

// A sheet entry of the workbook globals, of any kind.
struct SheetEntry {
  std::uint32_t offset = 0;
  std::uint8_t kind = 0;   // 0 worksheet (or dialog), 1 macro sheet, 2 chart, 6 VBA module
  std::size_t number = 0;  // position among the worksheets, from 1; 0 for other kinds
  std::size_t entry = 0;   // position among all sheet entries, from 1
  std::string name;
};

struct Globals {
  std::vector<SheetEntry> sheets;    // every sheet entry, in the globals' order
  std::vector<std::string> strings;  // shared string table
  std::size_t end = 0;               // first byte after the globals' EOF
};

// The first record of a substream. Older formats share the BOF's type but not its size, so
// the version is looked at first: in the globals it tells an older format from damage.
Record readBof(const Stream& s, std::size_t& pos, const std::string& where, bool globals) {
  const std::uint16_t type = s.word(pos);
  if (globals && (type == 0x0009 || type == 0x0209 || type == 0x0409)) {
    throw Unsupported{"ist in einem Format vor Excel 97 gespeichert" + kOnlyBiff8};
  }
  if (type == kBof && s.word(pos + 2) >= 2 && s.word(pos + 4) != kBiff8) {
    if (globals) {
      throw Unsupported{"ist im Format Excel 5.0/95 oder älter gespeichert" + kOnlyBiff8};
    }
    throw Damage{where + ": der Anfangsdatensatz " + byteAt(pos) +
                 " gibt ein anderes Format als Excel 97–2003 an"};
  }
  const Record r = s.read(pos, where);
  if (r.type != kBof) throw Damage{where + ": der Anfangsdatensatz fehlt " + byteAt(r.offset)};
  return r;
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
  // Some writers claim more strings than they store; none stores more than it claims.
  if (!in.atEnd()) {
    throw Damage{"die Tabelle der Texte enthält mehr Daten als ihre " + std::to_string(unique) +
                 " Texte"};
  }
  return strings;
}
Globals readGlobals(const Stream& s) {
  static const std::string where = "die Arbeitsmappen-Daten";
  Globals g;
  std::size_t pos = 0;
  const Record bof = readBof(s, pos, where, true);
  if (u16(bof.data, 2) != kGlobalsKind) {
    throw Damage{"die Daten beginnen nicht mit den Arbeitsmappen-Daten"};
  }
  std::size_t worksheets = 0;
  while (true) {
    if (s.atEnd(pos)) throw Damage{"das Ende der Arbeitsmappen-Daten fehlt"};
    const Record r = s.read(pos, where);
    switch (r.type) {
      case kEof:
        // Every writer puts one sheet at least into a workbook.
        if (g.sheets.empty()) throw Damage{where + " nennen kein einziges Blatt"};
        g.end = pos;
        return g;
      case kBof:
        throw Damage{where + ": " + byteAt(r.offset) +
                     " beginnt ein Blatt, bevor die Arbeitsmappen-Daten enden"};
      case kFilePass:
        throw Unsupported{"ist verschlüsselt oder mit einem Kennwort geschützt"};
      case kBoundSheet: {
        std::vector<Bytes> parts{r.data};
        Segments in(parts, "der Blatteintrag " + byteAt(r.offset));
        SheetEntry entry;
        entry.offset = in.dword();
        in.byte();  // visibility: hidden worksheets still count
        entry.kind = in.byte();
        entry.name = in.unicodeString(true);
        if (!in.atEnd()) {
          throw Damage{"der Blatteintrag " + byteAt(r.offset) + " ist länger als sein Inhalt"};
        }
        if (entry.kind != 0 && entry.kind != 1 && entry.kind != 2 && entry.kind != 6) {
          throw Damage{"der Blatteintrag " + byteAt(r.offset) + " (»" + entry.name +
                       "«) nennt die unbekannte Blattart " + std::to_string(entry.kind)};
        }
        entry.entry = g.sheets.size() + 1;
        if (entry.kind == 0) entry.number = ++worksheets;  // not charts, macros, modules
        g.sheets.push_back(std::move(entry));
        break;
      }
      case kSst: {
        std::vector<Bytes> parts{r.data};
        for (Bytes b : s.readContinues(pos, where)) parts.push_back(b);
        g.strings = readSst(std::move(parts));
        break;
      }
      default:
        // Cells and the layout of a cell table belong to a worksheet: here they are what is
        // left where a worksheet's data were written over the globals.
        if (cellTableRecord(r.type)) {
          throw Damage{where + ": " + byteAt(r.offset) +
                       " steht ein Datensatz, der nur in ein Arbeitsblatt gehört"};
        }
        break;
    }
  }
}

std::string sheetName(const SheetEntry& e) {
  if (e.number > 0) return "Arbeitsblatt " + std::to_string(e.number) + " (»" + e.name + "«)";
  return "Blatt »" + e.name + "« (Eintrag " + std::to_string(e.entry) + ")";
}

// A chart, macro or module sheet: no cells of ours, but its records must hold together.
std::size_t skipSubstream(const Stream& s, std::size_t pos, const std::string& where) {
  readBof(s, pos, where, false);
  int depth = 0;
  while (true) {
    if (s.atEnd(pos)) throw Damage{where + ": das Ende des Blatts fehlt"};
    const Record r = s.read(pos, where);
    if (r.type == kBof) {
      ++depth;
    } else if (r.type == kEof) {
      if (depth == 0) return pos;
      --depth;
    }
  }
}

class SheetReader {
 public:
  SheetReader(const Stream& s, std::vector<std::string>& strings, std::size_t shared,
              const SheetEntry& entry)
      : s_(s), strings_(strings), shared_(shared), where_(sheetName(entry)) {}

  // Returns the position after the sheet's EOF.
  std::size_t read(std::size_t pos, CellRun& cells) {
    readBof(s_, pos, where_, false);
    int depth = 0;  // embedded charts come as nested BOF … EOF and hold no cells of ours
    std::uint16_t previous = kBof;
    while (true) {
      if (s_.atEnd(pos)) throw Damage{where_ + ": das Ende des Arbeitsblatts fehlt"};
      const Record r = s_.read(pos, where_);
      if (r.type == kBof) {
        if (depth == 0 && table_ == Table::inside) table_ = Table::after;
        ++depth;
        continue;
      }
      if (r.type == kEof) {
        if (depth == 0) break;
        --depth;
        continue;
      }
      if (depth > 0) continue;
      if (r.type == kContinue && cellTableRecord(previous)) {
        throw Damage{where_ + ": der Datensatz " + byteAt(r.offset) +
                     " setzt einen Datensatz fort, der keine Fortsetzung hat"};
      }
      sequence(r, previous);
      previous = r.type;
      table(r);
      cell(r, pos, cells);
    }
    requireNoPending();
    verify(cells);
    return pos;
  }

  // Whether the sheet gave its cell table's extent (a DIMENSIONS record).
  bool givesExtent() const { return dimensions_.has_value(); }

 private:
  struct Pending {
    std::uint16_t row, column;
  };
  struct Dimensions {
    std::uint32_t firstRow, endRow;
    std::uint16_t firstColumn, endColumn;
  };
  struct RowSpan {
    std::uint16_t row, first, end;
  };

  std::string at(std::uint32_t row, std::uint32_t column) const {
    return where_ + ", Zelle " + cellName(row, column);
  }

  [[noreturn]] void broken(const Record& r, const std::string& what) const {
    throw Damage{where_ + ": der Datensatz " + byteAt(r.offset) + " (Art " + hex(r.type) + ") " +
                 what};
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

  // The cell table is one run of rows, cells and row blocks. A cell record after it is not
  // where a writer puts one but where damage to a record's type left it.
  void sequence(const Record& r, std::uint16_t previous) {
    const bool inTable = inCellTable(r.type);
    if (inTable && table_ == Table::after) {
      throw Damage{where_ + ": der Zelldatensatz " + byteAt(r.offset) + " (Art " + hex(r.type) +
                   ") steht nach dem Ende der Zelltabelle"};
    }
    if (inTable) {
      // Writers put the cell table right after the sheet's extent; xlwt writes the extent
      // earlier and the sheet's protection last before the table. Any other record there is
      // what is left of the table's first record.
      if (table_ == Table::before && dimensions_ && previous != kDimensions &&
          previous != kPassword) {
        broken(r, "beginnt die Zelltabelle an einer Stelle, wo ihr ein Datensatz der Art " +
                      hex(previous) + " vorangeht");
      }
      table_ = Table::inside;
      if (r.type != kDbCell && !blockStart_) blockStart_ = r.offset;
    } else if (table_ == Table::inside && r.type != kContinue && !besideCells(r.type)) {
      // What the table ends with is the next part of the sheet; any other record there is
      // what is left of the table's last record.
      if (!afterCells(r)) {
        broken(r, "steht am Ende der Zelltabelle, wo kein Datensatz dieser Art stehen kann");
      }
      table_ = Table::after;
    }
    if ((r.type == kArray || r.type == kTable || r.type == kShrFmla) && previous != kFormula) {
      broken(r, "gehört zu keiner Formel");
    }
  }

  // Records about cells that some writers put right after the cells they concern, in the
  // middle of the cell table (Spreadsheet::WriteExcel: merged ranges and links).
  static bool besideCells(std::uint16_t type) {
    switch (type) {
      case kMergeCells:
      case kHLink:
      case kHLinkTooltip:
        return true;
      default:
        return false;
    }
  }

  // The records that may follow a cell table: the sheet's drawings and notes, its pivot
  // tables and consolidation, its window settings; each checked for beginning as its kind
  // does, since here a cell record with a damaged type would pass for one.
  static bool afterCells(const Record& r) {
    const Bytes d = r.data;
    switch (r.type) {
      case 0x001C: {  // NOTE: row, column, flags, object, then its author's name
        if (d.size() < 11) return false;
        const std::size_t name = 11 + std::size_t{u16(d, 8)} * ((d[10] & 0x01) ? 2 : 1);
        return d.size() == name || d.size() == name + 1;
      }
      case 0x005D:  // OBJ: its common part comes first, 18 bytes long
        return d.size() >= 22 && u16(d, 0) == 0x0015 && u16(d, 2) == 0x0012;
      case 0x00EC:  // MSODRAWING: a drawing record, all of whose types lie from 0xF000 on
        return d.size() >= 8 && u16(d, 2) >= 0xF000;
      case 0x01B6:  // TXO
        return d.size() == 18;
      case 0x023E:  // WINDOW2: of a worksheet, of a chart sheet
        return d.size() == 18 || d.size() == 10;
      case 0x0866:  // HFPICTURE: its own type first
        return d.size() >= 2 && u16(d, 0) == 0x0866;
      case 0x0050:  // DCON
      case 0x00B0:  // SXVIEW
      case 0x01C2:  // ENTEXU2
        return true;
      default:
        return false;
    }
  }

  static bool inCellTable(std::uint16_t type) {
    switch (type) {
      case kRow:
      case kDbCell:
      case kLabelSst:
      case kLabel:
      case kRString:
      case kNumber:
      case kRk:
      case kMulRk:
      case kBlank:
      case kMulBlank:
      case kBoolErr:
      case kFormula:
      case kString:
      case kArray:
      case kTable:
      case kShrFmla:
        return true;
      default:
        return false;
    }
  }

  // The records that describe the cell table: its extent, its rows, its row index.
  void table(const Record& r) {
    const Bytes d = r.data;
    switch (r.type) {
      case kDimensions: {
        if (dimensions_) broken(r, "gibt den Zellbereich ein zweites Mal an");
        const Dimensions dims{u32(d, 0), u32(d, 4), u16(d, 8), u16(d, 10)};
        if (dims.firstRow > dims.endRow || dims.endRow > kRows ||
            dims.firstColumn > dims.endColumn || dims.endColumn > kColumns) {
          broken(r, "gibt einen unmöglichen Zellbereich an");
        }
        dimensions_ = dims;
        break;
      }
      case kRow: {
        const RowSpan span{u16(d, 0), u16(d, 2), u16(d, 4)};
        if (span.first > span.end || span.end > kColumns) {
          broken(r, "gibt für Zeile " + std::to_string(span.row + 1) + " unmögliche Spalten an");
        }
        rows_.push_back(span);
        rowRecords_.push_back(r.offset);
        break;
      }
      case kIndex: {
        if (indexSeen_) broken(r, "ist ein zweiter Zeilenindex");
        if (d.size() < 16 || (d.size() - 16) % 4 != 0) broken(r, "hat eine unmögliche Länge");
        indexSeen_ = true;
        for (std::size_t i = 16; i < d.size(); i += 4)
          indexTargets_.push_back({r.offset, u32(d, i)});
        break;
      }
      case kMergeCells: {
        // A count, then that many ranges of eight bytes.
        if (d.size() < 2 || d.size() != 2 + std::size_t{u16(d, 0)} * 8) {
          broken(r, "passt nicht zu der Zahl verbundener Bereiche, die er angibt");
        }
        for (std::size_t at = 2; at < d.size(); at += 8) range(r, d, at);
        break;
      }
      case kHLink: {
        // The range, then the class of a standard link.
        if (d.size() < 32) broken(r, "ist zu kurz für einen Verweis");
        range(r, d, 0);
        if (!std::equal(std::begin(kStdLink), std::end(kStdLink), d.begin() + 8)) {
          broken(r, "ist kein Verweis");
        }
        break;
      }
      case kHLinkTooltip: {
        // Its own type again, the range, then a text of 16-bit characters.
        if (d.size() < 12 || d.size() % 2 != 0 || u16(d, 0) != kHLinkTooltip) {
          broken(r, "ist kein Hinweis zu einem Verweis");
        }
        range(r, d, 2);
        break;
      }
      case kDbCell: {
        if (d.size() < 4 || (d.size() - 4) % 2 != 0 || (d.size() - 4) / 2 > 32) {
          broken(r, "hat eine unmögliche Länge");
        }
        dbCells_.push_back(r.offset);
        const std::uint32_t back = u32(d, 0);
        // 0: a block without rows that hold data.
        if (back != 0) {
          if (back > r.offset) broken(r, "verweist vor den Anfang der Daten");
          // Its block's first record: a ROW record, or where a writer puts no ROW records for
          // the block (Gnumeric, for rows of formatted blanks only) its first cell.
          if (r.offset - back != blockStart_) dbCellTargets_.push_back({r.offset, r.offset - back});
        }
        blockStart_.reset();
        break;
      }
      default:
        break;
    }
  }

  // A range of cells as records beside the cells give it: first and last row, first and last
  // column.
  void range(const Record& r, Bytes d, std::size_t at) const {
    if (u16(d, at) > u16(d, at + 2) || u16(d, at + 4) > u16(d, at + 6) ||
        u16(d, at + 6) >= kColumns) {
      broken(r, "gibt einen unmöglichen Zellbereich an");
    }
  }

  // What the cell table said of itself must fit the cells it holds.
  void verify(CellRun& cells) const {
    for (const auto& [from, to] : indexTargets_) {
      if (!std::binary_search(dbCells_.begin(), dbCells_.end(), to)) {
        throw Damage{where_ + ": der Zeilenindex " + byteAt(from) + " verweist auf Byte " +
                     std::to_string(to) + ", wo kein Zeilenblock-Datensatz steht"};
      }
    }
    for (const auto& [from, to] : dbCellTargets_) {
      if (!std::binary_search(rowRecords_.begin(), rowRecords_.end(), to)) {
        throw Damage{where_ + ": der Zeilenblock-Datensatz " + byteAt(from) +
                     " verweist auf Byte " + std::to_string(to) + ", wo keine Zeile beginnt"};
      }
    }

    std::vector<RowSpan> rows = rows_;
    std::sort(rows.begin(), rows.end(),
              [](const RowSpan& a, const RowSpan& b) { return a.row < b.row; });
    for (std::size_t i = 1; i < rows.size(); ++i) {
      if (rows[i].row == rows[i - 1].row) {
        throw Damage{where_ + ": Zeile " + std::to_string(rows[i].row + 1) +
                     " ist zweimal beschrieben"};
      }
    }

    // A writer that names the columns of each row it describes describes every row it fills.
    const bool rowsComplete =
        !rows.empty() &&
        std::all_of(rows.begin(), rows.end(), [](const RowSpan& r) { return r.first < r.end; });

    // Writers put the cells in order; only a file that does not is sorted here.
    if (!ordered_) cells.sort();
    // Writers that do not know the extent leave it all zero.
    const bool extentGiven =
        dimensions_ && (dimensions_->endRow != 0 || dimensions_->endColumn != 0);
    auto span = rows.begin();
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const std::uint32_t row = CellRun::row(cells[i]), column = CellRun::column(cells[i]);
      if (i > 0 && CellRun::place(cells[i]) == CellRun::place(cells[i - 1])) {
        throw Damage{at(row, column) + ": steht zweimal in den Daten"};
      }
      if (extentGiven) {
        const Dimensions& d = *dimensions_;
        if (row < d.firstRow || row >= d.endRow || column < d.firstColumn ||
            column >= d.endColumn) {
          throw Damage{at(row, column) + ": liegt außerhalb des Zellbereichs " + extent() +
                       ", den das Arbeitsblatt angibt"};
        }
      }
      while (span != rows.end() && span->row < row) ++span;
      const bool described = span != rows.end() && span->row == row;
      if (rowsComplete && !described) {
        throw Damage{at(row, column) + ": liegt in Zeile " + std::to_string(row + 1) +
                     ", die das Arbeitsblatt nicht beschreibt"};
      }
      // A row that names no columns leaves them open.
      if (described && span->first < span->end && (column < span->first || column >= span->end)) {
        throw Damage{at(row, column) + ": liegt außerhalb der Spalten " + columnName(span->first) +
                     " bis " + columnName(span->end - 1u) + ", die seine Zeile angibt"};
      }
    }
  }

  static std::string columnName(std::uint32_t column) {
    std::string name = cellName(0, column);
    return name.substr(0, name.size() - 1);
  }

  std::string extent() const {
    const Dimensions& d = *dimensions_;
    if (d.firstRow == d.endRow || d.firstColumn == d.endColumn) return "(leer)";
    return cellName(d.firstRow, d.firstColumn) + ":" + cellName(d.endRow - 1, d.endColumn - 1u);
  }

  using Cell = CellRun::Cell;

  void place(CellRun& cells, std::uint16_t row, std::uint16_t column, CellRun::Kind kind,
             std::uint32_t index = 0, double number = 0) {
    if (column >= kColumns) {
      throw Damage{at(row, column) + ": liegt jenseits der letzten Spalte IV"};
    }
    const std::uint32_t at = std::uint32_t{row} << 8 | column;
    if (!cells.empty() && at <= lastPlace_) ordered_ = false;
    lastPlace_ = at;
    if (kind == CellRun::number) {
      cells.pushNumber(row, column, number);
    } else {
      cells.push({CellRun::tag(row, column, kind), index});
    }
  }
  void put(CellRun& cells, std::uint16_t row, std::uint16_t column, CellRun::Kind kind,
           std::uint32_t index = 0, double number = 0) {
    requireNoPending();
    place(cells, row, column, kind, index, number);
  }
  void putShared(CellRun& cells, std::uint16_t row, std::uint16_t column, std::uint32_t index) {
    put(cells, row, column, CellRun::text, index);
  }
  void putText(CellRun& cells, std::uint16_t row, std::uint16_t column, std::string text) {
    strings_.push_back(std::move(text));
    putShared(cells, row, column, static_cast<std::uint32_t>(strings_.size() - 1));
  }
  void putNumber(CellRun& cells, std::uint16_t row, std::uint16_t column, double value) {
    if (!std::isfinite(value)) throw Damage{at(row, column) + ": keine gültige Zahl"};
    put(cells, row, column, CellRun::number, 0, value);
  }
  // Kept in the file's own 32 bits.
  void putRk(CellRun& cells, std::uint16_t row, std::uint16_t column, std::uint32_t rk) {
    if (!std::isfinite(CellRun::rkValue(rk))) {
      throw Damage{at(row, column) + ": keine gültige Zahl"};
    }
    put(cells, row, column, CellRun::rk, rk);
  }
  void putBoolean(CellRun& cells, std::uint16_t row, std::uint16_t column, bool value) {
    put(cells, row, column, CellRun::boolean, value ? 1u : 0u);
  }
  void putError(CellRun& cells, std::uint16_t row, std::uint16_t column, std::uint8_t code) {
    switch (code) {
      case 0x00:  // #NULL!
      case 0x07:  // #DIV/0!
      case 0x0F:  // #VALUE!
      case 0x17:  // #REF!
      case 0x1D:  // #NAME?
      case 0x24:  // #NUM!
      case 0x2A:  // #N/A
      case 0x2B:  // #GETTING_DATA
        break;
      default:
        throw Damage{at(row, column) + ": unbekannter Fehlerwert " + std::to_string(code)};
    }
    put(cells, row, column, CellRun::error, kErrorValueBase + std::uint32_t{code});
  }

  // The characters of a cell's own text, which must fill its record exactly.
  std::string ownText(Segments& in, std::uint16_t row, std::uint16_t column, bool runsFollow) {
    const std::size_t count = in.word();
    const std::uint8_t options = in.byte();
    std::string text = count ? in.characters(count, options & 0x01) : std::string();
    if (runsFollow) in.skip(std::uint64_t{in.word()} * 4);  // formatting runs
    if (!in.atEnd()) throw Damage{at(row, column) + ": der Datensatz ist länger als sein Text"};
    return text;
  }

  void cell(const Record& r, std::size_t& pos, CellRun& cells) {
    const Bytes d = r.data;
    switch (r.type) {
      case kLabelSst: {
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
        putText(cells, row, column, ownText(in, row, column, r.type == kRString));
        break;
      }
      case kNumber:
        putNumber(cells, u16(d, 0), u16(d, 2), f64(d, 6));
        break;
      case kRk:
        putRk(cells, u16(d, 0), u16(d, 2), u32(d, 6));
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
          putRk(cells, row, column, u32(d, 6 + 6 * i));
        }
        break;
      }
      case kBlank:
        put(cells, u16(d, 0), u16(d, 2), CellRun::blank);
        break;
      case kMulBlank: {
        need(r, 6);
        const std::uint16_t row = u16(d, 0), first = u16(d, 2);
        const std::size_t count = (d.size() - 6) / 2;
        const std::uint16_t last = u16(d, d.size() - 2);
        if ((d.size() - 6) % 2 != 0 || count == 0 || last < first ||
            std::size_t{last} - first + 1 != count) {
          throw Damage{at(row, first) + ": die Reihe leerer Zellen bei Byte " +
                       std::to_string(r.offset) + " ist widersprüchlich"};
        }
        requireNoPending();
        for (std::size_t i = 0; i < count; ++i) {
          place(cells, row, static_cast<std::uint16_t>(first + i), CellRun::blank);
        }
        break;
      }
      case kBoolErr: {
        const std::uint16_t row = u16(d, 0), column = u16(d, 2);
        const std::uint8_t value = d[6];
        if (d[7] > 1) throw Damage{at(row, column) + ": weder Wahrheitswert noch Fehlerwert"};
        if (d[7]) {
          putError(cells, row, column, value);
        } else {
          if (value > 1) throw Damage{at(row, column) + ": kein gültiger Wahrheitswert"};
          putBoolean(cells, row, column, value != 0);
        }
        break;
      }
      case kFormula: {
        need(r, 22);
        const std::uint16_t row = u16(d, 0), column = u16(d, 2);
        if (std::size_t{22} + u16(d, 20) > d.size()) {
          throw Damage{at(row, column) + ": der Formeldatensatz ist kürzer als seine Formel"};
        }
        // Every formula has one part at least.
        if (u16(d, 20) == 0) throw Damage{at(row, column) + ": die Formel ist leer"};
        if (u16(d, 12) != 0xFFFF) {
          putNumber(cells, row, column, f64(d, 6));
          break;
        }
        switch (d[6]) {
          case 0:  // text: it follows in a STRING record
            // The text comes in the STRING record that follows.
            put(cells, row, column, CellRun::text);
            pending_ = Pending{row, column};
            break;
          case 1:
            if (d[8] > 1) throw Damage{at(row, column) + ": kein gültiger Wahrheitswert"};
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
        if (!pending_) {
          throw Damage{where_ + ": das Textergebnis " + byteAt(r.offset) +
                       " gehört zu keiner Formel"};
        }
        const Pending p = *pending_;
        pending_.reset();
        std::vector<Bytes> parts{d};
        for (Bytes b : s_.readContinues(pos, where_)) parts.push_back(b);
        Segments in(std::move(parts), at(p.row, p.column));
        const std::size_t count = in.word();
        const std::uint8_t options = in.byte();
        std::string text = count ? in.characters(count, options & 0x01) : std::string();
        if (!in.atEnd()) {
          throw Damage{at(p.row, p.column) + ": das Textergebnis ist länger als sein Text"};
        }
        // Its place was taken when the formula came, and no cell came since.
        strings_.push_back(std::move(text));
        cells.back().value = static_cast<std::uint32_t>(strings_.size() - 1);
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
  std::optional<Dimensions> dimensions_;
  std::vector<RowSpan> rows_;
  std::vector<std::size_t> rowRecords_;  // where the ROW records begin, ascending
  std::vector<std::size_t> dbCells_;     // where the DBCELL records begin, ascending
  bool indexSeen_ = false;
  std::vector<std::pair<std::size_t, std::size_t>> indexTargets_;   // INDEX at, DBCELL wanted
  std::vector<std::pair<std::size_t, std::size_t>> dbCellTargets_;  // DBCELL at, ROW wanted
  std::optional<std::size_t> blockStart_;  // the first record of the row block being read
  bool ordered_ = true;                    // every cell so far after the one before it
  std::uint32_t lastPlace_ = 0;
  enum class Table { before, inside, after } table_ = Table::before;
};

}  // namespace

WorkbookData parseBiff(Bytes stream, const std::string& name) {
  try {
    const Stream s(stream);
    Globals g = readGlobals(s);
    const std::size_t shared = g.strings.size();
    auto strings = std::make_shared<std::vector<std::string>>(std::move(g.strings));

    // The sheets' data follow the globals without a gap and without overlap, each from its BOF
    // to its EOF, in whatever order their entries name them; so each byte is read once.
    std::vector<const SheetEntry*> order;
    std::size_t worksheets = 0;
    for (const SheetEntry& e : g.sheets) {
      if (e.number > 0) worksheets = e.number;
      // A module sheet may keep its code elsewhere; its entry then points at no sheet data.
      if (e.kind == 6 && s.word(e.offset) != kBof) continue;
      order.push_back(&e);
    }
    std::stable_sort(order.begin(), order.end(), [](const SheetEntry* a, const SheetEntry* b) {
      return a->offset < b->offset;
    });
    std::vector<CellRun> cells(worksheets);
    std::size_t readUpTo = g.end;
    const SheetEntry* previous = nullptr;
    // One writer wrote all sheets: where it gives the extent of one sheet's cells, it gives it
    // for every sheet with cells. A sheet without is one whose records were written over.
    const SheetEntry* withExtent = nullptr;
    const SheetEntry* withoutExtent = nullptr;
    for (const SheetEntry* e : order) {
      if (e->offset < readUpTo) {
        throw Damage{sheetName(*e) + ": der Verweis auf seine Daten ist ungültig"};
      }
      if (e->offset > readUpTo) {
        if (!previous) {
          throw Damage{sheetName(*e) + ": zwischen den Arbeitsmappen-Daten und dem Blatt stehen " +
                       "von Byte " + std::to_string(readUpTo) +
                       " an Daten, die zu keinem Blatt gehören"};
        }
        throw Damage{sheetName(*previous) + ": endet bei Byte " + std::to_string(readUpTo) +
                     ", doch bis zum Beginn von " + sheetName(*e) +
                     " folgen Daten, die zu keinem Blatt gehören"};
      }
      if (e->number > 0) {
        SheetReader reader(s, *strings, shared, *e);
        readUpTo = reader.read(e->offset, cells[e->number - 1]);
        if (!cells[e->number - 1].empty()) (reader.givesExtent() ? withExtent : withoutExtent) = e;
      } else {
        readUpTo = skipSubstream(s, e->offset, sheetName(*e));
      }
      previous = e;
    }
    if (withExtent && withoutExtent) {
      throw Damage{sheetName(*withoutExtent) +
                   ": gibt den Bereich seiner Zellen nicht an, anders als " +
                   sheetName(*withExtent)};
    }
    if (!s.onlyZerosFrom(readUpTo)) {
      throw Damage{(previous ? sheetName(*previous) + ": endet"
                             : std::string("die Arbeitsmappen-Daten enden")) +
                   " bei Byte " + std::to_string(readUpTo) +
                   ", doch danach folgen Daten, die zu keinem Blatt gehören"};
    }

    WorkbookData data;
    data.sheets.reserve(worksheets);
    for (const SheetEntry& e : g.sheets) {
      if (e.number > 0) data.sheets.emplace_back(e.name, strings, std::move(cells[e.number - 1]));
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
