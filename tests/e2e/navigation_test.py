#!/usr/bin/env python3
"""Top-level navigations that the page bridge script cannot see: redirects, form posts, script
assignments, addresses of other schemes and frames that move the top-level page. The window stays
on the application's origin, web and mail addresses go to the system, and nothing else is opened
or requested; also when the navigation filter cannot be kept in the user's cache folder, and at
later starts that take the filter compiled earlier from that folder."""

import json
import os
import signal
import time

from harness import E2eError, Session, load_cases, main, stop_group, wait_until


def web_processes(parent):
    """The WebKit web content processes that the program started."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            with open(f"/proc/{entry}/comm") as f:
                name = f.read().strip()
        except OSError:
            continue
        if int(fields[1]) == parent and name.startswith("WebKitWebProces"):
            found.append(int(entry))
    return found


def scenario(program, checks):
    with Session(program, window_manager=False) as s:
        s.start(s.app.base + "/app.html")
        s.wait_for_page("/app.html")
        app, other = s.app.base, s.other.base

        def navigate(script):
            # Later, so the answer leaves the page before a navigation that may unload it.
            s.run_js("setTimeout(() => { %s; }, 50); return true;" % script)

        def leaving_script(row):
            target = json.dumps(row["target"])
            if row["leave"] == "redirect":
                return "location.href = %s" % json.dumps(app + "/redirect?to=" + row["target"])
            if row["leave"] == "form":
                return ("const f = document.createElement('form'); f.method = 'post';"
                        " f.action = %s; document.body.appendChild(f); f.submit()" % target)
            if row["leave"] == "assign":
                return "location.assign(%s)" % target
            return "location.href = %s" % target

        navigations = [(row["name"], leaving_script(row), row["opened"])
                       for row in load_cases("navigations_leaving", app=app, other=other)]

        def shown_path():
            try:
                return s.run_js("return location.pathname;", timeout=10)
            except E2eError:
                return None  # no page of the application takes scripts any more

        # WebKitGTK's own ways out: its resource: scheme, and redirects into data: or file:.
        navigations += [
            ("resource: address",
             "location.href = 'resource:///org/gtk/libgtk/theme/Adwaita/gtk-contained.css'", None),
            ("redirect to data:", leaving_script(
                {"leave": "redirect", "target": "data:text/html,%3Cp%3Edata%3C/p%3E"}), None),
            ("redirect to file:", leaving_script(
                {"leave": "redirect", "target": "file:///etc/passwd"}), None),
        ]
        expected = []
        for name, script, opened in navigations:
            navigate(script)
            if opened:
                expected.append(opened)
                checks.attempt(name + ": handed to the system", lambda: s.wait_opened(opened))
            else:
                # The refused load stops the page's own requests, its job poll among them.
                time.sleep(0.5)
            checks.equal(name + ": the window stays", shown_path(), "/app.html")

        # The application's own document is handed over every time it leaves, gesture or not.
        navigate("for (let n = 0; n < 3; n++) setTimeout(() => location.assign(%s + n), n * 300)"
                 % json.dumps(other + "/again.html?n="))
        for n in range(3):
            expected.append(other + "/again.html?n=%d" % n)
            checks.attempt("own document leaves again (%d)" % n, lambda: s.wait_opened(expected[-1]))

        # A frame of another origin moves the top-level page 20 times with no click, to another
        # origin of the same site (WebKit itself stops a frame's move to another site). Each row:
        # the frame's referrer policy, how many go out at most.
        other_port = s.app.substitutions["APP_OTHER_PORT"]
        frames = [("frame names its origin", "", 0), ("frame hides its origin", "no-referrer", 1)]
        for name, referrer, at_most in frames:
            target = other_port + "/from-frame-" + str(at_most)
            source = other_port + "/top_navigator.html?" + \
                "times=20&name=%s&referrer=%s&to=%s" % (at_most, referrer, target)
            s.run_js("const f = document.createElement('iframe'); f.src = %s;"
                     " document.body.appendChild(f); return true;" % json.dumps(source))
            checks.attempt(name + ": the frame ran", lambda: wait_until(
                "the frame's report", lambda: str(at_most) in s.other.report("top-navigator")))
            checks.equal(name + ": the window stays", shown_path(), "/app.html")
            s.run_js("document.querySelectorAll('iframe').forEach(f => f.remove()); return true;")

        # A person clicks a link in such a frame: that one goes out.
        clicked = other_port + "/clicked-in-frame.html"
        s.run_js("const f = document.createElement('iframe'); f.src = %s;"
                 " f.style.cssText = 'position: fixed; left: 0; top: 0; width: 400px;"
                 " height: 300px; border: 0; z-index: 1'; document.body.appendChild(f);"
                 " return true;" % json.dumps(
                     other_port + "/top_navigator.html?click=1&name=click&to=" + clicked))
        checks.attempt("frame link: ready", lambda: wait_until(
            "the frame's report", lambda: "click" in s.other.report("top-navigator")))
        s.xdotool("mousemove", "--window", s.main_window(), "200", "150", "click", "1")
        expected.append(clicked)
        checks.attempt("frame link clicked by a person: handed to the system",
                       lambda: s.wait_opened(clicked))
        checks.equal("frame link: the window stays", shown_path(), "/app.html")
        s.run_js("document.querySelectorAll('iframe').forEach(f => f.remove()); return true;")

        time.sleep(1.0)  # time for anything that should not have been opened to show up
        for name, _, at_most in frames:
            handed = [a for a in s.opened() if a.startswith(other_port + "/from-frame-%d" % at_most)]
            checks.check(name + ": at most %d handed to the system" % at_most,
                         len(handed) <= at_most, repr(handed))
            expected.extend(handed)
        checks.equal("exactly these addresses went to the system", sorted(s.opened()),
                     sorted(expected))
        for path in ("/landing.html", "/form-target", "/assigned.html"):
            checks.equal("the other origin got no request for " + path, s.other.requested(path), [])

        # The application's origin written in capitals is the same origin.
        before = len(s.app.hellos)
        navigate("location.href = %s" % json.dumps(
            "HTTP://LOCALHOST:%d/second.html" % s.app.port))
        checks.attempt("capitals stay in the window", lambda: s.wait_for_page("/second.html", before))
        checks.equal("nothing more went to the system", sorted(s.opened()), sorted(expected))

        # The web content process is killed: the page it showed comes back on its own.
        killed = web_processes(s.app_process.pid)
        for pid in killed:
            os.kill(pid, signal.SIGKILL)
        checks.check("a web process to kill", killed != [])
        before = len(s.app.hellos)
        checks.attempt("the page comes back after its web process was killed",
                       lambda: s.wait_for_page("/second.html", before))
        if checks.failed:
            s.dump_logs()

    # The user's cache folder cannot hold the navigation filter. Each row: whether a private
    # temporary folder can be made; with one the filter is built there and all works as before,
    # without one only the application's pages load and nothing at all goes to the system.
    for private_folder in (True, False):
        fail_closed_session(program, checks, private_folder)

    kept_filter_session(program, checks)


def kept_filter_session(program, checks):
    """A later start uses the filter compiled at the first one and still keeps the window on the
    application's origin; another application origin gets a filter of its own in its place."""
    with Session(program, window_manager=False) as s:
        store = os.path.join(s.env["XDG_CACHE_HOME"], "in.pellary.dealer.desktop",
                             "navigation-filters")

        def compiled():
            found = {}
            for name in os.listdir(store) if os.path.isdir(store) else []:
                info = os.stat(os.path.join(store, name))
                found[name] = (info.st_ino, info.st_mtime_ns)
            return found

        def restart(url):
            stop_group(s.app_process)
            pages = len(s.app.hellos)
            s.start(url)
            s.wait_for_page("/app.html", after=pages)

        s.start(s.app.base + "/app.html")
        s.wait_for_page("/app.html")
        first = compiled()
        checks.equal("one filter compiled at the first start", len(first), 1)

        restart(s.app.base + "/app.html")
        checks.equal("the second start takes that filter as it is", compiled(), first)
        s.run_js("setTimeout(() => location.assign(%s), 50); return true;"
                 % json.dumps(s.other.base + "/top.html"))
        checks.attempt("with the kept filter another origin still goes to the system",
                       lambda: s.wait_opened(s.other.base + "/top.html"))
        checks.equal("with the kept filter the window stays",
                     s.run_js("return location.pathname;"), "/app.html")
        checks.equal("the other origin's page was never requested",
                     s.other.requested("/top.html"), [])

        # The same server under another host name is another application origin.
        restart("http://127.0.0.1:%d/app.html" % s.app.port)
        checks.attempt("another application origin: its own filter in place of the first",
                       lambda: wait_until("one new filter", lambda: (
                           len(compiled()) == 1 and not set(compiled()) & set(first))))
        if checks.failed:
            s.dump_logs()


