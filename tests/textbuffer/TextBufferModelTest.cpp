// Randomised, seeded sequences of edits, format changes, undo, redo and saves,
// checked after every step against a plain model: a std::string, one format
// per character, and a history of whole states. The model states the rules
// that users see: a run of typing (or of Backspace, or of Delete) is one undo
// step, saving marks the state, undo back to it clears the modified flag.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "richedit/buffer/TextBuffer.h"
#include "richedit/buffer/Windows1252.h"

namespace tv {
namespace {

struct State {
  std::string text;
  std::vector<CharFormat> fmt;  // one per character
  bool operator==(const State& o) const {
    if (text != o.text || fmt.size() != o.fmt.size()) return false;
    for (size_t i = 0; i < fmt.size(); ++i)
      if (fmt[i].differingProperties(o.fmt[i]) != 0) return false;
    return true;
  }
};

// Keeps the expected history as a list of whole states, with pos_ as the index of the current one
// and saved_ as the index of the saved one. saved_ is -1 once the saved state can no longer be
// reached. Undo and redo only move pos_, so they cost nothing and cannot drift from the states
// they compare against.
class Model {
 public:
  explicit Model(State s) { history_.push_back(std::move(s)); }
  const State& cur() const { return history_[pos_]; }
  // Undoing back to the saved index makes this false again. Once saved_ is -1, only a new save()
  // can make it false.
  bool modified() const { return saved_ != static_cast<int64_t>(pos_); }
  void save() { saved_ = static_cast<int64_t>(pos_); }
  void breakRun() { runKind_ = EditKind::Other; }

  // One edit; `kind` decides whether it joins the step before.
  void edit(State next, EditKind kind, Pos pos, Pos removed, Pos inserted) {
    // An edit made after an undo drops every redo state above the current one.
    history_.resize(pos_ + 1);
    // The saved state was among the dropped redo states, so no index reaches it any more.
    if (saved_ > static_cast<int64_t>(pos_)) saved_ = -1;
    // An edit made from the saved state never joins the step before. This keeps undo able to
    // return exactly to the saved text.
    const bool atSave = saved_ == static_cast<int64_t>(pos_);
    bool join = false;
    // State 0 is the initial text and is never overwritten, so nothing joins into it.
    if (kind != EditKind::Other && kind == runKind_ && !atSave && pos_ > 0) {
      // Typing joins when it starts where the last insert ended. For example, a character typed at
      // 5 leaves runEnd_ at 6, and the next one typed at 6 joins.
      if (kind == EditKind::Typing) join = pos == runEnd_;
      // Backspace joins when the removed character ends at the previous start. For example,
      // removing [9,10) leaves runPos_ at 9, and removing [8,9) gives 8 + 1 == 9, so it joins.
      if (kind == EditKind::Backspace) join = inserted == 0 && pos + removed == runPos_;
      // Delete joins while the caret stays put, because each removal pulls the next character to
      // the same position.
      if (kind == EditKind::Delete) join = inserted == 0 && pos == runPos_;
    }
    if (join) {
      // A joined edit replaces the top state, so one undo reverts the whole run.
      history_[pos_] = std::move(next);
    } else {
      history_.push_back(std::move(next));
      ++pos_;
    }
    // Edits of kind Other also record their run values, but they never join, so runEnd_ goes
    // unused for them.
    runKind_ = kind;
    runPos_ = pos;
    runEnd_ = pos + inserted;
  }
  // Undo and redo end any run, so typing afterwards starts a new step. Both return false when
  // there is nothing to move to, as the buffer is expected to do.
  bool undo() {
    runKind_ = EditKind::Other;
    if (pos_ == 0) return false;
    --pos_;
    return true;
  }
  bool redo() {
    runKind_ = EditKind::Other;
    if (pos_ + 1 >= history_.size()) return false;
    ++pos_;
    return true;
  }

 private:
  std::vector<State> history_;
  size_t pos_ = 0;
  // The initial state counts as saved, so a fresh buffer reads as unmodified.
  int64_t saved_ = 0;
  EditKind runKind_ = EditKind::Other;
  Pos runPos_ = 0, runEnd_ = 0;
};

// Holds the seeded generator that drives every random choice. It also holds check(), which
// compares every observable answer of the buffer with the model after each step.
class Checker {
 public:
  Checker(uint32_t seed) : rng_(seed) {}

