#pragma once

#include "LevelSupport.h"
#include "Point3d.h"

#include <string>

namespace SupportGen {

// The circle of an arched table's vault in the YZ plane: the radius of its mid-surface and
// its centre.
struct ArchVaultCircle
{
    double radius = 0;
    double centreY = 0;
    double centreZ = 0;
};

// A level table whose beam grid and top plate stand on a barrel vault along X: circular
// arch bands across Y on every second grid line, two families of diagonal ribs on the
// vault's mid-surface, posts and struts from the vault up to the beams, a ring beam round
// the table and, along its edges, columns with knee braces down to the platform and posts
// from the ring up to the plate. The grid has even interval counts n and m; cellCountX and
// cellCountY count the even grid lines (n / 2 + 1, m / 2 + 1) and no cells are made.
//
// Repeating pieces are built once and copied by translation (LevelPieceCopies). Every
// piece is a closed solid of its own; the table's lists get, in order: columns, knee
// braces, the ring beam, arches, ribs, edge posts, spandrel posts and struts, the beams
// and the plate. Callers lay a table out with sizeX not below sizeY, as for the flat one;
// the vault spans sizeY.
//
// Member functions by file: ArchCylStructure.cpp (generation, grid, validation, estimate
// and the perimeter: columns, knee braces, ring beam, edge posts), ArchCylStructureVault.cpp
// (arches, ribs, spandrel posts).
class ArchCylStructure : public LevelSupport
{
public:
    // clear, then, unless validate refuses (false, nothing built), the grid, the pieces
    // in the order above and, with withTop, the plate; preview leaves a perforated plate
    // unwelded. An exception clears the half-built table and is thrown again.
    bool generate(bool withTop, bool preview) override;
    // Fits beamWidth and the spacings (a beam wider than half a spacing narrows to 0.3 of
    // it, or on a grid of more than 35 spacings the spacing widens to three beams) and
    // lays out n and m even, at least 2.
    void layoutGrid() override;
    // The flat table's refusals, and "size" for a size not above twice the beam width (the
    // ring beam's inner box would turn inside out), "height" for a ring beam not wholly
    // above the platform. Judged on the values layoutGrid will refit.
    std::string validate() const override;
    double estimateTriangles() const override;

    // --- perimeter (ArchCylStructure.cpp) ------------------------------------------------

    // A frustum column on every fourth grid line of the X edges and on their last line,
    // and on every fourth row strictly inside the Y edges, from the platform up to the
    // spring height.
    void buildColumns();
    // Braces from the columns' axes up to zB inside the ring beam, one and two intervals
    // along their edge, towards each neighbouring column; their low ends never below z = 0.
    void buildKneeBraces();
    // The ring of beamWidth around the table, beamHeight high, its top 0.01 · beamHeight
    // below the spring height.
    void buildRingBeam();
    // A square post on every perimeter grid point from the ring beam up to the plate.
    void buildEdgePosts();

    // --- vault (ArchCylStructureVault.cpp) -------------------------------------------------

    // A band beamHeight deep about the vault's mid-surface, 120 degrees round, on every even
    // grid line.
    void buildArches();
    // Ribs across the grid diagonals through the even grid points, on the mid-surface.
    void buildVaultRibs();
    // Posts and struts from the mid-surface up to the beams' middle on rows from the edges
    // inwards, while the gap above the vault is at least one beamHeight.
    void buildSpandrelPosts();

    // --- geometry ----------------------------------------------------------------------

    // The arch radius for a table size: ((size − beamWidth) · 0.5) / 0.8660254.
    double archRadius(double size) const;
    // Where the columns end and the arches' mid-line meets the edges, from the smaller size.
    double springHeight() const;
    // The vault's circle, from sizeY.
    ArchVaultCircle vaultCircle() const;
    // Grid line i's and row j's centre lines.
    double lineX(double i) const;
    double rowY(double j) const;

protected:
    LevelGridPlan planGrid() const override;
    // The geometry above for a beam width (the one the layout will fit, before it does).
    double archRadiusFor(double size, double withBeamWidth) const;
    double springHeightFor(double withBeamWidth) const;
    ArchVaultCircle vaultCircleFor(double withBeamWidth) const;
    // The vault's mid-surface height over row j of a grid of that row spacing.
    double vaultHeightOverRow(double j, double rowSpacing, double withBeamWidth) const;
    // Whether row k (k < m / 2) gets spandrel posts: the vault lies at least one
    // beamHeight below the beams' middle there. Holds for the rows from 1 up to some row,
    // as the vault rises towards the crown.
    bool spandrelRowStands(double k, double rowSpacing, double withBeamWidth) const;
    // How many rows from row 1 get spandrel posts on the plan's grid.
    double spandrelRows(const LevelGridPlan &plan) const;
};

} // namespace SupportGen
