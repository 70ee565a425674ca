#pragma once

#include <QtGlobal>

#include <exception>
#include <new>
#include <stdexcept>

// Commands, their undo and redo, and the worker jobs are operation boundaries: no exception
// passes them. Each catches, in this order, allocation failure, run-time errors, other
// standard exceptions and anything else, logs where it happened and what it was, and closes
// the progress display, so that the user is never left with a progress bar of dead work.

// Where a guarded operation runs, as its log lines name it.
struct GuardSite
{
    const char *file;
    int line;
    const char *function;
    // The WARN line's text, followed by the exception's own text.
    const char *warning;
};

#define VELMORA_GUARD_SITE(warning) GuardSite{__FILE__, __LINE__, Q_FUNC_INFO, warning}

enum class CaughtKind { Allocation, RunTime, Other };

// Logs a caught exception: at TRACE "Source file: " with the file and line and "Calling func:"
// with the signature; the banner "ALLOCATION ERROR" (ERROR), "RUN-TIME ERROR" (FATAL) or
// "EXCEPTION ERROR" (ERROR); the site's warning at WARN with the exception's text (none for
// an exception of no standard type). Then ends the progress display (value -1).
void reportCaughtException(const GuardSite &site, CaughtKind kind, const char *what);

// Runs work; true when an exception left it (it has been reported), false otherwise.
template <class Work>
bool runGuarded(const GuardSite &site, Work &&work)
{
    try {
        work();
        return false;
    } catch (const std::bad_alloc &e) {
        reportCaughtException(site, CaughtKind::Allocation, e.what());
    } catch (const std::runtime_error &e) {
        reportCaughtException(site, CaughtKind::RunTime, e.what());
    } catch (const std::exception &e) {
        reportCaughtException(site, CaughtKind::Other, e.what());
    } catch (...) {
        reportCaughtException(site, CaughtKind::Other, nullptr);
    }
    return true;
}
