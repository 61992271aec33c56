#!/usr/bin/env python3
"""The README's facts against the project and the built program:

- the test command is a code block of its own, exactly as .ci/run runs it;
- the example command builds as the test command does and runs the built
  program with options it accepts on an example file that exists;
- every option of the README's option table is accepted (a run on
  examples/sample.wpt ends with exit status 1) and stands in the usage text
  the program prints when called without arguments, and the table, the usage
  text and the manual page's OPTIONEN name the same options;
- the before-and-after example is what the program makes of the record;
- every message of the README's message table is a line the program prints.

Usage: readme_check.py [--preload LIBRARY] DRAVNIK

--preload names tests/e2e/fail_io.cc's library, with which a read fails on
request: without it the read failure's message cannot be brought about and
is left unchecked.
"""

import os
import re
import shlex
import subprocess
import sys
import tempfile
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
README = REPO / "README.md"
CI_RUN = REPO / ".ci" / "run"
MANUAL = REPO / "doc" / "dravnik.1"
SAMPLE = REPO / "examples" / "sample.wpt"
COMPLETED = 1


def code_blocks(text: str) -> list[str]:
    """The fenced code blocks, each without its fences."""
    return re.findall(r"^```[^\n]*\n(.*?)^```$", text, flags=re.M | re.S)


def table_rows(text: str, first_header: str) -> list[list[str]]:
    """The rows of the table whose header row begins with first_header, as
    lists of cells, the header and the rule below it left out."""
    lines = text.splitlines()
    for at, line in enumerate(lines):
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if line.startswith("|") and cells[0] == first_header:
            rows = []
            for row in lines[at + 2:]:
                if not row.startswith("|"):
                    break
                rows.append([cell.strip() for cell in row.strip().strip("|").split("|")])
            return rows
    return []


def code_spans(cell: str) -> list[str]:
    return re.findall(r"`([^`]+)`", cell)


class Program:
    """The built program, run in a scratch folder."""

    def __init__(self, path: str, preload: str | None, scratch: Path):
        self.path = path
        self.preload = preload
        self.scratch = scratch

    def run(self, args: list[str], env: dict | None = None) -> subprocess.CompletedProcess:
        environment = {**os.environ, **(env or {})}
        # A sanitizer's own exit status, 1, would pass for a completed run.
        # Options given later in the variables still win.
        for variable, status in (("ASAN_OPTIONS", 86), ("UBSAN_OPTIONS", 87)):
            environment[variable] = f"exitcode={status}:" + environment.get(variable, "")
        return subprocess.run([self.path, *args], cwd=self.scratch, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=60, env=environment)

    def usage(self) -> str:
        return self.run([]).stdout.decode("latin-1")


def test_command_of_ci() -> str:
    found = re.search(r"^test_command='([^']*)'$", CI_RUN.read_text(encoding="utf-8"), flags=re.M)
    if not found:
        raise SystemExit(".ci/run holds no test_command='...' line")
    return found.group(1)


def check_setup(readme: str, program: Program, accepted: set[str]) -> list[str]:
    failures = []
    blocks = [block.strip() for block in code_blocks(readme)]
    test_command = test_command_of_ci()
    if test_command not in blocks:
        failures.append(f"no code block of the README is .ci/run's test command: {test_command}")

    build = test_command.rsplit(" && ", 1)[0] + " && "
    examples = [block for block in blocks if block.startswith(build + "./build/dravnik ")]
    if len(examples) != 1:
        return failures + [f"{len(examples)} code blocks run ./build/dravnik after '{build}', not one"]
    args = shlex.split(examples[0][len(build):])[1:]
    options = [arg for arg in args if arg.lower() in accepted]
    names = [arg for arg in args if arg.lower() not in accepted]
    if len(names) != 2:
        return failures + [f"the example command names {names}, not an input and an output"]
    if not (REPO / names[0]).is_file():
        failures.append(f"the example command's input {names[0]} does not exist")
    if not names[1].startswith("build/"):
        failures.append(f"the example command writes {names[1]} outside build/")
    ran = program.run([*options, str(REPO / names[0]), "example-kurz.wpt"])
    if ran.returncode != COMPLETED:
        failures.append(f"the example command's run ended with status {ran.returncode}")
    return failures


def usage_options(usage: str) -> set[str]:
    return set(re.findall(r"^\s*(?:Flags:)?\s*([-+]\w) ->", usage, flags=re.M))


