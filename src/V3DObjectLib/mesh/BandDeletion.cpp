#include "BandDeletion.h"

#include "StlShell.h"
#include "StlTriangle.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

bool isValidBandWidth(double width) { return std::isfinite(width) && width > 0; }

bool parseBandWidth(const std::string &text, double &width)
{
    // strtod would skip leading blanks; the whole text must be the number.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())))
        return false;
    char *end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !isValidBandWidth(value))
        return false;
    width = value;
    return true;
}

std::string bandDeletionFields(double milliseconds, const BandDeletionCounts &counts)
{
    char line[160];
    std::snprintf(line, sizeof line, "delete_band_ms=%.3f deleted=%u shells=%u triangles=%u", milliseconds,
                  counts.deleted, counts.shells, counts.triangles);
    return line;
}

namespace {

void markBand(StlObject &object, double width, std::vector<StlTriangle *> &band)
{
    Point3d min, max;
    object.getBoundingBox(min, max);
    const double middle = (min.z + max.z) / 2;
    object.unmarkAllShells();
    band.clear();
    for (std::uint32_t i = 0; i < object.triangleCount(); ++i) {
        StlTriangle *t = object.triangleAt(i);
        if (!t || t->isDeleted())
            continue;
        Point3d centroid;
        t->centroid(centroid);
        if (std::fabs(centroid.z - middle) <= width) {
            t->setMarked(true);
            band.push_back(t);
        }
    }
}

} // namespace

BandDeletionCounts deleteBand(StlObject &object, double width, BandDeletion &record)
{
    BandDeletionCounts counts;
    if (!isValidBandWidth(width))
        return counts;
    markBand(object, width, record.band);
    const std::uint32_t before = object.liveTriangleCount();
    object.deleteMarked(record.groups, &record.removedShells);
    counts.triangles = object.liveTriangleCount();
    counts.deleted = before - counts.triangles;
    counts.shells = static_cast<std::uint32_t>(object.shells().size());
    return counts;
}

void undoBandDeletion(StlObject &object, BandDeletion &record)
{
    for (StlTriangle *t : record.band)
        object.restoreTriangle(t);
    for (StlShell *part : rejoinShellGroups(record.groups))
        object.addShell(part, false);
    for (const ShellGroup &group : record.groups)
        for (std::size_t i = 1; i < group.size(); ++i) {
            object.removeShell(group[i]);
            delete group[i];
        }
    for (StlShell *shell : record.removedShells)
        object.addShell(shell, false);
    object.refreshBorderEdges();
    record = BandDeletion();
}
