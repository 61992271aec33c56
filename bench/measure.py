#!/usr/bin/env python3
"""Helpers of bench/run.

  measure.py instructions FILE               instructions counted in a callgrind output file
  measure.py table HYPERFINE_JSON...         the medians over all the files' runs, each
                                             with its ratio to the first command
  measure.py median NAME HYPERFINE_JSON...   one command's median over all the files' runs

bench/run times in rounds, each round a hyperfine run of every command in
turn, so that a slow spell of a shared machine falls on all commands alike;
the medians here are over the runs of all rounds.
"""

import json
import statistics
import sys


def instructions(callgrind_file: str) -> int:
    with open(callgrind_file) as lines:
        for line in lines:
            if line.startswith("summary:") or line.startswith("totals:"):
                return int(line.split()[1])
    raise SystemExit(f"no instruction total in {callgrind_file}")


def times_by_command(hyperfine_jsons: list[str]) -> dict[str, list[float]]:
    """Every run's time in seconds, by command name, in the order first seen."""
    times: dict[str, list[float]] = {}
    for path in hyperfine_jsons:
        with open(path) as file:
            for result in json.load(file)["results"]:
                times.setdefault(result["command"], []).extend(result["times"])
    return times


def table(hyperfine_jsons: list[str]) -> str:
    medians = {name: statistics.median(runs) for name, runs in times_by_command(hyperfine_jsons).items()}
    base = next(iter(medians.values()))
    rows = ["| command | median | ratio to cat |", "|---|---:|---:|"]
    for name, median in medians.items():
        rows.append(f"| `{name}` | {median * 1000:.0f} ms | {median / base:.2f} |")
    return "\n".join(rows)


def main(argv) -> int:
    if len(argv) == 3 and argv[1] == "instructions":
        print(instructions(argv[2]))
    elif len(argv) >= 3 and argv[1] == "table":
        print(table(argv[2:]))
    elif len(argv) >= 4 and argv[1] == "median":
        print(statistics.median(times_by_command(argv[3:])[argv[2]]))
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
