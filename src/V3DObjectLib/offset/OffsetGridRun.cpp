#include "OffsetGridRun.h"

#include "OffsetGrid.h"

#include <atomic>

namespace {

std::mutex &slotMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Read without the mutex by activeOffsetGrid, so atomic.
std::atomic<OffsetGrid *> slot{nullptr};

} // namespace

OffsetGrid *activeOffsetGrid()
{
    return slot.load();
}

OffsetGridRun::OffsetGridRun() : m_lock(slotMutex())
{
    // Only a run fills the slot, and it empties it when it ends: the slot is empty here.
    m_grid.reset(new OffsetGrid);
    slot.store(m_grid.get());
}

OffsetGridRun::~OffsetGridRun()
{
    slot.store(nullptr);
    m_grid.reset();
}
