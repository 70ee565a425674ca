#!/usr/bin/python3
"""Where a reduction of the bench torus (tube radius 20 around a circle of radius 50 in
z = 0) kept its vertices and where its error sits: for each 30-degree band of the tube
angle (0 the outer equator, 180 the inner one), the input's and the output's vertices, the
output's longest edge, and the 99th percentile and the largest of the distances from points
sampled on the output to the input (sampled and measured as hausdorff.py does).

usage: torus_bands.py INPUT.stl OUTPUT.stl [POINTS]"""
import sys

import numpy as np
import open3d as o3d

MAJOR_RADIUS = 50.0
BAND_DEGREES = 30


def welded(path):
    mesh = o3d.io.read_triangle_mesh(path)
    mesh.remove_duplicated_vertices()
    return mesh


def band_of(points):
    rho = np.hypot(points[:, 0], points[:, 1])
    tube = np.abs(np.degrees(np.arctan2(points[:, 2], rho - MAJOR_RADIUS)))
    return np.minimum((tube // BAND_DEGREES).astype(int), 180 // BAND_DEGREES - 1)


def longest_edges(mesh):
    corners = np.asarray(mesh.vertices)[np.asarray(mesh.triangles)]
    lengths = np.linalg.norm(corners - np.roll(corners, 1, axis=1), axis=2).max(axis=1)
    return corners.mean(axis=1), lengths


def main():
    source, reduced = welded(sys.argv[1]), welded(sys.argv[2])
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 1_000_000
    scene = o3d.t.geometry.RaycastingScene()
    scene.add_triangles(o3d.t.geometry.TriangleMesh.from_legacy(source))
    points = np.asarray(reduced.sample_points_uniformly(number_of_points=count).points)
    distances = scene.compute_distance(o3d.core.Tensor(points, dtype=o3d.core.Dtype.Float32)).numpy()
    centres, lengths = longest_edges(reduced)
    bands = (band_of(np.asarray(source.vertices)), band_of(np.asarray(reduced.vertices)), band_of(points),
             band_of(centres))
    print("band_deg input_vertices output_vertices longest_edge distance_p99 distance_max")
    for band in range(180 // BAND_DEGREES):
        near = distances[bands[2] == band]
        print(f"{band * BAND_DEGREES}-{(band + 1) * BAND_DEGREES} {np.sum(bands[0] == band)} "
              f"{np.sum(bands[1] == band)} {lengths[bands[3] == band].max():.3f} "
              f"{np.percentile(near, 99):.6f} {near.max():.6f}")


main()
