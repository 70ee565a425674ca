#include "HugePages.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace Platform {

void adviseHugePages(void *block, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    static const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + bytes) / page * page;
    if (block && end > first)
        ::madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

} // namespace Platform
