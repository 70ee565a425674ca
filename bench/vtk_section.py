#!/usr/bin/python3
"""The peer's plane section, for timing against the section benchmark only.

For each STL file and height z: reads the file (untimed), then times vtkCutter on the plane
z = Z followed by vtkStripper joining the segments into polylines, and prints the median
time of the runs, the number of polylines and their summed length.

usage: vtk_section.py [--runs=N] FILE Z [FILE Z ...]
(velmora-section-cases FOLDER prints such pairs.)
"""
import math
import statistics
import sys
import time

import vtk


def read_mesh(path):
    reader = vtk.vtkSTLReader()
    reader.SetFileName(path)
    reader.Update()
    mesh = vtk.vtkPolyData()
    mesh.DeepCopy(reader.GetOutput())
    return mesh


def section(mesh, z):
    plane = vtk.vtkPlane()
    plane.SetOrigin(0, 0, z)
    plane.SetNormal(0, 0, 1)
    cutter = vtk.vtkCutter()
    cutter.SetCutFunction(plane)
    cutter.SetInputData(mesh)
    stripper = vtk.vtkStripper()
    stripper.SetInputConnection(cutter.GetOutputPort())
    stripper.SetMaximumLength(1 << 30)
    stripper.JoinContiguousSegmentsOn()
    stripper.Update()
    return stripper.GetOutput()


def polyline_measures(lines):
    points = lines.GetPoints()
    cells = lines.GetLines()
    cells.InitTraversal()
    ids = vtk.vtkIdList()
    count, length = 0, 0.0
    while cells.GetNextCell(ids):
        count += 1
        for k in range(1, ids.GetNumberOfIds()):
            a = points.GetPoint(ids.GetId(k - 1))
            b = points.GetPoint(ids.GetId(k))
            length += math.dist(a, b)
    return count, length


def main(argv):
    runs = 7
    if argv and argv[0].startswith("--runs="):
        runs = int(argv.pop(0).split("=", 1)[1])
    if not argv or len(argv) % 2:
        print(__doc__, file=sys.stderr)
        return 2
    for path, z in zip(argv[0::2], argv[1::2]):
        mesh = read_mesh(path)
        times = []
        for _ in range(runs):
            start = time.perf_counter()
            lines = section(mesh, float(z))
            times.append((time.perf_counter() - start) * 1000)
        loops, length = polyline_measures(lines)
        print(f"file={path} z={z} vtk_ms={statistics.median(times):.3f} loops={loops} length={length:.6f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
