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

// What the stage reports besides its time.
struct ArrangeStageResult
{
    int copies = 0;
    int placed = 0;      // parts decoded at a fitting position
    double score = 0;    // of the best placement
    double usedArea = 0; // mm², the rectangle around the placed parts' occupied cells
};

// The untimed preparation: the object's octree, when it has none.
void prepareArrangeStage(StlObject &object);
// Adds the object copies times without a transform, resets and runs the layout.
ArrangeStageResult arrangeCopies(StlObject &object, const ArrangeStageSettings &settings);
