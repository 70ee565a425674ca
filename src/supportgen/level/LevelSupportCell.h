#pragma once

#include "Point3d.h"

#include <vector>

class StlTriangle;
class StlVertex;

namespace SupportGen {

// What a cell is built from: the table's radii and beam sizes, the adjusted grid spacings,
// the height the braces reach (the underside of the beams plus 0.001) and the table's
// rectangle, which decides which neighbouring crossings get a brace.
struct LevelSupportCellParams
{
    double bottomRadius = 0;
    double topRadius = 0;
    double spaceX = 0;
    double spaceY = 0;
    double beamWidth = 0;
    double beamHeight = 0;
    double braceTopZ = 0;
    double originX = 0;
    double originY = 0;
    double sizeX = 0;
    double sizeY = 0;
};

// One load path of a flat level table, under every third beam crossing: a conical column
// from the platform up to `top`, a square post from there up into the beams, and a
// slanted brace towards each neighbouring crossing inside the table. Every piece is a
// closed solid of its own, wound counter-clockwise seen from outside; nothing is merged.
// The cell owns the records in its two lists until a caller takes them.
class LevelSupportCell
{
public:
    double x = 0;
    double y = 0;
    Point3d bottom; // the column's foot, (x, y, 0)
    Point3d top;    // the column's head, (x, y, column top)
    std::vector<StlTriangle *> triangles;
    std::vector<StlVertex *> vertices;

    LevelSupportCell() = default;
    ~LevelSupportCell();
    LevelSupportCell(const LevelSupportCell &) = delete;
    LevelSupportCell &operator=(const LevelSupportCell &) = delete;

    // Deletes every owned record.
    void clear();
    // clear, the column, then the post and the braces.
    void build(const LevelSupportCellParams &p);
    // A frustum from `bottom` (bottomRadius) to `top` (topRadius): two rings of 21
    // vertices, the last 1.2e-9 rad short of the first, so the closing strip of the side
    // is a sliver; 42 vertices and 80 triangles (side, closing pair, top cap, bottom cap).
    void buildColumn(double topRadius, double bottomRadius);
    // The post, then a brace to each of the eight crossings around the cell (from +x
    // counter-clockwise) that lies within the table grown by 0.001. Throws
    // std::domain_error when the braces would not rise (braceTopZ not above top.z).
    void buildBraces(const LevelSupportCellParams &p);
    // Append the owned records in stored order; with take the cell lets go of them.
    void collectTriangles(std::vector<StlTriangle *> &out, bool take);
    void collectVertices(std::vector<StlVertex *> &out, bool take);
};

} // namespace SupportGen
