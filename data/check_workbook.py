#!/usr/bin/python3
"""Re-reads data/Blattkopf.xls and checks it against its sources and the tool's reading rules.

Usage: /usr/bin/python3 data/check_workbook.py [WORKBOOK]
Exit status 0 when every check passes, 1 otherwise. Needs python3-xlrd and python3-xlwt.
"""

import csv
import pathlib
import sys
import tempfile

import xlrd

HERE = pathlib.Path(__file__).resolve().parent
SOURCES = HERE / "workbook"
sys.path.insert(0, str(HERE))
sys.dont_write_bytecode = True  # keep the source tree clean when run from the test suite
import make_workbook  # noqa: E402  (rebuilt below to catch a committed workbook that is out of date)

# Restated here on purpose rather than imported: a wrong row in the generator's table must show up.
BLOCKS = [
    ("f", 2, 80), ("F", 81, 149), ("g", 150, 202), ("h", 203, 431), ("H", 432, 660),
    ("k", 661, 769), ("K", 770, 823), ("m", 824, 876), ("M", 877, 928), ("n", 929, 981),
    ("j", 982, 1250), ("p", 1251, 1319), ("r", 1330, 1433), ("G", 1434, 1473),
    ("J", 1561, 1798), ("N", 1799, 1890), ("P", 1891, 1956), ("R", 1957, 2057),
]
BLOCK_OF = {letter: (first, last) for letter, first, last in BLOCKS}

# (fit, nominal size in mm, expected (upper, lower) in mm or None for "not found").
# Values are the ISO 286-2 limit deviations, written down independently of the CSV.
DEVIATION_CASES = [
    ("H7", 6, (0.012, 0.0)),        # shared bound 6 belongs to the 3-6 range
    ("H7", 25, (0.021, 0.0)),
    ("h7", 25, (0.0, -0.021)),      # h and H search different blocks
    ("h7", 0, (0.0, -0.010)),       # lower bound of the first range matches by equality
    ("h6", 40, (0.0, -0.016)),
    ("h11", 500, (0.0, -0.400)),    # upper end of the table
    ("f7", 12, (-0.016, -0.034)),
    ("g6", 10, (-0.005, -0.014)),
    ("k6", 30, (0.015, 0.002)),
    ("js6", 50, (0.008, -0.008)),   # js sits in the j block
    ("JS7", 100, (0.0175, -0.0175)),
    ("r6", 70, (0.062, 0.043)),     # r splits 50-80 into 50-65 and 65-80
    ("F8", 40, (0.064, 0.025)),
    ("G7", 8, (0.020, 0.005)),
    ("K7", 20, (0.006, -0.015)),
    ("N7", 100, (-0.010, -0.045)),
    ("P7", 25, (-0.014, -0.035)),
    ("H7", 501, None),              # beyond the table
    ("h7 ", 10, None),              # a trailing blank never matches
]

DENSITY_CASES = [("S235JR", 7850), ("42CrMo4", 7720), ("AlMg3", 2660), ("POM", 1410), ("s235jr", None)]
SHORT_KEY_CASES = [("Eigenfertigung", "EF"), ("Normteil", "NT"), ("Zukaufteil", "ZK"), ("normteil", None)]
SHEET_SIZE_CASES = [(6, "A4"), (7, "A4"), (8, "A3"), (11, "A0"), (3, None)]

failures = []


def fail(message):
    failures.append(message)


def cell(sheet, row, col):
    """(type, value) of a 1-based row and 0-based column; outside the used range counts as empty."""
    if row - 1 >= sheet.nrows or col >= sheet.row_len(row - 1):
        return xlrd.XL_CELL_EMPTY, ""
    c = sheet.cell(row - 1, col)
    if c.ctype == xlrd.XL_CELL_BLANK:
        return xlrd.XL_CELL_EMPTY, ""
    return c.ctype, c.value


