#!/usr/bin/python3
"""Times Open3D's quadric decimation of one STL file to half its triangles, around the call
alone, and writes the result as STL for the quality measures.

usage: open3d_reduce.py INPUT.stl OUTPUT.stl"""
import sys
import time

import open3d as o3d


def main():
    source, target = sys.argv[1], sys.argv[2]
    mesh = o3d.io.read_triangle_mesh(source)
    # An STL file repeats each corner in every facet: weld them, as the driver's import does.
    mesh.remove_duplicated_vertices()
    wanted = len(mesh.triangles) // 2
    start = time.perf_counter()
    reduced = mesh.simplify_quadric_decimation(target_number_of_triangles=wanted)
    reduce_ms = (time.perf_counter() - start) * 1000
    reduced.compute_triangle_normals()
    o3d.io.write_triangle_mesh(target, reduced)
    print(f"reduce_ms={reduce_ms:.1f} triangles={len(reduced.triangles)} vertices={len(reduced.vertices)}")


main()
