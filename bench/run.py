#!/usr/bin/python3
"""Runs the benchmarks of a release build and prints their figures as one table, each beside
its reference and its goal.

Usage: /usr/bin/python3 bench/run.py BUILD_DIR WORKBOOK_DIR [--pairs N] [--quick]

WORKBOOK_DIR holds sample.xls, x10.xls and x100.xls (the sample workbook and two made 10 and
100 times larger by bench/make_large_workbook.py), and sample/Blattkopf.xls and
lists100/Blattkopf.xls (the sample, and the sample with every selection list 100 times as
long) for the commands. Called by scripts/bench.sh, which makes them.
"""

import argparse
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent


def fields(line):
    out = {}
    for part in line.split():
        if "=" in part:
            k, v = part.split("=", 1)
            out[k] = v
    return out


def run(cmd, env=None, timeout=900):
    done = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=timeout)
    if done.returncode != 0:
        sys.exit(f"{' '.join(map(str, cmd))} failed ({done.returncode}):\n{done.stderr}")
    return done.stdout


class Table:
    def __init__(self):
        self.rows = []

    def section(self, title):
        self.rows.append((title,))

    def add(self, figure, measured, reference="–", goal="–", met=None):
        mark = "" if met is None else ("ja" if met else "NEIN")
        self.rows.append((figure, measured, reference, goal, mark))

    def print(self):
        head = ("Figure", "Measured", "Reference", "Goal", "Met")
        widths = [len(h) for h in head]
        for r in self.rows:
            if len(r) > 1:
                widths = [max(w, len(c)) for w, c in zip(widths, r)]
        line = "+".join("-" * (w + 2) for w in widths)
        print(line)
        print("|".join(f" {h:<{w}} " for h, w in zip(head, widths)))
        for r in self.rows:
            if len(r) == 1:
                print(line)
                print(f" {r[0]}")
                print(line)
            else:
                print("|".join(f" {c:<{w}} " for c, w in zip(r, widths)))
        print(line)


# ---- first paint

def first_paint_once(program, env):
    start = time.monotonic_ns()
    out = run([str(program)], env=env, timeout=60)
    return (int(fields(out)["first_paint_ns"]) - start) / 1e6


