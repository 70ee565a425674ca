#pragma once

#include "StlObject.h"

#include <cstdint>
#include <vector>

// Deleting the horizontal band of a mesh around its middle, and its undo: the deletion
// measured by the mesh benchmark driver (--delete-band=W) and by the benchmarks.

// What a band deletion keeps for its undo.
struct BandDeletion
{
    std::vector<StlTriangle *> band;       // the deleted triangles
    ShellGroupList groups;                 // the shells the deletion split
    std::vector<StlShell *> removedShells; // shells deleted whole
};

// Counts after a band deletion, in the order the driver prints them.
struct BandDeletionCounts
{
    std::uint32_t deleted = 0;   // triangles
    std::uint32_t shells = 0;    // shells of the object afterwards
    std::uint32_t triangles = 0; // live triangles afterwards
};

// A band width is a finite number of millimetres above 0.
bool isValidBandWidth(double width);

// Marks exactly the live triangles whose centroid lies within width mm of the
// horizontal plane through the centre of the object's box, then deleteMarked. The
// width must pass isValidBandWidth.
BandDeletionCounts deleteBand(StlObject &object, double width, BandDeletion &record);

// Restores the band, rejoins the split shells and lists the wholly deleted ones again;
// the record is emptied.
void undoBandDeletion(StlObject &object, BandDeletion &record);
