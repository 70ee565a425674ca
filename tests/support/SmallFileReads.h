#pragma once

#include "FileReadSizes.h"

#include <cstddef>

// While the guard lives the readers' blocks, batches and reads are Divisor times smaller
// than the program's: a file of some kilobytes is read in as many of them, and as many
// reads go on several threads, as one of megabytes.
struct SmallFileReads
{
    static constexpr std::size_t Divisor = 64;

    SmallFileReads() { setFileReadSizesDividedForTests(Divisor); }
    ~SmallFileReads() { setFileReadSizesDividedForTests(1); }
    SmallFileReads(const SmallFileReads &) = delete;
    SmallFileReads &operator=(const SmallFileReads &) = delete;
};
