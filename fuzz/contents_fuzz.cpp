// libFuzzer target: arbitrary bytes as a project report. The bytes are
// parsed as a ".prp" and as a ".ccp" report, plain and in split mode; the
// parse must end with a result code, and a successful table must keep its
// invariants (split-mode texts exactly their ranges with the line-end rule).
//   scripts/fuzz contents_fuzz 60
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/ContentsParser.h"
#include "core/ReportTitle.h"

namespace {

const std::string& ScratchDir() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/contents_fuzz.XXXXXX";
    const char* made = ::mkdtemp(pattern);
    return std::string(made ? made : "/tmp");
  }();
  return dir;
}

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void ParseAs(const std::string& path, const std::string& bytes, int split) {
  tv::SectionTable doc;
  doc.kind = tv::ProjectKindFromPath(path.c_str());
  doc.splitMode = split;
  tv::ReadReportTitle(doc.info, path.c_str(), doc.kind);
  const tv::ParseResult rc = tv::ParseContents(doc, path.c_str());
  Check(rc == 0 || (rc >= 7 && rc <= 24 && rc != 17));
  if (rc != 0) return;
  Check(doc.titledCount() <= doc.entryCount() && doc.entryCount() <= tv::SectionTable::kMaxEntries);
  for (int32_t i = 0; i < doc.entryCount(); ++i) {
    const tv::SectionEntry* e = doc.entry(i);
    Check(e != nullptr);
    if (!e->text) continue;
    std::string want;
    const int64_t end = std::min<int64_t>(e->end, static_cast<int64_t>(bytes.size()));
    for (int64_t k = std::max<int64_t>(e->start, 0); k < end; ++k) {
      const auto u = static_cast<std::size_t>(k);
      if (!(bytes[u] == '\r' && u + 1 < bytes.size() && bytes[u + 1] == '\n')) want += bytes[u];
    }
    Check(std::string(e->text.get(), static_cast<std::size_t>(e->textLength)) == want);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (const char* name : {"/f.prp", "/f.ccp"}) {
    const std::string path = ScratchDir() + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 0;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    ParseAs(path, bytes, 0);
    ParseAs(path, bytes, 1);
  }
  return 0;
}