def manual_options() -> set[str]:
    text = MANUAL.read_text(encoding="utf-8")
    section = text.split(".SH OPTIONEN", 1)[1].split("\n.SH ", 1)[0]
    return {option.replace("\\-", "-") for option in re.findall(r"^\.TP\n\.B (\S+)$", section, flags=re.M)}


def check_options(readme: str, program: Program) -> tuple[list[str], set[str]]:
    failures = []
    options = [span for row in table_rows(readme, "option") for span in code_spans(row[0])]
    if not options:
        return ["the README has no option table (a table whose first column is 'option')"], set()
    usage = program.usage()
    for option in options:
        ran = program.run([option, str(SAMPLE), "option-kurz.wpt"])
        if ran.returncode != COMPLETED:
            failures.append(f"{option}: the program ends with status {ran.returncode}, not {COMPLETED}")
        if not re.search(rf"^\s*(?:Flags:)?\s*{re.escape(option)} ->", usage, flags=re.M):
            failures.append(f"{option}: not in the usage text")
    named = set(options)
    if usage_options(usage) != named:
        failures.append(f"the usage text names {sorted(usage_options(usage))}, the README {sorted(named)}")
    if manual_options() != named:
        failures.append(f"the manual page names {sorted(manual_options())}, the README {sorted(named)}")
    return failures, named


def check_example(readme: str, program: Program) -> list[str]:
    found = re.search(r"before and after `dravnik ([^`]*)`[^\n]*\n\n```\n([^\n]*)\n([^\n]*)\n```", readme)
    if not found:
        return ["the README has no before-and-after example of `dravnik OPTIONS`"]
    options, before, after = found.groups()
    # The README shows the file's bytes in the code page of these files.
    (program.scratch / "vorher.wpt").write_bytes(before.encode("cp1252") + b"\r\n")
    ran = program.run([*options.split(), "vorher.wpt", "nachher.wpt"])
    made = (program.scratch / "nachher.wpt").read_bytes() if ran.returncode == COMPLETED else b""
    if made != after.encode("cp1252") + b"\r\n":
        return [f"dravnik {options} makes {made!r} of the example's record, not the README's line"]
    return []


def printed_lines(program: Program) -> set[str]:
    """Every line the program prints for a completed run and for each failure
    it reports."""
    (program.scratch / "in.wpt").write_bytes(SAMPLE.read_bytes())
    runs = [
        ([str(SAMPLE), "aus.wpt"], None),
        ([], None),
        (["fehlt.wpt", "aus.wpt"], None),
        (["in.wpt", "in.wpt"], None),
        (["in.wpt", "kein/Ordner/aus.wpt"], None),
    ]
    if Path("/dev/full").exists():
        runs.append((["in.wpt", "/dev/full"], None))
    if program.preload:
        # The second read: a first read that fails is the open failure's.
        runs.append((["in.wpt", "aus.wpt"], {
            "LD_PRELOAD": program.preload, "DRAVNIK_FAIL_READ": "in.wpt:2",
            # A sanitized program wants its runtime first among the libraries.
            "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"}))
    lines = set()
    for args, env in runs:
        lines.update(program.run(args, env).stdout.decode("latin-1").split("\r\n"))
    return lines


def check_messages(readme: str, program: Program) -> list[str]:
    messages = [span for row in table_rows(readme, "message") for span in code_spans(row[0])]
    if not messages:
        return ["the README has no message table (a table whose first column is 'message')"]
    lines = printed_lines(program)
    failures = []
    for message in messages:
        # '…' stands for a file's name, the percentage for any.
        pattern = re.sub(r"\d+%", r"\\d+%", re.escape(message).replace("…", ".+"))
        if any(re.fullmatch(pattern, line) for line in lines):
            continue
        if "gelesen" in message and not program.preload:
            print(f"unchecked without --preload: {message}")
            continue
        failures.append(f"the program prints no line '{message}'")
    return failures


def main() -> int:
    args = sys.argv[1:]
    preload = None
    if args[:1] == ["--preload"]:
        preload, args = args[1], args[2:]
    if len(args) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    readme = README.read_text(encoding="utf-8")
    with tempfile.TemporaryDirectory(prefix="dravnik-readme-") as scratch:
        program = Program(os.path.abspath(args[0]), preload and os.path.abspath(preload), Path(scratch))
        option_failures, accepted = check_options(readme, program)
        failures = (option_failures + check_setup(readme, program, accepted)
                    + check_example(readme, program) + check_messages(readme, program))
    print("\n".join(failures) or "README.md: set-up commands, options, example and messages hold")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
