#!/usr/bin/env python3
"""The real pellary.exe under Wine with the stand-in WebView2 runtime: the environment it asks
for, the scripts it adds, the settings it makes, and how the window's size, minimizing,
restoring, moving and closing reach the web view's controller; at a normal close the controller
is closed while the window exists, and the window's state is saved."""

import json
import os
import subprocess
import time

from stand_in_session import (APP, Run, install_runtime, main, main_window, wait_until, wine,
                              wine_folder, x)

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..")


def source_text(*path):
    with open(os.path.join(ROOT, *path), encoding="utf-8") as f:
        return f.read()


def client_size(programs):
    result = wine(programs.tool, "client-size", "Pellary")
    return tuple(int(n) for n in result.stdout.split()) if result.returncode == 0 else None


def scenario(programs, checks):
    install_runtime(programs.stand_in)
    local_data = wine_folder("LOCALAPPDATA")
    roaming = wine_folder("APPDATA")
    state_file = subprocess.run(["winepath", "-u", roaming + "\\in.pellary.dealer.desktop"],
                                capture_output=True, text=True).stdout.strip()
    state_file = os.path.join(state_file, ".window-state.json")
    with Run(programs) as run:
        try:
            key = run.wait_loaded()
        except Exception:
            run.dump()
            raise

        # The environment, as the runtime's entry point received it.
        created = run.calls("CreateWebViewEnvironmentWithOptionsInternal")
        checks.equal("the runtime's entry point is called once", len(created), 1)
        checks.equal("entry point arguments", created[0][1:], [
            "checkRunningInstance=1", "runtimeType=0",
            "userDataFolder=" + local_data + "\\in.pellary.dealer.desktop",
            "apartment=single-threaded"])
        options = {c[0].split(".", 1)[1]: c[1] for c in run.calls()
                   if c[0].startswith("EnvironmentOptions.") and len(c) == 2}
        checks.equal("environment options", options, {
            "AdditionalBrowserArguments": "--disable-features=msWebOOUI,msPdfOOUI,"
                                          "msSmartScreenProtection "
                                          "--autoplay-policy=no-user-gesture-required",
            "Language": wine_ui_language(programs),
            "TargetCompatibleBrowserVersion": "145.0.3800.47",
            "AllowSingleSignOnUsingOSPrimaryAccount": "0",
        })
        newer = [c for c in run.calls("EnvironmentOptions.QueryInterface")
                 if c[2] not in ("0x00000000", "0x80004002")]
        checks.equal("newer option interfaces are answered cleanly", newer, [])

        # Scripts: in order, all before the first navigation, which goes to the application.
        names = [c[0] for c in run.calls()]
        scripts = [c[1] for c in run.calls("WebView.AddScriptToExecuteOnDocumentCreated")]
        expected_scripts = [
            source_text("page", "desktop.js").replace("__VERSION__", "1.0.0"),
            source_text("shell", "page", "ipc.js").replace("__SHELL_INVOKE_KEY__", key),
            source_text("shell", "page", "core.js"),
            source_text("shell", "page", "deep_link.js"),
            source_text("shell", "page", "opener.js"),
            source_text("shell", "page", "window_state.js"),
            source_text("shell", "page", "opener_click.js"),
        ]
        # (The host may wrap each script, e.g. to keep it out of frames; the text stays whole.)
        checks.equal("the scripts added: one for each page script, in order",
                     [expected in added for expected, added in zip(expected_scripts, scripts)]
                     + [len(scripts)], [True] * len(expected_scripts) + [len(expected_scripts)])
        checks.check("the page script says version 1.0.0",
                     any("PELLARY_DESKTOP" in s and "version: '1.0.0'" in s for s in scripts))
        first_navigation = names.index("WebView.Navigate") if "WebView.Navigate" in names else -1
        last_script = max((i for i, n in enumerate(names)
                           if n == "WebView.AddScriptToExecuteOnDocumentCreated"), default=-1)
        checks.check("every script is added before the first navigation",
                     0 <= last_script < first_navigation, f"{last_script} / {first_navigation}")
        checks.equal("the first navigation", [c[1] for c in run.calls("WebView.Navigate")][:1],
                     [APP + "/"])

        # Settings: the zoom keys are on; anything else the program changes is listed.
        puts = {c[0].split("_", 1)[1]: c[1] for c in run.calls() if c[0].startswith("Settings.put_")}
        checks.equal("the web view's own zoom control stays on",
                     puts.get("IsZoomControlEnabled", "1"), "1")
        checks.equal("page messages stay on", puts.get("IsWebMessageEnabled", "1"), "1")
        checks.equal("scripts stay on", puts.get("IsScriptEnabled", "1"), "1")

        # The web view fills the client area of the maximized window.
        window = main_window()

        def bounds_fill_client():
            size = client_size(programs)
            bounds = [c[1] for c in run.calls("Controller.put_Bounds")] + \
                     [c[1].split(" ")[0] for c in run.calls("Controller.SetBoundsAndZoomFactor")]
            return size and bounds and bounds[-1] == f"0,0,{size[0]},{size[1]}" and size
        checks.attempt("the web view fills the maximized window", lambda: wait_until(
            "bounds equal to the client area", bounds_fill_client, 10))
        maximized_size = client_size(programs)

        # Restored and resized by the user: the web view follows.
        x("wmctrl", "-i", "-r", window, "-b", "remove,maximized_vert,maximized_horz")
        time.sleep(0.5)
        x("xdotool", "windowsize", window, "1100", "700")
        checks.attempt("the web view follows a resize", lambda: wait_until(
            "bounds of the resized window",
            lambda: client_size(programs) != maximized_size and bounds_fill_client(), 10))

        # Moved: the controller is told.
        moves = len(run.calls("Controller.NotifyParentWindowPositionChanged"))
        x("xdotool", "windowmove", window, "120", "90")
        checks.attempt("a move reaches the controller", lambda: wait_until(
            "NotifyParentWindowPositionChanged",
            lambda: len(run.calls("Controller.NotifyParentWindowPositionChanged")) > moves, 10))

        # Minimized: hidden; restored: shown again and focused.
        def last_visibility():
            calls = run.calls("Controller.put_IsVisible")
            return calls[-1][1] if calls else None
        x("xdotool", "windowminimize", window)
        checks.attempt("minimized: the web view is hidden", lambda: wait_until(
            "put_IsVisible 0", lambda: last_visibility() == "0", 10))
        x("wmctrl", "-i", "-a", window)
        checks.attempt("restored: the web view is shown", lambda: wait_until(
            "put_IsVisible 1", lambda: last_visibility() == "1", 10))
        # The stand-in's surface is a static control: the keyboard focus must end up there.
        checks.attempt("activated: the web view has the keyboard focus", lambda: wait_until(
            "the focus in the web view", lambda: wine(programs.tool, "focus", "Pellary")
            .stdout.strip() == "Static|WebView2 stand-in", 10))

        # A title the page sets does not rename the window.
        run.send(("title", "Dealer orders"))
        run.wait_call("event.DocumentTitleChanged")
        time.sleep(0.5)
        checks.equal("the window keeps its title", wine(programs.tool, "client-size", "Pellary")
                     .returncode, 0)

        # A normal close, with page messages still arriving: those that come too late are
        # dropped; the controller is closed while its window still exists, the program ends
        # with 0, every object of the runtime is released and the window's state is saved.
        run.send(*[run.command_message(key, "plugin:app|version")[0] for _ in range(300)])
        x("wmctrl", "-i", "-c", window)
        exit_code = run.wait_exit()
        checks.equal("the program ends with 0", exit_code, 0)
        closes = run.calls("Controller.Close")
        checks.equal("the controller is closed once, before its window goes",
                     [c[1] for c in closes], ["parent=alive"])
        checks.equal("no call after the close", run.calls("after-close"), [])
        checks.equal("every object of the runtime is released", run.calls("unloaded"),
                     [["unloaded", "live-objects=0"]])
        checks.equal("no call from another thread", run.calls("wrong-thread"), [])
        checks.equal("no script errors", run.calls("script-error"), [])
        try:
            with open(state_file) as f:
                state = json.load(f)
        except (OSError, ValueError) as error:
            state = {"error": str(error)}
        checks.check("the window's state is saved for the window main", "main" in state,
                     repr(state))
        if checks.failed:
            run.dump()


def wine_ui_language(programs):
    """The user's default user-interface language, as Windows names it."""
    return wine(programs.tool, "ui-language").stdout.strip()


if __name__ == "__main__":
    raise SystemExit(main(scenario))
