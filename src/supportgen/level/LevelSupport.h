#pragma once

#include "LevelSupportCell.h"
#include "Point2D.h"
#include "Point3d.h"

#include <functional>
#include <string>
#include <vector>

class StlTriangle;
class StlVertex;

namespace SupportGen {

// How a table's grid is laid out along one axis: the number of intervals (a double, so
// that a refused table never overflows a count) and the spacing they get.
struct LevelGridAxis
{
    double intervals = 0;
    double spacing = 0;
};

// The values layoutGrid gives the grid: both axes and the beam width.
struct LevelGridPlan
{
    LevelGridAxis x;
    LevelGridAxis y;
    double beamWidth = 0;
};

// A flat level-support table: a top plate (solid, or pierced by hexagonal holes) on a
// rectangular grid of beams, carried by a cell (a column with its post and braces) under
// every third beam crossing. Lengths are millimetres on the platform, z up from it; the
// table covers (originX, originY) to (originX + sizeX, originY + sizeY) and its top lies at
// tableHeight.
//
// The parameters are public: callers set them and call generate. The table owns the beam
// and plate records in its two lists and each cell its own, until a caller takes them with
// the collect operations and the take flag. Callers lay a table out with sizeX not below
// sizeY (see buildLevelSupportMesh). Every piece is a closed solid of its own; only the
// perforated plate is welded into one surface.
//
// Member functions by file: LevelSupport.cpp (lifetime, generation, grid, cells, collection,
// validation and the estimate), LevelSupportPieces.cpp (beams, solid plate, frame, sloped
// beam, the weld), LevelSupportPlate.cpp (the perforated plate).
class LevelSupport
{
public:
    // --- layout outputs --------------------------------------------------------------
    int lineCountX = 0; // grid lines across X, each carrying a beam parallel to Y
    int lineCountY = 0;
    int cellCountX = 0; // cells per row
    int cellCountY = 0; // rows of cells
    int holeCountX = 0; // holes per odd row of the perforated plate (layoutHoles)

    // --- parameters --------------------------------------------------------------------
    double spaceX = 7.0; // rewritten by layoutGrid with the adjusted spacing
    double spaceY = 6.0;
    double beamWidth = 0.5;
    double beamHeight = 0.8;
    double topRadius = 0.6;
    double bottomRadius = 0.8;
    double tableHeight = 45.0;
    double thickness = 0.5;
    double rimWidth = 0.5;       // the ribs between the holes
    double holeSize = 1.0;       // a hole across its flats; below 1e-6 the plate is solid
    double holeFrameWidth = 2.0; // set by layoutHoles to 1.2 · rimWidth
    double holeMarginX = 1.0;    // set by layoutHoles
    double holeMarginY = 1.0;

    // Row i, column j; empty when there is no grid.
    std::vector<std::vector<LevelSupportCell>> cells;

    double originX = 1.2;
    double originY = 1.2;
    double sizeX = 54.0;
    double sizeY = 30.0;

    std::vector<StlTriangle *> triangles; // the beams and the plate
    std::vector<StlVertex *> vertices;

    LevelSupport() = default;
    virtual ~LevelSupport();
    LevelSupport(const LevelSupport &) = delete;
    LevelSupport &operator=(const LevelSupport &) = delete;

    // --- generation (LevelSupport.cpp) ---------------------------------------------------

    // clear, then, unless validate refuses (false, nothing built): the grid, the cells, the
    // beams and, with withTop, the plate; preview leaves a perforated plate unwelded. An
    // exception clears the half-built table and is thrown again.
    virtual bool generate(bool withTop, bool preview);
    // Applies planGrid: spacings, line and cell counts, and a grid of empty cells. Throws
    // std::domain_error for a plan whose counts do not fit (one validate refuses).
    virtual void layoutGrid();
    // Empty when the table can be built; otherwise why not: "value" (a value not finite, or
    // a spacing, beam size, radius or thickness not above 0), "size" (a size not above the
    // beam width, or under a perforated plate not above its two frames), "height" (braces
    // rising less than 0.01 mm to the beams), "plate" (a perforated plate's rim below
    // 0.01 mm, or a table the memory check refuses or the mesh cannot count). Judged on the
    // values the layout will use.
    virtual std::string validate() const;
    // Triangles generate(true, …) makes, counted from the layouts in floating point.
    virtual double estimateTriangles() const;

