#!/usr/bin/env python3
"""Writes small TrueType seeds for the font fuzz target: a few glyphs of the
game's font (simple and composite outlines) in a font of their own, and the
same font cut short. Usage: make_font_seeds.py FONT.ttf OUT_DIR"""
import struct
import sys


def tables_of(data):
    n = struct.unpack_from(">H", data, 4)[0]
    out = {}
    for i in range(n):
        tag, _, off, length = struct.unpack_from(">4sIII", data, 12 + 16 * i)
        out[tag.decode("latin-1")] = data[off:off + length]
    return out


def cmap_lookup(cmap):
    """Codepoint -> glyph from the Windows Unicode BMP map (format 4)."""
    n = struct.unpack_from(">H", cmap, 2)[0]
    for i in range(n):
        plat, enc, off = struct.unpack_from(">HHI", cmap, 4 + 8 * i)
        if plat == 3 and enc == 1 and struct.unpack_from(">H", cmap, off)[0] == 4:
            sub = cmap[off:]
            segs = struct.unpack_from(">H", sub, 6)[0] // 2
            ends = [struct.unpack_from(">H", sub, 14 + 2 * s)[0] for s in range(segs)]
            base = 16 + 2 * segs
            def look(cp):
                for s in range(segs):
                    if ends[s] >= cp:
                        start = struct.unpack_from(">H", sub, base + 2 * s)[0]
                        delta = struct.unpack_from(">h", sub, base + 2 * segs + 2 * s)[0]
                        ro_at = base + 4 * segs + 2 * s
                        ro = struct.unpack_from(">H", sub, ro_at)[0]
                        if start > cp:
                            return 0
                        if ro == 0:
                            return (cp + delta) & 0xFFFF
                        g = struct.unpack_from(">H", sub, ro_at + ro + 2 * (cp - start))[0]
                        return (g + delta) & 0xFFFF if g else 0
                return 0
            return look
    raise SystemExit("no format 4 map")


def glyph_data(t, gid):
    long_loca = struct.unpack_from(">h", t["head"], 50)[0] == 1
    if long_loca:
        a, b = struct.unpack_from(">II", t["loca"], 4 * gid)
    else:
        a, b = (2 * v for v in struct.unpack_from(">HH", t["loca"], 2 * gid))
    return bytearray(t["glyf"][a:b])


def components(g):
    """(offset of the glyph index, index) of each part of a composite glyph."""
    if len(g) < 10 or struct.unpack_from(">h", g, 0)[0] >= 0:
        return []
    out, p, more = [], 10, True
    while more:
        flags, idx = struct.unpack_from(">HH", g, p)
        out.append((p + 2, idx))
        p += 4 + (4 if flags & 1 else 2)
        p += 2 if flags & 8 else 4 if flags & 0x40 else 8 if flags & 0x80 else 0
        more = bool(flags & 0x20)
    return out


def build(t, codepoints):
    look = cmap_lookup(t["cmap"])
    order, mapped = [0], {}
    def keep(gid):
        if gid not in order:
            order.append(gid)
            for _, part in components(glyph_data(t, gid)):
                keep(part)
    for cp in codepoints:
        gid = look(cp)
        if gid:
            keep(gid)
            mapped[cp] = gid
    new_id = {g: i for i, g in enumerate(order)}
    glyf, loca = bytearray(), []
    for g in order:
        data = glyph_data(t, g)
        for at, part in components(data):
            struct.pack_into(">H", data, at, new_id[part])
        loca.append(len(glyf))
        glyf += data + b"\0" * (len(data) % 2)
    loca.append(len(glyf))
    n_long = struct.unpack_from(">H", t["hhea"], 34)[0]
    hmtx = bytearray()
    for g in order:
        i = min(g, n_long - 1)
        adv = struct.unpack_from(">H", t["hmtx"], 4 * i)[0]
        lsb = struct.unpack_from(">h", t["hmtx"], 4 * g if g < n_long else 4 * n_long + 2 * (g - n_long))[0]
        hmtx += struct.pack(">Hh", adv, lsb)
    head = bytearray(t["head"])
    struct.pack_into(">h", head, 50, 1)
    hhea = bytearray(t["hhea"])
    struct.pack_into(">H", hhea, 34, len(order))
    maxp = bytearray(t["maxp"])
    struct.pack_into(">H", maxp, 4, len(order))
    groups = sorted((cp, new_id[g]) for cp, g in mapped.items())
    sub = struct.pack(">HHIII", 12, 0, 16 + 12 * len(groups), 0, len(groups))
    for cp, g in groups:
        sub += struct.pack(">III", cp, cp, g)
    cmap = struct.pack(">HHHHI", 0, 1, 3, 10, 12) + sub
    tables = {"cmap": cmap, "glyf": bytes(glyf), "head": bytes(head), "hhea": bytes(hhea), "hmtx": bytes(hmtx),
              "loca": b"".join(struct.pack(">I", v) for v in loca), "maxp": bytes(maxp)}
    tags = sorted(tables)
    out = bytearray(struct.pack(">IHHHH", 0x00010000, len(tags), 64, 2, len(tags) * 16 - 64))
    offset = 12 + 16 * len(tags)
    body = bytearray()
    for tag in tags:
        data = tables[tag]
        out += struct.pack(">4sIII", tag.encode(), 0, offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    return bytes(out + body)


def main():
    font, out_dir = sys.argv[1], sys.argv[2]
    t = tables_of(open(font, "rb").read())
    small = build(t, [ord(c) for c in " ?Aao"] + [0xE9, 0x2605])  # é is made of parts
    open(f"{out_dir}/small.ttf", "wb").write(small)
    open(f"{out_dir}/letters.ttf", "wb").write(build(t, [ord(c) for c in " ?Bg%"] + [0xC5, 0x20AC]))
    open(f"{out_dir}/small-cut.ttf", "wb").write(small[: len(small) * 2 // 3])


if __name__ == "__main__":
    main()
