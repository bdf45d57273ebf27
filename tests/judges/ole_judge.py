#!/usr/bin/python3
"""Independent readers of compound files, presentation streams and pictures for the
platform judges (tests/platform/judges). Run with the system's Debian python3, which
has python3-olefile. Every command prints plain lines that the C++ test compares with
what our own readers find.

  olefile FILE [--strict]  one line per storage and stream, as olefile reads them:
                           "root clsid=<id> state=<hex>" then
                           "<storage|stream> size=<n> clsid=<id> state=<hex> ctime=<n>
                            mtime=<n> hash=<fnv64> <path>"
                           --strict: olefile raises on any defect it finds
  gsf FILE                 "<storage|stream> size=<n> <path>" from `gsf list`, and for
                           files of at most 40 streams "hash=<fnv64>" of `gsf dump`
  pres FILE                every "\\002OlePresNNN" of the root decoded by the fields of
                           the presentation stream (clipboard format, target device,
                           aspect, lindex, advf, reserved, width, height, size, data)
  svgpng SVG OUT           writes the first inline image of an SVG to OUT (a PNG)
  docx FILE [DIR]          "entry size=<n> hash=<fnv64> <name>" for each part of a
                           package, then "ole <attributes>" for each o:OLEObject of
                           word/document.xml; with DIR every part under
                           word/embeddings/ and word/media/ is also written there
  png FILE                 size, bounding box of the non-white pixels and counts of
                           pure red, green, blue, black pixels, and the mean colour of
                           the box's top and bottom halves
Paths are names joined by "/", bytes outside printable ASCII written as \\xNN.
"""
import os
import re
import struct
import subprocess
import sys
import zlib


