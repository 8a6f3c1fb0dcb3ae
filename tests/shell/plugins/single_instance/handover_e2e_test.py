#!/usr/bin/env python3
"""The real program under Xvfb: later launches hand their arguments to the running window and end
with 0 before anything of their own is set up; a sign-in link reaches the page exactly once, and
anything else only brings the window to the front. A first start with a link keeps it for the
page to ask for."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "e2e"))

from harness import Session, main, wait_until  # noqa: E402

IDENTIFIER = "in.pellary.dealer.desktop"
FIRST_LINK = "in.pellary.dealer://auth?code=abc"
LAST_LINK = "in.pellary.dealer://auth?code=last"
REPORT_LINKS = ("PELLARY_DESKTOP.onLink(link => fetch('/report/link',"
                " {method: 'POST', body: JSON.stringify(link)})); return true;")


def files_of(session):
    """The files a start writes besides the web view's: scheme registration and window state."""
    home = session.env
    places = [os.path.join(home["XDG_DATA_HOME"], "applications"),
              os.path.join(home["XDG_CONFIG_HOME"], IDENTIFIER)]
    found = {}
    for place in places:
        for folder, _, names in os.walk(place):
            for name in names:
                path = os.path.join(folder, name)
                stat = os.stat(path)
                found[path] = (stat.st_mtime_ns, stat.st_size)
    mimeapps = os.path.join(home["XDG_CONFIG_HOME"], "mimeapps.list")
    if os.path.exists(mimeapps):
        found[mimeapps] = (os.stat(mimeapps).st_mtime_ns, os.stat(mimeapps).st_size)
    return found


def running_instance(program, checks):
    with Session(program) as s:
        s.start(s.app.base + "/app.html")
        s.wait_for_page("/app.html")
        window = s.main_window()
        s.run_js(REPORT_LINKS)
        # The running instance registered its scheme; a later launch must not do it again.
        registration = [p for p in files_of(s) if "applications" in p or p.endswith("mimeapps.list")]
        checks.check("the running instance registered its scheme", registration != [])
        for path in registration:
            os.remove(path)
        before = files_of(s)

        checks.equal("a later launch with a link ends with 0", s.launch_again([FIRST_LINK]), 0)
        checks.attempt("the page gets the link", lambda: wait_until(
            "the link", lambda: s.app.report("link") == [FIRST_LINK]))

        s.xdotool("windowminimize", window)
        checks.attempt("the window is minimized", lambda: wait_until(
            "minimized", lambda: "_NET_WM_STATE_HIDDEN" in s.window_state(window)))
        checks.equal("a later launch without arguments ends with 0", s.launch_again([]), 0)
        checks.attempt("the window is restored", lambda: wait_until(
            "restored", lambda: "_NET_WM_STATE_HIDDEN" not in s.window_state(window)))
        checks.attempt("the window has the focus", lambda: wait_until(
            "focus", lambda: s.active_window() == window))

        checks.equal("a later launch with a link and more ends with 0",
                     s.launch_again([FIRST_LINK, "--more"]), 0)
        checks.equal("a later launch with a web address ends with 0",
                     s.launch_again(["https://dealer.example.com/login"]), 0)
        # Hand-overs are handled in order: once this link is in, the ones before it were handled.
        checks.equal("a last later launch ends with 0", s.launch_again([LAST_LINK]), 0)
        checks.attempt("the last link arrives", lambda: wait_until(
            "the last link", lambda: LAST_LINK in s.app.report("link")))
        s.run_js("return true;")
        checks.equal("each link arrived once, nothing else did", sorted(s.app.report("link")),
                     sorted([FIRST_LINK, LAST_LINK]))
        checks.equal("still one window titled Pellary", len(s.windows_named("^Pellary$")), 1)
        checks.equal("later launches wrote no scheme registration or window state", files_of(s),
                     before)
        checks.equal("the running instance goes on", s.app_process.poll(), None)


def cold_start_with_link(program, checks):
    with Session(program) as s:
        s.start(s.app.base + "/app.html", args=[FIRST_LINK])
        s.wait_for_page("/app.html")
        s.run_js(REPORT_LINKS)
        checks.equal("the start link is the current one", s.invoke("plugin:deep-link|get_current"),
                     ("ok", [FIRST_LINK]))
        s.run_js("return true;")
        checks.equal("onLink gets nothing from the start", s.app.report("link"), [])


def scenario(program, checks):
    running_instance(program, checks)
    cold_start_with_link(program, checks)


if __name__ == "__main__":
    raise SystemExit(main(scenario))
