#!/usr/bin/python3
"""The real program on a virtual X display, met as a user and a screen reader meet it.

Runs one scenario (the second argument) against the built program (the first): it starts the
program on its demo session under Xvfb with a session bus and the accessibility bus, finds its
windows over AT-SPI, presses buttons through their accessible actions and checks what a screen
reader is told, where the windows stand, and how the program ends.

    real_program.py PROGRAM beenden|namen|fensterlage|demo-relativ|tabelle [WIDTHxHEIGHT]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

SCREEN = "1600x900"


def reexec_on_display():
    """Once: again on a display of its own and inside dbus-run-session, with a screen of the
    asked size."""
    if os.environ.get("BK_REAL_PROGRAM_INSIDE") == "1":
        return
    for tool in ("Xvfb", "dbus-run-session", "xwininfo"):
        if not shutil.which(tool):
            print(f"{tool} missing: run scripts/install-deps.sh")
            sys.exit(1)
    screen = sys.argv[3] if len(sys.argv) > 3 else SCREEN
    # The server picks a free display number itself and tells it: runs side by side never
    # take the same one, which a search for a free number before the start cannot promise.
    # -noreset: a program started while the server resets after the last one ended finds none.
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-nolisten", "tcp", "-noreset",
                               "-screen", "0", f"{screen}x24", "-dpi", "96"],
                              pass_fds=(write,), stdout=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as told:
        number = told.readline().strip()
    if not number:
        print("Xvfb did not start")
        sys.exit(1)
    # The accessibility bus puts its socket into the runtime folder, named by the display number
    # only; a folder of its own keeps a run ending on a number from taking the socket of the next
    # run that the server gives the same number.
    runtime = tempfile.mkdtemp(prefix="bk-real-program-")
    env = dict(os.environ, BK_REAL_PROGRAM_INSIDE="1", BK_SCREEN=screen, DISPLAY=f":{number}",
               XDG_RUNTIME_DIR=runtime)
    # A screen reader finds no forced switch: the program must come onto the bus by itself.
    env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
    env.pop("QT_ACCESSIBILITY", None)
    env.pop("QT_QPA_PLATFORM", None)
    env.pop("XAUTHORITY", None)
    try:
        status = subprocess.run(["dbus-run-session", "--", "/usr/bin/python3", *sys.argv],
                                env=env).returncode
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(runtime, ignore_errors=True)
    sys.exit(status)


reexec_on_display()

try:
    import dbus
    import pyatspi
except ImportError as e:
    print(f"{e}: run scripts/install-deps.sh")
    sys.exit(1)


class Failure(Exception):
    pass


# Bounds for what is awaited: far above what a loaded machine needs, for they only end a wait
# that would never end; a wait that ends well ends as soon as its condition holds.
PATIENCE = 180.0


def wait_for(condition, what, timeout=PATIENCE):
    """The condition's first true value, polled until timeout."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            value = condition()
        except Exception:  # an object that went away while asked
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(0.05)


def enable_accessibility():
    """What a screen reader does when it starts: tell the toolkits that it listens."""
    bus = dbus.SessionBus()
    a11y = bus.get_object("org.a11y.Bus", "/org/a11y/bus")
    props = dbus.Interface(a11y, "org.freedesktop.DBus.Properties")
    props.Set("org.a11y.Status", "IsEnabled", True)


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "blattkopf" and app.get_process_id() == pid:
            return app
    return None


def frame(app, title):
    for i in range(app.childCount):
        child = app.getChildAtIndex(i)
        if child is not None and child.name == title:
            if child.getState().contains(pyatspi.STATE_SHOWING):
                return child
    return None


def descendants(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find(node, role, name):
    for child in descendants(node):
        if child.getRole() == role and child.name == name:
            return child
    return None


def press(node, name):
    button = wait_for(lambda: find(node, pyatspi.ROLE_PUSH_BUTTON, name), f"button {name}")
    action = button.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() == "press":
            action.doAction(i)
            return
    raise Failure(f"button {name} offers no press action")


def text_of(node):
    try:
        text = node.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, -1)


def announced(node):
    """What a screen reader says a field is: the labels tied to it, else its name."""
    labels = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            labels += [relation.getTarget(k).name for k in range(relation.getNTargets())]
    return " ".join(labels) if labels else node.name


