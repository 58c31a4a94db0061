# SPDX-License-Identifier: MIT
"""One painter per picture name. Each painter gets the size from the manifest and returns an
RGBA image of exactly that size. Coordinates in comments are the game's (y up) where they come
from a layout; PIL's y runs down, so y_pil = height - y."""

import math
import random

from PIL import Image, ImageChops, ImageDraw, ImageFilter

from texts import tr

from paint import (BLACK, CABINET, CABINET_HI, CHROME_STOPS, DARK_STOPS, GOLD, GOLD_HI, GOLD_LO,
                   GOLD_STOPS, NEON_CYAN, NEON_GREEN, NEON_ORANGE, NEON_PINK, RED, RED_HI, RED_LO,
                   RED_STOPS, WHITE, CAPTION_MIN, bevel_panel, button, ellipse_mask, fill, fit_font,
                   font, glow, hgrad,
                   label, new, noise, poly_mask, rays, rgrad, rrect_mask, sparkle, text_mask,
                   vgrad, with_opacity)

PAINTERS = {}


def painter(*names):
    def reg(fn):
        for n in names:
            PAINTERS[n] = fn
        return fn

    return reg


def painted_by(motif, *args):
    """A painter that draws `motif` at the picture's size with these arguments."""
    return lambda w, h: motif(w, h, *args)


# ----------------------------------------------------------------------------------------------
# Shared motifs


