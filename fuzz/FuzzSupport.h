#pragma once

#include "MeshConsistency.h"
#include "StlObject.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

// What the reader fuzz targets share: the scratch file an input is read from, and the checks
// of a mesh a reader built.

// A broken promise of the mesh is a finding: the run stops with the input saved.
inline void requireOf(bool holds, const char *what)
{
    if (!holds) {
        std::fprintf(stderr, "fuzz: the mesh breaks its promise: %s\n", what);
        std::abort();
    }
}

// The readers take a path, so each input is written to one scratch file of the process in the
// temporary folder (the run script points it into the fuzz build), named with the reader's
// extension, and read from there.
inline QString writeFuzzInput(const std::uint8_t *data, std::size_t size, const char *extension = "stl")
{
    const QString path =
        QDir::temp().filePath(QStringLiteral("velmora-fuzz-%1.%2").arg(getpid()).arg(QLatin1String(extension)));
    QFile file(path);
    requireOf(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the scratch file opens");
    requireOf(file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size)) == qint64(size),
              "the scratch file takes the input");
    return path;
}

// A mesh that loaded is consistent as loaded.
inline void checkReadMesh(StlObject &object)
{
    requireOf(object.vertexCount() == object.vertices().size(), "the vertex count is the list's size");
    requireOf(checkMeshConsistency(object).empty(), "the loaded mesh is consistent");
}

// A mesh that a reader of facets loaded (one that brings no edges) holds a live triangle and
// is consistent, as loaded and once its edges and shells are built.
inline void checkLoadedMesh(StlObject &object)
{
    requireOf(object.liveTriangleCount() >= 1, "a loaded mesh has a live triangle");
    checkReadMesh(object);
    object.buildEdges(false);
    object.buildShells(false);
    requireOf(checkMeshConsistency(object).empty(), "the built mesh is consistent");
}
