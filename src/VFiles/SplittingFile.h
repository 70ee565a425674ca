#pragma once

#include "Point3d.h"

#include <QString>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the split of a file too large to load knows of it. Each format that can be split derives
// its own record; the handler owns it.
//
// The partition cuts the box along its longest axis into slabs that hold about equal shares of
// the glanced points: a histogram of 1000 buckets along the axis, walked from the low end, gives
// each part the next run of whole buckets holding at least an equal share of the points not yet
// given out. A point belongs to the first part whose upper bound is at or above it.
class SplittingFile
{
public:
    virtual ~SplittingFile() = default;

    static constexpr int HistogramBuckets = 1000;
    // Progress tasks of the glance ("Pre-loading") and of the split.
    static constexpr unsigned PreloadingTask = 53;
    static constexpr unsigned SplittingTask = 54;

    // The coordinate of p along the axis.
    double along(const Point3d &p) const { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

    // The part of a point at value along the axis: the first part whose boundary is at or above
    // it; 0 above every boundary, for a value that is not a number, or without boundaries.
    std::uint16_t partOfValue(double value) const;
    // The path of part `part` (from 0) of the source: the source's file name (after its last "/";
    // a backslash belongs to the name) cut before its last ".", then "_", part + 1 and the
    // extension, in outputFolder joined with exactly one "/".
    QString partPath(const QString &sourcePath, int part, const char *extension) const;
    // The name the glance's and the split's progress show: the path after its last "/".
    static std::wstring progressName(const QString &path);
    // Why the split cannot start: no parts, or an output folder that is empty or no folder;
    // empty when it can.
    QString settingsProblem() const;

    Point3d boxMin;                       // box of the points the glance read
    Point3d boxMax;
    std::uint16_t partCount = 1;          // N, the number of part files
    std::uint16_t axis = 0;               // 0, 1 or 2: the axis the file is cut along
    std::vector<double> boundaries;       // upper bound of each part along the axis, increasing
    std::vector<std::uint32_t> partSizes; // elements of each part: foreseen, then after a split those written
    QString outputFolder;                 // folder that receives the parts
    std::uint32_t elementCount = 0;       // faces or triangles the glance found

protected:
    // The partition over count points, valueOf(i) giving point i along the axis: sets
    // boundaries, partSizes (the histogram's counts, which the writers correct with what each
    // part received) and possibly lowers partCount. Points that are not finite stay out of the
    // histogram (they go to part 0). False when there is nothing to cut: no parts, no finite
    // point, or a box without extent along its axis.
    template <typename ValueOf>
    bool partitionPoints(std::size_t count, ValueOf valueOf)
    {
        std::array<std::uint32_t, HistogramBuckets> histogram{};
        const double low = along(boxMin);
        const double width = (along(boxMax) - low) / HistogramBuckets;
        if (partCount == 0 || !(width > 0) || !std::isfinite(width))
            return false;
        std::uint32_t counted = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const double value = valueOf(i);
            if (!std::isfinite(value))
                continue;
            ++histogram[bucketOf(value, low, width)];
            ++counted;
        }
        return counted > 0 && cutHistogram(histogram, counted, width);
    }

    // Bucket of a finite value: below the box and at or beyond its top end in the last one.
    static int bucketOf(double value, double low, double width);

private:
    bool cutHistogram(const std::array<std::uint32_t, HistogramBuckets> &histogram, std::uint32_t counted,
                      double width);
};
