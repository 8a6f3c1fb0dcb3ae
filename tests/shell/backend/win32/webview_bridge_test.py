#!/usr/bin/env python3
"""Page commands of the real pellary.exe under Wine, posted as page messages by the stand-in
WebView2 runtime with the invoke key a page reads from the bridge script: the answers (the same
table as on Linux), a page of another origin refused, a wrong key unanswered, a thousand calls at
once all answered; a sign-in link handed over by a later launch reaches the page; a crashed
renderer is reloaded once and a lost browser process gives a new web view that still answers.
The stand-in acts as a runtime of the first release here (no Settings2.., no Args2..), so the
program is also run against the oldest interface set it accepts."""

import time

from stand_in_session import APP, OTHER, Run, install_runtime, load_cases, main, wait_until, wine

LATER_SIGN_IN = "in.pellary.dealer://auth?code=e2e-later"


def scenario(programs, checks):
    install_runtime(programs.stand_in)
    with Run(programs, env={"WEBVIEW2_STAND_IN_FEATURES": "base"}) as run:
        key = run.wait_loaded()

        for row in load_cases("page_commands"):
            message, call_id = run.command_message(key, row["cmd"], row["args"])
            run.send(message)
            checks.attempt(row["name"] + ": answered", lambda: run.reply(call_id))
            if call_id in run.replies():
                checks.equal(row["name"], run.reply(call_id), tuple(row["reply"]))

        # The page's address is the message's Source: another origin is refused.
        message, other_id = run.command_message(key, "plugin:app|version",
                                                source=OTHER + "/page.html")
        run.send(message)
        checks.attempt("another origin: answered", lambda: run.reply(other_id))
        if other_id in run.replies():
            checks.equal("another origin is refused", run.reply(other_id),
                         ("error", "Command plugin:app|version not allowed by ACL"))

        # A wrong key: no answer at all, one line on standard error.
        message, wrong_id = run.command_message("0" * 32, "plugin:app|version")
        run.send(message)
        checks.attempt("a wrong key is reported", lambda: wait_until(
            "the dropped call on stderr", lambda: "the invoke key was wrong" in run.output(), 10))
        checks.check("a wrong key gets no reply", wrong_id not in run.replies())

        # A thousand calls at once.
        batch = [run.command_message(key, "plugin:app|version") for _ in range(1000)]
        run.send(*[message for message, _ in batch])
        ids = {call_id for _, call_id in batch}

        def all_answered():
            replies = run.replies()
            return all(i in replies for i in ids) and replies
        checks.attempt("1000 calls at once: all answered", lambda: wait_until(
            "1000 replies", all_answered, 120))
        replies = run.replies()
        per_call = [replies.get(i, []) for i in ids]
        checks.equal("1000 calls at once: each answered exactly once",
                     sorted({len(r) for r in per_call}), [1])
        checks.equal("1000 calls at once: each with 1.0.0",
                     {(r[0].get("ok"), r[0].get("value")) for r in per_call if r},
                     {(True, "1.0.0")})

        # A later launch with a sign-in link hands it to the page, which listens for links (as
        # PELLARY_DESKTOP.onLink does), and ends.
        message, listen_id = run.command_message(key, "plugin:event|listen",
                                                 {"event": "deep-link://new-url"})
        run.send(message)
        checks.attempt("the page listens for links", lambda: run.reply(listen_id))
        later = wine(programs.pellary, LATER_SIGN_IN, env=run.env)
        checks.equal("a later launch ends with 0", later.returncode, 0)
        checks.attempt("the link reaches the page as an event", lambda: run.wait_call(
            "WebView.ExecuteScript",
            lambda c: LATER_SIGN_IN in c[1] and "__SHELL_IPC__" in c[1], timeout=10))
        message, current_id = run.command_message(key, "plugin:deep-link|get_current")
        run.send(message)
        checks.attempt("the later link is the current one: answered", lambda: run.reply(current_id))
        if current_id in run.replies():
            checks.equal("the later link is the current one", run.reply(current_id),
                         ("ok", [LATER_SIGN_IN]))

        # The renderer dies: one reload, and the page is back.
        run.send(("process-failed", "1"))
        run.wait_call("event.ProcessFailed")
        checks.attempt("a crashed renderer is reloaded", lambda: run.wait_call(
            "WebView.Reload", timeout=10))
        time.sleep(1.5)
        checks.equal("exactly one reload", len(run.calls("WebView.Reload")), 1)

        # The browser process goes: a new web view, loading the application, that answers.
        def loads():
            return len(run.wait_call("event.NavigationCompleted", lambda c: c[-1] == "success=1"))
        controllers = len(run.calls("Environment.CreateCoreWebView2Controller"))
        loaded_before = loads()
        run.send(("process-failed", "0"))
        checks.attempt("a lost browser gives a new web view that loads the application",
                       lambda: run.wait_call(
                           "event.NavigationCompleted",
                           lambda c: c[1] == APP + "/" and c[-1] == "success=1",
                           count=loaded_before + 1, timeout=20))
        checks.check("... through a new controller",
                     len(run.calls("Environment.CreateCoreWebView2Controller")) > controllers)
        time.sleep(1.0)
        message, after_id = run.command_message(key, "plugin:app|version")
        run.send(message)
        checks.attempt("the new web view answers page commands", lambda: run.reply(after_id, 20))
        time.sleep(1.0)
        checks.equal("the new web view is built once",
                     len(run.calls("Environment.CreateCoreWebView2Controller")), controllers + 1)
        checks.equal("no call from another thread", run.calls("wrong-thread"), [])
        if checks.failed:
            run.dump()


if __name__ == "__main__":
    raise SystemExit(main(scenario))
