/*
 * Assigns facets to parts by the value along() gives each centroid, in partitioning and lookup
 * alike.
 */
#include "SplittingFileStl.h"

bool SplittingFileStl::computePartition()
{
    return partitionPoints(centroids.size(), [this](std::size_t i) { return along(centroids[i]); });
}

std::uint16_t SplittingFileStl::partOfTriangle(std::uint32_t k) const
{
    return k < centroids.size() ? partOfValue(along(centroids[k])) : 0;
}
