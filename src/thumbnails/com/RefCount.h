#pragma once

#include "ComTypes.h"

#include <atomic>
#include <cstdint>

// The reference count of one COM object: starts at 1 (the creator's reference), changed
// only by atomic increment and decrement.
class RefCount
{
public:
    ULONG increment() { return ULONG(++m_count); }
    // The count after the decrement; at 0 the object is deleted (Object befriends RefCount
    // when its destructor is private, as a COM object's is).
    template <typename Object>
    ULONG release(Object *object)
    {
        const ULONG count = ULONG(--m_count);
        if (count == 0)
            delete object;
        return count;
    }

private:
    std::atomic<std::int32_t> m_count{1};
};

// The live objects of this library (every factory and every provider holds one), which
// decide whether the library may be unloaded. One count per linked library image.
namespace ModuleObjects {

// The new count.
LONG add();
// The new count, or 0 when it would go below 0.
LONG release();
LONG count();

} // namespace ModuleObjects
