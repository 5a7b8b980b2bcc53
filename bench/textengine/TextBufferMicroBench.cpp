// Micro-benchmarks of the TextBuffer operations a view runs per frame or per
// keystroke, on a 100 MB report-like text held in memory (fixed-width lines,
// a form feed every 60 lines) after a thousand scattered edits.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "richedit/buffer/LineFeedIndex.h"
#include "richedit/buffer/TextBuffer.h"

namespace {

std::string reportText(size_t bytes) {
  std::string s;
  s.reserve(bytes + 200);
  for (size_t line = 0; s.size() < bytes; ++line) {
    if (line % 60 == 0) s += '\f';
    s += "  ITEM " + std::to_string(line) + std::string(100, ' ') + "EA   1,234.56\n";
  }
  return s;
}

const std::string& text100() {
  static const std::string t = reportText(size_t(100) << 20);
  return t;
}

// A buffer with the text and 1000 edits spread over it.
tv::TextBuffer& edited() {
  static tv::TextBuffer* b = [] {
    auto* buf = new tv::TextBuffer;
    buf->setText(text100());
    std::mt19937_64 rng(7);
    for (int i = 0; i < 1000; ++i) {
      const tv::Pos p = static_cast<tv::Pos>(rng() % static_cast<uint64_t>(buf->length()));
      if (i % 3 == 0) buf->erase(p, p + 5);
      else buf->insert(p, i % 2 ? "new line\n" : "word ");
    }
    return buf;
  }();
  return *b;
}

void BM_LineFromPosition(benchmark::State& state) {
  tv::TextBuffer& b = edited();
  std::mt19937_64 rng(1);
  for (auto _ : state)
    benchmark::DoNotOptimize(b.lineFromPosition(static_cast<tv::Pos>(rng() % static_cast<uint64_t>(b.length()))));
}
BENCHMARK(BM_LineFromPosition);

void BM_LineStart(benchmark::State& state) {
  tv::TextBuffer& b = edited();
  std::mt19937_64 rng(2);
  const auto lines = static_cast<uint64_t>(b.lineCount());
  for (auto _ : state) benchmark::DoNotOptimize(b.lineStart(static_cast<tv::Line>(rng() % lines)));
}
BENCHMARK(BM_LineStart);

// One screen: 60 lines of text from a random place.
void BM_ScreenText(benchmark::State& state) {
  tv::TextBuffer& b = edited();
  std::mt19937_64 rng(3);
  const auto lines = static_cast<uint64_t>(b.lineCount() - 60);
  for (auto _ : state) {
    const tv::Line first = static_cast<tv::Line>(rng() % lines);
    for (tv::Line l = first; l < first + 60; ++l) benchmark::DoNotOptimize(b.lineText(l));
  }
}
BENCHMARK(BM_ScreenText);

// A keystroke in the middle of the text (joins the typing run), then its undo.
void BM_TypeAndUndo(benchmark::State& state) {
  tv::TextBuffer& b = edited();
  const tv::Pos mid = b.length() / 2;
  for (auto _ : state) {
    b.insert(mid, "x", tv::EditKind::Typing);
    b.undo();
  }
}
BENCHMARK(BM_TypeAndUndo);

void BM_FindAbsent(benchmark::State& state) {
  tv::TextBuffer& b = edited();
  const uint32_t flags = tv::FR_DOWN | (state.range(0) ? tv::FR_MATCHCASE : 0);
  for (auto _ : state) benchmark::DoNotOptimize(b.find("NO SUCH TEXT", 0, flags));
  state.SetBytesProcessed(state.iterations() * b.length());
}
BENCHMARK(BM_FindAbsent)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_IndexScan(benchmark::State& state) {
  const std::string& t = text100();
  for (auto _ : state) {
    tv::LineFeedIndex idx;
    idx.scan(t.data(), static_cast<int64_t>(t.size()), 0);
    benchmark::DoNotOptimize(idx.size());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(t.size()));
}
BENCHMARK(BM_IndexScan)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