def as_text(sheet, row, col):
    """A cell read as text the way the tool does: a number becomes its shortest decimal text."""
    kind, value = cell(sheet, row, col)
    if kind == xlrd.XL_CELL_NUMBER:
        return str(int(value)) if value == int(value) else repr(value)
    return str(value)


def row_is_empty(sheet, row):
    return all(cell(sheet, row, col)[0] == xlrd.XL_CELL_EMPTY for col in range(5))


def read_csv(name):
    with open(SOURCES / name, encoding="utf-8-sig", newline="") as f:
        return list(csv.reader(f))[1:]


def list_rows(sheet):
    """Rows 2 .. first empty A, as the list readers walk them; checks nothing follows the gap."""
    row = 2
    while as_text(sheet, row, 0) != "":
        row += 1
    for below in range(row, sheet.nrows + 1):
        if not row_is_empty(sheet, below):
            fail(f"worksheet '{sheet.name}': row {below} lies below the empty row {row} and is never read")
            break
    return range(2, row)


def check_deviation_table(sheet, iso_rows):
    expected = {}
    for letter, first, last in BLOCKS:
        mine = [r for r in iso_rows if r[0][0] == letter]
        if len(mine) > last - first + 1:
            fail(f"block {letter}: {len(mine)} rows do not fit into rows {first}-{last}")
        for offset, r in enumerate(mine):
            expected[first + offset] = r
    for row in range(2, max(sheet.nrows, 2058) + 1):
        if row_is_empty(sheet, row):
            if row in expected:
                fail(f"worksheet 2 row {row}: empty, expected {expected[row][0]} {expected[row][1]}-{expected[row][2]}")
            continue
        kind, name = cell(sheet, row, 0)
        block = BLOCK_OF.get(str(name)[:1])
        if kind != xlrd.XL_CELL_TEXT or block is None or not block[0] <= row <= block[1]:
            fail(f"worksheet 2 row {row}: '{name}' lies outside its letter block and is never found")
            continue
        types = [cell(sheet, row, col)[0] for col in range(1, 5)]
        if types != [xlrd.XL_CELL_NUMBER] * 4:
            fail(f"worksheet 2 row {row}: columns B to E must be number cells")
            continue
        values = [name] + [cell(sheet, row, col)[1] for col in range(1, 5)]
        if any(v != int(v) or not -32768 <= v <= 32767 for v in values[1:3]):
            fail(f"worksheet 2 row {row}: size bounds {values[1:3]} are not 16-bit whole numbers")
        want = expected.get(row)
        if want is None or values != [want[0], int(want[1]), int(want[2]), float(want[3]), float(want[4])]:
            fail(f"worksheet 2 row {row}: {values} differs from the source row {want}")


def lookup_deviation(sheet, fit, size):
    """The fit lookup as the tool runs it: one block, first row with A == fit and B < size <= C or size == B."""
    block = BLOCK_OF.get(fit[:1])
    if block is None:
        return None
    for row in range(block[0], block[1] + 1):
        if as_text(sheet, row, 0) != fit:
            continue
        low, high = (round(cell(sheet, row, col)[1] or 0) for col in (1, 2))
        if low < size <= high or size == low:
            return tuple(float(cell(sheet, row, col)[1] or 0) for col in (3, 4))
    return None


def lookup_last(sheet, key, key_col=0, value_col=1):
    """Two-column lookup that walks the whole list, the last matching row winning."""
    found = None
    for row in list_rows(sheet):
        if as_text(sheet, row, key_col) == key:
            found = cell(sheet, row, value_col)[1]
    return found


def lookup_first(sheet, key):
    for row in list_rows(sheet):
        if as_text(sheet, row, 0) == key:
            return cell(sheet, row, 1)[1]
    return None


