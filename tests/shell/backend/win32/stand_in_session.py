"""Runs the real pellary.exe under Wine against the stand-in WebView2 runtime.

The stand-in (tests/shell/backend/win32/stand_in_runtime) is installed into the Wine prefix as a per-user
Evergreen runtime, so the program's loader finds it as it would find Microsoft's. It writes one
line per call into a log (fields separated by tabs) and raises the events that the test appends to
its script file. The system's default handler for the schemes a page may leave to is a recorder
that appends each address it gets to a file.

Run under with_display.sh, which gives the test its own display and its own copy of the prefix.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "e2e"))
from harness import Checks, E2eError, load_cases, wait_until  # noqa: E402,F401

CLIENT = "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
VERSION_KEY = "HKCU\\Software\\Microsoft\\EdgeUpdate\\Clients\\" + CLIENT
FOLDER_KEY = "HKCU\\Software\\Microsoft\\EdgeUpdate\\ClientState\\" + CLIENT
APP = "https://dealer.pellary.in"  # the built-in address's origin
OTHER = "https://other.example"
# Schemes whose handler records what it gets: those a page may leave to, and some it must not.
RECORDED_SCHEMES = ("http", "https", "mailto", "tel", "ms-msdt", "pellary-e2e-unknown")
SETUP_FAILURE = "Failed to setup app: error encountered during setup hook: "
WAIT = 30.0


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def unescape(field):
    out, i = [], 0
    while i < len(field):
        c = field[i]
        if c == "\\" and i + 1 < len(field):
            i += 1
            c = {"t": "\t", "r": "\r", "n": "\n"}.get(field[i], field[i])
        out.append(c)
        i += 1
    return "".join(out)


def escape(field):
    return (field.replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "\\r")
            .replace("\n", "\\n"))


def wine(*argv, **kwargs):
    return subprocess.run(["wine", *argv], capture_output=True, text=True, timeout=120,
                          stdin=subprocess.DEVNULL, **kwargs)


class Programs:
    """The paths given on the command line."""

    def __init__(self, argv):
        if len(argv) != 5:
            raise SystemExit(f"usage: {argv[0]} PELLARY_EXE STAND_IN_DLL DLL_WITHOUT_EXPORT TEST_TOOL")
        self.pellary, self.stand_in, self.without_export, self.tool = map(os.path.abspath, argv[1:])


def import_registry(values):
    """Writes REG_SZ values in one import: {(key, name or None for the default): data}."""
    def quoted(text):
        return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'
    lines = ["REGEDIT4", ""]
    for (key, name), data in values.items():
        lines += [f"[{key}]", f"{'@' if name is None else quoted(name)}={quoted(data)}", ""]
    with tempfile.NamedTemporaryFile("w", suffix=".reg", delete=False) as f:
        f.write("\r\n".join(lines))
    try:
        result = wine("reg", "import", windows_path(f.name))
        if result.returncode != 0:
            raise E2eError("reg import failed: " + result.stderr)
    finally:
        os.unlink(f.name)


def install_runtime(dll, version="120.0.0.0", pv=None):
    """Puts `dll` into a runtime folder of `version` and registers it for the current user, as
    the runtime's installer does; `pv` overrides the registered version."""
    folder = "C:\\stand-in-webview2\\Application\\" + version
    target = os.path.join(os.environ["WINEPREFIX"], "drive_c", "stand-in-webview2", "Application",
                          version, "EBWebView", "x64")
    os.makedirs(target, exist_ok=True)
    shutil.copyfile(dll, os.path.join(target, "EmbeddedBrowserWebView.dll"))
    import_registry({(VERSION_KEY.replace("HKCU", "HKEY_CURRENT_USER"), "pv"): pv or version,
                     (FOLDER_KEY.replace("HKCU", "HKEY_CURRENT_USER"), "EBWebView"): folder})
    return folder


def record_handlers(tool, record_file):
    """Makes the recorder the system's handler of every scheme in RECORDED_SCHEMES. In
    HKEY_CLASSES_ROOT, because Wine 8's shell does not look in the current user's classes."""
    command = f'"{windows_path(tool)}" append "{windows_path(record_file)}" "%1"'
    values = {}
    for scheme in RECORDED_SCHEMES:
        values[(f"HKEY_CLASSES_ROOT\\{scheme}", "URL Protocol")] = ""
        values[(f"HKEY_CLASSES_ROOT\\{scheme}\\shell\\open\\command", None)] = command
    import_registry(values)


def wine_folder(variable):
    """A folder of the Wine user as Windows names it, e.g. %LOCALAPPDATA%."""
    return wine("cmd", "/c", "echo", f"%{variable}%").stdout.strip()


