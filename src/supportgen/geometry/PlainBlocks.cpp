/*
 * Wraps memAlloc so that a null answer, even to a zero-byte request, throws std::bad_alloc.
 */
#include "PlainBlocks.h"

namespace SupportGen {

void *allocateBlock(std::size_t bytes)
{
    void *block = memAlloc(bytes);
    if (!block)
        throw std::bad_alloc();
    return block;
}

} // namespace SupportGen
