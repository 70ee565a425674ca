/*
 * Holds one process-wide pointer to the installed services and answers with a do-nothing object
 * while it is null, so callers of current need no null check. The release store in install pairs
 * with the acquire load in current: a thread that sees the new pointer also sees the object as it
 * was built before installation.
 */
#include "WindowServices.h"

#include <atomic>

namespace {

class HeadlessWindow : public WindowServices
{
public:
    void updateProgressDialog(int, unsigned, const std::wstring &, const std::wstring &,
                              const std::wstring &) override
    {
    }
    bool askContinueAnyway(bool) override { return false; }
    void updateUndoRedoActions() override {}
    void addRecentObjectFile(const QStringList &) override {}
    void setMainViewUpdatesEnabled(bool) override {}
    void showStatusMessage(const QString &, int) override {}
    ThreadManager *threadManager() override { return nullptr; }
    ObjectView *mainView() override { return nullptr; }
};

HeadlessWindow headlessWindow;
std::atomic<WindowServices *> installedWindowServices{nullptr};

} // namespace

WindowServices::~WindowServices() = default;

WindowServices &WindowServices::current()
{
    WindowServices *services = installedWindowServices.load(std::memory_order_acquire);
    return services ? *services : headlessWindow;
}

void WindowServices::install(WindowServices *services)
{
    installedWindowServices.store(services, std::memory_order_release);
}
