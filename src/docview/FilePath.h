// Paths as the bytes the system gives. A Linux file name is any run of bytes;
// Qt's own conversions turn bytes that are not UTF-8 into U+FFFD, after which
// the name opens nothing. Here every byte that is not part of valid UTF-8 is
// kept in the QString as one lone low surrogate (U+DC80 + byte) and turned
// back into that byte on the way to the system, so the round trip is exact.
// Such a QString must reach the file system only through EncodePath (never
// through QFile or QFileInfo, which would lose those bytes) and reach the
// user only through DisplayPath.
#pragma once

#include <QByteArray>
#include <QString>

namespace tv {

// The path of the system's bytes, lossless.
QString DecodePath(const QByteArray& bytes);
// The system's bytes of a path from DecodePath (or any ordinary QString).
QByteArray EncodePath(const QString& path);
// The path for people: each byte that is not UTF-8 shown as its Windows-1252
// character, the code page the suite names its reports in; control characters
// escaped (a newline as \n, a tab as \t, others as \x1B or \u0085), so that
// a name never breaks a title or a message. Every file name shown to the user
// goes through here.
QString DisplayPath(const QString& path);
// The path made absolute against the working folder, with "." and ".." and
// repeated '/' removed; symbolic links are kept as given.
QString AbsolutePath(const QString& path);
// The path with every symbolic link resolved; empty when it does not exist.
QString CanonicalPath(const QString& path);
// The last part of the path (after the last '/').
QString FileNameOf(const QString& path);

}  // namespace tv
