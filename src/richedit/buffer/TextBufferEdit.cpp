// TextBuffer editing: the piece table's replace primitive, format runs that
// follow every edit, undo/redo with typing runs merged into one step, the save
// point of the modified flag, and the character format operations.
#include <algorithm>
#include <atomic>
#include <new>
#include <utility>

#include "richedit/buffer/TextBuffer.h"
#include "richedit/buffer/TextBufferImpl.h"

namespace tv {

// ---------------------------------------------------------------- pieces

size_t TextBuffer::Impl::splitAt(Pos pos) {
  // A position at or past the total length needs no split: the index returned is one past the last
  // piece, where a replacement would be appended.
  if (pos >= cumLen.back()) return pieces.size();
  const size_t i = pieceAt(pos);
  // The position already begins piece i, so nothing is split.
  if (cumLen[i] == pos) return i;
  const Piece p = pieces[i];
  const Pos off = pos - cumLen[i];
  // k counts the source's LFs below the split byte, so the left half keeps k - firstLf of the
  // piece's LFs. Example: a piece at source 10, length 8, LFs at 12 and 15, firstLf 3, split at
  // off 4 (byte 14): k is 4, the left half holds 1 LF and the right half starts at LF index 4 and
  // holds 1.
  const int64_t k = lfLower(p.src, p.start + off);
  const int64_t kf = ffLower(p.src, p.start + off);
  Piece a{p.start, off, p.firstLf, k - p.firstLf, p.src, p.firstFf, kf - p.firstFf};
  Piece b{p.start + off, p.len - off, k, p.lfCount - a.lfCount, p.src, kf, p.ffCount - a.ffCount};
  pieces[i] = a;
  pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(i) + 1, b);
  // cumLen, cumLf and cumFf gain the new piece's entry: its start position and the LFs and form
  // feeds before it.
  cumLen.insert(cumLen.begin() + static_cast<std::ptrdiff_t>(i) + 1, pos);
  cumLf.insert(cumLf.begin() + static_cast<std::ptrdiff_t>(i) + 1, cumLf[i] + a.lfCount);
  cumFf.insert(cumFf.begin() + static_cast<std::ptrdiff_t>(i) + 1, cumFf[i] + a.ffCount);
  return i + 1;
}

void TextBuffer::Impl::replacePieces(Pos pos, Pos oldLen, std::vector<Piece> repl,
                                     std::vector<Piece>* removed) {
  // After both splits, pieces [i, j) are exactly the old range; j equals i when oldLen is 0. The
  // second split lies at or after the first, so it never moves index i.
  const size_t i = splitAt(pos);
  const size_t j = splitAt(pos + oldLen);
  const auto bi = pieces.begin() + static_cast<std::ptrdiff_t>(i);
  const auto bj = pieces.begin() + static_cast<std::ptrdiff_t>(j);
  const size_t n = repl.size();
  // keep is the number of pieces outside the replaced range.
  const size_t keep = pieces.size() - (j - i);
  constexpr size_t kBig = 4096;
  // The unchanged prefix and suffix are put around the replacement inside repl, and the old table
  // vector is freed when repl goes out of scope.
  if (n > keep + kBig && n >= j - i) {
    // A Replace All of millions of matches (or its redo): the new pieces'
    // vector becomes the table, so millions of pieces are neither copied
    // nor given fresh memory once more.
    if (removed) removed->assign(bi, bj);
    repl.insert(repl.begin(), pieces.begin(), bi);
    repl.insert(repl.end(), bj, pieces.end());
    pieces.swap(repl);
  } else if (j - i > keep + kBig && removed) {
    // Its undo: the table's vector goes to the record whole.
    std::vector<Piece> out;
    out.reserve(keep + n);
    out.insert(out.end(), pieces.begin(), bi);
    out.insert(out.end(), repl.begin(), repl.end());
    out.insert(out.end(), bj, pieces.end());
    // The tail is erased before the head, so the head erase shifts only the removed pieces; what
    // is left is exactly [i, j), which becomes the record's removed side.
    pieces.erase(bj, pieces.end());
    pieces.erase(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(i));
    removed->swap(pieces);
    pieces.swap(out);
  } else {
    // The general case: the removed pieces are copied out and the replacement is spliced in.
    if (removed) removed->assign(bi, bj);
    pieces.erase(bi, bj);
    pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(i), repl.begin(), repl.end());
  }
  // Join neighbours that continue each other (typing appends to the add buffer).
  auto join = [this](size_t k) {
    if (k + 1 >= pieces.size()) return;
    Piece& a = pieces[k];
    const Piece& b = pieces[k + 1];
    // Two pieces join only when they are of the same source and the second starts where the first
    // ends.
    if (a.src != b.src || a.start + a.len != b.start) return;
    a.len += b.len;
    a.lfCount += b.lfCount;
    a.ffCount += b.ffCount;
    pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(k) + 1);
  };
  const size_t end = i + n;
  // The right seam is joined first: that join erases an element after i - 1, so the left seam's
  // index stays valid. Typed text lands right after the previous add-buffer bytes, so a run of
  // typing stays one piece.
  if (end > 0) join(end - 1);
  if (i > 0) join(i - 1);
  // Totals before piece i - 1 are unchanged by the edit, so the rebuild starts at the first piece
  // that may differ.
  rebuildTotals(i > 0 ? i - 1 : 0);
}

