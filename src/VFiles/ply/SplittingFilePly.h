#pragma once

#include "SplittingFile.h"

// What the split of a PLY file too large to load knows of it: the glanced vertices (single
// precision, widened), where the face data starts, and while the split runs each part's
// faces as part-local vertex numbers.
class SplittingFilePly : public SplittingFile
{
public:
    SplittingFilePly() { partCount = 2; }

    // The partition over the vertices; false when there is nothing to cut (see
    // partitionPoints). Makes partFaces one empty list per part.
    bool computePartition();
    // The part of the face whose corners are the glanced vertices i0, i1 and i2, by its
    // centroid; the indices must be below points.size().
    std::uint16_t partOfFace(std::uint32_t i0, std::uint32_t i1, std::uint32_t i2) const;

    std::vector<Point3d> points;
    std::vector<std::vector<std::uint32_t>> partFaces; // three part-local numbers per face
    std::int64_t faceDataOffset = 0; // where the data after the vertex element begins
};
