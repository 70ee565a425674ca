#!/usr/bin/python3
"""Times the transforms the driver's --rotate and --scale stages do, in Open3D, on one STL
file, each around the call alone, and prints the measures of the per-axis scale.

usage: open3d_transforms.py FILE [ROUNDS]"""
import sys
import time

import numpy as np
import open3d as o3d


def timed(action):
    start = time.perf_counter()
    action()
    return (time.perf_counter() - start) * 1000


def main():
    path = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    rotate_ms, scale_ms = [], []
    for _ in range(rounds):
        mesh = o3d.io.read_triangle_mesh(path)
        rotation = mesh.get_rotation_matrix_from_xyz(np.radians([30, 45, 60]))
        centre = mesh.get_axis_aligned_bounding_box().get_center()
        rotate_ms.append(timed(lambda: (mesh.rotate(rotation, centre), mesh.compute_triangle_normals())))
        mesh = o3d.io.read_triangle_mesh(path)
        per_axis = np.diag([2.0, 1.0, 0.5, 1.0])
        scale_ms.append(timed(lambda: (mesh.transform(per_axis), mesh.compute_triangle_normals())))
    # The volume from the signed tetrahedra: the library's own volume first checks that the
    # mesh is watertight, which does not end in reasonable time on a million triangles.
    corners = np.asarray(mesh.vertices)[np.asarray(mesh.triangles)]
    volume = np.einsum("ij,ij->i", corners[:, 0], np.cross(corners[:, 1], corners[:, 2])).sum() / 6
    print(f"rotate_ms={np.median(rotate_ms):.1f} scale_ms={np.median(scale_ms):.1f} "
          f"area={mesh.get_surface_area():.3f} volume={volume:.3f}")


main()
