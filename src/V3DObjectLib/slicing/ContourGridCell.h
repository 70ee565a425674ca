#pragma once

class StlVertex;

// One segment of a crossing grid between two neighbouring nodes: the coordinate where a
// contour crosses it and the vertex made there. Destroying a cell never deletes its
// vertex: the grid replaces vertices itself, and collected ones belong to the mesh.
struct ContourGridCell
{
    // The crossing value that means none.
    static constexpr double NoCrossing = -999999999999.0;

    StlVertex *vertex = nullptr;
    double crossing = NoCrossing;

    bool hasCrossing() const { return crossing > NoCrossing; }
};
