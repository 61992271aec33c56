#!/usr/bin/env python3
"""Makes the page into one HTML file that works opened straight from the disk:
the style sheet, the icon, the ZIP library and the page's scripts inline, and
the worker's script (the two cores, with SIMD and without, their WebAssembly
embedded, then the reading, the counting and worker.js) in a script block that the page
starts its worker from. It has no manifest and no service worker: neither
works from the disk.

Usage: make_single_file.py SITE_FOLDER EMBEDDED_CORE_JS EMBEDDED_PORTABLE_CORE_JS OUTPUT_HTML
  SITE_FOLDER holds the page's files as served (its scripts with the build's
  name, the ZIP library).
"""

import base64
import re
import sys
from pathlib import Path

# Inline scripts and styles, and the worker from a blob: URL, nothing else.
SINGLE_FILE_POLICY = (
    "default-src 'none'; script-src 'unsafe-inline' 'wasm-unsafe-eval' blob:; "
    "style-src 'unsafe-inline'; img-src data:; connect-src data:; worker-src blob:; "
    "object-src 'none'; base-uri 'none'; form-action 'none'"
)
SCRIPT = re.compile(r'<script src="([^"]+)"></script>')


def replace_once(text: str, old: str, new: str) -> str:
    if text.count(old) != 1:
        sys.exit(f"make_single_file.py: expected one {old!r} in index.html")
    return text.replace(old, new)


def inline_block(tag: str, body: str, attributes: str = "") -> str:
    # Nothing in the body may end the block early.
    if f"</{tag}" in body.lower():
        sys.exit(f"make_single_file.py: '</{tag}' inside an inline {tag}")
    return f"<{tag}{attributes}>\n{body}\n</{tag}>"


def main() -> None:
    site, core, portable_core, output = (Path(argument) for argument in sys.argv[1:5])
    page = (site / "index.html").read_text(encoding="utf-8")
    policy_start = page.index('content="', page.index("Content-Security-Policy")) + len('content="')
    policy_end = page.index('"', policy_start)
    page = page[:policy_start] + SINGLE_FILE_POLICY + page[policy_end:]
    icon = base64.b64encode((site / "icon.svg").read_bytes()).decode("ascii")
    page = replace_once(page, '<link rel="icon" href="icon.svg" type="image/svg+xml">',
                        f'<link rel="icon" href="data:image/svg+xml;base64,{icon}">')
    page = replace_once(page, '<link rel="manifest" href="manifest.webmanifest">\n', "")
    page = replace_once(page, '<link rel="stylesheet" href="style.css">',
                        inline_block("style", (site / "style.css").read_text(encoding="utf-8")))
    scripts = SCRIPT.findall(page)
    if not scripts:
        sys.exit("make_single_file.py: no script in index.html")
    for name in scripts:
        page = replace_once(page, f'<script src="{name}"></script>',
                            inline_block("script", (site / name).read_text(encoding="utf-8")))
    # The worker's script stands before the page's first script, which may
    # start the worker as it runs.
    worker = "\n".join(script.read_text(encoding="utf-8")
                       for script in (core, portable_core, site / "reading.js", site / "counting.js",
                                      site / "worker.js"))
    first = page.index("<script>")
    page = (page[:first] + inline_block("script", worker, ' type="text/plain" id="worker-source"')
            + "\n" + page[first:])
    output.write_text(page, encoding="utf-8")


if __name__ == "__main__":
    main()