def fail_closed_session(program, checks, private_folder):
    name = "no filter store, %s private folder: " % ("a" if private_folder else "no")
    with Session(program, window_manager=False) as s:
        cache = os.path.join(s.env["XDG_CACHE_HOME"], "in.pellary.dealer.desktop")
        os.makedirs(cache)
        with open(os.path.join(cache, "navigation-filters"), "w") as f:
            f.write("not a folder")
        temporary = os.path.join(s.root, "tmp")
        if private_folder:
            os.makedirs(temporary)
        s.start(s.app.base + "/app.html", extra_env={"TMPDIR": temporary})
        s.wait_for_page("/app.html")
        other = s.other.base
        s.run_js("for (const src of [%s, 'mailto:frame@example.com']) {"
                 " const f = document.createElement('iframe'); f.src = src;"
                 " document.body.appendChild(f); } return true;"
                 % json.dumps(other + "/frame.html"))
        if private_folder:
            checks.attempt(name + "the other origin's frame loads", lambda: wait_until(
                "the frame's report", lambda: s.other.report("frame")))
        s.run_js("setTimeout(() => location.assign(%s), 50); return true;"
                 % json.dumps(other + "/top.html"))
        expected = [other + "/top.html"] if private_folder else []
        if private_folder:
            checks.attempt(name + "the top level is still handed over",
                           lambda: s.wait_opened(other + "/top.html"))
        time.sleep(1.5)
        checks.equal(name + "what went to the system", s.opened(), expected)
        checks.equal(name + "the window stays", s.run_js("return location.pathname;"), "/app.html")
        if private_folder:
            folders = [f for f in os.listdir(temporary) if f.startswith("pellary-filters-")]
            checks.check(name + "the filter lives in one private folder",
                         len(folders) == 1 and
                         os.stat(os.path.join(temporary, folders[0])).st_mode & 0o077 == 0,
                         repr(folders))
        else:
            checks.equal(name + "the other origin was never asked for its frame",
                         s.other.requested("/frame.html"), [])
        if checks.failed:
            s.dump_logs()

if __name__ == "__main__":
    raise SystemExit(main(scenario))
