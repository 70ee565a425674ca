#pragma once

#include "BaseLinePoint.h"
#include "SupportLine.h"

#include <algorithm>
#include <vector>

// The wall's link passes driven over the spans of a built line, junction to junction, for
// the tests and benchmarks of the passes (the lattice assembly lays the spans in the build).

// The nodes of a line from its first junction (bit 0 after the first point) on to its end
// junction: where its spans start and end.
inline std::vector<SupportGen::SupportLine::Node *> junctions(const SupportGen::SupportLine &wall, std::size_t line = 0)
{
    std::vector<SupportGen::SupportLine::Node *> found;
    for (SupportGen::SupportLine::Node *node = wall.baseLines().at(line)->next(); node; node = node->next()) {
        const SupportGen::BaseLinePoint *p = node->item();
        if (found.empty() ? p->flag0() : p->flag3() || p->flag0())
            found.push_back(node);
        if (found.size() > 1 && p->flag0())
            break;
    }
    return found;
}

// The first node after `from` whose point has the flag (bit 1 or 2), or null.
inline SupportGen::SupportLine::Node *nextWith(SupportGen::SupportLine::Node *from, bool (SupportGen::BaseLinePoint::*flag)() const)
{
    for (SupportGen::SupportLine::Node *node = from->next(); node; node = node->next())
        if ((node->item()->*flag)())
            return node;
    return nullptr;
}

// The link passes over the first `spans` spans of a built line, junction to junction, as the
// lattice lays them: the bottom link forward over the first, third ... span, backward over the
// second, fourth ...; then one rising link from each span's first link start to the next link
// end, its centre at the fraction `lift` of the body's height there (from the bottom where the
// wall stands on the object, else from the platform, up to the top beam), the fraction taken
// by the span's parity.
inline void driveSpans(SupportGen::SupportLine &wall, std::size_t spans, double liftOdd, double liftEven)
{
    const std::vector<SupportGen::SupportLine::Node *> ends = junctions(wall);
    for (std::size_t i = 0; i + 1 < ends.size() && i < spans; ++i) {
        if (i % 2 == 0)
            wall.buildBottomLinkForward(ends[i], ends[i + 1]);
        else
            wall.buildBottomLinkBackward(ends[i], ends[i + 1]);
        SupportGen::SupportLine::Node *from = nextWith(ends[i], &SupportGen::BaseLinePoint::flag2);
        SupportGen::SupportLine::Node *to = from ? nextWith(from, &SupportGen::BaseLinePoint::flag1) : nullptr;
        if (!to)
            continue;
        const double floor = std::max(0.0, from->item()->bottomZ()), top = from->item()->topZ();
        wall.buildLink(from, to, floor + (top - floor) * (i % 2 == 0 ? liftOdd : liftEven), true);
    }
}

