#pragma once

#include "ColumnGround.h"
#include "MeshConsistency.h"
#include "MeshShapes.h"
#include "PlainBlocks.h"
#include "Point3d.h"
#include "StlEdge.h"
#include "StlObject.h"
#include "StlShell.h"
#include "SupportFacet.h"
#include "VLOG.h"
#include "VLOGDestination.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// What the column tests share: a ground that answers one height, objects with an octree
// for the tree's queries, and the read-back of an export as one mesh.

// Collects the log lines written while it lives.
class LogCapture : public VLOG::Destination
{
public:
    LogCapture() { VLOG::Logger::instance().addDestination(this); }
    ~LogCapture() override { VLOG::Logger::instance().removeDestination(this); }
    void write(const QString &line) override { lines.push_back(line); }
    int linesWith(const char *word) const
    {
        int count = 0;
        for (const QString &line : lines)
            count += line.contains(QLatin1String(word)) ? 1 : 0;
        return count;
    }

    std::vector<QString> lines;
};

// A flat floor at one height (-1: nothing below, the platform) under a surface of the
// given base height. A floor at or above the start height is not below it.
class FlatGround : public SupportGen::ColumnGround
{
public:
    explicit FlatGround(double floor = -1, double base = 0) : m_floor(floor), m_base(base) {}
    double objectHeightBelow(const Point3d &, double startHeight) const override
    {
        return m_floor < startHeight ? m_floor : -1;
    }
    double baseHeight() const override { return m_base; }

private:
    double m_floor;
    double m_base;
};

// An object made of the given boxes, with the octree the height queries run on.
inline std::unique_ptr<StlObject> objectOfBoxes(const std::vector<std::pair<Point3d, Point3d>> &boxes)
{
    MeshShape shape;
    for (const auto &box : boxes)
        MeshShapes::append(shape, MeshShapes::box(box.first, box.second));
    std::vector<StlFacetRecord> facets = MeshShapes::facetsOf(shape);
    std::vector<float *> records;
    for (StlFacetRecord &facet : facets)
        records.push_back(facet.data());
    auto object = std::make_unique<StlObject>();
    object->loadTriangles(records, true);
    object->rebuildOctree();
    return object;
}

// The export read back into one mesh, and what the tests count on it.
struct ReadBack
{
    std::size_t facets = 0;
    std::size_t shells = 0;
    std::uint32_t vertices = 0;
    std::size_t borderEdges = 0;
    bool everyShellEnclosesVolume = true;
    double volume = 0; // enclosed by all shells together
    std::string consistency;
};

// Builds a mesh from the blocks (which it frees) as the scene object does with an export.
inline ReadBack readBack(std::vector<SupportFacet *> &facets)
{
    ReadBack result;
    result.facets = facets.size();
    std::vector<float *> records;
    for (SupportFacet *facet : facets)
        records.push_back(facet->normal);
    StlObject mesh;
    if (!records.empty()) {
        mesh.loadTriangles(records, true);
        mesh.buildEdges(false);
        mesh.buildShells(false);
    }
    SupportGen::releaseFacets(facets);
    result.shells = mesh.shells().size();
    result.vertices = mesh.vertexCount();
    result.borderEdges = mesh.borderEdges().size();
    for (const StlShell *shell : mesh.shells())
        result.everyShellEnclosesVolume = result.everyShellEnclosesVolume && shell->volume() > 0;
    mesh.computeAreaAndVolume();
    result.volume = mesh.volume();
    result.consistency = checkMeshConsistency(mesh);
    return result;
}

// The checks every export read back must pass: a consistent, closed mesh whose shells
// each enclose a positive volume.
inline void expectClosedSolids(const ReadBack &r)
{
    EXPECT_EQ(r.consistency, "");
    EXPECT_EQ(r.borderEdges, 0u);
    EXPECT_TRUE(r.everyShellEnclosesVolume);
}
