#!/usr/bin/env python3
"""Measures Pellary desktop side by side with a bare WebKitGTK host (bench/bare_host.cpp) and
WebKitGTK's MiniBrowser on the demo page served on loopback, runs the Google Benchmark programs,
and writes one results table. Started by scripts/bench, which builds the programs and provides the
display; see bench/README.md."""

import argparse
import json
import os
import pathlib
import shutil
import sys
import tempfile
import time

from harness import gbench, machine, measure, table
from harness.page_server import PageServer
from harness.stats import median


def parse_arguments():
    here = pathlib.Path(__file__).resolve().parent
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--pellary", required=True, type=pathlib.Path)
    parser.add_argument("--bare-host", required=True, type=pathlib.Path,
                        help="the bare WebKitGTK host built from bench/bare_host.cpp")
    parser.add_argument("--minibrowser", required=True, type=pathlib.Path)
    parser.add_argument("--acl-bench", type=pathlib.Path)
    parser.add_argument("--url-bench", type=pathlib.Path)
    parser.add_argument("--pattern-bench", type=pathlib.Path,
                        help="remote_pattern_bench: figures that explain the access-check cost")
    parser.add_argument("--demo", default=here.parent / "demo", type=pathlib.Path)
    parser.add_argument("--fixtures", default=here / "fixtures", type=pathlib.Path)
    parser.add_argument("--results", default=here / "results.md", type=pathlib.Path)
    parser.add_argument("--raw", default=here / "results.raw", type=pathlib.Path)
    parser.add_argument("--runs", default=21, type=int, help="start-ups of each browser")
    parser.add_argument("--calls", default=10000, type=int, help="page commands per pattern")
    parser.add_argument("--trips", default=5, type=int,
                        help="round-trip runs of each program with a bridge")
    parser.add_argument("--handovers", default=20, type=int)
    parser.add_argument("--only", default="startup,roundtrip,handover,gbench",
                        help="comma-separated subset of startup,roundtrip,handover,gbench")
    return parser.parse_args()


def log(text):
    print(f"bench: {text}", flush=True)


def run_startups(bench, runs, page="/", warm_up=True):
    """Warm-up of each, then interleaved runs: pellary, bare host, MiniBrowser, pellary, ..."""
    order = measure.BROWSERS
    collected = {browser: [] for browser in order} | {"failures": []}
    for browser in order if warm_up else []:
        try:
            bench.start_up(browser, page)
        except measure.RunFailed as failure:
            collected["failures"].append(f"warm-up: {failure}")
    for i in range(runs):
        for browser in order:
            try:
                run = bench.start_up(browser, page)
            except measure.RunFailed as failure:
                collected["failures"].append(str(failure))
                log(f"start-up {i + 1} {browser}: FAILED ({failure})")
                continue
            collected[browser].append(run)
            log(f"start-up {i + 1} {browser}: {run['ms']:.0f} ms, "
                f"UI peak {run['memory']['ui_hwm'] / 1024:.0f} MiB")
    return collected


def run_round_trips(bench, trips, calls, prefix=()):
    """Interleaved round-trip runs of the programs with a bridge: pellary, bare host, pellary..."""
    collected = {browser: [] for browser in measure.WITH_BRIDGE} | {"failures": []}
    for i in range(trips):
        for browser in measure.WITH_BRIDGE:
            try:
                run = bench.round_trip(calls, browser, prefix)
            except measure.RunFailed as failure:
                collected["failures"].append(str(failure))
                log(f"round trip {i + 1} {browser}: FAILED ({failure})")
                continue
            if "error" in run:
                collected["failures"].append(f"{browser}: {run['error']}")
                log(f"round trip {i + 1} {browser}: FAILED ({run['error']})")
                continue
            collected[browser].append(run)
            log(f"round trip {i + 1} {browser}: {run['sequential']['totalMs']:.0f} ms one after "
                f"another, {run['burst']['totalMs']:.0f} ms at once, "
                f"UI peak {run['memory']['ui_hwm'] / 1024:.0f} MiB")
    return collected


def helper_breakdown(runs):
    """Median resident memory per kind of process, over the runs."""
    by_name = {}
    for run in runs:
        seen = {}
        for helper in run["memory"]["helpers"]:
            seen[helper["name"]] = seen.get(helper["name"], 0) + helper["rss"]
        for name, rss in seen.items():
            by_name.setdefault(name, []).append(rss)
    return {name: median(values) for name, values in sorted(by_name.items())}