class Program:
    def __init__(self, argv, cwd=None, **extra_env):
        env = dict(os.environ, LANG="de_DE.UTF-8", LC_ALL="de_DE.UTF-8", **extra_env)
        self.process = subprocess.Popen(argv, cwd=cwd, env=env)
        self.app = wait_for(lambda: application(self.process.pid),
                            "the program on the accessibility bus")

    def window(self, title):
        return wait_for(lambda: frame(self.app, title), f"window {title!r}")

    def ended(self, timeout=PATIENCE):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def start(program, cwd=None):
    enable_accessibility()
    p = Program([program], cwd)
    p.window("Dateieigenschaften eintragen")
    if frame(p.app, "Fehler"):
        raise Failure("a Fehler box at start")
    return p


# ---------------------------------------------------------------- scenarios


def beenden(program):
    """One press of Beenden ends the tool with status 0, also after a side window was up."""
    cases = [
        ("right after the start", []),
        ("back from the fits window", ["Passungen", "Zurück"]),
        ("back from the revisions window", ["Änderungen", "Zurück"]),
    ]
    for what, moves in cases:
        p = start(program)
        try:
            window = "Dateieigenschaften eintragen"
            for move in moves:
                press(p.window(window), move)
                window = {"Passungen": "Passungen", "Änderungen": "Änderungen"}.get(
                    move, "Dateieigenschaften eintragen")
                p.window(window)
            press(p.window("Dateieigenschaften eintragen"), "Beenden")
            status = p.ended()
            if status is None:
                raise Failure(f"{what}: the program still runs after one press of Beenden")
            if status != 0:
                raise Failure(f"{what}: the program ended with status {status}, not 0")
        finally:
            p.stop()
        print(f"ok: {what}")


MAIN_TEXTS = [
    "Aktive Dokumentart", "Blattgröße", "Benennung", "Zeichnungsnummer", "Datum", "Stück",
    "Rohmaße", "Gruppe", "Bezugsquellenschlüssel Kürzel", "Bemerkung", "Volumen", "Gewicht",
    "Maßstab 1", "geprüft am", "referenzierte/s bzw.aktive/s Model/Baugruppe",
    "referenzierte bzw. aktive Konfiguration",
]
MAIN_COMBOS = [
    "modelliert von", "gezeichnet von", "Oberfläche", "Werkstoff", "Auftraggeber", "Lieferant",
    "Bezugsquellenschlüssel Langtext", "Maßstab 2", "Maßstab 3", "geprüft von",
]
ROWS = range(1, 9)
LETTERS = "abcdefgh"
WINDOWS = {
    "Dateieigenschaften eintragen": (
        MAIN_TEXTS, MAIN_COMBOS, ["Attribute erzeugen", "automatisches Rebuild"]),
    "Passungen": (
        [f"{c} {k}" for k in ROWS for c in ("Paßmaß", "Oberes Abmaß", "Unteres Abmaß")],
        [f"Passung {k}" for k in ROWS], ["Attribute erzeugen"]),
    "Änderungen": (
        [f"{c} {x}" for x in LETTERS for c in ("Änderung", "Datum")],
        [f"Name {x}" for x in LETTERS], ["Attribute erzeugen"]),
}
# The labels tied to inputs as their caption stands on screen.
TIED = {
    ("Dateieigenschaften eintragen", "modelliert von"): "modelliert von:",
    ("Dateieigenschaften eintragen", "Werkstoff"): "Werkstoff:",
    ("Dateieigenschaften eintragen", "geprüft von"): "geprüft von :",
    ("Dateieigenschaften eintragen", "Benennung"): "Benennung:",
    ("Passungen", "Paßmaß 3"): "Paßmaß 3",
}


def inputs(window):
    """The window's inputs as a screen reader lists them: (role, name, node)."""
    found = []
    for node in descendants(window):
        role = node.getRole()
        parent = node.parent
        if role == pyatspi.ROLE_TEXT and parent is not None and \
                parent.getRole() == pyatspi.ROLE_COMBO_BOX:
            continue  # a combo box's own editor, checked with its combo box
        if role in (pyatspi.ROLE_TEXT, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_CHECK_BOX):
            found.append((role, node.name, node))
    return found


