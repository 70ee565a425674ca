#!/usr/bin/python3
"""The symmetric Hausdorff distance between two STL surfaces, estimated the same way for
every reduction's output: points sampled uniformly on each surface, each point's distance
to the other surface through a ray-casting scene, and the larger of the two maxima.

usage: hausdorff.py FIRST.stl SECOND.stl [POINTS]"""
import sys

import numpy as np
import open3d as o3d


def largest_distance(points_of, surface_of, count):
    points = points_of.sample_points_uniformly(number_of_points=count)
    scene = o3d.t.geometry.RaycastingScene()
    scene.add_triangles(o3d.t.geometry.TriangleMesh.from_legacy(surface_of))
    query = o3d.core.Tensor(np.asarray(points.points), dtype=o3d.core.Dtype.Float32)
    return float(scene.compute_distance(query).numpy().max())


def main():
    first = o3d.io.read_triangle_mesh(sys.argv[1])
    second = o3d.io.read_triangle_mesh(sys.argv[2])
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 1_000_000
    forward = largest_distance(first, second, count)
    backward = largest_distance(second, first, count)
    print(f"hausdorff={max(forward, backward):.6f} forward={forward:.6f} backward={backward:.6f}")


main()