def check_list_sheet(sheet, source, kinds):
    rows = read_csv(source)
    used = list_rows(sheet)
    if len(used) != len(rows):
        fail(f"worksheet '{sheet.name}': {len(used)} list rows, {source} has {len(rows)}")
    want_type = {make_workbook.TEXT: xlrd.XL_CELL_TEXT, make_workbook.WHOLE: xlrd.XL_CELL_NUMBER}
    for row, fields in zip(used, rows):
        for col, (field, kind) in enumerate(zip(fields + [""] * len(kinds), kinds)):
            ctype, value = cell(sheet, row, col)
            if field == "" and ctype == xlrd.XL_CELL_EMPTY:
                continue
            if ctype != want_type[kind]:
                fail(f"worksheet '{sheet.name}' {'AB'[col]}{row}: '{field}' stored as cell type {ctype}, wanted {kind}")
            elif (value if kind == make_workbook.TEXT else as_text(sheet, row, col)) != field:
                fail(f"worksheet '{sheet.name}' {'AB'[col]}{row}: '{value}' differs from '{field}' in {source}")


def check_rebuild_matches(path):
    with tempfile.TemporaryDirectory() as tmp:
        fresh = pathlib.Path(tmp) / "Blattkopf.xls"
        make_workbook.build(fresh, update_fit_list=False)
        if fresh.read_bytes() != path.read_bytes():
            fail(f"{path.name} is out of date with data/workbook/: run data/make_workbook.py")


def main():
    path = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else make_workbook.DEFAULT_OUT
    book = xlrd.open_workbook(str(path))
    if book.nsheets != 11:
        print(f"{path}: {book.nsheets} worksheets, the tool needs 11", file=sys.stderr)
        return 1
    sheets = [book.sheet_by_index(i) for i in range(11)]
    fits, deviations, materials, keys, scales, sizes = (sheets[i] for i in (0, 1, 4, 7, 8, 10))

    iso_rows = read_csv("iso286_deviations.csv")
    placeable = [r for r in iso_rows if r[0][:1] in BLOCK_OF]
    left_out = sorted({r[0] for r in iso_rows if r[0][:1] not in BLOCK_OF})
    check_deviation_table(deviations, placeable)

    placed_names = list(dict.fromkeys(r[0] for r in placeable))
    listed = [as_text(fits, row, 0) for row in list_rows(fits)]
    if listed != placed_names:
        fail(f"worksheet 1 lists {len(listed)} fits, worksheet 2 holds {len(placed_names)} designations in another order or set")
    for row in list_rows(fits):
        if cell(fits, row, 0)[0] != xlrd.XL_CELL_TEXT:
            fail(f"worksheet 1 A{row}: fit designation is not a text cell")

    for position, _, source, kinds in make_workbook.SHEETS[2:]:
        check_list_sheet(sheets[position - 1], source, kinds)
    # A scale typed as 1:2 would turn into a time in a spreadsheet program; it has to stay text.
    for row in list_rows(scales):
        if cell(scales, row, 0)[0] != xlrd.XL_CELL_TEXT:
            fail(f"worksheet 9 A{row}: scale is not a text cell")

    for fit, size, want in DEVIATION_CASES:
        got = lookup_deviation(deviations, fit, size)
        if (got is None) != (want is None) or (got and any(abs(g - w) > 1e-9 for g, w in zip(got, want))):
            fail(f"lookup {fit!r} at {size} mm gives {got}, expected {want}")
    for material, want in DENSITY_CASES:
        got = lookup_first(materials, material)
        if got != want:
            fail(f"density of {material!r} is {got}, expected {want}")
    for long_text, want in SHORT_KEY_CASES:
        if lookup_last(keys, long_text) != want:
            fail(f"short key of {long_text!r} is {lookup_last(keys, long_text)!r}, expected {want!r}")
    for code, want in SHEET_SIZE_CASES:
        if lookup_last(sizes, str(code)) != want:
            fail(f"sheet format code {code} gives {lookup_last(sizes, str(code))!r}, expected {want!r}")

    if path.resolve() == make_workbook.DEFAULT_OUT.resolve():
        check_rebuild_matches(path)

    for message in failures:
        print(f"FAIL {message}", file=sys.stderr)
    if failures:
        return 1
    print(f"{path}: ok ({len(placed_names)} fits in {len(placeable)} rows; left out: {', '.join(left_out) or 'none'})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
