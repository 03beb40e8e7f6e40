#!/usr/bin/env python3
"""Writes the binary seed files of the fuzz corpora (tests/fuzz/corpus/).

The text seeds (INI files, parameter strings, skin files) are written by hand
and live in the corpus folders as they are; this script makes the ones that
are bytes: tiny pictures, PE files with a version resource, and the skin
seeds that bundle pictures with a skin file, and folder theme archives. Run it from anywhere; it
rewrites the files it owns and leaves every other file alone.
"""

import io
import os
import struct
import warnings
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    path = os.path.join(HERE, "corpus", target, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


# --- pictures ---------------------------------------------------------------

def bmp(width, height, pixels_bgr, top_down=False):
    """24-bit BMP with a BITMAPINFOHEADER; pixels_bgr rows top to bottom."""
    row = (width * 3 + 3) & ~3
    rows = [b"".join(pixels_bgr[y * width:(y + 1) * width]).ljust(row, b"\0")
            for y in range(height)]
    if not top_down:
        rows.reverse()
    data = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, 1, 24, 0,
                       len(data), 2835, 2835, 0, 0)
    header = b"BM" + struct.pack("<IHHI", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    return header + info + data


def bmp_core(width, height, pixels_bgr):
    """24-bit BMP with the old 12-byte BITMAPCOREHEADER (16-bit sizes)."""
    row = (width * 3 + 3) & ~3
    rows = [b"".join(pixels_bgr[y * width:(y + 1) * width]).ljust(row, b"\0")
            for y in range(height)]
    rows.reverse()
    data = b"".join(rows)
    info = struct.pack("<IHHHH", 12, width, height, 1, 24)
    header = b"BM" + struct.pack("<IHHI", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    return header + info + data


def png_chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def png(width, height, rgba_rows, text=()):
    """8-bit RGBA PNG; text is a list of (key, value) tEXt chunks."""
    raw = b"".join(b"\0" + row for row in rgba_rows)
    out = b"\x89PNG\r\n\x1a\n"
    out += png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    for key, value in text:
        out += png_chunk(b"tEXt", key + b"\0" + value)
    out += png_chunk(b"IDAT", zlib.compress(raw, 9))
    out += png_chunk(b"IEND", b"")
    return out


def jpeg_grey_1x1():
    """The smallest baseline JPEG: one grey pixel, one-symbol Huffman tables."""
    def segment(marker, body):
        return b"\xFF" + bytes([marker]) + struct.pack(">H", len(body) + 2) + body
    out = b"\xFF\xD8"
    out += segment(0xDB, b"\x00" + b"\x01" * 64)
    out += segment(0xC0, struct.pack(">BHHB", 8, 1, 1, 1) + b"\x01\x11\x00")
    one_code = b"\x01" + b"\x00" * 15 + b"\x00"  # one code of length 1 for symbol 0
    out += segment(0xC4, b"\x00" + one_code)
    out += segment(0xC4, b"\x10" + one_code)
    out += segment(0xDA, b"\x01\x01\x00\x00\x3F\x00")
    out += b"\x3F"  # DC difference 0, end of block, padded with ones
    out += b"\xFF\xD9"
    return out


RED, GREEN, BLUE, WHITE = b"\x00\x00\xFF", b"\x00\xFF\x00", b"\xFF\x00\x00", b"\xFF\xFF\xFF"
PNG_2x2 = png(2, 2, [b"\xFF\x00\x00\xFF\x00\xFF\x00\xFF", b"\x00\x00\xFF\xFF\xFF\xFF\xFF\x80"])
# Nine 1-pixel pieces for nine-slice drawing.
PNG_3x3 = png(3, 3, [b"\xFF\x00\x00\xFF" * 3, b"\x00\xFF\x00\xFF" * 3, b"\x00\x00\xFF\xFF" * 3])
BMP_2x2 = bmp(2, 2, [RED, GREEN, BLUE, WHITE])
SVG = (b'<svg xmlns="http://www.w3.org/2000/svg" width="6" height="4">'
       b'<rect width="6" height="4" rx="1" fill="#3a3d42"/></svg>\n')


# --- PE files with a version resource -----------------------------------------

def utf16z(text):
    return text.encode("utf-16-le") + b"\0\0"


def pad4(b):
    return b + b"\0" * (-len(b) % 4)


def block(key, text, value=b"", children=()):
    b = pad4(b"\0" * 6 + utf16z(key)) + value
    for child in children:
        b = pad4(b) + child
    value_length = len(value) // 2 if text else len(value)
    return struct.pack("<HHH", len(b), value_length, 1 if text else 0) + b[6:]


def version_resource():
    fixed = struct.pack("<13I", 0xFEEF04BD, 0x00010000, 0x00010002, 0x00030004, 0x00050006,
                        0x00070008, 0x3F, 0xFF, 0x00040004, 2, 7, 0x01D2A1B3, 0x12345678)
    strings = block("StringFileInfo", True, b"", [
        block("040904B0", True, b"", [
            block("ProductName", True, utf16z("Dizad Seed")),
            block("FileDescription", True, utf16z("Probe")),
            block("Comments", True, utf16z("")),
        ]),
    ])
    translations = block("VarFileInfo", True, b"", [
        block("Translation", False, struct.pack("<HHHH", 0x0409, 1200, 0x0407, 1200)),
    ])
    return block("VS_VERSION_INFO", False, fixed, [strings, translations])


def pe_file(resource, pe32plus=False):
    """A minimal PE image whose one .rsrc section holds resource as RT_VERSION,
    id 1, language 0x0409 (or no resource directory when resource is None)."""
    pe_at, rsrc_at, rsrc_rva = 0x40, 0x200, 0x1000
    optional_size = 240 if pe32plus else 224
    optional_at = pe_at + 24
    body = resource or b""
    raw_size = (0x58 + len(body) + 0x1FF) & ~0x1FF
    f = bytearray(rsrc_at + raw_size)
    f[0:2] = b"MZ"
    struct.pack_into("<I", f, 0x3C, pe_at)
    f[pe_at:pe_at + 4] = b"PE\0\0"
    struct.pack_into("<HH", f, pe_at + 4, 0x8664 if pe32plus else 0x014C, 1)
    struct.pack_into("<HH", f, pe_at + 20, optional_size, 0x0102)
    struct.pack_into("<H", f, optional_at, 0x20B if pe32plus else 0x10B)
    directories = optional_at + (112 if pe32plus else 96)
    struct.pack_into("<I", f, optional_at + (108 if pe32plus else 92), 16)
    if resource is not None:
        struct.pack_into("<II", f, directories + 16, rsrc_rva, 0x58 + len(body))
    section = optional_at + optional_size
    f[section:section + 5] = b".rsrc"
    struct.pack_into("<IIII", f, section + 8, 0x58 + len(body), rsrc_rva, raw_size, rsrc_at)
    struct.pack_into("<I", f, section + 36, 0x40000040)
    if resource is not None:
        # Root, type and name directories with one id entry each, then the data entry.
        struct.pack_into("<HII", f, rsrc_at + 14, 1, 16, 0x80000000 | 0x18)
        struct.pack_into("<HII", f, rsrc_at + 0x18 + 14, 1, 1, 0x80000000 | 0x30)
        struct.pack_into("<HII", f, rsrc_at + 0x30 + 14, 1, 0x0409, 0x48)
        struct.pack_into("<II", f, rsrc_at + 0x48, rsrc_rva + 0x58, len(body))
        f[rsrc_at + 0x58:rsrc_at + 0x58 + len(body)] = body
    return bytes(f)


# --- skin bundles --------------------------------------------------------------

def skin_bundle(first, second, skin_text):
    return struct.pack("<HH", len(first), len(second)) + first + second + skin_text


# --- folder theme archives ------------------------------------------------------

def theme_zip(entries, comment=b""):
    """A ZIP archive as Python's zipfile writes it, with a fixed date so the
    bytes do not change from run to run; entries are (name, data, deflated)."""
    out = io.BytesIO()
    with warnings.catch_warnings(), zipfile.ZipFile(out, "w") as z:
        warnings.simplefilter("ignore")  # duplicate names are wanted here
        for name, data, deflated in entries:
            info = zipfile.ZipInfo(name, date_time=(2021, 6, 1, 12, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED if deflated else zipfile.ZIP_STORED
            info.create_system = 3
            info.external_attr = 0o644 << 16
            z.writestr(info, data)
        z.comment = comment
    return out.getvalue()


def patch_first_entry(archive, declared_size=None, encrypted=False):
    """The archive with its first entry's headers altered: another declared
    uncompressed size, or the encryption flag set."""
    data = bytearray(archive)
    eocd = data.rfind(b"PK\x05\x06")
    central, = struct.unpack_from("<I", data, eocd + 16)
    local, = struct.unpack_from("<I", data, central + 42)
    if declared_size is not None:
        struct.pack_into("<I", data, central + 24, declared_size)
        struct.pack_into("<I", data, local + 22, declared_size)
    if encrypted:
        data[central + 8] |= 1
        data[local + 6] |= 1
    return bytes(data)


def main():
    write("bitmapsize", "bmp-2x2.bmp", BMP_2x2)
    write("bitmapsize", "bmp-top-down.bmp", bmp(2, 2, [RED, GREEN, BLUE, WHITE], top_down=True))
    write("bitmapsize", "bmp-core-header.bmp", bmp_core(2, 2, [RED, GREEN, BLUE, WHITE]))
    write("bitmapsize", "png-2x2.png", PNG_2x2)
    write("bitmapsize", "png-thumbnail-text.png",
          png(2, 2, [b"\x80" * 8, b"\x40" * 8],
              [(b"Thumb::MTime", b"0"), (b"Software", b"Dizad seed")]))
    write("bitmapsize", "jpeg-1x1.jpg", jpeg_grey_1x1())
    write("bitmapsize", "svg-6x4.svg", SVG)

    write("versioninfo", "pe32.exe", pe_file(version_resource()))
    write("versioninfo", "pe32plus.dll", pe_file(version_resource(), pe32plus=True))
    write("versioninfo", "pe32-no-resources.exe", pe_file(None))
    write("versioninfo", "resource-only.bin", version_resource())

    nine = (b"[Items]\n"
            b"Image(Item.Back)=Path(a.png) Margins(Left[1] Top[1] Right[1] Bottom[1])\n"
            b"Image(Item.Plain)=Path(b.bmp) Offset(Left[2] Top[2] Right[2] Bottom[2])\n"
            b"Font(Item.Back)=Size(12) Name(Noto Sans) Color($FFFFFFFF) Bold(1)\n")
    write("skin", "nine-slice-and-bmp.bin", skin_bundle(PNG_3x3, BMP_2x2, nine))
    svg_skin = (b"; one SVG picture, a font of its own, a broken entry\n"
                b"[Buttons]\r\n"
                b"Image(Button.Normal)=Path(a.png) Margins(Left[2] Top[2] Right[2] Bottom[2])\r\n"
                b"Font(Button.Caption)=Size(10) Name(Noto Sans) Color($FF202020) Italic(1)\r\n"
                b"Image(Button.Broken)=Path(a.png) Margins(Left[x])\r\n")
    write("skin", "svg-and-font.bin", skin_bundle(SVG, b"", svg_skin))
    write("skin", "missing-picture.bin",
          skin_bundle(PNG_2x2, b"", b"[Tabs]\nImage(Tab.Back)=Path(none.png)\n"
                                    b"Image(Tab.Hot)=Path(a.png)\n[tabs]\nImage(Tab.Back)=Path(a.png)\n"))

    write("foldertheme", "wallpaper-and-cover.zuvo",
          theme_zip([("Background.jpg", jpeg_grey_1x1(), True), ("Cover.jpg", PNG_2x2, False)],
                    b"Back.Align=3\r\nFolder.Comment=Seed folder\r\n"))
    write("foldertheme", "comment-only-lf.zuvo",
          theme_zip([], b"Folder.Comment=first\nFolder.Comment=second\nBack.Align=x\n"))
    write("foldertheme", "duplicate-cover-lone-cr.zuvo",
          theme_zip([("Cover.jpg", BMP_2x2, True), ("Cover.jpg", PNG_3x3, True),
                     ("notes.txt", b"not a picture", False)],
                    b"Back.Align=1\rFolder.Comment=caf\xc3\xa9\r"))
    write("foldertheme", "text-as-wallpaper.zuvo",
          theme_zip([("Background.jpg", b"plain text, no picture\n" * 4, True)], b"Back.Align=9\r\n"))
    write("foldertheme", "inflates-past-declared-size.zuvo",
          patch_first_entry(theme_zip([("Background.jpg", bytes(1 << 20), True)]), declared_size=64))
    write("foldertheme", "encrypted-cover.zuvo",
          patch_first_entry(theme_zip([("Cover.jpg", PNG_2x2, False)], b"Back.Align=2\r\n"),
                            encrypted=True))


if __name__ == "__main__":
    main()
