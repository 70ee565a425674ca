#pragma once

#include <vector>

namespace SupportGen {

// How often the pointers of a list occur, asked of lists too long to sort on one core:
// the pointers are dealt into buckets by a hash, so that equal ones share a bucket, and
// the buckets are sorted and checked on the cores. A short list is sorted in place. Both
// leave the list in an order of their own.

// No pointer occurs twice.
bool noPointerRepeated(std::vector<const void *> &pointers);
// Every pointer occurs an even number of times.
bool everyPointerPaired(std::vector<const void *> &pointers);

} // namespace SupportGen
