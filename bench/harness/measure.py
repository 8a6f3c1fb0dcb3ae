"""The measurements that need a real window: start-up and memory, the page-command round trip and
the hand-over of a sign-in link to the running instance."""

import os
import subprocess
import threading
import time

from . import processes

LOAD_TIMEOUT_S = 90
ROUNDTRIP_TIMEOUT_S = 300
LINK_TIMEOUT_S = 20


# The programs compared: Pellary, the bare WebKitGTK host (bench/bare_host.cpp) and MiniBrowser.
BROWSERS = ("pellary", "bare", "minibrowser")
# Those with a page bridge that the round-trip fixture can call.
WITH_BRIDGE = ("pellary", "bare")


class RunFailed(Exception):
    pass


class Bench:
    def __init__(self, server, work_dir, base_env, pellary, bare, minibrowser, settle_s=1.0):
        self.server = server
        self.work_dir = work_dir
        self.base_env = base_env
        self.pellary = str(pellary)
        self.bare = str(bare)
        self.minibrowser = str(minibrowser)
        self.settle_s = settle_s
        self._runs = 0

    def _token(self):
        self._runs += 1
        return f"bench-run-{self._runs}"

    def _launch(self, browser, url, profile, extra_args=(), prefix=()):
        env = profile.environment(self.base_env)
        if browser == "pellary":
            env["PELLARY_URL"] = url
            argv = [*prefix, self.pellary, *extra_args]
        elif browser == "bare":
            argv = [*prefix, self.bare, url]
        else:
            argv = [*prefix, self.minibrowser, url]
        log = self.work_dir / f"{browser}.log"
        return processes.Launched(argv, env, log)

    def start_up(self, browser, page="/"):
        """Milliseconds from process start to the page's report after its load event, and the
        memory of the UI process and its helpers a moment after that report."""
        token = self._token()
        url = f"{self.server.origin}{page}?{token}"
        profile = processes.Profile(self.work_dir)
        self.server.drain()
        load = os.getloadavg()[0]
        launched = self._launch(browser, url, profile)
        try:
            report = self.server.wait_for(
                lambda body: body.get("kind") == "load" and token in body.get("href", ""),
                LOAD_TIMEOUT_S)
            if report is None:
                raise RunFailed(f"{browser}: no load report within {LOAD_TIMEOUT_S} s")
            elapsed_ms = (report.arrived_ns - launched.start_ns) / 1e6
            requested_ns = self.server.first_request_ns(token)
            request_ms = None if requested_ns is None else (requested_ns - launched.start_ns) / 1e6
            time.sleep(self.settle_s)
            launched.note_helpers()
            sample = processes.memory(launched.pid)
            return {"ms": elapsed_ms, "request_ms": request_ms, "memory": sample, "load": load,
                    "windows": processes.window_sizes(launched.pid)}
        finally:
            launched.stop()

    def round_trip(self, calls, browser="pellary", prefix=()):
        """The fixture page's figures for `calls` page commands one after another and at once,
        with the UI process's memory after them; `prefix` goes before the program, e.g. taskset
        to keep every thread on one core."""
        token = self._token()
        url = f"{self.server.origin}/__bench/roundtrip.html?calls={calls}&{token}"
        profile = processes.Profile(self.work_dir)
        self.server.drain()
        load = os.getloadavg()[0]
        launched = self._launch(browser, url, profile, prefix=prefix)
        try:
            report = self.server.wait_for(
                lambda body: body.get("kind") == "roundtrip" and token in body.get("href", ""),
                ROUNDTRIP_TIMEOUT_S)
            if report is None:
                raise RunFailed(f"round trip ({browser}): no report within "
                                f"{ROUNDTRIP_TIMEOUT_S} s")
            return report.body | {"memory": processes.memory(launched.pid), "load": load}
        finally:
            launched.stop()

    def hand_over(self, count):
        """Milliseconds from a second launch with a sign-in link until the running instance's
        page reports the link from its onLink callback, and the second launch's exit codes."""
        token = self._token()
        url = f"{self.server.origin}/?{token}"
        profile = processes.Profile(self.work_dir)
        self.server.drain()
        first = self._launch("pellary", url, profile)
        env = profile.environment(self.base_env)
        env["PELLARY_URL"] = url
        results = []
        try:
            loaded = self.server.wait_for(
                lambda body: body.get("kind") == "load" and token in body.get("href", ""),
                LOAD_TIMEOUT_S)
            if loaded is None:
                raise RunFailed("hand-over: the first instance's page did not load")
            time.sleep(self.settle_s)
            with open(self.work_dir / "handover.log", "ab") as log:
                for i in range(count):
                    link = f"in.pellary.dealer://auth?code={token}-{i}"
                    start_ns = time.monotonic_ns()
                    second = subprocess.Popen([self.pellary, link], env=env,
                                              stdin=subprocess.DEVNULL, stdout=log,
                                              stderr=subprocess.STDOUT)
                    exited = _exit_watch(second)
                    report = self.server.wait_for(
                        lambda body: body.get("kind") == "link" and body.get("link") == link,
                        LINK_TIMEOUT_S)
                    exited.join(LINK_TIMEOUT_S)
                    if second.poll() is None:
                        second.kill()
                        second.wait()
                    results.append({
                        "ms": None if report is None else (report.arrived_ns - start_ns) / 1e6,
                        "exit_code": second.returncode,
                        "second_lifetime_ms": None if exited.exit_ns is None else
                        (exited.exit_ns - start_ns) / 1e6,
                    })
            return results
        finally:
            first.stop()


def _exit_watch(process):
    """A started thread that notes when process ends (time.monotonic_ns) as .exit_ns."""
    watch = threading.Thread(daemon=True)
    watch.exit_ns = None

    def wait():
        process.wait()
        watch.exit_ns = time.monotonic_ns()

    watch.run = wait
    watch.start()
    return watch
