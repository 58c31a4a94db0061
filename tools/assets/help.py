# SPDX-License-Identifier: MIT
"""The five help pages and their sprite sheet (Help.png + Help.plist).

Each page is 768 x 1024 points drawn at scale 1 and centred on the window, so everything that
must be read stays inside the middle 560 points (x 104..664), which a 576-point-wide screen
shows whole. The page number is drawn by the game at y 160 (y_pil 864): the card reaches below
it, so that it reads on the card rather than on the screen behind, and keeps 8 points clear of
the column's sides.
On page 5 the game puts the two link areas at (384, 756) and (450, 508) of the picture."""

from PIL import Image, ImageDraw

from texts import tr
from paint import (GOLD, GOLD_HI, GOLD_STOPS, NEON_CYAN, NEON_GREEN, NEON_ORANGE, NEON_PINK, RED_STOPS,
                   WHITE, bevel_panel, fill, glow, label, new, rrect_mask, vgrad)

PAGE_W, PAGE_H = 768, 1024
X0, X1 = 112, 656  # readable column

# The pages' words are the catalogue's "help.<n>.title", ".sub" and ".body"; in a body, a line
# that starts with "# " is a heading and an empty line a short gap.
PAGES = [
    {"accent": NEON_PINK, "diagram": "lever"},
    {"accent": NEON_ORANGE, "diagram": "modes"},
    {"accent": NEON_CYAN, "diagram": "swipe"},
    {"accent": NEON_GREEN, "diagram": "turbo"},
    {"accent": GOLD, "diagram": "credits"},
]


def body_lines(idx):
    text = tr("help.%d.body" % (idx + 1))
    lines = []
    for line in text.split("\n") if text else []:
        if line.startswith("# "):
            lines.append((line[2:], WHITE))
        else:
            lines.append((line, None))
    return lines


def draw_page(idx, web=False):
    """web: the page's own variant, for a player who has no files to open."""
    p = PAGES[idx]
    img = new(PAGE_W, PAGE_H)
    # Dark card in the readable column; the help curtain darkens what lies outside it.
    inner = bevel_panel(img, (X0 - 8, 40, X1 + 8, 908), 34,
                        [(0, (34, 22, 44, 250)), (0.5, (18, 12, 24, 250)), (1, (10, 6, 14, 250))],
                        GOLD_STOPS, rim=7, gloss=False)
    label(img, (PAGE_W / 2, 100), tr("help.%d.title" % (idx + 1)), "didot_bold", 52, [(0, GOLD_HI), (1, GOLD)],
          max_w=X1 - X0 - 40, halo=((255, 150, 0), 6))
    label(img, (PAGE_W / 2, 150), tr("help.%d.sub" % (idx + 1)), "gothic", 28, p["accent"], halo=(p["accent"], 4),
          max_w=X1 - X0 - 40)
    ImageDraw.Draw(img).line([(X0 + 30, 180), (X1 - 30, 180)], fill=GOLD + (200,), width=2)
    if p["diagram"] == "credits":
        diagram_credits(img, web)
    else:
        DIAGRAMS[p["diagram"]](img)
    body = body_lines(idx)
    y = 470 if body else 0
    for text, col in body:
        if text:
            label(img, (PAGE_W / 2, y), text, "gothic", 27 if col else 23, col or (220, 214, 230),
                  max_w=X1 - X0 - 40)
        y += 32 if text else 16
    return img


def diagram_lever(img):
    cx = PAGE_W / 2
    # mini machine: counter window over a lever
    bevel_panel(img, (int(cx - 170), 200, int(cx + 170), 420), 24, [(0, (20, 14, 26)), (1, (8, 6, 10))],
                GOLD_STOPS, rim=5, shadow=False)
    fill(img, _box(cx - 140, 216, cx + 40, 280, 10), (4, 8, 6))
    label(img, (cx - 50, 248), "001234", "seg", 40, (255, 0, 88), halo=((255, 0, 88), 6))
    label(img, (cx - 50, 300), "2000", "seg", 22, NEON_GREEN, halo=(NEON_GREEN, 4))
    ball = Image.new("L", img.size, 0)
    ImageDraw.Draw(ball).ellipse([cx + 70, 300, cx + 130, 360], fill=255)
    fill(img, _box(cx + 94, 340, cx + 106, 410, 6), (200, 200, 210))
    glow(img, ball, (255, 40, 60), 8)
    fill(img, ball, (230, 30, 60))
    label(img, (cx + 100, 280), "TOUCH!", "techno", 22, GOLD_HI)


