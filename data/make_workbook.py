#!/usr/bin/python3
"""Builds the sample lookup workbook data/Blattkopf.xls (BIFF8) from the CSV files in data/workbook/.

Usage: /usr/bin/python3 data/make_workbook.py [--out FILE] [--update-fit-list]

Worksheet 2 (limit deviations) and the fit list of worksheet 1 come from
workbook/iso286_deviations.csv; every other worksheet comes from its sheetNN.csv.
Needs the Debian package python3-xlwt.
"""

import argparse
import csv
import math
import pathlib
import re
import sys

import xlwt

HERE = pathlib.Path(__file__).resolve().parent
SOURCES = HERE / "workbook"
ISO_CSV = SOURCES / "iso286_deviations.csv"
FIT_LIST_CSV = SOURCES / "sheet01.csv"
DEFAULT_OUT = HERE / "Blattkopf.xls"

# Worksheet rows (1-based, inclusive) searched for a designation's first character, case-sensitive.
LETTER_BLOCKS = {
    "f": (2, 80), "F": (81, 149), "g": (150, 202), "h": (203, 431), "H": (432, 660),
    "k": (661, 769), "K": (770, 823), "m": (824, 876), "M": (877, 928), "n": (929, 981),
    "j": (982, 1250), "p": (1251, 1319), "r": (1330, 1433), "G": (1434, 1473),
    "J": (1561, 1798), "N": (1799, 1890), "P": (1891, 1956), "R": (1957, 2057),
}

TEXT, WHOLE, NUMBER = "text", "whole", "number"

# The tool addresses worksheets by position only, so this order is the file format; names are free.
SHEETS = [
    # (position, worksheet name, source CSV or None for the deviation table, column types)
    (1, "Passungen", "sheet01.csv", [TEXT]),
    (2, "Abmaße", None, [TEXT, WHOLE, WHOLE, NUMBER, NUMBER]),
    (3, "Personen", "sheet03.csv", [TEXT]),
    (4, "Oberflächen", "sheet04.csv", [TEXT]),
    (5, "Werkstoffe", "sheet05.csv", [TEXT, WHOLE]),
    (6, "Auftraggeber", "sheet06.csv", [TEXT]),
    (7, "Lieferanten", "sheet07.csv", [TEXT]),
    (8, "Bezugsquellen", "sheet08.csv", [TEXT, TEXT]),
    (9, "Maßstäbe", "sheet09.csv", [TEXT]),
    (10, "Änderungsnamen", "sheet10.csv", [TEXT]),
    (11, "Blattgrößen", "sheet11.csv", [WHOLE, TEXT]),
]

DEVIATION_HEADER = ["Passung", "Nennmaß über (mm)", "bis (mm)", "oberes Abmaß (mm)", "unteres Abmaß (mm)"]
ISO_COLUMNS = ["designation", "from", "to", "upper_mm", "lower_mm"]

# The tool reads the size bounds as 16-bit signed whole numbers.
INT16 = (-32768, 32767)


class SourceError(Exception):
    pass


def read_csv(path):
    # utf-8-sig: a CSV saved by a spreadsheet program may start with a byte-order mark.
    with open(path, encoding="utf-8-sig", newline="") as f:
        rows = list(csv.reader(f))
    if not rows:
        raise SourceError(f"{path.name}: empty file, row 1 must be a header row")
    return rows[0], rows[1:]


def convert(value, kind, where):
    """Turns a CSV field into the value of a typed cell; texts are kept exactly, blanks included."""
    if kind == TEXT:
        return value
    if kind == WHOLE:
        if not re.fullmatch(r"-?[0-9]+", value):
            raise SourceError(f"{where}: '{value}' is not a whole number")
        return int(value)
    try:
        number = float(value)
    except ValueError:
        raise SourceError(f"{where}: '{value}' is not a number (use a decimal point)") from None
    if not math.isfinite(number):
        raise SourceError(f"{where}: '{value}' is not a finite number")
    return number


def read_list_sheet(name, kinds):
    """Rows of a list worksheet, typed; column A must not be empty since an empty A ends the list."""
    path = SOURCES / name
    _, rows = read_csv(path)
    result = []
    for line, row in enumerate(rows, start=2):
        where = f"{name} line {line}"
        if len(row) > len(kinds):
            raise SourceError(f"{where}: {len(row)} fields, the worksheet has {len(kinds)} columns")
        row = row + [""] * (len(kinds) - len(row))
        if row[0] == "":
            raise SourceError(f"{where}: empty column A would end the list for the tool")
        cells = []
        for col, (value, kind) in enumerate(zip(row, kinds)):
            if kind != TEXT and value == "":
                raise SourceError(f"{where}: column {'ABCDE'[col]} needs a number")
            cells.append(convert(value, kind, f"{where} column {'ABCDE'[col]}"))
        result.append(cells)
    return result