void TextBuffer::Impl::appendPiece(std::vector<Piece>& to, const Piece& p) {
  // Merges with the last piece under the same rule as the join in replacePieces, so a merged undo
  // record holds as few pieces as possible.
  if (!to.empty() && to.back().src == p.src && to.back().start + to.back().len == p.start) {
    to.back().len += p.len;
    to.back().lfCount += p.lfCount;
    to.back().ffCount += p.ffCount;
  } else {
    to.push_back(p);
  }
}

void TextBuffer::Impl::appendPieces(std::vector<Piece>& to, const std::vector<Piece>& from) {
  for (const Piece& p : from) appendPiece(to, p);
}

Piece TextBuffer::Impl::appendToAdd(std::string_view bytes) {
  Piece p;
  p.src = 1;
  p.start = static_cast<Pos>(add.size());
  p.len = static_cast<Pos>(bytes.size());
  // firstLf and firstFf are indexes into the add buffer's LF and form feed lists. Example: with
  // 100 add bytes and 7 LFs known, "a\nb\n" gives start 100, LFs at 101 and 103, firstLf 7,
  // lfCount 2.
  p.firstLf = static_cast<int64_t>(addLf.size());
  p.firstFf = static_cast<int64_t>(addFf.size());
  add.append(bytes);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') addLf.push_back(p.start + static_cast<Pos>(i));
    if (bytes[i] == '\f') addFf.push_back(p.start + static_cast<Pos>(i));
  }
  p.lfCount = static_cast<int64_t>(addLf.size()) - p.firstLf;
  p.ffCount = static_cast<int64_t>(addFf.size()) - p.firstFf;
  return p;
}

// ---------------------------------------------------------------- format runs

uint32_t TextBuffer::Impl::fmtAt(Pos pos) const {
  // With no runs at all (an empty text), the format kept for an empty text applies.
  if (runs.empty()) return emptyTextFormat;
  // Runs are sorted by start; the last run starting at or before pos holds it.
  auto it = std::upper_bound(runs.begin(), runs.end(), pos,
                             [](Pos p, const Run& r) { return p < r.start; });
  return it == runs.begin() ? runs.front().fmt : std::prev(it)->fmt;
}

uint32_t TextBuffer::Impl::fmtForInsert(Pos pos) const {
  // A format chosen for an empty range applies only to an insertion at that exact position.
  if (pendingPos >= 0 && pendingPos == pos) return pendingFmt;
  if (q.length_ == 0) return emptyTextFormat;
  // Inserted text takes the format of the byte before it; at position 0 it takes the format of the
  // first byte.
  return fmtAt(pos > 0 ? pos - 1 : 0);
}

std::vector<RunSpan> TextBuffer::Impl::runsOf(Pos from, Pos to) const {
  std::vector<RunSpan> out;
  if (from >= to || runs.empty()) return out;
  auto it = std::upper_bound(runs.begin(), runs.end(), from,
                             [](Pos p, const Run& r) { return p < r.start; });
  // k is the run holding `from`. Example: runs {0:A, 5:B, 9:A}, length 12, range [3, 10) gives
  // spans {2 A, 4 B, 1 A}.
  size_t k = static_cast<size_t>(it - runs.begin()) - 1;
  for (; k < runs.size() && runs[k].start < to; ++k) {
    const Pos s = std::max(runs[k].start, from);
    const Pos e = std::min(k + 1 < runs.size() ? runs[k + 1].start : q.length_, to);
    appendRun(out, RunSpan{e - s, runs[k].fmt});
  }
  return out;
}