class Run:
    """One start of pellary.exe with the stand-in's log and script in a folder of its own."""

    def __init__(self, programs, args=(), env=None):
        self.programs = programs
        self.folder = tempfile.mkdtemp(prefix="pellary-standin-")
        self.log_file = os.path.join(self.folder, "calls.log")
        self.script_file = os.path.join(self.folder, "events.txt")
        self.opened_file = os.path.join(self.folder, "opened.txt")
        open(self.script_file, "w").close()
        record_handlers(programs.tool, self.opened_file)
        self.env = dict(os.environ)
        self.env.pop("PELLARY_URL", None)
        self.env.update({
            "WEBVIEW2_STAND_IN_LOG": windows_path(self.log_file),
            "WEBVIEW2_STAND_IN_SCRIPT": windows_path(self.script_file),
        })
        self.env.update(env or {})
        self.stdout = open(os.path.join(self.folder, "stdout"), "wb")
        self.stderr = open(os.path.join(self.folder, "stderr"), "wb")
        self.process = subprocess.Popen(["wine", programs.pellary, *args], env=self.env,
                                        stdin=subprocess.DEVNULL, stdout=self.stdout,
                                        stderr=self.stderr)
        self.next_id = 1

    # -- the call log ------------------------------------------------------------------------

    def calls(self, name=None):
        """Every logged line as a list of fields, or those whose first field is `name`."""
        try:
            with open(self.log_file, encoding="utf-8", errors="replace") as f:
                text = f.read()
        except FileNotFoundError:
            return []
        lines = [[unescape(x) for x in line.split("\t")] for line in text.split("\n") if line]
        return [line for line in lines if name is None or line[0] == name]

    def wait_call(self, name, predicate=lambda fields: True, count=1, timeout=WAIT):
        """Waits until `count` logged lines named `name` satisfy `predicate`; returns them."""
        def enough():
            found = [c for c in self.calls(name) if predicate(c)]
            return found if len(found) >= count else None
        return wait_until(f"{count} x {name}", enough, timeout)

    def wait_loaded(self, timeout=WAIT):
        """Waits for the first page load to complete; returns the invoke key of this run, read
        from the bridge script the program added, as a page would have it."""
        self.wait_call("event.NavigationCompleted", lambda c: c[-1] == "success=1",
                       timeout=timeout)
        for call in self.calls("WebView.AddScriptToExecuteOnDocumentCreated"):
            found = re.search(r'var invokeKey = "([0-9a-f]{32})"', call[1])
            if found:
                return found.group(1)
        raise E2eError("no added script holds an invoke key")

    # -- events ------------------------------------------------------------------------------

    def send(self, *events):
        """Appends events to the stand-in's script: each a tuple of fields."""
        with open(self.script_file, "a", encoding="utf-8") as f:
            for event in events:
                f.write("\t".join(escape(str(x)) for x in event) + "\n")

    def command_message(self, key, command, args=None, source=APP + "/", call_id=None):
        """A page message through the shell's bridge, as its page script posts it."""
        if call_id is None:
            call_id = self.next_id
            self.next_id += 1
        body = json.dumps({"cmd": command, "args": args or {}, "key": key, "id": call_id})
        return ("message", source, json.dumps(body)), call_id

    def replies(self):
        """The page's replies by call id, read as the page script reads them."""
        found = {}
        for call in self.calls():
            if call[0] == "WebView.PostWebMessageAsJson":
                data = json.loads(call[1])
            elif call[0] == "WebView.PostWebMessageAsString":
                data = call[1]
            else:
                continue
            if isinstance(data, str):
                try:
                    data = json.loads(data)
                except ValueError:
                    continue
            if isinstance(data, dict) and "id" in data:
                found.setdefault(data["id"], []).append(data)
        return found

    def reply(self, call_id, timeout=10.0):
        """("ok", value) or ("error", text), as the page's promise settles."""
        data = wait_until(f"the reply to call {call_id}",
                          lambda: self.replies().get(call_id), timeout)[0]
        if data.get("ok") is True:
            return ("ok", data.get("value"))
        return ("error", data.get("error"))

    def opened(self):
        try:
            with open(self.opened_file, encoding="utf-8", errors="replace") as f:
                return [line.rstrip("\r\n") for line in f if line.strip()]
        except FileNotFoundError:
            return []

    # -- the process -------------------------------------------------------------------------

    def wait_exit(self, timeout=WAIT):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise E2eError("the program did not end")

    def output(self):
        self.stderr.flush()
        with open(os.path.join(self.folder, "stderr"), "rb") as f:
            return f.read().decode(errors="replace")

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=10)
        # The Wine side of the program may outlive the Unix launcher.
        subprocess.run(["wineserver", "-k"], capture_output=True, timeout=60)

    def dump(self):
        print("---- stand-in log (last 60 lines)")
        for call in self.calls()[-60:]:
            print("   ", " | ".join(field[:200] for field in call))
        print("---- stderr\n" + self.output()[-3000:])

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
        shutil.rmtree(self.folder, ignore_errors=True)


def x(*argv):
    return subprocess.run(argv, capture_output=True, text=True, timeout=60)


def main_window():
    """The X window of the window titled Pellary."""
    found = wait_until("the window titled Pellary", lambda: x(
        "xdotool", "search", "--onlyvisible", "--name", "^Pellary$").stdout.split(), WAIT)
    return found[0]


def main(scenario):
    """Runs `scenario(programs, checks)`; the paths come from the command line."""
    programs = Programs(sys.argv)
    checks = Checks()
    try:
        scenario(programs, checks)
    except Exception:
        import traceback
        traceback.print_exc()
        checks.check("scenario ran to its end", False)
    return checks.finish()
