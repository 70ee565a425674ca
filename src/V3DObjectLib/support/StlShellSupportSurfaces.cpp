/*
 * Detects support surfaces in one shell, appending them to the caller's list and numbering on from
 * nextNumber.
 */
#include "StlShell.h"

#include "SupportSurface.h"
#include "SupportSurfaceDetector.h"

int StlShell::detectSupportSurfaces(double angle, double minArea, std::vector<std::unique_ptr<SupportSurface>> &surfaces,
                                    int &nextNumber) const
{
    SupportSurfaceDetector detector(angle, minArea, surfaces, nextNumber);
    detector.detectIn(*this);
    // Returns 0 even when surface numbers run out midway.
    return 0;
}
