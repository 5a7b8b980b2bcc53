// File > Send...: hands a document's file to the desktop's mail program
// (xdg-email) as an attachment of a new message. The program and its arguments
// go to the system as a list, never through a shell. The mail helper runs
// beside the viewer; when it ends in failure (no mail client configured, the
// file gone) the user is told in a message box with the helper's own words.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace tv {

struct CmdUI;

// The mail helper's full path, or empty when it is not installed.
QString MailProgram();

// Enables Send for a document with a file while a mail helper is installed.
void UpdateSendMail(CmdUI& ui, const QString& path);

// Starts a new message with `path` attached and `subject` as its subject.
void SendFileByMail(const QString& path, const QString& subject);

// Starts the helper instead of running it (tests); returns whether it started.
// An empty function runs the real helper again. Returns the previous starter.
using MailStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
MailStarter SetMailStarter(MailStarter starter);

// The message shown when the helper cannot start or ends in failure: the
// program's own text, then what the helper said (or its exit code).
QString MailFailureText(int exitCode, const QString& helperOutput);

}  // namespace tv
