// A receiver of commands in the routing chain (view, document, child frame,
// main frame, application). Each target registers its handlers the way a
// message map lists them: a command handler runs the command, an update
// handler sets the enabled and checked state (and, for panes, the text).
#pragma once

#include <QString>
#include <functional>
#include <unordered_map>

namespace tv {

// The state a command asks for before a menu item, button or pane shows it.
struct CmdUI {
  int id = 0;
  bool enabled = false;
  bool checked = false;
  bool textSet = false;
  QString text;

  void Enable(bool on = true) { enabled = on; }
  void SetCheck(bool on = true) { checked = on; }
  void SetText(const QString& t) {
    text = t;
    textSet = true;
  }
};

class CommandTarget {
 public:
  virtual ~CommandTarget() = default;

  // Runs the command if this target has a handler for it; false otherwise.
  virtual bool OnCmdMsg(int id);
  // Calls this target's update handler for the command; false when it has none.
  virtual bool OnUpdateCmdUI(CmdUI& ui);
  // True when this target has a command handler for the id.
  virtual bool HasCommand(int id) const;

 protected:
  // Message-map entries. A later registration for the same id replaces the
  // earlier one, so a derived class overrides its base's handler.
  void OnCommand(int id, std::function<void()> handler);
  void OnUpdate(int id, std::function<void(CmdUI&)> handler);
  void OnCommandRange(int first, int last, std::function<void(int)> handler);
  void RemoveCommand(int id);

 private:
  std::unordered_map<int, std::function<void()>> m_commands;
  std::unordered_map<int, std::function<void(CmdUI&)>> m_updates;
};

}  // namespace tv
