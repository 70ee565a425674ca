#pragma once

#include <cstddef>

// The block, batch and read sizes of the binary slice-contour and PLY readers, and the size
// from which a read is spread over threads, go through fileReadSize. Tests divide them, so
// that a file of kilobytes is read in as many blocks, batches and reads on several threads
// as one of megabytes; a divisor of 1 restores the program's sizes. Applies to the whole
// program.
void setFileReadSizesDividedForTests(std::size_t divisor);

// size as the readers take it: divided by the tests' divisor, at least 64 bytes (the least
// block a reader takes).
std::size_t fileReadSize(std::size_t size);
