/*
 * Holds each thread's current archive context; a scope installs its context and its destructor
 * restores the previous one, so scopes nest.
 */
#include "model/archive_context.h"

namespace quillock {
namespace {

thread_local const CDocArchiveContext* g_current = nullptr;

}  // namespace

const CDocArchiveContext* CurrentArchiveContext() {
  return g_current;
}

CArchiveContextScope::CArchiveContextScope(const CDocArchiveContext& context)
    : m_previous(g_current) {
  g_current = &context;
}

CArchiveContextScope::~CArchiveContextScope() {
  g_current = m_previous;
}

}  // namespace quillock
