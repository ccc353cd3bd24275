#!/usr/bin/python3
"""Writes the workbook reader's fixtures into this directory and seeds the fuzz corpus.

Two producers on purpose: xlwt for what it can write, and a small BIFF8 writer of our own, with
its own OLE2 container, for records xlwt never writes (cached formula results, empty-string
cells, strings split across CONTINUE, RK and MULRK, damage).

Besides, copies of the sample workbook data/Blattkopf.xls as two real spreadsheet programs save
it (LibreOffice Calc and Gnumeric, Debian's libreoffice-calc-nogui and gnumeric), when they are
installed; they show that the reader's structure checks accept what real producers write. So
does a workbook written by Spreadsheet::WriteExcel (libspreadsheet-writeexcel-perl), where
installed.

Run with /usr/bin/python3 (Debian's python3-xlwt). The output is committed, so the tests never
need this script.
"""

import os
import shutil
import struct
import subprocess
import tempfile

import xlrd.compdoc
import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "..", "..", "..", "fuzz", "corpus", "xls")
BIFF_CORPUS = os.path.join(HERE, "..", "..", "..", "fuzz", "corpus", "biff")

# --- OLE2 container: one stream "Workbook" in 512-byte sectors, no mini stream -------------

ENDOFCHAIN, FREESECT, FATSECT, NOSTREAM = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD, 0xFFFFFFFF


def dir_entry(name, kind, child, start, size):
    if not name:
        return struct.pack("<64sHBBIII16sIQQIII", b"", 0, 0, 0, NOSTREAM, NOSTREAM, NOSTREAM,
                           b"", 0, 0, 0, 0, 0, 0)
    encoded = (name + "\0").encode("utf-16-le")
    return struct.pack("<64sHBBIII16sIQQIII", encoded, len(encoded), kind, 1, NOSTREAM, NOSTREAM,
                       child, b"", 0, 0, 0, start, size, 0)


def ole2(stream, name="Workbook"):
    # Streams below 4096 bytes would go to the mini stream; padding after the last EOF is never
    # read, so pad instead.
    stream = stream + b"\0" * max(0, 4096 - len(stream))
    n = (len(stream) + 511) // 512
    fat_sectors = 1
    while fat_sectors * 128 < n + 1 + fat_sectors:
        fat_sectors += 1
    directory_sector = n
    fat = [i + 1 for i in range(n - 1)] + [ENDOFCHAIN]  # the stream's chain
    fat.append(ENDOFCHAIN)  # the directory's single sector
    fat += [FATSECT] * fat_sectors
    fat += [FREESECT] * (fat_sectors * 128 - len(fat))
    difat = list(range(n + 1, n + 1 + fat_sectors)) + [FREESECT] * (109 - fat_sectors)
    header = struct.pack("<8s16sHHHHH6sIIIIIIIII", b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", b"",
                         0x3E, 3, 0xFFFE, 9, 6, b"", 0, fat_sectors, directory_sector, 0, 4096,
                         ENDOFCHAIN, 0, ENDOFCHAIN, 0)
    header += struct.pack("<109I", *difat)
    directory = (dir_entry("Root Entry", 5, 1, ENDOFCHAIN, 0) +
                 dir_entry(name, 2, NOSTREAM, 0, len(stream)) + dir_entry("", 0, 0, 0, 0) * 2)
    body = stream + b"\0" * (n * 512 - len(stream)) + directory
    return header + body + struct.pack("<%dI" % len(fat), *fat)


# --- BIFF8 records ----------------------------------------------------------------------------

def rec(kind, data=b""):
    return struct.pack("<HH", kind, len(data)) + data


def bof(kind, version=0x0600):
    return rec(0x0809, struct.pack("<HHHHII", version, kind, 0x0DBB, 0x07CC, 0, 6))


EOF = rec(0x000A)


def chars(text):
    """Option byte and characters: compressed when every character fits in one byte."""
    if all(ord(c) < 256 for c in text):
        return b"\x00", text.encode("latin-1")
    return b"\x01", text.encode("utf-16-le")


def xlstring(text, length_format="<H"):
    option, body = chars(text)
    return struct.pack(length_format, len(text)) + option + body


def sst(strings, parts=None):
    """SST, or when parts is given, SST plus CONTINUE records from ready-made pieces."""
    if parts is None:
        body = b"".join(xlstring(s) for s in strings)
        return rec(0x00FC, struct.pack("<II", len(strings), len(strings)) + body)
    first, *rest = parts
    return rec(0x00FC, first) + b"".join(rec(0x003C, p) for p in rest)


