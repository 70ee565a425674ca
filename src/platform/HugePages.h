#pragma once

#include <cstddef>

namespace Platform {

// Asks the system to back the block with huge pages as it is first touched: one page
// fault per 2 MB instead of per 4 KB, which is much of the cost of filling a new array
// of tens of megabytes. Only the whole pages inside the block are affected; a hint the
// system ignores changes nothing but speed. Call it before the block is written.
void adviseHugePages(void *block, std::size_t bytes);

} // namespace Platform
