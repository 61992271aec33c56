#!/usr/bin/env python3
"""Makes the page into one HTML file that works opened straight from the disk:
the style sheet, the icon, the ZIP library and the page's script inline, and
the worker's script (the two cores, with SIMD and without, their WebAssembly
embedded, then worker.js) in a script block that the page starts its worker
from. It has no manifest and no service worker: neither works from the disk.

Usage: make_single_file.py WEB_FOLDER EMBEDDED_CORE_JS EMBEDDED_PORTABLE_CORE_JS ZIP_LIBRARY_JS
       OUTPUT_HTML
"""

import base64
import sys
from pathlib import Path

# Inline scripts and styles, and the worker from a blob: URL, nothing else.
SINGLE_FILE_POLICY = (
    "default-src 'none'; script-src 'unsafe-inline' 'wasm-unsafe-eval' blob:; "
    "style-src 'unsafe-inline'; img-src data:; connect-src data:; worker-src blob:; "
    "object-src 'none'; base-uri 'none'; form-action 'none'"
)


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
    web, core, portable_core, library, output = (Path(argument) for argument in sys.argv[1:6])
    page = (web / "index.html").read_text(encoding="utf-8")
    policy_start = page.index('content="', page.index("Content-Security-Policy")) + len('content="')
    policy_end = page.index('"', policy_start)
    page = page[:policy_start] + SINGLE_FILE_POLICY + page[policy_end:]
    icon = base64.b64encode((web / "icon.svg").read_bytes()).decode("ascii")
    page = replace_once(page, '<link rel="icon" href="icon.svg" type="image/svg+xml">',
                        f'<link rel="icon" href="data:image/svg+xml;base64,{icon}">')
    page = replace_once(page, '<link rel="manifest" href="manifest.webmanifest">\n', "")
    page = replace_once(page, '<script src="fflate.js"></script>',
                        inline_block("script", library.read_text(encoding="utf-8")))
    page = replace_once(page, '<link rel="stylesheet" href="style.css">',
                        inline_block("style", (web / "style.css").read_text(encoding="utf-8")))
    worker = "\n".join(script.read_text(encoding="utf-8")
                       for script in (core, portable_core, web / "worker.js"))
    page = replace_once(page, '<script src="app.js"></script>',
                        inline_block("script", worker, ' type="text/plain" id="worker-source"') + "\n"
                        + inline_block("script", (web / "app.js").read_text(encoding="utf-8")))
    output.write_text(page, encoding="utf-8")


if __name__ == "__main__":
    main()
