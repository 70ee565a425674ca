#pragma once

#include "MemoryCheckHook.h"

#include <utility>

// Installs a memory check for one test's scope and removes it again at the end.
class ScopedMemoryCheck
{
public:
    explicit ScopedMemoryCheck(MemoryCheck check) { setMemoryCheckHook(std::move(check)); }
    ~ScopedMemoryCheck() { setMemoryCheckHook({}); }
    ScopedMemoryCheck(const ScopedMemoryCheck &) = delete;
    ScopedMemoryCheck &operator=(const ScopedMemoryCheck &) = delete;
};