def check_window(title, window, typed):
    texts, combos, checks = WINDOWS[title]
    seen = inputs(window)
    names = {pyatspi.ROLE_TEXT: [], pyatspi.ROLE_COMBO_BOX: [], pyatspi.ROLE_CHECK_BOX: []}
    for role, name, _ in seen:
        names[role].append(name)
    for role, expected in ((pyatspi.ROLE_TEXT, texts), (pyatspi.ROLE_COMBO_BOX, combos),
                           (pyatspi.ROLE_CHECK_BOX, checks)):
        if sorted(names[role]) != sorted(expected):
            missing = sorted(set(expected) - set(names[role]))
            strange = sorted(set(names[role]) - set(expected))
            raise Failure(f"{title}: {role} named wrongly; "
                          f"missing {missing}, instead {strange}")
    for role, name, node in seen:
        if role != pyatspi.ROLE_COMBO_BOX:
            continue
        editors = [c for c in descendants(node) if c.getRole() == pyatspi.ROLE_TEXT]
        if len(editors) != 1 or editors[0].name != name:
            raise Failure(f"{title}: the editor of combo box {name!r} is not named so")
        value = text_of(editors[0])
        if name in typed and value != typed[name]:
            raise Failure(f"{title}: {name!r} holds {value!r}, not what was typed")
        said = announced(node)
        if value and value in said:
            raise Failure(f"{title}: combo box {name!r} is announced by its value {value!r}")
    for (window_title, name), label in TIED.items():
        if window_title != title:
            continue
        node = next(n for _, nm, n in seen if nm == name)
        if announced(node) != label:
            raise Failure(f"{title}: {name!r} is announced as {announced(node)!r}, not {label!r}")
    print(f"ok: {title}: {len(seen)} inputs named by their labels")


def namen(program):
    """Every input of the three windows is named by its label, whatever it holds."""
    p = start(program)
    try:
        main = p.window("Dateieigenschaften eintragen")
        # The demo drawing fills most combo boxes; give the empty ones a value too.
        typed = {}
        for name in ("Maßstab 2", "geprüft von"):
            combo = wait_for(lambda: find(main, pyatspi.ROLE_COMBO_BOX, name), name)
            editor = next(c for c in descendants(combo) if c.getRole() == pyatspi.ROLE_TEXT)
            editor.queryEditableText().setTextContents("E. Beispiel 1:5")
            wait_for(lambda: text_of(editor) == "E. Beispiel 1:5", f"text in {name}")
            typed[name] = "E. Beispiel 1:5"
        check_window("Dateieigenschaften eintragen", main, typed)
        for side in ("Passungen", "Änderungen"):
            press(p.window("Dateieigenschaften eintragen"), side)
            window = p.window(side)
            check_window(side, window, {})
            press(window, "Zurück")
        press(p.window("Dateieigenschaften eintragen"), "Beenden")
        p.ended()
    finally:
        p.stop()


def toplevels():
    """Title to (x, y, width, height) of the top-level windows, from the X server."""
    out = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True,
                         check=True).stdout
    found = {}
    for line in out.splitlines():
        if '"' not in line:
            continue
        title = line.split('"')[1]
        geometry = line.split()[-2]  # WxH+X+Y
        size, _, place = geometry.partition("+")
        w, h = (int(v) for v in size.split("x"))
        x, y = (int(v) for v in place.split("+"))
        found[title] = (x, y, w, h)
    return found


def fensterlage(program):
    """The simulated SolidWorks' window stands wholly on the screen, beside the tool."""
    sw, sh = (int(v) for v in os.environ["BK_SCREEN"].split("x"))
    p = start(program)
    try:
        # Where it stands once it shows: the X server may know the window before that.
        p.window("SolidWorks (Simulation)")
        sim = wait_for(lambda: toplevels().get("SolidWorks (Simulation)"), "the simulator window")
        tool = toplevels()["Dateieigenschaften eintragen"]
        x, y, w, h = sim
        if x < 0 or y < 0 or x + w > sw or y + h > sh:
            raise Failure(f"simulator window {w}x{h}+{x}+{y} runs off the {sw}x{sh} screen")
        tx, ty, tw, th = tool
        if tx < 0 or ty < 0 or tx + tw > sw or ty + th > sh:
            raise Failure(f"tool window {tw}x{th}+{tx}+{ty} runs off the {sw}x{sh} screen")
        if sw >= tw + w + 8 and x < tx + tw:
            raise Failure(f"simulator window at {x} overlaps the tool though the screen has room")
        print(f"ok: {sw}x{sh}: tool {tool}, simulator {sim}")
        press(p.window("Dateieigenschaften eintragen"), "Beenden")
        p.ended()
    finally:
        p.stop()


