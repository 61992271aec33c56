#!/usr/bin/env python3
"""Helpers of bench/run.

  measure.py instructions FILE         instructions counted in a callgrind output file
  measure.py table HYPERFINE_JSON      the medians, each with its ratio to the first command
"""

import json
import sys


def instructions(callgrind_file: str) -> int:
    with open(callgrind_file) as lines:
        for line in lines:
            if line.startswith("summary:") or line.startswith("totals:"):
                return int(line.split()[1])
    raise SystemExit(f"no instruction total in {callgrind_file}")


def table(hyperfine_json: str) -> str:
    with open(hyperfine_json) as file:
        results = json.load(file)["results"]
    base = results[0]["median"]
    rows = ["| command | median | ratio to cat |", "|---|---:|---:|"]
    for result in results:
        rows.append(f"| `{result['command']}` | {result['median'] * 1000:.0f} ms "
                    f"| {result['median'] / base:.2f} |")
    return "\n".join(rows)


def main(argv) -> int:
    if len(argv) == 3 and argv[1] == "instructions":
        print(instructions(argv[2]))
    elif len(argv) == 3 and argv[1] == "table":
        print(table(argv[2]))
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
