#pragma once

#include <string>

class StlObject;

// The arrange stage of the mesh benchmark driver: copies of one loaded object arranged on
// a platform as the arrange dialog does it, timed.
struct ArrangeStageSettings
{
    int copies = 1;
    double width = 0;    // mm
    double depth = 0;    // mm
    double interval = 1; // the grid step, mm
    double margin = 1;   // the spacing between parts, mm
};

// Reads "COPIES,WIDTH,DEPTH[,INTERVAL[,MARGIN]]". False, with the reason in error, for
// copies outside 1..100,000, a size or interval that is not positive and finite, a
// margin that is negative or not finite, or text that is not such a list.
bool parseArrangeStage(const std::string &text, ArrangeStageSettings &settings, std::string &error);

// Builds the object's octree when it has none (before the timer), adds the object
// copies times without a transform, resets and runs the layout, and answers
// "arrange_ms=<n> copies=<n> placed=<parts at a fitting position> score=<best, 3
// decimals> used_area=<mm², 3 decimals>"; the used area is the rectangle around the
// placed parts' occupied cells.
std::string runArrangeStage(StlObject &object, const ArrangeStageSettings &settings);
