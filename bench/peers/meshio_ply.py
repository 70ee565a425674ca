#!/usr/bin/python3
"""Reads one PLY file with meshio and prints its read time (median of the rounds), the
triangle count, area and volume, to set beside the driver's fields for the same file.

usage: meshio_ply.py FILE [ROUNDS]"""
import sys
import time

import meshio
import numpy as np


def main():
    path = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        mesh = meshio.read(path)
        times.append((time.perf_counter() - start) * 1000)
    triangles = np.concatenate([block.data for block in mesh.cells if block.type == "triangle"])
    corners = mesh.points.astype(np.float64)[triangles]
    edge1 = corners[:, 1] - corners[:, 0]
    edge2 = corners[:, 2] - corners[:, 0]
    area = 0.5 * np.linalg.norm(np.cross(edge1, edge2), axis=1).sum()
    volume = np.einsum("ij,ij->i", corners[:, 0], np.cross(corners[:, 1], corners[:, 2])).sum() / 6
    print(f"load_ms={np.median(times):.1f} triangles={len(triangles)} area={area:.6f} volume={volume:.6f}")


main()
