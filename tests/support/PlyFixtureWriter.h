#pragma once

#include "MeshShapes.h"

#include <QByteArray>

// PLY files as the tests and benchmarks write them for themselves: the shape's corners as the
// element vertex (float x, y, z) and its triangles as the element face (a uchar count and int
// indices), in text (numbers as %g writes them) or in binary of either byte order.
enum class PlyFixtureFormat { Ascii, LittleEndian, BigEndian };

QByteArray plyFile(const MeshShape &shape, PlyFixtureFormat format);
