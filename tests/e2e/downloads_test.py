#!/usr/bin/env python3
"""Downloads: what the application's page starts is saved in the user's download folder under a
name of its own, never over an existing file and never outside the folder; what a frame of another
origin starts with no click is refused. Nothing else is written anywhere in the home folder."""

import json
import os
import time

from harness import Session, main, wait_until

FOLDER = "Fetched"  # the download folder the user chose


def files_below(root):
    found = set()
    for folder, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def scenario(program, checks):
    with Session(program, window_manager=False) as s:
        with open(os.path.join(s.env["XDG_CONFIG_HOME"], "user-dirs.dirs"), "w") as f:
            f.write('XDG_DOWNLOAD_DIR="$HOME/%s"\n' % FOLDER)
        folder = os.path.join(s.home, FOLDER)
        os.makedirs(folder)
        with open(os.path.join(folder, "report.csv"), "w") as f:
            f.write("precious")
        s.start(s.app.base + "/app.html")
        s.wait_for_page("/app.html")
        home_before = files_below(s.home)

        def saved(name, body):
            path = os.path.join(folder, name)
            def done():
                try:
                    with open(path) as f:
                        return f.read() == body
                except OSError:
                    return False
            wait_until(name + " saved with its content", done, timeout=10)

        # The application's page, by script with no click. Each row: how, what it names the file,
        # the name it is saved under (the folder's report.csv already exists).
        def attachment(name, body):
            return "/attachment?name=%s&body=%s" % (name, body)
        own = [
            ("link with download", "a.href = %s; a.download = 'report.csv'"
             % json.dumps(attachment("report.csv", "first")), "report (1).csv", "first"),
            ("same name again", "a.href = %s; a.download = 'report.csv'"
             % json.dumps(attachment("report.csv", "second")), "report (2).csv", "second"),
            ("blob named with a leading dot", "a.href = URL.createObjectURL(new Blob(['blob']));"
             " a.download = '.profile'", "profile", "blob"),
            ("attachment named with path parts", "a.href = %s"
             % json.dumps(attachment("../../.bashrc", "parts")), "bashrc", "parts"),
        ]
        for name, setup, saved_as, body in own:
            s.run_js("const a = document.createElement('a'); %s; document.body.appendChild(a);"
                     " a.click(); a.remove(); return true;" % setup)
            checks.attempt(name + ": saved as " + saved_as, lambda: saved(saved_as, body))
        with open(os.path.join(folder, "report.csv")) as f:
            checks.equal("the existing file is untouched", f.read(), "precious")

        # A frame of another origin (same site), with no click.
        other_port = s.app.substitutions["APP_OTHER_PORT"]
        for how in ("link", "navigate", "blob"):
            name = "frame-" + how + ".bin"
            s.run_js("const f = document.createElement('iframe'); f.src = %s;"
                     " document.body.appendChild(f); return true;"
                     % json.dumps(other_port + "/download_frame.html?how=%s&name=%s" % (how, name)))
            checks.attempt("frame download by " + how + " ran", lambda: wait_until(
                "the frame's report", lambda: name in s.other.report("download-frame")))
        time.sleep(1.5)  # time for a download that should not happen to land

        # A person clicks a download link in such a frame: that one is saved.
        s.run_js("document.querySelectorAll('iframe').forEach(f => f.remove());"
                 " const f = document.createElement('iframe'); f.src = %s;"
                 " f.style.cssText = 'position: fixed; left: 0; top: 0; width: 400px;"
                 " height: 300px; border: 0; z-index: 1'; document.body.appendChild(f);"
                 " return true;" % json.dumps(
                     other_port + "/download_frame.html?how=click&name=clicked.bin"))
        checks.attempt("frame download link: ready", lambda: wait_until(
            "the frame's report", lambda: "clicked.bin" in s.other.report("download-frame")))
        s.xdotool("mousemove", "--window", s.main_window(), "200", "150", "click", "1")
        checks.attempt("frame download clicked by a person: saved",
                       lambda: saved("clicked.bin", "frame"))

        checks.equal("the download folder holds exactly these files",
                     sorted(os.listdir(folder)),
                     sorted(["report.csv", "report (1).csv", "report (2).csv", "profile", "bashrc",
                             "clicked.bin"]))
        outside = {p for p in files_below(s.home) - home_before
                   if not p.startswith(FOLDER + os.sep) and not p.startswith(".")}
        checks.equal("nothing else was written in the home folder", sorted(outside), [])
        if checks.failed:
            s.dump_logs()


if __name__ == "__main__":
    raise SystemExit(main(scenario))