void TextBuffer::Impl::appendRun(std::vector<RunSpan>& to, const RunSpan& r) {
  if (r.len <= 0) return;
  // Empty spans are dropped and a span in the same format as the last one extends it, so
  // neighbouring spans always differ.
  if (!to.empty() && to.back().fmt == r.fmt) to.back().len += r.len;
  else to.push_back(r);
}

void TextBuffer::Impl::appendRuns(std::vector<RunSpan>& to, const std::vector<RunSpan>& from) {
  for (const RunSpan& r : from) appendRun(to, r);
}

// Runs cover [0, q.length_) before the call; [pos, pos+oldLen) becomes `repl`
// (newLen bytes). The caller updates q.length_ afterwards.
void TextBuffer::Impl::replaceRuns(Pos pos, Pos oldLen, Pos newLen,
                                   const std::vector<RunSpan>& repl,
                                   std::vector<RunSpan>* removed) {
  // The removed spans are taken before the runs change.
  if (removed) *removed = runsOf(pos, pos + oldLen);
  const Pos oldTotal = q.length_;
  const Pos end = pos + oldLen;
  const Pos delta = newLen - oldLen;
  std::vector<Run> out;
  out.reserve(runs.size() + repl.size() + 1);
  auto push = [&out](Pos start, uint32_t fmt) {
    // Pushing the format already in force adds nothing, so runs in the output always alternate
    // formats.
    if (!out.empty() && out.back().fmt == fmt) return;
    // A run that now starts where the last one starts replaces it; if it then matches the run
    // before, the last one is dropped.
    if (!out.empty() && out.back().start == start) {
      out.back().fmt = fmt;
      if (out.size() > 1 && out[out.size() - 2].fmt == fmt) out.pop_back();
      return;
    }
    out.push_back(Run{start, fmt});
  };
  size_t k = 0;
  for (; k < runs.size() && runs[k].start < pos; ++k) push(runs[k].start, runs[k].fmt);
  Pos cur = pos;
  for (const RunSpan& r : repl) {
    if (r.len <= 0) continue;
    push(cur, r.fmt);
    cur += r.len;
  }
  // Runs reaching past the replaced range, moved by delta. The run holding
  // `end` may have started before it (k stepped back one).
  k = k > 0 ? k - 1 : 0;
  for (; k < runs.size(); ++k) {
    const Pos runEnd = k + 1 < runs.size() ? runs[k + 1].start : oldTotal;
    if (runEnd <= end) continue;
    // A run's start is raised to `end` and then shifted by the size change. Example: runs {0:A,
    // 5:B}, length 10, [3, 7) replaced by 2 bytes in C gives {0:A, 3:C, 5:B} over 8 bytes.
    push(std::max(runs[k].start, end) + delta, runs[k].fmt);
  }
  runs.swap(out);
}

uint32_t TextBuffer::Impl::intern(const CharFormat& f) {
  CharFormat n = f;
  n.mask = CFM_ALL;
  // The search starts at 1, so format 0 (the live default, which setDefaultFormat changes in
  // place) is never shared by an interned format; equal formats get one index.
  for (size_t i = 1; i < formats.size(); ++i)
    if (formats[i].differingProperties(n) == 0) return static_cast<uint32_t>(i);
  formats.push_back(n);
  return static_cast<uint32_t>(formats.size() - 1);
}

// ---------------------------------------------------------------- undo

// A record holds the pieces of the side that is not in the text (the old
// ones once applied, the new ones once undone): the other side is the
// table's, taken back from it when the record is undone or redone.
void TextBuffer::Impl::apply(EditRecord& r, bool forward) {
  const Pos oldLen = forward ? r.oldLen : r.newLen;
  const Pos newLen = forward ? r.newLen : r.oldLen;
  if (!r.formatOnly) {
    std::vector<Piece>& in = forward ? r.newPieces : r.oldPieces;
    std::vector<Piece>& out = forward ? r.oldPieces : r.newPieces;
    std::vector<Piece> taken;
    // The table takes the incoming side and hands back what it held, which the record keeps as the
    // other side.
    replacePieces(r.pos, oldLen, std::move(in), &taken);
    in = std::vector<Piece>();
    out = std::move(taken);
  }
  // Runs are copied rather than moved: a record keeps both its run sides.
  replaceRuns(r.pos, oldLen, newLen, forward ? r.newRuns : r.oldRuns, nullptr);
  // The length changes only after replaceRuns, which reads q.length_ as the total before the
  // change.
  q.length_ += newLen - oldLen;
}

