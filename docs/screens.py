#!/usr/bin/python3
"""Mock-ups of the main screens composed from the built pictures at the positions, anchors and
scales the game's layouts use, to judge whether the pictures sit together well.

    /usr/bin/python3 docs/screens.py [BUILD/assets] [OUT.png]

Default output docs/screens.png (generated, not committed)."""

import os
import sys

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
W, H = 576, 1024


class Screen:
    def __init__(self, assets, bg=(0, 0, 0, 255)):
        self.assets = assets
        self.img = Image.new("RGBA", (W, H), bg)
        self.index = {}
        for dirpath, _, files in os.walk(assets):
            for f in files:
                self.index.setdefault(f, os.path.join(dirpath, f))

    def pic(self, name, x, y, anchor=(0.5, 0.5), scale=0.5, opacity=1.0, origin=(0, 0)):
        p = Image.open(self.index[name]).convert("RGBA")
        w, h = max(1, int(p.size[0] * scale)), max(1, int(p.size[1] * scale))
        p = p.resize((w, h), Image.LANCZOS)
        if opacity < 1:
            p.putalpha(p.getchannel("A").point(lambda v: int(v * opacity)))
        X = origin[0] + x - anchor[0] * w
        Y = H - (origin[1] + y) - (1 - anchor[1]) * h
        layer = Image.new("RGBA", (W, H))
        layer.paste(p, (int(round(X)), int(round(Y))), p)
        self.img.alpha_composite(layer)

    def text(self, s, fontname, size, color, x, y, anchor="mm", opacity=255, origin=(0, 0)):
        f = ImageFont.truetype(self.index[fontname], int(size))
        layer = Image.new("RGBA", (W, H))
        ImageDraw.Draw(layer).multiline_text((origin[0] + x, H - (origin[1] + y)), s, font=f,
                                             fill=tuple(color) + (opacity,), anchor=anchor, align="center")
        self.img.alpha_composite(layer)

    def dim(self, alpha):
        self.img.alpha_composite(Image.new("RGBA", (W, H), (0, 0, 0, alpha)))


def title(a):
    s = Screen(a, (255, 255, 255, 255))
    s.pic("Title_Image_Bg.png", 288, 512, scale=1, opacity=0.6)
    s.pic("Image_Logo.png", 288, 600)
    s.text("Mode : 1/512", "Bodoni72-Book.ttf", 28, (0, 0, 0), 288, 362, opacity=229)
    s.pic("Btn_Menu_Start.png", 288, 440)
    s.pic("Btn_Menu_Mode.png", 144, 296)
    s.pic("Btn_Menu_Data.png", 288, 260)
    for i, n in enumerate(("Twitter", "Review", "Config", "Web", "App", "Help")):
        s.pic("Btn_Dock_%s.png" % n, 60 + 91.2 * i, 168)
    return s.img


def game(a):
    s = Screen(a)
    s.pic("Image_Bg_Lever.png", 288, 0, (0.5, 0))
    s.pic("Image_Bg_Degital.png", 288, 1024, (0.5, 1), scale=1)
    s.pic("Image_Swipe_Trigger.png", 288, 932, (0.5, 1))
    s.pic("Image_Bnr_Area.png", 288, 1024, (0.5, 1))
    s.text("TURBO ON", "Virgo-Regular.ttf", 28.4, (0, 255, 51), 214, 846)
    s.text("88888888", "DigitalCNT-Regular.ttf", 22, (0, 255, 51), 411, 840, "rm", 25)
    s.text("2000", "DigitalCNT-Regular.ttf", 22, (0, 255, 51), 411, 840, "rm")
    s.text("188888", "DigitalCNT-Regular.ttf", 92, (255, 0, 88), 412, 780, "rm", 51)
    s.text("1234", "DigitalCNT-Regular.ttf", 92, (255, 0, 88), 412, 780, "rm")
    s.text("STEP-UP 1/512", "Bodoni72-Book.ttf", 25.5, (255, 119, 0), 288, 678, opacity=229)
    s.pic("Image_Lever.png", 288, 360.5)
    return s.img


def menu(a):
    s = Screen(a)
    s.img = game(a)
    s.dim(102)
    o = (0, 3 + 208)  # sheet origin when open
    s.img.alpha_composite(Image.new("RGBA", (W, 1024), (0, 0, 0, 127)), (0, 0)) if False else None
    sheet = Image.new("RGBA", (W, H))
    ImageDraw.Draw(sheet).rectangle([0, 0, W, H - o[1]], fill=(0, 0, 0, 127))
    s.img.alpha_composite(sheet)
    s.pic("Image_Swipe_Trigger.png", 288, 0, (0.5, 1), origin=o)
    s.pic("SwipeWin_Btn_Config.png", 43.7, 51, origin=o)
    s.pic("Swipe_Turbo_Switch_ON.png", 288, 51, origin=o)
    s.pic("SwipeWin_Btn_Exit.png", 532.3, 51, origin=o)
    m = "FGGenrokuMinchoKagerou2-Regular.ttf"
    s.text("現在のモード", m, 28, (255, 255, 255), 288, 607 + 50, origin=o)
    s.text("1/128", m, 37, (255, 255, 255), 288, 538 + 50, origin=o)
    p = (0, o[1] + 104)
    s.pic("Line_Border.png", 288, 344, scale=1, origin=p)
    s.text("1/128モードの履歴", m, 22, (255, 255, 255), 288, 344, origin=p)
    s.text("フリーズ回数：3回", m, 23, (255, 255, 255), 61, 306, "lm", origin=p)
    s.text("累計Ｇ数：512Ｇ", m, 23, (255, 255, 255), 61, 275, "lm", origin=p)
    s.text("最短：12Ｇ", m, 23, (255, 255, 255), 337, 306, "lm", origin=p)
    s.text("最長：301Ｇ", m, 23, (255, 255, 255), 337, 275, "lm", origin=p)
    s.pic("Line_Border.png", 288, 233, scale=1, origin=p)
    s.text("平均：170Ｇ", m, 22, (255, 255, 255), 288, 233, origin=p)
    io = (288 - 269, o[1] + 188 - 76)
    s.pic("icon_ads_Bg.png", 269, 132, origin=io)
    for i in range(4):
        s.pic("Icon_App_%02d.png" % (i + 1), 56 + 142 * i, 56, origin=io)
    s.pic("Image_Bnr_Area.png", 288, 1024, (0.5, 1))
    return s.img


