/*
 * Registers the last-constructed host for Instance() and serves installed prompts, falling back to
 * one shared real Prompts when none are installed.
 */
#include "docview/AppHost.h"

#include "docview/Prompts.h"

namespace tv {

namespace {
AppHost* g_host = nullptr;
}

AppHost* AppHost::Instance() { return g_host; }

AppHost::AppHost() { g_host = this; }

AppHost::~AppHost() {
  // Cleared only if this host is still the registered one.
  if (g_host == this) g_host = nullptr;
}

Prompts& AppHost::GetPrompts() const {
  static Prompts real;
  return m_prompts ? *m_prompts : real;
}

Prompts* AppHost::SetPrompts(Prompts* prompts) {
  Prompts* previous = m_prompts;
  m_prompts = prompts;
  return previous;
}

}  // namespace tv
