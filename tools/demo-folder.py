#!/usr/bin/env python3
"""Makes a folder that looks like a real one, for screenshots of Dizad.

    tools/demo-folder.py DIR

DIR receives sub-folders with pictures, music and documents, pictures of its
own, tagged audio files, documents, a hidden file and a folder theme
("theme.zuvo") with a wallpaper; one sub-folder carries a theme with a cover
picture and a comment. Everything is generated; nothing is downloaded.
"""
import math
import os
import struct
import sys
import zipfile
import zlib


def png(width, height, pixel):
    """A PNG of width x height whose colours come from pixel(x, y) -> (r, g, b)."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(bytes(pixel(x, y)))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))


def clamp(v):
    return max(0, min(255, int(v)))


def landscape(sky_top, sky_bottom, hill, sun):
    def pixel(x, y, w=480, h=320):
        horizon = h * 0.62 + math.sin(x / w * 6.0) * 18
        if y < horizon:
            t = y / horizon
            c = [sky_top[i] * (1 - t) + sky_bottom[i] * t for i in range(3)]
            d = math.hypot(x - w * 0.7, y - h * 0.35)
            if d < 34:
                c = sun
            elif d < 60:
                k = (60 - d) / 26 * 0.35
                c = [c[i] * (1 - k) + sun[i] * k for i in range(3)]
            return tuple(clamp(v) for v in c)
        t = (y - horizon) / (h - horizon + 1)
        return tuple(clamp(hill[i] * (1 - 0.45 * t)) for i in range(3))
    return pixel


def wallpaper_pixel(x, y, w=420, h=260):
    # A soft corner glow with faint diagonal lines.
    d = math.hypot(w - x, h - y) / math.hypot(w, h)
    a = max(0.0, 1.0 - d * 1.15)
    line = 10 if (x + y) % 28 < 2 else 0
    base = (197, 197, 195)
    tint = (120, 170, 210)
    return tuple(clamp(base[i] * (1 - a) + tint[i] * a + line * a) for i in range(3))


def wav(path, seconds, tags):
    """A short mono WAV of a soft tone, with RIFF INFO tags."""
    rate = 22050
    frames = bytearray()
    for n in range(int(rate * seconds)):
        v = int(8000 * math.sin(2 * math.pi * 440 * n / rate) * math.exp(-n / rate))
        frames += struct.pack("<h", v)
    info = b"INFO"
    for key, value in tags.items():
        data = value.encode("utf-8") + b"\x00"
        if len(data) % 2:
            data += b"\x00"
        info += key.encode("ascii") + struct.pack("<I", len(data)) + data
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    body = (b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt +
            b"data" + struct.pack("<I", len(frames)) + bytes(frames) +
            b"LIST" + struct.pack("<I", len(info)) + info)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def text(path, body):
    with open(path, "w", encoding="utf-8") as f:
        f.write(body)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = sys.argv[1]
    for sub in ("Holiday Photos", "Music/Albums", "Documents/Invoices", "Projects/dizad",
                "Downloads", ".cache"):
        os.makedirs(os.path.join(root, sub), exist_ok=True)

    scenes = {
        "Sunset over the bay.png": ((40, 60, 120), (250, 150, 90), (40, 70, 60), (255, 220, 120)),
        "Morning hills.png": ((120, 180, 240), (210, 230, 250), (70, 140, 70), (255, 250, 210)),
        "Lavender field.png": ((90, 110, 200), (230, 190, 230), (120, 80, 160), (255, 240, 200)),
        "Night lake.png": ((10, 15, 40), (40, 60, 110), (20, 30, 40), (230, 230, 255)),
    }
    for name, (top, bottom, hill, sun) in scenes.items():
        write(os.path.join(root, name), png(480, 320, landscape(top, bottom, hill, sun)))
    for i, (name, colours) in enumerate(scenes.items()):
        write(os.path.join(root, "Holiday Photos", "IMG_%04d.png" % (1021 + i)),
              png(240, 160, landscape(*colours)))

    songs = [("01 Slow River.wav", "Northern Lights", "Quiet Water", "2019", 4),
             ("02 Harbour Lights.wav", "Northern Lights", "Quiet Water", "2019", 3),
             ("Field Recording.wav", "", "", "", 2)]
    for name, artist, album, year, secs in songs:
        tags = {}
        if artist:
            tags = {"IART": artist, "INAM": name[3:-4], "IPRD": album, "ICRD": year,
                    "IGNR": "Ambient"}
        wav(os.path.join(root, name), secs, tags)
        wav(os.path.join(root, "Music", "Albums", name), 1, tags)

    text(os.path.join(root, "Shopping list.txt"), "bread\nmilk\ncoffee\n")
    text(os.path.join(root, "Meeting notes.md"), "# Notes\n\n- ship the folder view\n")
    text(os.path.join(root, "Budget 2026.csv"), "month,amount\njan,1200\nfeb,900\n")
    write(os.path.join(root, "Annual report.pdf"), b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n" + b"0" * 180000)
    for i in range(1, 4):
        write(os.path.join(root, "Documents", "Invoices", "invoice-%03d.pdf" % i), b"%PDF-1.4\n")
        text(os.path.join(root, "Documents", "letter %d.txt" % i), "Dear reader,\n")
    text(os.path.join(root, "Projects", "dizad", "README.md"), "# dizad\n")
    text(os.path.join(root, "Projects", "plan.txt"), "1. build\n2. test\n")
    write(os.path.join(root, "Downloads", "installer.tar.gz"), b"\x1f\x8b" + b"\x00" * 5000)
    write(os.path.join(root, "backup.zip"), b"PK\x05\x06" + b"\x00" * 18)
    text(os.path.join(root, ".profile"), "export EDITOR=vi\n")

    # The folder's own theme: a wallpaper in the bottom right corner.
    with zipfile.ZipFile(os.path.join(root, "theme.zuvo"), "w") as z:
        z.writestr("Background.jpg", png(420, 260, wallpaper_pixel))
        z.comment = b"Back.Align=3\r\n"
    # A sub-folder's theme: a cover picture and a note on its card.
    with zipfile.ZipFile(os.path.join(root, "Holiday Photos", "theme.zuvo"), "w") as z:
        z.writestr("Cover.jpg", png(270, 143, landscape(*scenes["Morning hills.png"])))
        z.comment = "Folder.Comment=Summer 2026 — the coast trip\r\n".encode("utf-8")


if __name__ == "__main__":
    main()