def dimensions(rows, cols):
    return rec(0x0200, struct.pack("<IIHHH", 0, rows, 0, cols, 0))


def labelsst(row, col, index):
    return rec(0x00FD, struct.pack("<HHHI", row, col, 15, index))


def label(row, col, text):
    return rec(0x0204, struct.pack("<HHH", row, col, 15) + xlstring(text))


def number(row, col, value):
    return rec(0x0203, struct.pack("<HHHd", row, col, 15, value))


def rk_int(value):
    return ((value << 2) | 2) & 0xFFFFFFFF


def rk_hundredths(value):
    return (((value << 2) | 3)) & 0xFFFFFFFF


def rk_float(value):
    return struct.unpack("<Q", struct.pack("<d", value))[0] >> 32


def rk(row, col, code):
    return rec(0x027E, struct.pack("<HHHI", row, col, 15, code))


def mulrk(row, first, codes):
    body = b"".join(struct.pack("<HI", 15, c) for c in codes)
    return rec(0x00BD, struct.pack("<HH", row, first) + body + struct.pack("<H", first + len(codes) - 1))


def blank(row, col):
    return rec(0x0201, struct.pack("<HHH", row, col, 15))


def boolerr(row, col, value, is_error):
    return rec(0x0205, struct.pack("<HHHBB", row, col, 15, value, 1 if is_error else 0))


# A formula's parsed expression: "=1" (tInt 1) is enough; only the cached result is read.
FORMULA_TOKENS = struct.pack("<BH", 0x1E, 1)


def formula(row, col, result8):
    return rec(0x0006, struct.pack("<HHH", row, col, 15) + result8 +
               struct.pack("<HIH", 0, 0, len(FORMULA_TOKENS)) + FORMULA_TOKENS)


def formula_number(row, col, value):
    return formula(row, col, struct.pack("<d", value))


def formula_special(row, col, kind, value=0):
    return formula(row, col, struct.pack("<BBBBHH", kind, 0, value, 0, 0, 0xFFFF))


def string_record(text):
    return rec(0x0207, xlstring(text))


CELL_RECORDS = {0x0006, 0x00BD, 0x00BE, 0x00D6, 0x00FD, 0x0201, 0x0203, 0x0204, 0x0205, 0x027E}


def extent(cells):
    """DIMENSIONS as Excel writes it: first row, last row + 1, first column, last column + 1."""
    rows, cols, pos = [], [], 0
    while pos < len(cells):
        kind, length = struct.unpack_from("<HH", cells, pos)
        if kind in CELL_RECORDS:
            row, col = struct.unpack_from("<HH", cells, pos + 4)
            rows.append(row)
            cols.append(col)
            if kind in (0x00BD, 0x00BE):  # MULRK, MULBLANK: the last column ends the record
                cols.append(struct.unpack_from("<H", cells, pos + 4 + length - 2)[0])
        pos += 4 + length
    if not rows:
        return dimensions(0, 0)
    return rec(0x0200, struct.pack("<IIHHH", min(rows), max(rows) + 1, min(cols), max(cols) + 1, 0))


def workbook(sheets, strings=None, sst_record=None, globals_extra=b"", kinds=None,
             sheet_order=None, version=0x0600, force_offsets=None, dims=None):
    """sheets: list of (name, cell records). kinds: BOUNDSHEET sheet kind per sheet (0 worksheet,
    2 chart). sheet_order: the order in which the sheets' data follow the globals. dims: a
    DIMENSIONS record for every sheet instead of the cells' true extent."""
    kinds = kinds or [0] * len(sheets)
    sheet_order = sheet_order or list(range(len(sheets)))
    bodies = [bof(0x0010 if kinds[i] == 0 else 0x0020, version) + (dims or extent(cells)) +
              cells + EOF for i, (_, cells) in enumerate(sheets)]
    if sst_record is None:
        sst_record = sst(strings) if strings is not None else b""

    def globals_with(offsets):
        out = bof(0x0005, version) + rec(0x0042, struct.pack("<H", 1200)) + globals_extra
        for (name, _), kind, offset in zip(sheets, kinds, offsets):
            out += rec(0x0085, struct.pack("<IBB", offset, 0, kind) + xlstring(name, "<B"))
        return out + sst_record + EOF

    start = len(globals_with([0] * len(sheets)))
    offsets = [0] * len(sheets)
    position = start
    for i in sheet_order:
        offsets[i] = position
        position += len(bodies[i])
    return globals_with(force_offsets or offsets) + b"".join(bodies[i] for i in sheet_order)


