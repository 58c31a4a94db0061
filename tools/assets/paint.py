# SPDX-License-Identifier: MIT
"""Drawing helpers shared by the picture generators: gradients, anti-aliased shapes, glows,
fitted text and the cabinet's button styles. Everything is deterministic (no randomness
without a fixed seed), so a rebuild gives the same bytes."""

import math
import random

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

# Fonts used to paint labels into pictures (the same Debian packages that ship the game's fonts).
FONT_FILES = {
    "gothic": "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "pgothic": "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
    "mincho": "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf",
    "didot": "/usr/share/fonts/opentype/didot/GFSDidot.otf",
    "didot_bold": "/usr/share/fonts/opentype/didot/GFSDidotBold.otf",
    "garamond": "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf",
    "garamond_bold": "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Bold.otf",
    "techno": "/usr/share/fonts/opentype/jura/Jura-Bold.otf",
    "techno_medium": "/usr/share/fonts/opentype/jura/Jura-Medium.otf",
    # small captions: a bold gothic (Japanese and Latin) and a narrow bold Latin, whose strokes
    # stay whole at 11 pixels where the thinner faces break up
    "gothic_bold": "/usr/share/fonts/opentype/mplus/Mplus1-Bold.otf",
    "narrow_bold": "/usr/share/fonts/opentype/mplus/MplusCodeLatin50-Bold.otf",
    "sans_bold": "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "sans": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "seg": "/usr/share/fonts/truetype/dseg/DSEG7Classic-Bold.ttf",
    "seg14": "/usr/share/fonts/truetype/dseg/DSEG14Classic-Bold.ttf",
}

# The cabinet palette.
BLACK = (10, 8, 14)
CABINET = (22, 16, 28)
CABINET_HI = (52, 40, 62)
GOLD_HI = (255, 240, 170)
GOLD = (232, 184, 60)
GOLD_LO = (132, 84, 12)
RED_HI = (255, 92, 92)
RED = (214, 16, 40)
RED_LO = (96, 0, 18)
NEON_GREEN = (0, 255, 51)
NEON_PINK = (255, 0, 88)
NEON_ORANGE = (255, 119, 0)
NEON_CYAN = (40, 230, 255)
WHITE = (255, 255, 255)

_font_cache = {}


def font(kind, size):
    key = (kind, int(size))
    if key not in _font_cache:
        _font_cache[key] = ImageFont.truetype(FONT_FILES[kind], int(size))
    return _font_cache[key]


def new(w, h, color=(0, 0, 0, 0)):
    return Image.new("RGBA", (w, h), color)