def fnv(data):
    h = 0xCBF29CE484222325
    for b in data:
        h ^= b
        h = (h * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return "%016x" % h


def escape(name):
    return "".join(c if 0x20 < ord(c) < 0x7F and c not in "\\/" else "\\x%02x" % ord(c) for c in name)


def cmd_olefile(path, strict):
    import olefile
    o = olefile.OleFileIO(path, raise_defects=olefile.DEFECT_INCORRECT if strict else olefile.DEFECT_FATAL)
    print("root clsid=%s state=%08x" % (o.root.clsid or "-", o.root.dwUserFlags))
    lines = []
    for entry in o.listdir(streams=True, storages=True):
        p = "/".join(entry)
        kind = o.get_type(p)
        d = o.direntries[o._find(entry)]
        data = o.openstream(p).read() if kind == olefile.STGTY_STREAM else b""
        lines.append("%s size=%d clsid=%s state=%08x ctime=%d mtime=%d hash=%s %s" % (
            "stream" if kind == olefile.STGTY_STREAM else "storage", len(data), d.clsid or "-", d.dwUserFlags,
            d.createTime, d.modifyTime, fnv(data), "/".join(escape(n) for n in entry)))
    for line in sorted(lines):
        print(line)
    if strict and o.parsing_issues:
        print("defects %s" % o.parsing_issues)


def cmd_gsf(path):
    out = subprocess.run(["gsf", "list", path], stdout=subprocess.PIPE, check=True).stdout.decode("latin-1")
    rows = []
    for line in out.splitlines()[1:]:
        m = re.match(r"^([df])\s+(\d+) (.*)$", line)
        if not m or m.group(3) == "*root*":
            continue
        rows.append((m.group(1), int(m.group(2)), m.group(3)))
    streams = [r for r in rows if r[0] == "f"]
    lines = []
    for kind, size, name in rows:
        line = "%s size=%d %s" % ("stream" if kind == "f" else "storage", size if kind == "f" else 0,
                                  "/".join(escape(n) for n in name.split("/")))
        if kind == "f" and len(streams) <= 40:
            dump = subprocess.run(["gsf", "dump", path, name], stdout=subprocess.PIPE, check=True).stdout
            data = bytearray()
            for row in dump.decode("latin-1").splitlines()[1:]:
                m = re.match(r"^\s*[0-9a-f]+ \| ((?:(?:[0-9a-f]{2}|XX) )+)\|", row)
                if m:
                    data += bytes.fromhex("".join(b for b in m.group(1).split() if b != "XX"))
            line += " hash=%s" % fnv(bytes(data))
        lines.append(line)
    for line in sorted(lines):
        print(line)


def cmd_pres(path):
    import olefile
    o = olefile.OleFileIO(path)
    for entry in o.listdir():
        if len(entry) != 1 or not re.match(r"^\x02OlePres\d{3}$", entry[0]):
            continue
        s = o.openstream(entry[0]).read()
        pos = 0

        def u32():
            nonlocal pos
            if pos + 4 > len(s):
                raise ValueError("cut off at %d" % pos)
            v = struct.unpack_from("<I", s, pos)[0]
            pos += 4
            return v
        try:
            marker = u32()
            fmt = u32() if marker in (0xFFFFFFFF, 0xFFFFFFFE) else 0
            if marker not in (0, 0xFFFFFFFF, 0xFFFFFFFE):
                pos += marker
            td = u32()
            pos += td - 4
            aspect, lindex, advf, reserved, width, height, size = (u32() for _ in range(7))
            data = s[pos:pos + size]
            print("%s marker=%08x format=%d targetdevice=%d aspect=%d lindex=%08x advf=%d reserved=%d "
                  "width=%d height=%d size=%d data=%d trailing=%d hash=%s" % (
                      escape(entry[0]), marker, fmt, td, aspect, lindex, advf, reserved, width, height, size,
                      len(data), len(s) - pos - len(data), fnv(data)))
        except ValueError as e:
            print("%s unreadable %s" % (escape(entry[0]), e))


def read_png(path):
    d = open(path, "rb").read()
    assert d[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    while pos < len(d):
        n, t = struct.unpack_from(">I4s", d, pos)
        body = d[pos + 8:pos + 8 + n]
        if t == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif t == b"IDAT":
            idat += body
        pos += 12 + n
    assert depth == 8 and ctype in (2, 6) and interlace == 0, "unsupported PNG"
    bpp = 4 if ctype == 6 else 3
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return w, h, bpp, rows


def cmd_png(path):
    w, h, bpp, rows = read_png(path)
    px = lambda x, y: tuple(rows[y][x * bpp:x * bpp + 3])
    box = [w, h, -1, -1]
    counts = {"red": 0, "green": 0, "blue": 0, "black": 0}
    names = {(255, 0, 0): "red", (0, 255, 0): "green", (0, 0, 255): "blue", (0, 0, 0): "black"}
    for y in range(h):
        for x in range(w):
            c = px(x, y)
            if c != (255, 255, 255) and (bpp == 3 or rows[y][x * 4 + 3] != 0):
                box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
            if c in names:
                counts[names[c]] += 1
    print("size %d %d" % (w, h))
    print("box %d %d %d %d" % tuple(box))
    print("counts red=%(red)d green=%(green)d blue=%(blue)d black=%(black)d" % counts)
    if box[2] >= 0:
        mid = (box[1] + box[3]) // 2
        for name, ys in (("top", range(box[1], mid + 1)), ("bottom", range(mid + 1, box[3] + 1))):
            total, n = [0, 0, 0], 0
            for y in ys:
                for x in range(box[0] + 1, box[2]):
                    c = px(x, y)
                    total = [t + v for t, v in zip(total, c)]
                    n += 1
            print("%s %d %d %d" % ((name,) + tuple(t // max(n, 1) for t in total)))


def cmd_docx(path, outdir=None):
    import zipfile
    with zipfile.ZipFile(path) as z:
        for info in z.infolist():
            data = z.read(info.filename)
            print("entry size=%d hash=%s %s" % (len(data), fnv(data), info.filename))
            if outdir and info.filename.startswith(("word/embeddings/", "word/media/")):
                with open(os.path.join(outdir, os.path.basename(info.filename)), "wb") as f:
                    f.write(data)
        xml = z.read("word/document.xml").decode("utf-8")
    for m in re.finditer(r"<o:OLEObject\b([^>]*)/?>", xml):
        attrs = dict(re.findall(r'(\w+)="([^"]*)"', m.group(1)))
        print("ole " + " ".join("%s=%s" % (k, attrs[k]) for k in sorted(attrs)))


def cmd_svgpng(svg, out):
    import base64
    text = open(svg, encoding="utf-8", errors="replace").read()
    m = re.search(r'xlink:href="data:image/png;base64,([^"]*)"', text)
    if not m:
        print("no image")
        sys.exit(1)
    with open(out, "wb") as f:
        f.write(base64.b64decode(re.sub(r"\s", "", m.group(1))))
    print("image")


def main():
    args = sys.argv[1:]
    if len(args) >= 2 and args[0] == "olefile":
        cmd_olefile(args[1], "--strict" in args[2:])
    elif len(args) == 2 and args[0] == "gsf":
        cmd_gsf(args[1])
    elif len(args) == 2 and args[0] == "pres":
        cmd_pres(args[1])
    elif len(args) == 3 and args[0] == "svgpng":
        cmd_svgpng(args[1], args[2])
    elif len(args) in (2, 3) and args[0] == "docx":
        cmd_docx(args[1], args[2] if len(args) == 3 else None)
    elif len(args) == 2 and args[0] == "png":
        cmd_png(args[1])
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(64)


if __name__ == "__main__":
    main()