# --- the fixtures -----------------------------------------------------------------------------

def own_fixtures():
    out = {}

    # Cached results of formulas: number, text (STRING record), boolean, error, empty text.
    out["formula_cached_results.xls"] = workbook([("Formeln",
        formula_number(1, 0, 42.5) +
        formula_special(2, 0, 0) + string_record("Welle") +
        formula_special(3, 0, 1, 1) +
        formula_special(4, 0, 2, 0x07) +
        formula_special(5, 0, 3) +
        formula_special(6, 0, 0) + string_record("Ölstand Ø") +
        formula_special(7, 0, 1, 0))])

    # An empty-string cell between two entries; B2 blank beside a filled A2.
    out["empty_string_cell.xls"] = workbook([("Liste",
        labelsst(0, 0, 0) +
        labelsst(1, 0, 1) + blank(1, 1) +
        labelsst(2, 0, 2) +
        labelsst(3, 0, 3))], strings=["Kopf", "Lager", "", "unter der Lücke"])

    # One long string split across CONTINUE records, the second part in UTF-16 with a fresh
    # option byte; then a rich-text string whose runs and phonetic data straddle the next seam.
    long_text = "Werkstoff " * 30 + "Ω–Ende"
    head = long_text[:200].encode("latin-1")
    tail = long_text[200:].encode("utf-16-le")
    rich_text = "fett"
    rich = (struct.pack("<HB", len(rich_text), 0x0C) + struct.pack("<HI", 2, 6) +
            rich_text.encode("latin-1") + struct.pack("<HHHH", 0, 1, 2, 0))
    phonetic = b"\xAA" * 6
    part1 = struct.pack("<II", 4, 4) + xlstring("davor") + struct.pack("<HB", len(long_text), 0) + head
    part2 = b"\x01" + tail + rich[:-5]
    part3 = rich[-5:] + phonetic + xlstring("danach")
    out["sst_split_across_continue.xls"] = workbook([("Texte",
        labelsst(1, 0, 0) + labelsst(2, 0, 1) + labelsst(3, 0, 2) + labelsst(4, 0, 3))],
        sst_record=sst(None, [part1, part2, part3]))

    # RK in its four encodings, MULRK across B…E, booleans and an error value.
    out["rk_mulrk_boolerr.xls"] = workbook([("Zahlen",
        rk(1, 0, rk_int(7)) +
        rk(2, 0, rk_int(-3)) +
        rk(3, 0, rk_hundredths(785)) +
        rk(4, 0, rk_float(0.5)) +
        mulrk(5, 1, [rk_int(1), rk_int(2), rk_hundredths(-150), rk_float(2.0)]) +
        boolerr(6, 0, 1, False) + boolerr(7, 0, 0x2A, True))])

    # DIMENSIONS and the SST both claim far more than the file holds.
    out["huge_dimensions_few_cells.xls"] = workbook(
        [("Riesig", labelsst(1, 0, 0) + number(65535, 255, 3.25))],
        sst_record=rec(0x00FC, struct.pack("<II", 0xFFFFFFFF, 0xFFFFFFFF) + xlstring("klein")),
        dims=rec(0x0200, struct.pack("<IIHHH", 0, 65536, 0, 256, 0)))

    # Positions follow the sheet entries, not the names and not where the data lie; a chart
    # sheet is not a worksheet.
    out["positions_not_names.xls"] = workbook(
        [("C", label(0, 0, "erstes")), ("Diagramm", b""), ("A", label(0, 0, "zweites")),
         ("B", label(0, 0, "drittes"))],
        kinds=[0, 2, 0, 0], sheet_order=[3, 1, 0, 2])

    # Damage inside an intact container.
    out["sst_index_beyond_table.xls"] = workbook(
        [("Eins", b""), ("Zwei", labelsst(1, 0, 0) + labelsst(6, 1, 5))], strings=["einzig"])
    out["formula_without_string.xls"] = workbook([("Formeln",
        formula_special(1, 0, 0) + number(2, 0, 1.0))])
    # A sheet entry pointing back into the workbook globals.
    out["sheet_entry_into_globals.xls"] = workbook([("Eins", number(0, 0, 1.0))],
                                                   force_offsets=[0])
    out["encrypted.xls"] = workbook([("Eins", number(0, 0, 1.0))],
                                    globals_extra=rec(0x002F, b"\x01\x00" + b"\0" * 52))
    out["excel95_format.xls"] = (workbook([("Eins", b"")], version=0x0500), "Book")
    return out


