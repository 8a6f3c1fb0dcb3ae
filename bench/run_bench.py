#!/usr/bin/env python3
"""Measures Pellary desktop side by side with WebKitGTK's bare MiniBrowser on the demo page served
on loopback, runs the Google Benchmark programs, and writes one results table. Started by
scripts/bench, which builds the programs and provides the display; see bench/README.md."""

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
    parser.add_argument("--minibrowser", required=True, type=pathlib.Path)
    parser.add_argument("--acl-bench", type=pathlib.Path)
    parser.add_argument("--url-bench", type=pathlib.Path)
    parser.add_argument("--pattern-bench", type=pathlib.Path,
                        help="remote_pattern_bench: figures that explain the access-check cost")
    parser.add_argument("--demo", default=here.parent / "demo", type=pathlib.Path)
    parser.add_argument("--fixtures", default=here / "fixtures", type=pathlib.Path)
    parser.add_argument("--results", default=here / "results.md", type=pathlib.Path)
    parser.add_argument("--raw", default=here / "results.raw", type=pathlib.Path)
    parser.add_argument("--runs", default=10, type=int, help="start-ups of each browser")
    parser.add_argument("--calls", default=10000, type=int, help="page commands per pattern")
    parser.add_argument("--handovers", default=20, type=int)
    parser.add_argument("--only", default="startup,roundtrip,handover,gbench",
                        help="comma-separated subset of startup,roundtrip,handover,gbench")
    return parser.parse_args()


def log(text):
    print(f"bench: {text}", flush=True)


def run_startups(bench, runs, page="/", warm_up=True):
    """Warm-up of each, then interleaved runs: pellary, MiniBrowser, pellary, ..."""
    collected = {"pellary": [], "minibrowser": [], "failures": []}
    order = ["pellary", "minibrowser"]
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
        f"- Profiles: a fresh HOME and XDG folders for every start of either browser; "
        f"both under {results['display']}",
        "",
        table.markdown(results),
        "",
    ]
    startup = results.get("startup")
    if startup:
        lines += ["## Start-up runs (ms, in the order run)", ""]
        for browser in ("pellary", "minibrowser"):
            figures = ", ".join(f"{run['ms']:.0f}" for run in startup[browser])
            lines.append(f"- {browser}: {figures}")
        for failure in startup["failures"]:
            lines.append(f"- failed: {failure}")
        for browser in ("pellary", "minibrowser"):
            sizes = sorted({size for run in startup[browser] for size in run["windows"]})
            lines.append(f"- {browser} window size: {', '.join(sizes) or 'unknown'}")
        lines += ["", "## Resident memory of the helper processes (median VmRSS)", ""]
        for browser in ("pellary", "minibrowser"):
            parts = ", ".join(f"{name} {kib / 1024:.1f} MiB"
                              for name, kib in helper_breakdown(startup[browser]).items())
            lines.append(f"- {browser}: {parts or 'none'}")
        lines.append("")
    trip = results.get("roundtrip")
    if trip and "error" not in trip:
        lines += [
            "## Round trip details",
            "",
            f"- performance.now() step in the fixture page: {trip['timerStepMs']:.3f} ms",
            f"- one after another: {trip['sequential']['totalMs']:.0f} ms for "
            f"{trip['sequential']['calls']} calls; errors: {trip['sequential']['errors'] or 'none'}",
            f"- at once: issued in {trip['burst']['issuedMs']:.0f} ms, all settled after "
            f"{trip['burst']['totalMs']:.0f} ms; errors: {trip['burst']['errors'] or 'none'}",
            "",
        ]
    pattern = {name: figure for name, figure in results.get("pattern", {}).items()
               if "ns" in figure}
    if pattern:
        lines += ["## Access-check details (bench/remote_pattern_bench.cpp, median ns)", ""]
        lines += [f"- {name}: {figure['ns']:.1f} ns" for name, figure in pattern.items()]
        lines.append("")
    path.write_text("\n".join(lines))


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
    bench = measure.Bench(server, work, base_env, args.pellary, args.minibrowser)
    status = 0
    try:
        if "startup" in only:
            log(f"start-up and memory: {args.runs} runs of each, interleaved, after a warm-up")
            results["startup"] = run_startups(bench, args.runs)
            if results["startup"]["failures"]:
                status = 1
            log("memory on a page that calls no page command: 3 runs of each")
            results["no_commands"] = run_startups(bench, 3, "/__bench/blank.html", warm_up=False)
        if "roundtrip" in only:
            log(f"round trip: {args.calls} calls one after another, then at once")
            try:
                results["roundtrip"] = bench.round_trip(args.calls)
            except measure.RunFailed as failure:
                results["roundtrip"] = {"error": str(failure)}
            if "error" in results["roundtrip"]:
                status = 1
                log(f"round trip FAILED: {results['roundtrip']['error']}")
            # Diagnosis: every thread of both processes on one core, so no call waits for a
            # sleeping core to wake up.
            core = str((os.cpu_count() or 1) - 1)
            log(f"round trip again with the program pinned to core {core} (diagnosis)")
            try:
                results["roundtrip_one_core"] = bench.round_trip(args.calls, ("taskset", "-c", core))
            except measure.RunFailed as failure:
                results["roundtrip_one_core"] = {"error": str(failure)}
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