void TextBuffer::setHistoryMemory(std::function<bool()> historyMemory) {
  d_->options.historyMemory = std::move(historyMemory);
}

// The edit has been made; only its undo record is still to be kept. When
// there is no memory for it the history goes (the text stays as edited and
// counts as modified): an undo that skipped this step would corrupt the text.
void TextBuffer::Impl::commit(EditRecord&& r, EditKind kind) {
  try {
    // A false answer from the memory hook takes the same path as a real failed allocation.
    if (options.historyMemory && !options.historyMemory()) throw std::bad_alloc();
    commitRecord(std::move(r), kind);
  } catch (const std::bad_alloc&) {
    undo.clear();
    undo.shrink_to_fit();
    undoPos = 0;
    // A save point of -1 never equals undoPos, so the text counts as modified from here on.
    savePoint = -1;
    groupBroken = true;
    historyDropped = true;
  }
}

void TextBuffer::Impl::commitRecord(EditRecord&& r, EditKind kind) {
  // A new edit after undos drops the redo steps; a save point among them can no longer be reached.
  if (undoPos < undo.size()) {
    undo.resize(undoPos);
    if (savePoint > static_cast<int64_t>(undoPos)) savePoint = -1;
  }
  // Nothing merges into the step at the save point, or undoing to the saved state would be
  // impossible.
  const bool atSavePoint = savePoint == static_cast<int64_t>(undo.size());
  // Inside a group, each record after the first joins the group's step; beginUndoGroup sets
  // groupBroken so that the first one opens a new step.
  if (groupDepth > 0 && !groupBroken && !undo.empty() && !atSavePoint) {
    undo.back().records.push_back(std::move(r));
    return;
  }
  if (groupDepth == 0 && !groupBroken && kind != EditKind::Other && !undo.empty() &&
      !atSavePoint && undo.back().kind == kind && undo.back().records.size() == 1 &&
      !r.formatOnly && !undo.back().records[0].formatOnly) {
    EditRecord& last = undo.back().records[0];
    bool merged = false;
    // Typing continues right after the last insertion. Example: "ab" typed at 10 (newLen 2), then
    // "c" at 12: the step now inserts 3 bytes at 10.
    if (kind == EditKind::Typing && r.pos == last.pos + last.newLen) {
      last.oldLen += r.oldLen;
      appendPieces(last.oldPieces, r.oldPieces);
      appendRuns(last.oldRuns, r.oldRuns);
      last.newLen += r.newLen;  // the new pieces are the table's
      appendRuns(last.newRuns, r.newRuns);
      merged = true;
    } else if (kind == EditKind::Backspace && r.newLen == 0 && last.newLen == 0 &&
               r.pos + r.oldLen == last.pos) {
      appendPieces(r.oldPieces, last.oldPieces);
      appendRuns(r.oldRuns, last.oldRuns);
      last.oldPieces.swap(r.oldPieces);
      last.oldRuns.swap(r.oldRuns);
      last.oldLen += r.oldLen;
      last.pos = r.pos;
      merged = true;
    } else if (kind == EditKind::Delete && r.newLen == 0 && last.newLen == 0 &&
               r.pos == last.pos) {
      appendPieces(last.oldPieces, r.oldPieces);
      appendRuns(last.oldRuns, r.oldRuns);
      last.oldLen += r.oldLen;
      merged = true;
    }
    if (merged) {
      undoPos = undo.size();
      return;
    }
  }
  UndoStep step;
  // A step opened inside a group is Other, so later typing never merges into it.
  step.kind = groupDepth > 0 ? EditKind::Other : kind;
  step.records.push_back(std::move(r));
  undo.push_back(std::move(step));
  undoPos = undo.size();
  // Outside a group, an Other step closes at once; after a typing run, groupBroken stays false so
  // the run goes on merging.
  groupBroken = groupDepth == 0 && kind == EditKind::Other;
}

void TextBuffer::Impl::notify(const TextChange& c) {
  // Format-only changes and loaded bytes leave a Find All running; any other change stops it.
  if (!c.formatOnly && !c.loaded && findAll) stopFindAll(TextBuffer::FindAllState::TextChanged);
  ++q.revision_;
  // By index: a listener may leave (its view closed) while it is told.
  for (size_t i = 0; i < listeners.size(); ++i) {
    const int id = listeners[i].first;
    listeners[i].second(c);
    // When the listener removed itself, the next one has moved into slot i, and stepping back
    // keeps it from being skipped.
    if (i < listeners.size() && listeners[i].first != id) --i;
  }
}