def xlwt_fixtures():
    out = {}

    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Personen")
    ws.write(0, 0, "Name")
    ws.write(0, 1, "Kürzel")
    ws.write(1, 0, "   ")
    ws.write(2, 0, "Meier")
    ws.write(2, 1, "MK")
    ws.write(3, 0, 42)
    ws.write(3, 1, 0.1)
    ws.write(5, 0, "unter der Lücke")
    out["blanks_gap_number_in_text.xls"] = wb

    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Werkstoffe")
    ws.write(0, 0, "Werkstoff")
    ws.write(0, 1, "Dichte")
    ws.write(1, 0, "Stahl")
    ws.write(1, 1, 7.85, xlwt.easyxf(num_format_str='0.00 "kg/dm³"'))
    ws.write(2, 0, "Alu")
    ws.write(2, 1, 3, xlwt.easyxf(num_format_str='0 "kg/dm³"'))
    ws.write(3, 0, "Datum")
    ws.write(3, 1, 45000, xlwt.easyxf(num_format_str="DD.MM.YYYY"))
    out["number_with_unit_format.xls"] = wb

    wb = xlwt.Workbook(encoding="utf-8")
    for title in ["3", "1", "2"]:
        wb.add_sheet(title).write(0, 0, "Blatt " + title)
    out["xlwt_positions.xls"] = wb

    out["one_fault_of_each_kind.xls"] = one_fault_of_each_kind()
    return out


def one_fault_of_each_kind():
    """A lookup workbook laid out like the sample, with one fault of every kind the workbook
    check knows and otherwise sound rows."""
    wb = xlwt.Workbook(encoding="utf-8")

    def sheet(title, header, rows, first_row=2):
        ws = wb.add_sheet(title)
        for col, text in enumerate(header):
            ws.write(0, col, text)
        for row, cells in enumerate(rows, start=first_row):
            for col, value in enumerate(cells):
                if value is None:
                    continue
                if isinstance(value, tuple):  # ("error", code)
                    ws.row(row - 1).set_cell_error(col, value[1])
                else:
                    ws.write(row - 1, col, value)
        return ws

    # A4: no letter block for e; A5: a trailing blank matches no row of worksheet 2.
    sheet("Passungen", ["Passung"], [["h6"], ["H7"], ["e8"], ["H7 "]])

    ws = wb.add_sheet("Abmaße")
    for col, text in enumerate(["Passung", "über", "bis", "oben", "unten"]):
        ws.write(0, col, text)
    deviations = {
        203: ["h6", 0, 3, 0, -0.006],
        204: ["h6", 3, 6, 0, -0.008],
        205: ["h6", 10, 18, 0, -0.011],      # gap: over 6 up to 10 is missing
        206: ["h6", 18, 30, "abc", -0.013],  # upper deviation is no number
        207: ["h8", 10, 3, 0, -0.014],       # range runs backwards
        208: ["h9", 3, 6, 0, -0.03],
        209: ["h9", 0, 3, 0, -0.025],        # ranges not ascending
        210: ["h10", 0, 2.5, 0, -0.04],      # bound with decimals: taken as 2
        211: ["h11", 0, 40000, 0, -0.06],    # bound beyond 16 bits
        212: ["h12", 0, 3, 0, None],         # empty lower deviation
        213: ["h13", 0, 3, ("error", 0x07), -0.1],  # error value in a block
        432: ["H7", 0, 3, 0.01, 0],
        433: ["H7", 3, 6, 0.012, 0],
        434: ["H7", 5, 10, 0.015, 0],        # overlaps 3 to 6
        435: ["H7", 10, 18, 0.018, 0.02],    # upper below lower
        436: ["h7", 0, 3, 0, -0.01],         # in the block of H
        1322: ["p6", 0, 3, 0.012, 0.006],    # between the blocks of p and r
    }
    for row, cells in deviations.items():
        for col, value in enumerate(cells):
            if value is None:
                continue
            if isinstance(value, tuple):  # ("error", code)
                ws.row(row - 1).set_cell_error(col, value[1])
            else:
                ws.write(row - 1, col, value)

    sheet("Personen", ["Name"], [["H. Muster"], [None], ["K. Schneider"]])  # A3 ends the list
    sheet("Oberflächen", ["Oberfläche"], [["Ra 0,8"], [("error", 0x2A)], ["Ra 1,6"]])
    sheet("Werkstoffe", ["Werkstoff", "Dichte"],
          [["S235JR", 7850], ["C45", "7,85 kg"], ["PTFE", -5], ["S235JR", 7900], ["St37", None],
           ["GG25", ("error", 0x07)], ["Kupfer", 8.96]])
    sheet("Auftraggeber", ["Auftraggeber"], [["Müller Maschinenbau GmbH"]])
    sheet("Lieferanten", ["Lieferant"], [["Meier Normteile GmbH"]])
    sheet("Bezugsquellen", ["Bezugsquelle", "Kürzel"],
          [["Eigenfertigung", "EF"], ["Normteil", "NT"], ["Zukaufteil", "ZK"], ["Normteil", "N2"],
           ["Kaufteil", "ZK"], ["Lagerteil", ("error", 0x2A)]])
    # A4: 1:2 typed without an apostrophe became a time of day.
    sheet("Maßstäbe", ["Maßstab"], [["1:1"], ["1:2"], [1 / 24], ["M 1:5"]])
    sheet("Änderungsnamen", ["Name"], [["H. Muster"]])
    sheet("Blattgrößen", ["Code", "Blattgröße"],
          [[8, "A3"], [6, "A4"], ["A4", "A4"], [8, "A3 quer"], [9, ("error", 0x0F)]])
    sheet("Notizen", ["frei"], [["ein zwölftes Blatt"]])
    return wb


