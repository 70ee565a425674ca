/*
 * Moves, measures and copies a stack of slice layers together with its sample table. Work in the
 * layer plane is handed to the layers; transform and scale also map the heights held in the sample
 * rows. Bounds, table and measures depend on the layer list being in height order, since they take
 * the first and last non-null entries as bottom and top and treat neighbours as adjoining. The
 * point count is cached, so a change made straight to the layer list needs a recount.
 */
#include "SliceStack.h"

#include "Matrix4d.h"
#include "Point2D.h"
#include "SliceContour.h"
#include "SliceLayer.h"
#include "SliceSampleEntry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

constexpr double LargestDouble = std::numeric_limits<double>::max();

// The layers that are not null, bottom first.
std::vector<const SliceLayer *> presentLayers(const std::vector<SliceLayer *> &layers)
{
    std::vector<const SliceLayer *> present;
    present.reserve(layers.size());
    for (const SliceLayer *layer : layers)
        if (layer)
            present.push_back(layer);
    return present;
}

// Calls apply on every contour point of every layer, null entries passed over.
template <typename Apply>
void forEachPoint(const std::vector<SliceLayer *> &layers, Apply apply)
{
    for (const SliceLayer *layer : layers) {
        if (!layer)
            continue;
        for (const SliceContour *contour : layer->contours)
            if (contour)
                for (const SlicePoint *p : contour->points)
                    apply(*p);
    }
}

// The XY box of the points, each mapped by map first; every comparison is made for
// every point, so that the first point widens max as well as min.
template <typename Map>
void boundsOfPoints(const std::vector<SliceLayer *> &layers, Point3d &low, Point3d &high, Map map)
{
    // The box starts inside out, so the first point sets all four sides. A coordinate that is not
    // a number fails each comparison and leaves the box as it was.
    low.x = low.y = LargestDouble;
    high.x = high.y = -LargestDouble;
    forEachPoint(layers, [&](const SlicePoint &p) {
        const auto [x, y] = map(p);
        low.x = std::min(low.x, double(x));
        low.y = std::min(low.y, double(y));
        high.x = std::max(high.x, double(x));
        high.y = std::max(high.y, double(y));
    });
}

SliceSampleEntry *copyOfRow(const SliceSampleEntry &row)
{
    auto copy = std::make_unique<SliceSampleEntry>();
    *copy = row;
    return copy.release();
}

} // namespace

SliceStack::~SliceStack()
{
    deleteLayersAndRows();
}

void SliceStack::deleteLayersAndRows()
{
    for (SliceLayer *layer : layers)
        delete layer;
    for (SliceSampleEntry *row : samples)
        delete row;
    layers.clear();
    samples.clear();
}

// The box and the reserved words keep their values; copyTo overwrites them right after this call.
void SliceStack::clear()
{
    deleteLayersAndRows();
    cachedPointCount = 0;
}

SliceLayer *SliceStack::layer(unsigned i) const
{
    return i < layers.size() ? layers[i] : nullptr;
}

SliceSampleEntry *SliceStack::sampleEntry(unsigned i) const
{
    return i < samples.size() ? samples[i] : nullptr;
}

double SliceStack::firstLayerThickness() const
{
    const SliceLayer *first = layer(0);
    return first ? double(first->thickness) : 0.0;
}

int SliceStack::pointCount(bool recount)
{
    // Since 0 stands for not counted, a stack without points is counted again at each call.
    if (cachedPointCount != 0 && !recount)
        return cachedPointCount;
    std::int64_t sum = 0;
    for (const SliceLayer *l : layers)
        if (l)
            sum += l->pointCount();
    // The sum is capped while still 64 bits wide: 3,000,000,000 points are stored as 2,147,483,647
    // instead of wrapping.
    cachedPointCount = static_cast<std::int32_t>(std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max()));
    return cachedPointCount;
}

const SliceLayer *SliceStack::lowestLayer() const
{
    for (const SliceLayer *l : layers)
        if (l)
            return l;
    return nullptr;
}

const SliceLayer *SliceStack::highestLayer() const
{
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
        if (*it)
            return *it;
    return nullptr;
}

void SliceStack::applySampleTable()
{
    std::vector<SliceSampleEntry *> rows;
    for (SliceSampleEntry *row : samples)
        if (row)
            rows.push_back(row);
    const SliceLayer *lowest = lowestLayer();
    if (rows.empty() || !lowest)
        return;
    rows.front()->minZ = lowest->z;
    // From the top down: each layer steps down the table while its row starts above it.
    std::size_t current = rows.size() - 1;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        SliceLayer *l = *it;
        if (!l)
            continue;
        // The row is kept from layer to layer, so one pass is enough, provided layers and rows are
        // both in height order. With rows from 0, 1 and 5, a layer at 6 takes the third, one at 3
        // the second and one at 0.5 the first. The test is strict, so a layer exactly at 5 still
        // takes the third.
        while (rows[current]->minZ > l->z && current > 0)
            --current;
        l->thickness = rows[current]->layerThickness;
    }
}

void SliceStack::updateBounds()
{
    boundsOfPoints(layers, min, max, [](const SlicePoint &p) { return std::pair<float, float>(p.x, p.y); });
    const SliceLayer *lowest = lowestLayer();
    if (!lowest)
        return;
    min.z = lowest->z;
    // Cannot be null here, since a lowest layer was found; with a single layer both are the same
    // one.
    max.z = highestLayer()->z;
}

