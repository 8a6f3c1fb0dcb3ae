#!/usr/bin/env python3
"""One start of the program on a loopback application origin, with a sign-in link as its one
argument: the window, the page API, outside links and new windows, page commands and their
refusals, frames, the link registration and zoom, as a person and the dealer page see them."""

import json
import os
import time

from harness import Session, load_cases, main, wait_until

SIGN_IN = "in.pellary.dealer://auth?code=e2e-start"
LATER_SIGN_IN = "in.pellary.dealer://auth?code=e2e-later"
SCHEME_HANDLER = "x-scheme-handler/in.pellary.dealer"


def scenario(program, checks):
    with Session(program) as s:
        mimeapps = os.path.join(s.env["XDG_CONFIG_HOME"], "mimeapps.list")
        with open(mimeapps, "w") as f:
            f.write("[Default Applications]\ntext/html=firefox.desktop\n")

        s.start(s.app.base + "/app.html", args=[SIGN_IN])
        s.wait_for_page("/app.html")
        window = s.main_window()
        app, other = s.app.base, s.other.base
        other_port = s.app.substitutions["APP_OTHER_PORT"]
        other_host = s.app.substitutions["APP_OTHER_HOST"]

        # The window.
        checks.equal("one window titled Pellary", len(s.windows_named("^Pellary$")), 1)
        checks.attempt("the window opens maximized", lambda: wait_until(
            "maximized", lambda: "_NET_WM_STATE_MAXIMIZED_HORZ" in s.window_state(window)
            and "_NET_WM_STATE_MAXIMIZED_VERT" in s.window_state(window), timeout=5))

        # The page API of the top-level page.
        seen = s.run_js(
            "const d = window.PELLARY_DESKTOP;"
            "return {keys: Object.keys(d), version: d.version, os: d.os,"
            " open: typeof d.openExternal, onLink: typeof d.onLink,"
            " rootClass: document.documentElement.className};")
        checks.equal("PELLARY_DESKTOP members", seen["keys"],
                     ["version", "os", "openExternal", "onLink"])
        checks.equal("PELLARY_DESKTOP.version", seen["version"], "1.0.0")
        checks.equal("PELLARY_DESKTOP.os", seen["os"], "linux")
        checks.equal("functions", (seen["open"], seen["onLink"]), ("function", "function"))
        checks.equal("root element class", seen["rootClass"], "is-desktop-app")

        # Page commands: granted, refused by the access table, missing facility, opener scope.
        for row in load_cases("page_commands"):
            checks.equal(row["name"], s.invoke(row["cmd"], row["args"]), tuple(row["reply"]))
        checks.equal("sign-in link from the start", s.invoke("plugin:deep-link|get_current"),
                     ("ok", [SIGN_IN]))

        # Frames: one of the application's origin, one of another origin.
        s.run_js("for (const src of ['/frame.html', %s]) {"
                 " const f = document.createElement('iframe'); f.src = src;"
                 " document.getElementById('frames').appendChild(f); }"
                 % json.dumps(other + "/frame.html"))
        for name, origin in (("same-origin frame", s.app), ("other-origin frame", s.other)):
            report = wait_until(name + " report", lambda: origin.report("frame"))[0]
            checks.equal(name + ": nothing of the desktop script",
                         (report["desktop"], report["rootClass"]), ("undefined", ""))
            answered = [a for a in report["answers"] if '"ok":true' in a.get("reply", "")]
            checks.equal(name + ": no command answered", answered, [])

        # Links, clicked by script. Each row: link attributes, modifiers, the address handed to
        # the system (None: nothing), whether the desktop scripts leave the click alone.
        links = [
            ("other port", {"href": other_port + "/port.html"}, {}, other_port + "/port.html", False),
            ("same host, target _blank", {"href": "second.html?blank", "target": "_blank"}, {},
             app + "/second.html?blank", False),
            ("mailto:", {"href": "mailto:dealer@example.com"}, {}, "mailto:dealer@example.com", False),
            ("tel:", {"href": "tel:+911234567890"}, {}, "tel:+911234567890", False),
            ("whatsapp:", {"href": "whatsapp://send?text=hi"}, {}, "whatsapp://send?text=hi",
             False),
            ("#", {"href": "#top", "data-stop": ""}, {}, None, True),
            ("javascript:", {"href": "JavaScript:void(0)", "data-stop": ""}, {}, None, True),
            ("download", {"href": "second.html?download", "download": "", "data-stop": ""}, {},
             None, True),
            ("Ctrl+click same host", {"href": "second.html?ctrl"}, {"ctrlKey": True},
             app + "/second.html?ctrl", False),
        ]
        expected_opened = []
        for name, attributes, modifiers, opened, untouched in links:
            outcome = s.run_js("return clickLink(%s, %s);" % (json.dumps(attributes),
                                                               json.dumps(modifiers)))
            if untouched:
                checks.equal(name + ": left to the page",
                             (outcome["reachedPage"], outcome["cancelledBeforePage"]), (True, False))
            else:
                checks.equal(name + ": cancelled", outcome["cancelled"], True)
            if opened:
                expected_opened.append(opened)
                checks.attempt(name + ": handed to the system", lambda: s.wait_opened(opened))

        # A real mouse click on a link to another host.
        s.xdotool("mousemove", "--window", window, "200", "150", "click", "1")
        expected_opened.append(other_host + "/clicked-by-mouse.html")
        checks.attempt("mouse click on another host: handed to the system",
                       lambda: s.wait_opened(other_host + "/clicked-by-mouse.html"))

        # Mouse clicks on messaging links reach the system's handler, each exactly once.
        for address in ("sms:+911234567890", "upi://pay?pa=dealer@bank&am=1",
                        "intent://scan/#Intent;scheme=zxing;end", "whatsapp://send?text=again"):
            s.run_js("document.getElementById('big-link').href = %s; return true;"
                     % json.dumps(address))
            s.xdotool("mousemove", "--window", window, "200", "150", "click", "1")
            expected_opened.append(address)
            checks.attempt("mouse click on " + address.split(":")[0] + ": handed to the system",
                           lambda: s.wait_opened(address))

        # New windows by script.
        checks.equal("window.open of the application's page returns null",
                     s.run_js("return window.open('second.html?open');"), None)
        expected_opened.append(app + "/second.html?open")
        checks.attempt("window.open: handed to the system",
                       lambda: s.wait_opened(app + "/second.html?open"))
        s.run_js("window.open('about:blank'); return true;")

        checks.equal("the window stayed on its page", s.run_js("return location.pathname;"),
                     "/app.html")

        # Ctrl and plus zooms the page, by real key presses.
        width = s.run_js("return window.innerWidth;")
        s.xdotool("windowactivate", "--sync", window)
        s.xdotool("key", "--clearmodifiers", "ctrl+plus")
        checks.attempt("Ctrl+plus zooms in", lambda: wait_until(
            "a narrower CSS viewport", lambda: s.run_js("return window.innerWidth;") < width, 5))

        time.sleep(1.0)  # time for anything that should not have been opened to show up
        checks.equal("exactly these addresses went to the system", sorted(s.opened()),
                     sorted(expected_opened))
        checks.equal("still one top-level window", len(s.top_level_windows()), 1)
        checks.equal("no frame was handed over", [a for a in s.opened() if "frame" in a], [])

        # The link registration written at start.
        applications = os.path.join(s.env["XDG_DATA_HOME"], "applications")
        entries = {}
        if os.path.isdir(applications):
            for name in os.listdir(applications):
                with open(os.path.join(applications, name)) as f:
                    entries[name] = f.read()
        handlers = [n for n, text in entries.items()
                    if "MimeType=" + SCHEME_HANDLER + ";" in text.splitlines()]
        checks.equal("one desktop entry for the scheme", len(handlers), 1)
        with open(mimeapps) as f:
            lines = f.read().splitlines()
        checks.check("mimeapps.list keeps the unrelated line", "text/html=firefox.desktop" in lines)
        checks.check("mimeapps.list points the scheme at the entry",
                     any(line == SCHEME_HANDLER + "=" + (handlers or ["?"])[0] for line in lines),
                     repr(lines))

        # A later launch with a sign-in link hands it to the running window and ends.
        s.run_js("window.links = [];"
                 " PELLARY_DESKTOP.onLink(link => links.push(link));"
                 " PELLARY_DESKTOP.onLink(link => { links.push('again ' + link); throw 1; });"
                 " return true;")
        checks.equal("a later launch ends with exit code 0", s.launch_again([LATER_SIGN_IN]), 0)
        checks.attempt("onLink delivers the link to each callback", lambda: wait_until(
            "the links", lambda: s.run_js("return links;") == [LATER_SIGN_IN,
                                                              "again " + LATER_SIGN_IN], 5))
        checks.equal("the later link is the current one", s.invoke("plugin:deep-link|get_current"),
                     ("ok", [LATER_SIGN_IN]))
        checks.equal("still one window titled Pellary", len(s.windows_named("^Pellary$")), 1)

        # Last: a same-host link navigates the window.
        s.run_js("setTimeout(() => clickLink({href: 'second.html'}), 50); return true;")
        checks.attempt("same host navigates", lambda: s.wait_for_page("/second.html"))
        checks.equal("the next page has the class too",
                     s.run_js("return document.documentElement.className;"), "is-desktop-app")
        if checks.failed:
            s.dump_logs()


if __name__ == "__main__":
    raise SystemExit(main(scenario))