def demo_relativ(program):
    """./scripts/demo.sh other.json takes the path from the caller's folder."""
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    demo = os.path.join(root, "scripts", "demo.sh")
    session = os.path.join(os.path.dirname(program), "demo-session.json")
    with tempfile.TemporaryDirectory() as folder:
        os.mkdir(os.path.join(folder, "sitzungen"))
        shutil.copy(session, os.path.join(folder, "sitzungen", "andere.json"))
        enable_accessibility()
        p = Program([demo, "sitzungen/andere.json"], cwd=folder, BK_PROGRAM=program)
        try:
            wait_for(lambda: frame(p.app, "Dateieigenschaften eintragen") or
                     frame(p.app, "Fehler"), "the main window or a Fehler box")
            if frame(p.app, "Fehler"):
                raise Failure("the relative session path was not found")
            press(p.window("Dateieigenschaften eintragen"), "Beenden")
            if p.ended() != 0:
                raise Failure("the demo did not end with status 0")
        finally:
            p.stop()
    print("ok: demo.sh with a relative session path")


def box_text(box):
    """The text of a message box: its labels' names joined."""
    return "\n".join(n.name for n in descendants(box) if n.getRole() == pyatspi.ROLE_LABEL and n.name)


def tabelle(program):
    """Table editing with no program for .xls files: a German message naming the file."""
    workbook = os.path.join(os.path.dirname(program), "Blattkopf.xls")
    expected_start = f"Die Arbeitsmappe »{workbook}« ließ sich mit keinem Programm öffnen: "
    with tempfile.TemporaryDirectory() as folder:
        failing = os.path.join(folder, "ohne-programm")
        os.mkdir(failing)
        opener = os.path.join(failing, "xdg-open")
        with open(opener, "w") as f:
            # What xdg-open does where no program is set up for the file.
            f.write("#!/bin/sh\necho 'xdg-open: no method available for opening' >&2\nexit 3\n")
        os.chmod(opener, 0o755)
        missing = os.path.join(folder, "ohne-opener")
        os.mkdir(missing)
        cases = [
            ("the opener ends with an error", failing,
             "für .xls-Dateien ist kein Programm eingerichtet, oder es ließ sich nicht starten "
             "(»xdg-open« endete mit dem Rückgabewert 3)"),
            ("no opener at all", missing,
             "das Programm »xdg-open«, das sie der Tabellenkalkulation übergibt, ließ sich nicht "
             "starten (es ist nicht installiert)"),
        ]
        for what, path, reason in cases:
            enable_accessibility()
            p = Program([program], PATH=path)
            try:
                main = p.window("Dateieigenschaften eintragen")
                press(main, "Tabelle für Auswahlfelder bearbeiten")
                box = p.window("Fehler")
                text = wait_for(lambda: box_text(box), "the box's text")
                wanted = expected_start + reason + \
                    ".\n\nDer Befehl wurde an dieser Stelle abgebrochen."
                if text != wanted:
                    raise Failure(f"{what}: the box says {text!r}, not {wanted!r}")
                press(box, "OK")
                wait_for(lambda: not frame(p.app, "Fehler"), "the box to close")
                press(p.window("Dateieigenschaften eintragen"), "Beenden")
                if p.ended() != 0:
                    raise Failure(f"{what}: the program did not end with status 0")
            finally:
                p.stop()
            print(f"ok: {what}")


SCENARIOS = {"beenden": beenden, "namen": namen, "fensterlage": fensterlage,
             "demo-relativ": demo_relativ, "tabelle": tabelle}

if __name__ == "__main__":
    program, scenario = os.path.abspath(sys.argv[1]), sys.argv[2]
    try:
        SCENARIOS[scenario](program)
    except Failure as e:
        print(f"FAILED: {e}")
        sys.exit(1)
