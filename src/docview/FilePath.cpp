// Lossless paths: valid UTF-8 decoded, every other byte kept as U+DC80 + byte.
#include "docview/FilePath.h"

#include <QDir>
#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace tv {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// The length of the valid UTF-8 sequence at `s` (with `n` bytes left), or 0.
int Utf8SequenceLength(const unsigned char* s, qsizetype n) {
  const unsigned char c = s[0];
  if (c < 0x80) return 1;
  int len;
  char32_t min;
  char32_t cp;
  if ((c & 0xE0) == 0xC0) {
    len = 2, min = 0x80, cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3, min = 0x800, cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4, min = 0x10000, cp = c & 0x07;
  } else {
    return 0;
  }
  if (n < len) return 0;
  for (int i = 1; i < len; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are not UTF-8.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// A kept byte: U+DC80 to U+DCFF on its own. The same low surrogate after a
// high one is the second half of a character beyond U+FFFF.
bool IsEscape(const QString& s, qsizetype i) {
  const char16_t c = s[i].unicode();
  return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF && (i == 0 || !s[i - 1].isHighSurrogate());
}

// Windows-1252 at 0x80-0x9F (0 where it has no character); Latin-1 elsewhere.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

QString Hex(char16_t c, int digits) {
  return QString::number(unsigned(c), 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

}  // namespace

QString DecodePath(const QByteArray& bytes) {
  QString out;
  out.reserve(bytes.size());
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qsizetype n = bytes.size();
  qsizetype i = 0;
  while (i < n) {
    // Runs of valid UTF-8 go to Qt's decoder whole.
    qsizetype j = i;
    int len;
    while (j < n && (len = Utf8SequenceLength(s + j, n - j)) > 0) j += len;
    if (j > i) out += QString::fromUtf8(bytes.constData() + i, j - i);
    if (j < n) out += QChar(static_cast<char16_t>(kEscapeBase + s[j++]));
    i = j;
  }
  return out;
}

QByteArray EncodePath(const QString& path) {
  QByteArray out;
  out.reserve(path.size());
  qsizetype runStart = 0;
  const qsizetype n = path.size();
  for (qsizetype i = 0; i <= n; ++i) {
    if (i < n && !IsEscape(path, i)) continue;
    if (i > runStart) out += path.mid(runStart, i - runStart).toUtf8();
    if (i < n) out += static_cast<char>(path[i].unicode() - kEscapeBase);
    runStart = i + 1;
  }
  return out;
}

QString DisplayPath(const QString& path) {
  QString out;
  out.reserve(path.size());
  for (qsizetype i = 0; i < path.size(); ++i) {
    const char16_t c = path[i].unicode();
    if (IsEscape(path, i)) {
      const auto byte = static_cast<unsigned char>(c - kEscapeBase);
      const char16_t shown = byte < 0xA0 ? kCp1252High[byte - 0x80] : byte;
      out += QChar(shown ? shown : char16_t(0xFFFD));
    } else if (c < 0x20 || c == 0x7F) {
      // A newline or a tab in a name would break a title or a message in two.
      switch (c) {
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default: out += QLatin1String("\\x") + Hex(c, 2);
      }
    } else if ((c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
      // The control characters and line breaks of Unicode, valid UTF-8 in a name.
      out += QLatin1String("\\u") + Hex(c, 4);
    } else {
      out += QChar(c);
    }
  }
  return out;
}

QString AbsolutePath(const QString& path) {
  if (path.isEmpty()) return path;
  if (path.startsWith(QLatin1Char('/'))) return QDir::cleanPath(path);
  QByteArray cwd(PATH_MAX, '\0');
  if (!::getcwd(cwd.data(), cwd.size())) return QDir::cleanPath(path);
  cwd.truncate(static_cast<qsizetype>(qstrlen(cwd.constData())));
  return QDir::cleanPath(DecodePath(cwd) + QLatin1Char('/') + path);
}

QString CanonicalPath(const QString& path) {
  if (path.isEmpty()) return {};
  char* resolved = ::realpath(EncodePath(path).constData(), nullptr);
  if (!resolved) return {};
  const QString out = DecodePath(QByteArray(resolved));
  std::free(resolved);
  return out;
}

QString FileNameOf(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? path : path.mid(slash + 1);
}

}  // namespace tv
