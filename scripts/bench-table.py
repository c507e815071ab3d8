#!/usr/bin/env python3
"""Prints Google Benchmark JSON results as one table; with --compare, next to an older run."""
import argparse
import json
import sys


def load(path):
    with open(path) as f:
        data = json.load(f)
    rows = {}
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name = b["name"]
        if b.get("error_occurred"):
            rows[name] = {"error": b.get("error_message", "error")}
            continue
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b.get("time_unit", "ns")]
        row = {"cpu": b["cpu_time"] * scale}
        skip = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads", "iterations",
                "real_time", "cpu_time", "time_unit", "family_index", "per_family_instance_index",
                "aggregate_name", "aggregate_unit", "label", "error_occurred", "error_message"}
        for key, value in b.items():
            if key not in skip and isinstance(value, (int, float)):
                row[key] = value
        rows[name] = row
    return rows


def fmt_time(seconds):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("us", 1e-6), ("ns", 1e-9)):
        if seconds >= scale:
            return f"{seconds / scale:.3g} {unit}"
    return f"{seconds * 1e9:.3g} ns"


def fmt_value(key, value):
    if key == "items_per_second":
        return "samples/s", f"{value / 1e6:.3g}M"
    if abs(value) >= 1e5:
        return key, f"{value:.3g}"
    if abs(value) >= 100 or float(value).is_integer():
        return key, f"{value:.0f}"
    return key, f"{value:.3g}"


def counters(row):
    return "  ".join("=".join(fmt_value(k, v)) for k, v in row.items() if k != "cpu")


def voice_share(rows, mode, block, players):
    """The median ref% of a voice-throughput row, or None when the run has no such row."""
    name = f"Voices/{mode}/players:{players}/block:{block}"
    row = rows.get(name + "_median") or rows.get(name)
    return row.get("ref%") if row and "error" not in row else None


def print_voice_ratios(rows):
    """Block 64 against block 256, and streamed against memory mode, from the rows' ref%:
    as the reference loop runs beside each row, these ratios hold still while the
    machine's pace moves."""
    players = [16, 64, 256]
    lines = []

    def add_line(title, cases):
        """One line of ratios, one per player count, from (numerator, denominator) row keys."""
        top, bottom = cases
        shares = [(voice_share(rows, *top, count), voice_share(rows, *bottom, count)) for count in players]
        if any(a and b for a, b in shares):
            lines.append(f"  {title:<47}" + "  ".join(f"{a / b:6.3f}" if a and b else f"{'-':>6}" for a, b in shares))

    for mode in ["memory", "streaming", "memory/fileEachZone", "streaming/fileEachZone"]:
        add_line(f"block 64 / block 256   {mode}", ((mode, 64), (mode, 256)))
    for plain in ("", "/fileEachZone"):
        for block in (64, 256):
            add_line(f"streaming / memory     block {block}{plain}", (("streaming" + plain, block), ("memory" + plain, block)))
    if lines:
        print()
        print("Voice throughput ratios, of the rows' ref% medians")
        print(f"{'players:':>49}" + "  ".join(f"{p:>6}" for p in players))
        print("\n".join(lines))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("results")
    parser.add_argument("--compare")
    args = parser.parse_args()

    new = load(args.results)
    old = load(args.compare) if args.compare else None
    width = max([len(n) for n in new] + [9])

    if old is None:
        print(f"{'benchmark':<{width}}  {'CPU/iter':>10}  figures")
        for name, row in new.items():
            if "error" in row:
                print(f"{name:<{width}}  {'ERROR':>10}  {row['error']}")
            else:
                print(f"{name:<{width}}  {fmt_time(row['cpu']):>10}  {counters(row)}")
        print_voice_ratios(new)
        return 0

    print(f"{'benchmark':<{width}}  {'old CPU':>10}  {'new CPU':>10}  {'change':>8}  new figures")
    for name, row in new.items():
        if "error" in row:
            print(f"{name:<{width}}  {'':>10}  {'ERROR':>10}  {'':>8}  {row['error']}")
            continue
        before = old.get(name)
        if before is None or "error" in before:
            print(f"{name:<{width}}  {'-':>10}  {fmt_time(row['cpu']):>10}  {'':>8}  {counters(row)}")
            continue
        change = (row["cpu"] / before["cpu"] - 1.0) * 100.0 if before["cpu"] > 0 else 0.0
        print(f"{name:<{width}}  {fmt_time(before['cpu']):>10}  {fmt_time(row['cpu']):>10}  {change:+7.1f}%  {counters(row)}")
    print_voice_ratios(new)
    return 0


if __name__ == "__main__":
    sys.exit(main())
