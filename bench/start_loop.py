#!/usr/bin/env python3
"""Starts Pellary on the round-trip page again and again, under load, until a start fails to
answer: a hunt for a start that never shows its page. Each start gets the page through
PELLARY_URL from the bench's loopback server, alternately in a fresh profile and in one kept from
the instance's earlier starts. A start that has not reported within --limit seconds (a normal one
takes a few) is taken apart before it is ended: gdb stacks of the UI process and every process
below it, their threads' wait channels and status, the server's log for that start, a screenshot
of its display and the program's output, all in the output folder.

  python3 bench/start_loop.py --starts 600 --instances 3
  python3 bench/start_loop.py --load 0 --calls 200      # no extra load, a short page

It starts its own Xvfb and openbox for each instance and, without a session bus, runs itself
under dbus-run-session, as scripts/bench does."""

import argparse
import itertools
import json
import os
import pathlib
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

from harness import processes
from harness.page_server import PageServer

HERE = pathlib.Path(__file__).resolve().parent


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--pellary", type=pathlib.Path,
                        default=HERE.parent / "build/linux/src/pellary")
    parser.add_argument("--bare-host", type=pathlib.Path,
                        help="start this bare WebKitGTK host (bench/bare_host.cpp) instead, for "
                             "telling Pellary's faults from the engine's")
    parser.add_argument("--env", action="append", default=[], metavar="NAME=VALUE",
                        help="set in the started program's environment (may be repeated)")
    parser.add_argument("--starts", type=int, default=600, help="starts in all")
    parser.add_argument("--instances", type=int, default=3,
                        help="starts running at once, each on a display of its own")
    parser.add_argument("--limit", type=float, default=30.0,
                        help="seconds a start may take before it is taken apart")
    parser.add_argument("--calls", type=int, default=10000,
                        help="page commands per pattern on the round-trip page")
    parser.add_argument("--load", type=int, default=os.cpu_count() or 1,
                        help="busy loops run beside the starts (0: none)")
    parser.add_argument("--profiles", choices=("alternate", "fresh", "reused"), default="alternate")
    parser.add_argument("--out", type=pathlib.Path,
                        default=HERE / "results.raw" / time.strftime("start-loop-%Y%m%d-%H%M%S"))
    return parser.parse_args()


def log(text):
    print(f"start-loop: {time.strftime('%H:%M:%S')} {text}", flush=True)


class Reports:
    """Sorts the server's reports by the start they name, so that starts running at once each wait
    for their own."""

    def __init__(self, server):
        self._server = server
        self._by_token = {}
        self._changed = threading.Condition()
        threading.Thread(target=self._sort, daemon=True).start()

    def _sort(self):
        while True:
            report = self._server.reports.get()
            found = re.search(r"loop-\d+", str(report.body.get("href", "")))
            with self._changed:
                self._by_token[found.group(0) if found else None] = report
                self._changed.notify_all()

    def wait(self, token, timeout_s):
        deadline = time.monotonic() + timeout_s
        with self._changed:
            while token not in self._by_token:
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self._changed.wait(left)
            return self._by_token.pop(token)