  std::string randomBytes(size_t n) {
    static const char kAlphabet[] = "ab AB\n\n\xC9\xE9_x.";
    std::string s(n, ' ');
    // sizeof counts the terminating NUL, so the top index sizeof - 2 is the last real byte. The
    // doubled '\n' makes line breaks more frequent.
    for (char& c : s) c = kAlphabet[pick(0, sizeof kAlphabet - 2)];
    return s;
  }
  int64_t pick(int64_t lo, int64_t hi) {  // inclusive
    return std::uniform_int_distribution<int64_t>(lo, hi)(rng_);
  }
  // The mask picks one of six property groups. Every value field is still filled at random, so
  // whichever group the mask names has a value to take.
  CharFormat randomFormatChange() {
    static const uint32_t kMasks[] = {CFM_BOLD, CFM_ITALIC | CFM_UNDERLINE, CFM_SIZE, CFM_FACE,
                                      CFM_COLOR, CFM_STRIKEOUT | CFM_CHARSET};
    CharFormat f;
    f.mask = kMasks[pick(0, 5)];
    f.effects = static_cast<uint32_t>(pick(0, 15)) | (pick(0, 1) ? CFE_AUTOCOLOR : 0);
    f.height = static_cast<int32_t>(pick(1, 3) * 100);
    f.color = static_cast<uint32_t>(pick(0, 2)) * 0x10101;
    f.charSet = static_cast<uint8_t>(pick(0, 2));
    f.pitchAndFamily = static_cast<uint8_t>(pick(0, 1));
    f.setFace(pick(0, 1) ? "Courier New" : "Arial");
    return f;
  }

  // Takes the rng separately so that the sampled positions come from the same seeded stream as the
  // edits.
  static void check(const TextBuffer& b, const Model& m, std::mt19937& rng, const char* what) {
    SCOPED_TRACE(what);
    const State& s = m.cur();
    ASSERT_EQ(b.length(), static_cast<Pos>(s.text.size()));
    ASSERT_EQ(b.text(0, b.length()), s.text);
    ASSERT_EQ(b.isModified(), m.modified());
    // Line index: every line start and a sample of positions.
    std::vector<Pos> starts{0};
    for (size_t i = 0; i < s.text.size(); ++i)
      if (s.text[i] == '\n') starts.push_back(static_cast<Pos>(i) + 1);
    ASSERT_EQ(b.lineCount(), static_cast<Line>(starts.size()));
    for (size_t l = 0; l < starts.size(); ++l) {
      ASSERT_EQ(b.lineStart(static_cast<Line>(l)), starts[l]) << "line " << l;
      const Pos end = l + 1 < starts.size() ? starts[l + 1] - 1 : b.length();
      ASSERT_EQ(b.lineEnd(static_cast<Line>(l)), end) << "line " << l;
    }
    // One past the last line answers -1.
    ASSERT_EQ(b.lineStart(static_cast<Line>(starts.size())), -1);
    for (int k = 0; k < 20; ++k) {
      const Pos p = std::uniform_int_distribution<Pos>(0, b.length())(rng);
      // upper_bound finds the first start after p, and one less is p's line. With starts {0,4}, p
      // = 4 gives index 2 - 1 = 1.
      const Line l = std::upper_bound(starts.begin(), starts.end(), p) - starts.begin() - 1;
      ASSERT_EQ(b.lineFromPosition(p), l) << "pos " << p;
      ASSERT_EQ(b.lineStartAt(p), starts[static_cast<size_t>(l)]);
      // On the last line, the next line start is the text's end.
      ASSERT_EQ(b.nextLineStart(p),
                static_cast<size_t>(l) + 1 < starts.size() ? starts[static_cast<size_t>(l) + 1]
                                                           : b.length());
    }
    // Formats, character by character.
    Pos covered = 0;
    // The runs must tile [0, length) with no gap or overlap, and each character must match the
    // model's format.
    b.forEachFormatRun(0, b.length(), [&](Pos from, Pos to, const CharFormat& f) {
      ASSERT_EQ(from, covered);
      for (Pos p = from; p < to; ++p)
        ASSERT_EQ(f.differingProperties(s.fmt[static_cast<size_t>(p)]), 0u) << "format at " << p;
      covered = to;
    });
    ASSERT_EQ(covered, b.length());
    // The selection rule on a random range.
    if (b.length() > 0) {
      const Pos a = std::uniform_int_distribution<Pos>(0, b.length() - 1)(rng);
      const Pos e = std::uniform_int_distribution<Pos>(a + 1, b.length())(rng);
      const CharFormat got = b.charFormat(a, e);
      uint32_t mask = CFM_ALL;
      for (Pos p = a + 1; p < e; ++p)
        mask &= ~s.fmt[static_cast<size_t>(a)].differingProperties(s.fmt[static_cast<size_t>(p)]);
      ASSERT_EQ(got.mask, mask);
      ASSERT_EQ(got.differingProperties(s.fmt[static_cast<size_t>(a)]) & mask, 0u);
    }
  }

  std::mt19937& rng() { return rng_; }

