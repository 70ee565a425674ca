#!/usr/bin/python3
"""How well the detected support surfaces cover the places where the peer puts supports.

usage: support_coverage.py MODEL.stl FOOTPRINT_TOOL WORKDIR [ANGLE]

The peer slices the model twice into layer images: with supports (lifted by its 5 mm
elevation) and without. A support tip is a group of pixels lit only by the supports
right under a pixel of the model in the layer above. Each tip's centre is taken back to
the model's frame; the face of the model right above it decides whether the tip stands
under a face within the selection angle. The footprint tool (velmora-detected-footprints)
writes the detected surfaces' triangles, and the share of those tips whose centre lies
in a surface's footprint seen from above is the coverage.

The layer images are rendered at 0.05 mm a pixel over the whole 150 x 150 mm bed; the
peer centres the model on the bed, so the model's box centre sits at (75, 75).
"""

import io
import math
import os
import struct
import subprocess
import sys
import zipfile

import numpy as np
from PIL import Image

BED = 150.0
PIXELS = 3000
PIXEL = BED / PIXELS
LAYER = 0.05
ELEVATION = 5.0
# The tip's face may lie this far below the tip's layer top (the layer's own thickness).
FACE_SLACK = LAYER


def read_stl(path):
    """The triangles of a binary STL as an (n, 3, 3) array."""
    with open(path, "rb") as f:
        data = f.read()
    count = struct.unpack_from("<I", data, 80)[0]
    records = np.frombuffer(data, dtype=np.dtype([("n", "<f4", 3), ("v", "<f4", (3, 3)), ("a", "<u2")]),
                            count=count, offset=84)
    return records["v"].astype(np.float64)


def read_footprints(path):
    rows = np.loadtxt(path, ndmin=2)
    if rows.size == 0:
        return np.zeros((0, 3, 2))
    return rows[:, 1:].reshape(-1, 3, 2)


def slice_with_peer(model, out, supports):
    command = ["prusa-slicer", "--printer-technology", "SLA", "--export-sla",
               "--supports-enable" if supports else "--no-supports-enable", "--no-pad-enable",
               "--layer-height", str(LAYER), "--bed-shape", "0x0,150x0,150x150,0x150",
               "--display-width", str(BED), "--display-height", str(BED),
               "--display-pixels-x", str(PIXELS), "--display-pixels-y", str(PIXELS),
               "--display-orientation", "landscape", "--no-display-mirror-x", "--no-display-mirror-y",
               "--loglevel", "1", "-o", out, model]
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def layers(path):
    with zipfile.ZipFile(path) as z:
        names = sorted(n for n in z.namelist() if n.endswith(".png"))
        return [np.array(Image.open(io.BytesIO(z.read(n)))) > 127 for n in names]


def components(mask):
    """The groups of 4-connected lit pixels, each as (rows, columns)."""
    remaining = set(zip(*np.nonzero(mask)))
    groups = []
    while remaining:
        stack = [remaining.pop()]
        group = []
        while stack:
            r, c = stack.pop()
            group.append((r, c))
            for n in ((r + 1, c), (r - 1, c), (r, c + 1), (r, c - 1)):
                if n in remaining:
                    remaining.remove(n)
                    stack.append(n)
        groups.append(np.array(group))
    return groups


def support_tips(supported, plain, shift):
    """The tips as (layer, row, column) centres."""
    tips = []
    empty = np.zeros_like(supported[0])
    model = lambda k: plain[k - shift] if 0 <= k - shift < len(plain) else empty
    for k in range(len(supported) - 1):
        tip = supported[k] & ~model(k) & model(k + 1)
        for group in components(tip):
            tips.append((k, group[:, 0].mean(), group[:, 1].mean()))
    return tips


def inside(p, triangles):
    """Which triangles (seen from above) hold the point, borders included."""
    a, b, c = triangles[:, 0, :2], triangles[:, 1, :2], triangles[:, 2, :2]
    cross = lambda u, v, w: (v[:, 0] - u[:, 0]) * (w[1] - u[:, 1]) - (v[:, 1] - u[:, 1]) * (w[0] - u[:, 0])
    d1, d2, d3 = cross(a, b, p), cross(b, c, p), cross(c, a, p)
    tolerance = 1e-9
    negative = (d1 < -tolerance) | (d2 < -tolerance) | (d3 < -tolerance)
    positive = (d1 > tolerance) | (d2 > tolerance) | (d3 > tolerance)
    return ~(negative & positive)


def face_above(p, z, triangles, normals):
    """The normal z of the lowest face over the point at or above height z; None without one."""
    hold = inside(p, triangles) & (np.abs(normals[:, 2]) > 1e-12)
    if not hold.any():
        return None
    t, n = triangles[hold], normals[hold]
    heights = t[:, 0, 2] - ((p[0] - t[:, 0, 0]) * n[:, 0] + (p[1] - t[:, 0, 1]) * n[:, 1]) / n[:, 2]
    above = heights >= z - FACE_SLACK
    if not above.any():
        return None
    return n[above][np.argmin(heights[above]), 2]


def main(argv):
    if len(argv) not in (4, 5):
        sys.exit(__doc__.strip().splitlines()[2])
    model, tool, work = argv[1], argv[2], argv[3]
    angle = float(argv[4]) if len(argv) == 5 else 30.0
    os.makedirs(work, exist_ok=True)
    footprint_path = os.path.join(work, "footprints.txt")
    subprocess.run([tool, footprint_path, model, str(angle)], check=True, stdout=subprocess.DEVNULL)
    footprints = read_footprints(footprint_path)
    supported_path, plain_path = os.path.join(work, "supported.sl1"), os.path.join(work, "plain.sl1")
    slice_with_peer(model, supported_path, True)
    slice_with_peer(model, plain_path, False)

    triangles = read_stl(model)
    normals = np.cross(triangles[:, 1] - triangles[:, 0], triangles[:, 2] - triangles[:, 0])
    normals /= np.maximum(np.linalg.norm(normals, axis=1), 1e-300)[:, None]
    low, high = triangles.reshape(-1, 3).min(axis=0), triangles.reshape(-1, 3).max(axis=0)
    centre = (low[:2] + high[:2]) / 2
    limit = -math.cos(math.radians(angle))

    tips = support_tips(layers(supported_path), layers(plain_path), round(ELEVATION / LAYER))
    under, covered = 0, 0
    for k, row, column in tips:
        # Image rows are read as running from the bed's far side (y = 150) to its near side;
        # the bracket and the plate on a post are symmetric in y and do not tell.
        p = np.array([(column + 0.5) * PIXEL - BED / 2 + centre[0], BED / 2 - (row + 0.5) * PIXEL + centre[1]])
        z = (k + 1) * LAYER - ELEVATION + low[2]
        normal_z = face_above(p, z, triangles, normals)
        if normal_z is None or not normal_z < limit:
            continue
        under += 1
        if footprints.size and inside(p, footprints).any():
            covered += 1
    share = 100.0 * covered / under if under else 0.0
    print(f"model={os.path.basename(model)} angle={angle:g} tips={len(tips)} tips_under_angle={under} "
          f"covered={covered} coverage_percent={share:.1f} surface_triangles={len(footprints)}")


if __name__ == "__main__":
    main(sys.argv)
