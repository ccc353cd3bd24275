#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support.h"
#include "xls/workbook_data.h"

namespace bk::xls {
namespace {

using sheet::CellValue;
using Bytes = std::vector<unsigned char>;

// ---------------------------------------------------------------- a small BIFF8 writer

void le16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<unsigned char>(v & 0xFF));
  out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
void le32(Bytes& out, std::uint32_t v) {
  le16(out, v & 0xFFFF);
  le16(out, v >> 16);
}

Bytes record(std::uint16_t type, const Bytes& data) {
  Bytes out;
  le16(out, type);
  le16(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

Bytes bof(std::uint16_t kind) {
  Bytes d;
  le16(d, 0x0600);
  le16(d, kind);
  le16(d, 0x0DBB);
  le16(d, 0x07CC);
  le32(d, 0);
  le32(d, 6);
  return record(0x0809, d);
}
const Bytes kEof = record(0x000A, {});

Bytes dimensions(std::uint32_t firstRow, std::uint32_t endRow, std::uint16_t firstColumn,
                 std::uint16_t endColumn) {
  Bytes d;
  le32(d, firstRow);
  le32(d, endRow);
  le16(d, firstColumn);
  le16(d, endColumn);
  le16(d, 0);
  return record(0x0200, d);
}

Bytes row(std::uint16_t r, std::uint16_t first, std::uint16_t end) {
  Bytes d;
  for (std::uint32_t v :
       {std::uint32_t{r}, std::uint32_t{first}, std::uint32_t{end}, 0xFFu, 0u, 0u, 0x100u, 0x0Fu}) {
    le16(d, v);
  }
  return record(0x0208, d);
}

Bytes cellHead(std::uint16_t r, std::uint16_t c) {
  Bytes d;
  le16(d, r);
  le16(d, c);
  le16(d, 0x0F);
  return d;
}

Bytes labelSst(std::uint16_t r, std::uint16_t c, std::uint32_t index) {
  Bytes d = cellHead(r, c);
  le32(d, index);
  return record(0x00FD, d);
}

Bytes number(std::uint16_t r, std::uint16_t c, double value) {
  Bytes d = cellHead(r, c);
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  le32(d, static_cast<std::uint32_t>(bits));
  le32(d, static_cast<std::uint32_t>(bits >> 32));
  return record(0x0203, d);
}

Bytes label(std::uint16_t r, std::uint16_t c, const std::string& latin1) {
  Bytes d = cellHead(r, c);
  le16(d, static_cast<std::uint32_t>(latin1.size()));
  d.push_back(0);
  d.insert(d.end(), latin1.begin(), latin1.end());
  return record(0x0204, d);
}

Bytes boolErr(std::uint16_t r, std::uint16_t c, std::uint8_t value, std::uint8_t isError) {
  Bytes d = cellHead(r, c);
  d.push_back(value);
  d.push_back(isError);
  return record(0x0205, d);
}

Bytes sst(const std::vector<std::string>& strings, const Bytes& extra = {}) {
  Bytes d;
  le32(d, static_cast<std::uint32_t>(strings.size()));
  le32(d, static_cast<std::uint32_t>(strings.size()));
  for (const auto& s : strings) {
    le16(d, static_cast<std::uint32_t>(s.size()));
    d.push_back(0);
    d.insert(d.end(), s.begin(), s.end());
  }
  d.insert(d.end(), extra.begin(), extra.end());
  return record(0x00FC, d);
}

Bytes index(std::size_t targets) {
  Bytes d;
  le32(d, 0);
  le32(d, 1);
  le32(d, 3);
  le32(d, 0);
  for (std::size_t i = 0; i < targets; ++i) le32(d, 0);  // set by finish()
  return record(0x020B, d);
}

Bytes dbCell(std::size_t rows) {
  Bytes d;
  le32(d, 0);  // set by finish()
  for (std::size_t i = 0; i < rows; ++i) le16(d, 0);
  return record(0x00D7, d);
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct Sheet {
  Sheet(std::string n, Bytes b, std::uint8_t k = 0)
      : name(std::move(n)), body(std::move(b)), kind(k) {}
  std::string name;
  Bytes body;  // between BOF and EOF
  std::uint8_t kind = 0;
  Bytes eof = kEof;
};

struct Book {
  std::vector<Sheet> sheets;
  Bytes strings = sst({"Name", "Meier", "Schulze"});
  Bytes gap;       // between the globals and the first sheet
  Bytes trailing;  // after the last sheet
};

// Offsets of the records of a given type in a stream, in order.
std::vector<std::size_t> find(const Bytes& s, std::uint16_t type) {
  std::vector<std::size_t> found;
  for (std::size_t pos = 0; pos + 4 <= s.size();) {
    const std::uint16_t t = static_cast<std::uint16_t>(s[pos] | (s[pos + 1] << 8));
    const std::size_t length = s[pos + 2] | (s[pos + 3] << 8);
    if (t == type) found.push_back(pos);
    pos += 4 + length;
  }
  return found;
}

void put32(Bytes& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = (v >> (8 * i)) & 0xFF;
}

// The stream, with sheet entries, row index and row blocks pointing where they should.
Bytes assemble(const Book& book) {
  Bytes globals = bof(0x0005);
  std::vector<std::size_t> entryAt;
  for (const auto& sheet : book.sheets) {
    Bytes d;
    le32(d, 0);
    d.push_back(0);
    d.push_back(sheet.kind);
    d.push_back(static_cast<unsigned char>(sheet.name.size()));
    d.push_back(0);
    d.insert(d.end(), sheet.name.begin(), sheet.name.end());
    entryAt.push_back(globals.size() + 4);
    const Bytes r = record(0x0085, d);
    globals.insert(globals.end(), r.begin(), r.end());
  }
  globals.insert(globals.end(), book.strings.begin(), book.strings.end());
  globals.insert(globals.end(), kEof.begin(), kEof.end());
  Bytes s = globals;
  s.insert(s.end(), book.gap.begin(), book.gap.end());
  for (std::size_t i = 0; i < book.sheets.size(); ++i) {
    put32(s, entryAt[i], static_cast<std::uint32_t>(s.size()));
    const Bytes body = concat(
        {bof(book.sheets[i].kind == 2 ? 0x0020 : 0x0010), book.sheets[i].body, book.sheets[i].eof});
    s.insert(s.end(), body.begin(), body.end());
  }
  s.insert(s.end(), book.trailing.begin(), book.trailing.end());

  const auto rows = find(s, 0x0208);
  const auto dbCells = find(s, 0x00D7);
  for (const std::size_t at : find(s, 0x020B)) {
    for (std::size_t i = 0; i < dbCells.size(); ++i) {
      put32(s, at + 20 + 4 * i, static_cast<std::uint32_t>(dbCells[i]));
    }
  }
  for (const std::size_t at : dbCells) {
    std::size_t first = 0;
    for (const std::size_t r : rows) {
      if (r < at) first = r;
    }
    put32(s, at + 4, static_cast<std::uint32_t>(at - first));
  }
  return s;
}

// Rows 1 to 3 of a list (A) with a number beside it (B); row index and row block as Excel
// writes them.
Sheet people() {
  return Sheet("Personen",
               concat({index(1), dimensions(0, 3, 0, 2), row(0, 0, 1), row(1, 0, 2), row(2, 0, 2),
                       labelSst(0, 0, 0), labelSst(1, 0, 1), number(1, 1, 7.5), labelSst(2, 0, 2),
                       number(2, 1, 8), dbCell(3)}));
}

Book standard() {
  Book book;
  book.sheets = {people(),
                 Sheet("Zweites", concat({dimensions(1, 2, 0, 1), label(1, 0, "Welle")}))};
  return book;
}

void replace(Bytes& body, const Bytes& from, const Bytes& to) {
  const auto it = std::search(body.begin(), body.end(), from.begin(), from.end());
  ASSERT_NE(it, body.end());
  const auto at = it - body.begin();
  body.erase(body.begin() + at, body.begin() + at + static_cast<std::ptrdiff_t>(from.size()));
  body.insert(body.begin() + at, to.begin(), to.end());
}

TEST(Structure, TheStandardBookReads) {
  const auto data = parseBiff(assemble(standard()), "m.xls");
  ASSERT_EQ(data.sheets.size(), 2u);
  EXPECT_EQ(data.sheets[0].cell(1, 0), CellValue("Meier"));
  EXPECT_EQ(data.sheets[0].cell(2, 1), CellValue(8.0));
  EXPECT_EQ(data.sheets[0].cellCount(), 5u);
  EXPECT_EQ(data.sheets[1].cell(1, 0), CellValue("Welle"));
}

// Writers put the cells of a row block in order, but a file that does not is no less sound.
TEST(Structure, CellsOutOfOrderReadAsInOrder) {
  Book book = standard();
  Bytes blank = record(0x0201, cellHead(0, 1));
  replace(book.sheets[0].body,
          concat({labelSst(0, 0, 0), labelSst(1, 0, 1), number(1, 1, 7.5), labelSst(2, 0, 2),
                  number(2, 1, 8)}),
          concat({number(2, 1, 8), labelSst(2, 0, 2), number(1, 1, 7.5), blank, labelSst(1, 0, 1),
                  labelSst(0, 0, 0)}));
  replace(book.sheets[0].body, row(0, 0, 1), row(0, 0, 2));
  const auto data = parseBiff(assemble(book), "m.xls");
  const SheetData& s = data.sheets[0];
  EXPECT_EQ(s.cell(0, 0), CellValue("Name"));
  EXPECT_EQ(s.cell(0, 1), CellValue());
  EXPECT_EQ(s.cell(1, 0), CellValue("Meier"));
  EXPECT_EQ(s.cell(1, 1), CellValue(7.5));
  EXPECT_EQ(s.cell(2, 0), CellValue("Schulze"));
  EXPECT_EQ(s.cell(2, 1), CellValue(8.0));
  EXPECT_EQ(s.cellCount(), 5u);
  EXPECT_EQ(s.firstRow(), 1u);
  EXPECT_EQ(s.lastRow(), 3u);
}

struct Damaged {
  const char* what;
  std::function<void(Book&)> damage;
  std::vector<std::string> fragments;      // each must be in the reason; empty: the book reads
  std::function<void(Bytes&)> patch = {};  // on the assembled stream
};

std::ostream& operator<<(std::ostream& os, const Damaged& c) {
  return os << c.what;
}

class StructureTest : public testing::TestWithParam<Damaged> {};

TEST_P(StructureTest, IsToldAsDamageNamingSheetAndFault) {
  const Damaged& c = GetParam();
  Book book = standard();
  c.damage(book);
  Bytes stream = assemble(book);
  if (c.patch) c.patch(stream);
  try {
    const auto data = parseBiff(stream, "m.xls");
    EXPECT_TRUE(c.fragments.empty()) << "read as valid";
  } catch (const AutomationError& e) {
    ASSERT_FALSE(c.fragments.empty()) << e.reason();
    EXPECT_NE(e.reason().find("Die Arbeitsmappe »m.xls« ist beschädigt: "), std::string::npos)
        << e.reason();
    for (const auto& f : c.fragments) {
      EXPECT_NE(e.reason().find(f), std::string::npos) << e.reason();
    }
  }
}

const std::string kFirst = "Arbeitsblatt 1 (»Personen«)";
const std::string kSecond = "Arbeitsblatt 2 (»Zweites«)";

INSTANTIATE_TEST_SUITE_P(
    Cases, StructureTest,
    testing::Values(
        // A worksheet's data written over the globals: its cells and no sheet entry left.
        Damaged{"a cell in the globals",
                [](Book& b) {
                  b.strings = concat({b.strings, labelSst(0, 0, 0)});
                },
                {"die Arbeitsmappen-Daten: bei Byte ",
                 " steht ein Datensatz, der nur in ein Arbeitsblatt gehört"}},
        Damaged{"the layout of a cell table in the globals",
                [](Book& b) {
                  b.strings = concat({b.strings, dimensions(0, 1, 0, 1)});
                },
                {" steht ein Datensatz, der nur in ein Arbeitsblatt gehört"}},
        // A writer gives the extent of every sheet with cells or of none: without it, a sheet
        // whose records were written over by another sheet's cells would take those.
        Damaged{"one sheet without the extent the other gives",
                [](Book& b) { replace(b.sheets[1].body, dimensions(1, 2, 0, 1), Bytes{}); },
                {kSecond + ": gibt den Bereich seiner Zellen nicht an, anders als " + kFirst}},
        Damaged{"globals without a sheet entry",
                [](Book& b) { b.sheets.clear(); },
                {"die Arbeitsmappen-Daten nennen kein einziges Blatt"}},
        Damaged{"zero run",
                [](Book& b) {
                  replace(b.sheets[0].body, row(0, 0, 1), concat({row(0, 0, 1), Bytes(8, 0)}));
                },
                {kFirst, "stehen Nullbytes"}},
        Damaged{"a fixed-size record longer than its size",
                [](Book& b) {
                  Bytes longer = labelSst(1, 0, 1);
                  longer[2] = 12;
                  longer.insert(longer.end(), {0, 0});
                  replace(b.sheets[0].body, labelSst(1, 0, 1), longer);
                },
                {kFirst, "(Art 0x00FD) hat 12 statt 10 Bytes"}},
        Damaged{"an unknown record type",
                [](Book& b) {
                  replace(b.sheets[0].body, labelSst(1, 0, 1),
                          concat({record(0x3A05, {1, 2}), labelSst(1, 0, 1)}));
                },
                {kFirst, "unbekannte Art 0x3A05"}},
        Damaged{"a record beyond the largest size",
                [](Book& b) {
                  Bytes huge{0x1D, 0x00, 0x21, 0x20};
                  huge.insert(huge.end(), 8225, 1);
                  b.sheets[1].body.insert(b.sheets[1].body.begin(), huge.begin(), huge.end());
                },
                {kSecond, "8225 Bytes länger als erlaubt (höchstens 8224)"}},
        Damaged{"an end-of-file record inside the first sheet",
                [](Book& b) {
                  replace(b.sheets[0].body, index(1), Bytes{});
                  replace(b.sheets[0].body, dbCell(3), Bytes{});
                  replace(b.sheets[0].body, labelSst(2, 0, 2), kEof);
                },
                {kFirst + ": endet bei Byte", "doch bis zum Beginn von " + kSecond,
                 "folgen Daten, die zu keinem Blatt gehören"}},
        Damaged{"an end-of-file record inside the last sheet",
                [](Book& b) {
                  b.sheets[1].body.insert(b.sheets[1].body.begin(), kEof.begin(), kEof.end());
                },
                {kSecond + ": endet bei Byte",
                 "doch danach folgen Daten, die zu keinem Blatt gehören"}},
        Damaged{"an end-of-file record with data",
                [](Book& b) {
                  b.sheets[1].eof = record(0x000A, {0, 0});
                },
                {kSecond, "(Art 0x000A) hat 2 statt 0 Bytes"}},
        Damaged{"the first sheet without its end",
                [](Book& b) { b.sheets[0].eof.clear(); },
                {kFirst, "das Ende des Arbeitsblatts fehlt"}},
        Damaged{"bytes between the globals and the first sheet",
                [](Book& b) {
                  b.gap = record(0x0042, {0xE4, 0x04});
                },
                {kFirst + ": zwischen den Arbeitsmappen-Daten und dem Blatt stehen von Byte"}},
        Damaged{"data after the last sheet",
                [](Book& b) {
                  b.trailing = {0x01, 0x02, 0x03};
                },
                {kSecond + ": endet bei Byte", "danach folgen Daten"}},
        Damaged{
            "zero padding after the last sheet", [](Book& b) { b.trailing = Bytes(3000, 0); }, {}},
        Damaged{"a cell outside the declared extent",
                [](Book& b) {
                  replace(b.sheets[1].body, label(1, 0, "Welle"),
                          concat({label(1, 0, "Welle"), label(4, 0, "Lager")}));
                },
                {kSecond + ", Zelle A5: liegt außerhalb des Zellbereichs A2:A2"}},
        Damaged{"a cell twice",
                [](Book& b) {
                  replace(b.sheets[0].body, number(2, 1, 8),
                          concat({number(2, 1, 8), number(2, 1, 9)}));
                },
                {kFirst + ", Zelle B3: steht zweimal in den Daten"}},
        Damaged{"a number that is none",
                [](Book& b) {
                  replace(b.sheets[0].body, number(2, 1, 8),
                          number(2, 1, std::numeric_limits<double>::quiet_NaN()));
                },
                {kFirst + ", Zelle B3: keine gültige Zahl"}},
        Damaged{"a number in short form that is none",
                [](Book& b) {
                  Bytes d = cellHead(2, 1);
                  le32(d, 0x7FF00000);  // the exponent of infinity
                  replace(b.sheets[0].body, number(2, 1, 8), record(0x027E, d));
                },
                {kFirst + ", Zelle B3: keine gültige Zahl"}},
        Damaged{"a cell outside its row's columns",
                [](Book& b) { replace(b.sheets[0].body, labelSst(0, 0, 0), labelSst(0, 1, 0)); },
                {kFirst + ", Zelle B1: liegt außerhalb der Spalten A bis A"}},
        Damaged{"a continuation of a cell",
                [](Book& b) {
                  replace(b.sheets[0].body, labelSst(1, 0, 1),
                          concat({labelSst(1, 0, 1), record(0x003C, {0, 0, 0, 0})}));
                },
                {kFirst, "setzt einen Datensatz fort"}},
        Damaged{"a row index that points beside its row block",
                [](Book&) {},
                {kFirst, "der Zeilenindex bei Byte", "verweist auf Byte 12345",
                 "wo kein Zeilenblock-Datensatz steht"},
                [](Bytes& s) { put32(s, find(s, 0x020B).at(0) + 20, 12345); }},
        Damaged{"a row block pointing to no row",
                [](Book&) {},
                {kFirst, "der Zeilenblock-Datensatz bei Byte", "wo keine Zeile beginnt"},
                [](Bytes& s) {
                  const std::size_t at = find(s, 0x00D7).at(0);
                  put32(s, at + 4, static_cast<std::uint32_t>(at - find(s, 0x0208).at(0) - 2));
                }},
        // A cell record whose type was changed into one of the records that writers put
        // between cells: it must hold what its new type says.
        Damaged{"merged ranges whose count does not fit",
                [](Book& b) {
                  replace(b.sheets[0].body, labelSst(1, 0, 1), record(0x00E5, cellHead(1, 0)));
                },
                {kFirst, "(Art 0x00E5) passt nicht zu der Zahl verbundener Bereiche"}},
        Damaged{"a merged range ending before it begins",
                [](Book& b) {
                  replace(
                      b.sheets[0].body, labelSst(1, 0, 1),
                      concat({labelSst(1, 0, 1), record(0x00E5, {1, 0, 2, 0, 1, 0, 0, 0, 1, 0})}));
                },
                {kFirst, "(Art 0x00E5) gibt einen unmöglichen Zellbereich an"}},
        Damaged{"a link of no link class",
                [](Book& b) {
                  Bytes link = {1, 0, 1, 0, 0, 0, 0, 0};
                  link.insert(link.end(), 24, 0x11);
                  replace(b.sheets[0].body, labelSst(1, 0, 1),
                          concat({labelSst(1, 0, 1), record(0x01B8, link)}));
                },
                {kFirst, "(Art 0x01B8) ist kein Verweis"}},
        Damaged{"a link's note that is none",
                [](Book& b) {
                  replace(b.sheets[0].body, labelSst(1, 0, 1),
                          concat({labelSst(1, 0, 1), record(0x0800, cellHead(1, 0))}));
                },
                {kFirst, "(Art 0x0800) ist kein Hinweis zu einem Verweis"}},
        Damaged{"a cell after the end of the cell table",
                [](Book& b) {
                  replace(b.sheets[0].body, labelSst(2, 0, 2),
                          concat({record(0x023E, Bytes(18, 0)), labelSst(2, 0, 2)}));
                },
                {kFirst, "(Art 0x00FD) steht nach dem Ende der Zelltabelle"}},
        // A cell record whose type was changed into one of a record that lies elsewhere in a
        // sheet: at the table's beginning or end, where it takes its cell with it.
        Damaged{"the cell table's first record turned into another one",
                [](Book& b) {
                  replace(b.sheets[1].body, label(1, 0, "Welle"),
                          concat({record(0x0014, {0, 0, 0}), label(1, 0, "Welle")}));
                },
                {kSecond,
                 "(Art 0x0204) beginnt die Zelltabelle an einer Stelle, wo ihr ein "
                 "Datensatz der Art 0x0014 vorangeht"}},
        Damaged{"the cell table's last record turned into another one",
                [](Book& b) {
                  replace(b.sheets[1].body, label(1, 0, "Welle"),
                          concat({label(1, 0, "Welle"), record(0x0014, {0, 0, 0})}));
                },
                {kSecond,
                 "(Art 0x0014) steht am Ende der Zelltabelle, wo kein Datensatz dieser "
                 "Art stehen kann"}},
        Damaged{"the cell table's last record turned into a drawing that is none",
                [](Book& b) {
                  replace(b.sheets[1].body, label(1, 0, "Welle"),
                          concat({label(1, 0, "Welle"), record(0x00EC, cellHead(2, 0)),
                                  record(0x023E, Bytes(18, 0))}));
                },
                {kSecond, "(Art 0x00EC) steht am Ende der Zelltabelle"}},
        Damaged{"a formula without any part",
                [](Book& b) {
                  Bytes d = cellHead(1, 1);
                  for (const int byte : {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}) d.push_back(byte);
                  d.insert(d.end(), 8, 0);  // flags, cache, the formula's length 0
                  replace(b.sheets[1].body, label(1, 0, "Welle"),
                          concat({label(1, 0, "Welle"), record(0x0006, d)}));
                  replace(b.sheets[1].body, dimensions(1, 2, 0, 1), dimensions(1, 2, 0, 2));
                },
                {kSecond + ", Zelle B2: die Formel ist leer"}},
        Damaged{"a formula's text without its formula",
                [](Book& b) {
                  replace(b.sheets[1].body, label(1, 0, "Welle"),
                          concat({label(1, 0, "Welle"), record(0x0207, {1, 0, 0, 'x'})}));
                },
                {kSecond, "das Textergebnis bei Byte", "gehört zu keiner Formel"}},
        Damaged{"a shared formula without its formula",
                [](Book& b) {
                  replace(b.sheets[1].body, label(1, 0, "Welle"),
                          concat({label(1, 0, "Welle"), record(0x04BC, Bytes(10, 0))}));
                },
                {kSecond, "(Art 0x04BC) gehört zu keiner Formel"}},
        Damaged{"a cell in a row the sheet does not describe",
                [](Book& b) {
                  replace(b.sheets[0].body, dimensions(0, 3, 0, 2), dimensions(0, 9, 0, 2));
                  replace(b.sheets[0].body, number(2, 1, 8),
                          concat({number(2, 1, 8), number(7, 1, 1)}));
                },
                {kFirst + ", Zelle B8: liegt in Zeile 8, die das Arbeitsblatt nicht beschreibt"}},
        Damaged{
            "a flag that is neither a truth value nor an error",
            [](Book& b) { replace(b.sheets[1].body, label(1, 0, "Welle"), boolErr(1, 0, 1, 2)); },
            {kSecond + ", Zelle A2: weder Wahrheitswert noch Fehlerwert"}},
        Damaged{"a text record longer than its text",
                [](Book& b) {
                  Bytes longer = label(1, 0, "Welle");
                  longer[2] = static_cast<unsigned char>(longer[2] + 1);
                  longer.push_back('!');
                  replace(b.sheets[1].body, label(1, 0, "Welle"), longer);
                },
                {kSecond + ", Zelle A2: der Datensatz ist länger als sein Text"}},
        Damaged{"a string table with more than its strings",
                [](Book& b) {
                  b.strings = sst({"Name", "Meier", "Schulze"}, {3, 0, 0, 'X'});
                },
                {"die Tabelle der Texte enthält mehr Daten als ihre 3 Texte"}},
        Damaged{"an unknown kind of sheet",
                [](Book& b) { b.sheets[1].kind = 7; },
                {"»Zweites«", "unbekannte Blattart 7"}},
        // What real writers do and must keep reading.
        Damaged{"no extent, no rows",
                [](Book& b) {
                  replace(b.sheets[0].body, dimensions(0, 3, 0, 2), Bytes{});
                  replace(b.sheets[1].body, dimensions(1, 2, 0, 1), Bytes{});
                },
                {}},
        Damaged{"an extent left all zero",
                [](Book& b) {
                  replace(b.sheets[1].body, dimensions(1, 2, 0, 1), dimensions(0, 0, 0, 0));
                },
                {}},
        Damaged{"rows that name no columns",
                [](Book& b) {
                  replace(b.sheets[0].body, row(0, 0, 1), row(0, 0, 0));
                  replace(b.sheets[0].body, row(1, 0, 2), row(1, 0, 0));
                },
                {}},
        // xlwt: the extent early, the sheet's protection right before the cell table; every
        // writer: drawings or the window settings right after it.
        Damaged{"the protection before the cell table, drawings and window after it",
                [](Book& b) {
                  replace(b.sheets[1].body, label(1, 0, "Welle"),
                          concat({record(0x0013, {0, 0}), label(1, 0, "Welle"),
                                  record(0x00EC, {0x0F, 0, 0x02, 0xF0, 0, 0, 0, 0}),
                                  record(0x023E, Bytes(18, 0))}));
                },
                {}},
        Damaged{"a chart sheet between the worksheets",
                [](Book& b) {
                  b.sheets.insert(
                      b.sheets.begin() + 1,
                      Sheet("Diagramm", concat({record(0x1033, {}), record(0x1034, {})}), 2));
                },
                {}}));

// What real workbooks hold beside values, as xlwt, LibreOffice and Gnumeric write it: formatted
// blanks and runs of them, rows with only a height or a format, cells starting far right, empty
// sheets and one of formatted blanks only. Every rule of the reader must let all of it through.
TEST(Producers, ReadFormattedBlanksEmptyRowsAndEmptySheets) {
  const auto reference =
      parseWorkbook(test::bytesOf(test::fixture("formatting_xlwt.xls")), "formatting_xlwt.xls");
  ASSERT_EQ(reference.sheets.size(), 5u);
  const SheetData& formatted = reference.sheets[1];
  EXPECT_EQ(formatted.cell(0, 0), CellValue("Kopf"));
  EXPECT_EQ(formatted.cell(0, 1), CellValue());
  EXPECT_EQ(formatted.cell(1, 1), CellValue(12.5));
  EXPECT_EQ(formatted.cell(6, 3), CellValue("spät"));
  EXPECT_EQ(formatted.cell(6, 5), CellValue(7.0));
  EXPECT_EQ(formatted.cell(9, 1), CellValue("x"));
  EXPECT_EQ(reference.sheets[4].cell(199, 0), CellValue("Z199"));
  EXPECT_EQ(reference.sheets[4].cell(199, 1), CellValue(298.5));
  for (const char* file : {"formatting_libreoffice.xls", "formatting_gnumeric.xls"}) {
    SCOPED_TRACE(file);
    const auto copy = parseWorkbook(test::bytesOf(test::fixture(file)), file);
    ASSERT_EQ(copy.sheets.size(), reference.sheets.size());
    for (std::size_t s = 0; s < reference.sheets.size(); ++s) {
      EXPECT_EQ(copy.sheets[s].name(), reference.sheets[s].name());
      for (std::uint16_t r = 0; r < 256; ++r) {
        for (std::uint16_t c = 0; c < 16; ++c) {
          ASSERT_EQ(copy.sheets[s].cell(r, c), reference.sheets[s].cell(r, c))
              << "Blatt " << s + 1 << " " << r << "/" << c;
        }
      }
    }
  }
}

// Formulas with text, number and error results, a merged cell with a note, a row with only a
// height, a hidden and an empty sheet, as LibreOffice writes them and Gnumeric after it.
TEST(Producers, ReadFormulasNotesAndHiddenSheets) {
  for (const char* file : {"formulas_libreoffice.xls", "formulas_gnumeric.xls"}) {
    SCOPED_TRACE(file);
    const auto data = parseWorkbook(test::bytesOf(test::fixture(file)), file);
    ASSERT_EQ(data.sheets.size(), 3u);
    const SheetData& f = data.sheets[0];
    EXPECT_EQ(f.cell(0, 1), CellValue("Wert"));
    EXPECT_EQ(f.cell(1, 2), CellValue("ax"));
    EXPECT_EQ(f.cell(3, 2), CellValue("cx"));
    EXPECT_EQ(f.cell(2, 3), CellValue(6.0));
    EXPECT_EQ(f.cell(3, 3), CellValue(8.0));
    EXPECT_EQ(f.cell(4, 0), CellValue());
    EXPECT_EQ(f.cell(5, 0), CellValue("verbunden"));
    // LibreOffice keeps TRUE as the number 1 in a truth-value format, and writes it so.
    EXPECT_EQ(f.cell(5, 2), CellValue(1.0));
    EXPECT_EQ(f.cell(5, 3), CellValue::error(kErrorValueBase + 7));
    EXPECT_EQ(data.sheets[1].cell(0, 0), CellValue("geheim"));
    EXPECT_EQ(data.sheets[2].lastRow(), 0u);
  }
}

// Spreadsheet::WriteExcel puts merged ranges and links right after their cells, in the middle
// of the cell table, and rows with only a height or a format after the cells.
TEST(Producers, ReadWhatSpreadsheetWriteExcelWrites) {
  const auto data = parseWorkbook(test::bytesOf(test::fixture("writeexcel_workbook.xls")), "w.xls");
  ASSERT_EQ(data.sheets.size(), 4u);
  const SheetData& list = data.sheets[0];
  EXPECT_EQ(list.cell(0, 0), CellValue("Name"));
  for (std::uint16_t r = 1; r <= 150; ++r) {
    ASSERT_EQ(list.cell(r, 0), CellValue("Eintrag " + std::to_string(r))) << r;
    ASSERT_EQ(list.cell(r, 1), CellValue(r * 0.25)) << r;
  }
  EXPECT_EQ(list.cell(155, 0), CellValue("verbunden"));
  EXPECT_EQ(list.cell(157, 0), CellValue("Verweis"));  // the cell after the merged range's record
  EXPECT_EQ(list.cell(170, 200), CellValue("weit rechts"));
  EXPECT_EQ(list.lastRow(), 171u);
  EXPECT_EQ(data.sheets[1].lastRow(), 0u);
  EXPECT_EQ(data.sheets[2].cell(0, 0), CellValue("geheim"));
  EXPECT_EQ(data.sheets[3].cell(2, 2), CellValue());
}

// Real producers' copies of the sample workbook read cell for cell as the original.
TEST(Producers, ReadTheSampleWorkbookAsItsOriginal) {
  const auto original = parseWorkbook(test::bytesOf(BK_SAMPLE_WORKBOOK), "Blattkopf.xls");
  for (const char* file : {"libreoffice_sample.xls", "gnumeric_sample.xls"}) {
    SCOPED_TRACE(file);
    const auto copy = parseWorkbook(test::bytesOf(test::fixture(file)), file);
    ASSERT_EQ(copy.sheets.size(), original.sheets.size());
    for (std::size_t s = 0; s < original.sheets.size(); ++s) {
      EXPECT_EQ(copy.sheets[s].name(), original.sheets[s].name());
      EXPECT_EQ(copy.sheets[s].cellCount(), original.sheets[s].cellCount()) << s + 1;
      for (std::uint16_t r = 0; r < 2100; ++r) {
        for (std::uint16_t c = 0; c < 6; ++c) {
          ASSERT_EQ(copy.sheets[s].cell(r, c), original.sheets[s].cell(r, c))
              << "Blatt " << s + 1 << " " << r << "/" << c;
        }
      }
    }
  }
}

}  // namespace
}  // namespace bk::xls
