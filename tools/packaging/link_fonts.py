#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Replaces, in a staged asset tree, each font copied unchanged from a Debian font package with
a relative link to that package's file (the package depends on it), and drops the licence
copies beside them: the copyright file covers every font. A font the build changed (condensed)
stays a file of its own.

    link_fonts.py --fonts assets/fonts.tsv --dir debian/tmp/usr/share/movrik-kota/assets/fonts \\
        --installed /usr/share/movrik-kota/assets/fonts"""

import argparse
import glob
import os


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--fonts", required=True)
    ap.add_argument("--dir", required=True)
    ap.add_argument("--installed", required=True, help="where --dir will be once installed")
    a = ap.parse_args()
    with open(a.fonts, encoding="utf-8") as f:
        rows = [l.rstrip("\n").split("\t") for l in f if l.strip() and not l.startswith("#")]
    for cols in rows:
        name, source = cols[0], cols[1]
        changed = any(c.startswith("condense=") for c in cols[3:])
        path = os.path.join(a.dir, name)
        if changed:
            continue
        if not os.path.isfile(path):
            raise SystemExit("link_fonts.py: %s is not in the staged tree" % path)
        os.remove(path)
        os.symlink(os.path.relpath(source, a.installed), path)
    for lic in glob.glob(os.path.join(a.dir, "*-LICENSE.txt")):
        os.remove(lic)


if __name__ == "__main__":
    main()
