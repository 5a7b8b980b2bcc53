// libFuzzer target: arbitrary bytes as a project report. The bytes are
// parsed as a ".prp" and as a ".ccp" report, plain and in split mode; the
// parse must end with a result code, and a successful table must keep its
// invariants (split-mode texts together the whole file with the line-end
// rule, each holding its section's own bytes).
//   scripts/fuzz contents_fuzz 60
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "ShownTexts.h"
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
  tv::SectionTableBuilder doc;
  doc.kind = tv::DocKindFromName(path.c_str());
  doc.splitMode = split;
  tv::ReadReportTitle(doc.info, path.c_str(), doc.kind);
  const tv::ParseResult rc = tv::ParseContents(doc, path.c_str());
  Check(rc == 0 || (rc >= 7 && rc <= 24 && rc != 17));
  if (rc != 0) return;
  Check(doc.titledCount() <= doc.entryCount() && doc.entryCount() <= tv::SectionTable::kMaxEntries);
  Check(tvtest::ShownTextsFault(doc, bytes).empty());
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
