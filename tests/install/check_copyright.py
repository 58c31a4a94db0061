#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Checks that a machine-readable copyright file covers every file of the trees it is given,
each under a licence that can be its own, and that every font shipped changed keeps none of
its original's names (the IPA Font License and the OFL reserve them).

    check_copyright.py --copyright FILE --fonts assets/fonts.tsv --tree LABEL=DIR [--tree ...]
                       [--packed-fonts DIR]

A file DIR/a/b is matched as LABEL/a/b against the Files patterns (the last match wins, as the
format says). Pictures and sounds must fall under CC-BY-4.0, fonts under a font licence, and
the browser program under the licences of the libraries it links. --packed-fonts names the
fonts packed into the browser page's data file. Prints every fault and exits 1 if there is one."""

import argparse
import fnmatch
import os
import re
import sys

FONT_LICENCES = {"OFL-1.1", "IPA"}
WEB_PROGRAM_LICENCES = {"Expat", "Zlib", "FTL", "Libpng"}


def paragraphs(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    out = []
    for block in re.split(r"\n[ \t]*\n", text.strip("\n")):
        fields, key = {}, None
        for line in block.split("\n"):
            if line.startswith((" ", "\t")) and key:
                fields[key] += "\n" + line.strip()
            elif ":" in line:
                key, value = line.split(":", 1)
                fields[key] = value.strip()
        out.append(fields)
    return out


def licences(expr):
    return set(re.split(r"\s+(?:and|or)\s+", expr.strip()))


def font_names(path):
    from fontTools.ttLib import TTFont
    font = TTFont(path, lazy=True)
    return {str(r).strip() for r in font["name"].names if r.nameID in (1, 4, 6, 16)}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--copyright", required=True)
    ap.add_argument("--fonts", required=True)
    ap.add_argument("--tree", action="append", default=[])
    ap.add_argument("--packed-fonts")
    a = ap.parse_args()
    faults = []

    paras = paragraphs(a.copyright)
    if not paras or not paras[0].get("Format", "").startswith("https://www.debian.org/doc/packaging-manuals/copyright-format/1.0"):
        faults.append("the file is not in the machine-readable format")
    files = [p for p in paras if "Files" in p]
    texts = {p["License"].split("\n")[0] for p in paras if "License" in p and "Files" not in p}
    for p in files:
        if "Copyright" not in p or "License" not in p:
            faults.append("Files: %s lacks Copyright or License" % p["Files"].split()[0])
            continue
        for name in licences(p["License"].split("\n")[0]):
            if name not in texts:
                faults.append("no text for the licence %s (Files: %s)" % (name, p["Files"].split()[0]))
    if not files or files[0]["Files"].split() != ["*"]:
        faults.append("the first Files paragraph does not cover every file (Files: *)")

    def licence_of(rel):
        found = None
        for p in files:
            if any(fnmatch.fnmatchcase(rel, pat) for pat in p["Files"].split()):
                found = p
        return licences(found["License"].split("\n")[0]) if found and "License" in found else set()

    with open(a.fonts, encoding="utf-8") as f:
        originals = {c[0]: c[1] for c in (l.rstrip("\n").split("\t") for l in f)
                     if c[0] and not c[0].startswith("#")}

    def check_font(path, name, where):
        if name not in originals:
            faults.append("%s: a font that assets/fonts.tsv does not name" % where)
            return
        with open(path, "rb") as f, open(originals[name], "rb") as g:
            if f.read() == g.read():
                return  # an unchanged copy keeps its name, as it should
        kept = font_names(path) & font_names(originals[name])
        if kept:
            faults.append("%s is changed from %s but keeps its name %s"
                          % (where, originals[name], ", ".join(sorted(kept))))

    seen = 0
    for tree in a.tree:
        label, root = tree.split("=", 1)
        for dirpath, dirnames, names in os.walk(root):
            for name in names:
                path = os.path.join(dirpath, name)
                rel = label + "/" + os.path.relpath(path, root)
                seen += 1
                lic = licence_of(rel)
                ext = os.path.splitext(name)[1].lower()
                if os.path.islink(path):
                    target = os.path.realpath(path)
                    if ext in (".ttf", ".otf") and not (target.startswith("/usr/share/fonts/")
                                                       and os.path.isfile(target)):
                        faults.append("%s links to %s, not to an installed font" % (rel, target))
                    continue
                if ext in (".ttf", ".otf"):
                    if not lic & FONT_LICENCES:
                        faults.append("%s: a font under %s" % (rel, " and ".join(sorted(lic))))
                    check_font(path, name, rel)
                elif ext in (".png", ".wav", ".ogg", ".svg") and "CC-BY-4.0" not in lic:
                    faults.append("%s: a picture or sound not under CC-BY-4.0 (%s)"
                                  % (rel, " and ".join(sorted(lic))))
                elif ext == ".wasm" and not WEB_PROGRAM_LICENCES <= lic:
                    faults.append("%s lacks the licences of the libraries it links: %s"
                                  % (rel, " ".join(sorted(WEB_PROGRAM_LICENCES - lic))))
                elif ext == ".data" and not {"CC-BY-4.0"} | FONT_LICENCES <= lic:
                    faults.append("%s packs pictures and fonts but is under %s" % (rel, lic))
    if a.packed_fonts:
        for name in sorted(os.listdir(a.packed_fonts)):
            if name.endswith((".ttf", ".otf")):
                check_font(os.path.join(a.packed_fonts, name), name, "packed font " + name)
    if seen == 0 and a.tree:
        faults.append("no files in %s" % ", ".join(a.tree))
    for f in faults:
        print("check_copyright: " + f, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
