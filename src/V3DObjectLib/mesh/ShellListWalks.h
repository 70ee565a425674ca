#pragma once

#include "StlShell.h"
#include "StlTriangle.h"

#include <algorithm>
#include <deque>

// Walks over a shell's triangle lists shared by the shell operations. Taking triangles
// out is one pass that keeps the others in order, never an erase per triangle.
namespace ShellListWalks {

using TriangleList = StlShell::TriangleList;

// The class bit of a non-empty list: the inverted bit of its first triangle.
inline bool classBit(const TriangleList &list) { return list.front()->isInverted(); }

inline bool holdsLiveTriangle(const TriangleList &list)
{
    return std::any_of(list.begin(), list.end(), [](const StlTriangle *t) { return t && !t->isDeleted(); });
}

// Flips the triangles of the list (with liveOnly only the live ones), appending each
// flipped one to flipped when given.
inline void flipAll(const TriangleList &list, std::deque<StlTriangle *> *flipped, bool liveOnly = false)
{
    for (StlTriangle *t : list) {
        if (!t || (liveOnly && t->isDeleted()))
            continue;
        t->flipOrientation();
        if (flipped)
            flipped->push_back(t);
    }
}

// Appends from to to and empties from.
inline void moveAll(TriangleList &from, TriangleList &to)
{
    if (to.empty()) {
        to.swap(from);
        return;
    }
    to.insert(to.end(), from.begin(), from.end());
    from.clear();
}

// Takes the first entry equal to t out of from and appends it to to; false when absent.
inline bool moveOne(TriangleList &from, TriangleList &to, StlTriangle *t)
{
    const auto it = std::find(from.begin(), from.end(), t);
    if (it == from.end())
        return false;
    from.erase(it);
    to.push_back(t);
    return true;
}

// Drops every triangle that take selects; the others keep their order. Each dropped
// triangle is handed to dropped first.
template <typename Take, typename Dropped>
void dropIf(TriangleList &list, Take take, Dropped dropped)
{
    auto kept = list.begin();
    for (StlTriangle *t : list) {
        if (take(t))
            dropped(t);
        else
            *kept++ = t;
    }
    list.erase(kept, list.end());
}

// The list walked from its end: every triangle that take selects is taken out and
// appended to destination, so they arrive there in reverse list order.
template <typename Take>
void takeOutFromEnd(TriangleList &list, TriangleList &destination, Take take)
{
    const std::size_t start = destination.size();
    dropIf(list, take, [&destination](StlTriangle *t) { destination.push_back(t); });
    std::reverse(destination.begin() + static_cast<std::ptrdiff_t>(start), destination.end());
}

} // namespace ShellListWalks
