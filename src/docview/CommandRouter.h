// One router for running commands and for asking their state: it walks the
// chain the provider gives (active view, its document, its frame, the main
// frame, the application), first to last, as the framework's routing does.
#pragma once

#include "docview/CommandTarget.h"

#include <functional>
#include <vector>

namespace tv {

class CommandRouter {
 public:
  using ChainProvider = std::function<std::vector<CommandTarget*>()>;

  explicit CommandRouter(ChainProvider chain) : m_chain(std::move(chain)) {}

  // The state of a command: the first update handler along the chain decides;
  // without one, the command is enabled exactly when some target can run it,
  // so a command nobody handles yet shows greyed.
  CmdUI Update(int id) const;
  // Runs a command with the first target that handles it. A command that is
  // disabled (or handled by nobody) does nothing and returns false.
  bool Run(int id) const;

 private:
  ChainProvider m_chain;
};

}  // namespace tv
