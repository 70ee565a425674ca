/*
 * Keeps the module's live-object count in one atomic, shared by all threads.
 */
#include "RefCount.h"

namespace {

std::atomic<LONG> liveModuleObjects{0};

} // namespace

LONG ModuleObjects::add()
{
    return ++liveModuleObjects;
}

LONG ModuleObjects::release()
{
    LONG current = liveModuleObjects.load();
    // A failed exchange reloads current, so the test against 0 is repeated on the newer value.
    while (current > 0 && !liveModuleObjects.compare_exchange_weak(current, current - 1)) {
    }
    return current > 0 ? current - 1 : 0;
}

LONG ModuleObjects::count()
{
    return liveModuleObjects.load();
}
