#pragma once

#include "Point3d.h"

#include <cstddef>
#include <string>

class StlObject;

namespace SupportGen {

class LevelSupport;

// Lays a table out with sizeX not below sizeY while it lives: a table narrower along X is
// given the other rectangle about the same centre, and its origin and size are set back
// when the turn ends. Generated turned, the table is then turned by 90 degrees about the
// centre to cover the rectangle asked for.
class LevelTableTurn
{
public:
    explicit LevelTableTurn(LevelSupport &table);
    ~LevelTableTurn();
    LevelTableTurn(const LevelTableTurn &) = delete;
    LevelTableTurn &operator=(const LevelTableTurn &) = delete;

    bool turned() const { return m_turned; }
    // The rectangle's centre on the platform (z = 0).
    const Point3d &centre() const { return m_centre; }

private:
    LevelSupport &m_table;
    double m_originX, m_originY, m_sizeX, m_sizeY;
    Point3d m_centre;
    bool m_turned = false;
};

// What buildLevelSupportMesh made.
struct LevelSupportMeshResult
{
    std::string refusal; // the table's validate(); empty when the mesh was built
    bool turned = false;
    std::size_t generatedTriangles = 0; // as collected, those the weld flagged deleted included
    std::size_t generatedVertices = 0;
};

// The mesh of a level table in an empty object, as the scene's level-support object gets
// it: the table generated (turned when narrower along X) with its top and welded, its
// records taken into the object, edges and shells built, turned back, box, area and
// volume; a perforated top then has its close border vertices merged (0.001) and its hole
// loops traced. A refused table leaves the object empty. The table's origin and size are
// as they were on return, and it holds no geometry then. Exceptions (allocation failures)
// pass through; every record made has one owner then, the table, the object or none.
LevelSupportMeshResult buildLevelSupportMesh(LevelSupport &table, StlObject &mesh);

} // namespace SupportGen