SAMPLE = os.path.join(HERE, "..", "..", "..", "data", "Blattkopf.xls")


def copies_of(source, stem):
    """A workbook saved again by LibreOffice and by Gnumeric, where they are installed."""
    out = {}
    with tempfile.TemporaryDirectory() as tmp:
        if shutil.which("soffice"):
            subprocess.run(["soffice", "--headless", "--calc", "--convert-to", "xls:MS Excel 97",
                            "--outdir", tmp, source], check=True, capture_output=True)
            name = os.path.splitext(os.path.basename(source))[0] + ".xls"
            with open(os.path.join(tmp, name), "rb") as f:
                out[stem + "_libreoffice.xls"] = f.read()
        if shutil.which("ssconvert"):
            target = os.path.join(tmp, "gnumeric.xls")
            subprocess.run(["ssconvert", "--export-type=Gnumeric_Excel:excel_biff8", source,
                            target], check=True, capture_output=True)
            with open(target, "rb") as f:
                out[stem + "_gnumeric.xls"] = f.read()
    return out


def producer_copies():
    """The sample workbook as LibreOffice and Gnumeric save it."""
    names = {"sample_libreoffice.xls": "libreoffice_sample.xls",
             "sample_gnumeric.xls": "gnumeric_sample.xls"}
    return {names[name]: data for name, data in copies_of(SAMPLE, "sample").items()}


def formatting_workbook(path):
    """What real workbooks hold beside values: formatted blank cells and runs of them, rows with
    only a height or a format, formatted columns, cells starting far right, empty sheets and
    one with formatted blanks only. Written by xlwt, then saved again by LibreOffice and
    Gnumeric: all three must read with the same values."""
    wb = xlwt.Workbook(encoding="utf-8")
    fmt = xlwt.easyxf("pattern: pattern solid, fore_colour yellow; font: bold on")
    border = xlwt.easyxf("borders: left thin, right thin, top thin, bottom thin")
    wb.add_sheet("Leer")
    ws = wb.add_sheet("Formatiert")
    ws.write(0, 0, "Kopf", fmt)
    ws.write(0, 1, "", fmt)
    ws.write(1, 0, "Welle")
    ws.write(1, 1, 12.5)
    ws.write(1, 3, None, border)
    for c in range(4, 9):
        ws.write(2, c, None, border)
    ws.row(4).height_mismatch = True
    ws.row(4).height = 600
    ws.row(5).set_style(fmt)
    ws.write(6, 3, "spät")
    ws.write(6, 5, 7)
    ws.col(2).width = 6000
    ws.col(7).set_style(fmt)
    ws.write(9, 0, 1)
    ws.write(9, 1, "x", fmt)
    ws.write(9, 2, None, fmt)
    only = wb.add_sheet("NurFormat")
    only.write(3, 3, None, fmt)
    only.write(3, 4, None, fmt)
    wb.add_sheet("AuchLeer")
    numbers = wb.add_sheet("Zahlen")
    for r in range(200):
        numbers.write(r, 0, "Z%d" % r)
        numbers.write(r, 1, r * 1.5)
        if r % 7 == 0:
            numbers.write(r, 4, None, border)
    wb.save(path)


