/*
 * Routes progress values from long passes to one installed callback. Reports go through
 * callProgressSink, which drops them while progressEnabled is false or no sink is installed; the
 * value query ignores that flag. Both callbacks sit behind shared pointers that are replaced and
 * read atomically.
 */
#include "Progress.h"

#include <cstdint>
#include <memory>

std::atomic<bool> progressEnabled{true};

const std::wstring blankProgressText(1, L'\0');

namespace {

// Swapped as a whole so that a worker never sees a half-installed sink or query.
std::shared_ptr<const ProgressSink> installedSink;
std::shared_ptr<const ProgressValueQuery> installedValueQuery;

} // namespace

void installProgressSink(ProgressSink sink)
{
    // Stays null for an empty function, so callers need only test the pointer before calling.
    std::shared_ptr<const ProgressSink> next;
    if (sink)
        next = std::make_shared<const ProgressSink>(std::move(sink));
    std::atomic_store(&installedSink, std::move(next));
}

void installProgressValueQuery(ProgressValueQuery query)
{
    std::shared_ptr<const ProgressValueQuery> next;
    if (query)
        next = std::make_shared<const ProgressValueQuery>(std::move(query));
    std::atomic_store(&installedValueQuery, std::move(next));
}

int currentProgressValue()
{
    // The local copy keeps the query alive during the call even if another thread replaces it
    // meanwhile.
    const std::shared_ptr<const ProgressValueQuery> query = std::atomic_load(&installedValueQuery);
    return query ? (*query)() : 0;
}

void callProgressSink(int value, unsigned task, const std::wstring &text1, const std::wstring &text2,
                      const std::wstring &text3)
{
    if (!progressEnabled.load(std::memory_order_relaxed))
        return;
    const std::shared_ptr<const ProgressSink> sink = std::atomic_load(&installedSink);
    if (sink)
        (*sink)(value, task, text1, text2, text3);
}

int reportProgress(int current, int total)
{
    if (current < 0) {
        callProgressSink(-1, 0);
        return 0;
    }
    // Tested before the division, which a total of 0 would break; 2 of 3 reports 66.
    if (!progressEnabled.load(std::memory_order_relaxed) || total <= 0)
        return 0;
    // 64-bit, so that counts beyond 21 million elements do not overflow.
    callProgressSink(static_cast<int>(std::int64_t(current) * 100 / total), 0);
    return 0;
}

void reportProgressDone() { callProgressSink(-1, 0); }
