#pragma once

class StlObject;

namespace SupportGen {

// Progress tasks (messages) of a generation, reported at 20, 30, 50 and 90 %.
constexpr unsigned DetectingSurfacesTask = 34;
constexpr unsigned PreparingSurfacesTask = 35;
constexpr unsigned BuildingSupportsTask = 36;

// The support generation of one object, on the caller's thread while it holds the object:
// every triangle's surface number and pass state and every edge state cleared, the support
// surfaces detected with the default selection angle and prepared, their types chosen and
// their supports built (SlaSupport::buildAll), then the rectangular base plate when the
// set's record asks for a base that does not follow the outlines. The object's support
// flag is set meanwhile. Progress goes to the installed sink. Returns 0.
int generateSupports(StlObject &object);

} // namespace SupportGen
