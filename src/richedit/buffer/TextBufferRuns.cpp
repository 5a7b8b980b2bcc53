// TextBuffer: taking in the format runs of a text that streams in with its
// formats (rich text), as far as the text has been taken in.
#include "richedit/buffer/TextBufferImpl.h"

namespace tv {

void TextBuffer::Impl::takeSourceRuns() {
  if (!runSource) return;
  std::vector<FormatRun> in;
  runSource->takeFormatRuns(q.length_, in, sourceFormats);
  // Each entry of the loader's table is interned once, however many runs use it.
  while (sourceIds.size() < sourceFormats.size()) sourceIds.push_back(intern(sourceFormats[sourceIds.size()]));
  if (runs.empty()) return;  // no text: nothing to format
  for (const FormatRun& r : in) {
    if (r.format >= sourceIds.size() || r.start < 0 || r.start >= q.length_) continue;
    const uint32_t fmt = sourceIds[r.format];
    Run& last = runs.back();
    if (r.start <= last.start) {
      last.fmt = fmt;  // the run that was there is empty: it takes the new format
      if (runs.size() > 1 && runs[runs.size() - 2].fmt == fmt) runs.pop_back();
    } else if (last.fmt != fmt) {
      runs.push_back(Run{r.start, fmt});
    }
  }
}

}  // namespace tv
