"""Starting a browser process in a profile of its own, finding its helper processes, reading their
memory, and ending exactly the processes that a run started."""

import os
import pathlib
import signal
import subprocess
import tempfile
import time


class Profile:
    """Fresh home and XDG folders for one run, so that no run finds another's data, cache or
    running instance."""

    def __init__(self, parent):
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="profile.", dir=parent))
        self.runtime = self.root / "runtime"
        self.runtime.mkdir(mode=0o700)

    def environment(self, base):
        env = dict(base)
        env.update(
            HOME=str(self.root),
            XDG_CONFIG_HOME=str(self.root / ".config"),
            XDG_DATA_HOME=str(self.root / ".local/share"),
            XDG_CACHE_HOME=str(self.root / ".cache"),
            XDG_STATE_HOME=str(self.root / ".local/state"),
            XDG_RUNTIME_DIR=str(self.runtime),
        )
        return env


def parent_map():
    """pid -> parent pid for every process visible now."""
    parents = {}
    for entry in os.scandir("/proc"):
        if not entry.name.isdigit():
            continue
        try:
            with open(f"/proc/{entry.name}/stat", "rb") as f:
                stat = f.read()
        except OSError:
            continue
        # The command name is in parentheses and may hold blanks; the parent follows the state.
        fields = stat[stat.rfind(b")") + 2:].split()
        parents[int(entry.name)] = int(fields[1])
    return parents


def descendants(pid):
    """Every live process below pid, children first."""
    children = {}
    for child, parent in parent_map().items():
        children.setdefault(parent, []).append(child)
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(0), []):
            found.append(child)
            todo.append(child)
    return found


def _status_kib(pid, field):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def _rollup_kib(pid, field):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def _pss_kib(pid):
    return _rollup_kib(pid, "Pss")


def _name(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return "?"


def memory(pid):
    """The UI process's peak and current resident memory, and each helper's, in KiB."""
    helpers = []
    for child in descendants(pid):
        rss = _status_kib(child, "VmRSS")
        if rss is None:
            continue
        helpers.append({"pid": child, "name": _name(child), "rss": rss, "pss": _pss_kib(child) or 0})
    return {
        "ui_hwm": _status_kib(pid, "VmHWM"),
        "ui_rss": _status_kib(pid, "VmRSS"),
        "ui_pss": _pss_kib(pid),
        # The heap and other private pages: what a program's own bookkeeping grows.
        "ui_anon": _rollup_kib(pid, "Anonymous"),
        "helpers": helpers,
        "total_rss": (_status_kib(pid, "VmRSS") or 0) + sum(h["rss"] for h in helpers),
        "total_pss": (_pss_kib(pid) or 0) + sum(h["pss"] for h in helpers),
    }


class Launched:
    """One started program; remembers the helpers it was seen with so that stop() can wait for
    them, and ends any that outlive their parent by their own pid."""

    def __init__(self, argv, env, log_path):
        self.log = open(log_path, "ab")
        self.start_ns = time.monotonic_ns()
        self.process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        self.pid = self.process.pid
        self.seen = set()

    def note_helpers(self):
        self.seen.update(descendants(self.pid))

    def stop(self, grace_s=5.0):
        self.note_helpers()
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=grace_s)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        deadline = time.monotonic() + grace_s
        left = self._alive(self.seen)
        while left and time.monotonic() < deadline:
            time.sleep(0.05)
            left = self._alive(left)
        for pid in left:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        self.log.close()

    @staticmethod
    def _alive(pids):
        alive = set()
        for pid in pids:
            try:
                with open(f"/proc/{pid}/stat", "rb") as f:
                    state = f.read().rsplit(b")", 1)[1].split()[0]
                if state != b"Z":
                    alive.add(pid)
            except OSError:
                pass
        return alive


def window_sizes(pid):
    """The sizes of pid's visible windows, e.g. ["1920x1061"] (needs xdotool)."""
    try:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                               capture_output=True, text=True, timeout=10).stdout.split()
        sizes = []
        for window in found:
            shown = subprocess.run(["xdotool", "getwindowgeometry", window], capture_output=True,
                                   text=True, timeout=10).stdout
            sizes += [line.split()[-1] for line in shown.splitlines() if "Geometry:" in line]
        return sizes
    except (OSError, subprocess.SubprocessError):
        return []