def write_results(path, results):
    m = results["machine"]
    lines = [
        "# Benchmark results",
        "",
        "Written by `scripts/bench`; the method is in bench/README.md.",
        "",
        f"- Date: {m['date']}",
        f"- Machine: {m['cores']} cores, {m['cpu']}, {m['memory']}, Linux {m['kernel']}",
        f"- WebKitGTK {m['webkitgtk']} (libwebkit2gtk-4.1-0), GTK {m['gtk']}",
        f"- Load average (1 / 5 / 15 min): {results['load_before']} before, "
        f"{results['load_after']} after (other builds and tests share this machine)",
        f"- Load average (1 min) at the starts of the measured runs: {load_range(results)}",
        f"- Profiles: a fresh HOME and XDG folders for every start of each program; "
        f"all under {results['display']}",
        f"- Programs: {', '.join(f'{name} = {table.NAMES[name]}' for name in measure.BROWSERS)}",
        "",
        table.markdown(results),
        "",
    ]
    startup = results.get("startup")
    if startup:
        lines += ["## Start-up runs (ms, in the order run)", ""]
        for browser in measure.BROWSERS:
            figures = ", ".join(f"{run['ms']:.0f}" for run in startup[browser])
            lines.append(f"- {browser}: {figures}")
        for failure in startup["failures"]:
            lines.append(f"- failed: {failure}")
        for browser in measure.BROWSERS:
            sizes = sorted({size for run in startup[browser] for size in run["windows"]})
            lines.append(f"- {browser} window size: {', '.join(sizes) or 'unknown'}")
        lines += ["", "## Resident memory of the helper processes (median VmRSS)", ""]
        for browser in measure.BROWSERS:
            parts = ", ".join(f"{name} {kib / 1024:.1f} MiB"
                              for name, kib in helper_breakdown(startup[browser]).items())
            lines.append(f"- {browser}: {parts or 'none'}")
        lines.append("")
    trips = results.get("roundtrip")
    if trips:
        lines += ["## Round trip runs (in the order run)", ""]
        for browser in measure.WITH_BRIDGE:
            for i, trip in enumerate(trips[browser], 1):
                seq, burst = trip["sequential"], trip["burst"]
                lines.append(
                    f"- {browser} {i}: timer step {trip['timerStepMs']:.3f} ms; one after another "
                    f"{seq['totalMs']:.0f} ms for {seq['calls']} calls, {seq['replies']} replies, "
                    f"errors: {seq['errors'] or 'none'}; at once issued in "
                    f"{burst['issuedMs']:.0f} ms, settled after {burst['totalMs']:.0f} ms, "
                    f"{burst['replies']} replies, errors: {burst['errors'] or 'none'}; "
                    f"load {trip['load']:.1f}")
        for failure in trips["failures"]:
            lines.append(f"- failed: {failure}")
        lines.append("")
    pattern = {name: figure for name, figure in results.get("pattern", {}).items()
               if "ns" in figure}
    if pattern:
        lines += ["## Access-check details (bench/remote_pattern_bench.cpp, median ns)", ""]
        lines += [f"- {name}: {figure['ns']:.1f} ns" for name, figure in pattern.items()]
        lines.append("")
    path.write_text("\n".join(lines))


def load_range(results):
    loads = [run["load"] for key in ("startup", "no_commands", "roundtrip")
             for browser in measure.BROWSERS
             for run in results.get(key, {}).get(browser, [])]
    return f"{min(loads):.1f} to {max(loads):.1f}" if loads else "-"


def main():
    args = parse_arguments()
    only = set(args.only.split(","))
    args.raw.mkdir(parents=True, exist_ok=True)
    work = pathlib.Path(tempfile.mkdtemp(prefix="pellary-bench."))
    base_env = dict(os.environ)
    # No accessibility bus for either browser: a headless run has no one to serve.
    base_env["NO_AT_BRIDGE"] = "1"
    base_env.pop("PELLARY_URL", None)

    results = {
        "machine": machine.describe(),
        "load_before": machine.load_average(),
        "display": f"X display {os.environ.get('DISPLAY', '?')}",
        "settings": vars(args) | {"work": str(work)},
    }
    log(f"work folder {work}; load average {results['load_before']}")

    server = PageServer(args.demo, args.fixtures).start()
    bench = measure.Bench(server, work, base_env, args.pellary, args.bare_host,
                          args.minibrowser)
    status = 0
    try:
        if "startup" in only:
            log(f"start-up and memory: {args.runs} runs of each of {', '.join(measure.BROWSERS)}, "
                "interleaved, after a warm-up")
            results["startup"] = run_startups(bench, args.runs)
            if results["startup"]["failures"]:
                status = 1
            log("memory on a page that calls no page command: 3 runs of each")
            results["no_commands"] = run_startups(bench, 3, "/__bench/blank.html", warm_up=False)
        if "roundtrip" in only:
            log(f"round trip: {args.trips} runs of each of {', '.join(measure.WITH_BRIDGE)}, "
                f"interleaved: {args.calls} calls one after another, then at once")
            results["roundtrip"] = run_round_trips(bench, args.trips, args.calls)
            if results["roundtrip"]["failures"]:
                status = 1
            # Diagnosis: every thread of both processes on one core, so no call waits for a
            # sleeping core to wake up.
            core = str((os.cpu_count() or 1) - 1)
            log(f"round trip again with each program pinned to core {core} (diagnosis)")
            results["roundtrip_one_core"] = run_round_trips(bench, 1, args.calls,
                                                            ("taskset", "-c", core))
        if "handover" in only:
            log(f"hand-over: {args.handovers} second launches with a sign-in link")
            try:
                results["handover"] = bench.hand_over(args.handovers)
            except measure.RunFailed as failure:
                log(f"hand-over FAILED: {failure}")
                results["handover"] = []
                status = 1
        if "gbench" in only:
            if args.acl_bench:
                log("access checks (Google Benchmark)")
                results["acl"] = gbench.run(args.acl_bench)
            if args.url_bench:
                log("URL parsing (Google Benchmark)")
                results["url"] = gbench.run(args.url_bench)
            if args.pattern_bench:
                log("remote-origin pattern details (Google Benchmark)")
                results["pattern"] = gbench.run(args.pattern_bench)
    finally:
        server.stop()
    for key in ("acl", "url", "pattern"):
        if any("error" in figure for figure in results.get(key, {}).values()):
            status = 1

    results["load_after"] = machine.load_average()
    stamp = time.strftime("%Y%m%d-%H%M%S")
    (args.raw / f"results-{stamp}.json").write_text(json.dumps(results, indent=1, default=str))
    write_results(args.results, results)
    logs = args.raw / f"logs-{stamp}"
    logs.mkdir(exist_ok=True)
    for program_log in work.glob("*.log"):
        shutil.copy(program_log, logs)
    shutil.rmtree(work, ignore_errors=True)
    print()
    print(table.plain(results))
    print()
    log(f"wrote {args.results}")
    return status


if __name__ == "__main__":
    sys.exit(main())
