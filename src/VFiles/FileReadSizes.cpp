#include "FileReadSizes.h"

#include <algorithm>
#include <atomic>

namespace {

// Set between loads, read by the threads a load starts.
std::atomic<std::size_t> fileReadDivisor{1};

} // namespace

void setFileReadSizesDividedForTests(std::size_t divisor)
{
    fileReadDivisor.store(std::max<std::size_t>(divisor, 1), std::memory_order_relaxed);
}

std::size_t fileReadSize(std::size_t size)
{
    const std::size_t divisor = fileReadDivisor.load(std::memory_order_relaxed);
    return divisor == 1 ? size : std::max<std::size_t>(size / divisor, 64);
}
