#pragma once

#include "SplittingFile.h"

// What the split of an STL file too large to load knows of it: one centroid per facet, in
// file order, filled by the glance.
class SplittingFileStl : public SplittingFile
{
public:
    // The partition over the centroids; false when there is nothing to cut (see
    // partitionPoints).
    bool computePartition();
    // The part facet k goes to; 0 for a facet the glance did not see.
    std::uint16_t partOfTriangle(std::uint32_t k) const;

    std::vector<Point3d> centroids;
};
