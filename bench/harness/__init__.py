"""The parts of the Pellary benchmark driver (bench/run_bench.py)."""
