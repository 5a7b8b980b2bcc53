#include "live/PagePosition.h"

#include <algorithm>
#include <cstring>

namespace tv {

namespace {

// Counts `byte` in [from, to) of the text, walking its stored pieces in place.
int64_t CountByte(const TextBuffer& text, char byte, Pos from, Pos to) {
  int64_t n = 0;
  for (Pos p = from; p < to;) {
    const std::string_view piece = text.contiguousAt(p);
    const size_t len = static_cast<size_t>(std::min<Pos>(static_cast<Pos>(piece.size()), to - p));
    const char* s = piece.data();
    const char* end = s + len;
    while ((s = static_cast<const char*>(std::memchr(s, byte, static_cast<size_t>(end - s))))) {
      ++n;
      ++s;
    }
    p += static_cast<Pos>(len);
  }
  return n;
}

// The first `byte` in [from, to), or -1.
Pos FindByte(const TextBuffer& text, char byte, Pos from, Pos to) {
  for (Pos p = from; p < to;) {
    const std::string_view piece = text.contiguousAt(p);
    const size_t len = static_cast<size_t>(std::min<Pos>(static_cast<Pos>(piece.size()), to - p));
    if (const void* hit = std::memchr(piece.data(), byte, len))
      return p + (static_cast<const char*>(hit) - piece.data());
    p += static_cast<Pos>(len);
  }
  return -1;
}

bool LineHasFormFeed(const TextBuffer& text, Pos lineStart) {
  return FindByte(text, '\f', lineStart, text.nextLineStart(lineStart)) >= 0;
}

}  // namespace

PageLine PageLineAt(const TextBuffer& text, Pos pos) {
  const Pos start = text.lineStartAt(std::clamp<Pos>(pos, 0, text.length()));
  const Pos next = text.nextLineStart(start);
  PageLine out;
  out.page = CountByte(text, '\f', 0, std::max(next, start));
  if (out.page == 0) {
    out.line = CountByte(text, '\n', 0, start);
    return out;
  }
  // The page's first line: the one holding its form feed.
  Pos ff = -1;
  for (Pos p = start; p >= 0;) {
    const Pos lineStart = text.lineStartAt(p);
    if (LineHasFormFeed(text, lineStart)) {
      ff = lineStart;
      break;
    }
    if (lineStart == 0) break;
    p = lineStart - 1;
  }
  out.line = ff < 0 ? 0 : CountByte(text, '\n', ff, start);
  return out;
}

Pos PageLineFinder::Find(const TextBuffer& text, bool complete) {
  const Pos length = text.length();
  Pos pageLine = m_target.page == 0 ? 0 : -1;
  if (m_target.page > 0) {
    // The target page's form feed, counting on from the last call.
    while (m_scanned < length) {
      const Pos ff = FindByte(text, '\f', m_scanned, length);
      if (ff < 0) {
        m_scanned = length;
        break;
      }
      m_scanned = ff + 1;
      ++m_pages;
      m_lastPageLine = text.lineStartAt(ff);
      if (m_pages == m_target.page) break;
    }
    if (m_pages == m_target.page) pageLine = m_lastPageLine;
  }
  if (pageLine < 0) return complete ? m_lastPageLine : -1;

  // Down the page's lines, stopping before the next page.
  Pos p = pageLine;
  for (int64_t i = 0; i < m_target.line; ++i) {
    const Pos next = text.nextLineStart(p);
    if (next >= length) {
      if (!complete) return -1;  // the rest of the page has not arrived yet
      break;
    }
    if (LineHasFormFeed(text, next)) break;
    p = next;
  }
  return p;
}

}  // namespace tv
