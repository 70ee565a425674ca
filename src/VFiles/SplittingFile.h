#pragma once

#include "Point3d.h"

#include <QString>

#include <cstdint>
#include <vector>

// What the split of a file too large to load knows of it. Each format that can be split derives
// its own record; the handler owns it.
class SplittingFile
{
public:
    virtual ~SplittingFile() = default;

    Point3d boxMin;                       // box of the points the glance read
    Point3d boxMax;
    std::uint16_t partCount = 1;          // N, the number of part files
    std::uint16_t axis = 0;               // 0, 1 or 2: the axis the file is cut along
    std::vector<double> boundaries;       // upper bound of each part along the axis, increasing
    std::vector<std::uint32_t> partSizes; // elements each part receives
    QString outputFolder;                 // folder that receives the parts
    std::uint32_t elementCount = 0;       // faces or triangles the glance found
};
