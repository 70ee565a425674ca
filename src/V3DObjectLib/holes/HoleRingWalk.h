#pragma once

#include "HoleNode.h"

// Visits the ring from first, following next, once round (first only once). The ring
// must be closed; every loop keeps its rings so.
template <typename Visit>
void forEachRingNode(HoleNode *first, Visit visit)
{
    if (!first)
        return;
    HoleNode *n = first;
    do {
        HoleNode *following = n->next();
        visit(n);
        n = following;
    } while (n && n != first);
}
