// The comparison of two reports: sections, page lines learnt, windowed line
// difference, and the list of changes.
#include "core/ReportCompare.h"

#include <dtl/dtl.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "richedit/buffer/FileSource.h"
#include "core/ContentsParser.h"
#include "core/DocKind.h"
#include "core/ReportFile.h"
#include "core/ReportTitle.h"
#include "core/SectionTable.h"

namespace tv::compare {

namespace {

// The file caches are small: both reports are read front to back, and a line
// of a change is read again only while its window is held.
constexpr int64_t kCacheBytes = int64_t(2) << 20;
// The change list of two unrelated reports would hold every line of both.
constexpr std::size_t kMaxChanges = 200000;
// A run of differing lines is closed after this many lines on a side, so
// that two unrelated sections never hold more than this in memory.
constexpr std::size_t kMaxHunkLines = 65536;
// Lines at the top of a page that may be its heading.
constexpr int kHeadLines = 2;
// Masked page lines counted per section while learning.
constexpr std::size_t kMaxForms = 65536;

uint64_t HashText(std::string_view s) { return std::hash<std::string_view>{}(s); }
// The hash of a line's masked form; `scratch` holds the form.
uint64_t HashMasked(std::string_view line, std::string& scratch) {
  MaskPageLineInto(line, scratch);
  return std::hash<std::string_view>{}(scratch) ^ 0x9e3779b97f4a7c15ull;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == '\f') s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool BlankLine(std::string_view s) { return Trimmed(s).find_first_not_of(" \t") == std::string_view::npos; }

// Reads the lines of [begin, end) of a file front to back through the
// engine's file source (the bytes as the view shows them).
class LineReader {
 public:
  LineReader(FileSource& src, int64_t begin, int64_t end) : src_(src), pos_(begin), end_(end) {}
  bool next(std::string& line, int64_t& start) {
    if (pos_ >= end_) return false;
    start = pos_;
    line.clear();
    while (pos_ < end_) {
      std::string_view v = src_.view(pos_);
      if (v.empty()) {
        failed_ = true;
        pos_ = end_;
        break;
      }
      if (static_cast<int64_t>(v.size()) > end_ - pos_) v = v.substr(0, static_cast<std::size_t>(end_ - pos_));
      const void* lf = std::memchr(v.data(), '\n', v.size());
      if (lf != nullptr) {
        const auto n = static_cast<std::size_t>(static_cast<const char*>(lf) - v.data());
        line.append(v.data(), n);
        pos_ += static_cast<int64_t>(n) + 1;
        return true;
      }
      line.append(v.data(), v.size());
      pos_ += static_cast<int64_t>(v.size());
    }
    return true;
  }
  int64_t pos() const { return pos_; }
  bool failed() const { return failed_; }