def lerp(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def ramp(stops, t):
    """Colour at t in [0, 1] along a list of (position, colour) stops."""
    if t <= stops[0][0]:
        return stops[0][1]
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if t <= p1:
            return lerp(c0, c1, (t - p0) / (p1 - p0) if p1 > p0 else 0)
    return stops[-1][1]


def vgrad(w, h, stops):
    """Vertical gradient, top (t=0) to bottom (t=1); stops hold RGB or RGBA colours."""
    col = Image.new("RGBA", (1, h))
    px = col.load()
    for y in range(h):
        c = ramp(stops, y / max(1, h - 1))
        px[0, y] = c if len(c) == 4 else c + (255,)
    return col.resize((w, h), Image.NEAREST)


def hgrad(w, h, stops):
    row = Image.new("RGBA", (w, 1))
    px = row.load()
    for x in range(w):
        c = ramp(stops, x / max(1, w - 1))
        px[x, 0] = c if len(c) == 4 else c + (255,)
    return row.resize((w, h), Image.NEAREST)


def rgrad(w, h, stops, cx=None, cy=None, radius=None):
    """Radial gradient around (cx, cy); t = distance / radius."""
    cx = w / 2 if cx is None else cx
    cy = h / 2 if cy is None else cy
    radius = radius or math.hypot(w, h) / 2
    # Paint at a quarter of the size and scale up: smooth enough and fast.
    sw, sh = max(1, w // 4), max(1, h // 4)
    small = Image.new("RGBA", (sw, sh))
    px = small.load()
    for y in range(sh):
        for x in range(sw):
            d = math.hypot(x * 4 + 2 - cx, y * 4 + 2 - cy) / radius
            c = ramp(stops, min(1.0, d))
            px[x, y] = c if len(c) == 4 else c + (255,)
    return small.resize((w, h), Image.BILINEAR)


def mask_shape(w, h, draw_fn, ss=4):
    """Anti-aliased L mask: draw_fn(draw, scale) paints white shapes at ss times the size."""
    big = Image.new("L", (w * ss, h * ss), 0)
    draw_fn(ImageDraw.Draw(big), ss)
    return big.resize((w, h), Image.LANCZOS)


def rrect_mask(w, h, r, inset=0, ss=4):
    def fn(d, s):
        d.rounded_rectangle(
            [inset * s, inset * s, (w - inset) * s - 1, (h - inset) * s - 1],
            radius=max(0, r - inset) * s,
            fill=255,
        )

    return mask_shape(w, h, fn, ss)


def ellipse_mask(w, h, box, ss=4):
    def fn(d, s):
        d.ellipse([box[0] * s, box[1] * s, box[2] * s - 1, box[3] * s - 1], fill=255)

    return mask_shape(w, h, fn, ss)


def poly_mask(w, h, points, ss=4):
    def fn(d, s):
        d.polygon([(x * s, y * s) for x, y in points], fill=255)

    return mask_shape(w, h, fn, ss)


def fill(img, mask, paint):
    """Composite paint (a colour or an RGBA image of img's size) through mask onto img."""
    if isinstance(paint, tuple):
        paint = Image.new("RGBA", img.size, paint if len(paint) == 4 else paint + (255,))
    layer = paint.copy()
    a = ImageChops.multiply(layer.getchannel("A"), mask)
    layer.putalpha(a)
    img.alpha_composite(layer)


_edge_windows = {}


def _edge_window(size, width):
    """L mask rising smoothly from 0 at the picture's border to 255 at `width` inside it."""
    key = (size, int(width))
    if key not in _edge_windows:
        w, h = size
        n = max(1, int(width))

        def ramp1d(length):
            row = []
            for i in range(length):
                t = min(1.0, (min(i, length - 1 - i) + 0.5) / n)
                row.append(int(round(255 * t * t * (3 - 2 * t))))
            return row

        col = Image.new("L", (1, h))
        col.putdata(ramp1d(h))
        row = Image.new("L", (w, 1))
        row.putdata(ramp1d(w))
        _edge_windows[key] = ImageChops.multiply(col.resize((w, h)), row.resize((w, h)))
    return _edge_windows[key]


def glow(img, mask, color, radius, strength=1.0):
    """Soft coloured halo from a mask, composited under whatever is drawn next."""
    m = mask.filter(ImageFilter.GaussianBlur(radius))
    if strength != 1.0:
        m = m.point(lambda v: min(255, int(v * strength)))
    # A halo never ends in a hard line at the picture's edge: it dies away within the last
    # few radii before the border, whatever margin the painter left.
    m = ImageChops.multiply(m, _edge_window(img.size, 2.5 * radius))
    layer = Image.new("RGBA", img.size, color + (0,))
    layer.putalpha(m)
    img.alpha_composite(layer)


def text_mask(size, xy, s, fnt, anchor="mm", spacing=4, align="center", stroke=0):
    m = Image.new("L", size, 0)
    ImageDraw.Draw(m).multiline_text(
        xy, s, font=fnt, fill=255, anchor=anchor, spacing=spacing, align=align, stroke_width=stroke
    )
    return m


def fit_font(kind, s, max_w, max_h, start):
    size = int(start)
    d = ImageDraw.Draw(Image.new("L", (4, 4)))
    while size > 6:
        f = font(kind, size)
        b = d.multiline_textbbox((0, 0), s, font=f, anchor="mm", spacing=size // 6, align="center")
        if b[2] - b[0] <= max_w and b[3] - b[1] <= max_h:
            return f
        size -= 1
    return font(kind, size)


# Every caption painted since the list was last cleared: (text, face, size in picture pixels).
# A picture's captions are measured on screen by painting it once more with one caption's
# letters left out (LEAVE_OUT holds its index in this list, or -1).
CAPTIONS = []
LEAVE_OUT = [-1]


def label(img, xy, s, kind, size, paint, max_w=None, max_h=None, stroke=0, stroke_paint=None,
          shadow=None, halo=None, anchor="mm", bold=0, caption=True):
    """Text centred on xy, shrunk to fit max_w x max_h; paint is a colour or a gradient image.
    shadow=(dx, dy, colour), halo=(colour, radius). `bold` thickens the letters by that many
    pixels (small captions, whose strokes would otherwise thin out to grey on a phone). Not a
    `caption`: a logo or a glyph drawn as art, not read as words."""
    w, h = img.size
    f = fit_font(kind, s, max_w or w * 4, max_h or h * 4, size) if (max_w or max_h) else font(kind, size)
    sp = max(2, f.size // 6)
    leave_out = False
    if caption and any(c.isalpha() for c in s):  # words, not a lone "7" or "?" drawn as a symbol
        CAPTIONS.append((s, kind, f.size))
        leave_out = len(CAPTIONS) - 1 == LEAVE_OUT[0]
    if halo:
        glow(img, text_mask(img.size, xy, s, f, anchor, sp, stroke=stroke + 1), halo[0], halo[1])
    if shadow:
        dx, dy, col = shadow
        fill(img, text_mask(img.size, (xy[0] + dx, xy[1] + dy), s, f, anchor, sp, stroke=stroke), col)
    if stroke:
        fill(img, text_mask(img.size, xy, s, f, anchor, sp, stroke=stroke + bold), stroke_paint or BLACK)
    if leave_out:  # its outline and shadow stay: they are what the letters stand out from
        return f
    m = text_mask(img.size, xy, s, f, anchor, sp, stroke=bold)
    if isinstance(paint, list):  # vertical gradient over the text's own height
        bb = m.getbbox() or (0, 0, w, h)
        g = new(w, h)
        g.paste(vgrad(bb[2] - bb[0], max(1, bb[3] - bb[1]), paint), (bb[0], bb[1]))
        paint = g
    fill(img, m, paint)
    return f


# The smallest caption painted into a picture the game draws at half scale (most of them): 18
# points, which is 11.25 pixels on the narrowest phone the game is made for (360 wide).
CAPTION_MIN = 36

GOLD_STOPS = [(0.0, GOLD_HI), (0.45, GOLD), (0.55, (200, 140, 30)), (1.0, GOLD_LO)]
RED_STOPS = [(0.0, RED_HI), (0.5, RED), (1.0, RED_LO)]
DARK_STOPS = [(0.0, CABINET_HI), (0.5, CABINET), (1.0, BLACK)]
CHROME_STOPS = [(0.0, (250, 250, 255)), (0.45, (160, 165, 180)), (0.55, (90, 94, 110)),
                (1.0, (210, 214, 228))]


def bevel_panel(img, box, r, body_stops, rim_stops=GOLD_STOPS, rim=None, gloss=True, shadow=True,
                gloss_alpha=110):
    """A rounded plate: drop shadow, metallic rim, gradient body and a top gloss."""
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    rim = rim if rim is not None else max(2, min(w, h) // 14)
    W, H = img.size
    if shadow:
        m = Image.new("L", (W, H), 0)
        m.paste(rrect_mask(w, h, r), (x0, y0 + max(2, h // 20)))
        glow(img, m, (0, 0, 0), max(2, h // 16), 1.2)
    outer = Image.new("L", (W, H), 0)
    outer.paste(rrect_mask(w, h, r), (x0, y0))
    g = new(W, H)
    g.paste(vgrad(w, h, rim_stops), (x0, y0))
    fill(img, outer, g)
    inner = Image.new("L", (W, H), 0)
    inner.paste(rrect_mask(w - 2 * rim, h - 2 * rim, max(1, r - rim)), (x0 + rim, y0 + rim))
    g = new(W, H)
    g.paste(vgrad(w - 2 * rim, h - 2 * rim, body_stops), (x0 + rim, y0 + rim))
    fill(img, inner, g)
    if gloss:
        gh = (h - 2 * rim) // 2
        gm = Image.new("L", (W, H), 0)
        gm.paste(rrect_mask(w - 2 * rim - 4, gh, max(1, r - rim - 2)), (x0 + rim + 2, y0 + rim + 2))
        gl = new(W, H)
        gl.paste(vgrad(w - 2 * rim - 4, gh, [(0.0, (255, 255, 255, gloss_alpha)), (1.0, (255, 255, 255, 0))]),
                 (x0 + rim + 2, y0 + rim + 2))
        fill(img, gm, gl)
    return (x0 + rim, y0 + rim, x1 - rim, y1 - rim)


def button(w, h, title, sub=None, style="red", r=None, title_kind="techno", sub_kind="gothic_bold",
           title_size=None, icon=None):
    """A labelled cabinet button. Styles: red, gold, dark, green, pink, steel."""
    img = new(w, h)
    r = r if r is not None else h // 3
    pad = max(3, h // 20)
    bodies = {
        # a deeper red than the plates' so that white letters stand out from its top half too
        "red": ([(0.0, (222, 40, 58)), (0.5, (180, 10, 34)), (1.0, RED_LO)], GOLD_STOPS, WHITE, WHITE),
        "gold": ([(0, GOLD_HI), (0.5, GOLD), (1, (170, 110, 20))], [(0, (120, 60, 0)), (1, (60, 20, 0))],
                 (60, 20, 0), [(0, (90, 10, 10)), (1, (40, 0, 0))]),
        "dark": (DARK_STOPS, GOLD_STOPS, WHITE, GOLD_HI),
        "green": ([(0, (90, 255, 140)), (0.5, (0, 170, 60)), (1, (0, 70, 20))], GOLD_STOPS, WHITE,
                  [(0, GOLD_HI), (1, GOLD)]),
        "pink": ([(0, (255, 120, 190)), (0.5, (220, 0, 110)), (1, (90, 0, 50))], GOLD_STOPS, WHITE,
                 [(0, GOLD_HI), (1, GOLD)]),
        "steel": ([(0, (70, 76, 90)), (0.5, (44, 48, 60)), (1, (24, 26, 32))], CHROME_STOPS,
                  (225, 225, 232), (225, 225, 232)),
    }
    body, rim, tcol, subcol = bodies[style]
    inner = bevel_panel(img, (pad, pad, w - pad, h - pad - max(2, h // 24)), r, body, rim, gloss_alpha=40)
    iw, ih = inner[2] - inner[0], inner[3] - inner[1]
    cx = (inner[0] + inner[2]) / 2
    if icon:
        icon(img, inner)
        return img
    dark_text = style == "gold"
    stroke_col = (255, 240, 200) if dark_text else (40, 0, 10)
    # The second line only where it can be read: at the smallest caption size or more, with
    # the title still that large above it. Otherwise the title alone says it.
    if sub:
        sf = fit_font(sub_kind, sub, iw * 0.9, ih * 0.4, max(CAPTION_MIN, ih * 0.24))
        if sf.size < CAPTION_MIN or ih < 110:
            sub = None
    if sub:
        top = ih - sf.size * 1.15  # the title's share of the button, above the second line
        ty = inner[1] + top * 0.55
        sy = inner[3] - sf.size * 0.66
        label(img, (cx, ty), title, title_kind, title_size or min(ih * 0.56, top * 0.86), tcol,
              max_w=iw * 0.9, max_h=top * 0.9, stroke=max(1, ih // 40), stroke_paint=stroke_col,
              shadow=(0, max(1, ih // 30), (0, 0, 0, 140)), bold=2)
        label(img, (cx, sy), sub, sub_kind, sf.size, subcol, max_w=iw * 0.9,
              stroke=max(1, ih // 60), stroke_paint=stroke_col, bold=1)
    else:
        label(img, (cx, inner[1] + ih * 0.52), title, title_kind, title_size or ih * 0.6, tcol,
              max_w=iw * 0.88, max_h=ih * 0.7, stroke=max(1, ih // 40), stroke_paint=stroke_col,
              shadow=(0, max(1, ih // 30), (0, 0, 0, 140)), bold=2)
    return img


def sparkle(img, x, y, size, color=(255, 255, 255), alpha=255):
    """A four-pointed glint."""
    W, H = img.size
    s = size
    pts = [(x, y - s), (x + s * 0.18, y - s * 0.18), (x + s, y), (x + s * 0.18, y + s * 0.18),
           (x, y + s), (x - s * 0.18, y + s * 0.18), (x - s, y), (x - s * 0.18, y - s * 0.18)]
    m = poly_mask(W, H, pts, ss=2)
    glow(img, m, color, max(1, size // 3))
    fill(img, m, color + (alpha,))


def rays(w, h, cx, cy, n, colors, radius, start=0.0, width_frac=0.5):
    """Sunburst wedges around (cx, cy) alternating through colors (RGBA)."""
    img = new(w, h)
    step = 2 * math.pi / n
    for i in range(n):
        a0 = start + i * step
        a1 = a0 + step * width_frac
        pts = [(cx, cy), (cx + math.cos(a0) * radius, cy + math.sin(a0) * radius),
               (cx + math.cos(a1) * radius, cy + math.sin(a1) * radius)]
        ImageDraw.Draw(img).polygon(pts, fill=colors[i % len(colors)])
    return img


def noise(w, h, seed, amount):
    """Fine grain as an RGBA overlay (seeded, so deterministic)."""
    rng = random.Random(seed)
    small = Image.new("L", (max(1, w // 2), max(1, h // 2)))
    small.putdata([rng.randrange(256) for _ in range(small.size[0] * small.size[1])])
    g = small.resize((w, h), Image.BILINEAR)
    layer = Image.new("RGBA", (w, h), (255, 255, 255, 0))
    layer.putalpha(g.point(lambda v: int(abs(v - 128) * amount / 128)))
    return layer


def scale_center(src, factor, size):
    """src scaled by factor and centred on a transparent canvas of size."""
    w, h = max(1, int(src.size[0] * factor)), max(1, int(src.size[1] * factor))
    s = src.resize((w, h), Image.LANCZOS)
    out = new(*size)
    out.alpha_composite(s, ((size[0] - w) // 2, (size[1] - h) // 2)) if w <= size[0] and h <= size[1] \
        else out.paste(s, ((size[0] - w) // 2, (size[1] - h) // 2), s)
    return out


def with_opacity(img, a):
    out = img.copy()
    out.putalpha(out.getchannel("A").point(lambda v: int(v * a)))
    return out
