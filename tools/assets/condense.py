# SPDX-License-Identifier: MIT
"""Horizontally condensed copy of a TrueType font, renamed (the source's licence reserves its
name for the original). Hinting is dropped: its instructions assume the original widths."""

import io

from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import ttProgram


def condense(source, factor, family):
    font = TTFont(source, recalcTimestamp=False)
    glyf = font["glyf"]
    for name in font.getGlyphOrder():
        g = glyf[name]
        if g.isComposite():
            for c in g.components:
                c.x = int(round(c.x * factor))
        elif g.numberOfContours > 0:
            g.coordinates.scale((factor, 1.0))
            g.coordinates.toInt()
        if hasattr(g, "program"):
            g.program = ttProgram.Program()
            g.program.fromBytecode(b"")
        g.recalcBounds(glyf)
    hmtx = font["hmtx"]
    for name, (adv, lsb) in list(hmtx.metrics.items()):
        g = glyf[name]
        hmtx.metrics[name] = (int(round(adv * factor)), g.xMin if g.numberOfContours else int(round(lsb * factor)))
    for t in ("cvt ", "fpgm", "prep"):
        if t in font:
            del font[t]
    font["head"].xMin = int(round(font["head"].xMin * factor))
    font["head"].xMax = int(round(font["head"].xMax * factor))
    font["hhea"].advanceWidthMax = max(a for a, _ in hmtx.metrics.values())
    font["OS/2"].xAvgCharWidth = int(round(font["OS/2"].xAvgCharWidth * factor))
    # Installable: the OFL lets anyone embed the font, so the copy does not keep the
    # original's "editable embedding only" flag.
    font["OS/2"].fsType = 0
    names = font["name"]
    for rec in names.names:
        if rec.nameID in (1, 16):
            rec.string = family
        elif rec.nameID in (3, 4):
            rec.string = family + " Regular"
        elif rec.nameID == 6:
            rec.string = family.replace(" ", "") + "-Regular"
        elif rec.nameID == 19:
            rec.string = "12:34"
    out = io.BytesIO()
    font.save(out)
    return out.getvalue()
