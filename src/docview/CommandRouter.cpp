/*
 * Fetches a fresh chain from the provider on every call, so routing follows whichever view is
 * active at that moment.
 */
#include "docview/CommandRouter.h"

namespace tv {

CmdUI CommandRouter::Update(int id) const {
  CmdUI ui;
  ui.id = id;
  const auto chain = m_chain();
  for (CommandTarget* t : chain)
    if (t && t->OnUpdateCmdUI(ui)) return ui;
  // Reached only when no target in the chain has an update handler for this id.
  for (CommandTarget* t : chain)
    if (t && t->HasCommand(id)) {
      ui.enabled = true;
      return ui;
    }
  return ui;
}

bool CommandRouter::Run(int id) const {
  if (!Update(id).enabled) return false;
  for (CommandTarget* t : m_chain())
    if (t && t->OnCmdMsg(id)) return true;
  return false;
}

}  // namespace tv
