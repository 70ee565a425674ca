#pragma once

#include <exception>
#include <mutex>

// Keeps the first exception thrown by the blocks of a parallel loop, to be thrown again
// on the calling thread once the loop has ended: an exception must not end a worker.
class ParallelFailure
{
public:
    // False when the body threw.
    template <typename Body>
    bool run(Body body) noexcept
    {
        try {
            body();
            return true;
        } catch (...) {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_failure)
                m_failure = std::current_exception();
            return false;
        }
    }

    void rethrow() const
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    std::mutex m_mutex;
    std::exception_ptr m_failure;
};