    // Places every cell at every third crossing and builds it.
    void buildCells();
    // Deletes the cells with their records and every record the table owns.
    void clear();
    // Appends the cells' records (row by row) then the table's own; with take the owners
    // let go of them, so that the caller frees them.
    void collectTriangles(std::vector<StlTriangle *> &out, bool take);
    void collectVertices(std::vector<StlVertex *> &out, bool take);
    Point2D tableOrigin() const { return {originX, originY}; }
    Point2D tableSize() const { return {sizeX, sizeY}; }

    // --- pieces (LevelSupportPieces.cpp) -----------------------------------------------------

    // A box beam under the plate on every grid line: those parallel to X, then to Y.
    void buildBeams();
    // One box from 0.001 inside the beams up to tableHeight.
    void buildSolidTop();
    // The ring between a box at origin of the given size and the box inset by wallX and
    // wallY: 32 triangles appended to tris; verts is emptied and gets the 16 vertices, the
    // inner eight first.
    void addFrame(const Point3d &origin, const Point3d &size, double wallX, double wallY,
                  std::vector<StlTriangle *> &tris, std::vector<StlVertex *> &verts);
    // A beam beamWidth wide and beamHeight thick measured vertically, from a horizontal
    // rectangle around a to one around b: verts gets its 8 vertices (resized to 8), tris its
    // 12 triangles. a and b within 0.0001 in plan give a square post. Throws
    // std::domain_error for a slanted beam whose b is not above a.
    void addSlopedBeam(const Point3d &a, const Point3d &b, std::vector<StlVertex *> &verts,
                       std::vector<StlTriangle *> &tris);
    // Merges every vertex into the first one before it (in x, y, z order) that
    // StlVertex::isAt accepts, if one is kept: its triangles move over, those left with
    // two corners at one place get the deleted flag, and the vertex is deleted. verts gets
    // the kept vertices in that order, numbered by position.
    static void weldVertices(std::vector<StlVertex *> &verts);

    // --- perforated plate (LevelSupportPlate.cpp) ----------------------------------------

    // Hole count, margins and frame width of the perforated plate.
    void layoutHoles();
    // The honeycomb plate with its frame; preview leaves its vertices unwelded.
    void buildPerforatedTop(bool preview);

protected:
    // How layoutGrid will lay the grid out from the current parameters.
    virtual LevelGridPlan planGrid() const;
    // The plan's beam width, spacings and line counts, and cell counts of one cell per
    // cellEvery intervals plus one; no cells. Throws std::domain_error for counts that do
    // not fit.
    void applyGridPlan(const LevelGridPlan &plan, int cellEvery);
    // generate's frame: clear, validate, then buildUnderBeams, the beams and the top; an
    // exception clears and is thrown again.
    bool generateTable(bool withTop, bool preview, const std::function<void()> &buildUnderBeams);
    // The checks every table shares, in validate's order up to the heights: "value", then
    // "size" (also for the plate's frames).
    std::string validateValuesAndSizes() const;
    // The plate and memory checks after the heights.
    std::string validatePlateAndMemory() const;
    // Triangles of buildBeams and of the top generate(true, …) builds, for a plan.
    double estimateBeamsAndTop(const LevelGridPlan &plan) const;
    // Triangles of buildPerforatedTop with that beam width.
    double estimatePerforatedTop(double withBeamWidth) const;
    bool hasPerforatedTop() const;

private:
    double columnTopZ(double braceTopZ, const LevelGridPlan &plan) const;
    LevelSupportCellParams cellParams() const;
};

} // namespace SupportGen
