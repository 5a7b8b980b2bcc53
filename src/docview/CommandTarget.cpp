/*
 * Each target keeps two id-keyed handler maps. The router first asks OnUpdateCmdUI and HasCommand
 * for a command's state, then calls OnCmdMsg to run it.
 */
#include "docview/CommandTarget.h"

namespace tv {

bool CommandTarget::OnCmdMsg(int id) {
  auto it = m_commands.find(id);
  if (it == m_commands.end()) return false;
  auto handler = it->second;  // a handler may replace its own entry
  handler();
  return true;
}

bool CommandTarget::OnUpdateCmdUI(CmdUI& ui) {
  auto it = m_updates.find(ui.id);
  if (it == m_updates.end()) return false;
  it->second(ui);
  return true;
}

bool CommandTarget::HasCommand(int id) const { return m_commands.count(id) != 0; }

void CommandTarget::OnCommand(int id, std::function<void()> handler) {
  m_commands[id] = std::move(handler);
}

void CommandTarget::OnUpdate(int id, std::function<void(CmdUI&)> handler) {
  m_updates[id] = std::move(handler);
}

void CommandTarget::OnCommandRange(int first, int last, std::function<void(int)> handler) {
  // Each id gets its own wrapper that captures it, so one shared handler learns which id in the
  // range was chosen (for example File1..File6).
  for (int id = first; id <= last; ++id) m_commands[id] = [handler, id] { handler(id); };
}

void CommandTarget::RemoveCommand(int id) {
  // Both entries go, so the router falls back to later targets for the command and for its state.
  m_commands.erase(id);
  m_updates.erase(id);
}

}  // namespace tv
