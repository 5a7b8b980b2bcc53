// File > Send...: hands a document's file to the desktop's mail program
// (xdg-email) as an attachment of a new message. The program and its arguments
// go to the system as a list, never through a shell. The mail helper runs
// beside the viewer; when it ends in failure (no mail client configured, the
// file gone) the user is told in a message box with the helper's own words.
#pragma once

#include <QString>
#include <QStringList>

namespace tv {

struct CmdUI;

// The mail helper's full path, or empty when it is not installed.
QString MailProgram();

// Enables Send for a document with a file while a mail helper is installed.
void UpdateSendMail(CmdUI& ui, const QString& path);

// Starts a new message with `path` attached and `subject` as its subject,
// through the application's prompts (Prompts::StartMail).
void SendFileByMail(const QString& path, const QString& subject);

// Runs the helper beside the viewer (what Prompts::StartMail does by
// default); a helper that cannot start or ends in failure is reported to the
// user when that is known.
void RunMailHelper(const QString& program, const QStringList& arguments);

// The message shown when the helper cannot start or ends in failure: the
// program's own text, then what the helper said (or its exit code).
QString MailFailureText(int exitCode, const QString& helperOutput);

}  // namespace tv