void SliceStack::transformedBounds(const Matrix4d &matrix, Point3d &outMin, Point3d &outMax) const
{
    boundsOfPoints(layers, outMin, outMax, [&](const SlicePoint &p) { return matrix.map2D(p.x, p.y); });
    const SliceLayer *lowest = lowestLayer();
    if (!lowest)
        return;
    outMin.z = lowest->z * matrix.m[10] + matrix.m[14];
    outMax.z = highestLayer()->z * matrix.m[10] + matrix.m[14];
}

bool SliceStack::transform(const Matrix4d &matrix)
{
    if (matrix.isIdentity())
        return false;
    for (SliceLayer *l : layers)
        if (l)
            l->transform(matrix);
    // Cut to float as in SliceLayer::transform, so rows and layers go through the same arithmetic
    // and stay in step.
    const float m10 = float(matrix.m[10]), m14 = float(matrix.m[14]);
    for (SliceSampleEntry *row : samples) {
        if (!row)
            continue;
        row->minZ = row->minZ * m10 + m14;
        row->layerThickness *= m10;
    }
    updateBounds();
    return true;
}

int SliceStack::translate(const Point3d &offset)
{
    for (SliceLayer *l : layers)
        if (l)
            l->translate(offset);
    updateBounds();
    return 1;
}

int SliceStack::rotateZ(double angleDegrees, const Point3d &centre, bool clockwise)
{
    for (SliceLayer *l : layers)
        if (l)
            l->rotate(angleDegrees, Point2D{centre.x, centre.y}, clockwise);
    updateBounds();
    return 1;
}

int SliceStack::scale(const Point3d &factors)
{
    for (SliceLayer *l : layers)
        if (l)
            l->scale(factors);
    const float fz = float(factors.z);
    for (SliceSampleEntry *row : samples) {
        if (!row)
            continue;
        row->minZ *= fz;
        row->layerThickness *= fz;
    }
    updateBounds();
    return 1;
}

void SliceStack::mirror(int axis, double coordinate)
{
    if (axis < 0 || axis > 2)
        return;
    // Mirroring about c sends v to 2c - v: with coordinate 5, twice is 10 and a layer at z 2 goes
    // to 8.
    const float twice = float(2 * coordinate);
    if (axis == 2) {
        for (SliceLayer *l : layers)
            if (l)
                l->z = twice - l->z;
        std::reverse(layers.begin(), layers.end());
    } else {
        for (SliceLayer *l : layers)
            if (l)
                l->mirror(axis, twice);
    }
    updateBounds();
}

bool SliceStack::areaAndVolume(double &volume, double &area) const
{
    // Null entries are taken out first, so that each layer is compared with its nearest real
    // neighbour below.
    const std::vector<const SliceLayer *> present = presentLayers(layers);
    volume = 0;
    area = 0;
    if (present.empty())
        return true;
    double below = present.front()->area();
    area = below;
    for (std::size_t i = 1; i < present.size(); ++i) {
        const double here = present[i]->area();
        const double side = present[i]->perimeter() * present[i]->thickness;
        // The band combines the change in area with the upright wall, perimeter times thickness,
        // as the two sides of a right angle. Two 10 × 10 squares of thickness 0.5 give an area of
        // 100 + sqrt(0 + 20 · 20) + 100 = 220 and a volume of 0.5 · 100 = 50.
        area += std::sqrt((here - below) * (here - below) + side * side);
        volume += present[i]->thickness * here;
        below = here;
    }
    // A single layer has its area counted once, as the start value; only from two layers on is
    // there a separate top to add.
    if (present.size() >= 2)
        area += below;
    return true;
}

// Appends, so the target's table has to be empty: clone passes a new stack and copyTo one it has
// just cleared.
void SliceStack::copyRowsTo(SliceStack &target) const
{
    target.samples.reserve(samples.size());
    for (const SliceSampleEntry *row : samples)
        target.samples.push_back(row ? copyOfRow(*row) : nullptr);
}

SliceStack *SliceStack::clone() const
{
    auto copy = std::make_unique<SliceStack>();
    copy->reserved[0] = reserved[0];
    copy->reserved[1] = reserved[1];
    copy->min = min;
    copy->max = max;
    copyRowsTo(*copy);
    copy->layers.reserve(layers.size());
    for (const SliceLayer *l : layers)
        copy->layers.push_back(l ? l->clone() : nullptr);
    return copy.release();
}

void SliceStack::copyTo(SliceStack &target) const
{
    // Copying onto itself has to stop here, because clear would delete the layers about to be
    // read.
    if (layers.empty() || &target == this)
        return;
    // The target may hold layers of its own: they go, rather than stay beneath the copy.
    target.clear();
    target.reserved[0] = reserved[0];
    target.reserved[1] = reserved[1];
    target.min = min;
    target.max = max;
    target.layers.reserve(layers.size());
    for (const SliceLayer *l : layers)
        target.layers.push_back(l ? l->copyNonEmpty() : nullptr);
    copyRowsTo(target);
    // The count still fits although contours without points are dropped, since they add nothing to
    // it.
    target.cachedPointCount = cachedPointCount;
}
