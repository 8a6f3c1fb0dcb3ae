"""Serves the demo page on loopback with the benchmark's reporting script added on the fly, the
benchmark's own fixture pages, and collects what the pages report, stamped on arrival with the
same monotonic clock that the driver uses for process starts."""

import http.server
import json
import pathlib
import queue
import threading
import time

REPORT_PATH = "/__bench/report"
FIXTURE_PREFIX = "/__bench/"
REPORT_SCRIPT_TAG = b'<script src="/__bench/report.js"></script>'

CONTENT_TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".txt": "text/plain; charset=utf-8",
    ".json": "application/json",
    ".png": "image/png",
    ".svg": "image/svg+xml",
}


class Report:
    """One message from a page: its JSON body and when it arrived (time.monotonic_ns)."""

    def __init__(self, arrived_ns, body):
        self.arrived_ns = arrived_ns
        self.body = body

    def __repr__(self):
        return f"Report({self.arrived_ns}, {self.body!r})"


def with_report_script(html):
    """The page with the reporting script as the first script of its head, so that it is in
    place before the page's own scripts run."""
    marker = b"</head>"
    at = html.find(marker)
    if at < 0:
        return REPORT_SCRIPT_TAG + html
    return html[:at] + REPORT_SCRIPT_TAG + b"\n" + html[at:]


class PageServer:
    def __init__(self, demo_dir, fixture_dir):
        self.demo_dir = pathlib.Path(demo_dir).resolve()
        self.fixture_dir = pathlib.Path(fixture_dir).resolve()
        self.reports = queue.Queue()
        self._first_requests = {}  # query -> time.monotonic_ns() of the first request with it
        self._first_lock = threading.Lock()
        # Every request as (time.monotonic_ns(), method, path, what happened), for a run that
        # hangs: whether the page asked for anything and got its answer.
        self.request_log = []
        self._httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), self._handler_class())
        self._httpd.daemon_threads = True
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)

    @property
    def origin(self):
        return f"http://127.0.0.1:{self._httpd.server_address[1]}"

    def start(self):
        self._thread.start()
        return self

    def stop(self):
        self._httpd.shutdown()
        self._httpd.server_close()

    def drain(self):
        """Forgets every report not yet taken, e.g. late ones from a run that has ended."""
        while True:
            try:
                self.reports.get_nowait()
            except queue.Empty:
                return

    def wait_for(self, accept, timeout_s):
        """The first report for which accept(body) holds, or None after timeout_s; reports that
        do not match are dropped."""
        deadline = time.monotonic() + timeout_s
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            try:
                report = self.reports.get(timeout=left)
            except queue.Empty:
                return None
            if accept(report.body):
                return report

    def first_request_ns(self, query):
        """When the first request whose query is exactly `query` arrived, or None."""
        with self._first_lock:
            return self._first_requests.get(query)

    def requests_with(self, text):
        """The logged requests whose path holds text."""
        return [entry for entry in list(self.request_log) if text in entry[2]]

    def _log(self, method, path, what):
        self.request_log.append((time.monotonic_ns(), method, path, what))

    def _note_request(self, url_path):
        if "?" not in url_path:
            return
        query = url_path.split("?", 1)[1].split("#", 1)[0]
        arrived = time.monotonic_ns()
        with self._first_lock:
            self._first_requests.setdefault(query, arrived)

    def _file_for(self, url_path):
        path = url_path.split("?", 1)[0].split("#", 1)[0]
        if path.startswith(FIXTURE_PREFIX):
            base, relative = self.fixture_dir, path[len(FIXTURE_PREFIX):]
        else:
            base, relative = self.demo_dir, path.lstrip("/")
        if relative in ("", "/"):
            relative = "index.html"
        candidate = (base / relative).resolve()
        if base not in candidate.parents or not candidate.is_file():
            return None, False
        return candidate, base == self.demo_dir

    def _handler_class(self):
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def _send(self, status, body=b"", content_type="text/plain; charset=utf-8"):
                self.send_response(status)
                if self.path.startswith(FIXTURE_PREFIX):
                    # Cross-origin isolation gives the fixture pages a finer performance.now().
                    self.send_header("Cross-Origin-Opener-Policy", "same-origin")
                    self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
                self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                if self.command != "HEAD":
                    self.wfile.write(body)
                server._log(self.command, self.path, f"answered {status}")

            def do_GET(self):
                server._log(self.command, self.path, "arrived")
                server._note_request(self.path)
                path, from_demo = server._file_for(self.path)
                if path is None:
                    self._send(404, b"not found")
                    return
                body = path.read_bytes()
                if from_demo and path.suffix == ".html":
                    body = with_report_script(body)
                content_type = CONTENT_TYPES.get(path.suffix, "application/octet-stream")
                self._send(200, body, content_type)

            do_HEAD = do_GET

            def do_POST(self):
                length = int(self.headers.get("Content-Length") or 0)
                data = self.rfile.read(length)
                arrived = time.monotonic_ns()
                server._log("POST", self.path, f"arrived with {len(data)} bytes")
                if self.path.split("?", 1)[0] != REPORT_PATH:
                    self._send(404, b"not found")
                    return
                try:
                    body = json.loads(data)
                except ValueError:
                    self._send(400, b"not JSON")
                    return
                server.reports.put(Report(arrived, body))
                self._send(204)

        return Handler
