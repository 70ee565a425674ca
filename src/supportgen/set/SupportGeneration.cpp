/*
 * Runs one support generation on an object from cleared state to optional base plate, reporting
 * progress before each stage. The stages share the object and its support set, which must exist
 * since it is dereferenced unchecked.
 */
#include "SupportGeneration.h"

#include "Progress.h"
#include "SlaSupport.h"
#include "StlObject.h"

namespace SupportGen {

int generateSupports(StlObject &object)
{
    SlaSupport &set = *object.supportSet();
    object.clearSurfaceNumbers();
    object.resetEdgeStates();
    object.setGeneratingSupport(true);
    callProgressSink(20, DetectingSurfacesTask);
    object.detectSupportSurfaces();
    callProgressSink(30, PreparingSurfacesTask);
    set.prepareSurfaces();
    callProgressSink(50, BuildingSupportsTask);
    set.buildAll();
    callProgressSink(90, BuildingSupportsTask);
    if (set.addBase && !set.alignSurfaces)
        set.buildBasePlate();
    object.setGeneratingSupport(false);
    return 0;
}

} // namespace SupportGen