def config(a):
    s = Screen(a)
    s.img = title(a)
    s.dim(204)
    s.pic("Config_Parts_BGM_Bg.png", 288, 374)
    s.pic("Config_Parts_Bg.png", 288, 220)
    po = (288 - 288, 374 - 40)
    for x, n in ((74, "MINUS"), (474, "PLUS"), (678, "MINUS"), (1078, "PLUS")):
        s.pic("Vol_Btn_%s.png" % n, x / 2, 60 / 2, origin=po)
    for base in (148, 752):
        for k in range(5):
            s.pic("Vol_Tip_ON.png", (base + 28 * k) / 2, 41 / 2, origin=(0, 374 - 30))
    qo = (0, 220 - 110)
    for i in range(6):
        n = "Config_Btn_Lever_%02d%s.png" % (i + 1, "" if i == 0 else ("_OFF" if i == 1 else "_Dis"))
        s.pic(n, (146 + 172 * i) / 2, 296 / 2, origin=qo)
    s.pic("Btn_Vive_ON.png", 1006 / 2, 120 / 2, origin=qo)
    s.pic("Btn_Close_Config.png", 576 / 2, 120 / 2, origin=qo)
    return s.img


def modes(a):
    s = Screen(a)
    s.img = title(a)
    s.dim(102)
    top = 1080
    bg = Image.open(s.index["Image_Modal_Bg.png"])
    o = (0, top - bg.size[1])
    s.pic("Image_Modal_Bg.png", 288, top, (0.5, 1), scale=1)
    s.text("MODE SELECT", "Hoefler Text.ttf", 48, (255, 255, 255), 288, 726, origin=o)
    s.text("フリーモードで特定の条件をクリアすると\n　下の各種モードがアンロックされます",
           "FGGenrokuMinchoKagerou2-Regular.ttf", 24, (255, 255, 255), 288, 592, origin=o)
    names = ["FREE MODE", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64", "1/128", "1/256", "1/512", "1/1024",
             "1/2048", "1/4096", "1/8192", "1/16384", "1/32768", "1/65536", "1/98304", "STEP-UP MODE"]
    pos = [(288, 666, 501), (91, 518, 112), (222, 518, 112), (91, 456, 112), (222, 456, 112)]
    pos += [(156, 456 - (62 * i - 248), 244) for i in range(5, 10)]
    pos += [(420, 580 - (62 * i - 558), 244) for i in range(10, 18)]
    pos += [(156, 84, 244)]
    src = {k: Image.open(s.index["Bg_Boder_0%d.png" % k]).convert("RGBA") for k in (1, 2, 3)}
    for i, (x, y, w) in enumerate(pos):
        state = 3 if i in (0, 1, 7) else (2 if i < 12 or i == 18 else 1)
        b = nine(src[state], w, 48)
        if state == 1:
            b.putalpha(b.getchannel("A").point(lambda v: v * 51 // 255))
        layer = Image.new("RGBA", (W, H))
        layer.paste(b, (int(o[0] + x - w / 2), int(H - (o[1] + y) - 24)), b)
        s.img.alpha_composite(layer)
        s.text(names[i], "default.ttf", 28, (255, 255, 255), x, y, origin=o, opacity=255 if state > 1 else 51)
    s.pic("Btn_Close.png", 288, 160)
    return s.img


def nine(src, w, h):
    sw, sh = src.size
    cw, ch = sw // 3, sh // 3
    out = Image.new("RGBA", (w, h))
    xs = [(0, cw, 0, cw), (cw, sw - cw, cw, w - cw), (sw - cw, sw, w - cw, w)]
    ys = [(0, ch, 0, ch), (ch, sh - ch, ch, h - ch), (sh - ch, sh, h - ch, h)]
    for sx0, sx1, dx0, dx1 in xs:
        for sy0, sy1, dy0, dy1 in ys:
            if dx1 > dx0 and dy1 > dy0:
                out.paste(src.crop((sx0, sy0, sx1, sy1)).resize((dx1 - dx0, dy1 - dy0)), (dx0, dy0))
    return out


def main():
    a = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "release", "assets")
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "docs", "screens.png")
    shots = [title(a), game(a), menu(a), config(a), modes(a)]
    sheet = Image.new("RGB", (len(shots) * (W + 16), H), (40, 40, 44))
    for i, im in enumerate(shots):
        sheet.paste(im.convert("RGB"), (i * (W + 16), 0))
    sheet.save(out)
    print(out)


if __name__ == "__main__":
    main()
