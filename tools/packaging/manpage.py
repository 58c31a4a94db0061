#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Writes the program's manual page from its --help text, so the two never disagree.

    manpage.py --program EXE --name NAME --section 6 --version V --date YYYY-MM-DD \\
        --summary "one line" --description "a paragraph" [--file "PATH|what it is"]... \\
        --out NAME.6.gz

An --out ending in .gz is compressed as Debian wants manual pages (gzip -9, no name or time).

The help text is read as the program prints it: a "Usage:" line, option lines ("  --opt ARG
  what it does", continued on lines indented to the text column), then titled blocks ("Script
lines (...):" and its items) and closing sentences."""

import argparse
import gzip
import os
import re
import subprocess


def roff(text):
    """Escapes text for roff: backslashes, leading dots and quotes, and hyphens."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    if text.startswith((".", "'")):
        text = "\\&" + text
    return text


def items(lines):
    """(term, description) pairs from lines like '  term   description' and their continuations."""
    out = []
    for line in lines:
        body = line.strip()
        if not body:
            continue
        indent = len(line) - len(line.lstrip())
        parts = re.split(r"\s{2,}", body, maxsplit=1)
        if out and indent > 4:
            out[-1][1].append(body)  # a continuation of the item above
        else:
            out.append([parts[0], [parts[1]] if len(parts) > 1 else []])
    return out


def main():
    ap = argparse.ArgumentParser()
    for opt in ("--program", "--name", "--section", "--version", "--date", "--summary",
                "--description", "--out"):
        ap.add_argument(opt, required=True)
    ap.add_argument("--file", action="append", default=[], help="a FILES entry: 'PATH|what it is'")
    a = ap.parse_args()
    help_text = subprocess.run([a.program, "--help"], check=True, capture_output=True, text=True)
    text = help_text.stdout.rstrip("\n").split("\n")

    usage = [l for l in text if l.startswith("Usage:")]
    if not usage:
        raise SystemExit("manpage.py: the help text has no Usage line")
    synopsis = usage[0][len("Usage:"):].strip()

    # Blocks are separated by blank lines: the usage line, the options, then titled blocks.
    blocks, current = [], []
    for line in text[text.index(usage[0]) + 1:]:
        if line.strip():
            current.append(line)
        elif current:
            blocks.append(current)
            current = []
    if current:
        blocks.append(current)

    out = ['.TH %s %s "%s" "%s %s" "Games"' % (a.name.upper(), a.section, a.date, a.name, a.version),
           ".SH NAME", "%s \\- %s" % (roff(a.name), roff(a.summary)),
           ".SH SYNOPSIS", ".B %s" % roff(a.name)]
    out.append(roff(synopsis.split(" ", 1)[1]) if " " in synopsis else "")
    out += [".SH DESCRIPTION", roff(a.description)]
    for block in blocks:
        title = block[0] if not block[0].startswith(" ") else None
        if title is None:
            out.append(".SH OPTIONS")
            entries = items(block)
        elif title.endswith(":"):
            name = re.sub(r"\s*\(.*\)", "", title[:-1]).upper()
            note = re.search(r"\((.*)\)", title)
            out.append(".SH %s" % roff(name))
            if note:
                out.append(roff(note.group(1)[0].upper() + note.group(1)[1:] + "."))
            entries = items(block[1:])
        else:
            out.append(".SH CONTROLS")
            out += [roff(l.strip()) + "\n.br" for l in block]
            continue
        for term, desc in entries:
            out += [".TP", "\\fB%s\\fR" % roff(term), roff(" ".join(desc))]
    if a.file:
        out.append(".SH FILES")
        for row in a.file:
            path, what = row.split("|", 1)
            out += [".TP", "\\fI%s\\fR" % roff(path), roff(what)]
    data = ("\n".join(out) + "\n").encode("utf-8")
    if a.out.endswith(".gz"):
        data = gzip.compress(data, compresslevel=9, mtime=0)
    tmp = a.out + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, a.out)


if __name__ == "__main__":
    main()
