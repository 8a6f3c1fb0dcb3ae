"""Order statistics for the benchmark's figures."""

import math


def percentile(values, p):
    """The nearest-rank p-th percentile (0 < p <= 100) of values."""
    if not values:
        return None
    ordered = sorted(values)
    rank = max(1, math.ceil(p / 100 * len(ordered)))
    return ordered[rank - 1]


def median(values):
    if not values:
        return None
    ordered = sorted(values)
    middle = len(ordered) // 2
    if len(ordered) % 2:
        return ordered[middle]
    return (ordered[middle - 1] + ordered[middle]) / 2


def ratio(numerator, denominator):
    if numerator is None or not denominator:
        return None
    return numerator / denominator
