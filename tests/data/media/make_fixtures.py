#!/usr/bin/env python3
"""Writes the codec test pictures with encoders other than Vexa's own: PNGs by hand (zlib + struct) and
JPEGs by libjpeg-turbo's cjpeg (Debian package libjpeg-turbo-progs). The committed files are what the tests
read; this script only shows how they were made. Every picture is three vertical bands, red, green, blue."""
import os
import struct
import subprocess
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
BANDS = [(255, 0, 0), (0, 255, 0), (0, 0, 255)]


def band_rows(width, height, alphas=None):
    rows = []
    for _ in range(height):
        row = []
        for x in range(width):
            band = x * 3 // width
            px = list(BANDS[band])
            if alphas:
                px.append(alphas[band])
            row.append(bytes(px))
        rows.append(b"".join(row))
    return rows


def png(path, width, height, alphas=None):
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))

    color_type = 6 if alphas else 2
    raw = b"".join(b"\0" + row for row in band_rows(width, height, alphas))
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(os.path.join(HERE, path), "wb") as f:
        f.write(data)


def jpeg(path, width, height):
    ppm = b"P6\n%d %d\n255\n" % (width, height) + b"".join(band_rows(width, height))
    data = subprocess.run(["cjpeg", "-quality", "90"], input=ppm, capture_output=True,
                          check=True).stdout
    with open(os.path.join(HERE, path), "wb") as f:
        f.write(data)
    return data


png("bands-rgb.png", 24, 8)
png("bands-rgba.png", 24, 8, alphas=(255, 128, 0))
full = jpeg("bands.jpg", 48, 48)
# Cut in the middle of the entropy-coded data after the start-of-scan marker.
sos = full.index(b"\xff\xda")
scan = sos + 2 + struct.unpack(">H", full[sos + 2:sos + 4])[0]
with open(os.path.join(HERE, "bands-truncated.jpg"), "wb") as f:
    f.write(full[:scan + (len(full) - 2 - scan) // 2])
