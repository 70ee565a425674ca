#!/usr/bin/python3
"""Times Open3D's simple (uniform) smoothing, one iteration, on one STL file: the call alone,
the file read before the clock starts. The counterpart of the driver's --smooth=0,1 and
--smooth=2,1 stages.

usage: open3d_smooth.py FILE [ROUNDS]"""
import sys
import time

import numpy as np
import open3d as o3d


def main():
    path = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    times = []
    for _ in range(rounds):
        mesh = o3d.io.read_triangle_mesh(path)
        start = time.perf_counter()
        smoothed = mesh.filter_smooth_simple(number_of_iterations=1)
        times.append((time.perf_counter() - start) * 1000)
    extent = smoothed.get_axis_aligned_bounding_box().get_extent()
    print(f"smooth_ms={np.median(times):.1f} size={extent[0]:.3f},{extent[1]:.3f},{extent[2]:.3f} "
          f"rounds={rounds} all_ms={','.join(f'{t:.1f}' for t in times)}")


main()