def first_paint(table, bin_dir, platform, pairs, xvfb):
    env = dict(os.environ, LANG="de_DE.UTF-8", LC_ALL="de_DE.UTF-8")
    env.pop("QT_QPA_PLATFORM", None)
    server = None
    if platform == "offscreen":
        env["QT_QPA_PLATFORM"] = "offscreen"
    else:
        display = None
        for n in range(90, 140):
            if not pathlib.Path(f"/tmp/.X11-unix/X{n}").exists() and \
                    not pathlib.Path(f"/tmp/.X{n}-lock").exists():
                display = n
                break
        server = subprocess.Popen([xvfb, f":{display}", "-screen", "0", "1280x1024x24", "-dpi",
                                   "96", "-nolisten", "tcp"], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        for _ in range(100):
            if pathlib.Path(f"/tmp/.X11-unix/X{display}").exists():
                break
            time.sleep(0.05)
        env["DISPLAY"] = f":{display}"
        env["QT_QPA_PLATFORM"] = "xcb"
    try:
        tool, bare = [], []
        # Warm the caches, then take turns, changing who goes first.
        first_paint_once(bin_dir / "blattkopf_first_paint", env)
        first_paint_once(bin_dir / "blattkopf_bare_form", env)
        for i in range(pairs):
            order = [("tool", tool), ("bare", bare)]
            if i % 2:
                order.reverse()
            for name, out in order:
                program = "blattkopf_first_paint" if name == "tool" else "blattkopf_bare_form"
                out.append(first_paint_once(bin_dir / program, env))
    finally:
        if server:
            server.terminate()
            server.wait()
    t, b = statistics.median(tool), statistics.median(bare)
    ratio = t / b
    table.add(f"First paint, {platform} (median of {pairs} pairs)",
              f"{t:.1f} ms = {ratio:.2f}×", f"bare program {b:.1f} ms", "≤ 1,15× bare",
              ratio <= 1.15)


# ---- the simulated SolidWorks' window

def sim_window(table, bench_dir):
    out = run([str(bench_dir / "blattkopf_gui_bench"), "simwindow"])
    rows = {}
    for line in out.splitlines():
        if line.startswith("simwindow"):
            f = fields(line)
            rows[int(f["properties"])] = f
    for n, f in sorted(rows.items()):
        one, all_, none = float(f["one_ms"]), float(f["all_ms"]), float(f["unchanged_ms"])
        worst = max(one, all_)
        goal, met = "–", None
        if n == 160:
            goal, met = "≤ 10 ms", worst <= 10
        if n == 1000 and 160 in rows:
            at160 = max(float(rows[160]["one_ms"]), float(rows[160]["all_ms"]))
            # Linear: per property no dearer at 1,000 than 1.5 times at 160.
            growth = (worst / 1000) / (at160 / 160) if at160 > 0 else 0
            goal, met = "linear (per property ≤ 1,5× of 160)", growth <= 1.5
        table.add(f"Sim window refresh, {n} properties",
                  f"{one:.2f} ms one value, {all_:.2f} ms all values",
                  f"unchanged {none:.2f} ms", goal, met)


# ---- commands

def commands(table, bench_dir, work):
    def measure(directory):
        out = run([str(bench_dir / "blattkopf_gui_bench"), "commands", str(directory)])
        return {fields(l)["name"]: float(fields(l)["ms"]) for l in out.splitlines()
                if l.startswith("command")}
    sample = measure(work / "sample")
    large = measure(work / "lists100")
    for name, ms in large.items():
        table.add(f"Command {name}, lists ×100", f"{ms:.2f} ms",
                  f"sample lists {sample.get(name, float('nan')):.2f} ms", "≤ 5 ms", ms <= 5)


# ---- the reader

def mib(kib):
    return kib / 1024


def peak_kib(bench_dir, exe, reader, path):
    return int(fields(run([str(bench_dir / exe), "peak", reader, str(path)]))["peak_kib"])


def parse(table, bench_dir, work):
    # What a reader needs whatever the file's size (its code, its library's start-up), told
    # beside each peak: a workbook of a few kilobytes.
    tiny = work / "tiny.xls"
    fixed = {}
    for exe in ("blattkopf_parse_bench", "blattkopf_parse_bench_cfb"):
        if (bench_dir / exe).exists() and tiny.exists():
            fixed[exe] = (peak_kib(bench_dir, exe, "ours", tiny),
                          peak_kib(bench_dir, exe, "freexl", tiny))
    for label, name in (("sample", "sample.xls"), ("×10", "x10.xls"), ("×100", "x100.xls")):
        path = work / name
        size = path.stat().st_size
        for reader, exe in (("libgsf container", "blattkopf_parse_bench"),
                            ("own container", "blattkopf_parse_bench_cfb")):
            if not (bench_dir / exe).exists():
                continue
            f = fields(run([str(bench_dir / exe), "time", str(path), "21"]))
            ours, freexl = float(f["ours_ms"]), float(f["freexl_ms"])
            goal, met = "≤ FreeXL", ours <= freexl
            if label == "×10":
                goal, met = "–", None
            table.add(f"Parse {label} ({size / 1e6:.2f} MB), {reader}", f"{ours:.2f} ms",
                      f"FreeXL {freexl:.2f} ms ({ours / freexl:.2f}×)", goal, met)
        for reader, exe in (("libgsf container", "blattkopf_parse_bench"),
                            ("own container", "blattkopf_parse_bench_cfb")):
            if not (bench_dir / exe).exists():
                continue
            ours = peak_kib(bench_dir, exe, "ours", path)
            freexl = peak_kib(bench_dir, exe, "freexl", path)
            ratio = ours * 1024 / size
            reference = f"FreeXL {mib(freexl):.1f} MiB"
            if exe in fixed:
                reference += (f"; fixed part {mib(fixed[exe][0]):.1f} MiB"
                              f" (FreeXL {mib(fixed[exe][1]):.1f})")
            # The goals name the sample and the workbook 100 times its size.
            goal, met = ("–", None) if label == "×10" else ("≤ 2× file", ratio <= 2)
            table.add(f"Parse {label}, peak memory, {reader}",
                      f"{mib(ours):.1f} MiB = {ratio:.2f}× file", reference, goal, met)


def memory(table, bench_dir):
    f = fields(run([str(bench_dir / "blattkopf_memory_bench"), "10000"]))
    a, b = int(f["rss_kib_1000"]), int(f["rss_kib_end"])
    growth = mib(b - a)
    table.add("Memory over 10,000 writes (write 1,000 → 10,000)",
              f"{mib(a):.1f} → {mib(b):.1f} MiB (+{growth:.1f})",
              f"journal {f['journal']} calls", "flat (≤ +1 MiB)", growth <= 1)


def core(table, bench_dir):
    import json
    out = run([str(bench_dir / "blattkopf_bench"), "--benchmark_format=json",
               "--benchmark_min_time=0.2"])
    for b in json.loads(out)["benchmarks"]:
        table.add(f"Core {b['name']}", f"{b['real_time']:.1f} {b['time_unit']}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", type=pathlib.Path)
    parser.add_argument("work", type=pathlib.Path)
    parser.add_argument("--pairs", type=int, default=40)
    parser.add_argument("--only", default="paint,sim,commands,parse,memory,core")
    args = parser.parse_args()
    bench_dir, bin_dir = args.build / "bench", args.build / "bin"
    only = set(args.only.split(","))

    table = Table()
    if "paint" in only:
        table.section("First paint of the tool on the demo session")
        first_paint(table, bin_dir, "offscreen", args.pairs, None)
        xvfb = shutil.which("Xvfb")
        if xvfb:
            first_paint(table, bin_dir, "Xvfb", args.pairs, xvfb)
    if "sim" in only:
        table.section("The simulated SolidWorks' window (offscreen, refresh and paint)")
        sim_window(table, bench_dir)
    if "commands" in only:
        table.section("Commands clicked in the tool's windows (offscreen)")
        commands(table, bench_dir, args.work)
    if "parse" in only:
        table.section("The workbook reader against FreeXL, same run")
        parse(table, bench_dir, args.work)
    if "memory" in only:
        table.section("Memory")
        memory(table, bench_dir)
    if "core" in only:
        table.section("The core alone (Google Benchmark)")
        core(table, bench_dir)
    table.print()


if __name__ == "__main__":
    main()
