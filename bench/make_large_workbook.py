#!/usr/bin/python3
"""Writes a lookup workbook k times the sample's size, for the benchmarks.

Usage: /usr/bin/python3 bench/make_large_workbook.py SAMPLE.xls OUT.xls --lists K [--table K]

--lists K: every selection list (worksheets 1 and 3 to 10) holds its rows K times, the copies
           of names told apart by a suffix (" 2", " 3" ...), so the lists are K times as long;
           the sheet sizes of worksheet 11 stay, one row per paper format. The workbook passes
           the tool's workbook check as the sample does.
--table K: the deviation table (worksheet 2) holds K copies of itself, the first one in place
           (its letter blocks unchanged), the others below it and then to its right, where no
           lookup reads them. Without it worksheet 2 stays as it is.
Needs the Debian packages python3-xlrd and python3-xlwt.
"""

import argparse
import sys

import xlrd
import xlwt

MAX_ROWS = 65536
MAX_COLUMNS = 256
LIST_ROW_LIMIT = 32767  # the tool counts list rows in 16 bits
# The columns whose copies are told apart, so that the longer workbook stays one the office
# could keep: fits must stay names of the deviation table and sheet codes those of SolidWorks,
# so the fit list repeats and the sheet sizes (one row per paper format) stay as they are; long
# texts and short keys of the supplier source keys stay unique.
SUFFIXED = {3: (0,), 4: (0,), 5: (0,), 6: (0,), 7: (0,), 8: (0, 1), 9: (), 10: (0,)}


def cell_value(cell):
    if cell.ctype == xlrd.XL_CELL_NUMBER:
        return int(cell.value) if float(cell.value).is_integer() else cell.value
    if cell.ctype == xlrd.XL_CELL_EMPTY or cell.ctype == xlrd.XL_CELL_BLANK:
        return None
    return cell.value


def copy_list(source, target, copies, suffix_columns):
    rows = [[cell_value(c) for c in source.row(r)] for r in range(source.nrows)]
    header, body = rows[:1], rows[1:]
    out = list(header)
    for k in range(copies):
        for row in body:
            if k == 0:
                out.append(row)
            else:
                out.append([f"{v} {k + 1}" if c in suffix_columns and isinstance(v, str) and v
                            else v for c, v in enumerate(row)])
    if len(out) > LIST_ROW_LIMIT:
        sys.exit(f"worksheet {source.name}: {len(out)} rows exceed {LIST_ROW_LIMIT}")
    for r, row in enumerate(out):
        for c, value in enumerate(row):
            if value is not None:
                target.write(r, c, value)


def copy_table(source, target, copies):
    rows = [[cell_value(c) for c in source.row(r)] for r in range(source.nrows)]
    height, width = len(rows), source.ncols
    per_column = MAX_ROWS // height
    if (copies + per_column - 1) // per_column * width > MAX_COLUMNS:
        sys.exit("the deviation table does not fit that many times into one worksheet")
    for k in range(copies):
        top = (k % per_column) * height
        left = (k // per_column) * width
        for r, row in enumerate(rows):
            for c, value in enumerate(row):
                if value is not None:
                    target.write(top + r, left + c, value)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("sample")
    parser.add_argument("out")
    parser.add_argument("--lists", type=int, required=True)
    parser.add_argument("--table", type=int, default=1)
    args = parser.parse_args()

    book = xlrd.open_workbook(args.sample)
    out = xlwt.Workbook(encoding="utf-8")
    for position, sheet in enumerate(book.sheets(), start=1):
        target = out.add_sheet(sheet.name, cell_overwrite_ok=True)
        if position == 2:
            copy_table(sheet, target, args.table)
        else:
            copy_list(sheet, target, 1 if position == 11 else args.lists,
                      SUFFIXED.get(position, ()))
    out.save(args.out)


if __name__ == "__main__":
    main()
