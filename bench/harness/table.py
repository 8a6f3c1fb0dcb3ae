"""Turns the collected figures into the results table (Markdown) with goals and verdicts."""

from .stats import median, percentile, ratio

STARTUP_BARE_GOAL = 0.95
STARTUP_MINIBROWSER_GOAL = 0.80
MEMORY_RATIO_GOAL = 1.0
ROUNDTRIP_P50_GOAL_MS = 0.30
# The round trip's earlier, stricter goal; still shown beside the current one.
ROUNDTRIP_P50_EARLIER_GOAL_MS = 0.2
ROUNDTRIP_P99_GOAL_MS = 1.0
BURST_GOAL_MS = 200.0
HANDOVER_P50_GOAL_MS = 150.0
ACCESS_CHECK_GOAL_NS = 200.0

NAMES = {
    "pellary": "Pellary",
    "bare": "bare WebKitGTK host (bench/bare_host.cpp)",
    "minibrowser": "MiniBrowser",
}

ACCESS_CHECKS = [
    ("resolve_granted/0/0", "granted, 2 grants, page on the app's origin"),
    ("resolve_granted/1/0", "granted, 4 grants, page on the app's origin"),
    ("resolve_granted/1/1", "granted, 4 grants, page on the added origin"),
    ("resolve_refused/0", "refused, 2 grants"),
    ("resolve_refused/1", "refused, 4 grants"),
]


def _ms(value):
    return "-" if value is None else f"{value:.1f} ms"


def _fine_ms(value):
    return "-" if value is None else f"{value:.3f} ms"


def _mib(kib):
    return "-" if kib is None else f"{kib / 1024:.1f} MiB"


def _ns(value):
    return "-" if value is None else f"{value:.1f} ns"


def _x(value):
    return "-" if value is None else f"{value:.2f}x"


def _met(ok):
    if ok is None:
        return "n/a"
    return "yes" if ok else "**no**"


def _at_most(value, goal):
    return None if value is None else value <= goal


def _goals(*goals):
    """The goal and met cells for (text, ok) pairs: "a; b" and "yes; **no**"."""
    return "; ".join(text for text, _ in goals), "; ".join(_met(ok) for _, ok in goals)


def _spread(values, unit):
    """The median of values and their range, e.g. "505.1 ms (410.2-1039.0)"."""
    values = [v for v in values if v is not None]
    if not values:
        return None, "-"
    scale, digits, suffix = unit
    middle = median(values)
    if len(values) == 1:
        return middle, f"{middle / scale:.{digits}f} {suffix}"
    return middle, (f"{middle / scale:.{digits}f} {suffix} "
                    f"({min(values) / scale:.{digits}f}-{max(values) / scale:.{digits}f})")


MS = (1, 1, "ms")
FINE_MS = (1, 3, "ms")
MIB = (1024, 1, "MiB")


def _compared(label, figures, unit, goals=()):
    """One row comparing Pellary with the others: figures maps each program to its values; goals
    are (text, test(ratio to bare host, ratio to MiniBrowser, Pellary's median))."""
    medians, cells = {}, {}
    for name in NAMES:
        medians[name], cells[name] = _spread(figures.get(name, []), unit)
    to_bare = ratio(medians["pellary"], medians["bare"])
    to_mini = ratio(medians["pellary"], medians["minibrowser"])
    goal, met = _goals(*[(text, test(to_bare, to_mini, medians["pellary"]))
                         for text, test in goals])
    return (label, cells["pellary"], cells["bare"], cells["minibrowser"], _x(to_bare),
            _x(to_mini), goal, met)


def _row(label, ours, detail="", goal="", met=""):
    """A row about Pellary alone."""
    return (label, ours, "", "", "", detail, goal, met)


def _memory(runs, key):
    return [run["memory"].get(key) for run in runs]


def _ratio_goal(limit, which):
    def test(to_bare, to_mini, _):
        value = to_bare if which == "bare" else to_mini
        return _at_most(value, limit)
    return test


def _all_answered(runs, part):
    return all(run[part]["replies"] == run[part]["calls"] for run in runs) if runs else None


