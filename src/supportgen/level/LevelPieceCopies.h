#pragma once

#include <cstddef>
#include <vector>

class StlTriangle;
class StlVertex;

namespace SupportGen {

// Pieces of an arched table that repeat along its edges and rows (columns, braces, posts)
// are built once as a template and copied by translation in plan: a copy makes a vertex
// per template vertex, moved by (dx, dy), and a triangle per template triangle over the
// copies, found through the template's vertex numbers. Each piece, template or copy, is
// built in two scratch lists that keep their room between pieces and is appended to the
// table's lists in one insertion. Records left in the scratch lists by a failure are
// deleted with the copier, so that every record made has one owner.
class LevelPieceCopies
{
public:
    LevelPieceCopies(std::vector<StlVertex *> &vertices, std::vector<StlTriangle *> &triangles);
    ~LevelPieceCopies();
    LevelPieceCopies(const LevelPieceCopies &) = delete;
    LevelPieceCopies &operator=(const LevelPieceCopies &) = delete;

    // Where a piece is built before it is appended; empty between pieces.
    std::vector<StlVertex *> &scratchVertices() { return m_scratchVertices; }
    std::vector<StlTriangle *> &scratchTriangles() { return m_scratchTriangles; }

    // Appends the scratch records to the table's lists, vertices and triangles each in one
    // insertion, and empties the scratch lists.
    void appendScratch();
    // The scratch piece becomes the template: its vertices are numbered 0, 1, … in their
    // index field, and it is appended.
    void takeTemplate();
    // A copy of the template moved by (dx, dy), appended.
    void copyAt(double dx, double dy);

private:
    std::vector<StlVertex *> &m_vertices;
    std::vector<StlTriangle *> &m_triangles;
    std::vector<StlVertex *> m_templateVertices;
    std::vector<StlTriangle *> m_templateTriangles;
    std::vector<StlVertex *> m_scratchVertices;
    std::vector<StlTriangle *> m_scratchTriangles;
};

} // namespace SupportGen
