#!/usr/bin/env python3
"""The program must run on any x86-64: only the core's AVX2 form, in the
namespace isa_avx2 (filter/core_isa.h), may hold instructions that need more
than that. This test reads the program's machine code and checks that every
function using AVX, BMI1/2 or POPCNT belongs to that form, and that the form
is really there: the waypoint rewriting in both forms, only one with AVX2.

Usage: instruction_sets.py OBJDUMP PROGRAM
"""

import re
import subprocess
import sys

# Instructions that a processor without AVX2, BMI1/2 and POPCNT cannot run.
# tzcnt and lzcnt are left out: their encodings run as bsf and bsr there, and
# compilers use them so for any x86-64.
BEYOND_BASELINE = re.compile(
    r"\t(v[a-z0-9]+|andn|bextr|blsi|blsmsk|blsr|bzhi|mulx|pdep|pext|rorx|sarx|shlx|shrx|popcnt)\b"
)
FUNCTION = re.compile(r"^[0-9a-f]+ <(.*)>:$")
AVX2_FORM = "::isa_avx2::"


def functions_beyond_baseline(objdump: str, program: str) -> tuple[set[str], set[str]]:
    """All functions, and those using instructions beyond the baseline."""
    listing = subprocess.run(
        [objdump, "-d", "-C", "--no-show-raw-insn", program],
        check=True, capture_output=True, text=True,
    ).stdout
    every, beyond = set(), set()
    function = ""
    for line in listing.splitlines():
        match = FUNCTION.match(line)
        if match:
            function = match.group(1)
            every.add(function)
        elif BEYOND_BASELINE.search(line):
            beyond.add(function)
    return every, beyond


def main() -> int:
    objdump, program = sys.argv[1:3]
    every, beyond = functions_beyond_baseline(objdump, program)
    failures = []
    stray = sorted(name for name in beyond if AVX2_FORM not in name)
    if stray:
        failures.append("instructions beyond x86-64 outside the AVX2 form:\n  " + "\n  ".join(stray))
    composers = [name for name in every if "composeWaypointRecord(" in name]
    in_avx2 = [name for name in composers if AVX2_FORM in name]
    if len(composers) != 2 or len(in_avx2) != 1:
        failures.append(f"expected the waypoint rewriting in two forms, found: {composers}")
    elif in_avx2[0] not in beyond:
        failures.append("the AVX2 form's waypoint rewriting uses no AVX2")
    for failure in failures:
        print(failure)
    if not failures:
        print(f"{len(beyond)} functions use AVX2, all in the AVX2 form")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