class Display:
    """An Xvfb of its own with openbox maximizing every window, as the bench has."""

    def __init__(self):
        self._started = []
        read, write = os.pipe()
        self._started.append(subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        os.close(write)
        with os.fdopen(read) as numbers:
            self.name = ":" + numbers.readline().strip()
        env = dict(os.environ, DISPLAY=self.name)
        self._started.append(subprocess.Popen(
            ["openbox", "--sm-disable", "--config-file", str(HERE / "openbox/rc.xml")], env=env,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        for _ in range(200):
            if subprocess.run(["wmctrl", "-m"], env=env, capture_output=True).returncode == 0:
                break
            time.sleep(0.1)

    def stop(self):
        for process in reversed(self._started):
            process.terminate()
            process.wait()


class BusyLoops:
    def __init__(self, count):
        self._loops = [subprocess.Popen([sys.executable, "-c", "while True: pass"])
                       for _ in range(count)]

    def stop(self):
        for loop in self._loops:
            loop.kill()
            loop.wait()


def _read(path):
    try:
        return pathlib.Path(path).read_text(errors="replace")
    except OSError as error:
        return f"({error})"


def describe_process(pid):
    """Status, wait channel and each thread's name, state and wait channel."""
    lines = [f"== {pid} {_read(f'/proc/{pid}/cmdline').replace(chr(0), ' ').strip()}",
             f"wchan: {_read(f'/proc/{pid}/wchan')}", _read(f"/proc/{pid}/status")]
    try:
        threads = sorted(os.listdir(f"/proc/{pid}/task"), key=int)
    except OSError:
        threads = []
    for tid in threads:
        stat = _read(f"/proc/{pid}/task/{tid}/stat")
        state = stat.rsplit(")", 1)[-1].split()[0] if ")" in stat else "?"
        lines.append(f"thread {tid} {_read(f'/proc/{pid}/task/{tid}/comm').strip()} "
                     f"state {state} wchan {_read(f'/proc/{pid}/task/{tid}/wchan')}")
    return "\n".join(lines) + "\n"


def stacks(pid):
    done = subprocess.run(["gdb", "-batch", "-p", str(pid), "-ex", "set pagination off",
                           "-ex", "thread apply all bt"], capture_output=True, text=True,
                          timeout=300)
    return done.stdout + done.stderr


# Run in the page once the UI process goes on: whether its web process still answers, and what the
# document is.
PROBE = ("fetch('/__bench/report', {method: 'POST', body: JSON.stringify({kind: 'probe', "
         "href: location.href, readyState: document.readyState, "
         "text: document.body ? document.body.innerText.slice(0, 300) : null, "
         "bridge: typeof window.__SHELL_IPC__})})")


def view_state(pid):
    """The web view's own view of its page, read in the stopped UI process; then the probe."""
    probe = PROBE.replace("\\", "\\\\").replace('"', '\\"')
    call = (f'call (void)webkit_web_view_evaluate_javascript($view, "{probe}", (long)-1, '
            "(void*)0, (void*)0, (void*)0, (void*)0, (void*)0)")
    done = subprocess.run(["gdb", "-batch", "-p", str(pid), "-x",
                           str(HERE / "harness/view_state.gdb"), "-ex", call],
                          capture_output=True, text=True, timeout=300)
    return "\n".join(line for line in (done.stdout + done.stderr).splitlines()
                     if not line.startswith("[") and "No such file" not in line) + "\n"


def take_apart(launched, token, server, reports, display, folder):
    """Everything a stuck start shows, before it is ended."""
    folder.mkdir(parents=True, exist_ok=True)
    pids = [launched.pid, *processes.descendants(launched.pid)]
    (folder / "processes.txt").write_text("".join(describe_process(pid) for pid in pids))
    for pid in pids:
        try:
            name = pathlib.Path(f"/proc/{pid}/comm").read_text().strip()
        except OSError:
            continue  # gone meanwhile
        (folder / f"gdb-{pid}-{name}.txt").write_text(stacks(pid))
    subprocess.run(["import", "-window", "root", "-display", display.name,
                    str(folder / "screen.png")], capture_output=True, timeout=60)
    state = view_state(launched.pid)
    probe = reports.wait(token, 20)
    state += f"probe: {probe.body if probe else 'no answer within 20 s'}\n"
    # Whether the web view gets out of it on its own when asked for the page again.
    subprocess.run(["gdb", "-batch", "-p", str(launched.pid), "-x",
                    str(HERE / "harness/view_state.gdb"), "-ex",
                    "call (void)webkit_web_view_load_uri($view, (char*)g_strdup("
                    "(char*)webkit_web_view_get_uri($view)))"],
                   capture_output=True, text=True, timeout=300)
    again = reports.wait(token, 60)
    state += f"asked again: {'answered' if again else 'no answer within 60 s'}\n"
    (folder / "view.txt").write_text(state)
    served = [f"{(ns - launched.start_ns) / 1e6:.1f} ms {method} {path} {what}"
              for ns, method, path, what in server.requests_with(token)]
    (folder / "server.txt").write_text("\n".join(served) + "\n")
    return served


class Loop:
    def __init__(self, args, server, reports, work):
        self.args = args
        self.server = server
        self.reports = reports
        self.work = work
        self.numbers = itertools.count(1)
        self.lock = threading.Lock()
        self.results = []
        self.stopping = False  # set on SIGINT or SIGTERM: each instance ends after its start
        self.env = dict(os.environ, NO_AT_BRIDGE="1")
        self.env.pop("PELLARY_URL", None)
        self.env.update(setting.split("=", 1) for setting in args.env)

    def next_number(self):
        if self.stopping:
            return None
        with self.lock:
            number = next(self.numbers)
        return number if number <= self.args.starts else None

    def run_instance(self):
        """Starts one after another on a display of its own; with --profiles alternate every
        second start reuses the profile of the start before it."""
        display = Display()
        kept = None
        try:
            for turn in itertools.count():
                number = self.next_number()
                if number is None:
                    return
                reuse = {"fresh": False, "reused": turn > 0,
                         "alternate": turn % 2 == 1}[self.args.profiles]
                if not reuse:
                    if kept:
                        shutil.rmtree(kept.root, ignore_errors=True)
                    kept = processes.Profile(self.work)
                kind = "reused" if reuse else "fresh"
                self.results.append(self.start(number, kept, kind, display))
        finally:
            display.stop()

    def start(self, number, profile, kind, display):
        token = f"loop-{number}"
        url = f"{self.server.origin}/__bench/roundtrip.html?calls={self.args.calls}&{token}"
        env = profile.environment(self.env) | {"DISPLAY": display.name, "PELLARY_URL": url}
        argv = [str(self.args.bare_host), url] if self.args.bare_host else [str(self.args.pellary)]
        load = os.getloadavg()[0]
        launched = processes.Launched(argv, env, self.work / f"pellary-{number}.log")
        outcome = {"start": number, "profile": kind, "display": display.name, "load": load}
        try:
            report = self.reports.wait(token, self.args.limit)
            if report is not None:
                # More than one: the program asked for the page again.
                outcome["page_requests"] = sum(
                    1 for _, method, _, what in self.server.requests_with(token)
                    if method == "GET" and what == "arrived")
                outcome["ms"] = (report.arrived_ns - launched.start_ns) / 1e6
                outcome["error"] = report.body.get("error")
                burst = report.body.get("burst", {})
                outcome["replies"] = (report.body.get("sequential", {}).get("replies"),
                                      burst.get("replies"))
            else:
                folder = self.args.out / f"stuck-{number}"
                served = take_apart(launched, token, self.server, self.reports, display, folder)
                outcome["stuck"] = str(folder)
                log(f"start {number} ({kind} profile, {display.name}, load {load:.1f}): no report "
                    f"within {self.args.limit:.0f} s; server saw {len(served)} requests; "
                    f"taken apart in {folder}")
        finally:
            exit_code = launched.process.poll()
            launched.stop()
            outcome["exited_early"] = exit_code
            program_log = self.work / f"pellary-{number}.log"
            if "stuck" in outcome or exit_code is not None:
                shutil.copy(program_log, self.args.out)
            program_log.unlink(missing_ok=True)
        if "stuck" not in outcome:
            if exit_code is not None:
                log(f"start {number}: the program ended early with {exit_code}")
            elif number % 25 == 0:
                log(f"start {number} ({kind}): {outcome['ms']:.0f} ms, load {load:.1f}")
        return outcome


def main():
    args = parse_arguments()
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS") and shutil.which("dbus-run-session"):
        return subprocess.call(["dbus-run-session", "--", sys.executable, *sys.argv])
    args.out.mkdir(parents=True, exist_ok=True)
    work = pathlib.Path(tempfile.mkdtemp(prefix="pellary-start-loop."))
    server = PageServer(HERE.parent / "demo", HERE / "fixtures").start()
    loop = Loop(args, server, Reports(server), work)
    loops = BusyLoops(args.load)
    log(f"{args.starts} starts, {args.instances} at once, {args.load} busy loops, "
        f"limit {args.limit:.0f} s, output in {args.out}")
    began = time.monotonic()

    def stop(*_):
        loop.stopping = True
        log("stopping after the starts under way")

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    try:
        instances = [threading.Thread(target=loop.run_instance)
                     for i in range(args.instances)]
        for instance in instances:
            instance.start()
        for instance in instances:
            instance.join()
    finally:
        loops.stop()
        server.stop()
    results = sorted(loop.results, key=lambda outcome: outcome["start"])
    stuck = [outcome for outcome in results if "stuck" in outcome]
    failed = [outcome for outcome in results
              if outcome.get("error") or outcome.get("exited_early") is not None]
    times = sorted(outcome["ms"] for outcome in results if "ms" in outcome)
    loads = [outcome["load"] for outcome in results] or [0.0]
    (args.out / "starts.json").write_text(json.dumps(results, indent=1))
    asked_again = [outcome["start"] for outcome in results if outcome.get("page_requests", 1) > 1]
    if asked_again:
        log(f"the page was asked for more than once in starts {asked_again}")
    log(f"{len(results)} starts in {time.monotonic() - began:.0f} s, load {min(loads):.1f} to "
        f"{max(loads):.1f}; {len(stuck)} stuck, {len(failed)} failed otherwise; report after "
        f"{times[len(times) // 2]:.0f} ms median, {times[-1]:.0f} ms at most" if times else
        f"{len(results)} starts, none reported")
    shutil.rmtree(work, ignore_errors=True)
    return 1 if stuck or failed else 0


if __name__ == "__main__":
    sys.exit(main())
