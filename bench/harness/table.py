"""Turns the collected figures into the results table (Markdown) with goals and verdicts."""

from .stats import median, percentile, ratio

STARTUP_RATIO_GOAL = 1.0
MEMORY_RATIO_GOAL = 1.0
ROUNDTRIP_P50_GOAL_MS = 0.2
BURST_GOAL_MS = 1000.0
HANDOVER_P50_GOAL_MS = 150.0
ACCESS_CHECK_GOAL_NS = 200.0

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


def _memory_median(runs, key):
    return median([run["memory"][key] for run in runs if run["memory"][key] is not None])


def rows(results):
    """(measure, pellary, bare browser, ratio or figure, goal, met) for every line."""
    table = []
    startup = results.get("startup", {})
    ours, bare = startup.get("pellary", []), startup.get("minibrowser", [])
    if ours or bare:
        a, b = median([r["ms"] for r in ours]), median([r["ms"] for r in bare])
        r = ratio(a, b)
        table.append((f"Start-up to loaded page, median of {len(ours)} / {len(bare)}", _ms(a),
                      _ms(b), _x(r), "<= 1.0x", _met(_at_most(r, STARTUP_RATIO_GOAL))))
        for key, label, goal in [
            ("ui_hwm", "UI process peak resident (VmHWM), median", True),
            ("ui_rss", "UI process resident (VmRSS), median", False),
            ("total_rss", "UI + helper processes, sum of VmRSS, median", False),
            ("total_pss", "UI + helper processes, sum of Pss, median", False),
        ]:
            a, b = _memory_median(ours, key), _memory_median(bare, key)
            r = ratio(a, b)
            table.append((label, _mib(a), _mib(b), _x(r), "<= 1.0x" if goal else "",
                          _met(_at_most(r, MEMORY_RATIO_GOAL)) if goal else ""))

    quiet = results.get("no_commands", {})
    if quiet.get("pellary") and quiet.get("minibrowser"):
        a = _memory_median(quiet["pellary"], "ui_hwm")
        b = _memory_median(quiet["minibrowser"], "ui_hwm")
        table.append((f"UI peak resident on a page calling no command, median of "
                      f"{len(quiet['pellary'])}", _mib(a), _mib(b), _x(ratio(a, b)), "", ""))

    trip = results.get("roundtrip")
    if trip is not None:
        if "error" in trip:
            table.append(("Page-command round trip", f"failed: {trip['error']}", "", "",
                          "", _met(False)))
        else:
            seq, burst = trip["sequential"], trip["burst"]
            p50, p99 = percentile(seq["timesMs"], 50), percentile(seq["timesMs"], 99)
            table.append((f"plugin:app|version one after another, p50 of {seq['calls']}",
                          _fine_ms(p50), "", f"{seq['replies']}/{seq['calls']} replies",
                          "<= 0.2 ms",
                          _met(_at_most(p50, ROUNDTRIP_P50_GOAL_MS)
                               and seq["replies"] == seq["calls"])))
            table.append((f"plugin:app|version one after another, p99 of {seq['calls']}",
                          _fine_ms(p99), "", f"mean {seq['totalMs'] / seq['calls']:.3f} ms",
                          "", ""))
            table.append((f"plugin:app|version, {burst['calls']} at once, total", _ms(
                burst["totalMs"]), "", f"{burst['replies']}/{burst['calls']} replies", "<= 1 s",
                          _met(_at_most(burst["totalMs"], BURST_GOAL_MS)
                               and burst["replies"] == burst["calls"])))

    pinned = results.get("roundtrip_one_core")
    if pinned is not None and "error" not in pinned:
        seq, burst = pinned["sequential"], pinned["burst"]
        table.append(("Diagnosis: the same, program pinned to one core: p50 / p99",
                      f"{_fine_ms(percentile(seq['timesMs'], 50))} / "
                      f"{_fine_ms(percentile(seq['timesMs'], 99))}", "",
                      f"at once: {_ms(burst['totalMs'])}", "", ""))

    hand = results.get("handover")
    if hand is not None:
        times = [h["ms"] for h in hand if h["ms"] is not None]
        codes_ok = all(h["exit_code"] == 0 for h in hand)
        arrived = f"{len(times)}/{len(hand)} links, exit 0: {'all' if codes_ok else 'not all'}"
        p50 = percentile(times, 50)
        complete = len(times) == len(hand) and codes_ok
        table.append((f"Hand-over of a sign-in link, p50 of {len(hand)}", _ms(p50), "", arrived,
                      "<= 150 ms", _met(_at_most(p50, HANDOVER_P50_GOAL_MS) and complete)))
        table.append((f"Hand-over of a sign-in link, p99 of {len(hand)}",
                      _ms(percentile(times, 99)), "", "", "", ""))
        lifetimes = [h["second_lifetime_ms"] for h in hand if h["second_lifetime_ms"]]
        table.append(("Second launch, start to exit, p50", _ms(percentile(lifetimes, 50)), "",
                       "", "", ""))

    for key in ("acl", "url", "pattern"):
        for name, figure in results.get(key, {}).items():
            if "error" in figure:
                table.append((f"Google Benchmark {key}: {name}", "failed", "", figure["error"], "",
                              _met(False)))

    acl = results.get("acl", {})
    # The bridge classifies a page's address once per navigation and remembers the kind; every
    # call pays the look-up of the remembered kind.
    parse = acl.get("classify_page", {}).get("ns")
    classify = acl.get("classify_page_remembered", {}).get("ns")
    for name, label in ACCESS_CHECKS:
        figure = acl.get(name, {}).get("ns")
        whole = None if figure is None or classify is None else figure + classify
        table.append((f"Access check: {label}", _ns(figure), "",
                      f"+ page classification: {_ns(whole)}", "<= 200 ns",
                      _met(_at_most(figure, ACCESS_CHECK_GOAL_NS))))
    if classify is not None:
        table.append(("Access check: the page's remembered classification (every call)",
                      _ns(classify), "", "", "", ""))
    if parse is not None:
        table.append(("Access check: classifying a new page address (after a navigation)",
                      _ns(parse), "", "", "", ""))

    url = results.get("url", {})
    per_url = url.get("BM_ParseConformanceInputs", {}).get("per_url_ns")
    if per_url is not None:
        table.append(("URL parsing, urltestdata.json inputs, per address", _ns(per_url), "", "",
                      "", ""))
    app_url = url.get("BM_ParseAndSerializeAppAddress", {}).get("ns")
    if app_url is not None:
        table.append(("URL parse + serialise of one app address", _ns(app_url), "", "", "", ""))
    return table


def markdown(results):
    head = ("Measure", "Pellary", "Bare browser (MiniBrowser)", "Ratio / detail", "Goal", "Met")
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    for row in rows(results):
        lines.append("| " + " | ".join(cell.replace("|", "\\|") for cell in row) + " |")
    return "\n".join(lines)


def plain(results):
    """The same table for a terminal."""
    all_rows = [("Measure", "Pellary", "Bare browser", "Ratio / detail", "Goal", "Met")]
    all_rows += [tuple(cell.replace("**", "") for cell in row) for row in rows(results)]
    widths = [max(len(row[i]) for row in all_rows) for i in range(len(all_rows[0]))]
    return "\n".join("  ".join(cell.ljust(w) for cell, w in zip(row, widths)).rstrip()
                     for row in all_rows)