bool TextBuffer::canUndo() const { return d_->undoPos > 0; }
bool TextBuffer::takeHistoryDropped() { return std::exchange(d_->historyDropped, false); }
bool TextBuffer::canRedo() const { return d_->undoPos < d_->undo.size(); }

bool TextBuffer::undo(TextChange* change) {
  Impl& d = *d_;
  if (d.undoPos == 0) return false;
  d.ensureIndexed();
  UndoStep& step = d.undo[--d.undoPos];
  // A step's records are undone in reverse order, and each change reports the record's new bytes
  // as removed and its old bytes as inserted; `change` ends up holding the first record's.
  for (auto it = step.records.rbegin(); it != step.records.rend(); ++it) {
    d.apply(*it, false);
    TextChange c{it->pos, it->newLen, it->oldLen, it->formatOnly, false};
    if (change) *change = c;
    d.notify(c);
  }
  // After undo or redo, the next edit always opens a new step and any pending empty-range format
  // is dropped.
  d.groupBroken = true;
  d.pendingPos = -1;
  return true;
}

bool TextBuffer::redo(TextChange* change) {
  Impl& d = *d_;
  if (d.undoPos >= d.undo.size()) return false;
  d.ensureIndexed();
  UndoStep& step = d.undo[d.undoPos++];
  // Redo applies records in their original order; `change` ends up holding the last record's.
  for (EditRecord& r : step.records) {
    d.apply(r, true);
    TextChange c{r.pos, r.oldLen, r.newLen, r.formatOnly, false};
    if (change) *change = c;
    d.notify(c);
  }
  d.groupBroken = true;
  d.pendingPos = -1;
  return true;
}

void TextBuffer::breakUndoGroup() {
  // Inside a group this is ignored, so the group stays one step.
  if (d_->groupDepth == 0) d_->groupBroken = true;
}

void TextBuffer::beginUndoGroup() {
  // Only the outermost begin and end break the run, so nested groups form one step.
  if (d_->groupDepth++ == 0) d_->groupBroken = true;
}

void TextBuffer::endUndoGroup() {
  if (d_->groupDepth > 0 && --d_->groupDepth == 0) d_->groupBroken = true;
}

void TextBuffer::clearUndo() {
  // Clearing keeps the modified flag: an unmodified text saves at 0 (the empty history), a
  // modified one at -1, which undoPos never reaches.
  const bool modified = isModified();
  d_->undo.clear();
  d_->undoPos = 0;
  d_->savePoint = modified ? -1 : 0;
  d_->groupBroken = true;
}

bool TextBuffer::isModified() const {
  return d_->savePoint != static_cast<int64_t>(d_->undoPos);
}

void TextBuffer::setModified(bool modified) {
  d_->savePoint = modified ? -1 : static_cast<int64_t>(d_->undoPos);
}

// ---------------------------------------------------------------- editing

void TextBuffer::Impl::doReplace(Pos from, Pos to, std::string_view bytes, EditKind kind,
                                 const CharFormat* format) {
  // to is clamped into [from, length], so a reversed range becomes empty.
  from = std::clamp<Pos>(from, 0, q.length_);
  to = std::clamp<Pos>(to, from, q.length_);
  // An empty range with no bytes is no edit: no undo record and no notification.
  if (from == to && bytes.empty()) return;
  ensureIndexed();
  // The format is chosen before pendingPos is cleared, so a pending format applies to this
  // insertion.
  uint32_t fmt = fmtForInsert(from);
  if (format) {
    CharFormat f = formats[fmt];
    f.merge(*format);
    fmt = intern(f);
  }
  EditRecord r;
  r.pos = from;
  r.oldLen = to - from;
  r.newLen = static_cast<Pos>(bytes.size());
  if (!bytes.empty()) {
    r.newPieces.push_back(appendToAdd(bytes));
    r.newRuns.push_back(RunSpan{r.newLen, fmt});
  }
  // The new pieces go into the table; the record keeps only the replaced ones.
  replacePieces(from, r.oldLen, std::move(r.newPieces), &r.oldPieces);
  r.newPieces = {};
  // The runs change before q.length_, which replaceRuns reads as the old total.
  replaceRuns(from, r.oldLen, r.newLen, r.newRuns, &r.oldRuns);
  q.length_ += r.newLen - r.oldLen;
  pendingPos = -1;
  const TextChange c{from, r.oldLen, r.newLen, false, false};
  // The record is committed before listeners hear the change, so undo state is current when they
  // look.
  commit(std::move(r), kind);
  notify(c);
}

