#!/usr/bin/env python3
"""Checks that the COM tests called every member of the CAD and spreadsheet interfaces
through COM: each interface member (read from the headers) against the test servers' logs.

usage: member_coverage.py <src/core/platform> <directory of server logs>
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
CAD_ACTIVATION = {("Connector", "attach"): ["server: ready"]}

# The spreadsheet interface's operations and the server members each one calls.
SHEET_MEMBERS = {
    ("Worksheet", "Range"): ["Worksheet.Range", "Range.Value"],
    ("Workbook", "Worksheets"): ["Workbook.Worksheets"],
    ("Workbook", "Close"): ["Workbook.Close"],
    ("Application", "Visible"): ["Application.Visible ="],
    ("Application", "WorkbooksOpen"): ["Application.Workbooks", "Workbooks.Open"],
    ("Spreadsheet", "startInstance"): ["server: new Application"],
    # Through the file moniker: a file naming its class is loaded by the moniker, others are
    # opened in an instance of their own.
    ("Spreadsheet", "bind"): ["Workbook.Load", "Workbooks.Open"],
    # Offered beside the worksheet (used_range.h): UsedRange.Row + UsedRange.Rows.Count - 1.
    ("UsedRange", "LastUsedRow"): ["Worksheet.UsedRange", "Range.Row", "Range.Rows", "Range.Count"],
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


def main():
    platform, logs = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    calls = collections.Counter()
    for log in logs.glob("*.log"):
        calls.update(l.rstrip("\n") for l in log.open(encoding="utf-8", errors="replace"))

    rows = []
    for (cls, member), overloads in members(platform / "cad.h").items():
        if (cls, member) in CAD_ACTIVATION:
            rows.append((f"cad::{cls}::{member}", CAD_ACTIVATION[(cls, member)]))
            continue
        name = f"{CAD_CLASSES[cls]}.{member[0].upper()}{member[1:]}"
        # A getter and setter pair: both directions must have been called.
        rows.append((f"cad::{cls}::{member}", [name, name + " ="] if len(overloads) > 1 else [name]))
    declared = members(platform / "spreadsheet.h")
    declared.update(members(platform / "used_range.h"))
    for key in declared:
        if key not in SHEET_MEMBERS:
            print(f"spreadsheet.h: {key[0]}::{key[1]} has no entry in this check", file=sys.stderr)
            return 1
        rows.append((f"sheet::{key[0]}::{key[1]}", SHEET_MEMBERS[key]))

    missing = 0
    for what, needed in rows:
        counts = [calls[n] for n in needed]
        ok = all(counts)
        missing += not ok
        shown = ", ".join(f"{n} ×{c}" for n, c in zip(needed, counts))
        print(f"{'ok     ' if ok else 'MISSING'} {what:45} {shown}")
    print(f"{len(rows) - missing} of {len(rows)} interface members called through COM")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
