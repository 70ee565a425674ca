/*
 * Parses the option text into settings, then lays out that many copies of one object and measures
 * the outcome. parseArrangeStage() rejects bad input before anything is built,
 * prepareArrangeStage() supplies the octree, and arrangeCopies() fills a layout, runs it and reads
 * the placements back from its grid. The preparation has to come first, because the footprints
 * query the octree.
 */
#include "ArrangeStage.h"

#include "ArrangeLayout.h"
#include "StlObject.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <vector>

namespace {

constexpr int MostCopies = 100000;

// NaN fails the first comparison and infinity the second, so both are refused along with zero and
// negative values.
bool isPositiveSize(double v) { return v > 0 && std::isfinite(v); }

bool readNumber(const std::string &field, double &value)
{
    if (field.empty())
        return false;
    char *end = nullptr;
    value = std::strtod(field.c_str(), &end);
    // The whole field must be consumed: "12mm" stops at the m and is refused. strtod also accepts
    // "inf" and "nan", which is why the caller checks the values again.
    return end == field.c_str() + field.size();
}

std::vector<std::string> splitFields(const std::string &text)
{
    std::vector<std::string> fields;
    std::stringstream stream(text);
    std::string field;
    while (std::getline(stream, field, ','))
        fields.push_back(field);
    // getline yields no empty field after a final comma. Adding it here makes "5,200," three
    // fields, the last of which readNumber() refuses, instead of two.
    if (!text.empty() && text.back() == ',')
        fields.emplace_back();
    return fields;
}

// The rectangle around the occupied cells of the parts that fitted, in mm².
double usedArea(const ArrangeGrid &grid)
{
    std::int64_t firstRow = std::numeric_limits<std::int64_t>::max(), lastRow = -1;
    std::int64_t firstColumn = std::numeric_limits<std::int64_t>::max(), lastColumn = -1;
    const std::vector<ArrangeGrid::Placement> &placements = grid.placements();
    for (std::size_t p = 0; p < placements.size(); ++p) {
        const ArrangeFootprint &part = grid.part(static_cast<int>(p));
        if (!placements[p].fitted || part.occupiedCount() == 0)
            continue;
        // Footprint rows and columns count from the part's own placement, so adding the placement
        // gives grid positions.
        firstRow = std::min(firstRow, placements[p].row + part.firstOccupiedRow());
        lastRow = std::max(lastRow, placements[p].row + part.lastOccupiedRow());
        firstColumn = std::min(firstColumn, placements[p].column + part.firstOccupiedColumn());
        lastColumn = std::max(lastColumn, placements[p].column + part.lastOccupiedColumn());
    }
    if (lastRow < 0)
        return 0;
    const double cell = grid.cellSize();
    // First and last are both inclusive, hence the + 1: rows 2 to 5 and columns 0 to 9 with 0.5 mm
    // cells give 4 * 10 * 0.25 = 10 mm².
    return double(lastRow - firstRow + 1) * double(lastColumn - firstColumn + 1) * cell * cell;
}

} // namespace

bool parseArrangeStage(const std::string &text, ArrangeStageSettings &settings, std::string &error)
{
    const std::vector<std::string> fields = splitFields(text);
    if (fields.size() < 3 || fields.size() > 5) {
        error = "--arrange needs COPIES,WIDTH,DEPTH[,INTERVAL[,MARGIN]]";
        return false;
    }
    // The last two entries are the defaults for interval and margin, which stay when the text has
    // only three fields.
    double values[5] = {0, 0, 0, 1, 1};
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!readNumber(fields[i], values[i])) {
            error = "--arrange: \"" + fields[i] + "\" is not a number";
            return false;
        }
    // Written as a negated condition so that NaN is refused too. The range check also keeps the
    // later conversion to int within bounds.
    if (!(values[0] >= 1 && values[0] <= MostCopies && values[0] == std::floor(values[0]))) {
        error = "--arrange: copies must be a whole number from 1 to 100000";
        return false;
    }
    if (!isPositiveSize(values[1]) || !isPositiveSize(values[2]) || !isPositiveSize(values[3])) {
        error = "--arrange: width, depth and interval must be positive";
        return false;
    }
    if (!(values[4] >= 0) || !std::isfinite(values[4])) {
        error = "--arrange: the margin must not be negative";
        return false;
    }
    settings = {static_cast<int>(values[0]), values[1], values[2], values[3], values[4]};
    return true;
}

void prepareArrangeStage(StlObject &object)
{
    // Without an octree, footprintTouches() answers false everywhere for an object that has no
    // slice stack.
    if (!object.hasOctree())
        object.rebuildOctree();
}

ArrangeStageResult arrangeCopies(StlObject &object, const ArrangeStageSettings &settings)
{
    Point3d min, max;
    object.getBoundingBox(min, max);
    ArrangeLayout layout(2 * settings.copies);
    layout.setPlatform(settings.width, settings.depth);
    layout.setSpacing(settings.margin);
    layout.setGridStep(settings.interval);
    for (int i = 0; i < settings.copies; ++i)
        layout.addPart(&object, nullptr, min, max);
    // run() skips the rebuild for a single part, so one copy depends on this call.
    layout.reset();
    layout.run();

    const ArrangeGrid &grid = layout.grid();
    const auto &placements = grid.placements();
    ArrangeStageResult result;
    result.copies = settings.copies;
    result.placed = static_cast<int>(std::count_if(placements.begin(), placements.end(),
                                                   [](const ArrangeGrid::Placement &p) { return p.fitted; }));
    result.score = layout.best() ? layout.best()->score() : 0.0;
    result.usedArea = usedArea(grid);
    return result;
}

