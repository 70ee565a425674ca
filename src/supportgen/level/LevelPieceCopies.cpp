/*
 * Moves finished pieces from the scratch lists into the table's lists and repeats the latest
 * template through pointers to records the table then holds, so those records must stay alive and
 * keep their index numbers until the last copy.
 */
#include "LevelPieceCopies.h"

#include "LevelSolids.h"
#include "OwnedRecords.h"
#include "StlTriangle.h"
#include "StlVertex.h"

namespace SupportGen {

LevelPieceCopies::LevelPieceCopies(std::vector<StlVertex *> &vertices, std::vector<StlTriangle *> &triangles)
    : m_vertices(vertices), m_triangles(triangles)
{
}

LevelPieceCopies::~LevelPieceCopies()
{
    deleteRecords(m_scratchTriangles);
    deleteRecords(m_scratchVertices);
}

void LevelPieceCopies::appendScratch()
{
    // Both lists are grown first, so that the insertions cannot fail half done.
    reserveMore(m_vertices, m_scratchVertices.size());
    reserveMore(m_triangles, m_scratchTriangles.size());
    m_vertices.insert(m_vertices.end(), m_scratchVertices.begin(), m_scratchVertices.end());
    m_triangles.insert(m_triangles.end(), m_scratchTriangles.begin(), m_scratchTriangles.end());
    // The table's lists hold these records now; left here as well, they would be deleted a second
    // time by the destructor.
    m_scratchVertices.clear();
    m_scratchTriangles.clear();
}

void LevelPieceCopies::takeTemplate()
{
    for (std::size_t i = 0; i < m_scratchVertices.size(); ++i)
        m_scratchVertices[i]->setIndex(static_cast<int>(i));
    // Saved before appendScratch empties the scratch lists.
    m_templateVertices = m_scratchVertices;
    m_templateTriangles = m_scratchTriangles;
    appendScratch();
}

void LevelPieceCopies::copyAt(double dx, double dy)
{
    // With room made first, push_back cannot throw and leak the record just created.
    m_scratchVertices.reserve(m_templateVertices.size());
    m_scratchTriangles.reserve(m_templateTriangles.size());
    const Point3d offset(dx, dy, 0);
    for (const StlVertex *v : m_templateVertices)
        m_scratchVertices.push_back(new StlVertex(v->position() + offset));
    // A corner with index 5 picks scratch vertex 5, its own moved copy, because both lists share
    // one order.
    for (const StlTriangle *t : m_templateTriangles)
        m_scratchTriangles.push_back(new StlTriangle(nullptr, m_scratchVertices[t->vertex(0)->index()],
                                                     m_scratchVertices[t->vertex(1)->index()],
                                                     m_scratchVertices[t->vertex(2)->index()]));
    appendScratch();
}

} // namespace SupportGen