 private:
  std::mt19937 rng_;
};

// Naive search over the model text, the reference for TextBuffer::find.
Pos naiveFind(const std::string& t, const std::string& n, Pos from, uint32_t flags) {
  const Pos m = static_cast<Pos>(n.size());
  auto eq = [&](Pos at) {
    for (Pos i = 0; i < m; ++i) {
      const auto a = static_cast<uint8_t>(t[static_cast<size_t>(at + i)]);
      const auto b = static_cast<uint8_t>(n[static_cast<size_t>(i)]);
      if ((flags & FR_MATCHCASE) ? a != b : foldCp1252(a) != foldCp1252(b)) return false;
    }
    if (flags & FR_WHOLEWORD) {
      if (at > 0 && isWordByteCp1252(static_cast<uint8_t>(t[static_cast<size_t>(at - 1)])))
        return false;
      if (at + m < static_cast<Pos>(t.size()) &&
          isWordByteCp1252(static_cast<uint8_t>(t[static_cast<size_t>(at + m)])))
        return false;
    }
    return true;
  };
  const Pos len = static_cast<Pos>(t.size());
  if (flags & FR_DOWN) {
    for (Pos p = from; p + m <= len; ++p)
      if (eq(p)) return p;
  } else {
    // The backward scan starts at from - m so that the match fits before `from`. With from 10 and
    // m 3, the first candidate is 7, covering 7..9.
    for (Pos p = from - m; p >= 0; --p)
      if (eq(p)) return p;
  }
  return -1;
}

class TextBufferModel : public ::testing::TestWithParam<uint32_t> {};

// A failing seed reproduces the same 1500 steps every time it runs.
TEST_P(TextBufferModel, RandomEditsUndoRedoFormatsAndSearchMatchTheModel) {
  Checker c(GetParam());
  TextBuffer b;
  State s0;
  s0.text = c.randomBytes(static_cast<size_t>(c.pick(0, 300)));
  b.setText(s0.text);
  // The initial text carries the buffer's default format on every character.
  s0.fmt.assign(s0.text.size(), b.defaultFormat());
  Model m(s0);
  Checker::check(b, m, c.rng(), "initial");

  for (int step = 0; step < 1500; ++step) {
    State next = m.cur();
    const Pos len = static_cast<Pos>(next.text.size());
    const int op = static_cast<int>(c.pick(0, 13));
    std::string what = "op " + std::to_string(op) + " step " + std::to_string(step);
    // The format typing takes: that of the character before (or at 0), else the default.
    auto insertFormat = [&](Pos p) {
      if (next.fmt.empty()) return b.charFormat(0, 0);
      return next.fmt[static_cast<size_t>(p > 0 ? p - 1 : 0)];
    };
    switch (op) {
      case 0: case 1: {  // insert / replace anywhere
        const Pos a = c.pick(0, len);
        const Pos e = op == 0 ? a : c.pick(a, std::min(len, a + 20));
        const std::string ins = c.randomBytes(static_cast<size_t>(c.pick(0, 12)));
        const CharFormat f = insertFormat(a);
        b.replace(a, e, ins);
        next.text.replace(static_cast<size_t>(a), static_cast<size_t>(e - a), ins);
        next.fmt.erase(next.fmt.begin() + a, next.fmt.begin() + e);
        next.fmt.insert(next.fmt.begin() + a, ins.size(), f);
        // A replace that removes and inserts nothing is not an undo step.
        if (e > a || !ins.empty()) m.edit(std::move(next), EditKind::Other, a, e - a, 0);
        break;
      }
      case 2: {  // erase
        const Pos a = c.pick(0, len);
        const Pos e = c.pick(a, std::min(len, a + 30));
        b.erase(a, e);
        next.text.erase(static_cast<size_t>(a), static_cast<size_t>(e - a));
        next.fmt.erase(next.fmt.begin() + a, next.fmt.begin() + e);
        if (e > a) m.edit(std::move(next), EditKind::Other, a, e - a, 0);
        break;
      }
      case 3: case 4: {  // a typing run
        Pos p = c.pick(0, len);
        const int n = static_cast<int>(c.pick(1, 6));
        for (int k = 0; k < n; ++k) {
          // Each character starts from m.cur(), because the previous one has already been
          // committed to the model.
          State t = m.cur();
          const std::string ch = c.randomBytes(1);
          const CharFormat f = t.fmt.empty() ? b.charFormat(0, 0)
                                             : t.fmt[static_cast<size_t>(p > 0 ? p - 1 : 0)];
          b.insert(p, ch, EditKind::Typing);
          t.text.insert(static_cast<size_t>(p), ch);
          t.fmt.insert(t.fmt.begin() + p, f);
          m.edit(std::move(t), EditKind::Typing, p, 0, 1);
          ++p;
        }
        break;
      }
      case 5: {  // a Backspace run
        Pos p = c.pick(0, len);
        const int n = static_cast<int>(c.pick(1, 5));
        // The run stops early at the start of the text.
        for (int k = 0; k < n && p > 0; ++k, --p) {
          State t = m.cur();
          b.erase(p - 1, p, EditKind::Backspace);
          t.text.erase(static_cast<size_t>(p - 1), 1);
          t.fmt.erase(t.fmt.begin() + (p - 1));
          m.edit(std::move(t), EditKind::Backspace, p - 1, 1, 0);
        }
        break;
      }
      case 6: {  // a Delete run
        const Pos p = c.pick(0, len);
        const int n = static_cast<int>(c.pick(1, 5));
        // The run stops early when nothing is left after p.
        for (int k = 0; k < n && p < static_cast<Pos>(m.cur().text.size()); ++k) {
          State t = m.cur();
          b.erase(p, p + 1, EditKind::Delete);
          t.text.erase(static_cast<size_t>(p), 1);
          t.fmt.erase(t.fmt.begin() + p);
          m.edit(std::move(t), EditKind::Delete, p, 1, 0);
        }
        break;
      }
      case 7: case 8: {  // undo / redo
        const bool did = op == 7 ? b.undo() : b.redo();
        // Buffer and model must agree on whether anything was undone or redone.
        ASSERT_EQ(did, op == 7 ? m.undo() : m.redo()) << what;
        break;
      }
      case 9: {  // format a range
        if (len == 0) break;
        const Pos a = c.pick(0, len - 1);
        const Pos e = c.pick(a + 1, len);
        const CharFormat f = c.randomFormatChange();
        b.setCharFormat(a, e, f);
        for (Pos p = a; p < e; ++p) next.fmt[static_cast<size_t>(p)].merge(f);
        // Formatting is always recorded as its own step, even when the merge changes no character.
        m.edit(std::move(next), EditKind::Other, a, e - a, e - a);
        break;
      }
      case 10:  // save
        b.setModified(false);
        m.save();
        break;
      case 11:  // the caret moved: the next typing starts a new step
        b.breakUndoGroup();
        m.breakRun();
        break;
      case 12: {  // search, both directions, against the naive reference
        const std::string t = m.cur().text;
        // Half the needles are cut from the text so that matches are likely. The rest are random
        // bytes.
        std::string needle = c.pick(0, 1) && !t.empty()
                                 ? t.substr(static_cast<size_t>(c.pick(0, static_cast<Pos>(t.size()) - 1)),
                                            static_cast<size_t>(c.pick(1, 4)))
                                 : c.randomBytes(static_cast<size_t>(c.pick(1, 3)));
        const uint32_t flags = static_cast<uint32_t>(c.pick(0, 7));
        const Pos from = c.pick(0, static_cast<Pos>(t.size()));
        ASSERT_EQ(b.find(needle, from, flags), naiveFind(t, needle, from, flags))
            << what << " needle '" << needle << "' from " << from << " flags " << flags;
        break;
      }
      case 13: {  // replace all
        const std::string t = m.cur().text;
        const std::string needle = c.randomBytes(static_cast<size_t>(c.pick(1, 2)));
        const std::string with = c.randomBytes(static_cast<size_t>(c.pick(0, 3)));
        // FR_DOWN is always set so that naiveFind steps forward through the text.
        const uint32_t flags = static_cast<uint32_t>(c.pick(0, 7)) | FR_DOWN;
        State n2;
        int64_t count = 0;
        Pos p = 0;
        // Matches do not overlap: each search resumes at the end of the last hit. Each replacement
        // takes the format of the first matched character.
        for (Pos hit; (hit = naiveFind(t, needle, p, flags)) >= 0; p = hit + static_cast<Pos>(needle.size())) {
          n2.text += t.substr(static_cast<size_t>(p), static_cast<size_t>(hit - p));
          n2.fmt.insert(n2.fmt.end(), next.fmt.begin() + p, next.fmt.begin() + hit);
          n2.text += with;
          n2.fmt.insert(n2.fmt.end(), with.size(), next.fmt[static_cast<size_t>(hit)]);
          ++count;
        }
        n2.text += t.substr(static_cast<size_t>(p));
        n2.fmt.insert(n2.fmt.end(), next.fmt.begin() + p, next.fmt.end());
        ASSERT_EQ(b.replaceAll(needle, with, flags), count) << what;
        // The whole Replace All is one undo step, and recording it only when count > 0 means a
        // Replace All with no hits adds no step.
        if (count > 0) m.edit(std::move(n2), EditKind::Other, 0, 0, 0);
        break;
      }
    }
    Checker::check(b, m, c.rng(), what.c_str());
    // Stopping at the first fatal failure keeps later steps from burying the first mismatch.
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Each seed runs the whole randomised test as its own case.
INSTANTIATE_TEST_SUITE_P(Seeds, TextBufferModel, ::testing::Values(1u, 2u, 3u, 42u, 2026u, 90210u));

}  // namespace
}  // namespace tv
