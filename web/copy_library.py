#!/usr/bin/env python3
"""Copies a library's browser build from its npm package into the site, with
the package's name, version and licence on top: the minified build carries
none of them, and its licence asks that they go with every copy.

Usage: copy_library.py PACKAGE_FOLDER BUILD_IN_PACKAGE OUTPUT_JS
"""

import json
import sys
from pathlib import Path


def main() -> None:
    package, build, output = Path(sys.argv[1]), sys.argv[2], Path(sys.argv[3])
    about = json.loads((package / "package.json").read_text(encoding="utf-8"))
    licence = (package / "LICENSE").read_text(encoding="utf-8").strip()
    if "*/" in licence:
        sys.exit("copy_library.py: '*/' in the licence would end its comment")
    header = f"/*! {about['name']} {about['version']}\n{licence}\n*/\n"
    output.write_text(header + (package / build).read_text(encoding="utf-8"), encoding="utf-8")


if __name__ == "__main__":
    main()
