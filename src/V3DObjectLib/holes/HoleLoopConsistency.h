#pragma once

#include <string>

class HoleLoop;

// Checks the ring of a loop and returns its first violation; an empty text means the
// loop is consistent: every listed node is non-null and listed once, prev is the inverse
// of next, and following next from node 0 visits exactly the listed nodes before it
// returns. An empty loop is consistent.
std::string checkLoopConsistency(const HoleLoop &loop);
