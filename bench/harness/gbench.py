"""Runs a Google Benchmark executable and takes its figures from the JSON output."""

import json
import subprocess


def run(executable, repetitions=5, min_time_s=0.2):
    """name -> {"ns": median real time per iteration in ns, counters...} over the repetitions."""
    argv = [
        str(executable),
        "--benchmark_format=json",
        f"--benchmark_repetitions={repetitions}",
        "--benchmark_report_aggregates_only=true",
        f"--benchmark_min_time={min_time_s}",
    ]
    done = subprocess.run(argv, capture_output=True, text=True, check=True)
    figures = {}
    for entry in json.loads(done.stdout)["benchmarks"]:
        if entry.get("aggregate_name") != "median":
            continue
        scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[entry.get("time_unit", "ns")]
        figure = {"ns": entry["real_time"] * scale}
        for key, value in entry.items():
            if key == "per_url":
                figure["per_url_ns"] = value * 1e9
        figures[entry["run_name"]] = figure
    return figures