def read_deviations():
    header, rows = read_csv(ISO_CSV)
    if header != ISO_COLUMNS:
        raise SourceError(f"{ISO_CSV.name}: header must be {','.join(ISO_COLUMNS)}")
    kinds = SHEETS[1][3]
    result = []
    for line, row in enumerate(rows, start=2):
        where = f"{ISO_CSV.name} line {line}"
        if len(row) != len(kinds) or "" in row:
            raise SourceError(f"{where}: needs {len(kinds)} non-empty fields")
        cells = [convert(v, k, where) for v, k in zip(row, kinds)]
        for bound in cells[1:3]:
            if not INT16[0] <= bound <= INT16[1]:
                raise SourceError(f"{where}: size bound {bound} outside the 16-bit range")
        if cells[1] > cells[2]:
            raise SourceError(f"{where}: range {cells[1]} to {cells[2]} runs backwards")
        result.append(cells)
    return result


def place_deviations(deviations):
    """Assigns each deviation row a worksheet row inside its letter's block, keeping the source order.

    Returns ({worksheet row: cells}, placed designations in order, skipped designations in order).
    """
    next_row = {letter: first for letter, (first, _) in LETTER_BLOCKS.items()}
    placed, placed_names, skipped = {}, [], []
    for cells in deviations:
        name = cells[0]
        letter = name[0]
        if letter not in LETTER_BLOCKS:
            if name not in skipped:
                skipped.append(name)
            continue
        row = next_row[letter]
        if row > LETTER_BLOCKS[letter][1]:
            need = sum(1 for c in deviations if c[0][0] == letter)
            first, last = LETTER_BLOCKS[letter]
            raise SourceError(f"letter '{letter}': {need} rows do not fit into rows {first} to {last}")
        placed[row] = cells
        next_row[letter] = row + 1
        if name not in placed_names:
            placed_names.append(name)
    return placed, placed_names, skipped


def block_usage(placed):
    """Per letter: (designations, rows used) for the build summary and the docs."""
    usage = {}
    for letter, (first, last) in LETTER_BLOCKS.items():
        rows = [r for r in range(first, last + 1) if r in placed]
        names = {placed[r][0] for r in rows}
        usage[letter] = (len(names), len(rows))
    return usage


def write_fit_list(names):
    with open(FIT_LIST_CSV, "w", encoding="utf-8", newline="") as f:
        writer = csv.writer(f, lineterminator="\n")
        writer.writerow(["Passung"])
        writer.writerows([n] for n in names)


def write_cell(sheet, row, col, value, style):
    # Python ints and floats become number cells, str becomes a text cell: no guessing from the text.
    if isinstance(value, str):
        sheet.write(row, col, value, style)
    else:
        sheet.write(row, col, float(value), style)


def build(out, update_fit_list):
    deviations = read_deviations()
    placed, placed_names, skipped = place_deviations(deviations)

    if update_fit_list:
        write_fit_list(placed_names)
    fit_list = [row[0] for row in read_list_sheet("sheet01.csv", [TEXT])]
    if fit_list != placed_names:
        raise SourceError("sheet01.csv differs from the designations placed on worksheet 2; "
                          "run with --update-fit-list to rewrite it")

    # Worksheets are added in position order; the tool finds them by position alone.
    assert [s[0] for s in SHEETS] == list(range(1, len(SHEETS) + 1))
    book = xlwt.Workbook(encoding="utf-8")
    header_style = xlwt.easyxf("font: bold on")
    plain = xlwt.Style.default_style

    for _, title, source, kinds in SHEETS:
        sheet = book.add_sheet(title)
        if source is None:
            header, rows = DEVIATION_HEADER, sorted(placed.items())
        else:
            header = read_csv(SOURCES / source)[0]
            rows = list(enumerate(read_list_sheet(source, kinds), start=2))
        for col, text in enumerate(header[: len(kinds)]):
            sheet.write(0, col, text, header_style)
        width = [len(h) for h in header[: len(kinds)]] + [0] * len(kinds)
        for row, cells in rows:
            for col, value in enumerate(cells):
                write_cell(sheet, row - 1, col, value, plain)
                width[col] = max(width[col], len(str(value)))
        for col in range(len(kinds)):
            sheet.col(col).width = 256 * min(max(width[col], 6) + 2, 60)

    out.parent.mkdir(parents=True, exist_ok=True)
    book.save(str(out))
    return placed, placed_names, skipped


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", type=pathlib.Path, default=DEFAULT_OUT, help="workbook to write")
    parser.add_argument("--update-fit-list", action="store_true",
                        help="rewrite workbook/sheet01.csv from the placed designations first")
    parser.add_argument("--quiet", action="store_true", help="no summary")
    args = parser.parse_args()
    try:
        placed, names, skipped = build(args.out, args.update_fit_list)
    except SourceError as e:
        print(f"make_workbook: {e}", file=sys.stderr)
        return 1
    for name in skipped:
        print(f"make_workbook: '{name}' left out, no letter block for '{name[0]}'", file=sys.stderr)
    if not args.quiet:
        print(f"{args.out}: {len(names)} designations in {len(placed)} rows of worksheet 2")
        for letter, (count, rows) in block_usage(placed).items():
            first, last = LETTER_BLOCKS[letter]
            print(f"  {letter}: rows {first}-{last} ({last - first + 1}): "
                  f"{count} designations, {rows} rows used")
    return 0


if __name__ == "__main__":
    sys.exit(main())
