"""End-to-end harness: the real program under its own Xvfb, two loopback web origins that serve
fixture pages and record what reaches them, a recording stand-in for xdg-open, and a page that
takes scripts from the test through its own origin (so nothing talks to the web view directly).

Every wait is bounded, and everything started here is stopped again, also after a failure.
"""

import contextlib
import http.server
import json
import os
import queue
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import urllib.parse

PAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages")
CASES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cases")
WAIT = 20.0  # seconds: the longest any single step may take


class E2eError(Exception):
    pass


def wait_until(what, probe, timeout=WAIT, interval=0.05):
    """Polls `probe` until it returns something truthy; raises after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise E2eError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


def load_cases(name, **places):
    """The rows of a case table in cases/ that every platform's tests share, with each "{place}"
    in their texts replaced by the value given for it."""
    def fill(value):
        if isinstance(value, str):
            for place, text in places.items():
                value = value.replace("{" + place + "}", text)
            return value
        if isinstance(value, list):
            return [fill(v) for v in value]
        if isinstance(value, dict):
            return {k: fill(v) for k, v in value.items()}
        return value
    with open(os.path.join(CASES, name + ".json")) as f:
        return fill(json.load(f)["rows"])


class Origin:
    """One loopback HTTP server: fixture pages, redirects, reports and the control channel."""

    def __init__(self, host_name):
        self.host_name = host_name
        self.requests = []  # (method, path) in arrival order
        self.reports = {}  # report name -> list of JSON values
        self.hellos = []  # pages of this origin that started taking scripts
        self.jobs = queue.Queue()
        self.results = {}
        self.lock = threading.Lock()
        self.substitutions = {}
        origin = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_GET(self):
                origin.handle(self, None)

            def do_POST(self):
                length = int(self.headers.get("Content-Length") or 0)
                origin.handle(self, self.rfile.read(length))

        class Server(http.server.ThreadingHTTPServer):
            daemon_threads = True

            def handle_error(self, request, client_address):
                # A page that navigates away drops its open requests; that is no fault here.
                if not isinstance(sys.exc_info()[1], ConnectionError):
                    super().handle_error(request, client_address)

        self.server = Server(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        self.base = f"http://{host_name}:{self.port}"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()

    def requested(self, path):
        with self.lock:
            return [p for _, p in self.requests if urllib.parse.urlsplit(p).path == path]

    def report(self, name):
        with self.lock:
            return list(self.reports.get(name, []))

    def reply(self, request, status, body=b"", content_type="text/plain", headers=()):
        request.send_response(status)
        request.send_header("Content-Type", content_type)
        request.send_header("Content-Length", str(len(body)))
        request.send_header("Cache-Control", "no-store")
        for name, value in headers:
            request.send_header(name, value)
        request.end_headers()
        if request.command != "HEAD":
            request.wfile.write(body)

    def handle(self, request, body):
        url = urllib.parse.urlsplit(request.path)
        query = urllib.parse.parse_qs(url.query)
        if not url.path.startswith("/control/"):
            with self.lock:
                self.requests.append((request.command, request.path))
        if url.path == "/control/next":
            try:
                job = self.jobs.get(timeout=1.0)
            except queue.Empty:
                return self.reply(request, 204)
            try:
                return self.reply(request, 200, json.dumps(job).encode(), "application/json")
            except ConnectionError:
                self.jobs.put(job)  # the page went away meanwhile: the next one takes it
                raise
        if url.path == "/control/result":
            result = json.loads(body or b"{}")
            with self.lock:
                self.results[result.get("id")] = result
            return self.reply(request, 204)
        if url.path == "/control/hello":
            with self.lock:
                self.hellos.append(json.loads(body or b"{}"))
            return self.reply(request, 204)
        if url.path.startswith("/report/"):
            name = url.path[len("/report/"):]
            with self.lock:
                self.reports.setdefault(name, []).append(json.loads(body or b"null"))
            return self.reply(request, 204)
        if url.path == "/redirect":
            return self.reply(request, 302, headers=[("Location", query["to"][0])])
        if url.path == "/attachment":
            # A file the browser saves instead of showing, under the name the query gives.
            name = query.get("name", ["attachment.bin"])[0]
            return self.reply(request, 200, query.get("body", ["attachment"])[0].encode(),
                              "application/octet-stream",
                              headers=[("Content-Disposition", 'attachment; filename="%s"' % name)])
        file = os.path.normpath(os.path.join(PAGES, url.path.lstrip("/")))
        if not file.startswith(PAGES + os.sep) or not os.path.isfile(file):
            return self.reply(request, 404, b"not found")
        with open(file, "rb") as f:
            content = f.read()
        content_type = "text/html; charset=utf-8" if file.endswith(".html") else "text/javascript"
        for key, value in self.substitutions.items():
            content = content.replace(("{{" + key + "}}").encode(), value.encode())
        return self.reply(request, 200, content, content_type)


class Session:
    """One run of the program: its own display, folders, origins and fake xdg-open."""

    def __init__(self, program, window_manager=True):
        self.program = os.path.abspath(program)
        self.window_manager = window_manager
        self.processes = []  # (name, Popen), stopped in reverse order
        self.app_process = None
        self.job_id = 0

    # -- set-up and tear-down ------------------------------------------------------------------

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.__exit__(*sys.exc_info())
            raise
        return self

    def _start(self):
        self.root = tempfile.mkdtemp(prefix="pellary-e2e-")
        self.home = os.path.join(self.root, "home")
        folders = {
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": os.path.join(self.root, "runtime"),
        }
        for folder in folders.values():
            os.makedirs(folder, mode=0o700, exist_ok=True)
        bin_dir = os.path.join(self.root, "bin")
        os.makedirs(bin_dir)
        self.opened_log = os.path.join(self.root, "xdg-open.log")
        with open(os.path.join(bin_dir, "xdg-open"), "w") as f:
            f.write('#!/bin/sh\nprintf \'%s\\n\' "$*" >> "$PELLARY_E2E_OPENED"\n')
        os.chmod(os.path.join(bin_dir, "xdg-open"), 0o755)

        self.display = self._start_xvfb()
        self.env = {
            "PATH": bin_dir + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"),
            "DISPLAY": self.display,
            "LANG": "C.UTF-8",
            "NO_AT_BRIDGE": "1",
            # No session bus: otherwise GLib starts one per run that outlives the test.
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/bus",
            "GDK_BACKEND": "x11",
            "PELLARY_E2E_OPENED": self.opened_log,
            **folders,
        }
        # A sanitizer build reads its settings (such as the leak suppressions) from these.
        for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
            if name in os.environ:
                self.env[name] = os.environ[name]
        if self.window_manager:
            openbox = self._spawn("openbox", ["openbox", "--sm-disable"])

            def window_manager_up():
                if openbox.poll() is not None:
                    raise E2eError(f"openbox ended with {openbox.returncode} before it managed "
                                   f"{self.display}")
                return self._x("wmctrl", "-m").returncode == 0

            wait_until("the window manager", window_manager_up)

        self.app = Origin("localhost")  # the application's origin
        self.other = Origin("127.0.0.1")  # another host and port
        substitutions = {
            "APP": self.app.base,
            "OTHER": self.other.base,
            "APP_OTHER_PORT": f"http://localhost:{self.other.port}",
            "APP_OTHER_HOST": f"http://127.0.0.1:{self.app.port}",
        }
        self.app.substitutions = substitutions
        self.other.substitutions = substitutions

    def _start_xvfb(self):
        # The server picks a free display number and reports it once it accepts connections.
        # -noreset: by default the server resets when its last client leaves, and a client that is
        # connecting just then (the window manager, while wmctrl polls for it) is dropped.
        read_end, write_end = os.pipe()
        self._spawn(
            "Xvfb",
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24", "-nolisten",
             "tcp", "-noreset"],
            pass_fds=(write_end,))
        os.close(write_end)
        with open(read_end, "rb", buffering=0) as report:
            number = b""
            deadline = time.monotonic() + WAIT
            while not number.endswith(b"\n"):
                remaining = deadline - time.monotonic()
                if remaining <= 0 or not select.select([report], [], [], remaining)[0]:
                    raise E2eError("Xvfb did not report its display")
                chunk = report.read(16)
                if not chunk:
                    raise E2eError("Xvfb ended before it reported its display")
                number += chunk
        return ":" + number.decode().strip()

    def _spawn(self, name, argv, **kwargs):
        log = open(os.path.join(self.root, name + ".log"), "wb")
        process = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                   env=kwargs.pop("env", None) or getattr(self, "env", None),
                                   start_new_session=True, **kwargs)
        self.processes.append((name, process))
        return process

    def __exit__(self, kind, value, tb):
        for name, process in reversed(self.processes):
            stop_group(process)
        for origin in (getattr(self, "app", None), getattr(self, "other", None)):
            if origin:
                origin.close()
        if kind is not None:
            self.dump_logs()
        if getattr(self, "root", None):
            shutil.rmtree(self.root, ignore_errors=True)
        return False

    def dump_logs(self):
        for name in ("pellary", "pellary-later", "Xvfb", "openbox"):
            path = os.path.join(getattr(self, "root", ""), name + ".log")
            if os.path.exists(path):
                with open(path, "rb") as f:
                    text = f.read()[-4000:].decode(errors="replace")
                if text.strip():
                    print(f"--- {name} log (end) ---\n{text}", file=sys.stderr)

    # -- the program ---------------------------------------------------------------------------

    def start(self, url, args=(), extra_env=None):
        env = dict(self.env)
        if url is not None:
            env["PELLARY_URL"] = url
        env.update(extra_env or {})
        self.app_process = self._spawn("pellary", [self.program, *args], env=env)
        return self.app_process

    def launch_again(self, args=(), timeout=WAIT):
        """Starts a later launch beside the running program; returns its exit code."""
        later = self._spawn("pellary-later", [self.program, *args], env=dict(self.env))
        try:
            return later.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise E2eError("the later launch did not end")

    def program_output(self):
        with open(os.path.join(self.root, "pellary.log"), "rb") as f:
            return f.read().decode(errors="replace")

    def wait_for_exit(self, timeout=WAIT):
        try:
            return self.app_process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise E2eError("the program did not end")

    # -- X -------------------------------------------------------------------------------------

    def _x(self, *argv):
        return subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=WAIT)

    def windows_named(self, pattern):
        result = self._x("xdotool", "search", "--onlyvisible", "--name", pattern)
        return result.stdout.split()

    def main_window(self):
        ids = wait_until("the window titled Pellary", lambda: self.windows_named("^Pellary$"))
        return ids[0]

    def top_level_windows(self):
        return [line for line in self._x("wmctrl", "-l").stdout.splitlines() if line.strip()]

    def window_state(self, window):
        return self._x("xprop", "-id", window, "_NET_WM_STATE").stdout

    def xdotool(self, *args):
        result = self._x("xdotool", *args)
        if result.returncode != 0:
            raise E2eError(f"xdotool {' '.join(args)}: {result.stderr.strip()}")
        return result.stdout

    def active_window(self):
        """The id of the window that has the focus, or "" while none has: between two windows the
        window manager leaves the root window without the property, and xdotool then fails."""
        result = self._x("xdotool", "getactivewindow")
        return result.stdout.strip() if result.returncode == 0 else ""

    def screenshot(self, path):
        self._x("import", "-window", "root", path)

    # -- the page ------------------------------------------------------------------------------

    def wait_for_page(self, path, after=0):
        """Waits until a page of the application's origin with this path takes scripts."""
        def arrived():
            with self.app.lock:
                hellos = self.app.hellos[after:]
            return [h for h in hellos if urllib.parse.urlsplit(h["href"]).path == path]
        return wait_until(f"the page {path}", arrived)[-1]

    def run_js(self, body, timeout=WAIT):
        """Runs `body` (the body of an async function) in the page; returns what it returns."""
        self.job_id += 1
        job_id = self.job_id
        self.app.jobs.put({"id": job_id, "script": body})

        def answered():
            with self.app.lock:
                return self.app.results.pop(job_id, None)
        result = wait_until(f"the page to run: {body[:60]}", answered, timeout)
        if result.get("error") is not None:
            raise E2eError(f"page script failed: {result['error']}\n  script: {body}")
        return result.get("value")

    def invoke(self, command, args=None):
        """Sends a page command through the shell's bridge: ("ok", value) or ("error", text)."""
        return tuple(self.run_js(
            "try { return ['ok', await window.__SHELL_IPC__.invoke(%s, %s)]; }"
            " catch (e) { return ['error', String(e && e.message || e)]; }"
            % (json.dumps(command), json.dumps(args or {}))))

    # -- the system's default handler ----------------------------------------------------------

    def opened(self):
        try:
            with open(self.opened_log) as f:
                return [line.rstrip("\n") for line in f if line.strip()]
        except FileNotFoundError:
            return []

    def wait_opened(self, address, timeout=5.0):
        wait_until(f"xdg-open {address}", lambda: address in self.opened(), timeout)


