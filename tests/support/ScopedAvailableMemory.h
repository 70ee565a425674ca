#pragma once

#include "MemoryStatus.h"

#include <cstdint>

// Makes the machine report `bytes` of available memory (and this process nothing resident)
// for as long as it lives; then the real figures again.
class ScopedAvailableMemory
{
public:
    explicit ScopedAvailableMemory(std::uint64_t bytes)
    {
        Platform::setMemoryStatusSource([bytes] {
            Platform::MemoryStatus status;
            status.valid = true;
            status.availablePhysicalBytes = bytes;
            status.totalPhysicalBytes = bytes;
            return status;
        });
    }
    ~ScopedAvailableMemory() { Platform::setMemoryStatusSource({}); }
    ScopedAvailableMemory(const ScopedAvailableMemory &) = delete;
    ScopedAvailableMemory &operator=(const ScopedAvailableMemory &) = delete;
};
