/*
 * Turns a level table's generated pieces into a finished mesh object. The table is first laid out
 * with its longer side along X, then checked and generated, and its records pass through a
 * temporary holder into the object. Edges, shells, the turn back and the measurements follow in
 * that order, and a perforated top gets a last clean-up of its border. The table's rectangle is
 * restored on every way out, exceptions included.
 */
#include "LevelSupportMesh.h"

#include "LevelSupport.h"
#include "OwnedRecords.h"
#include "StlObject.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <vector>

namespace SupportGen {

namespace {

// Border vertices of a perforated top closer than this are merged.
constexpr double PlateMergeDistance = 0.001;

// The records taken from a table, freed unless the mesh has taken them over.
struct TakenRecords
{
    std::vector<StlTriangle *> triangles;
    std::vector<StlVertex *> vertices;

    ~TakenRecords()
    {
        deleteRecords(triangles);
        deleteRecords(vertices);
    }
};

std::uint32_t liveCount(const std::vector<StlTriangle *> &triangles)
{
    return static_cast<std::uint32_t>(
        std::count_if(triangles.begin(), triangles.end(), [](const StlTriangle *t) { return !t->isDeleted(); }));
}

// Vertices first: a failed insertion leaves the object none of them, so that every record
// has one owner whatever fails.
void handOver(TakenRecords &taken, StlObject &mesh)
{
    try {
        mesh.setVertices(taken.vertices);
    } catch (...) {
        mesh.vertices().clear();
        mesh.setVertexCount(0);
        throw;
    }
    taken.vertices.clear();
    mesh.setTriangleArray(taken.triangles);
    // Triangles flagged deleted stay in the array but are left out of this count, which has to be
    // taken before the list is emptied.
    mesh.setLiveTriangleCount(liveCount(taken.triangles));
    taken.triangles.clear();
}

} // namespace

LevelTableTurn::LevelTableTurn(LevelSupport &table)
    : m_table(table), m_originX(table.originX), m_originY(table.originY), m_sizeX(table.sizeX), m_sizeY(table.sizeY),
      m_centre(table.originX + table.sizeX / 2, table.originY + table.sizeY / 2, 0), m_turned(table.sizeX < table.sizeY)
{
    if (!m_turned)
        return;
    // A 40 by 100 table at (0, 0) has its centre at (20, 50), so it becomes 100 by 40 at (-30,
    // 30). A square table is not turned.
    table.originX = m_centre.x - m_sizeY / 2;
    table.originY = m_centre.y - m_sizeX / 2;
    table.sizeX = m_sizeY;
    table.sizeY = m_sizeX;
}

LevelTableTurn::~LevelTableTurn()
{
    m_table.originX = m_originX;
    m_table.originY = m_originY;
    m_table.sizeX = m_sizeX;
    m_table.sizeY = m_sizeY;
}

LevelSupportMeshResult buildLevelSupportMesh(LevelSupport &table, StlObject &mesh)
{
    LevelSupportMeshResult result;
    const LevelTableTurn turn(table);
    result.turned = turn.turned();
    result.refusal = table.validate();
    // If generate returns false, the refusal stays empty and both counts stay zero.
    if (!result.refusal.empty() || !table.generate(true, false))
        return result;
    TakenRecords taken;
    table.collectTriangles(taken.triangles, true);
    table.collectVertices(taken.vertices, true);
    // Counted before handOver, which empties both lists.
    result.generatedTriangles = taken.triangles.size();
    result.generatedVertices = taken.vertices.size();
    handOver(taken, mesh);
    mesh.buildEdges(false);
    mesh.buildShells(true);
    // Turned before the box is computed, so that the box fits the final position.
    if (turn.turned())
        mesh.rotate(Point3d(0, 0, 90), &turn.centre());
    mesh.updateBoundingBox(true);
    mesh.computeAreaAndVolume();
    if (!(table.holeSize < 1e-6)) {
        mesh.checkNearBadEdges(PlateMergeDistance);
        mesh.mergeCloseVertices(&PlateMergeDistance);
        mesh.checkBadContours();
    }
    return result;
}

} // namespace SupportGen
