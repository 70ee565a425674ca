#pragma once

#include "DiagnosticsFixtures.h"
#include "MeshShapes.h"
#include "StlEdge.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"
#include "VLOG.h"
#include "VLOGDestination.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Meshes and probes for the repair-pass tests.
namespace RepairFixtures {

using DiagnosticsFixtures::imported;

// The log lines written while it is registered.
class CapturedLog : public VLOG::Destination
{
public:
    CapturedLog()
    {
        VLOG::Logger::instance().setLoggingLevel(VLOG::Info);
        VLOG::Logger::instance().addDestination(this);
    }
    ~CapturedLog() override { VLOG::Logger::instance().removeDestination(this); }
    CapturedLog(const CapturedLog &) = delete;
    CapturedLog &operator=(const CapturedLog &) = delete;

    void write(const QString &line) override { text += line.toStdString() + "\n"; }
    int linesWith(const std::string &word) const
    {
        int n = 0;
        for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size()))
            ++n;
        return n;
    }
    std::string text;
};

// What a repair changes that a user sees: live triangles, border edges (counted afresh),
// shells, and where the used vertices are.
struct MeshFigures
{
    std::uint32_t live = 0;
    int borderEdges = 0;
    std::size_t shells = 0;
    std::vector<Point3d> usedPositions;

    static MeshFigures of(StlObject &o)
    {
        MeshFigures f;
        f.live = o.liveTriangleCount();
        f.borderEdges = o.collectBorderEdges();
        f.shells = o.shells().size();
        for (const StlVertex *v : o.vertices())
            if (v->hasLiveTriangle())
                f.usedPositions.push_back(v->position());
        return f;
    }

    bool operator==(const MeshFigures &o) const
    {
        return live == o.live && borderEdges == o.borderEdges && shells == o.shells
               && usedPositions == o.usedPositions;
    }
};

// A unit square beside a square of four cells 0.001 further along +x: the middle vertex
// of the finer side lies on the coarser side's edge, a T-junction that stitching splits.
// Two shells, 12 border edges; 9 once the shared side is closed.
inline MeshShape tJunctionSquares()
{
    MeshShape shape = MeshShapes::grid(1);
    MeshShape finer = MeshShapes::grid(2);
    for (Point3d &p : finer.positions)
        p = {1.001 + p.x / 2, p.y / 2, 0};
    MeshShapes::append(shape, finer);
    return shape;
}

// The enclosed volume of the live triangles, whatever the object's stored figure.
inline double enclosedVolume(StlObject &o)
{
    const double area = o.area(), volume = o.volume();
    o.computeAreaAndVolume();
    const double enclosed = o.volume();
    o.setArea(area);
    o.setVolume(volume);
    return enclosed;
}

} // namespace RepairFixtures
