#!/usr/bin/env python3
"""The program must run on any x86-64: only the core's AVX2 form, in the
namespace isa_avx2 (filter/core_isa.h), may hold instructions that need more
than that. This test reads the program's machine code and checks that every
function using AVX, BMI1/2, LZCNT or POPCNT belongs to that form, and that the
form is really there: the waypoint rewriting in both forms, only one with AVX2.

With --windows it also checks that no 32-byte register is spilled to the
stack with an aligned move: Windows keeps the stack aligned to 16 bytes only,
and GCC cannot realign it there, so such a move would fault.

Usage: instruction_sets.py [--windows] OBJDUMP PROGRAM
"""

import re
import subprocess
import sys

# Instructions that a processor without AVX2, BMI1/2, LZCNT and POPCNT cannot
# run. tzcnt is left out: its encoding runs as bsf there, with the same result
# for any word but zero, and compilers use it so for any x86-64. lzcnt runs as
# bsr there too, but gives another result.
BEYOND_BASELINE = re.compile(
    r"\t(v[a-z0-9]+|andn|bextr|blsi|blsmsk|blsr|bzhi|mulx|lzcnt|pdep|pext|rorx|sarx|shlx|shrx|popcnt)\b"
)
FUNCTION = re.compile(r"^[0-9a-f]+ <(.*)>:$")
ALIGNED_STACK_YMM = re.compile(r"\tvmov(dqa|aps|apd|ntdq)\s.*%ymm.*\(%r[sb]p\)|\tvmov(dqa|aps|apd)\s.*\(%r[sb]p\),%ymm")
AVX2_FORM = "::isa_avx2::"


def read_functions(objdump: str, program: str) -> tuple[set[str], set[str], set[str]]:
    """All functions, those using instructions beyond the baseline, and those
    moving a 32-byte register to or from the stack with an aligned move."""
    listing = subprocess.run(
        [objdump, "-d", "-C", "--no-show-raw-insn", program],
        check=True, capture_output=True, text=True,
    ).stdout
    every, beyond, aligned_stack = set(), set(), set()
    function = ""
    for line in listing.splitlines():
        match = FUNCTION.match(line)
        if match:
            function = match.group(1)
            every.add(function)
            continue
        if BEYOND_BASELINE.search(line):
            beyond.add(function)
        if ALIGNED_STACK_YMM.search(line):
            aligned_stack.add(function)
    return every, beyond, aligned_stack


def main() -> int:
    arguments = sys.argv[1:]
    windows = arguments[:1] == ["--windows"]
    objdump, program = arguments[1:3] if windows else arguments[:2]
    every, beyond, aligned_stack = read_functions(objdump, program)
    failures = []
    if windows and aligned_stack:
        failures.append("aligned 32-byte moves on the stack, which Windows does not align:\n  "
                        + "\n  ".join(sorted(aligned_stack)))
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
