#pragma once

#include "StlEdge.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

// What the reader fuzz targets share: the scratch file an input is read from, and a check of
// the mesh a reader built.

// A broken promise of the mesh is a finding: the run stops with the input saved.
inline void requireOf(bool holds, const char *what)
{
    if (!holds) {
        std::fprintf(stderr, "fuzz: the mesh breaks its promise: %s\n", what);
        std::abort();
    }
}

// The STL readers take a path, so each input is written to one scratch file of the process in
// the temporary folder (the run script points it into the fuzz build) and read from there.
inline QString writeFuzzInput(const std::uint8_t *data, std::size_t size)
{
    static const QString path = QDir::temp().filePath(QStringLiteral("velmora-fuzz-%1.stl").arg(getpid()));
    QFile file(path);
    requireOf(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the scratch file opens");
    requireOf(file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size)) == qint64(size),
              "the scratch file takes the input");
    return path;
}

// Counts and links of a mesh that loaded: every triangle at its index on three listed vertices,
// the live count within the triangles, then, once built, edges on every side of a live
// triangle that list it, and shells that hold every live triangle once.
inline void checkLoadedMesh(StlObject &object)
{
    requireOf(object.liveTriangleCount() >= 1, "a loaded mesh has a live triangle");
    requireOf(object.liveTriangleCount() <= object.triangleCount(), "live triangles are among the triangles");
    requireOf(object.vertexCount() == object.vertices().size(), "the vertex count is the list's size");
    for (std::uint32_t i = 0; i < object.triangleCount(); ++i) {
        const StlTriangle *t = object.triangleAt(i);
        requireOf(t && t->index() == int(i), "a triangle sits at its index");
        for (int s = 0; s < 3; ++s) {
            const StlVertex *v = t->vertex(s);
            requireOf(v && object.vertexAt(std::uint32_t(v->index())) == v, "a corner is a listed vertex");
        }
    }

    object.buildEdges(false);
    object.buildShells(false);
    std::uint64_t live = 0;
    for (std::uint32_t i = 0; i < object.triangleCount(); ++i) {
        const StlTriangle *t = object.triangleAt(i);
        if (t->isDeleted())
            continue;
        ++live;
        for (int s = 0; s < 3; ++s)
            requireOf(t->edge(s) && t->edge(s)->holdsTriangle(t), "a live triangle's edge lists it");
    }
    std::uint64_t inShells = 0;
    for (const StlShell *shell : object.shells())
        inShells += shell->triangleCount();
    requireOf(inShells == live, "the shells hold every live triangle once");
}
