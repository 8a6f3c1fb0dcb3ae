#!/usr/bin/env python3
"""The saved window state with the real program under Xvfb and openbox: recorded on the first
run, written at a normal close, put back at the next start, an off-screen position left to the
system, a corrupt file ignored and replaced, and nothing written by a killed process."""

import json
import os
import re
import signal
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "e2e"))
from harness import E2eError, Session, main, wait_until  # noqa: E402

IDENTIFIER = "in.pellary.dealer.desktop"
KEYS = ["width", "height", "x", "y", "prev_x", "prev_y", "maximized", "visible", "decorated",
        "fullscreen"]


def state_file(s):
    return os.path.join(s.env["XDG_CONFIG_HOME"], IDENTIFIER, ".window-state.json")


def read_text(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except FileNotFoundError:
        return None


def saved(s):
    text = read_text(state_file(s))
    return None if text is None else json.loads(text)


def write_state(s, state):
    os.makedirs(os.path.dirname(state_file(s)), exist_ok=True)
    with open(state_file(s), "w", encoding="utf-8") as f:
        json.dump({"main": state}, f)


def geometry(s, window):
    """(x, y, width, height) of the client window, as xdotool reports it."""
    out = s.xdotool("getwindowgeometry", window)
    position = re.search(r"Position: (-?\d+),(-?\d+)", out)
    size = re.search(r"Geometry: (\d+)x(\d+)", out)
    if not position or not size:
        raise E2eError("unexpected xdotool output: " + out)
    return tuple(int(v) for v in position.groups() + size.groups())


def maximized(s, window):
    state = s.window_state(window)
    return "_NET_WM_STATE_MAXIMIZED_VERT" in state and "_NET_WM_STATE_MAXIMIZED_HORZ" in state


def launch(s):
    """Starts the program on the loopback page; returns its window once the page runs."""
    after = len(s.app.hellos)
    s.start(s.app.base + "/app.html")
    s.wait_for_page("/app.html", after)
    return s.main_window()


def close_normally(s, checks, name):
    s._x("wmctrl", "-c", "Pellary")
    checks.equal(name + ": ends with code 0 after the close request", s.wait_for_exit(), 0)


def settle(s, window, wanted):
    """Waits until the window's client geometry satisfies `wanted`; returns it."""
    last = []

    def probe():
        last[:] = [geometry(s, window)]
        return wanted(last[0])
    try:
        wait_until("the window to settle", probe, timeout=10)
    except E2eError:
        pass
    return last[0]


def scenario(program, checks):
    with Session(program) as s:
        # First run: nothing saved. The window opens maximized and shown, and that is recorded.
        window = launch(s)
        checks.attempt("first run: maximized", lambda: wait_until(
            "maximized", lambda: maximized(s, window), timeout=10))
        checks.equal("first run: shown", s.windows_named("^Pellary$"), [window])
        checks.equal("first run: nothing written while running", saved(s), None)
        close_normally(s, checks, "first run")
        first = saved(s)
        checks.check("first run: the file holds main only", first is not None
                     and list(first) == ["main"] and list(first["main"]) == KEYS, repr(first))
        if first:
            state = first["main"]
            checks.equal("first run: maximized, shown, decorated, not full screen",
                         [state[k] for k in ("maximized", "visible", "decorated", "fullscreen")],
                         [True, True, True, False])
            checks.equal("first run: prev_x and prev_y", (state["prev_x"], state["prev_y"]), (0, 0))
            checks.equal("first run: the size as created", (state["width"], state["height"]),
                         (1366, 820))
        checks.check("first run: the written form", (read_text(state_file(s)) or "").startswith(
            '{\n  "main": {\n    "width": '), repr(read_text(state_file(s))))

        # Second run: maximized again; un-maximize, move, resize, close.
        window = launch(s)
        checks.attempt("second run: maximized as saved", lambda: wait_until(
            "maximized", lambda: maximized(s, window), timeout=10))
        s._x("wmctrl", "-r", "Pellary", "-b", "remove,maximized_vert,maximized_horz")
        wait_until("un-maximized", lambda: not maximized(s, window), timeout=10)
        checks.equal("second run: un-maximized to the saved size",
                     settle(s, window, lambda g: g[2:] == (1366, 820))[2:], (1366, 820))
        s.xdotool("windowmove", window, "230", "140")
        settle(s, window, lambda g: abs(g[0] - 230) < 40 and abs(g[1] - 140) < 60)
        s.xdotool("windowsize", window, "1100", "700")
        placed = settle(s, window, lambda g: g[2:] == (1100, 700))
        checks.equal("second run: resized", placed[2:], (1100, 700))
        close_normally(s, checks, "second run")
        second = (saved(s) or {}).get("main", {})
        checks.equal("second run: size and flags saved",
                     [second.get(k) for k in ("width", "height", "maximized", "visible")],
                     [1100, 700, False, True])
        checks.check("second run: the outer position is the frame's, above and left of the client",
                     0 <= placed[0] - second.get("x", -999) < 40
                     and 0 <= placed[1] - second.get("y", -999) < 60,
                     f"client at {placed[:2]}, saved {second.get('x')},{second.get('y')}")

        # Third run: back where it was closed.
        window = launch(s)
        again = settle(s, window, lambda g: g == placed)
        checks.equal("third run: same place and size", again, placed)
        checks.check("third run: not maximized", not maximized(s, window))
        close_normally(s, checks, "third run")
        checks.equal("third run: the same state written again", saved(s), {"main": second})

        # A saved place off every monitor is left to the system; size and state still apply.
        off_screen = dict(second, x=5000, y=4000, prev_x=5000, prev_y=4000)
        write_state(s, off_screen)
        window = launch(s)
        seen = settle(s, window, lambda g: g[2:] == (1100, 700))
        checks.equal("off screen: the saved size", seen[2:], (1100, 700))
        checks.check("off screen: placed on the screen", seen[0] < 1920 and seen[1] < 1080,
                     repr(seen))
        checks.check("off screen: not maximized", not maximized(s, window))
        close_normally(s, checks, "off screen")
        write_state(s, dict(off_screen, maximized=True))
        window = launch(s)
        checks.attempt("off screen, maximized: maximized", lambda: wait_until(
            "maximized", lambda: maximized(s, window), timeout=10))
        close_normally(s, checks, "off screen, maximized")

        # A corrupt file is ignored (a first run) and replaced at the next normal end.
        corrupt = '{"main": {"width": 1100, "width": 1100}}'
        with open(state_file(s), "w") as f:
            f.write(corrupt)
        window = launch(s)
        checks.attempt("corrupt file: opens maximized like a first run", lambda: wait_until(
            "maximized", lambda: maximized(s, window), timeout=10))
        checks.equal("corrupt file: left alone while running", read_text(state_file(s)), corrupt)
        close_normally(s, checks, "corrupt file")
        replaced = saved(s)
        checks.check("corrupt file: replaced by a valid state", replaced is not None
                     and list(replaced.get("main", {})) == KEYS, repr(replaced))

        # A killed process writes nothing: the earlier file stays as it was, with nothing beside it.
        before = read_text(state_file(s))
        window = launch(s)
        s._x("wmctrl", "-r", "Pellary", "-b", "remove,maximized_vert,maximized_horz")
        s.xdotool("windowmove", window, "300", "300")
        s.app_process.send_signal(signal.SIGKILL)
        checks.equal("kill -9: killed", s.wait_for_exit(), -signal.SIGKILL)
        checks.equal("kill -9: the file is unchanged", read_text(state_file(s)), before)
        checks.equal("kill -9: no other file in the folder",
                     sorted(os.listdir(os.path.dirname(state_file(s)))), [".window-state.json"])


if __name__ == "__main__":
    raise SystemExit(main(scenario))
