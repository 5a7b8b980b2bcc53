#include "docview/AppHost.h"

namespace tv {

namespace {
AppHost* g_host = nullptr;
}

AppHost* AppHost::Instance() { return g_host; }

AppHost::AppHost() { g_host = this; }

AppHost::~AppHost() {
  if (g_host == this) g_host = nullptr;
}

}  // namespace tv
