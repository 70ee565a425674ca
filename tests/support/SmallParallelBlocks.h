#pragma once

#include "ParallelLoop.h"

#include <cstddef>

// While the guard lives, loops of `work` light items or more run on the cores, cut into
// blocks of about that much: a small input meets the blocks of every loop as a large one
// does under the program's threshold.
struct SmallParallelBlocks
{
    explicit SmallParallelBlocks(std::size_t work = 256) { Parallel::setSerialBelowForTests(work); }
    ~SmallParallelBlocks() { Parallel::setSerialBelowForTests(0); }
    SmallParallelBlocks(const SmallParallelBlocks &) = delete;
    SmallParallelBlocks &operator=(const SmallParallelBlocks &) = delete;
};
