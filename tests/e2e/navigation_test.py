#!/usr/bin/env python3
"""Top-level navigations that the page bridge script cannot see: redirects, form posts, script
assignments and addresses of other schemes. The window stays on the application's origin, web and
mail addresses go to the system, and nothing else is opened or requested."""

import json
import time

from harness import Session, load_cases, main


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
        expected = []
        for name, script, opened in navigations:
            navigate(script)
            if opened:
                expected.append(opened)
                checks.attempt(name + ": handed to the system", lambda: s.wait_opened(opened))
            else:
                # The refused load stops the page's own requests, its job poll among them.
                time.sleep(0.5)
            checks.equal(name + ": the window stays", s.run_js("return location.pathname;"),
                         "/app.html")

        time.sleep(1.0)  # time for anything that should not have been opened to show up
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
        if checks.failed:
            s.dump_logs()


if __name__ == "__main__":
    raise SystemExit(main(scenario))
