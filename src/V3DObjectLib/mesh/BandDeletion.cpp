/*
 * Marks the triangles of a band, has the object delete them, and keeps in the record what the undo
 * needs. The undo restores the triangles first, then mends the shell list, and refreshes the
 * border edges last.
 */
#include "BandDeletion.h"

#include "StlShell.h"
#include "StlTriangle.h"

#include <cmath>

bool isValidBandWidth(double width) { return std::isfinite(width) && width > 0; }

namespace {

void markBand(StlObject &object, double width, std::vector<StlTriangle *> &band)
{
    Point3d min, max;
    object.getBoundingBox(min, max);
    const double middle = (min.z + max.z) / 2;
    // Marks left from earlier would be deleted too, yet be absent from the band that the undo
    // restores.
    object.unmarkAllShells();
    band.clear();
    for (std::uint32_t i = 0; i < object.triangleCount(); ++i) {
        StlTriangle *t = object.triangleAt(i);
        if (!t || t->isDeleted())
            continue;
        Point3d centroid;
        t->centroid(centroid);
        // The width reaches to both sides: with z from 0 to 10 and width 1, centroids from 4 to 6
        // inclusive are taken.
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
    // Entry 0 of each group stays; the others leave the object's list before they are freed, so it
    // keeps no dangling pointer.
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