 private:
  FileSource& src_;
  int64_t pos_, end_;
  bool failed_ = false;
};

// A section of one report as the comparison cuts it.
struct Segment {
  std::string title;
  std::string key;  // title and occurrence: pairs it with the other run's
  int32_t entry = -1;
  int64_t begin = 0, end = 0;
  int64_t firstLine = 0, lineCount = 0;
};

struct Report {
  std::string path;
  std::unique_ptr<FileSource> src;
  int64_t size = 0;
  std::vector<Segment> segments;
  std::vector<uint64_t> pageForms;  // masked page lines seen at two pages or more (sorted)
};

bool OpenSource(Report& r, std::string& error, bool& notFound) {
  FileError fe;
  const int fd = OpenReportFile(r.path.c_str(), &fe);
  if (fd < 0) {
    error = fe.message;
    notFound = fe.errorNumber == ENOENT;
    return false;
  }
  r.src = FileSource::Open(fd, r.path, kCacheBytes);
  if (!r.src) {
    error = "Cannot open \"" + r.path + "\": not a regular file";
    return false;
  }
  r.size = r.src->size();
  return true;
}

// The start of the line that holds `pos`.
int64_t LineStartAt(FileSource& src, int64_t pos) {
  char buf[4096];
  while (pos > 0) {
    const int64_t from = std::max<int64_t>(0, pos - static_cast<int64_t>(sizeof buf));
    src.copy(from, pos - from, buf);
    for (int64_t i = pos - from; i > 0; --i)
      if (buf[i - 1] == '\n') return from + i;
    pos = from;
  }
  return 0;
}

// The start of the last line in [from, pos] that begins with a form feed
// (the page that holds pos), or -1 when the page starts before `from`.
int64_t PageStartAfter(FileSource& src, int64_t from, int64_t pos) {
  char buf[4096];
  int64_t end = pos + 1 > src.size() ? src.size() : pos + 1;
  while (end > from) {
    const int64_t begin = std::max<int64_t>(from, end - static_cast<int64_t>(sizeof buf));
    src.copy(begin, end - begin, buf);
    for (int64_t i = end - begin; i > 0; --i) {
      if (buf[i - 1] != '\f') continue;
      const int64_t at = begin + i - 1;
      if (at == 0) return 0;
      char before = 0;
      src.copy(at - 1, 1, &before);
      if (before == '\n') return at;
    }
    end = begin;
  }
  return -1;
}

// Cuts a project report at the starts of its contents' sections; false when
// its contents cannot be read (it is then compared as one text).
bool CutBySections(Report& r) {
  SectionTableBuilder doc;
  doc.kind = DocKindFromName(r.path.c_str());
  doc.info.pathName = r.path;
  ReadReportTitle(doc.info, r.path.c_str(), doc.kind);
  doc.splitMode = 0;
  if (ParseContents(doc, r.path.c_str()) != kParseOk) return false;
  std::vector<std::pair<int64_t, int32_t>> cuts;
  std::vector<std::string> titles(static_cast<std::size_t>(doc.entryCount()));
  std::string parent;
  for (int32_t i = 0; i < doc.entryCount(); ++i) {
    const SectionEntry* e = doc.entry(i);
    if (e == nullptr) continue;
    const std::string title = i < doc.titledCount() ? doc.EntryTitle(i) : "";
    if (e->level == 0) parent = title;
    // "Equipment List" is in every report group: the group names it.
    titles[static_cast<std::size_t>(i)] = e->level > 0 && !parent.empty() ? parent + " / " + title : title;
    if (e->start == 0 && e->end == 0 && i > 0) continue;  // a heading
    // Where line ends are LF alone a section may start at the LF that ends
    // the line before its own.
    int64_t at = std::min(e->start, r.size);
    char c = 0;
    if (at < r.size && r.src->copy(at, 1, &c) && c == '\n') ++at;
    cuts.emplace_back(LineStartAt(*r.src, at), i);
  }
  std::stable_sort(cuts.begin(), cuts.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  // A section owns the page it starts on: the lines above its first one on
  // that page (its page heading) go with it, not with the section before.
  for (std::size_t k = 1; k < cuts.size(); ++k) {
    const int64_t page = PageStartAfter(*r.src, cuts[k - 1].first, cuts[k].first);
    if (page > cuts[k - 1].first) cuts[k].first = page;
  }
  std::unordered_map<std::string, int> seen;
  auto add = [&](std::string title, int32_t entry, int64_t begin) {
    Segment s;
    s.key = title + '\x1f' + std::to_string(seen[title]++);
    s.title = std::move(title);
    s.entry = entry;
    s.begin = begin;
    r.segments.push_back(std::move(s));
  };
  if (cuts.empty() || cuts.front().first > 0) add("(before the contents)", -1, 0);
  for (std::size_t k = 0; k < cuts.size(); ++k) {
    if (k > 0 && cuts[k].first == cuts[k - 1].first) continue;  // sections that start on one line
    add(titles[static_cast<std::size_t>(cuts[k].second)], cuts[k].second, cuts[k].first);
  }
  for (std::size_t k = 0; k < r.segments.size(); ++k)
    r.segments[k].end = k + 1 < r.segments.size() ? r.segments[k + 1].begin : r.size;
  return true;
}

// Reads both reports' progress and cancel.
class Pacer {
 public:
  Pacer(const CompareOptions& o, int64_t total) : o_(o), total_(total) {
    stopped_ = o_.cancel != nullptr && o_.cancel->load(std::memory_order_relaxed);
  }
  // Adds `n` bytes read; false once the comparison is to stop.
  bool add(int64_t n) {
    done_ += n;
    if (done_ - told_ < (int64_t(1) << 20)) return !stopped_;
    told_ = done_;
    if (o_.cancel != nullptr && o_.cancel->load(std::memory_order_relaxed)) stopped_ = true;
    if (o_.progress && !o_.progress(std::min(done_, total_), total_)) stopped_ = true;
    return !stopped_;
  }
  bool stopped() const { return stopped_; }
  void finish() {
    if (o_.progress && !stopped_) o_.progress(total_, total_);
  }

 private:
  const CompareOptions& o_;
  int64_t total_, done_ = 0, told_ = 0;
  bool stopped_ = false;
};

// Walks the lines of a page: which of them may be a heading.
struct PageState {
  int nonBlankOnPage = 0;
  // Feeds one line; true when it may be a page heading (the page's first
  // non-blank lines). `newPage` tells the caller that it opens a page.
  bool feed(std::string_view line, bool& newPage) {
    newPage = !line.empty() && line.front() == '\f';
    if (newPage) nonBlankOnPage = 0;
    if (BlankLine(line)) return false;
    return ++nonBlankOnPage <= kHeadLines;
  }
};

// Counts the lines of every segment and learns the report's page lines: a
// page's first non-blank lines and its last, masked, seen at two pages or
// more and hardly ever inside a page (an item line that happens to close a
// page is no page line, though its masked form closes many).
bool Learn(Report& r, Pacer& pacer) {
  std::string line, scratch;
  int64_t start = 0, lineNo = 0;
  struct Seen {
    int atPage = 0, inside = 0;
  };
  std::unordered_map<uint64_t, Seen> counts;
  uint64_t lastNonBlankForm = 0;
  bool lastCounted = false;  // the last non-blank line was counted as a page head
  for (Segment& s : r.segments) {
    s.firstLine = lineNo;
    PageState page;
    bool lastNonBlankSet = false;
    LineReader reader(*r.src, s.begin, s.end);
    while (reader.next(line, start)) {
      ++lineNo;
      if (!pacer.add(reader.pos() - start)) return false;
      bool newPage = false;
      const bool head = page.feed(line, newPage);
      if (newPage && lastNonBlankSet && !lastCounted) {  // the last page's foot
        Seen& seen = counts[lastNonBlankForm];
        ++seen.atPage;
        --seen.inside;
      }
      if (BlankLine(line)) continue;
      const uint64_t form = HashMasked(line, scratch);
      if (head) {
        if (counts.size() < 2 * kMaxForms || counts.count(form)) ++counts[form].atPage;
      } else if (auto it = counts.find(form); it != counts.end()) {
        ++it->second.inside;
      } else if (counts.size() < kMaxForms) {
        counts[form].inside = 1;
      }
      lastNonBlankForm = form;
      lastNonBlankSet = true;
      lastCounted = head;
    }
    if (reader.failed()) return false;
    s.lineCount = lineNo - s.firstLine;
  }
  for (const auto& [h, seen] : counts)
    if (seen.atPage >= 2 && seen.inside * 4 <= seen.atPage) r.pageForms.push_back(h);
  std::sort(r.pageForms.begin(), r.pageForms.end());
  return true;
}

// One line of a window.
struct LineRec {
  int64_t pos = 0;
  int32_t len = 0;
  bool page = false;   // a page line: compared masked, never a change on its own
  uint64_t hash = 0;   // what the difference compares
  bool blank = false;
  int64_t lineNo = 0;
};

// Feeds a window with the lines of one section of one report.
class WindowFeed {
 public:
  WindowFeed(Report& r, const Segment& s, const std::vector<uint64_t>& forms)
      : src_(*r.src), reader_(*r.src, s.begin, s.end), forms_(forms), lineNo_(s.firstLine) {}
  // Appends lines up to `limit` held; false once the section is read.
  bool fill(std::vector<LineRec>& lines, std::size_t limit, Pacer& pacer) {
    int64_t start = 0;
    while (lines.size() < limit) {
      if (!reader_.next(line_, start)) return false;
      if (!pacer.add(reader_.pos() - start)) return false;
      LineRec rec;
      rec.pos = start;
      rec.len = static_cast<int32_t>(std::min<std::size_t>(line_.size(), INT32_MAX));
      rec.lineNo = lineNo_++;
      rec.hash = HashText(Trimmed(line_));
      bool newPage = false;
      const bool head = page_.feed(line_, newPage);
      rec.blank = BlankLine(line_);
      if (newPage && lastNonBlank_ >= 0 && static_cast<std::size_t>(lastNonBlank_) < lines.size()) {
        // The foot of the page before: read again, it is in the cache.
        LineRec& foot = lines[static_cast<std::size_t>(lastNonBlank_)];
        footText_.resize(static_cast<std::size_t>(foot.len));
        src_.copy(foot.pos, foot.len, footText_.data());
        MarkPage(foot, footText_);
      }
      if (head) MarkPage(rec, line_);
      lines.push_back(rec);
      if (!rec.blank) lastNonBlank_ = static_cast<int64_t>(lines.size()) - 1;
    }
    return true;
  }
  // The window dropped its first `n` lines.
  void dropped(std::size_t n) { lastNonBlank_ -= static_cast<int64_t>(n); }
  bool failed() const { return reader_.failed(); }

 private:
  void MarkPage(LineRec& rec, std::string_view text) {
    if (rec.blank) return;
    const uint64_t masked = HashMasked(text, scratch_);
    if (!std::binary_search(forms_.begin(), forms_.end(), masked)) return;
    rec.page = true;
    rec.hash = masked;
  }
  FileSource& src_;
  std::string footText_, scratch_;
  LineReader reader_;
  const std::vector<uint64_t>& forms_;
  PageState page_;
  std::string line_;
  int64_t lineNo_;
  int64_t lastNonBlank_ = -1;
};

// Builds hunks and changes from the edit script of a section pair.
class Emitter {
 public:
  Emitter(Report& a, Report& b, CompareResult& out, int32_t section)
      : a_(a), b_(b), out_(out), section_(section) {}
  void common() { close(); }
  void gone(const LineRec& r) {
    if (gone_.size() >= kMaxHunkLines) close();
    gone_.push_back(r);
  }
  void come(const LineRec& r) {
    if (come_.size() >= kMaxHunkLines) close();
    come_.push_back(r);
  }
  // Where the next line of each side stands (for a hunk with none on a side).
  void at(int64_t lineA, int64_t lineB) {
    nextA_ = lineA;
    nextB_ = lineB;
  }
  void close() {
    if (gone_.empty() && come_.empty()) return;
    Hunk h;
    h.a = gone_.empty() ? nextA_ : gone_.front().lineNo;
    h.na = static_cast<int64_t>(gone_.size());
    h.b = come_.empty() ? nextB_ : come_.front().lineNo;
    h.nb = static_cast<int64_t>(come_.size());
    std::vector<const LineRec*> ga, cb;
    // Page lines that moved with a page break are not changes, and neither
    // are blank lines that came or went (the layout, not the figures).
    for (const LineRec& r : gone_) {
      if (r.page) ++out_.noiseLines;
      else if (!r.blank) ga.push_back(&r);
    }
    for (const LineRec& r : come_) {
      if (r.page) ++out_.noiseLines;
      else if (!r.blank) cb.push_back(&r);
    }
    h.noise = ga.empty() && cb.empty();
    out_.hunks.push_back(h);
    const std::size_t pairs = std::min(ga.size(), cb.size());
    for (std::size_t k = 0; k < pairs; ++k) changed(*ga[k], *cb[k]);
    for (std::size_t k = pairs; k < ga.size(); ++k) whole(ChangeKind::Removed, ga[k]->lineNo, -1, text(a_, *ga[k]));
    for (std::size_t k = pairs; k < cb.size(); ++k) whole(ChangeKind::Added, -1, cb[k]->lineNo, text(b_, *cb[k]));
    nextA_ = h.a + h.na;
    nextB_ = h.b + h.nb;
    gone_.clear();
    come_.clear();
  }

 private:
  static std::string text(Report& r, const LineRec& rec) {
    std::string s(static_cast<std::size_t>(rec.len), ' ');
    r.src->copy(rec.pos, rec.len, s.data());
    return s;
  }
  bool room() {
    if (out_.changes.size() < kMaxChanges) return true;
    ++out_.unlisted;
    return false;
  }
  void whole(ChangeKind kind, int64_t la, int64_t lb, std::string line) {
    if (!room()) return;
    Change c;
    c.section = section_;
    c.kind = kind;
    c.lineA = la;
    c.lineB = lb;
    (kind == ChangeKind::Removed ? c.oldText : c.newText) = std::string(Trimmed(line));
    out_.changes.push_back(std::move(c));
  }
  void changed(const LineRec& ra, const LineRec& rb) {
    const std::string la = text(a_, ra), lb = text(b_, rb);
    const std::vector<FieldChange> fields = DiffFields(la, lb);
    if (fields.empty()) {  // only the spacing moved: the line as a whole
      if (!room()) return;
      Change c;
      c.section = section_;
      c.lineA = ra.lineNo;
      c.lineB = rb.lineNo;
      c.oldText = std::string(Trimmed(la));
      c.newText = std::string(Trimmed(lb));
      c.field.lenA = static_cast<int32_t>(la.size());
      c.field.lenB = static_cast<int32_t>(lb.size());
      out_.changes.push_back(std::move(c));
      return;
    }
    for (const FieldChange& f : fields) {
      if (!room()) return;
      Change c;
      c.section = section_;
      c.lineA = ra.lineNo;
      c.lineB = rb.lineNo;
      c.field = f;
      c.oldText = la.substr(static_cast<std::size_t>(f.colA), static_cast<std::size_t>(f.lenA));
      c.newText = lb.substr(static_cast<std::size_t>(f.colB), static_cast<std::size_t>(f.lenB));
      c.numeric = f.numeric;
      c.oldValue = f.oldValue;
      c.newValue = f.newValue;
      out_.changes.push_back(std::move(c));
    }
  }

  Report& a_;
  Report& b_;
  CompareResult& out_;
  int32_t section_;
  std::vector<LineRec> gone_, come_;
  int64_t nextA_ = 0, nextB_ = 0;
};

// Compares one section of A with its partner of B, window by window.
bool CompareSection(Report& a, const Segment& sa, Report& b, const Segment& sb, int32_t section,
                    const CompareOptions& o, Pacer& pacer, CompareResult& out) {
  std::vector<uint64_t> forms;
  std::set_union(a.pageForms.begin(), a.pageForms.end(), b.pageForms.begin(), b.pageForms.end(),
                 std::back_inserter(forms));
  WindowFeed fa(a, sa, forms), fb(b, sb, forms);
  Emitter emit(a, b, out, section);
  emit.at(sa.firstLine, sb.firstLine);
  const auto window = static_cast<std::size_t>(std::max<int64_t>(64, o.windowLines));
  std::vector<LineRec> la, lb;
  bool moreA = true, moreB = true;
  std::vector<uint64_t> ha, hb;
  while (true) {
    if (moreA) moreA = fa.fill(la, window, pacer);
    if (moreB) moreB = fb.fill(lb, window, pacer);
    if (pacer.stopped()) return false;
    if (la.empty() && lb.empty()) break;
    const bool last = !moreA && !moreB;
    // The common ends need no difference: only what lies between them.
    std::size_t head = 0;
    while (head < la.size() && head < lb.size() && la[head].hash == lb[head].hash) ++head;
    std::size_t useA = la.size(), useB = lb.size();
    if (last) {
      while (useA > head && useB > head && la[useA - 1].hash == lb[useB - 1].hash) --useA, --useB;
    }
    ha.clear();
    hb.clear();
    for (std::size_t i = head; i < useA; ++i) ha.push_back(la[i].hash);
    for (std::size_t i = head; i < useB; ++i) hb.push_back(lb[i].hash);
    // The edit script as (kind, index A, index B) over the window.
    struct Op {
      int type;
      std::size_t ia, ib;
    };
    std::vector<Op> ops;
    ops.reserve(la.size() + lb.size());
    for (std::size_t i = 0; i < head; ++i) ops.push_back({dtl::SES_COMMON, i, i});
    if (!ha.empty() || !hb.empty()) {
      dtl::Diff<uint64_t> diff(ha, hb);
      diff.compose();
      const auto ses = diff.getSes();
      for (const auto& [elem, info] : ses.getSequence()) {
        (void)elem;
        ops.push_back({info.type, info.beforeIdx > 0 ? static_cast<std::size_t>(info.beforeIdx - 1) + head : 0,
                       info.afterIdx > 0 ? static_cast<std::size_t>(info.afterIdx - 1) + head : 0});
      }
    }
    for (std::size_t i = useA, j = useB; i < la.size(); ++i, ++j) ops.push_back({dtl::SES_COMMON, i, j});
    // Keep the window's last quarter for the next round, where it is seen
    // with what follows: cut after the last common line before it, or, when
    // the window has none, after half a window of differing lines.
    std::size_t cut = ops.size();
    if (!last) {
      cut = 0;
      const std::size_t keepA = la.size() - la.size() / 4, keepB = lb.size() - lb.size() / 4;
      for (std::size_t k = ops.size(); k-- > 0;) {
        const Op& op = ops[k];
        if (op.type == dtl::SES_COMMON && op.ia < keepA && op.ib < keepB) {
          cut = k + 1;
          break;
        }
      }
      if (cut == 0) {
        std::size_t used = 0;
        while (cut < ops.size() && used < window / 2) ++cut, ++used;
      }
    }
    std::size_t doneA = 0, doneB = 0;
    for (std::size_t k = 0; k < cut; ++k) {
      const Op& op = ops[k];
      if (op.type == dtl::SES_COMMON) {
        emit.common();
        ++doneA, ++doneB;
        emit.at(la[op.ia].lineNo + 1, lb[op.ib].lineNo + 1);
      } else if (op.type == dtl::SES_DELETE) {
        emit.gone(la[op.ia]);
        ++doneA;
      } else {
        emit.come(lb[op.ib]);
        ++doneB;
      }
    }
    la.erase(la.begin(), la.begin() + static_cast<std::ptrdiff_t>(doneA));
    lb.erase(lb.begin(), lb.begin() + static_cast<std::ptrdiff_t>(doneB));
    fa.dropped(doneA);
    fb.dropped(doneB);
    if (last && la.empty() && lb.empty()) break;
  }
  emit.close();
  return !fa.failed() && !fb.failed();
}

}  // namespace

const char* ChangeKindName(ChangeKind kind) {
  switch (kind) {
    case ChangeKind::Changed: return "changed";
    case ChangeKind::Removed: return "removed";
    case ChangeKind::Added: return "added";
    case ChangeKind::SectionRemoved: return "section removed";
    case ChangeKind::SectionAdded: return "section added";
  }
  return "";
}

bool Change::percent(double& out) const {
  if (!numeric || oldValue == 0) return false;
  out = (newValue - oldValue) / std::fabs(oldValue) * 100.0;
  return true;
}

double Change::size() const { return numeric ? std::fabs(newValue - oldValue) : -1.0; }

void SortBySize(std::vector<Change>& changes) {
  std::stable_sort(changes.begin(), changes.end(), [](const Change& x, const Change& y) { return x.size() > y.size(); });
}

namespace {

// The line of the other side that stands beside `line` of this side; the two
// directions differ only in which of a hunk's halves is "this".
template <int64_t Hunk::*kFrom, int64_t Hunk::*kFromCount, int64_t Hunk::*kTo, int64_t Hunk::*kToCount>
int64_t AlignedLine(const std::vector<Hunk>& hunks, int64_t line) {
  // The last hunk that starts at or before the line.
  auto it =
      std::upper_bound(hunks.begin(), hunks.end(), line, [](int64_t v, const Hunk& h) { return v < h.*kFrom; });
  if (it == hunks.begin()) return line;
  --it;
  const Hunk& h = *it;
  // Hunks that add lines only start where the next line stands: take the last of a run.
  if (line < h.*kFrom + h.*kFromCount) return h.*kTo + std::min(line - h.*kFrom, std::max<int64_t>(0, h.*kToCount - 1));
  return h.*kTo + h.*kToCount + (line - h.*kFrom - h.*kFromCount);
}

}  // namespace

int64_t AlignedLineB(const std::vector<Hunk>& hunks, int64_t a) {
  return AlignedLine<&Hunk::a, &Hunk::na, &Hunk::b, &Hunk::nb>(hunks, a);
}

int64_t AlignedLineA(const std::vector<Hunk>& hunks, int64_t b) {
  return AlignedLine<&Hunk::b, &Hunk::nb, &Hunk::a, &Hunk::na>(hunks, b);
}

namespace {

void CompareInto(CompareResult& out, const std::string& pathA, const std::string& pathB, const CompareOptions& options) {
  Report a, b;
  a.path = pathA;
  b.path = pathB;
  if (!OpenSource(a, out.error, out.notFound) || !OpenSource(b, out.error, out.notFound)) return;
  const int32_t kindA = DocKindFromName(pathA.c_str()), kindB = DocKindFromName(pathB.c_str());
  const bool project = kindA == kindB && (kindA == DOCKIND_PROJECT || kindA == DOCKIND_CCPROJECT);
  if (project && CutBySections(a) && CutBySections(b)) {
    out.projectReports = true;
  } else {
    a.segments.clear();
    b.segments.clear();
    for (Report* r : {&a, &b}) {
      Segment s;
      s.end = r->size;
      r->segments.push_back(std::move(s));
    }
  }
  Pacer pacer(options, 2 * (a.size + b.size));
  if (pacer.stopped() || !Learn(a, pacer) || !Learn(b, pacer)) {
    out.cancelled = pacer.stopped();
    if (!out.cancelled) out.error = "The reports changed while they were compared";
    return;
  }
  // Pair the sections by title (and occurrence of it), in A's order; a
  // section only in B follows the partner of the section before it in B.
  std::unordered_map<std::string, std::size_t> byKeyB;
  for (std::size_t j = 0; j < b.segments.size(); ++j) byKeyB.emplace(b.segments[j].key, j);
  std::vector<std::pair<int64_t, int64_t>> pairs;  // (A segment or -1, B segment or -1)
  std::vector<int64_t> partnerOfB(b.segments.size(), -1);
  for (std::size_t i = 0; i < a.segments.size(); ++i) {
    auto it = byKeyB.find(a.segments[i].key);
    const int64_t j = it == byKeyB.end() ? -1 : static_cast<int64_t>(it->second);
    if (j >= 0) partnerOfB[static_cast<std::size_t>(j)] = static_cast<int64_t>(i);
    pairs.emplace_back(static_cast<int64_t>(i), j);
  }
  for (std::size_t j = 0; j < b.segments.size(); ++j) {
    if (partnerOfB[j] >= 0) continue;
    // After the pair of the nearest section before it in B that has a partner,
    // and after any B-only sections already placed there.
    std::size_t at = 0;
    for (std::size_t k = j; k-- > 0;) {
      if (partnerOfB[k] < 0) continue;
      for (std::size_t p = 0; p < pairs.size(); ++p)
        if (pairs[p].first == partnerOfB[k]) at = p + 1;
      break;
    }
    while (at < pairs.size() && pairs[at].first < 0) ++at;
    pairs.insert(pairs.begin() + static_cast<std::ptrdiff_t>(at), {-1, static_cast<int64_t>(j)});
  }
  if (options.section >= 0) {
    auto keep = std::find_if(pairs.begin(), pairs.end(), [&](const auto& p) {
      return p.first >= 0 && a.segments[static_cast<std::size_t>(p.first)].entry == options.section;
    });
    if (keep == pairs.end()) {
      out.error = "No section " + std::to_string(options.section) + " in \"" + pathA + "\"";
      out.notFound = true;
      return;
    }
    pairs = {*keep};
  }
  int64_t lineA = 0, lineB = 0;  // where the sections so far end
  for (const auto& [i, j] : pairs) {
    SectionPair sp;
    const auto section = static_cast<int32_t>(out.sections.size());
    if (i >= 0) {
      const Segment& s = a.segments[static_cast<std::size_t>(i)];
      sp.title = s.title;
      sp.entryA = s.entry;
      sp.beginA = s.begin, sp.endA = s.end;
      sp.firstLineA = s.firstLine, sp.lineCountA = s.lineCount;
      lineA = s.firstLine + s.lineCount;
    } else {
      sp.beginA = sp.endA = -1;
      sp.firstLineA = lineA;
    }
    if (j >= 0) {
      const Segment& s = b.segments[static_cast<std::size_t>(j)];
      if (sp.title.empty()) sp.title = s.title;
      sp.entryB = s.entry;
      sp.beginB = s.begin, sp.endB = s.end;
      sp.firstLineB = s.firstLine, sp.lineCountB = s.lineCount;
      lineB = s.firstLine + s.lineCount;
    } else {
      sp.beginB = sp.endB = -1;
      sp.firstLineB = lineB;
    }
    const std::size_t before = out.changes.size();
    if (i >= 0 && j >= 0) {
      if (!CompareSection(a, a.segments[static_cast<std::size_t>(i)], b, b.segments[static_cast<std::size_t>(j)],
                          section, options, pacer, out)) {
        out.cancelled = pacer.stopped();
        if (!out.cancelled) out.error = "The reports changed while they were compared";
        return;
      }
    } else {
      // A whole section on one side: one entry, one hunk of all its lines.
      Hunk h;
      h.a = sp.firstLineA, h.na = i >= 0 ? sp.lineCountA : 0;
      h.b = sp.firstLineB, h.nb = j >= 0 ? sp.lineCountB : 0;
      out.hunks.push_back(h);
      Change c;
      c.section = section;
      c.kind = i >= 0 ? ChangeKind::SectionRemoved : ChangeKind::SectionAdded;
      c.lineA = i >= 0 ? sp.firstLineA : -1;
      c.lineB = j >= 0 ? sp.firstLineB : -1;
      (i >= 0 ? c.oldText : c.newText) = sp.title;
      out.changes.push_back(std::move(c));
      if (!pacer.add(i >= 0 ? sp.endA - sp.beginA : sp.endB - sp.beginB)) {
        out.cancelled = true;
        return;
      }
    }
    sp.changes = static_cast<int64_t>(out.changes.size() - before);
    for (std::size_t k = before; k < out.changes.size(); ++k) {
      const Change& c = out.changes[k];
      if (!c.numeric) continue;
      sp.totalDifference += c.difference();
      if (sp.largest < 0 || c.size() > out.changes[static_cast<std::size_t>(sp.largest)].size())
        sp.largest = static_cast<int64_t>(k);
    }
    out.sections.push_back(std::move(sp));
  }
  // Hunks of sections placed out of A's order would break the search by line.
  std::stable_sort(out.hunks.begin(), out.hunks.end(), [](const Hunk& x, const Hunk& y) { return x.a < y.a; });
  out.linesA = a.segments.empty() ? 0 : a.segments.back().firstLine + a.segments.back().lineCount;
  out.linesB = b.segments.empty() ? 0 : b.segments.back().firstLine + b.segments.back().lineCount;
  pacer.finish();
  out.ok = true;
}

}  // namespace

CompareResult CompareReports(const std::string& pathA, const std::string& pathB, const CompareOptions& options) {
  CompareResult out;
  CompareInto(out, pathA, pathB, options);
  if (!out.ok) {  // a comparison that failed or was cancelled leaves no part of a list
    out.sections.clear();
    out.hunks.clear();
    out.changes.clear();
  }
  return out;
}

}  // namespace tv::compare
