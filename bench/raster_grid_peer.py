#!/usr/bin/python3
"""Peer timings for bench/RasterGridBench.cpp: the same region (the square [0, 150]^2 mm
with a 10 x 10 field of round holes, 10,000 outline edges) offset with GEOS through
shapely's buffer: -0.1, -0.5 and +1 mm, as the raster grid shrinks and grows it.

Prints one line per offset: the median of the runs in milliseconds and the area.
For benchmarks only: shapely is not a dependency of the project.

    /usr/bin/python3 bench/raster_grid_peer.py [runs]   (the Debian interpreter, which
    sees python3-shapely)
"""

import math
import statistics
import sys
import time

from shapely.geometry import Polygon

SIDE = 150.0
EDGES_PER_SIDE = 500
HOLES_PER_ROW = 10
EDGES_PER_HOLE = 80
HOLE_RADIUS = 4.0


def region():
    corners = [(0, 0), (0, SIDE), (SIDE, SIDE), (SIDE, 0), (0, 0)]
    outer = []
    for s in range(4):
        (x0, y0), (x1, y1) = corners[s], corners[s + 1]
        for k in range(EDGES_PER_SIDE):
            t = k / EDGES_PER_SIDE
            outer.append((x0 + t * (x1 - x0), y0 + t * (y1 - y0)))
    holes = []
    for i in range(HOLES_PER_ROW):
        for j in range(HOLES_PER_ROW):
            cx, cy = 7.5 + 15 * i, 7.5 + 15 * j
            holes.append([(cx + HOLE_RADIUS * math.cos(2 * math.pi * k / EDGES_PER_HOLE),
                           cy + HOLE_RADIUS * math.sin(2 * math.pi * k / EDGES_PER_HOLE))
                          for k in range(EDGES_PER_HOLE)])
    return Polygon(outer, holes)


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 15
    polygon = region()
    for offset in (-0.1, -0.5, 1.0):
        times = []
        area = 0.0
        for _ in range(runs):
            start = time.perf_counter()
            result = polygon.buffer(offset)
            times.append((time.perf_counter() - start) * 1000)
            area = result.area
        print(f"buffer({offset:+.1f}) median {statistics.median(times):.2f} ms area {area:.2f}")


if __name__ == "__main__":
    main()
