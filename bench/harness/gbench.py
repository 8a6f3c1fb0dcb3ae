"""Runs a Google Benchmark executable and takes its figures from the JSON output."""

import json
import subprocess


ERROR = "error"


def run(executable, repetitions=5, min_time_s=0.2):
    """name -> {"ns": median real time per iteration in ns, counters...} over the repetitions;
    a benchmark that reports an error maps to {"error": text}, and a program that fails gives
    {"error": text} under the name "error"."""
    argv = [
        str(executable),
        "--benchmark_format=json",
        f"--benchmark_repetitions={repetitions}",
        "--benchmark_report_aggregates_only=true",
        f"--benchmark_min_time={min_time_s}",
    ]
    try:
        done = subprocess.run(argv, capture_output=True, text=True, timeout=600)
        if done.returncode != 0:
            last = (done.stderr.strip().splitlines() or ["no output"])[-1]
            return {ERROR: {ERROR: f"{executable} ended with {done.returncode}: {last}"}}
        benchmarks = json.loads(done.stdout)["benchmarks"]
    except (OSError, subprocess.SubprocessError, ValueError, KeyError) as failure:
        return {ERROR: {ERROR: f"{executable}: {failure}"}}
    figures = {}
    for entry in benchmarks:
        if entry.get("error_occurred"):
            figures[entry["run_name"]] = {ERROR: entry.get("error_message", "error")}
            continue
        if entry.get("aggregate_name") != "median":
            continue
        scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[entry.get("time_unit", "ns")]
        figure = {"ns": entry["real_time"] * scale}
        for key, value in entry.items():
            if key == "per_url":
                figure["per_url_ns"] = value * 1e9
        figures[entry["run_name"]] = figure
    return figures