def diagram_modes(img):
    cx = PAGE_W / 2
    names = [("FREE MODE", 1), ("1/2", 1), ("1/512", 2), ("1/98304", 0), ("STEP-UP", 1)]
    y = 214
    for i, (n, state) in enumerate(names):
        col = [(70, 70, 80), None, None][state]
        body = [[(0, (70, 70, 80)), (1, (30, 30, 36))], [(0, (60, 30, 70)), (1, (14, 6, 20))],
                [(0, (255, 90, 90)), (1, (110, 0, 20))]][state]
        x0 = int(cx - 200 + (i % 2) * 210) if i else int(cx - 200)
        w = 400 if i == 0 else 190
        if i:
            y = 214 + 56 * ((i + 1) // 2)
        bevel_panel(img, (x0, y, x0 + w, y + 44), 14, body, GOLD_STOPS if state else
                    [(0, (130, 130, 140)), (1, (60, 60, 70))], rim=3, shadow=False, gloss=False)
        label(img, (x0 + w / 2, y + 23), n, "gothic", 22, WHITE if state else (140, 140, 150))
    label(img, (cx, 400), tr("help.modesKey"), "gothic", 20, (220, 214, 230))


def diagram_swipe(img):
    cx = PAGE_W / 2
    fill(img, _box(cx - 200, 196, cx + 200, 330, 16), (0, 0, 0, 180))
    for i, (t, c) in enumerate((("SET", (60, 40, 70)), ("TURBO", (0, 120, 40)), ("EXIT", (200, 20, 40)))):
        x = cx - 140 + 140 * i
        bevel_panel(img, (int(x - 54), 280, int(x + 54), 318), 12, [(0, c), (1, (10, 6, 12))], GOLD_STOPS,
                    rim=3, shadow=False, gloss=False)
        label(img, (x, 300), t, "techno", 20, WHITE)
    label(img, (cx, 240), tr("help.menuMode"), "gothic", 26, WHITE)
    fill(img, _box(cx - 70, 330, cx + 70, 362, 10), (200, 150, 40))
    label(img, (cx, 346), tr("help.menuTab"), "gothic", 20, (40, 10, 0))
    for k in range(3):
        a = Image.new("L", img.size, 0)
        y = 372 + k * 22
        ImageDraw.Draw(a).polygon([(cx - 22, y), (cx + 22, y), (cx, y + 16)], fill=255)
        glow(img, a, NEON_CYAN, 5)
        fill(img, a, (200, 250, 255, 255 - 60 * k))


def diagram_turbo(img):
    cx = PAGE_W / 2
    bevel_panel(img, (int(cx - 190), 214, int(cx - 20), 284), 35, [(0, (52, 40, 62)), (1, (10, 8, 14))],
                GOLD_STOPS, rim=4, shadow=False)
    lamp = Image.new("L", img.size, 0)
    ImageDraw.Draw(lamp).ellipse([cx - 70, 226, cx - 28, 268], fill=255)
    glow(img, lamp, NEON_GREEN, 10)
    fill(img, lamp, NEON_GREEN)
    label(img, (cx - 130, 249), "TURBO", "techno", 24, WHITE)
    label(img, (cx + 100, 249), "×0.01s", "techno", 40, NEON_GREEN, halo=(NEON_GREEN, 5))
    for i, t in enumerate(("1", "5", "10", "100", "∞")):
        x = cx - 200 + 100 * i
        bevel_panel(img, (int(x - 40), 310, int(x + 40), 380), 14,
                    RED_STOPS if i == 0 else [(0, (52, 40, 62)), (1, (10, 8, 14))], GOLD_STOPS, rim=3,
                    shadow=False)
        label(img, (x, 346), t, "sans_bold" if t == "∞" else "techno", 30, WHITE)
    label(img, (cx, 410), "LEVER SETTING", "techno", 22, GOLD_HI)


# What the game is made of and under which licence, in the game's two faces: GFS Didot for the
# headings and IPA P Gothic for the text, as in the game's own labels. debian/copyright and the
# page's NOTICE.txt hold the licences' texts.
# Each line names what it credits and its licence, with the Debian packages (sources for the
# libraries the page builds) it stands for: a test checks that every font the game ships or
# paints with, and every library the program or the page links, has its line.
# Each credit line is a catalogue key with the Debian packages it credits.
CREDIT_BLOCKS = [
    (566, "FONTS", [
        ("help.credit.fonts1",
         ["fonts-gfs-didot", "fonts-ebgaramond", "fonts-jura", "fonts-dseg", "fonts-mplus"]),
        ("help.credit.fonts2", ["fonts-ipafont-mincho", "fonts-ipafont-gothic"]),
        ("help.credit.fonts3", ["fonts-dejavu-core"]),
    ]),
    (676, "LIBRARIES", [
        ("help.credit.libs1",
         ["libsdl2", "libsdl2-image", "libsdl2-mixer", "libsdl2-ttf", "zlib"]),
        ("help.credit.libs2", ["freetype", "libpng1.6"]),
        ("help.credit.libs3",
         ["pugixml", "nlohmann-json3", "emscripten"]),
    ]),
]


def credit_blocks():
    """CREDIT_BLOCKS with each line's words in the current language."""
    return [(y, title, [(tr(key), packages) for key, packages in lines]) for y, title, lines in CREDIT_BLOCKS]


def diagram_credits(img, web=False):
    cx = PAGE_W / 2
    text = (220, 214, 230)
    head = [(0, GOLD_HI), (1, GOLD)]
    width = X1 - X0 - 40
    # The game lays two link buttons on this page: the follow button (320 x 60, centred at
    # y_pil 268) and the developer's account (220 x 48, centred at (450, y_pil 516)). Each gets
    # its caption right above or beside it, and nothing is drawn where they lie.
    label(img, (cx, 218), tr("help.followUs"), "pgothic", 22, text)
    label(img, (cx, 330), tr("help.credits.roles"), "didot_bold", 24, head)
    label(img, (cx, 362), tr("help.credits.team"), "pgothic", 24, WHITE)
    label(img, (cx, 394), tr("help.credits.program"), "pgothic", 20, text, max_w=width)
    label(img, (cx, 420), tr("help.credits.pictures"), "pgothic", 20, text,
          max_w=width)
    label(img, (cx, 462), tr("help.credits.thanks"), "didot_bold", 28, head, halo=((255, 150, 0), 4))
    label(img, (252, 516), tr("help.dev"), "pgothic", 24, NEON_CYAN)
    for y, title, lines in credit_blocks():
        label(img, (cx, y), title, "didot_bold", 22, head)
        for i, (line, _) in enumerate(lines):
            label(img, (cx, y + 28 + 24 * i), line, "pgothic", 19, text, max_w=width)
    # The page carries NOTICE.txt beside itself; it has no copyright file to point at.
    label(img, (cx, 790), tr("help.credits.licencesWeb" if web else "help.credits.licences"), "pgothic", 17,
          (170, 164, 180), max_w=width)


def _box(x0, y0, x1, y1, r):
    m = Image.new("L", (PAGE_W, PAGE_H), 0)
    m.paste(rrect_mask(int(x1 - x0), int(y1 - y0), r), (int(x0), int(y0)))
    return m


DIAGRAMS = {"lever": diagram_lever, "modes": diagram_modes, "swipe": diagram_swipe, "turbo": diagram_turbo,
            "credits": diagram_credits}

SHEET_COLS = 3
PAD = 2


def sheet_layout():
    """(x, y) of each page in the sheet, and the sheet size."""
    pos = []
    for i in range(len(PAGES)):
        pos.append((PAD + (i % SHEET_COLS) * (PAGE_W + 2 * PAD), PAD + (i // SHEET_COLS) * (PAGE_H + 2 * PAD)))
    rows = (len(PAGES) + SHEET_COLS - 1) // SHEET_COLS
    return pos, (SHEET_COLS * (PAGE_W + 2 * PAD), rows * (PAGE_H + 2 * PAD))


def plist_text(texture, size, frames):
    """Sprite-sheet property list (format 2): frame rectangles in the texture, y down."""
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', '<dict>', '    <key>frames</key>', '    <dict>']
    for name, (x, y, w, h) in frames:
        out += ['        <key>%s</key>' % name, '        <dict>',
                '            <key>frame</key>', '            <string>{{%d,%d},{%d,%d}}</string>' % (x, y, w, h),
                '            <key>offset</key>', '            <string>{0,0}</string>',
                '            <key>rotated</key>', '            <false/>',
                '            <key>sourceColorRect</key>', '            <string>{{0,0},{%d,%d}}</string>' % (w, h),
                '            <key>sourceSize</key>', '            <string>{%d,%d}</string>' % (w, h),
                '        </dict>']
    out += ['    </dict>', '    <key>metadata</key>', '    <dict>',
            '        <key>format</key>', '        <integer>2</integer>',
            '        <key>realTextureFileName</key>', '        <string>%s</string>' % texture,
            '        <key>size</key>', '        <string>{%d,%d}</string>' % size,
            '        <key>textureFileName</key>', '        <string>%s</string>' % texture,
            '    </dict>', '</dict>', '</plist>', '']
    return "\n".join(out)
