#!/usr/bin/env python3
"""Careless or hostile local input against the real program: a pipe in the place of the saved
window state, reveal requests that name a file as if it were a folder, idle clients on the
hand-over socket of an instance that has no runtime folder variable, and a program path that a
desktop entry cannot carry."""

import os
import socket

from harness import Session, main, wait_until

IDENTIFIER = "in.pellary.dealer.desktop"
SCHEME_HANDLER = "x-scheme-handler/in.pellary.dealer"
SIGN_IN = "in.pellary.dealer://auth?code=e2e-local"
REVEAL = "plugin:opener|reveal_item_in_dir"


def read_text(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def scenario(program, checks):
    # The program under a path with '%' (a hard link: the program names itself by its path).
    with Session(program) as s:
        odd_folder = os.path.join(s.root, "100%u done")
        os.makedirs(odd_folder)
        odd_program = os.path.join(odd_folder, "pellary")
        os.link(program, odd_program)
        mimeapps = os.path.join(s.env["XDG_CONFIG_HOME"], "mimeapps.list")
        entry = os.path.join(s.env["XDG_DATA_HOME"], "applications",
                             IDENTIFIER + "-in.pellary.dealer.desktop")

        # A first start from the usual path registers the scheme.
        s.start(s.app.base + "/app.html")
        s.wait_for_page("/app.html")
        s._x("wmctrl", "-c", "Pellary")
        checks.equal("the first start ends normally", s.wait_for_exit(), 0)
        registered = (read_text(entry), read_text(mimeapps))
        checks.check("the first start registered the scheme",
                     registered[0] is not None and SCHEME_HANDLER.encode() in registered[1])

        # A start from the path that no desktop entry can carry leaves that registration alone.
        s.program = odd_program
        pages = len(s.app.hellos)
        s.start(s.app.base + "/app.html")
        s.wait_for_page("/app.html", after=pages)
        checks.equal("an odd program path: the earlier registration is kept",
                     (read_text(entry), read_text(mimeapps)), registered)
        s._x("wmctrl", "-c", "Pellary")
        checks.equal("the start from the odd path ends normally", s.wait_for_exit(), 0)

    with Session(program) as s:
        # No runtime folder variable, and a pipe where the saved window state belongs (a damaged
        # file).
        s.env["XDG_RUNTIME_DIR"] = ""
        state_file = os.path.join(s.env["XDG_CONFIG_HOME"], IDENTIFIER, ".window-state.json")
        os.makedirs(os.path.dirname(state_file), mode=0o700)
        os.mkfifo(state_file)
        s.start(s.app.base + "/app.html")
        checks.attempt("a pipe for the saved state: the page loads",
                       lambda: s.wait_for_page("/app.html"))
        # The instance lives in a private folder of the user's cache folder.
        runtime = os.path.join(s.env["XDG_CACHE_HOME"], "pellary-runtime-" + socket.gethostname())
        checks.check("no runtime variable: a private folder in the cache folder",
                     os.path.isdir(runtime) and os.stat(runtime).st_mode & 0o777 == 0o700, runtime)
        if s.windows_named("^Pellary$"):
            checks.equal("no runtime variable: a later launch ends with exit code 0",
                         s.launch_again([SIGN_IN]), 0)
            checks.equal("no runtime variable: its link reached the page",
                         s.invoke("plugin:deep-link|get_current"), ("ok", [SIGN_IN]))
            s._x("wmctrl", "-c", "Pellary")
            checks.equal("a pipe for the saved state: the program ends normally",
                         s.wait_for_exit(), 0)
            checks.check("the pipe was replaced by the saved state", os.path.isfile(state_file))

    with Session(program) as s:
        s.start(s.app.base + "/app.html")
        s.wait_for_page("/app.html")

        # Reveal shows the folder, whatever the path says; the file itself is never opened.
        docs = os.path.join(s.home, "docs")
        os.makedirs(os.path.join(docs, "sub"))
        report = os.path.join(docs, "report.desktop")
        with open(report, "w") as f:
            f.write("[Desktop Entry]\nType=Application\nExec=false\n")
        for given in (report + "/.", report + "/", os.path.join(docs, "sub", "..", "report.desktop")):
            checks.equal("reveal " + given, s.invoke(REVEAL, {"paths": [given]}), ("ok", None))
        checks.equal("reveal of a missing item: an error",
                     s.invoke(REVEAL, {"paths": [os.path.join(docs, "absent", "..", "x", ".")]})[0],
                     "error")
        checks.attempt("each reveal opened the folder", lambda: wait_until(
            "three folders", lambda: len(s.opened()) >= 3, timeout=10))
        checks.equal("only the folder went to the system", sorted(set(s.opened())), [docs])

        # Local clients that connect and send nothing, or half a frame, delay no sign-in link.
        listener = os.path.join(s.env["XDG_RUNTIME_DIR"], IDENTIFIER + "-siw")
        idle = []
        for i in range(80):
            client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            client.setblocking(False)
            try:
                client.connect(listener)
                client.send([b"", b"\x07\x06", b"\x07\x06\0\0\xe8\x03\0\0abc"][i % 3])
            except OSError:
                pass  # a full backlog: the later launch will meet it too
            idle.append(client)
        checks.equal("idle clients: a later launch ends with exit code 0",
                     s.launch_again([SIGN_IN]), 0)
        checks.equal("idle clients: the link reached the page",
                     s.invoke("plugin:deep-link|get_current"), ("ok", [SIGN_IN]))
        for client in idle:
            client.close()
        s._x("wmctrl", "-c", "Pellary")
        checks.equal("the program ends normally", s.wait_for_exit(), 0)

if __name__ == "__main__":
    raise SystemExit(main(scenario))
