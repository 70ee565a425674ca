/*
 * Three passes run in order, each relying on the one before: the list is checked for nulls and
 * repeats, then the links, then the ring is walked.
 */
#include "HoleLoopConsistency.h"

#include "HoleLoop.h"

#include <unordered_set>

std::string checkLoopConsistency(const HoleLoop &loop)
{
    std::unordered_set<const HoleNode *> listed;
    for (const HoleNode *n : loop.nodes()) {
        if (!n)
            return "null node in the list";
        if (!listed.insert(n).second)
            return "node listed twice";
    }
    for (const HoleNode *n : loop.nodes()) {
        if (!n->next() || !n->prev())
            return "node without a neighbour";
        if (n->next()->prev() != n || n->prev()->next() != n)
            return "prev is not the inverse of next";
    }
    if (listed.empty())
        return "";
    std::size_t visited = 0;
    const HoleNode *first = loop.nodes().front();
    const HoleNode *n = first;
    do {
        // The link pass vouches for listed nodes only, so membership is tested before n's next is
        // followed.
        if (!listed.count(n))
            return "ring reaches a node that is not listed";
        if (++visited > listed.size())
            return "ring does not return to node 0";
        n = n->next();
    } while (n != first);
    // Two separate rings of three nodes pass every earlier test; here visited is 3 against 6
    // listed.
    if (visited != listed.size())
        return "listed nodes off the ring";
    return "";
}
