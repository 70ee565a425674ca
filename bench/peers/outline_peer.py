#!/usr/bin/python3
"""Peer timings for bench/OutlineBench.cpp, on the same loops:

- earcut (triangulate_float64) of the wavy 100,000-point loop and of the square
  [0, 200]^2 with 1,000 square holes;
- the 150 x 150 mm overhang (10,000 edges, 100 round holes) shrunk with shapely's
  buffer(-0.1), then earcut of the result.

Prints one line per case: the median of the runs in milliseconds and the triangle count.
For benchmarks only: neither module is a dependency of the project.

    /usr/bin/python3 bench/peers/outline_peer.py [runs]
"""

import math
import statistics
import sys
import time

import mapbox_earcut as earcut
import numpy as np
from shapely.geometry import Polygon


def wavy_loop(points=100000):
    out = []
    for k in range(points):
        a = -2 * math.pi * k / points
        r = 50 + 5 * math.sin(37 * a)
        out.append((r * math.cos(a), r * math.sin(a)))
    return [out]


def holed_square():
    rings = [[(0, 0), (0, 200), (200, 200), (200, 0)]]
    for i in range(40):
        for j in range(25):
            x, y = 5 * i + 1.5, 8 * j + 3
            rings.append([(x, y), (x + 2, y), (x + 2, y + 2), (x, y + 2)])
    return rings


def overhang():
    side = 150.0
    corners = [(0, 0), (side, 0), (side, side), (0, side), (0, 0)]
    outer = []
    for s in range(4):
        for k in range(500):
            t = k / 500
            outer.append((corners[s][0] + t * (corners[s + 1][0] - corners[s][0]),
                          corners[s][1] + t * (corners[s + 1][1] - corners[s][1])))
    holes = []
    for i in range(10):
        for j in range(10):
            holes.append([(7.5 + 15 * i + 4 * math.cos(-2 * math.pi * k / 80),
                           7.5 + 15 * j + 4 * math.sin(-2 * math.pi * k / 80)) for k in range(80)])
    return Polygon(outer, holes)


def earcut_input(rings):
    vertices = np.array([p for ring in rings for p in ring], dtype=np.float64).reshape(-1, 2)
    ends = np.cumsum([len(r) for r in rings]).astype(np.uint32)
    return vertices, ends


def clip(rings):
    return len(earcut.triangulate_float64(*earcut_input(rings))) // 3


def polygon_rings(polygon):
    out = []
    for g in getattr(polygon, "geoms", [polygon]):
        out.append([list(g.exterior.coords)[:-1]] + [list(r.coords)[:-1] for r in g.interiors])
    return out


def offset_and_clip(polygon):
    shrunk = polygon.buffer(-0.1)
    return sum(clip(rings) for rings in polygon_rings(shrunk))


def timed(name, runs, work):
    times = []
    result = None
    for _ in range(runs):
        start = time.perf_counter()
        result = work()
        times.append((time.perf_counter() - start) * 1000)
    print(f"{name}: {statistics.median(times):.2f} ms, {result} triangles")


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    loop, square, region = earcut_input(wavy_loop()), earcut_input(holed_square()), overhang()
    # The loops' arrays are made outside the timing; the offset case converts its result.
    timed("earcut wavy loop 100000", runs, lambda: len(earcut.triangulate_float64(*loop)) // 3)
    timed("earcut square with 1000 holes", runs, lambda: len(earcut.triangulate_float64(*square)) // 3)
    timed("buffer(-0.1) + earcut overhang", runs, lambda: offset_and_clip(region))


if __name__ == "__main__":
    main()