void TextBuffer::insert(Pos pos, std::string_view bytes, EditKind kind, const CharFormat* format) {
  d_->doReplace(pos, pos, bytes, kind, format);
}

void TextBuffer::erase(Pos from, Pos to, EditKind kind) { d_->doReplace(from, to, {}, kind, nullptr); }

void TextBuffer::replace(Pos from, Pos to, std::string_view bytes, EditKind kind,
                         const CharFormat* format) {
  d_->doReplace(from, to, bytes, kind, format);
}

// ---------------------------------------------------------------- formats

const CharFormat& TextBuffer::defaultFormat() const { return d_->formats[0]; }

void TextBuffer::setDefaultFormat(const CharFormat& format) {
  // Only properties named in format.mask change; the mask is reset so format 0 stays complete.
  d_->formats[0].merge(format);
  d_->formats[0].mask = CFM_ALL;
  // Every text in the default format may look different, so the whole text is reported as a format
  // change; this is no undo step.
  d_->notify(TextChange{0, length_, length_, true, false});
}

CharFormat TextBuffer::charFormat(Pos from, Pos to) const {
  const Impl& d = *d_;
  from = std::clamp<Pos>(from, 0, length_);
  to = std::clamp<Pos>(to, from, length_);
  if (from == to) {
    CharFormat f = d.formats[d.fmtForInsert(from)];
    f.mask = CFM_ALL;
    return f;
  }
  const std::vector<RunSpan> spans = d.runsOf(from, to);
  CharFormat f = d.formats[spans.front().fmt];
  uint32_t mask = CFM_ALL;
  // Every property that differs in some later span loses its mask bit.
  for (size_t i = 1; i < spans.size(); ++i) mask &= ~f.differingProperties(d.formats[spans[i].fmt]);
  f.mask = mask;
  return f;
}

void TextBuffer::setCharFormat(Pos from, Pos to, const CharFormat& format) {
  Impl& d = *d_;
  from = std::clamp<Pos>(from, 0, length_);
  to = std::clamp<Pos>(to, from, length_);
  // An empty range makes no undo record; it only sets the format for the next insertion at `from`.
  if (from == to) {
    CharFormat f = d.formats[d.fmtForInsert(from)];
    f.merge(format);
    d.pendingFmt = d.intern(f);
    d.pendingPos = from;
    return;
  }
  d.takeLoaded(true);  // like an edit, a format change waits for the whole text
  EditRecord r;
  r.pos = from;
  r.oldLen = r.newLen = to - from;
  r.formatOnly = true;
  std::vector<RunSpan> spans = d.runsOf(from, to);
  // Each span keeps its other properties; only the masked ones are replaced, and appendRuns joins
  // spans that now match.
  for (RunSpan& s : spans) {
    CharFormat f = d.formats[s.fmt];
    f.merge(format);
    s.fmt = d.intern(f);
  }
  Impl::appendRuns(r.newRuns, spans);
  d.replaceRuns(from, r.oldLen, r.newLen, r.newRuns, &r.oldRuns);
  d.pendingPos = -1;
  const TextChange c{from, r.oldLen, r.newLen, true, false};
  d.commit(std::move(r), EditKind::Other);
  d.notify(c);
}

void TextBuffer::setCharFormatAll(const CharFormat& format) {
  Impl& d = *d_;
  d.takeLoaded(true);
  // The empty-text format is updated so that typing into a later empty text uses the new
  // properties.
  CharFormat f = d.formats[d.emptyTextFormat];
  f.merge(format);
  d.emptyTextFormat = d.intern(f);
  if (length_ > 0) setCharFormat(0, length_, format);
}

void TextBuffer::forEachFormatRun(Pos from, Pos to,
                                  const std::function<void(Pos, Pos, const CharFormat&)>& fn) const {
  from = std::clamp<Pos>(from, 0, length_);
  to = std::clamp<Pos>(to, from, length_);
  Pos pos = from;
  for (const RunSpan& s : d_->runsOf(from, to)) {
    // Spans carry lengths only, so positions are accumulated from `from`.
    fn(pos, pos + s.len, d_->formats[s.fmt]);
    pos += s.len;
  }
}

}  // namespace tv
