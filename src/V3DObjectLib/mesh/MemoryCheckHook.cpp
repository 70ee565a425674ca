/*
 * Holds one replaceable memory check behind a mutex and turns its answer into a refusal or a
 * grant.
 */
#include "MemoryCheckHook.h"

#include <mutex>
#include <utility>

namespace {

std::mutex hookMutex;
MemoryCheck installedCheck;

} // namespace

void setMemoryCheckHook(MemoryCheck check)
{
    std::lock_guard<std::mutex> lock(hookMutex);
    installedCheck = std::move(check);
}

MemoryCheck memoryCheckHook()
{
    std::lock_guard<std::mutex> lock(hookMutex);
    return installedCheck;
}

bool memoryCheckRefuses(std::uint64_t bytes)
{
    // The copy runs after the lock is released, so a check may itself replace the hook.
    const MemoryCheck check = memoryCheckHook();
    return check && !check(bytes);
}

bool memoryCheckGrants(std::uint64_t bytes)
{
    const MemoryCheck check = memoryCheckHook();
    return check && check(bytes);
}
