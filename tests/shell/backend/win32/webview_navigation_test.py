#!/usr/bin/env python3
"""Navigations of the real pellary.exe under Wine, raised by the stand-in WebView2 runtime: the
application's own pages proceed; addresses that leave the window are cancelled, and web and mail
addresses are handed to the system's handler exactly once; frames are never asked; a new window
is marked handled and none opens. The leaving rows are the same table the Linux tests use."""

import time

from stand_in_session import (APP, OTHER, Run, install_runtime, load_cases, main)

# The application's own pages and the browser's internal addresses: each proceeds.
STAYING = [
    ("another page of the application", APP + "/orders?id=7#top"),
    ("the application's origin in capitals", "HTTPS://DEALER.PELLARY.IN/second.html"),
    ("the application's host with its default port", APP + ":443/third.html"),
    ("about:blank", "about:blank"),
    ("a data: address", "data:text/html,<p>hi</p>"),
]


def scenario(programs, checks):
    install_runtime(programs.stand_in)
    with Run(programs) as run:
        run.wait_loaded()

        def starting(uri):
            return [c for c in run.calls("event.NavigationStarting") if c[1] == uri]

        for name, uri in STAYING:
            run.send(("navigate", uri))
            found = run.wait_call("event.NavigationStarting", lambda c, u=uri: c[1] == u)
            checks.equal(name + ": proceeds", found[-1][-1], "cancel=0")
        run.send(("redirect", APP + "/sign-in", APP + "/home"))
        run.wait_call("event.NavigationStarting", lambda c: c[1] == APP + "/home")
        checks.equal("a redirect within the application proceeds",
                     [c[-1] for c in starting(APP + "/sign-in") + starting(APP + "/home")],
                     ["cancel=0", "cancel=0"])

        expected = []
        for row in load_cases("navigations_leaving", app=APP, other=OTHER):
            target = row["target"]
            if row["leave"] == "redirect":
                start = APP + "/redirect?to=" + target
                run.send(("redirect", start, target))
            else:
                start = None
                run.send(("navigate", target))
            found = run.wait_call("event.NavigationStarting", lambda c, t=target: c[1] == t)
            checks.equal(row["name"] + ": cancelled", found[-1][-1], "cancel=1")
            if start:
                checks.equal(row["name"] + ": the first leg proceeds, the redirect is asked",
                             ([c[-1] for c in starting(start)], found[-1][2]),
                             (["cancel=0"], "redirected=1"))
            if row["opened"]:
                expected.append(row["opened"])

        # Frames: their navigations are not the window's to judge.
        for uri in (OTHER + "/frame.html", "ms-msdt:/id%20PCWDiagnostic"):
            run.send(("frame-navigate", uri))
            found = run.wait_call("event.FrameNavigationStarting", lambda c, u=uri: c[1] == u)
            checks.equal("a frame navigation to " + uri + " is not cancelled", found[-1][-1],
                         "cancel=0")

        # A new window: marked handled, no new web view, nothing opened.
        run.send(("new-window", OTHER + "/popup.html", "1"), ("new-window", APP + "/popup", "0"))
        found = run.wait_call("event.NewWindowRequested", count=2)
        checks.equal("new windows are handled without a web view", [c[1:] for c in found], [
            [OTHER + "/popup.html", "handled=1", "new_window=none"],
            [APP + "/popup", "handled=1", "new_window=none"]])

        time.sleep(1.5)  # time for anything that should not have been opened to show up
        checks.equal("exactly these addresses went to the system, once each",
                     sorted(run.opened()), sorted(expected))
        checks.equal("no call from another thread", run.calls("wrong-thread"), [])
        if checks.failed:
            run.dump()


if __name__ == "__main__":
    raise SystemExit(main(scenario))
