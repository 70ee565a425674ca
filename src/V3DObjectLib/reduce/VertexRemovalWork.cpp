/*
 * Keeps a per-thread pointer to the current work; scopes save and restore it, so they nest.
 */
#include "VertexRemovalWork.h"

namespace {
thread_local VertexRemovalWork *t_work = nullptr;
} // namespace

RemovalWorkScope::RemovalWorkScope(VertexRemovalWork &work) : m_previous(t_work) { t_work = &work; }

RemovalWorkScope::~RemovalWorkScope() { t_work = m_previous; }

VertexRemovalWork *RemovalWorkScope::current() { return t_work; }
