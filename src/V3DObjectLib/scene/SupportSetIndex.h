#pragma once

#include "SlaSupport.h"

// A few of the support set's families (the cross lines, the point boundary and the gusset
// lengths) treat an index beyond the list as an error rather than ignoring it as the others
// do. The scene object keeps such an index from the set, since a panel may hold a stale one.

// The set when the index names the default record or a listed surface, else null.
template <typename Set>
Set *supportSetKnowingIndex(Set *set, int index)
{
    return set && index < set->surfaceCount() ? set : nullptr;
}
