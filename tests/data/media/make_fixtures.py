#!/usr/bin/env python3
"""Writes the codec test pictures with encoders other than Vexa's own: PNGs by hand (zlib + struct), JPEGs by
libjpeg-turbo's cjpeg and jpegtran (Debian package libjpeg-turbo-progs), YCCK JPEGs by ImageMagick and through
the TurboJPEG library (libturbojpeg0), a plain CMYK JPEG by Pillow (python3-pil) and Exif orientations by
ExifTool (libimage-exiftool-perl). Run it with Debian's python3.
The committed files are what the tests read; this script only shows how they were made. The band pictures
are three vertical bands, red, green, blue; the quadrant pictures are red, green (top) and blue, white
(bottom), stored turned or mirrored so that their orientation tag shows them that way again."""
import ctypes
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


# YCCK as ImageMagick writes it: inverted inks under an Adobe segment.
ppm = b"P6\n48 48\n255\n" + b"".join(band_rows(48, 48))
subprocess.run(["convert-im6.q16", "ppm:-", "-colorspace", "CMYK", "-quality", "95",
                os.path.join(HERE, "bands-ycck-magick.jpg")], input=ppm, check=True)


def ycck(path, width, height):
    """YCCK through TurboJPEG, which stores CMYK input as YCCK; the inks are given inverted, as Adobe's
    programs keep them (255 is no ink)."""
    tj = ctypes.CDLL("libturbojpeg.so.0")
    tj.tjInitCompress.restype = ctypes.c_void_p
    handle = tj.tjInitCompress()
    inks = {(255, 0, 0): (0, 255, 255, 0), (0, 255, 0): (255, 0, 255, 0), (0, 0, 255): (255, 255, 0, 0)}
    pixels = b"".join(bytes(255 - v for v in inks[tuple(row[i:i + 3])])
                      for row in band_rows(width, height) for i in range(0, len(row), 3))
    out = ctypes.POINTER(ctypes.c_ubyte)()
    size = ctypes.c_ulong(0)
    TJPF_CMYK, TJSAMP_444 = 11, 0
    if tj.tjCompress2(ctypes.c_void_p(handle), pixels, width, 0, height, TJPF_CMYK, ctypes.byref(out),
                      ctypes.byref(size), TJSAMP_444, 95, 0) != 0:
        raise RuntimeError("tjCompress2 failed")
    with open(os.path.join(HERE, path), "wb") as f:
        f.write(ctypes.string_at(out, size.value))
    tj.tjFree(out)
    tj.tjDestroy(ctypes.c_void_p(handle))


ycck("bands-ycck.jpg", 48, 48)

# Plain CMYK (no colour transform) as Pillow writes it, also inverted under an Adobe segment.
from PIL import Image  # noqa: E402

cmyk = Image.new("CMYK", (48, 48))
INKS = [(0, 255, 255, 0), (255, 0, 255, 0), (255, 255, 0, 0)]
cmyk.putdata([INKS[x * 3 // 48] for _ in range(48) for x in range(48)])
cmyk.save(os.path.join(HERE, "bands-cmyk-plain.jpg"), quality=95, subsampling=0)

# The quadrant picture upright, 32 x 16, then for every Exif orientation stored so that the orientation
# shows it upright again (jpegtran turns the stored pixels without loss, ExifTool writes the tag; odd
# orientations in Intel byte order, even ones in Motorola order).
QUADS = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]
rows = [b"".join(bytes(QUADS[(y // 8) * 2 + x // 16]) for x in range(32)) for y in range(16)]
upright = subprocess.run(["cjpeg", "-quality", "95", "-sample", "1x1"],
                         input=b"P6\n32 16\n255\n" + b"".join(rows), capture_output=True, check=True).stdout
STORED = {1: [], 2: ["-flip", "horizontal"], 3: ["-rotate", "180"], 4: ["-flip", "vertical"],
          5: ["-transpose"], 6: ["-rotate", "270"], 7: ["-transverse"], 8: ["-rotate", "90"]}
for orientation, turn in STORED.items():
    path = os.path.join(HERE, "quadrants-%d.jpg" % orientation)
    data = subprocess.run(["jpegtran", "-perfect", "-copy", "none"] + turn, input=upright, capture_output=True,
                          check=True).stdout
    with open(path, "wb") as f:
        f.write(data)
    subprocess.run(["exiftool", "-q", "-overwrite_original", "-ExifByteOrder=" + ("II" if orientation % 2 else "MM"),
                    "-Orientation#=%d" % orientation, path], check=True)
