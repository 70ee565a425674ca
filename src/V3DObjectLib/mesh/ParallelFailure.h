#pragma once

#include <exception>
#include <mutex>

// Keeps the first exception thrown by the bodies of a parallel loop, to be thrown again
// once the loop has ended: an exception must not leave an OpenMP region.
class ParallelFailure
{
public:
    template <typename Body>
    void run(Body body) noexcept
    {
        try {
            body();
        } catch (...) {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_failure)
                m_failure = std::current_exception();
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