def rows(results):
    """(measure, Pellary, bare host, MiniBrowser, Pellary / bare host, Pellary / MiniBrowser,
    goal, met) for every line."""
    table = []
    startup = results.get("startup", {})
    if any(startup.get(name) for name in NAMES):
        counts = " / ".join(str(len(startup.get(name, []))) for name in NAMES)
        table.append(_compared(
            f"Start-up to loaded page, median (range) of {counts}",
            {name: [run["ms"] for run in startup.get(name, [])] for name in NAMES}, MS,
            [(f"<= {STARTUP_BARE_GOAL:.2f}x bare host", _ratio_goal(STARTUP_BARE_GOAL, "bare")),
             (f"<= {STARTUP_MINIBROWSER_GOAL:.2f}x MiniBrowser",
              _ratio_goal(STARTUP_MINIBROWSER_GOAL, "minibrowser"))]))
        table.append(_compared(
            "Diagnosis: start-up to the page's first request (the rest is the page's own load)",
            {name: [run.get("request_ms") for run in startup.get(name, [])] for name in NAMES},
            MS))
        for key, label, goal in [
            ("ui_hwm", "UI process peak resident (VmHWM), demo page", True),
            ("ui_rss", "UI process resident (VmRSS), demo page", False),
            ("total_rss", "UI + helper processes, sum of VmRSS, demo page", False),
            ("total_pss", "UI + helper processes, sum of Pss, demo page", False),
        ]:
            goals = [(f"<= {MEMORY_RATIO_GOAL:.2f}x MiniBrowser",
                      _ratio_goal(MEMORY_RATIO_GOAL, "minibrowser"))] if goal else []
            table.append(_compared(label, {name: _memory(startup.get(name, []), key)
                                           for name in NAMES}, MIB, goals))

    quiet = results.get("no_commands", {})
    if any(quiet.get(name) for name in NAMES):
        table.append(_compared(
            f"UI peak resident on a page calling no command ({len(quiet.get('pellary', []))} "
            f"runs each)", {name: _memory(quiet.get(name, []), "ui_hwm") for name in NAMES}, MIB))
        table.append(_compared(
            "UI process anonymous memory (smaps Anonymous) on a page calling no command",
            {name: _memory(quiet.get(name, []), "ui_anon") for name in NAMES}, MIB))

    trips = results.get("roundtrip")
    if trips is not None:
        for failure in trips.get("failures", []):
            table.append(_row("Page-command round trip", "failed", failure, "every call answered",
                              _met(False)))
        ours = trips.get("pellary", [])
        if ours or trips.get("bare"):
            calls = (ours or trips["bare"])[0]["sequential"]["calls"]
            runs = " / ".join(str(len(trips.get(name, []))) for name in ("pellary", "bare"))
            seq = {name: [run["sequential"]["timesMs"] for run in trips.get(name, [])]
                   for name in NAMES}
            answered = _all_answered(ours, "sequential")
            table.append(_compared(
                f"Round trip one after another, p50 of {calls}, median (range) of {runs} runs",
                {name: [percentile(t, 50) for t in times] for name, times in seq.items()},
                FINE_MS,
                [(f"<= {ROUNDTRIP_P50_GOAL_MS:.2f} ms",
                  lambda _b, _m, p50: _at_most(p50, ROUNDTRIP_P50_GOAL_MS)),
                 (f"earlier <= {ROUNDTRIP_P50_EARLIER_GOAL_MS:.1f} ms",
                  lambda _b, _m, p50: _at_most(p50, ROUNDTRIP_P50_EARLIER_GOAL_MS)),
                 ("every call answered", lambda *_: answered)]))
            table.append(_compared(
                f"Round trip one after another, p99 of {calls}",
                {name: [percentile(t, 99) for t in times] for name, times in seq.items()},
                FINE_MS,
                [(f"<= {ROUNDTRIP_P99_GOAL_MS:.1f} ms",
                  lambda _b, _m, p99: _at_most(p99, ROUNDTRIP_P99_GOAL_MS))]))
            burst_answered = _all_answered(ours, "burst")
            table.append(_compared(
                f"Round trip, {calls} at once, until all settled",
                {name: [run["burst"]["totalMs"] for run in trips.get(name, [])]
                 for name in NAMES}, MS,
                [(f"<= {BURST_GOAL_MS:.0f} ms",
                  lambda _b, _m, total: _at_most(total, BURST_GOAL_MS)),
                 ("every call answered", lambda *_: burst_answered)]))
            table.append(_compared(
                f"UI process peak resident after the round-trip page's calls (a warm-up, "
                f"then 2 x {calls:,})",
                {name: _memory(trips.get(name, []), "ui_hwm") for name in NAMES}, MIB,
                [(f"<= {MEMORY_RATIO_GOAL:.2f}x bare host",
                  _ratio_goal(MEMORY_RATIO_GOAL, "bare"))]))
            table.append(_compared(
                "UI process anonymous memory (smaps Anonymous) after those calls",
                {name: _memory(trips.get(name, []), "ui_anon") for name in NAMES}, MIB))

    pinned = results.get("roundtrip_one_core")
    if pinned is not None:
        cells = {}
        for name in ("pellary", "bare"):
            runs = pinned.get(name, [])
            if runs:
                seq, burst = runs[0]["sequential"], runs[0]["burst"]
                cells[name] = (f"{_fine_ms(percentile(seq['timesMs'], 50))} / "
                               f"{_fine_ms(percentile(seq['timesMs'], 99))}; at once "
                               f"{_ms(burst['totalMs'])}")
        if cells:
            table.append(("Diagnosis: program pinned to one core: p50 / p99; at once",
                          cells.get("pellary", "-"), cells.get("bare", "-"), "", "", "", "",
                          ""))

    hand = results.get("handover")
    if hand is not None:
        times = [h["ms"] for h in hand if h["ms"] is not None]
        codes_ok = all(h["exit_code"] == 0 for h in hand)
        arrived = f"{len(times)}/{len(hand)} links, exit 0: {'all' if codes_ok else 'not all'}"
        p50 = percentile(times, 50)
        complete = len(times) == len(hand) and codes_ok
        table.append(_row(f"Hand-over of a sign-in link, p50 of {len(hand)}", _ms(p50), arrived,
                          "<= 150 ms", _met(_at_most(p50, HANDOVER_P50_GOAL_MS) and complete)))
        table.append(_row(f"Hand-over of a sign-in link, p99 of {len(hand)}",
                          _ms(percentile(times, 99))))
        lifetimes = [h["second_lifetime_ms"] for h in hand if h["second_lifetime_ms"]]
        table.append(_row("Second launch, start to exit, p50", _ms(percentile(lifetimes, 50))))

    for key in ("acl", "url", "pattern"):
        for name, figure in results.get(key, {}).items():
            if "error" in figure:
                table.append(_row(f"Google Benchmark {key}: {name}", "failed", figure["error"], "",
                                  _met(False)))

    acl = results.get("acl", {})
    # The bridge classifies a page's address once per navigation and remembers the kind; every
    # call pays the look-up of the remembered kind.
    parse = acl.get("classify_page", {}).get("ns")
    classify = acl.get("classify_page_remembered", {}).get("ns")
    for name, label in ACCESS_CHECKS:
        figure = acl.get(name, {}).get("ns")
        whole = None if figure is None or classify is None else figure + classify
        table.append(_row(f"Access check: {label}", _ns(figure),
                          f"+ page classification: {_ns(whole)}", "<= 200 ns",
                          _met(_at_most(figure, ACCESS_CHECK_GOAL_NS))))
    if classify is not None:
        table.append(_row("Access check: the page's remembered classification (every call)",
                          _ns(classify)))
    if parse is not None:
        table.append(_row("Access check: classifying a new page address (after a navigation)",
                          _ns(parse)))

    url = results.get("url", {})
    per_url = url.get("BM_ParseConformanceInputs", {}).get("per_url_ns")
    if per_url is not None:
        table.append(_row("URL parsing, urltestdata.json inputs, per address", _ns(per_url)))
    app_url = url.get("BM_ParseAndSerializeAppAddress", {}).get("ns")
    if app_url is not None:
        table.append(_row("URL parse + serialise of one app address", _ns(app_url)))
    return table


HEAD = ("Measure", "Pellary", "Bare host", "MiniBrowser", "Pellary / bare host",
        "Pellary / MiniBrowser, or detail", "Goal", "Met")


def markdown(results):
    lines = ["| " + " | ".join(HEAD) + " |", "|" + "---|" * len(HEAD)]
    for row in rows(results):
        lines.append("| " + " | ".join(cell.replace("|", "\\|") for cell in row) + " |")
    return "\n".join(lines)


def plain(results):
    """The same table for a terminal."""
    all_rows = [HEAD]
    all_rows += [tuple(cell.replace("**", "") for cell in row) for row in rows(results)]
    widths = [max(len(row[i]) for row in all_rows) for i in range(len(all_rows[0]))]
    return "\n".join("  ".join(cell.ljust(w) for cell, w in zip(row, widths)).rstrip()
                     for row in all_rows)
