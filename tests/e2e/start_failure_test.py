#!/usr/bin/env python3
"""An empty PELLARY_URL is an error, not a fallback: the setup hook fails with the URL parser's
text, the process ends by a fail-fast, and no window appears; the link registration is still
repaired."""

import os

from harness import Session, main

SETUP_FAILURE = "Failed to setup app: error encountered during setup hook: relative URL without a base"


def scenario(program, checks):
    with Session(program, window_manager=False) as s:
        s.start("")
        code = s.wait_for_exit()
        output = s.program_output()
        checks.check("ends abnormally", code != 0, f"exit code {code}")
        checks.check("reports the setup failure", SETUP_FAILURE in output, repr(output[-2000:]))
        checks.check("not as a build failure", "Pellary could not start" not in output)
        checks.equal("no window", s.windows_named("Pellary"), [])
        mimeapps = os.path.join(s.env["XDG_CONFIG_HOME"], "mimeapps.list")
        text = ""
        if os.path.exists(mimeapps):
            with open(mimeapps) as f:
                text = f.read()
        checks.check("the scheme is registered all the same",
                     "x-scheme-handler/in.pellary.dealer=" in text, repr(text))


if __name__ == "__main__":
    raise SystemExit(main(scenario))
