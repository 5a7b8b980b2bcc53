// libFuzzer target: arbitrary bytes as rich text. The reader must end (no
// crash, no hang) with runs inside the text and formats inside its table,
// whatever the pieces the source and the engine hand it; the text and runs
// loaded into the engine, written by our own writer and read back, must come
// back the same.
//   scripts/fuzz rtf_fuzz 60
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "richedit/rtf/RtfStreamIn.h"
#include "richedit/rtf/RtfWriter.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

struct Source {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  size_t piece;
  static uint32_t Read(intptr_t cookie, uint8_t* buf, int32_t want, int32_t* delivered) {
    auto* s = reinterpret_cast<Source*>(cookie);
    size_t n = std::min({static_cast<size_t>(want), s->piece, s->size - s->pos});
    std::memcpy(buf, s->data + s->pos, n);
    s->pos += n;
    *delivered = static_cast<int32_t>(n);
    return 0;
  }
  tv::EditStream stream() {
    tv::EditStream e;
    e.cookie = reinterpret_cast<intptr_t>(this);
    e.callback = &Source::Read;
    return e;
  }
};

// Loads rich text into an engine the way the document does.
void Load(tv::TextBuffer& buf, const uint8_t* data, size_t size, size_t piece, int32_t chunk) {
  Source src{data, size, 0, piece};
  auto in = std::make_shared<tv::RtfStreamIn>(src.stream(), 97);
  tv::EditStream stream = in->stream();
  tv::StreamInOptions options;
  options.formatRuns = in;
  options.chunkSize = chunk;
  options.sizeHint = static_cast<int64_t>(size) + 64;  // a small block: the text is rarely longer than its source
  buf.streamIn(stream, options);
}

std::vector<std::pair<tv::Pos, tv::CharFormat>> Runs(const tv::TextBuffer& buf) {
  std::vector<std::pair<tv::Pos, tv::CharFormat>> runs;
  buf.forEachFormatRun(0, buf.length(), [&](tv::Pos a, tv::Pos, const tv::CharFormat& f) {
    if (!runs.empty() && runs.back().second.differingProperties(f) == 0) return;
    runs.emplace_back(a, f);
  });
  return runs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The reader alone, in small pieces both ways.
  Source src{data, size, 0, 1 + size % 13};
  const auto r = tv::RtfStreamIn::ReadAll(src.stream(), 1 + static_cast<int32_t>(size % 7));
  tv::Pos last = -1;
  for (const tv::FormatRun& run : r.runs) {
    Check(run.start > last && run.start < static_cast<tv::Pos>(r.text.size()));
    Check(run.format < r.formats.size());
    last = run.start;
  }
  Check(r.formats.size() <= tv::RtfReader::kMaxFormats);

  // Through the engine, then our writer, then back.
  tv::TextBuffer first;
  Load(first, data, size, 4096, 4096);
  Check(first.text(0, first.length()) == r.text);
  const std::string rtf = tv::RtfWriter::ToString(first);
  tv::TextBuffer second;
  Load(second, reinterpret_cast<const uint8_t*>(rtf.data()), rtf.size(), 1 << 16, 1 << 16);
  Check(second.text(0, second.length()) == r.text);
  const auto a = Runs(first);
  const auto b = Runs(second);
  Check(a.size() == b.size());
  for (size_t k = 0; k < a.size(); ++k)
    Check(a[k].first == b[k].first && a[k].second.differingProperties(b[k].second) == 0);
  return 0;
}
