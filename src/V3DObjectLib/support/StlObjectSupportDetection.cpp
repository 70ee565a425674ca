// Support surface detection over the whole mesh: every shell in list order, numbered on
// from one shell to the next, at the set's default selection angle and without a
// minimum area, so that no region is dropped as a speck. The set takes the surfaces in
// place of its old ones.

#include "StlObject.h"

#include "SlaSupport.h"
#include "StlShell.h"
#include "SupportSurface.h"
#include "SupportSurfaceDetector.h"

int StlObject::detectSupportSurfaces()
{
    std::vector<std::unique_ptr<SupportSurface>> found;
    int nextNumber = 1;
    SupportSurfaceDetector detector(m_supportSet->selectionAngle(-1), 0.0, found, nextNumber);
    for (const StlShell *shell : m_shells) {
        if (detector.isFull())
            break;
        detector.detectIn(*shell);
    }
    std::vector<SupportSurface *> surfaces;
    surfaces.reserve(found.size());
    for (std::unique_ptr<SupportSurface> &surface : found)
        surfaces.push_back(surface.release());
    m_supportSet->assignSurfaces(surfaces);
    return 0;
}
