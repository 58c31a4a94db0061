#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Writes the package's documents into OUT: the copyright file (the game's own part, then the
licence of every font the asset build copied in, from the <name>-LICENSE.txt files beside the
fonts) and the Debian changelog, compressed as Debian wants it (gzip -9, no name or time).

    debian_docs.py --copyright dist/copyright --changelog dist/changelog \\
        --fonts BUILD/assets/fonts --out BUILD/desktop"""

import argparse
import glob
import gzip
import os


def write(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def gzipped(data):
    return gzip.compress(data, compresslevel=9, mtime=0)


def main():
    ap = argparse.ArgumentParser()
    for opt in ("--copyright", "--changelog", "--fonts", "--out"):
        ap.add_argument(opt, required=True)
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)

    with open(a.copyright, encoding="utf-8") as f:
        parts = [f.read().rstrip("\n")]
    for path in sorted(glob.glob(os.path.join(a.fonts, "*-LICENSE.txt"))):
        font = os.path.basename(path)[: -len("-LICENSE.txt")]
        with open(path, encoding="utf-8") as f:
            parts.append("-" * 76 + "\nThe font %s:\n\n%s" % (font, f.read().rstrip("\n")))
    write(os.path.join(a.out, "copyright"), ("\n\n".join(parts) + "\n").encode("utf-8"))

    with open(a.changelog, "rb") as f:
        write(os.path.join(a.out, "changelog.Debian.gz"), gzipped(f.read()))


if __name__ == "__main__":
    main()
