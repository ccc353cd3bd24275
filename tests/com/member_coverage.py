#!/usr/bin/env python3
"""Checks that the COM tests called every member of the CAD and spreadsheet interfaces
through COM, each from its own path: the test program records which interface member made
which COM call that succeeded (client.calls), and every member declared in the headers must
have made the server calls it stands for. A call another member made does not count, and a
misspelt server member fails at the server and so is never recorded.

usage: member_coverage.py <src/core/platform> <directory with client.calls>
           [--without <interface member>]   (the record with that member's calls left out)
"""
import collections
import pathlib
import re
import sys

# The CAD interface's classes as the SolidWorks test server names their objects.
CAD_CLASSES = {
    "Configuration": "Configuration", "Layer": "Layer", "LayerManager": "LayerMgr",
    "Sheet": "Sheet", "Dimension": "Dimension", "DisplayDimension": "DisplayDimension",
    "View": "View", "Document": "ModelDoc2", "Application": "SldWorks",
}
# Reached by activation (GetActiveObject, CoCreateInstance), not by a member call.
CAD_ACTIVATION = {("Connector", "attach"): ["SldWorks.Application verbunden"]}
# Members that take a path of server calls of other names.
CAD_PATHS = {
    ("CustomPropertyList", "GetAll3"): [
        "ModelDoc2.Extension", "ModelDocExtension.CustomPropertyManager",
        "CustomPropertyManager.GetAll3"],
}

# The spreadsheet interface's operations and the server members each one calls.
SHEET_MEMBERS = {
    ("Worksheet", "Range"): ["Worksheet.Range", "Range.Value2"],
    # The worksheets all at once through their enumerator, else one by one.
    ("Workbook", "Worksheets"): ["Workbook.Worksheets", "Sheets._NewEnum",
                                 "IEnumVARIANT.QueryInterface", "IEnumVARIANT.Next"],
    ("Workbook", "Close"): ["Workbook.Close"],
    ("Application", "Visible"): ["Application.Visible ="],
    ("Application", "DisplayAlerts"): ["Application.DisplayAlerts ="],
    ("Application", "WorkbooksOpen"): ["Application.Workbooks", "Workbooks.Open"],
    ("Application", "Quit"): ["Application.Quit"],
    ("Spreadsheet", "startInstance"): ["Excel.Application gestartet"],
    # A workbook not open anywhere is opened in the tool's own instance (one it started for
    # reading, with its alerts off, or the batch's).
    ("Spreadsheet", "bind"): ["Application.Workbooks", "Workbooks.Open"],
    # Offered beside the worksheet (used_range.h): UsedRange.Row + UsedRange.Rows.Count - 1.
    ("UsedRange", "LastUsedRow"): ["Worksheet.UsedRange", "Range.Row", "Range.Rows", "Range.Count"],
    # Range("A2:E80").Value2 in one call.
    ("CellBlock", "Values"): ["Worksheet.Range", "Range.Value2"],
}


def members(header):
    """(class, member, overloads) of every pure virtual member in the header."""
    found = collections.OrderedDict()
    cls = None
    for line in header.read_text(encoding="utf-8").splitlines():
        m = re.match(r"\s*class (\w+)", line)
        if m:
            cls = m.group(1)
        m = re.search(r"virtual .*?(\w+)\((.*)", line)
        if m and cls and "~" not in line:
            found.setdefault((cls, m.group(1)), []).append(m.group(2))
    return found


def main(argv):
    platform, logs = pathlib.Path(argv[1]), pathlib.Path(argv[2])
    without = argv[argv.index("--without") + 1] if "--without" in argv else None
    record = logs / "client.calls"
    if not record.exists():
        print(f"{record}: no record of the calls", file=sys.stderr)
        return 1
    calls = collections.Counter()
    for line in record.open(encoding="utf-8", errors="replace"):
        parts = line.rstrip("\n").split("\t")
        if len(parts) == 3 and parts[0] != without:
            calls[(parts[0], parts[1])] += int(parts[2])

    rows = []
    for (cls, member), overloads in members(platform / "cad.h").items():
        key = f"cad::{cls}::{member}"
        if (cls, member) in CAD_ACTIVATION:
            rows.append((key, CAD_ACTIVATION[(cls, member)]))
            continue
        if (cls, member) in CAD_PATHS:
            rows.append((key, CAD_PATHS[(cls, member)]))
            continue
        name = f"{CAD_CLASSES[cls]}.{member[0].upper()}{member[1:]}"
        # A getter and setter pair: both directions must have been called.
        rows.append((key, [name, name + " ="] if len(overloads) > 1 else [name]))
    declared = members(platform / "spreadsheet.h")
    declared.update(members(platform / "used_range.h"))
    for key in declared:
        if key not in SHEET_MEMBERS:
            print(f"spreadsheet.h: {key[0]}::{key[1]} has no entry in this check", file=sys.stderr)
            return 1
        rows.append((f"sheet::{key[0]}::{key[1]}", SHEET_MEMBERS[key]))

    # Every name the adapter records under must be a declared member (or its own housekeeping,
    # named with a parenthesis): a misspelt name would hide its calls.
    known = {what for what, _ in rows}
    stray = sorted({m for m, _ in calls if m and m not in known and "(" not in m})
    for m in stray:
        print(f"UNKNOWN {m}: calls recorded under a name no interface declares")

    missing = 0
    for what, needed in rows:
        counts = [calls[(what, n)] for n in needed]
        ok = all(counts)
        missing += not ok
        shown = ", ".join(f"{n} ×{c}" for n, c in zip(needed, counts))
        print(f"{'ok     ' if ok else 'MISSING'} {what:45} {shown}")
    print(f"{len(rows) - missing} of {len(rows)} interface members called through COM from their own path")
    return 1 if missing or stray else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
