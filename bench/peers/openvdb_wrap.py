#!/usr/bin/python3
"""Times the peer's level set of the bench sphere (radius 50 mm, 501 bands of 1000 slices:
1,000,000 triangles, as MeshShapes::sphere builds it) and its polygon surface, around the
two calls alone, at one voxel size.

usage: openvdb_wrap.py VOXEL_MM [ROUNDS]"""
import sys
import time

import numpy as np
import pyopenvdb as vdb

RINGS, SEGMENTS, RADIUS = 501, 1000, 50.0


def sphere():
    polar = np.pi * np.arange(1, RINGS) / RINGS
    around = 2 * np.pi * np.arange(SEGMENTS) / SEGMENTS
    p, a = np.meshgrid(polar, around, indexing="ij")
    ring = np.stack([RADIUS * np.sin(p) * np.cos(a), RADIUS * np.sin(p) * np.sin(a), RADIUS * np.cos(p)], -1)
    points = np.vstack([[0, 0, RADIUS], ring.reshape(-1, 3), [0, 0, -RADIUS]])
    north, south = 0, len(points) - 1

    def circle(i, j):
        return north + 1 + i * SEGMENTS + j % SEGMENTS

    j = np.arange(SEGMENTS)
    faces = [np.stack([np.full(SEGMENTS, north), circle(0, j), circle(0, j + 1)], -1)]
    for i in range(RINGS - 2):
        faces.append(np.stack([circle(i, j), circle(i + 1, j), circle(i + 1, j + 1)], -1))
        faces.append(np.stack([circle(i, j), circle(i + 1, j + 1), circle(i, j + 1)], -1))
    faces.append(np.stack([np.full(SEGMENTS, south), circle(RINGS - 2, j + 1), circle(RINGS - 2, j)], -1))
    return points.astype(np.float32), np.vstack(faces).astype(np.uint32)


def main():
    voxel = float(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    points, triangles = sphere()
    transform = vdb.createLinearTransform(voxelSize=voxel)
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        grid = vdb.FloatGrid.createLevelSetFromPolygons(points, triangles=triangles, transform=transform)
        out_points, out_triangles, out_quads = grid.convertToPolygons()
        times.append((time.perf_counter() - start) * 1000)
    print(f"openvdb_ms={np.median(times):.1f} voxel={voxel} input={len(triangles)} "
          f"points={len(out_points)} triangles={len(out_triangles)} quads={len(out_quads)}")


main()