def stop_group(process, grace=3.0):
    """Ends a process and everything it started in its session: TERM, then KILL."""
    if process.poll() is None:
        with contextlib.suppress(ProcessLookupError):
            os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            pass
    with contextlib.suppress(ProcessLookupError):
        os.killpg(process.pid, signal.SIGKILL)
    with contextlib.suppress(subprocess.TimeoutExpired):
        process.wait(timeout=grace)


class Checks:
    """Collects named checks, so one program start can answer many questions."""

    def __init__(self):
        self.passed = 0
        self.failed = []

    def check(self, name, condition, detail=""):
        if condition:
            self.passed += 1
            print(f"ok   {name}")
        else:
            self.failed.append(name)
            print(f"FAIL {name} {detail}")

    def equal(self, name, actual, expected):
        self.check(name, actual == expected, f"\n     got      {actual!r}\n     expected {expected!r}")

    def attempt(self, name, step):
        """Runs one step; a step that raises counts as one failed check and the run goes on."""
        try:
            step()
        except E2eError as error:
            self.check(name, False, str(error))
        else:
            self.check(name, True)

    def finish(self):
        print(f"{self.passed} passed, {len(self.failed)} failed")
        return 1 if self.failed else 0


def main(scenario):
    """Runs `scenario(program, checks)` with the program path from the command line."""
    if len(sys.argv) != 2:
        print(f"usage: {sys.argv[0]} <path of the pellary program>", file=sys.stderr)
        return 2
    checks = Checks()
    try:
        scenario(sys.argv[1], checks)
    except Exception:
        traceback.print_exc()
        checks.check("scenario ran to its end", False)
    return checks.finish()