def logo_art(w, h, glow_strength=1.0):
    """The game's logo: MOVRIK in gold over a red KOTA plate, with neon edges."""
    img = new(w, h)
    cx = w / 2
    top = h * 0.36
    label(img, (cx, top), "MOVRIK", "didot_bold", h * 0.42, [(0, GOLD_HI), (0.5, GOLD), (1, GOLD_LO)],
          max_w=w * 0.94, max_h=h * 0.5, stroke=max(2, h // 80), stroke_paint=(60, 20, 0),
          shadow=(0, h // 60, (0, 0, 0, 200)), halo=((255, 180, 40), h // 22), caption=False)
    pw, ph = int(w * 0.62), int(h * 0.30)
    px0, py0 = int(cx - pw / 2), int(h * 0.64)
    m = Image.new("L", (w, h), 0)
    m.paste(rrect_mask(pw, ph, ph // 2), (px0, py0))
    glow(img, m, NEON_PINK, h // 18, glow_strength)
    bevel_panel(img, (px0, py0, px0 + pw, py0 + ph), ph // 2, RED_STOPS, GOLD_STOPS, shadow=False)
    label(img, (cx, py0 + ph * 0.52), "K O T A", "techno", ph * 0.72, WHITE, max_w=pw * 0.8,
          max_h=ph * 0.8, stroke=max(1, h // 120), stroke_paint=(80, 0, 10), caption=False)
    for sx, sy, s in ((0.08, 0.16, 0.07), (0.93, 0.10, 0.05), (0.86, 0.62, 0.045), (0.14, 0.70, 0.04)):
        sparkle(img, int(w * sx), int(h * sy), int(h * s))
    return img


def cabinet_bg(w, h, seed):
    """Dark lacquered cabinet surface with a faint diagonal sheen and grain."""
    img = vgrad(w, h, [(0, (34, 24, 44)), (0.5, (18, 12, 24)), (1, (8, 6, 12))])
    sheen = new(w, h)
    d = ImageDraw.Draw(sheen)
    for i in range(-h, w, max(8, w // 24)):
        d.line([(i, h), (i + h, 0)], fill=(255, 255, 255, 6), width=max(2, w // 160))
    img.alpha_composite(sheen)
    img.alpha_composite(noise(w, h, seed, 10))
    return img


def gold_frame(img, box, r, width):
    x0, y0, x1, y1 = box
    W, H = img.size
    outer = Image.new("L", (W, H), 0)
    outer.paste(rrect_mask(x1 - x0, y1 - y0, r), (x0, y0))
    inner = Image.new("L", (W, H), 0)
    inner.paste(rrect_mask(x1 - x0 - 2 * width, y1 - y0 - 2 * width, max(1, r - width)),
                (x0 + width, y0 + width))
    ring = Image.composite(Image.new("L", (W, H), 0), outer, inner)
    g = new(W, H)
    g.paste(vgrad(x1 - x0, y1 - y0, GOLD_STOPS), (x0, y0))
    fill(img, ring, g)


def neon_rect(img, box, r, color, width, blur):
    x0, y0, x1, y1 = box
    W, H = img.size
    m = Image.new("L", (W, H), 0)
    ImageDraw.Draw(m).rounded_rectangle(box, radius=r, outline=255, width=width)
    glow(img, m, color, blur, 1.6)
    fill(img, m, lerp_white(color, 0.55))


def lerp_white(c, t):
    return tuple(int(c[i] + (255 - c[i]) * t) for i in range(3))


def bulbs(img, box, spacing, radius, colors=((255, 220, 120),)):
    """A row of marquee bulbs around a rectangle."""
    x0, y0, x1, y1 = box
    W, H = img.size
    pts = []
    x = x0
    while x <= x1:
        pts += [(x, y0), (x, y1)]
        x += spacing
    y = y0 + spacing
    while y < y1:
        pts += [(x0, y), (x1, y)]
        y += spacing
    m = Image.new("L", (W, H), 0)
    d = ImageDraw.Draw(m)
    for i, (px, py) in enumerate(pts):
        d.ellipse([px - radius, py - radius, px + radius, py + radius], fill=255)
    glow(img, m, colors[0], radius * 2, 1.2)
    fill(img, m, (255, 250, 225))


# ----------------------------------------------------------------------------------------------
# Splash and title


# ----------------------------------------------------------------------------------------------
# Surrounds: the art around a 768 x 1024 design where a screen is wider (landscape: wings left
# and right) or taller (tall phones: caps above and below). Each scene's art is painted once on
# a canvas that reaches that far, so that the pieces continue the picture in the middle; the
# pieces are kept at half resolution (the game draws them at scale 2: soft light, grain, glow).
SIDE = 640  # points a wing reaches past the design's side: 16:9 needs 526, 4:3 299
CAP = 160   # points a cap reaches past the design's top or bottom: 9:20 needs 128


def _surround_piece(canvas, name, cw, ch):
    """The piece of a surround `canvas` (the design in its middle, cw x ch) that `name` ends
    in: _L, _R (wings) or _T, _B (caps), halved."""
    W, H = canvas.size
    x0, y0 = (W - cw) // 2, (H - ch) // 2
    stem = name[:-len(".png")]
    box = {"_L": (0, y0, x0, y0 + ch), "_R": (x0 + cw, y0, W, y0 + ch),
           "_T": (x0, 0, x0 + cw, y0), "_B": (x0, y0 + ch, x0 + cw, H)}[stem[-2:]]
    piece = canvas.crop(box)
    return piece.resize((piece.size[0] // 2, piece.size[1] // 2), Image.LANCZOS)


_canvases = {}


def _canvas(key, make):
    if key not in _canvases:
        _canvases[key] = make()
    return _canvases[key]


def splash_canvas():
    W, H = 768 + 2 * SIDE, 1024 + 2 * CAP
    img = cabinet_bg(W, H, 1)
    cx, cy = W / 2, CAP + 1024 * 0.45
    img.alpha_composite(rgrad(W, H, [(0, (120, 20, 40, 200)), (0.6, (40, 0, 20, 60)), (1, (0, 0, 0, 0))],
                              cx=cx, cy=cy, radius=1024 * 0.6))
    img.alpha_composite(rays(W, H, cx, cy, 36, [(255, 200, 80, 20), (255, 255, 255, 0)], H * 1.4))
    logo = logo_art(640, 280)
    img.alpha_composite(logo, (int(cx) - 320, int(cy) - 140))
    label(img, (cx, CAP + 1024 * 0.66), "PACHISLOT FREEZE SIMULATOR", "techno", 26, GOLD_HI,
          halo=((255, 160, 0), 6))
    # The frame fits the 576-point column that every screen shows whole.
    neon_rect(img, (SIDE + 96 + 22, CAP + 34, SIDE + 768 - 96 - 22, CAP + 1024 - 34), 36, NEON_PINK, 4, 10)
    return img


@painter("Default-768x1024.png")
def p_splash(w, h):
    return _canvas("splash", splash_canvas).crop((SIDE, CAP, SIDE + w, CAP + h))


@painter("Default_Surround_L.png", "Default_Surround_R.png", "Default_Surround_T.png",
         "Default_Surround_B.png")
def p_splash_surround(w, h, name=""):
    return _surround_piece(_canvas("splash", splash_canvas), name, 768, 1024)


def title_canvas():
    # The title lays this over white at 30..100% and the result view prints black text on it,
    # so it stays light: champagne gold with soft rays and bokeh. No band crosses it: drifting,
    # a band would show as a seam near the top.
    W, h = 768 + 2 * SIDE, 1072
    img = vgrad(W, h, [(0, (255, 250, 236)), (0.5, (250, 236, 200)), (1, (238, 210, 150))])
    img.alpha_composite(rays(W, h, W / 2, h * 0.56, 48, [(255, 255, 255, 90), (255, 220, 140, 40)],
                             W * 0.75, width_frac=0.5))
    img.alpha_composite(rgrad(W, h, [(0, (255, 255, 255, 200)), (0.5, (255, 255, 255, 40)),
                                      (1, (255, 255, 255, 0))], cy=h * 0.56, radius=768 * 0.8))
    rng = random.Random(7)
    bok = new(W, h)
    d = ImageDraw.Draw(bok)
    for _ in range(70 * W // 768):
        x, y, r = rng.uniform(0, W), rng.uniform(0, h), rng.uniform(6, 40)
        c = rng.choice([(255, 200, 90), (255, 160, 120), (255, 235, 180)])
        d.ellipse([x - r, y - r, x + r, y + r], fill=c + (rng.randint(30, 80),))
    img.alpha_composite(bok.filter(ImageFilter.GaussianBlur(3)))
    return img


@painter("Title_Image_Bg.png")
def p_title_bg(w, h):
    return _canvas("title", title_canvas).crop((SIDE, 0, SIDE + w, h))


@painter("Title_Image_Surround_L.png", "Title_Image_Surround_R.png")
def p_title_surround(w, h, name=""):
    return _surround_piece(_canvas("title", title_canvas), name, 768, 1072)


def speaker(img, cx, cy, r):
    """A round speaker grille in a gold ring: rows of dark holes on a darker disc."""
    W, H = img.size
    fill(img, ellipse_mask(W, H, (cx - r - 10, cy - r - 10, cx + r + 10, cy + r + 10)), vgrad(W, H, GOLD_STOPS))
    fill(img, ellipse_mask(W, H, (cx - r, cy - r, cx + r, cy + r)),
         rgrad(W, H, [(0, (40, 30, 48)), (1, (10, 8, 14))], cx=cx, cy=cy - r * 0.3, radius=r * 1.4))
    holes = Image.new("L", (W, H), 0)
    d = ImageDraw.Draw(holes)
    step = 18
    for row, yy in enumerate(range(int(cy - r), int(cy + r), step)):
        for xx in range(int(cx - r), int(cx + r), step):
            hx = xx + (step // 2 if row % 2 else 0)
            if math.hypot(hx - cx, yy - cy) < r - 12:
                d.ellipse([hx - 5, yy - 5, hx + 5, yy + 5], fill=255)
    fill(img, holes, (0, 0, 0, 230))


def game_canvas():
    """The cabinet around the machine: its lacquer carried on past the pillars with the gold trim
    between display and lever, speaker grilles on each side, a hood above and a base below."""
    W, H = 768 + 2 * SIDE, 1024 + 2 * CAP
    top = CAP                  # the design's top edge
    seam = CAP + 1024 - 616    # where the lever's background starts
    img = new(W, H)
    img.alpha_composite(cabinet_bg(W, seam - top + 12, 3), (0, top))
    img.alpha_composite(cabinet_bg(W, H - seam, 5), (0, seam))
    img.alpha_composite(vgrad(W, 12, GOLD_STOPS), (0, seam))
    # The hood: darker lacquer with a row of bulbs and a gold lip over the banner.
    img.alpha_composite(cabinet_bg(W, top, 7), (0, 0))
    # fluted like the cabinet's crown: lit ridges that catch the bulbs' light
    flutes = new(W, top)
    for x in range(0, W, 36):
        flutes.alpha_composite(hgrad(36, top, [(0, (0, 0, 0, 0)), (0.5, (150, 120, 170, 90)), (1, (0, 0, 0, 0))]), (x, 0))
    img.alpha_composite(flutes, (0, 0))
    bulbs(img, (SIDE + 30, top - 52, SIDE + 768 - 30, top - 52), 44, 6)
    img.alpha_composite(vgrad(W, 10, GOLD_STOPS), (0, top - 10))
    # The base: a gold lip and a chrome kick plate under the tray.
    base = CAP + 1024
    img.alpha_composite(vgrad(W, H - base, [(0, (24, 18, 30)), (1, (4, 3, 6))]), (0, base))
    img.alpha_composite(vgrad(W, 10, GOLD_STOPS), (0, base))
    bevel_panel(img, (SIDE + 24, base + 30, SIDE + 768 - 24, base + 118), 24,
                [(0, (60, 60, 72)), (1, (16, 16, 22))], CHROME_STOPS, rim=6, gloss=False, shadow=False)
    # The wings: speakers in each side and a neon strip down the cabinet's edge.
    for side in (-1, 1):
        edge = SIDE if side < 0 else SIDE + 768
        cx = edge + side * 170
        speaker(img, cx, CAP + 1024 - 300, 120)
        speaker(img, cx, CAP + 190, 80)
        x = edge + side * 16
        m = Image.new("L", (W, H), 0)
        ImageDraw.Draw(m).line([(x, top + 24), (x, CAP + 1024 - 24)], fill=255, width=4)
        glow(img, m, NEON_PINK, 10, 1.2)
        fill(img, m, lerp_white(NEON_PINK, 0.5))
    return img


@painter("Game_Surround_L.png", "Game_Surround_R.png", "Game_Surround_T.png", "Game_Surround_B.png")
def p_game_surround(w, h, name=""):
    return _surround_piece(_canvas("game", game_canvas), name, 768, 1024)


@painter("Image_Logo.png")
def p_logo(w, h):
    return logo_art(w, h)


@painter("Btn_Menu_Start.png")
def p_btn_start(w, h):
    img = new(w, h)
    m = Image.new("L", (w, h), 0)
    # The body leaves a margin all round for its red glow to die away in.
    m.paste(rrect_mask(w - 44, h - 44, (h - 44) // 2), (22, 22))
    glow(img, m, (255, 60, 60), 8, 1.6)
    b = button(w - 36, h - 36, tr("pic.start"), tr("pic.start.sub"), "red", r=(h - 36) // 2)
    img.alpha_composite(b, (18, 18))
    return img


def medallion(w, h, title, sub, body, glyph):
    img = new(w, h)
    m = ellipse_mask(w, h, (10, 10, w - 10, h - 10))
    glow(img, m, (0, 0, 0), 8)
    fill(img, ellipse_mask(w, h, (6, 6, w - 6, h - 6)), vgrad(w, h, GOLD_STOPS))
    fill(img, ellipse_mask(w, h, (18, 18, w - 18, h - 18)), vgrad(w, h, body))
    gl = vgrad(w, h, [(0, (255, 255, 255, 120)), (0.5, (255, 255, 255, 0)), (1, (255, 255, 255, 0))])
    fill(img, ellipse_mask(w, h, (30, 22, w - 30, h * 0.6)), gl)
    glyph(img, w, h)
    label(img, (w / 2, h * 0.60), title, "techno", h * 0.2, WHITE, max_w=w * 0.7, stroke=2,
          stroke_paint=(40, 0, 10), shadow=(0, 2, (0, 0, 0, 160)), bold=2)
    # The second line only where it reads at the smallest caption size (the title says it too).
    if sub and fit_font("gothic_bold", sub, w * 0.66, h, CAPTION_MIN).size >= CAPTION_MIN:
        label(img, (w / 2, h * 0.77), sub, "gothic_bold", CAPTION_MIN, GOLD_HI, stroke=1,
              stroke_paint=(40, 0, 10), bold=1)
    return img


def glyph_grid(img, w, h):
    # three reels
    for i in range(3):
        x = w * (0.32 + 0.18 * i)
        fill(img, _box_mask(w, h, x - w * 0.07, h * 0.22, x + w * 0.07, h * 0.44, 4), (255, 240, 200))
        label(img, (x, h * 0.33), "7", "didot_bold", h * 0.17, RED)


def glyph_chart(img, w, h):
    for i, hh in enumerate((0.10, 0.16, 0.22)):
        x = w * (0.36 + 0.14 * i)
        fill(img, _box_mask(w, h, x - w * 0.05, h * (0.46 - hh), x + w * 0.05, h * 0.46, 3),
             (0, 255, 120) if i < 2 else (255, 240, 120))


def _box_mask(w, h, x0, y0, x1, y1, r):
    m = Image.new("L", (w, h), 0)
    mw, mh = int(x1 - x0), int(y1 - y0)
    m.paste(rrect_mask(max(1, mw), max(1, mh), r), (int(x0), int(y0)))
    return m


@painter("Btn_Menu_Mode.png")
def p_btn_mode(w, h):
    return medallion(w, h, tr("pic.mode"), tr("pic.mode.sub"), [(0, (255, 110, 60)), (0.5, (200, 20, 40)), (1, (90, 0, 20))],
                     glyph_grid)


@painter("Btn_Menu_Data.png")
def p_btn_data(w, h):
    return medallion(w, h, tr("pic.data"), tr("pic.data.sub"), [(0, (110, 120, 255)), (0.5, (40, 30, 160)), (1, (16, 8, 60))],
                     glyph_chart)


def dock(w, h, caption, draw_icon, body=DARK_STOPS):
    img = new(w, h)
    inner = bevel_panel(img, (6, 6, w - 6, h - 8), 30, body, GOLD_STOPS)
    draw_icon(img, w, h)
    # the caption on a darker strip of its own, clear of the icon's glow and the rim
    fill(img, _box_mask(w, h, 14, int(h * 0.63), w - 14, int(h * 0.89), 10), (8, 4, 12, 230))
    # On the strip the letters need no outline: one at this size smears them into one another.
    label(img, (w / 2, h * 0.765), caption, "narrow_bold", CAPTION_MIN, (255, 250, 226), max_w=w * 0.84,
          bold=1)
    return img


def icon_bird(img, w, h):
    # a stylised share arrow out of a box
    W, H = img.size
    m = Image.new("L", (W, H), 0)
    d = ImageDraw.Draw(m)
    cx, cy = w / 2, h * 0.40
    d.rounded_rectangle([cx - 30, cy - 10, cx + 30, cy + 30], radius=8, outline=255, width=7)
    d.polygon([(cx, cy - 40), (cx + 20, cy - 16), (cx + 7, cy - 16), (cx + 7, cy + 12), (cx - 7, cy + 12),
               (cx - 7, cy - 16), (cx - 20, cy - 16)], fill=255)
    glow(img, m, NEON_CYAN, 6)
    fill(img, m, (220, 250, 255))


def icon_star(img, w, h):
    W, H = img.size
    cx, cy, R, r = w / 2, h * 0.40, 34, 14
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = R if i % 2 == 0 else r
        pts.append((cx + math.cos(a) * rr, cy + math.sin(a) * rr))
    m = poly_mask(W, H, pts)
    glow(img, m, (255, 200, 0), 6)
    fill(img, m, vgrad(W, H, [(0.1, GOLD_HI), (0.5, GOLD)]))


def icon_gear(img, w, h):
    W, H = img.size
    cx, cy = w / 2, h * 0.40
    pts = []
    for i in range(32):
        a = i * math.pi / 16
        rr = 36 if (i // 2) % 2 == 0 else 26
        pts.append((cx + math.cos(a) * rr, cy + math.sin(a) * rr))
    m = poly_mask(W, H, pts)
    hole = ellipse_mask(W, H, (cx - 11, cy - 11, cx + 11, cy + 11))
    from PIL import ImageChops
    m = ImageChops.subtract(m, hole)
    glow(img, m, NEON_GREEN, 6)
    fill(img, m, (210, 255, 220))


def icon_globe(img, w, h):
    W, H = img.size
    cx, cy, r = w / 2, h * 0.40, 32
    m = Image.new("L", (W * 4, H * 4), 0)
    d = ImageDraw.Draw(m)
    s = 4
    d.ellipse([(cx - r) * s, (cy - r) * s, (cx + r) * s, (cy + r) * s], outline=255, width=6 * s)
    d.ellipse([(cx - r * 0.45) * s, (cy - r) * s, (cx + r * 0.45) * s, (cy + r) * s], outline=255, width=5 * s)
    d.line([(cx - r) * s, cy * s, (cx + r) * s, cy * s], fill=255, width=5 * s)
    d.line([cx * s, (cy - r) * s, cx * s, (cy + r) * s], fill=255, width=5 * s)
    m = m.resize((W, H), Image.LANCZOS)
    glow(img, m, NEON_CYAN, 6)
    fill(img, m, (220, 250, 255))


def icon_apps(img, w, h):
    W, H = img.size
    cx, cy = w / 2, h * 0.40
    cols = [NEON_PINK, NEON_GREEN, NEON_ORANGE, NEON_CYAN]
    for i in range(4):
        x = cx + (-20 if i % 2 == 0 else 20)
        y = cy + (-20 if i < 2 else 20)
        m = _box_mask(W, H, x - 16, y - 16, x + 16, y + 16, 8)
        glow(img, m, cols[i], 5)
        fill(img, m, lerp_white(cols[i], 0.3))


def icon_help(img, w, h):
    W, H = img.size
    cx, cy = w / 2, h * 0.40
    m = ellipse_mask(W, H, (cx - 34, cy - 34, cx + 34, cy + 34))
    glow(img, m, (255, 200, 0), 6)
    fill(img, m, vgrad(W, H, [(0.1, GOLD_HI), (0.5, GOLD)]))
    label(img, (cx, cy + 2), "?", "didot_bold", 58, (70, 20, 0))


# The dock's buttons: a caption under an icon.
for _name, _caption, _icon in (("Twitter", "SHARE", icon_bird), ("Review", "REVIEW", icon_star),
                               ("Config", "CONFIG", icon_gear), ("Web", "WEB", icon_globe),
                               ("App", "APPS", icon_apps), ("Help", "HELP", icon_help)):
    PAINTERS["Btn_Dock_%s.png" % _name] = painted_by(dock, _caption, _icon)


@painter("Bg_Password.png")
def p_password(w, h):
    # Drawn at opacity 0: only its rectangle matters, but keep it a proper picture.
    img = new(w, h)
    bevel_panel(img, (0, 0, w, h), 24, [(0, (30, 20, 40, 160)), (1, (10, 6, 14, 160))], GOLD_STOPS,
                gloss=False, shadow=False)
    for i in range(4):
        for j in range(3):
            cx, cy = w * (0.2 + 0.2 * i), h * (0.3 + 0.2 * j)
            fill(img, ellipse_mask(w, h, (cx - 8, cy - 8, cx + 8, cy + 8)), GOLD + (120,))
    return img


# ----------------------------------------------------------------------------------------------
# Machine panel


@painter("Image_Bnr_Area.png")
def p_banner(w, h):
    img = vgrad(w, h, [(0, (60, 8, 20)), (0.5, (30, 4, 12)), (1, (12, 2, 6))])
    img.alpha_composite(rgrad(w, h, [(0, (255, 40, 80, 90)), (1, (0, 0, 0, 0))], cy=h * 0.5,
                              radius=w * 0.5))
    bulbs(img, (18, 16, w - 18, h - 30), 36, 5)
    neon_rect(img, (40, 36, w - 40, h - 50), 20, NEON_PINK, 3, 8)
    label(img, (w / 2, h * 0.40), "MOVRIK  KOTA", "didot_bold", 84, [(0, GOLD_HI), (0.5, GOLD), (1, GOLD_LO)],
          stroke=2, stroke_paint=(60, 10, 0), halo=((255, 150, 0), 10))
    band = vgrad(w, 20, GOLD_STOPS)
    img.alpha_composite(band, (0, h - 20))
    return img


@painter("Image_Swipe_Trigger.png")
def p_trigger(w, h):
    img = new(w, h)
    m = Image.new("L", (w, h), 0)
    # tab with rounded bottom corners hanging from its top edge
    m.paste(rrect_mask(w - 8, h + 30, 28), (4, -34))
    g = vgrad(w, h, GOLD_STOPS)
    fill(img, m, g)
    m2 = Image.new("L", (w, h), 0)
    m2.paste(rrect_mask(w - 20, h + 30, 22), (10, -38))
    fill(img, m2, vgrad(w, h, [(0, (60, 10, 20)), (1, (20, 4, 8))]))
    label(img, (w / 2 - 40, h * 0.45), "MENU", "techno", CAPTION_MIN + 4, GOLD_HI, bold=2)
    pts = [(w / 2 + 50, h * 0.30), (w / 2 + 90, h * 0.30), (w / 2 + 70, h * 0.62)]
    pm = poly_mask(w, h, pts)
    glow(img, pm, NEON_PINK, 4)
    fill(img, pm, (255, 180, 200))
    return img


@painter("Image_Bg_Degital.png")
def p_bg_digital(w, h):
    img = cabinet_bg(w, h, 3)
    # Picture x = panel x + 96 (768 wide, centred on the 576 column); y_pil = 1024 - panel y.
    # Glass window behind the two counters (panel x 120..440, y 720..880).
    win = (96 + 112, 1024 - 888, 96 + 452, 1024 - 712)
    fill(img, _box_mask(w, h, win[0] - 14, win[1] - 14, win[2] + 14, win[3] + 14, 26),
         vgrad(w, h, GOLD_STOPS))
    fill(img, _box_mask(w, h, win[0] - 6, win[1] - 6, win[2] + 6, win[3] + 6, 20), (20, 10, 10))
    glass = vgrad(win[2] - win[0], win[3] - win[1], [(0, (16, 22, 20)), (1, (4, 6, 6))])
    gm = _box_mask(w, h, *win, 16)
    g = new(w, h)
    g.paste(glass, (win[0], win[1]))
    fill(img, gm, g)
    # faint scan lines on the glass
    sl = new(w, h)
    d = ImageDraw.Draw(sl)
    for y in range(win[1], win[3], 4):
        d.line([(win[0], y), (win[2], y)], fill=(0, 0, 0, 60))
    fill(img, gm, sl)
    # small captions beside the read-outs, in the clear between the bezel (ends at panel x 466)
    # and the column's edge (576)
    # (drawn at full scale: 18 pixels is the smallest caption on a 360-wide phone)
    label(img, (96 + 516, 1024 - 840), "TURBO\nLEFT", "narrow_bold", 20, (40, 230, 90), bold=1)
    label(img, (96 + 516, 1024 - 782), "GAME", "narrow_bold", 20, (255, 90, 140), bold=1)
    # mode plate under the window (mode label at panel (288, 678))
    plate = (96 + 120, 1024 - 700, 96 + 456, 1024 - 656)
    bevel_panel(img, plate, 22, [(0, (40, 20, 10)), (1, (10, 4, 2))], GOLD_STOPS, gloss=False, shadow=False)
    # red and gold side pillars with bulbs
    for x in (40, w - 40):
        fill(img, _box_mask(w, h, x - 14, 20, x + 14, h - 10, 14), vgrad(w, h, RED_STOPS))
        for y in range(50, h - 20, 44):
            bm = ellipse_mask(w, h, (x - 7, y - 7, x + 7, y + 7))
            glow(img, bm, (255, 210, 120), 8)
            fill(img, bm, (255, 248, 220))
    img.alpha_composite(vgrad(w, 14, GOLD_STOPS), (0, h - 14))
    return img


@painter("Image_Lever.png")
def p_lever(w, h):
    img = new(w, h)
    cx = w / 2
    # shaft
    shaft = _box_mask(w, h, cx - 22, h * 0.30, cx + 22, h - 20, 20)
    glow(img, shaft, (0, 0, 0), 8)
    fill(img, shaft, hgrad(w, h, [(0.0, (80, 84, 96)), (0.40, (250, 250, 255)), (0.50, (170, 175, 190)),
                                 (0.60, (90, 94, 110)), (1.0, (60, 62, 70))]))
    # base collar
    collar = _box_mask(w, h, cx - 60, h - 70, cx + 60, h - 6, 24)
    fill(img, collar, vgrad(w, h, [(0.85, (230, 230, 240)), (0.93, (120, 122, 136)), (1.0, (60, 60, 70))]))
    fill(img, collar, hgrad(w, h, [(0.3, (0, 0, 0, 0)), (0.5, (255, 255, 255, 60)), (0.7, (0, 0, 0, 0))]))
    # ball knob
    r = w * 0.38  # leaves room for the knob's glow at the sides
    cy = h * 0.26
    ball = ellipse_mask(w, h, (cx - r, cy - r, cx + r, cy + r))
    glow(img, ball, (255, 30, 60), 14, 1.3)
    fill(img, ball, rgrad(w, h, [(0, (255, 160, 170)), (0.35, (230, 20, 50)), (0.8, (110, 0, 20)),
                                 (1, (60, 0, 10))], cx=cx - r * 0.35, cy=cy - r * 0.4, radius=r * 1.5))
    hl = ellipse_mask(w, h, (cx - r * 0.55, cy - r * 0.75, cx + r * 0.1, cy - r * 0.3))
    fill(img, hl, (255, 255, 255, 170))
    label(img, (cx, cy + r * 0.15), "PUSH", "techno", r * 0.42, WHITE, stroke=2, stroke_paint=(90, 0, 10),
          bold=2)
    return img


@painter("Lever_Area.png")
def p_lever_area(w, h):
    # The game draws this button at opacity 0; it only marks the touch area of the lever.
    img = new(w, h)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([4, 4, w - 5, h - 5], radius=40, outline=NEON_GREEN + (160,), width=6)
    return img


@painter("Image_Bg_Lever.png")
def p_bg_lever(w, h):
    img = cabinet_bg(w, h, 5)
    cx = w / 2
    # Picture x = 2 * (panel x + 96); y_pil = h - 2 * panel y. The lever runs panel y 82..510.
    # Chrome-rimmed track plate.
    plate = (int(cx - 250), h - 2 * 560, int(cx + 250), h - 2 * 60)
    bevel_panel(img, plate, 120, [(0, (40, 28, 50)), (1, (14, 10, 18))], CHROME_STOPS, rim=14)
    slot = _box_mask(w, h, cx - 34, h - 2 * 520, cx + 34, h - 2 * 90, 34)
    fill(img, slot, hgrad(w, h, [(0.45, (0, 0, 0)), (0.5, (30, 30, 36)), (0.55, (0, 0, 0))]))
    fill(img, slot, (0, 0, 0, 200))
    # neon arrows and PULL captions beside the track
    for side in (-1, 1):
        x = cx + side * 330
        for k in range(3):
            y = h - 2 * (470 - k * 60)
            pts = [(x - 34, y), (x + 34, y), (x, y + 40)]
            m = poly_mask(w, h, pts)
            glow(img, m, NEON_ORANGE, 10, 1.4)
            fill(img, m, (255, 210, 160, 255 - k * 50))
        label(img, (x, h - 2 * 250), "LEVER", "techno", 44, GOLD_HI, halo=((255, 140, 0), 8))
    # side pillars carried on from the display
    for x in (80, w - 80):
        fill(img, _box_mask(w, h, x - 28, 0, x + 28, h - 40, 28), vgrad(w, h, RED_STOPS))
        for y in range(40, h - 60, 88):
            bm = ellipse_mask(w, h, (x - 14, y - 14, x + 14, y + 14))
            glow(img, bm, (255, 210, 120), 14)
            fill(img, bm, (255, 248, 220))
    # gold trim at the top edge, where the display background meets it
    img.alpha_composite(vgrad(w, 24, GOLD_STOPS), (0, 0))
    # tray at the bottom
    bevel_panel(img, (int(cx - 520), h - 150, int(cx + 520), h - 30), 40, [(0, (70, 70, 84)), (1, (20, 20, 26))],
                CHROME_STOPS, rim=10)
    label(img, (cx, h - 90), "FREEZE  CHALLENGE", "techno", 48, [(0, GOLD_HI), (1, GOLD)],
          halo=((255, 120, 0), 6))
    return img


@painter("SwipeWin_Btn_Config.png")
def p_swipe_cfg(w, h):
    return button(w, h, tr("pic.menuSet"), tr("pic.menuSet.sub"), "dark")


@painter("SwipeWin_Btn_Exit.png")
def p_swipe_exit(w, h):
    return button(w, h, tr("pic.menuExit"), tr("pic.menuExit.sub"), "red")


def toggle(w, h, caption, on, color):
    img = new(w, h)
    inner = bevel_panel(img, (4, 4, w - 4, h - 6), (h - 10) // 2, DARK_STOPS, GOLD_STOPS)
    ih = inner[3] - inner[1]
    # lamp
    lr = ih * 0.32
    lx = inner[2] - ih * 0.55 if on else inner[0] + ih * 0.55
    ly = (inner[1] + inner[3]) / 2
    lm = ellipse_mask(w, h, (lx - lr, ly - lr, lx + lr, ly + lr))
    if on:
        # The lamp's halo stays inside the switch: cut at the picture's edge it would end in a
        # hard box.
        halo = lm.filter(ImageFilter.GaussianBlur(int(lr))).point(lambda v: min(255, int(v * 1.6)))
        panel = Image.new("L", (w, h), 0)
        ImageDraw.Draw(panel).rounded_rectangle(list(inner), radius=ih // 2, fill=255)
        halo = ImageChops.multiply(halo, panel)
        layer = Image.new("RGBA", img.size, color + (0,))
        layer.putalpha(halo)
        img.alpha_composite(layer)
        fill(img, lm, rgrad(w, h, [(0, (240, 255, 240)), (0.5, color), (1, (0, 90, 20))], cx=lx, cy=ly,
                            radius=lr * 1.2))
    else:
        fill(img, lm, rgrad(w, h, [(0, (90, 90, 96)), (1, (30, 30, 34))], cx=lx, cy=ly, radius=lr * 1.2))
    tx = (inner[0] + lx - lr) / 2 if on else (lx + lr + inner[2]) / 2
    room = (inner[2] - inner[0]) - 2 * lr - ih * 0.5
    state = "ON" if on else "OFF"
    # One line, the caption and the state, where it fits at a readable size; otherwise the
    # state alone (the settings name their switches beside them).
    text = caption + " " + state
    if fit_font("narrow_bold", text, room, ih, CAPTION_MIN).size < CAPTION_MIN:
        text = state
    label(img, (tx, ly), text, "narrow_bold", CAPTION_MIN + 6, WHITE if on else (200, 200, 210),
          max_w=room, bold=2)
    return img


# The switches: a caption and a lamp, lit on one side.
for _name, _caption, _color in (("Swipe_Turbo_Switch", "TURBO", NEON_GREEN), ("Btn_Vive", "VIB", NEON_ORANGE),
                                ("Btn_Flash", "FLASH", NEON_CYAN)):
    PAINTERS[_name + "_ON.png"] = painted_by(toggle, _caption, True, _color)
    PAINTERS[_name + "_OFF.png"] = painted_by(toggle, _caption, False, _color)


# ----------------------------------------------------------------------------------------------
# Panels, frames and overlays


@painter("icon_ads_Bg.png")
def p_ads_bg(w, h):
    img = new(w, h)
    # clear of the list plate's rim, which it lies across
    bevel_panel(img, (12, 0, w - 12, h), h // 2, [(0, (70, 10, 24)), (1, (30, 2, 10))], GOLD_STOPS, rim=4,
                shadow=False)
    label(img, (w / 2, h * 0.52), tr("pic.otherApps"), "gothic", h * 0.5, GOLD_HI,
          max_w=w * 0.9)
    return img


@painter("Icon_App_01.png", "Icon_App_02.png", "Icon_App_03.png", "Icon_App_04.png")
def p_app_icon(w, h, name=""):
    idx = int(name[9:11]) - 1 if name else 0
    bodies = [[(0, (255, 90, 90)), (1, (120, 0, 20))], [(0, (90, 200, 255)), (1, (10, 40, 120))],
              [(0, (140, 255, 140)), (1, (0, 90, 30))], [(0, (255, 220, 110)), (1, (150, 80, 0))]]
    glyphs = ["7", "BAR", "♣", "DEV"]
    img = new(w, h)
    bevel_panel(img, (6, 6, w - 6, h - 6), 44, bodies[idx], GOLD_STOPS)
    label(img, (w / 2, h * 0.42), glyphs[idx], "didot_bold" if idx != 2 else "sans_bold", h * 0.38,
          WHITE, max_w=w * 0.66, stroke=3, stroke_paint=(40, 0, 0), shadow=(0, 3, (0, 0, 0, 150)),
          caption=False)
    # the name on a dark band, so that it reads on every body colour
    band = _box_mask(w, h, 16, int(h * 0.68), w - 16, int(h * 0.92), 14)
    fill(img, band, (20, 10, 16, 200))
    label(img, (w / 2, h * 0.80), ["SLOT 7", "BAR RUSH", "CLUB", "MORE"][idx], "narrow_bold",
          CAPTION_MIN, WHITE, max_w=w * 0.8, bold=2)
    return img


@painter("Btn_Close.png")
def p_btn_close(w, h):
    return button(w, h, tr("pic.close"), tr("pic.close.sub"), "dark")


@painter("Line_Border.png")
def p_line_border(w, h):
    # Caption bar of the statistics panels: the game centres a 22-point caption on it.
    img = new(w, h)
    fill(img, rrect_mask(w, h, h // 2), hgrad(w, h, [(0, (120, 10, 30, 0)), (0.12, (120, 10, 30, 230)),
                                                    (0.88, (120, 10, 30, 230)), (1, (120, 10, 30, 0))]))
    line = hgrad(w, 2, [(0, (255, 220, 120, 0)), (0.2, (255, 220, 120, 255)), (0.8, (255, 220, 120, 255)),
                        (1, (255, 220, 120, 0))])
    img.alpha_composite(line, (0, 0))
    img.alpha_composite(line, (0, h - 2))
    return img


def modal_canvas():
    # The list's plate reaches below its CLOSE button (the foot), so that nothing of the title
    # shows between them, and keeps 10 points clear of the column's sides, so that a phone
    # shows a margin around it (8 and more, its soft edge included).
    w, h = 576, 920 + 104
    img = new(w, h)
    inner = bevel_panel(img, (10, 0, w - 10, h), 36, [(0, (30, 20, 40, 245)), (0.5, (16, 10, 22, 245)),
                                                   (1, (8, 4, 12, 245))], GOLD_STOPS, rim=8, shadow=False,
                        gloss=False)
    neon_rect(img, (inner[0] + 10, inner[1] + 10, inner[2] - 10, inner[3] - 10), 26, NEON_PINK, 2, 6)
    img.alpha_composite(with_opacity(noise(w, h, 11, 8), 1.0))
    # Top crest above the heading (backdrop y 726 -> y_pil 194), well clear of the content.
    for x in (60, w - 60):
        sparkle(img, x, 120, 14, (255, 230, 160))
    return img


@painter("Image_Modal_Bg.png")
def p_modal_bg(w, h):
    return _canvas("modal", modal_canvas).crop((0, 0, w, h))


@painter("Image_Modal_Bg_Foot.png")
def p_modal_foot(w, h):
    img = _canvas("modal", modal_canvas)
    return img.crop((0, img.size[1] - h, w, img.size[1]))


def border_button(w, h, body, rim):
    # Nine-slice source: corners and edges live in the outer third, the middle third is uniform
    # horizontally, so any stretch stays clean.
    img = new(w, h)
    fill(img, rrect_mask(w, h, 14), vgrad(w, h, rim))
    inner = new(w, h)
    inner.paste(vgrad(w - 6, h - 6, body), (3, 3))
    m = Image.new("L", (w, h), 0)
    m.paste(rrect_mask(w - 6, h - 6, 11), (3, 3))
    fill(img, m, inner)
    gl = new(w, h)
    gl.paste(vgrad(w - 10, (h - 10) // 2, [(0, (255, 255, 255, 70)), (1, (255, 255, 255, 0))]), (5, 5))
    m2 = Image.new("L", (w, h), 0)
    m2.paste(rrect_mask(w - 10, (h - 10) // 2, 8), (5, 5))
    fill(img, m2, gl)
    return img


@painter("Bg_Boder_01.png")
def p_border_locked(w, h):
    return border_button(w, h, [(0, (70, 70, 80)), (1, (30, 30, 36))], [(0, (130, 130, 140)), (1, (60, 60, 70))])


@painter("Bg_Boder_02.png")
def p_border_open(w, h):
    return border_button(w, h, [(0, (60, 30, 70)), (0.5, (30, 14, 40)), (1, (14, 6, 20))], GOLD_STOPS)


@painter("Bg_Boder_03.png")
def p_border_cleared(w, h):
    return border_button(w, h, [(0, (255, 90, 90)), (0.5, (200, 10, 40)), (1, (110, 0, 20))], GOLD_STOPS)


@painter("Review_Bg.png")
def p_review_bg(w, h):
    # The dialog's children sit at fixed points from its bottom-left corner: the buttons at
    # y 89, the message (160 high) centred at y 275, so everything above y 355 is free for the
    # heading and the stars. The plate leaves a transparent margin at the sides, so the
    # dialog stays inside the narrowest screen, and its shadow fades out within the picture.
    img = new(w, h)
    box = (24, 12, w - 24, h - 20)
    m = Image.new("L", (w, h), 0)
    m.paste(rrect_mask(box[2] - box[0], box[3] - box[1], 30), (box[0], box[1] + 5))
    glow(img, m, (0, 0, 0), 5, 1.1)
    bevel_panel(img, box, 30, [(0, (40, 26, 50)), (1, (12, 8, 16))], GOLD_STOPS, rim=7, gloss=False,
                shadow=False)
    top = h - 355  # the message's top edge in the picture
    label(img, (w / 2, box[1] + 40), "REVIEW", "didot_bold", 38, [(0, GOLD_HI), (1, GOLD)],
          halo=((255, 150, 0), 5))
    star_y = (box[1] + 40 + 22 + top) / 2
    for i in range(5):
        cx = w / 2 - 100 + 50 * i
        pts = []
        for k in range(10):
            a = -math.pi / 2 + k * math.pi / 5
            rr = 15 if k % 2 == 0 else 6.5
            pts.append((cx + math.cos(a) * rr, star_y + 1 + math.sin(a) * rr))
        m = poly_mask(w, h, pts)
        glow(img, m, (255, 190, 0), 3)
        fill(img, m, GOLD_HI)
    return img


@painter("Review_Btn_YES.png")
def p_rev_yes(w, h):
    return button(w, h, tr("pic.reviewYes"), tr("pic.reviewYes.sub"), "red")


@painter("Review_Btn_NO.png")
def p_rev_no(w, h):
    return button(w, h, tr("pic.reviewNo"), tr("pic.reviewNo.sub"), "steel")


def words(w, h, lines, accent=None):
    img = new(w, h)
    n = len(lines)
    for i, ln in enumerate(lines):
        col = GOLD_HI if (accent is not None and i == accent) else WHITE
        label(img, (w / 2, h * (i + 0.5) / n), ln, "gothic", h / n * 0.56, col, max_w=w * 0.96,
              stroke=2, stroke_paint=(0, 0, 0), halo=((255, 120, 0), 6) if col == GOLD_HI else None)
    return img


@painter("Review_Words_Normal.png")
def p_words_normal(w, h):
    return words(w, h, tr("pic.reviewWords").split("\n"), accent=1)


# The browser's variant: a page has no store to review it in, so the player is asked for a
# word on the game's own page, which YES opens there.
@painter("web:Review_Words_Normal.png")
def p_words_normal_web(w, h):
    return words(w, h, tr("pic.reviewWordsWeb").split("\n"), accent=1)


@painter("Review_Words_Special.png")
def p_words_special(w, h):
    return words(w, h, tr("pic.reviewWordsReward").split("\n"), accent=1)


@painter("Pause_ToTitle_Btn.png")
def p_pause_title(w, h):
    return button(w, h, tr("pic.pauseTitle"), tr("pic.pauseTitle.sub"), "red")


@painter("Pause_Exit_Btn.png")
def p_pause_exit(w, h):
    return button(w, h, tr("pic.pauseExit"), tr("pic.pauseExit.sub"), "red")


@painter("Pause_Cansel_Btn.png")
def p_pause_cancel(w, h):
    return button(w, h, tr("pic.cancel"), tr("pic.close.sub"), "steel")


@painter("Result_Btn_toTitle.png")
def p_result_back(w, h):
    return button(w, h, tr("pic.back"), tr("pic.back.sub"), "red")


@painter("Radiation800.png")
def p_radiation(w, h):
    # The rays turn above the result's black texts, so they stay out of the middle where the
    # texts are and are a deep amber: against the pale background they read as rays, yet over
    # black ink they lighten it little. They are strongest near the rim and fade before it.
    img = rays(w, h, w / 2, h / 2, 24, [(255, 150, 20, 255)], w * 0.75, width_frac=0.32)
    img = img.filter(ImageFilter.GaussianBlur(w / 200))
    fade = rgrad(w, h, [(0, (0, 0, 0, 0)), (0.30, (0, 0, 0, 0)), (0.60, (0, 0, 0, 70)), (0.82, (0, 0, 0, 160)),
                        (0.93, (0, 0, 0, 90)), (1, (0, 0, 0, 0))], radius=w / 2)
    img.putalpha(ImageChops.multiply(img.getchannel("A"), fade.getchannel("A")))
    return img


@painter("GameOver_Plate.png")
def p_gameover_plate(w, h):
    # The game over's counterpart of CLEAR's rays: embers burst from behind a gilt plaque of dark
    # wine that carries the white GAME OVER, and the burst dies away well inside the picture.
    img = rays(w, h, w / 2, h / 2, 28, [(255, 70, 30, 255)], w * 0.6, width_frac=0.34)
    img = img.filter(ImageFilter.GaussianBlur(w / 240))
    fade = rgrad(w, h, [(0, (0, 0, 0, 200)), (0.45, (0, 0, 0, 120)), (0.8, (0, 0, 0, 30)), (1, (0, 0, 0, 0))],
                 radius=w / 2)
    a = ImageChops.multiply(img.getchannel("A"), fade.getchannel("A"))
    squash = Image.new("L", (w, h), 0)
    inset = h * 0.14
    squash.paste(ellipse_mask(w, h, (inset, inset, w - inset, h - inset)).filter(ImageFilter.GaussianBlur(h / 12)))
    img.putalpha(ImageChops.multiply(a, squash))
    box = (w // 2 - 520, h // 2 - 100, w // 2 + 520, h // 2 + 100)
    m = Image.new("L", (w, h), 0)
    m.paste(rrect_mask(box[2] - box[0], box[3] - box[1], 40), (box[0], box[1] + 6))
    glow(img, m, (0, 0, 0), 10, 1.3)
    inner = bevel_panel(img, box, 40, [(0, (92, 12, 22)), (0.5, (52, 4, 12)), (1, (22, 0, 6))], GOLD_STOPS,
                        rim=8, gloss=False, shadow=False)
    line = Image.new("L", (w, h), 0)
    lw, lh = inner[2] - inner[0] - 20, inner[3] - inner[1] - 20
    line.paste(rrect_mask(lw, lh, 28), (inner[0] + 10, inner[1] + 10))
    line = ImageChops.subtract(line, line.filter(ImageFilter.MinFilter(5)))
    fill(img, line, (220, 170, 70, 150))
    # a sheen over the upper half of the plaque, as on the result's buttons
    sheen = Image.new("L", (w, h), 0)
    sheen.paste(rrect_mask(inner[2] - inner[0] - 8, (inner[3] - inner[1]) // 2, 30), (inner[0] + 4, inner[1] + 4))
    g = new(w, h)
    g.paste(vgrad(inner[2] - inner[0], (inner[3] - inner[1]) // 2, [(0, (255, 190, 190, 60)), (1, (255, 190, 190, 0))]),
            (inner[0], inner[1] + 4))
    fill(img, sheen, g)
    sparkle(img, inner[0] + 22, inner[1] + 18, 14)
    sparkle(img, inner[2] - 22, inner[3] - 18, 12)
    return img


@painter("Close_Btn_Bonus.png")
def p_close_bonus(w, h):
    return button(w, h, tr("pic.close"), tr("pic.close.sub"), "dark")


@painter("Uketoru_Btn.png")
def p_uketoru(w, h):
    return button(w, h, tr("pic.getBonus"), tr("pic.getBonus.sub"), "gold", title_kind="gothic", sub_kind="techno")


@painter("OK_Btn.png")
def p_ok(w, h):
    return button(w, h, tr("pic.ok"), tr("pic.ok.sub"), "red")


# ----------------------------------------------------------------------------------------------
# Settings


@painter("Config_Parts_BGM_Bg.png")
def p_cfg_sound(w, h):
    # Buttons at panel (74|474|678|1078, 60); pips at y 61, x 148.. and 752.. (28 apart).
    img = new(w, h)
    # 8 points clear of the column's sides: a margin on phones
    bevel_panel(img, (16, 0, w - 16, h), 30, [(0, (34, 24, 44, 240)), (1, (10, 6, 14, 240))], GOLD_STOPS,
                rim=6, shadow=False, gloss=False)
    for x0, cap in ((0, tr("pic.volumeSe")), (604, tr("pic.volumeBgm"))):
        label(img, (x0 + 274, 34), cap, "gothic_bold", 36, GOLD_HI, max_w=420)
        # pip wells
        for k in range(10):
            px = x0 + 148 + 28 * k
            fill(img, _box_mask(w, h, px - 12, h - 61 - 25, px + 12, h - 61 + 25, 6), (0, 0, 0, 220))
    ImageDraw.Draw(img).line([(576, 20), (576, h - 20)], fill=GOLD + (160,), width=3)
    return img


@painter("Config_Parts_Bg.png")
def p_cfg_play(w, h):
    # Lever buttons at (146 + 172 i, 296), vibration at (1006, 120), close at (576, 120).
    img = new(w, h)
    bevel_panel(img, (16, 0, w - 16, h), 34, [(0, (34, 24, 44, 240)), (1, (10, 6, 14, 240))], GOLD_STOPS,
                rim=6, shadow=False, gloss=False)
    label(img, (w / 2, 52), tr("pic.leverSetting"), "gothic_bold", 36, GOLD_HI)
    sub = tr("pic.vibration.sub")
    # between the close button (ends at x 716) and the switch (starts at x 906)
    caption = tr("pic.vibration")
    label(img, (811, h - (140 if sub else 120)), caption, "gothic_bold", 36,
          (220, 220, 230), max_w=180)
    if sub:
        label(img, (811, h - 100), sub, "gothic_bold", 36, (220, 220, 230), max_w=180)
    ImageDraw.Draw(img).line([(40, h - 214), (w - 40, h - 214)], fill=GOLD + (120,), width=2)
    return img


@painter("Vol_Btn_MINUS.png")
def p_vol_minus(w, h):
    return round_symbol(w, h, "−")


@painter("Vol_Btn_PLUS.png")
def p_vol_plus(w, h):
    return round_symbol(w, h, "+")


def round_symbol(w, h, sym):
    img = new(w, h)
    fill(img, ellipse_mask(w, h, (2, 2, w - 2, h - 2)), vgrad(w, h, GOLD_STOPS))
    fill(img, ellipse_mask(w, h, (8, 8, w - 8, h - 8)), vgrad(w, h, RED_STOPS))
    m = Image.new("L", (w, h), 0)
    d = ImageDraw.Draw(m)
    d.rectangle([w * 0.28, h * 0.45, w * 0.72, h * 0.55], fill=255)
    if sym == "+":
        d.rectangle([w * 0.45, h * 0.28, w * 0.55, h * 0.72], fill=255)
    fill(img, m, WHITE)
    return img


@painter("Vol_Tip_ON.png")
def p_vol_tip(w, h):
    img = new(w, h)
    m = _box_mask(w, h, 2, 2, w - 2, h - 2, 5)
    glow(img, m, NEON_GREEN, 3, 1.5)
    fill(img, m, vgrad(w, h, [(0, (200, 255, 210)), (0.5, NEON_GREEN), (1, (0, 150, 30))]))
    return img


@painter("Config_Parts_Access_Bg.png")
def p_cfg_access(w, h):
    # The language button at (430, 80), the fewer-flashes switch at (1010, 80); each caption
    # left of its control.
    img = new(w, h)
    # 8 points clear of the column's sides, as the other two panels
    bevel_panel(img, (16, 0, w - 16, h), 30, [(0, (34, 24, 44, 240)), (1, (10, 6, 14, 240))], GOLD_STOPS,
                rim=6, shadow=False, gloss=False)
    for x, key, room in ((150, "pic.language", 236), (755, "pic.fewerFlashes", 290)):
        lines = tr(key).split("\n")
        for i, line in enumerate(lines):
            y = h / 2 + (i - (len(lines) - 1) / 2) * 42
            label(img, (x, y), line, "gothic" if line.isascii() else "gothic_bold", 36,
                  GOLD_HI if i == 0 else (220, 220, 230), max_w=room)
    ImageDraw.Draw(img).line([(576, 20), (576, h - 20)], fill=GOLD + (160,), width=3)
    return img


@painter("Btn_Config_Language.png")
def p_cfg_language(w, h):
    # The button's words are the language's own name, written by the game over it.
    img = new(w, h)
    bevel_panel(img, (4, 4, w - 4, h - 6), (h - 10) // 2, DARK_STOPS, GOLD_STOPS)
    return img


@painter("Btn_Close_Config.png")
def p_close_cfg(w, h):
    return button(w, h, tr("pic.close"), None, "dark")


LEVER_LABELS = [("1", "1 GAME"), ("5", "5 GAMES"), ("10", "10 GAMES"), ("100", "100 GAMES"),
                ("∞", "AUTO"), ("∞", "TURBO")]


def lever_button(w, h, idx, state):
    big, small = LEVER_LABELS[idx]
    kind = "sans_bold" if big == "∞" else "techno"
    # Every state has the same body with a margin round it, where the selected one's halo
    # fades out.
    img = new(w, h)
    pad = 10
    style = {"on": "red", "off": "dark", "dis": "steel"}[state]
    if state == "on":
        m = _box_mask(w, h, pad + 2, pad + 2, w - pad - 2, h - pad - 2, 18)
        glow(img, m, (255, 60, 60), 4, 2.2)
    # The number says how many games; the two endless settings say their name instead of a
    # caption too small to read on a phone.
    title = small if big == "∞" else big
    title_kind = "narrow_bold" if big == "∞" else kind
    title_size = CAPTION_MIN + 4 if big == "∞" else None
    img.alpha_composite(button(w - 2 * pad, h - 2 * pad, title if state != "dis" else "", None, style,
                               r=18, title_kind=title_kind, title_size=title_size), (pad, pad))
    if state != "dis":
        return img
    # Locked: the body dimmed, the caption kept at full strength (the two endless settings
    # differ only by it, and a locked one must still say what it is), and a padlock badge in
    # the corner, clear of the number.
    img = with_opacity(img, 0.55)
    label(img, (w / 2, pad + (h - 2 * pad) * 0.47), title, title_kind,
          title_size or (h - 2 * pad) * 0.45, (200, 200, 210), max_w=(w - 2 * pad) * 0.78, bold=2)
    cx, cy = w - pad - 20, pad + 22
    m = Image.new("L", (w, h), 0)
    d = ImageDraw.Draw(m)
    d.rounded_rectangle([cx - 9, cy - 1, cx + 9, cy + 12], radius=3, fill=255)
    d.arc([cx - 6.5, cy - 10, cx + 6.5, cy + 4], 180, 360, fill=255, width=3)
    glow(img, m, (0, 0, 0), 3)
    fill(img, m, GOLD_HI)
    return img


for _i in range(6):
    PAINTERS["Config_Btn_Lever_%02d.png" % (_i + 1)] = painted_by(lever_button, _i, "on")
    PAINTERS["Config_Btn_Lever_%02d_OFF.png" % (_i + 1)] = painted_by(lever_button, _i, "off")
    PAINTERS["Config_Btn_Lever_%02d_Dis.png" % (_i + 1)] = painted_by(lever_button, _i, "dis")


# ----------------------------------------------------------------------------------------------
# Help link areas


@painter("Area_twitter.png")
def p_area_tw(w, h):
    img = new(w, h)
    bevel_panel(img, (4, 4, w - 4, h - 6), h // 2 - 4, [(0, (40, 150, 230)), (1, (10, 60, 130))], GOLD_STOPS)
    label(img, (w / 2, h * 0.48), tr("pic.follow"), "gothic", h * 0.34, WHITE, max_w=w * 0.86, stroke=1,
          stroke_paint=(0, 30, 80))
    return img


@painter("Area_twitter_Name.png")
def p_area_name(w, h):
    img = new(w, h)
    bevel_panel(img, (4, 4, w - 4, h - 6), h // 2 - 4, [(0, (40, 150, 230)), (1, (10, 60, 130))], GOLD_STOPS)
    label(img, (w / 2, h * 0.48), "@movrik_dev", "techno", h * 0.44, WHITE, max_w=w * 0.86)
    return img


# ----------------------------------------------------------------------------------------------
# Telops


# Each telop's plate colours; its words are the catalogue's "pic.telop<N>" and "pic.telop<N>.sub".
TELOPS = {
    "Telop_12.png": (RED_STOPS),
    "Telop_128.png": (RED_STOPS),
    "Telop_16384.png": ([(0, (255, 120, 255)), (0.5, (170, 0, 200)), (1, (60, 0, 90))]),
    "Telop_98304.png": ([(0, (255, 250, 200)), (0.5, GOLD), (1, GOLD_LO)]),
    "Telop_0.png": (RED_STOPS),
    "Telop_1.png": (RED_STOPS),
    "Telop_2.png": ([(0, (255, 250, 200)), (0.5, GOLD), (1, GOLD_LO)]),
    "Telop_3.png": ([(0, (140, 230, 255)), (0.5, (0, 120, 230)), (1, (0, 30, 90))]),
    "Telop_4.png": ([(0, (255, 250, 200)), (0.5, GOLD), (1, GOLD_LO)]),
    "Telop_5.png": ([(0, (160, 255, 160)), (0.5, (0, 180, 60)), (1, (0, 60, 20))]),
    "Telop_6.png": ([(0, (255, 120, 255)), (0.5, (170, 0, 200)), (1, (60, 0, 90))]),
    "Telop_7.png": ([(0, (255, 180, 120)), (0.5, NEON_ORANGE), (1, (120, 40, 0))]),
}


@painter(*TELOPS.keys())
def p_telop(w, h, name=""):
    body = TELOPS[name]
    stem = "pic.telop" + name[len("Telop_"):-len(".png")]
    main, sub = tr(stem), tr(stem + ".sub")
    img = new(w, h)
    # slanted plate
    sk = h * 0.18
    pts = [(sk + 10, 20), (w - 10, 20), (w - sk - 10, h - 20), (10, h - 20)]
    m = poly_mask(w, h, pts)
    glow(img, m, (255, 255, 255), 16, 1.0)
    fill(img, m, vgrad(w, h, GOLD_STOPS))
    pts2 = [(sk + 26, 32), (w - 26, 32), (w - sk - 26, h - 32), (26, h - 32)]
    m2 = poly_mask(w, h, pts2)
    fill(img, m2, vgrad(w, h, body))
    gl = vgrad(w, h, [(0, (255, 255, 255, 120)), (0.45, (255, 255, 255, 0))])
    fill(img, m2, gl)
    jp = any(ord(c) > 0x3000 for c in main)
    kind = "gothic" if jp else "didot_bold"
    dark = body[1][1] == GOLD
    label(img, (w / 2, h * 0.43), main, kind, h * 0.52, WHITE if not dark else (90, 20, 0), max_w=w * 0.78,
          max_h=h * 0.56, stroke=6, stroke_paint=(40, 0, 0) if not dark else (255, 250, 220),
          shadow=(6, 8, (0, 0, 0, 160)))
    label(img, (w / 2, h * 0.80), sub, "gothic" if any(ord(c) > 0x3000 for c in sub) else "techno", h * 0.14,
          GOLD_HI if not dark else (90, 20, 0), max_w=w * 0.7)
    for sx, sy in ((0.08, 0.2), (0.93, 0.25), (0.88, 0.85)):
        sparkle(img, int(w * sx), int(h * sy), int(h * 0.09))
    return img


# ----------------------------------------------------------------------------------------------
# Frame animations (768 x 1024, transparent where the black base layer should show)


def movrik_frame(w, h, i):
    """A burst that grows and flashes: 7 frames."""
    img = new(w, h)
    t = i / 6.0
    cx, cy = w / 2, h / 2
    r = 60 + t * 900
    alpha = int(255 * (1 - t) ** 0.6)
    img.alpha_composite(rays(w, h, cx, cy, 24, [(255, 220, 120, alpha), (255, 60, 90, alpha // 2)], r,
                             start=t * 0.6, width_frac=0.5))
    core_r = 40 + 260 * math.sin(min(1.0, t * 1.4) * math.pi / 2)
    img.alpha_composite(rgrad(w, h, [(0, (255, 255, 255, 255)), (0.5, (255, 240, 180, 200)),
                                     (1, (255, 80, 60, 0))], cx=cx, cy=cy, radius=core_r * 1.6))
    # expanding shock ring
    ring = Image.new("L", (w, h), 0)
    rr = 30 + t * 700
    ImageDraw.Draw(ring).ellipse([cx - rr, cy - rr, cx + rr, cy + rr], outline=255, width=int(6 + 20 * t))
    glow(img, ring, (255, 120, 180), 12, 1.2)
    fill(img, ring, (255, 255, 255, alpha))
    # (Frames 2 and 4 flash: the game lays that white over the whole screen, not the frame.)
    label(img, (cx, cy), tr("pic.puchun"), "gothic", 40 + 80 * t, (60, 0, 20, max(0, alpha)), stroke=0) if i in (3, 4) else None
    return img


def stop_frame(w, h, i):
    """A slam-in STOP: huge and faint, slamming to size, shaking, then glowing."""
    img = new(w, h)
    cx, cy = w / 2, h / 2
    scales = [4.0, 2.6, 1.6, 0.92, 1.06, 1.0, 1.0, 1.0]
    alphas = [60, 120, 200, 255, 255, 255, 255, 230]
    shake = [(0, 0), (0, 0), (0, 0), (-14, 8), (10, -6), (-4, 3), (0, 0), (0, 0)]
    s = scales[i]
    if i >= 3:  # impact lines
        ln = new(w, h)
        d = ImageDraw.Draw(ln)
        for k in range(40):
            a = k * math.pi * 2 / 40 + 0.07 * i
            # They end inside the frame, so that a landscape screen shows no cut edge.
            r0 = 260 + (k % 3) * 30
            r1 = min(700, (cx - 16) / max(1e-6, abs(math.cos(a))), (cy - 16) / max(1e-6, abs(math.sin(a))))
            d.line([(cx + math.cos(a) * r0, cy + math.sin(a) * r0), (cx + math.cos(a) * r1, cy + math.sin(a) * r1)],
                   fill=(255, 255, 255, 180 - 20 * (i - 3)), width=3 + (k % 2) * 3)
        img.alpha_composite(ln)
    word = new(w * 2, h)
    wx, wy = w, h // 2
    # At rest, overshoot and shake included, the plate and its glow keep clear of the 576-point
    # column's edges, which every screen shows whole.
    plate_w, plate_h = 460, 180
    pm = _box_mask(w * 2, h, wx - plate_w / 2, wy - plate_h / 2, wx + plate_w / 2, wy + plate_h / 2, 30)
    glow(word, pm, (255, 40, 60), 24, 1.4)
    fill(word, pm, vgrad(w * 2, h, GOLD_STOPS))
    pm2 = _box_mask(w * 2, h, wx - plate_w / 2 + 14, wy - plate_h / 2 + 14, wx + plate_w / 2 - 14,
                    wy + plate_h / 2 - 14, 22)
    fill(word, pm2, vgrad(w * 2, h, RED_STOPS))
    label(word, (wx, wy + 4), "STOP", "didot_bold", 160, WHITE, max_w=plate_w - 70, max_h=plate_h - 40,
          stroke=5, stroke_paint=(60, 0, 10),
          shadow=(6, 8, (0, 0, 0, 160)))
    ww, wh = int(w * 2 * s), int(h * s)
    ws = word.resize((ww, wh), Image.LANCZOS)
    ws = with_opacity(ws, alphas[i] / 255)
    out = new(w, h)
    out.paste(ws, (int(cx - ww / 2 + shake[i][0]), int(cy - wh / 2 + shake[i][1])), ws)
    img.alpha_composite(out)
    # (Frame 3's impact flash is the game's, over the whole screen.)
    return img


for _i in range(7):
    PAINTERS["MovrikAnime%03d.png" % _i] = (lambda k: lambda w, h: movrik_frame(w, h, k))(_i)
for _i in range(8):
    PAINTERS["StopAnime%03d.png" % _i] = (lambda k: lambda w, h: stop_frame(w, h, k))(_i)


# ----------------------------------------------------------------------------------------------
# The program's own icon (window, menu entry, package): the red lever knob on its chrome shaft
# over a gold-rimmed cabinet plate, readable down to 16 pixels, with nothing outside the plate.


@painter("AppIcon.png")
def p_program_icon(w, h):
    img = new(w, h)
    pad = max(1, w // 32)
    bevel_panel(img, (pad, pad, w - pad, h - pad), w // 5, DARK_STOPS, GOLD_STOPS,
                rim=max(2, w // 16), gloss=False, shadow=False)
    cx, cy, kr = w * 0.5, h * 0.38, w * 0.21
    shaft = _box_mask(w, h, cx - w * 0.045, cy, cx + w * 0.045, h * 0.80, w * 0.04)
    fill(img, shaft, hgrad(w, h, [(0.0, (80, 84, 96)), (0.46, (250, 250, 255)), (0.50, (170, 175, 190)),
                                 (0.54, (90, 94, 110)), (1.0, (60, 62, 70))]))
    collar = _box_mask(w, h, cx - w * 0.17, h * 0.76, cx + w * 0.17, h * 0.85, w * 0.04)
    fill(img, collar, vgrad(w, h, [(0.74, (240, 240, 250)), (0.80, (150, 152, 166)), (0.86, (70, 70, 80))]))
    ball = ellipse_mask(w, h, (cx - kr, cy - kr, cx + kr, cy + kr))
    glow(img, ball, (255, 30, 60), max(1, w // 24), 1.2)
    fill(img, ball, rgrad(w, h, [(0, (255, 160, 170)), (0.35, (230, 20, 50)), (0.8, (110, 0, 20)),
                                 (1, (60, 0, 10))], cx=cx - kr * 0.35, cy=cy - kr * 0.4, radius=kr * 1.5))
    hl = ellipse_mask(w, h, (cx - kr * 0.55, cy - kr * 0.75, cx + kr * 0.1, cy - kr * 0.3))
    fill(img, hl, (255, 255, 255, 170))
    return img


# ----------------------------------------------------------------------------------------------
# The banners of the login bonus, the unlock news and the missions: an ivory band between gold
# rims (its texts are black), a dark gold-rimmed plate that carries the white headlines above it
# clear of whatever the screen shows there, and the pictures of the items they grant.


@painter("Banner_Band.png")
def p_banner_band(w, h):
    img = vgrad(w, h, [(0, (255, 252, 240)), (0.45, (250, 242, 222)), (1, (232, 218, 186))])
    # a soft sheen across the middle and a faint damask of diagonal lines
    img.alpha_composite(rgrad(w, h, [(0, (255, 255, 255, 150)), (1, (255, 255, 255, 0))], cy=h * 0.42,
                              radius=w * 0.5))
    lines = new(w, h)
    d = ImageDraw.Draw(lines)
    for x in range(-h, w, 14):
        d.line([(x, h), (x + h, 0)], fill=(200, 160, 80, 14), width=2)
    img.alpha_composite(lines)
    rim = 10
    img.alpha_composite(vgrad(w, rim, GOLD_STOPS), (0, 0))
    img.alpha_composite(vgrad(w, rim, list(reversed([(1 - p, c) for p, c in GOLD_STOPS]))), (0, h - rim))
    # depth: the rims cast a shade on the ivory, and a fine inner line runs beside each rim
    img.alpha_composite(vgrad(w, 16, [(0, (90, 60, 10, 70)), (1, (90, 60, 10, 0))]), (0, rim))
    img.alpha_composite(vgrad(w, 16, [(0, (90, 60, 10, 0)), (1, (90, 60, 10, 60))]), (0, h - rim - 16))
    for y in (rim + 6, h - rim - 7):
        img.alpha_composite(hgrad(w, 1, [(0, (200, 150, 40, 0)), (0.15, (200, 150, 40, 160)),
                                         (0.85, (200, 150, 40, 160)), (1, (200, 150, 40, 0))]), (0, y))
    return img


@painter("Banner_Headline.png")
def p_banner_headline(w, h):
    img = new(w, h)
    box = (10, 8, w - 10, h - 4)
    m = Image.new("L", (w, h), 0)
    m.paste(rrect_mask(box[2] - box[0], box[3] - box[1], 34), (box[0], box[1] + 4))
    glow(img, m, (0, 0, 0), 4, 1.0)
    inner = bevel_panel(img, box, 34, [(0, (46, 30, 58)), (1, (14, 9, 18))], GOLD_STOPS, rim=6, gloss=False,
                        shadow=False)
    sparkle(img, inner[0] + 18, inner[1] + 14, 10)
    sparkle(img, inner[2] - 18, inner[3] - 14, 8)
    return img


def _item_disc(w, h, body):
    img = new(w, h)
    m = ellipse_mask(w, h, (6, 6, w - 6, h - 6))
    glow(img, m, (0, 0, 0), 4)
    fill(img, m, vgrad(w, h, GOLD_STOPS))
    fill(img, ellipse_mask(w, h, (14, 14, w - 14, h - 14)), vgrad(w, h, body))
    return img


@painter("Item_Turbo.png")
def p_item_turbo(w, h):
    # the turbo meter's green read-out: a lightning bolt in a dark glass disc
    img = _item_disc(w, h, [(0, (20, 40, 30)), (1, (4, 10, 8))])
    pts = [(w * 0.56, h * 0.16), (w * 0.30, h * 0.55), (w * 0.48, h * 0.55), (w * 0.40, h * 0.86),
           (w * 0.72, h * 0.42), (w * 0.53, h * 0.42), (w * 0.64, h * 0.16)]
    bolt = poly_mask(w, h, pts)
    glow(img, bolt, NEON_GREEN, 8, 1.4)
    fill(img, bolt, (200, 255, 210))
    return img


@painter("Item_Mode.png")
def p_item_mode(w, h):
    # a mode: a reel window showing a red seven
    img = _item_disc(w, h, [(0, (60, 10, 20)), (1, (20, 2, 8))])
    win = _box_mask(w, h, w * 0.26, h * 0.24, w * 0.74, h * 0.76, 10)
    fill(img, win, vgrad(w, h, [(0, (200, 200, 210)), (0.5, (255, 255, 255)), (1, (190, 190, 200))]))
    label(img, (w / 2, h * 0.51), "7", "didot_bold", h * 0.48, [(0, RED_HI), (1, RED_LO)], stroke=2,
          stroke_paint=(60, 0, 10))
    return img


@painter("Item_Lever.png")
def p_item_lever(w, h):
    # a lever setting: the red knob on its chrome shaft
    img = _item_disc(w, h, [(0, (40, 28, 50)), (1, (12, 8, 16))])
    cx = w / 2
    shaft = _box_mask(w, h, cx - 7, h * 0.40, cx + 7, h * 0.80, 6)
    fill(img, shaft, hgrad(w, h, [(0.4, (120, 124, 136)), (0.5, (250, 250, 255)), (0.6, (110, 114, 126))]))
    r = w * 0.17
    cy = h * 0.36
    ball = ellipse_mask(w, h, (cx - r, cy - r, cx + r, cy + r))
    glow(img, ball, (255, 30, 60), 6, 1.2)
    fill(img, ball, rgrad(w, h, [(0, (255, 170, 180)), (0.4, (230, 20, 50)), (1, (80, 0, 14))],
                         cx=cx - r * 0.35, cy=cy - r * 0.4, radius=r * 1.5))
    return img


@painter("Icon_Lock.png")
def p_icon_lock(w, h):
    # The mark of a locked mode: a gold padlock with a dark keyhole, shadowed to read on any plate.
    img = new(w, h)
    cx = w / 2
    m = Image.new("L", (w, h), 0)
    d = ImageDraw.Draw(m)
    body = (cx - w * 0.36, h * 0.42, cx + w * 0.36, h * 0.92)
    d.rounded_rectangle(body, radius=w * 0.1, fill=255)
    d.arc([cx - w * 0.24, h * 0.08, cx + w * 0.24, h * 0.62], 180, 360, fill=255, width=max(3, int(w * 0.11)))
    d.line([(cx - w * 0.24 + w * 0.05, h * 0.35), (cx - w * 0.24 + w * 0.05, h * 0.46)], fill=255, width=max(3, int(w * 0.11)))
    d.line([(cx + w * 0.24 - w * 0.05, h * 0.35), (cx + w * 0.24 - w * 0.05, h * 0.46)], fill=255, width=max(3, int(w * 0.11)))
    glow(img, m, (0, 0, 0), 3, 1.4)
    fill(img, m, vgrad(w, h, GOLD_STOPS))
    hole = ellipse_mask(w, h, (cx - w * 0.07, h * 0.58, cx + w * 0.07, h * 0.70))
    fill(img, hole, (40, 20, 0))
    return img


# The in-game menu's sheet is a half-dark 576-point column; where the screen is wider its sides,
# and on every screen its lower edge, end in a thin gilt rim that casts a soft shade on the
# machine. Each picture is a cross-section that the game stretches along the edge.
def _sheet_rim(length, depth):
    """A rim's cross-section, `depth` pixels from the sheet's edge (index 0) outwards."""
    px = []
    gold = 6
    for i in range(depth):
        if i < gold:
            t = i / (gold - 1)
            c = GOLD_HI if t < 0.35 else GOLD if t < 0.7 else GOLD_LO
            px.append(c + (255,))
        else:
            t = (i - gold) / (depth - gold)
            px.append((0, 0, 0, int(150 * (1 - t) ** 2)))
    return px


@painter("Swipe_Sheet_Rim_L.png", "Swipe_Sheet_Rim_R.png", "Swipe_Sheet_Hem.png")
def p_sheet_rim(w, h, name=""):
    img = new(w, h)
    if name.endswith("_Hem.png"):
        for y, c in enumerate(_sheet_rim(w, h)):
            img.paste(c, (0, y, w, y + 1))
        return img
    px = _sheet_rim(h, w)
    for i, c in enumerate(px):
        x = w - 1 - i if name.endswith("_L.png") else i
        img.paste(c, (x, 0, x + 1, h))
    return img