def formula_fixtures():
    """formulas_notes_hidden.fods (formulas with text and number results, an error result, a
    merged cell with a note, a row with only a height, a hidden and an empty sheet) as
    LibreOffice saves it, and that copy saved again by Gnumeric."""
    out = {}
    if not shutil.which("soffice"):
        return out
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run(["soffice", "--headless", "--calc", "--convert-to", "xls:MS Excel 97",
                        "--outdir", tmp, os.path.join(HERE, "formulas_notes_hidden.fods")],
                       check=True, capture_output=True)
        with open(os.path.join(tmp, "formulas_notes_hidden.xls"), "rb") as f:
            out["formulas_libreoffice.xls"] = f.read()
        if shutil.which("ssconvert"):
            target = os.path.join(tmp, "gnumeric.xls")
            subprocess.run(["ssconvert", "--export-type=Gnumeric_Excel:excel_biff8",
                            os.path.join(tmp, "formulas_notes_hidden.xls"), target],
                           check=True, capture_output=True)
            with open(target, "rb") as f:
                out["formulas_gnumeric.xls"] = f.read()
    return out


def writeexcel_fixtures():
    """writeexcel_workbook.pl's workbook, where Spreadsheet::WriteExcel is installed."""
    if subprocess.run(["perl", "-MSpreadsheet::WriteExcel", "-e", "1"],
                      capture_output=True).returncode != 0:
        return {}
    with tempfile.TemporaryDirectory() as tmp:
        target = os.path.join(tmp, "writeexcel.xls")
        subprocess.run(["perl", os.path.join(HERE, "writeexcel_workbook.pl"), target],
                       check=True, capture_output=True)
        with open(target, "rb") as f:
            return {"writeexcel_workbook.xls": f.read()}


def formatting_fixtures():
    out = {}
    path = os.path.join(HERE, "formatting_xlwt.xls")
    formatting_workbook(path)
    with open(path, "rb") as f:
        out["formatting_xlwt.xls"] = f.read()
    out.update(copies_of(path, "formatting"))
    return out


def workbook_stream(data):
    """The workbook stream of a real producer's file, as a seed for the record reader's target."""
    return bytes(xlrd.compdoc.CompDoc(data).get_named_stream("Workbook"))


def seed_sample(written):
    """The sample workbook itself and the producers' copies of it seed the fuzz targets at full
    size, so that their mutations reach every kind of record a real workbook holds."""
    with open(SAMPLE, "rb") as f:
        sample = f.read()
    shutil.copyfile(SAMPLE, os.path.join(CORPUS, "blattkopf_sample.xls"))
    with open(os.path.join(BIFF_CORPUS, "blattkopf_sample.biff"), "wb") as f:
        f.write(workbook_stream(sample))
    for name, (data, stream) in written.items():
        if name.endswith("_sample.xls") and stream is None:
            written[name] = (data, workbook_stream(data))


def main():
    os.makedirs(CORPUS, exist_ok=True)
    os.makedirs(BIFF_CORPUS, exist_ok=True)
    written = {}
    for name, made in own_fixtures().items():
        stream, stream_name = made if isinstance(made, tuple) else (made, "Workbook")
        written[name] = (ole2(stream, stream_name), stream)
    for name, wb in xlwt_fixtures().items():
        path = os.path.join(HERE, name)
        wb.save(path)
        with open(path, "rb") as f:
            written[name] = (f.read(), wb.get_biff_data())

    for name, data in producer_copies().items():
        written[name] = (data, None)
    for name, data in {**formatting_fixtures(), **formula_fixtures(),
                       **writeexcel_fixtures()}.items():
        written[name] = (data, workbook_stream(data))

    seed_sample(written)

    whole = written["blanks_gap_number_in_text.xls"][0]
    written["truncated.xls"] = (whole[:len(whole) // 2], None)
    written["not_ole2.xls"] = ("Das ist keine Arbeitsmappe, nur Text.\n".encode(), None)

    for name, (data, stream) in sorted(written.items()):
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)
        shutil.copyfile(os.path.join(HERE, name), os.path.join(CORPUS, name))
        if stream is not None:
            with open(os.path.join(BIFF_CORPUS, name[:-4] + ".biff"), "wb") as f:
                f.write(stream)


if __name__ == "__main__":
    main()
