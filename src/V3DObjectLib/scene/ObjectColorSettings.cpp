/*
 * Holds one atomic query pointer, loaded once per request so that the null test and call see the
 * same value.
 */
#include "ObjectColorSettings.h"

#include <atomic>

namespace {

std::atomic<ObjectColorQuery> installedColorQuery{nullptr};

} // namespace

void installObjectColorQuery(ObjectColorQuery query) { installedColorQuery.store(query); }

ObjectColorSetting objectColorSetting()
{
    const ObjectColorQuery query = installedColorQuery.load();
    return query ? query() : ObjectColorSetting();
}
